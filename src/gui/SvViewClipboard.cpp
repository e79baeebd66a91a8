/*
 * Puts score objects on a clipboard and pastes them back as new objects. The clipboard holds plain
 * pointers to the selected object and, for a trajectory, to its cursors, so a paste reads the
 * source as it is at that moment. Before a score goes away, detachClipFrom swaps those pointers
 * for owned copies in clipCopies; the commands start with forgetDeadClip, which drops pointers
 * whose score is gone. Pasting adds to the current view's score under the scheduler's edit lock,
 * then refreshes bounds and rows once the lock is released.
 */
#include "SvView.h"

#include "SvControlCenter.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreViewApi.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// a + b for b >= 0, going on from 0 past the int32 limit, as the next free
// IDs do; never a signed overflow.
int32_t wrapAdd(int32_t a, int32_t b)
{
    int64_t sum = int64_t(a) + int64_t(b);
    // With a = 2147483647 and b = 1 the sum is 2147483648, and taking off 2147483648 gives 0. One
    // subtraction is enough, since two int32 values add up to at most 4294967294.
    if (sum > std::numeric_limits<int32_t>::max())
        sum -= int64_t(1) << 31;
    return int32_t(sum);
}

void addRow(SvScoreViewApi *view, int kind, int32_t ID)
{
    // A view without a control center simply gets no row; the object is in the score either way.
    if (SvControlCenter *rows = view->controlCenter())
        rows->addOrRemoveObjectRow(kind, true, ID);
}

// Copies of what paste reads, in no score: fields, geometry and, for a
// cursor, its run on the copied trajectory. Curves, trajectories, triggers.
std::unique_ptr<SvObject> detachedCopy(const SvObject &object)
{
    switch (object.type()) {
    case CurveObject: {
        const auto &c = static_cast<const SvCurve &>(object);
        auto copy = std::make_unique<SvCurve>(
            c.id(), c.customID(), c.groupID(), c.layer(), c.name(), c.isActive(), c.position(),
            c.color(), c.points(), c.nbPoints(), c.color2(), c.isTransparent(), c.texturePath(),
            c.shape(), c.realMin(), c.realMax(), c.scale(), c.angle(), c.spatialPeriod(), c.host(),
            c.port());
        // The draw type is not a constructor argument, so it has to be carried over by hand, as in
        // pasteCurve.
        copy->setDrawType(c.drawType());
        return copy;
    }
    case TrajectObject: {
        const auto &t = static_cast<const SvTraject &>(object);
        auto copy = std::make_unique<SvTraject>(t.id(), t.customID(), t.groupID(), t.layer(),
                                                t.name(), t.isActive(), t.position(), t.color(),
                                                t.shapeType(), t.nbCursors(), t.cursorIDs());
        // Circle, orientation and line are all copied whatever the shape; pasteTraject later reads
        // only those that fit shapeType().
        copy->setCircle(t.circle());
        copy->setOrientation(t.orientation());
        copy->setLine(t.start(), t.end());
        return copy;
    }
    case TriggerObject: {
        const auto &t = static_cast<const SvTrigger &>(object);
        return std::make_unique<SvTrigger>(t.id(), t.customID(), t.groupID(), t.layer(), t.name(),
                                           t.isActive(), t.position(), t.color(), t.host(),
                                           t.port(), t.value());
    }
    // Cursors end up here too: they need a parent trajectory and go through detachedCursor.
    default:
        return nullptr;
    }
}

// The copy refers to parent without owning it, so the caller must keep both alive together;
// dropUnusedCopies sees to that afterwards.
std::unique_ptr<SvCursor> detachedCursor(const SvCursor &c, SvTraject *parent)
{
    auto copy = std::make_unique<SvCursor>(
        c.id(), c.customID(), c.groupID(), c.layer(), parent, c.name(), c.isActive(),
        c.position(), c.color(), c.isPlayFinished(), c.isForward(), c.mode(),
        c.speedStates().data(), c.widthStates().data(), c.nbSpeedStates(), c.nbWidthStates(),
        c.width(), c.initOffset(), c.finalOffset());
    // The constructor clamps; the copy keeps the values as they are.
    copy->setInitOffset(c.initOffset());
    copy->setFinalOffset(c.finalOffset());
    copy->setSpeedFactor(c.speedFactor());
    copy->setOffset(c.offset());
    return copy;
}

} // namespace

