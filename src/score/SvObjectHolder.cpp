/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "SvObjectHolder.h"

SvObjectHolder::~SvObjectHolder() = default;
