#include "SvGLScore.h"
#include "SvGLViews.h"
#include "SvScore.h"
#include "SvScriptedPrompts.h"
#include "SvStdoutCapture.h"
#include "SvView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A save that fails from the window says so in a warning box over its view;
// the quit and close flows keep their order and results. Real score views,
// never shown, with scripted prompts.

class tst_SvViewSaveFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedSaveWarns_data();
    void failedSaveWarns();
};

namespace {

const QString couldNot = QStringLiteral("Score could not be saved to ");

QString writeScore(const QString &fileName)
{
    SvScore score(QStringLiteral("s"), 0, 20, 10);
    SvEnv env = score.env();
    env.oscInMode = false;
    env.oscOutMode = false;
    score.setEnv(env);
    QDir().mkpath(QFileInfo(fileName).path());
    return score.writeFile(fileName) ? fileName : QString();
}

} // namespace

void tst_SvViewSaveFailure::initTestCase()
{
    Q_INIT_RESOURCE(pixmaps);
}

void tst_SvViewSaveFailure::failedSaveWarns_data()
{
    QTest::addColumn<QString>("flow");
    // "none": the save works; "gone": the score's folder was removed; "file":
    // a plain file stands where its folder was (root ignores read-only
    // folders, no one writes below a file); "cancelled": a new score's
    // save-as dialog is cancelled.
    QTest::addColumn<QString>("cause");

    for (const char *flow : {"save", "quit", "close"}) {
        for (const char *cause : {"none", "gone", "file", "cancelled"})
            QTest::addRow("%s, %s", flow, cause) << QString::fromLatin1(flow)
                                                 << QString::fromLatin1(cause);
    }
}

void tst_SvViewSaveFailure::failedSaveWarns()
{
    QFETCH(QString, flow);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SvScriptedPrompts prompts;
    auto window = std::make_unique<SvView>(newGLView, prompts);

    // Tab 0 saves fine; tab 1, current, is the one that may fail.
    const QString other = writeScore(dir.filePath(QStringLiteral("other/b.xml")));
    const QString failing = writeScore(dir.filePath(QStringLiteral("sub/a.xml")));
    QVERIFY(!other.isEmpty() && !failing.isEmpty());
    window->addScore(other, false);
    if (cause == QLatin1String("cancelled")) {
        window->addScore(QStringLiteral("fresh"), true);
    } else {
        window->addScore(failing, false);
    }
    QCOMPARE(window->openCount(), 2);
    QCOMPARE(window->current(), 1);
    QWidget *failingView = window->views().at(1)->widget();

    const QString sub = dir.filePath(QStringLiteral("sub"));
    if (cause == QLatin1String("gone") || cause == QLatin1String("file"))
        QVERIFY(QDir(sub).removeRecursively());
    if (cause == QLatin1String("file")) {
        QFile plain(sub);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::remove(other));
    const bool fails = cause != QLatin1String("none");
    const bool warns = fails && cause != QLatin1String("cancelled");

    SvStdoutCapture out;
    if (flow == QLatin1String("save")) {
        window->save();
    } else if (flow == QLatin1String("quit")) {
        window->quitDialog();
        SvScriptedPrompts::button(window->saveChangesDialog(), QStringLiteral("Save All and Quit"))
            ->click();
    } else {
        prompts.press(QStringLiteral("Save and Close"));
        window->closeScore();
    }
    QStringList failures;
    for (const QString &line : out.lines()) {
        if (line.startsWith(couldNot))
            failures << line;
    }

    QStringList warnings;
    for (const QString &entry : std::as_const(prompts.log)) {
        if (entry.startsWith(QLatin1String("warning:")))
            warnings << entry;
    }
    if (warns) {
        QCOMPARE(failures, QStringList{couldNot + failing});
        QCOMPARE(warnings, QStringList{QStringLiteral("warning:Warning|") + failures[0]});
        QCOMPARE(prompts.warningParents, QList<QWidget *>{failingView});
    } else {
        QVERIFY(failures.isEmpty());
        QVERIFY(warnings.isEmpty());
    }

    if (flow == QLatin1String("save")) {
        QCOMPARE(window->openCount(), 2);
        QCOMPARE(QFileInfo::exists(failing), !warns);
    } else if (flow == QLatin1String("quit")) {
        // Last tab first; the next score is still saved after a failure.
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(window->lastSaveAllSucceeded(), !fails);
        QCOMPARE(prompts.exits, fails ? QList<int>() : QList<int>{0});
        QCOMPARE(window->openCount(), 2);
        QCOMPARE(window->current(), 0);
    } else {
        // A failed Save and Close keeps the tab open.
        QCOMPARE(window->openCount(), fails ? 2 : 1);
        QVERIFY(!QFileInfo::exists(other));
    }
}

QTEST_MAIN(tst_SvViewSaveFailure)
#include "tst_SvViewSaveFailure.moc"
