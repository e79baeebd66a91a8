#pragma once

#include <QVector>

class SvObject;
class SvScore;

// The hover pick over a score: what lies under a score point, by kind.
namespace SvViewPick {

struct Shown {
    bool trajects = true;
    bool cursors = true;
    bool curves = true;
    bool triggers = true;
};

struct Result {
    // The hit cursor with the highest ID; else the hit trigger, curve, then
    // trajectory with the lowest ID; null when nothing is hit.
    SvObject *selected = nullptr;
    QVector<SvObject *> trajects;
    QVector<SvObject *> cursors;
    QVector<SvObject *> curves;
    QVector<SvObject *> triggers;
};

// Tests every shown object at (x, y), ascending IDs, and sets the objects'
// flags as it goes: the selection gets highlighted (and selected with
// shift); an object missed loses both flags; a hit that is not the selection
// keeps them, except cursors, where each hit takes the selection. Hidden
// kinds are neither tested nor changed. tolerance is the trajectories' hit
// distance (the glyph size). GUI thread: playback reads none of the flags.
Result pick(const SvScore &score, float x, float y, Shown shown, bool shift, float tolerance);

} // namespace SvViewPick
