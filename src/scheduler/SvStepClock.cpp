#include "SvStepClock.h"

SvStepClock::~SvStepClock() = default;
