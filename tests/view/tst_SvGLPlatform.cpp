#include "SvGLPlatform.h"

#include <QtTest>

// The offscreen platform makes GL contexts (with a display at hand) but
// cannot compose a QOpenGLWidget; the probe must say no, quietly. The yes
// on xcb is checked with the GL tests.
class tst_SvGLPlatform : public QObject
{
    Q_OBJECT

private slots:
    void offscreenCannotHostViews();
};

namespace {
QStringList received;
void record(QtMsgType, const QMessageLogContext &, const QString &message)
{
    received << message;
}
} // namespace

void tst_SvGLPlatform::offscreenCannotHostViews()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    const QtMessageHandler previous = qInstallMessageHandler(record);
    const bool canHost = SvGLPlatform::canHostGLWidget();
    qWarning("after the probe");
    qInstallMessageHandler(previous);
    QVERIFY(!canHost);
    // Qt's own warning went to the probe; the handler in place is back.
    QCOMPARE(received, QStringList{QStringLiteral("after the probe")});
}

QTEST_MAIN(tst_SvGLPlatform)
#include "tst_SvGLPlatform.moc"
