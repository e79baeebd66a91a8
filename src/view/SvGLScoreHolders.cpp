#include "SvGLScore.h"

#include "SvCommandDialog.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvViewHost.h"

// What the view still refers to once an object has left its score. The
// pointers below hold their object: the score keeps it alive while one of
// them names it. A hidden single-object dialog holds nothing; its Apply
// checks the target's generation instead (targetAlive). The newest-target
// fields (m_posObject and the like) are only recorded, never read, and hold
// nothing. The control center and the object editor keep IDs only; the
// editor's mark is the cursor parent below.

bool SvGLScore::refersTo(const SvObject &object) const
{
    const SvObject *o = &object;
    const SvViewInteraction &ix = m_ix;
    if (o == ix.selected || o == ix.contextCursor || o == ix.cursorParent || o == ix.editedLine
        || o == ix.newLine || o == ix.editedCurve || o == ix.drawnCurve)
        return true;
    for (const QVector<SvObject *> *list : {&ix.highlightedTrajects, &ix.highlightedCursors,
                                            &ix.highlightedCurves, &ix.highlightedTriggers})
        if (list->contains(o))
            return true;
    // Every dialog is a child of the view; the single-object ones name a
    // target, and a shown one may still be applied to it.
    const QList<SvCommandDialog *> dialogs =
        findChildren<SvCommandDialog *>(Qt::FindDirectChildrenOnly);
    for (const SvCommandDialog *dialog : dialogs)
        if (dialog->targetObject() == o && !dialog->isHidden())
            return true;
    return m_mainWindow->clipboardRefersTo(object);
}

bool SvGLScore::targetAlive(const SvCommandDialog &dialog) const
{
    return m_score->owns(dialog.targetObject(), dialog.targetGeneration());
}

void SvGLScore::freeRemovedObjects()
{
    // Not while playing: a step may read any object it found in a table.
    if (m_score->removedCount() == 0
        || (m_scheduler->isPlaying() && !m_scheduler->isStopRequested()))
        return;
    // A run that was asked to stop may still be in its last step.
    m_scheduler->stopAndWait();
    m_scheduler->dropCaches();
    m_score->freeUnreferenced();
}
