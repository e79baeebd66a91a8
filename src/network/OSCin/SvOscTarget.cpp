/*
 * Gives the interface's virtual destructor its single out-of-line definition.
 */
#include "SvOscTarget.h"

SvOscTarget::~SvOscTarget() = default;