void SvView::forgetDeadClip()
{
    // clipCursors holds either cursors of a score or copies, not a mix, because both places that
    // fill it replace the whole list; looking at the first one is enough. Copies have a null
    // cursorsScore, so without this test they would be taken for dead.
    if (!cursorsScore && !(!clipCursors.isEmpty() && isClipCopy(clipCursors.first())))
        clipCursors.clear();
    // A null clipScore has two meanings: the score is gone, or the clip was detached from it. Only
    // the second leaves a clipObject found among the copies.
    if (clipScore || isClipCopy(clipObject))
        return;
    clipObject = nullptr;
    previousClipObject = nullptr;
    clipCursors.clear();
}

// Compares addresses and never looks inside object, so forgetDeadClip can ask about a pointer
// whose object no longer exists.
bool SvView::isClipCopy(const SvObject *object) const
{
    return object && std::any_of(clipCopies.begin(), clipCopies.end(),
                                 [object](const auto &copy) { return copy.get() == object; });
}

// Must run while the score is still alive, since it reads the source object and its cursors;
// removeClosedTab calls it just before deleting the view.
void SvView::detachClipFrom(const SvScore *score)
{
    // A null score would match the null clipScore of a clip that is already detached, and copy it
    // again.
    if (!score)
        return;
    if (clipObject && clipScore.data() == score) {
        SvObject *source = clipObject;
        SvObject *copied = nullptr;
        if (source->type() == CursorObject) {
            // A lone cursor pastes nothing, but it needs a parent to exist.
            const auto *cursor = static_cast<const SvCursor *>(source);
            // The parent is dereferenced here, so a cursor on the clipboard must still have its
            // trajectory.
            std::unique_ptr<SvObject> parent = detachedCopy(*cursor->parentTraject());
            std::unique_ptr<SvCursor> copy =
                detachedCursor(*cursor, static_cast<SvTraject *>(parent.get()));
            copied = copy.get();
            // Moving the unique_ptr leaves the object where it is, so copied and the cursor's
            // parent pointer stay valid.
            clipCopies.push_back(std::move(parent));
            clipCopies.push_back(std::move(copy));
        } else {
            std::unique_ptr<SvObject> copy = detachedCopy(*source);
            copied = copy.get();
            clipCopies.push_back(std::move(copy));
        }
        // The type test also makes the cast of copied to SvTraject below valid.
        if (source->type() == TrajectObject && cursorsScore.data() == score) {
            // copyTrajectCursors kept only this trajectory's own cursors.
            QList<SvCursor *> cursors;
            for (const SvCursor *cursor : std::as_const(clipCursors)) {
                // Compared with source, the trajectory in the score, which is why clipObject is
                // switched to the copy only after this loop.
                if (cursor->parentTraject() != source)
                    continue;
                std::unique_ptr<SvCursor> c =
                    detachedCursor(*cursor, static_cast<SvTraject *>(copied));
                cursors.append(c.get());
                clipCopies.push_back(std::move(c));
            }
            clipCursors = cursors;
            // Null no longer equals score, so the block further down does not clear the list just
            // built.
            cursorsScore = nullptr;
        }
        // From here on the clip lives only through clipCopies, and isClipCopy is what keeps
        // forgetDeadClip from dropping it.
        clipObject = copied;
        clipScore = nullptr;
    }
    // Cursors of a trajectory that is no longer the clipboard's object: a
    // paste never reads them.
    if (cursorsScore.data() == score) {
        clipCursors.clear();
        cursorsScore = nullptr;
    }
    // Only ever compared with clipObject, and overwritten by the next
    // duplicate before that: anything else of it is dead.
    if (previousClipObject != clipObject)
        previousClipObject = nullptr;
    dropUnusedCopies();
}

// Frees the copies that nothing on the clipboard points to. It has to run after clipObject and
// clipCursors have their new values, or it would judge by the old ones.
void SvView::dropUnusedCopies()
{
    // A kept cursor copy keeps its parent copy.
    QList<const SvCursor *> cursors(clipCursors.begin(), clipCursors.end());
    // isClipCopy comes before type() on purpose: previousClipObject may point to an object that is
    // gone, and only an owned copy may be dereferenced.
    for (const SvObject *object : {clipObject, previousClipObject})
        if (isClipCopy(object) && object->type() == CursorObject)
            cursors.append(static_cast<const SvCursor *>(object));
    const auto used = [&](const SvObject *copy) {
        if (copy == clipObject || copy == previousClipObject)
            return true;
        return std::any_of(cursors.begin(), cursors.end(), [copy](const SvCursor *c) {
            return c == copy || c->parentTraject() == copy;
        });
    };
    // The test dereferences only cursors that are themselves kept, so freeing other copies during
    // the pass does not disturb it.
    clipCopies.erase(std::remove_if(clipCopies.begin(), clipCopies.end(),
                                    [&used](const auto &copy) { return !used(copy.get()); }),
                     clipCopies.end());
}

