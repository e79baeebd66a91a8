#include "SvGLScore.h"
#include "SvProcess.h"
#include "SvPrompts.h"
#include "SvStartup.h"
#include "SvView.h"

#include <QApplication>
#include <QStyleFactory>

#include <memory>

int main(int argc, char **argv)
{
    SvProcess::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    // Before any widget exists.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setDoubleClickInterval(300);
    Q_INIT_RESOURCE(pixmaps);

    SvPrompts prompts;
    auto window = std::make_unique<SvView>(
        [](SvViewHost *mainWindow, const QString &name, int length, int height,
           bool useGivenBounds) -> SvScoreViewApi * {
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
