/*
 * Defines the host interface's virtual destructor once, outside the header.
 */
#include "SvToolHost.h"

SvToolHost::~SvToolHost() = default;
