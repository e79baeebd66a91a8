/*
 * Defines the interface's virtual destructor out of line, anchoring its vtable here.
 */
#include "SvViewHost.h"

SvViewHost::~SvViewHost() = default;
