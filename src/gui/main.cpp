#include "SvGLPlatform.h"
#include "SvGLScore.h"
#include "SvProcess.h"
#include "SvPrompts.h"
#include "SvStartup.h"
#include "SvView.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <memory>

namespace {

enum class ViewCheck { NotYet, Passed, Refused };
ViewCheck viewCheck = ViewCheck::NotYet;

// Checked once, just before the first view is made: runs that make no view
// (the opener cancelled, no ".xml" argument) need no display and keep their
// exit status. Elsewhere the first frame of a view would crash inside Qt.
bool viewsCanBeShown()
{
    if (viewCheck == ViewCheck::NotYet) {
        viewCheck = SvGLPlatform::canHostGLWidget() ? ViewCheck::Passed : ViewCheck::Refused;
        if (viewCheck == ViewCheck::Refused) {
            std::fputs("Sorvan needs a display with OpenGL: on a machine without one, run it under "
                       "xvfb-run (xvfb-run -a sorvan SCORE.xml) with QT_QPA_PLATFORM unset or set "
                       "to xcb\n",
                       stderr);
            // Ends the event loop when it runs; before it, main returns 1.
            QCoreApplication::exit(1);
        }
    }
    return viewCheck == ViewCheck::Passed;
}

} // namespace

int main(int argc, char **argv)
{
    SvProcess::ignoreFileSizeSignal();
    SvProcess::holdAllocatorThresholds();
    QApplication app(argc, argv);
    // Before any widget exists.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setDoubleClickInterval(300);
    Q_INIT_RESOURCE(pixmaps);

    SvPrompts prompts;
    auto window = std::make_unique<SvView>(
        [](SvViewHost *mainWindow, const QString &name, int length, int height,
           bool useGivenBounds) -> SvScoreViewApi * {
            if (!viewsCanBeShown())
                return nullptr;
            return new SvGLScore(nullptr, mainWindow, name, length, height, useGivenBounds);
        },
        prompts);

    int code = 0;
    SvStartup startup(*window, prompts);
    if (const std::optional<int> early = startup.run(QCoreApplication::arguments()))
        code = *early;
    else if (viewCheck == ViewCheck::Refused)
        code = 1;
    else
        code = QApplication::exec();

    // Every scheduler has stopped (aboutToQuit, or the destructor); the
    // window and its views go before the application object.
    window.reset();
    Q_CLEANUP_RESOURCE(pixmaps);
    return code;
}
