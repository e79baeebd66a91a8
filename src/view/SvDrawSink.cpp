#include "SvDrawSink.h"

SvDrawSink::~SvDrawSink() = default;