bool SvView::clipboardRefersTo(const SvObject &object) const
{
    // previousClipObject is only ever compared with clipObject, but holding
    // it too keeps that comparison free of reused addresses.
    return &object == clipObject || &object == previousClipObject
           || std::any_of(clipCursors.begin(), clipCursors.end(),
                          [&object](const SvCursor *cursor) { return cursor == &object; });
}

// clipObject must already be a trajectory, since the cast is unchecked; copy and cut test the type
// first. The list follows the order of cursorIDs(), which is also the order in which a paste
// creates the new cursors.
void SvView::copyTrajectCursors(SvScore *score)
{
    // A cut trajectory stays selected after its cursors left the score, and a
    // newer cursor may carry one of their IDs: keep only its own cursors.
    auto *traject = static_cast<SvTraject *>(clipObject);
    clipCursors.clear();
    cursorsScore = score;
    for (int32_t ID : traject->cursorIDs()) {
        SvCursor *cursor = score->cursor(ID);
        if (cursor && cursor->parentTraject() == traject)
            clipCursors.append(cursor);
    }
}

void SvView::copy()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    forgetDeadClip();
    // Numbering restarts with each copy, so the next basicPaste gives the suffix "_c1".
    pasteCounter = 1;
    SvObject *selected = view->selectedObject();
    if (!selected) {
        m_prompts.about(this, tr("Warning"), tr("Nothing to copy"));
        return;
    }
    clipObject = selected;
    clipScore = view->score();
    if (clipObject->type() == TrajectObject)
        copyTrajectCursors(view->score());
    // Copies left from a closed score are freed only now that the new clip has replaced them.
    dropUnusedCopies();
}

void SvView::cut()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    forgetDeadClip();
    SvObject *selected = view->selectedObject();
    if (!selected) {
        m_prompts.about(this, tr("Warning"), tr("Nothing to cut"));
        return;
    }
    pauseScore();
    clipObject = selected;
    clipScore = view->score();
    // The cursors must be gathered before removeObject, while the score still finds them by ID.
    if (clipObject->type() == TrajectObject)
        copyTrajectCursors(view->score());
    dropUnusedCopies();
    // Removal comes last. The clipboard goes on pointing at the cut object, and a later paste
    // reads its fields from there.
    view->removeObject(selected);
}

void SvView::basicPaste()
{
    paste(true, false);
}

// incr gives the new object a numbered name and a shifted custom ID; dec places it beside the
// source instead of at the mouse. basicPaste uses the first, duplicate the second.
void SvView::paste(bool incr, bool dec)
{
    forgetDeadClip();
    SvScoreViewApi *view = currentView();
    if (!clipObject || !view) {
        m_prompts.about(this, tr("Warning"), tr("Nothing to paste"));
        return;
    }
    int32_t customID = clipObject->customID();
    QString name = clipObject->name();
    // The source stays unchanged, so numbers count from it: with custom ID 5 and name "a", the
    // first paste gives "a_c1" and 6, the second "a_c2" and 7.
    if (incr) {
        name += QStringLiteral("_c%1").arg(pasteCounter);
        customID = wrapAdd(customID, pasteCounter);
        pasteCounter = wrapAdd(pasteCounter, 1);
    }
    SvPoint position;
    if (dec) {
        // The offset builds up over repeated duplicates of one object: with a grid step of 50
        // hundredths they land 0.5, then 1.0 to the right of the source.
        duplicateOffset += float(view->gridStepHundredths()) / 100.0f;
        position = clipObject->position();
        position.x += duplicateOffset;
        position.ID = 0;
    } else {
        position = view->mousePosition();
    }

    switch (clipObject->type()) {
    case CurveObject:
        pasteCurve(view, position, customID, name);
        break;
    case TrajectObject:
        pasteTraject(view, position, customID, name);
        break;
    case TriggerObject: {
        auto *source = static_cast<SvTrigger *>(clipObject);
        SvScore *score = view->score();
        view->addTrigger(position, score->nextTriggerID(), customID, source->groupID(),
                         source->layer(), name, source->color(), source->host(), source->port(),
                         source->value());
        SvEditLock lock(*view->scheduler());
        score->updateNextIDs();
        break;
    }
    // A cursor on its own is not pasted; cursors come along only with their trajectory.
    default:
        break;
    }
}

