#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvObjectRows.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewHost.h"

// Removal of objects. Tables change only after the playback thread has
// ended, so no step reads a table while it changes. Removed objects stay
// alive while the clipboard or an open dialog may still hold them; the
// view's own selection and hover let go of them at once, and the end of each
// removal frees the others.

void SvGLScore::stopPlaybackAndWait()
{
    m_scheduler->stopAndWait();
    placeCursors();
}

void SvGLScore::stopForStructuralChange()
{
    const bool wasPlaying = m_scheduler->isPlaying();
    stopPlaybackAndWait();
    if (wasPlaying)
        m_mainWindow->updatePlayButton();
}

void SvGLScore::removeObject(SvObject *object)
{
    if (!object)
        return;
    printRemoval(*object);
    stopForStructuralChange();
    if (!takeOut(*object))
        return;
    if (m_nbCursors > 0)
        m_scheduler->reinit();
    freeRemovedObjects();
}

void SvGLScore::printRemoval(const SvObject &object)
{
    SvConsole::line(QStringLiteral("Stopping score and Removing Object - ID : %1 Type %2 ")
                        .arg(object.id())
                        .arg(object.type()));
}

bool SvGLScore::takeOut(SvObject &object)
{
    // The very object under its ID: IDs are reused after a removal.
    if (!holds(&object))
        return false;
    const int32_t id = object.id();
    const int32_t kind = object.type();
    SvObjectRows *rows = objectRows();

    if (kind == TrajectObject) {
        const auto *traject = static_cast<const SvTraject *>(&object);
        for (int32_t cursorID : m_score->cursorIDs()) {
            SvCursor *cursor = m_score->cursor(cursorID);
            if (!cursor || cursor->parentTraject() != traject)
                continue;
            if (rows)
                rows->addOrRemoveObjectRow(CursorObject, false, cursorID);
            {
                SvEditLock lock(*m_scheduler);
                m_score->removeObject(cursorID, CursorObject);
            }
            forgetRemoved(cursor);
        }
    } else if (kind == CursorObject) {
        if (SvTraject *parent = static_cast<SvCursor &>(object).parentTraject()) {
            SvEditLock lock(*m_scheduler);
            parent->removeCursorID(id);
        }
    }
    if (rows)
        rows->addOrRemoveObjectRow(kind, false, id);
    {
        SvEditLock lock(*m_scheduler);
        m_score->removeObject(id, kind);
    }
    forgetRemoved(&object);
    loadStatsAndBounds();
    if (rows)
        rows->updateTabTitles();
    return true;
}

void SvGLScore::forgetRemoved(const SvObject *object)
{
    // The next frame must not show a removed object's texts, and a later
    // Backspace must not find it selected.
    if (m_ix.selected == object)
        m_ix.selected = nullptr;
    m_ix.highlightedTrajects.removeAll(object);
    m_ix.highlightedCursors.removeAll(object);
    m_ix.highlightedCurves.removeAll(object);
    m_ix.highlightedTriggers.removeAll(object);
}

void SvGLScore::removeGroupObjects(const QList<SvObject *> &objects)
{
    // One stop before the first removal and one rebuild after the last: the
    // lines, rows and counts are those of one removal after another.
    bool stopped = false;
    bool removed = false;
    for (SvObject *object : objects) {
        printRemoval(*object);
        if (!stopped) {
            stopForStructuralChange();
            stopped = true;
        }
        removed = takeOut(*object) || removed;
    }
    if (removed && m_nbCursors > 0)
        m_scheduler->reinit();
    freeRemovedObjects();
}

void SvGLScore::removeSelected()
{
    // removeObject lets go of the selection itself when it removes it.
    removeObject(m_ix.selected);
    m_ix.selected = nullptr;
}
