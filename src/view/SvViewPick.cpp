#include "SvViewPick.h"

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

namespace SvViewPick {

namespace {

template <typename Hit>
void pickKind(const QList<int32_t> &ids, SvObject *(*lookup)(const SvScore &, int32_t),
              const SvScore &score, Hit hit, bool shift, Result &r, QVector<SvObject *> &list)
{
    for (int32_t id : ids) {
        SvObject *object = lookup(score, id);
        if (!object)
            continue;
        if (!hit(object)) {
            object->setSelected(false);
            object->setHighlighted(false);
            continue;
        }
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
        for (int32_t id : score.cursorIDs()) {
            SvCursor *cursor = score.cursor(id);
            if (!cursor)
                continue;
            if (cursor->contains(x, y)) {
                r.cursors.append(cursor);
                if (shift)
                    cursor->setSelected(true);
                r.selected = cursor;
                cursor->setHighlighted(true);
            } else {
                cursor->setSelected(false);
                cursor->setHighlighted(false);
            }
        }
    }
    if (shown.triggers) {
        pickKind(score.triggerIDs(),
                 +[](const SvScore &s, int32_t id) -> SvObject * { return s.trigger(id); }, score,
                 [&](SvObject *o) { return static_cast<SvTrigger *>(o)->contains(x, y); }, shift,
                 r, r.triggers);
    }
    if (shown.curves) {
        pickKind(score.curveIDs(),
                 +[](const SvScore &s, int32_t id) -> SvObject * { return s.curve(id); }, score,
                 [&](SvObject *o) { return static_cast<SvCurve *>(o)->contains(x, y); }, shift, r,
                 r.curves);
    }
    if (shown.trajects) {
        pickKind(score.trajectIDs(),
                 +[](const SvScore &s, int32_t id) -> SvObject * { return s.traject(id); }, score,
                 [&](SvObject *o) {
                     return static_cast<SvTraject *>(o)->contains(x, y, tolerance);
                 },
                 shift, r, r.trajects);
    }
    return r;
}

} // namespace SvViewPick
