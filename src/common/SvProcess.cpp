#include "SvProcess.h"

#include <csignal>

namespace SvProcess {

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace SvProcess
