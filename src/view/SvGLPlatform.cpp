#include "SvGLPlatform.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>

namespace {

// Qt has no public query for whether QOpenGLWidget can be composed; its
// constructor says so only as a warning, which the probe listens for.
bool widgetRefused = false;

void probeHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("QOpenGLWidget")) && message.contains(QLatin1String("not supported")))
        widgetRefused = true;
}

} // namespace

bool SvGLPlatform::canHostGLWidget()
{
    widgetRefused = false;
    // The probe's own warnings are its result, not news for the console.
    const QtMessageHandler previous = qInstallMessageHandler(probeHandler);
    {
        QOpenGLWidget probe;
    }
    bool current = false;
    {
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.create();
        if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
            current = true;
            context.doneCurrent();
        }
    }
    qInstallMessageHandler(previous);
    return current && !widgetRefused;
}
