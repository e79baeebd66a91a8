// Compiled with SvControlCenter renamed, next to the real one.
#include "SvEntriesPerBox.h"

#include "SvControlCenter.h"

std::unique_ptr<QDialog> makeCenterEntriesPerBox(SvToolHost &host)
{
    return std::make_unique<SvControlCenter>(host, nullptr);
}
