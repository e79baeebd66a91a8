#pragma once

class SvScore;

// What the playback engine needs of the view that owns a score: the score
// itself, nothing else. The score view implements it; tests, benchmarks and
// tools without a window use a small stand-in.
//
// score() is called on the GUI thread and, under the edit lock, on the
// playback thread; it must return the same score for as long as a scheduler
// uses the host.
class SvScoreHost
{
public:
    virtual ~SvScoreHost();

    virtual SvScore *score() const = 0;
};
