#pragma once

class SvObject;

// Whoever may still reach objects that have left their score's tables. The
// score asks before it frees a removed object; the score view answers for
// itself and for what its main window keeps. GUI thread only.
class SvObjectHolder
{
public:
    virtual ~SvObjectHolder();

    // True while this holder may still use the object.
    virtual bool refersTo(const SvObject &object) const = 0;
};
