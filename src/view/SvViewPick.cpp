/*
 * Finds what lies under a point and updates the objects' selection and highlight flags in the same
 * pass. Cursors are tested first, then triggers, curves and trajectories, all sharing one Result.
 * That order is the priority: once r.selected is set, pickKind only collects further hits.
 */
#include "SvViewPick.h"

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

namespace SvViewPick {

namespace {

// Triggers, curves and trajectories: the first hit takes the selection when
// no cursor did.
template <typename T, typename Hit>
void pickKind(const QMap<int32_t, T *> &table, Hit hit, bool shift, Result &r,
              QVector<SvObject *> &list)
{
    // QMap iterates by ascending key, which makes the first hit the lowest ID.
    for (T *object : table) {
        if (!object)
            continue;
        if (!hit(*object)) {
            object->setSelected(false);
            object->setHighlighted(false);
            continue;
        }
        // Listed before the selection test, so the list holds overlapped objects too.
        list.append(object);
        if (r.selected)
            continue;
        if (shift)
            object->setSelected(true);
        r.selected = object;
        object->setHighlighted(true);
    }
}

} // namespace

Result pick(const SvScore &score, float x, float y, Shown shown, bool shift, float tolerance)
{
    Result r;
    if (shown.cursors) {
        for (SvCursor *cursor : score.cursorTable()) {
            if (!cursor)
                continue;
            if (cursor->contains(x, y)) {
                r.cursors.append(cursor);
                if (shift)
                    cursor->setSelected(true);
                // Each hit overwrites the one before, so the last cursor wins; cursors hit earlier
                // keep the highlight they got here.
                r.selected = cursor;
                cursor->setHighlighted(true);
            } else {
                cursor->setSelected(false);
                cursor->setHighlighted(false);
            }
        }
    }
    if (shown.triggers)
        pickKind(score.triggerTable(), [&](const SvTrigger &o) { return o.contains(x, y); },
                 shift, r, r.triggers);
    if (shown.curves)
        pickKind(score.curveTable(), [&](const SvCurve &o) { return o.contains(x, y); }, shift,
                 r, r.curves);
    // Only trajectories take the tolerance; the other kinds are tested at the bare point.
    if (shown.trajects)
        pickKind(score.trajectTable(),
                 [&](const SvTraject &o) { return o.contains(x, y, tolerance); }, shift, r,
                 r.trajects);
    return r;
}

} // namespace SvViewPick
