#include "SvGLPlatform.h"
#include "SvGLScore.h"
#include "SvPrompts.h"
#include "SvStartup.h"
#include "SvView.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Checked once, just before the first view is made: runs that make no view
// (the opener cancelled, no ".xml" argument) need no display and keep their
// exit status. Without this the first frame crashes inside Qt.
void requireGLDisplay()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    if (SvGLPlatform::canHostGLWidget())
        return;
    std::fputs("Sorvan needs a display with OpenGL: on a machine without one, run it under xvfb-run "
               "(xvfb-run -a sorvan SCORE.xml) with QT_QPA_PLATFORM unset or set to xcb\n",
               stderr);
    // No view and no playback thread exist yet.
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Before any widget exists.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setDoubleClickInterval(300);
    Q_INIT_RESOURCE(pixmaps);

    SvPrompts prompts;
    auto window = std::make_unique<SvView>(
        [](SvViewHost *mainWindow, const QString &name, int length, int height,
           bool useGivenBounds) -> SvScoreViewApi * {
            requireGLDisplay();
            return new SvGLScore(nullptr, mainWindow, name, length, height, useGivenBounds);
        },
        prompts);

    int code = 0;
    SvStartup startup(*window, prompts);
    if (const std::optional<int> early = startup.run(QCoreApplication::arguments()))
        code = *early;
    else
        code = QApplication::exec();

    // Every scheduler has stopped (aboutToQuit, or the destructor); the
    // window and its views go before the application object.
    window.reset();
    Q_CLEANUP_RESOURCE(pixmaps);
    return code;
}
