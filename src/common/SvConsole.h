#pragma once

#include <QString>

// Progress and error lines on standard output. Each line goes out in one
// write, so lines of the GUI and playback threads never interleave; stdout is
// made line-buffered on first use so piped output arrives in order.
namespace SvConsole {

void line(const QString &text);

} // namespace SvConsole