void SvView::pasteCurve(SvScoreViewApi *view, SvPoint position, int32_t customID,
                        const QString &name)
{
    auto *source = static_cast<SvCurve *>(clipObject);
    SvScore *score = view->score();
    // Declared outside the locked block because the row is added after the lock is released.
    int32_t ID = 0;
    {
        // The lock covers the whole build of the curve, so the scheduler does not meet one with
        // its draw type or bounds still unset.
        SvEditLock lock(*view->scheduler());
        ID = score->nextCurveID();
        SvCurve *curve = score->addCurve(
            position, ID, customID, source->groupID(), source->layer(), name, source->color(),
            source->color2(), source->points(), source->nbPoints(), source->realMin(),
            source->realMax(), source->scale(), source->angle(), source->spatialPeriod(),
            source->host(), source->port());
        curve->setDrawType(source->drawType());
        curve->setPosition(position);
        curve->updateBounds(position, 0.0f);
        score->updateNextIDs();
    }
    view->loadStatsAndBounds();
    addRow(view, CurveObject, ID);
    // The scheduler is told last, when the curve is complete and the lock is free.
    view->scheduler()->curveAdded();
}

void SvView::pasteTraject(SvScoreViewApi *view, SvPoint position, int32_t customID,
                          const QString &name)
{
    auto *source = static_cast<SvTraject *>(clipObject);
    SvScore *score = view->score();
    SvScheduler *scheduler = view->scheduler();
    // Without cursors the playback goes on, and the edit lock alone covers the change.
    const bool withCursors = !clipCursors.isEmpty();
    // Cursors change the tables the playback thread walks: it ends first.
    if (withCursors) {
        view->stopPlaybackAndWait();
        updatePlayButton();
    }
    SvTraject *traject = nullptr;
    {
        SvEditLock lock(*scheduler);
        traject = score->addTraject(position, score->nextTrajectID(), customID, source->groupID(),
                                    source->layer(), name, source->color(), source->shapeType());
        // Only circles and lines have geometry to carry over here; other shapes stay as addTraject
        // made them.
        if (source->shapeType() == CircleShape) {
            traject->setCircle(source->circle());
        } else if (source->shapeType() == LineShape) {
            traject->setOrientation(source->orientation());
            traject->setLine(source->start(), source->end());
        }
        traject->updateBounds(position, view->glyphSize());
        score->updateNextIDs();
    }
    view->loadStatsAndBounds();
    addRow(view, TrajectObject, traject->id());
    if (!withCursors)
        return;

    QList<int32_t> cursorIDs;
    {
        SvEditLock lock(*scheduler);
        for (SvCursor *from : std::as_const(clipCursors)) {
            // Read anew for each cursor, because updateNextIDs at the end of the loop changes it.
            const int32_t ID = score->nextCursorID();
            SvCursor *cursor = score->addCursor(
                from->position(), ID, from->customID(), traject, from->groupID(), from->layer(),
                from->name() + QStringLiteral("_c"), from->color(), from->isForward(),
                from->mode(), 0.0f, from->initOffset(), from->finalOffset());
            // A refused cursor is left out and gets no row, while the others are still pasted.
            if (!cursor)
                continue;
            // Detached copies keep unclamped offsets, so the limits are applied here, on the new
            // cursor.
            cursor->clampOffsets();
            cursor->setSpeedFactor(from->speedFactor());
            cursor->setWidth(from->width());
            cursor->setPlayFinished(from->isPlayFinished());
            cursor->setOffset(from->offset());
            cursor->updateBounds(from->position(), view->glyphSize());
            score->updateNextIDs();
            cursorIDs.append(ID);
        }
    }
    view->loadStatsAndBounds();
    // Once for all the cursors: each placing moves every cursor of the score.
    view->placeCursors();
    // Rows are added only for cursors that were really created, and outside the lock.
    for (int32_t ID : std::as_const(cursorIDs))
        addRow(view, CursorObject, ID);
    scheduler->reinit();
}

void SvView::duplicate()
{
    if (!currentView())
        return;
    forgetDeadClip();
    // Remembered before copy() replaces clipObject; the comparison below needs the old value.
    if (clipObject)
        previousClipObject = clipObject;
    copy();
    if (!clipObject)
        return;
    // Another object starts again at its own position plus one grid step; the same object keeps
    // adding to the offset.
    if (clipObject != previousClipObject)
        duplicateOffset = 0.0f;
    paste(false, true);
}
