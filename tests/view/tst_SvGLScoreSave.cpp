/*
 * Runs save() and saveAs() on a score view whose save prompt is answered from a scripted list, and
 * checks the result in the recorded prompts, the files on disk, the tab texts and the score's own
 * name and path. Each test builds its own temporary folder and host, so no answer or file carries
 * over. Answers have to be in the host before the save call, because the prompt is answered during
 * it. The data-driven tests pair a _data slot, which fills a table, with a body that runs once for
 * each row.
 */
#include "SvViewFixture.h"

#include "SvScore.h"
#include "SvStdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Saving a score from its view, with the save-name prompt scripted.

using namespace SvViewFixture;

class tst_SvGLScoreSave : public QObject
{
    Q_OBJECT

private slots:
    void firstSaveAsksNextDoesNot();
    void cancelledSaveAsksAgain_data();
    void cancelledSaveAsksAgain();
    void savedNames_data();
    void savedNames();
    void failedLoadAsks();
    void failingWriteChangesNothing();
};

void tst_SvGLScoreSave::firstSaveAsksNextDoesNot()
{
    QTemporaryDir dir;
    SvRecordingHost host;
    auto view = newView(host, 20, 10, QStringLiteral("piece"));
    QVERIFY(view->neverSaved());
    // The answer carries no extension, yet the file checked below is piece.xml: saving adds the
    // extension itself.
    host.recordingPrompts.saveAnswers = {dir.filePath(QStringLiteral("piece"))};

    QVERIFY(view->save());
    QCOMPARE(host.recordingPrompts.saveRequests.size(), 1);
    // The prompt receives the score's name, a suggested file under "./" since the score has no
    // folder of its own yet, and the file filter.
    QCOMPARE(host.recordingPrompts.saveRequests[0],
             (QStringList{"piece", "./piece.xml", "XML Files (*.xml)"}));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("piece.xml"))));
    QCOMPARE(host.tabTexts.last(), QStringLiteral("[20x10] piece"));
    QVERIFY(!view->neverSaved());
    // The score keeps its folder with a closing slash, so a file name can be appended to it
    // directly.
    QCOMPARE(view->score()->env().path, dir.path() + QLatin1Char('/'));

    // With the file deleted, a second save that returned true without writing would be caught. The
    // tab text count, taken beforehand, shows that saving under an unchanged name sends no new
    // title.
    QFile::remove(dir.filePath(QStringLiteral("piece.xml")));
    const int tabTexts = host.tabTexts.size();
    QVERIFY(view->save());
    QCOMPARE(host.recordingPrompts.saveRequests.size(), 1);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("piece.xml"))));
    QCOMPARE(host.tabTexts.size(), tabTexts);
}

void tst_SvGLScoreSave::cancelledSaveAsksAgain_data()
{
    QTest::addColumn<QString>("answer");
    // A null string stands for a dismissed prompt. The one-character answer must be treated alike:
    // save() returns false and the score still counts as never saved.
    QTest::newRow("cancelled") << QString();
    QTest::newRow("one character") << QStringLiteral("x");
}

void tst_SvGLScoreSave::cancelledSaveAsksAgain()
{
    QFETCH(QString, answer);
    QTemporaryDir dir;
    SvRecordingHost host;
    auto view = newView(host, 30, 12, QStringLiteral("fresh"));
    host.recordingPrompts.saveAnswers = {answer};
    QVERIFY(!view->save());
    QVERIFY(view->neverSaved());
    // last() needs a list that is not empty, so a tab text has been sent by now, and it still
    // shows the old name.
    QCOMPARE(host.tabTexts.last(), QStringLiteral("[30x12] fresh"));
    // A cancelled save is no failure to warn of.
    QVERIFY(host.recordingPrompts.boxes.isEmpty());
    // The answer "x" is a relative name, so a file written by mistake would land in the working
    // directory and not in the temporary folder.
    QVERIFY(!QFileInfo::exists(QStringLiteral("x.xml")));
    // The failed attempt must not count as a save, so the view asks a second time.
    QVERIFY(!view->save());
    QCOMPARE(host.recordingPrompts.saveRequests.size(), 2);
}

void tst_SvGLScoreSave::savedNames_data()
{
    // An empty "loaded" starts from a new score and gives "chosen" as the prompt's answer;
    // otherwise the score is opened from that file. A non-empty "renamed" replaces the score's
    // name before saving. Then "written" must exist and "absent" must not.
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("absent");

    QTest::newRow("saved as x.xml: no second extension")
        << QString() << "x.xml" << QString() << "x.xml" << "x.xml.xml";
    // The name ends in .bak, so neither cutting that ending off nor adding .xml is right: the
    // score goes back to the very file it came from.
    QTest::newRow("loaded from x.xml.bak: saves to itself")
        << "x.xml.bak" << QString() << QString() << "x.xml.bak" << "x.xml";
    QTest::newRow("loaded from old.xml") << "old.xml" << QString() << QString() << "old.xml"
                                         << "old.xml.xml";
    // A rename moves the next save to new.xml in the same folder, without a prompt.
    QTest::newRow("renamed in the settings") << "old.xml" << QString() << "new" << "new.xml"
                                             << "old.xml.xml";
}

void tst_SvGLScoreSave::savedNames()
{
    QFETCH(QString, loaded);
    QFETCH(QString, chosen);
    QFETCH(QString, renamed);
    QFETCH(QString, written);
    QFETCH(QString, absent);

    QTemporaryDir dir;
    SvRecordingHost host;
    std::unique_ptr<SvTestView> view;
    if (loaded.isEmpty()) {
        view = newView(host, 20, 10, QStringLiteral("new score"));
        host.recordingPrompts.saveAnswers = {dir.filePath(chosen)};
    } else {
        const QString file = writeScore(dir, loaded, SvEnv(QStringLiteral("s"), 0, 20, 10));
        QVERIFY(!file.isEmpty());
        // QFile::copy refuses to overwrite, so the file just written has to go before source.xml
        // is copied to its name.
        QFile::remove(file);
        QVERIFY(QFile::copy(writeScore(dir, QStringLiteral("source.xml"),
                                       SvEnv(QStringLiteral("s"), 0, 20, 10)),
                            file));
        QFile::remove(dir.filePath(QStringLiteral("source.xml")));
        view = openView(host, file);
        QVERIFY(!view->neverSaved());
        // Once the loaded file is deleted, finding "written" afterwards proves that save() wrote
        // it.
        QFile::remove(file);
    }
    if (!renamed.isEmpty()) {
        // A local copy is changed and handed back whole through setEnv().
        SvEnv env = view->score()->env();
        env.name = renamed;
        view->score()->setEnv(env);
    }
    QVERIFY(view->save());
    QVERIFY(QFileInfo::exists(dir.filePath(written)));
    QVERIFY(!QFileInfo::exists(dir.filePath(absent)));
    // A new score has to ask for its name once; a loaded one already has its file.
    QCOMPARE(host.recordingPrompts.saveRequests.size(), loaded.isEmpty() ? 1 : 0);
}

void tst_SvGLScoreSave::failedLoadAsks()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.xml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<not a score");
    // Closing flushes the text to disk before the view opens the file.
    f.close();
    SvRecordingHost host;
    auto view = openView(host, file);
    QVERIFY(view->neverSaved());
    // No answer is scripted, so the prompt yields no file and save() fails. Had the failed load
    // left its path in use, the broken file would have been overwritten without asking; the bytes
    // are compared below.
    QVERIFY(!view->save());
    QCOMPARE(host.recordingPrompts.saveRequests.size(), 1);
    QFile check(file);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("<not a score"));
}

void tst_SvGLScoreSave::failingWriteChangesNothing()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Root writes into read-only folders; no one writes under a regular file.
    const QString target = plain + QStringLiteral("/piece");

    SvRecordingHost host;
    auto view = newView(host, 20, 10, QStringLiteral("piece"));
    const SvEnv before = view->score()->env();
    host.recordingPrompts.saveAnswers = {target};
    // Capturing begins before saveAs(), so that its message is caught.
    SvStdoutCapture out;
    QVERIFY(!view->saveAs());
    const QStringList lines = out.lines();
    // The message names the target as the prompt returned it, with no .xml added.
    QCOMPARE(lines, QStringList{QStringLiteral("Score could not be saved to ") + target});
    // The window says it too, in the same words, over the view.
    QCOMPARE(host.recordingPrompts.boxes.size(), 1);
    QCOMPARE(host.recordingPrompts.boxes[0].kind, QStringLiteral("warning"));
    QCOMPARE(host.recordingPrompts.boxes[0].title, QStringLiteral("Warning"));
    QCOMPARE(host.recordingPrompts.boxes[0].text, lines[0]);
    QCOMPARE(host.recordingPrompts.boxes[0].parent, static_cast<QWidget *>(view.get()));
    QVERIFY(view->neverSaved());
    // No tab text may announce a name the score did not get; creating the view sends none either.
    QVERIFY(host.tabTexts.isEmpty());
    QCOMPARE(view->score()->env().name, before.name);
    QCOMPARE(view->score()->env().path, before.path);

    // A loaded score whose folder went away: save() fails the same way.
    const QString file = writeScore(dir, QStringLiteral("sub/kept.xml"),
                                    SvEnv(QStringLiteral("k"), 0, 20, 10));
    auto loaded = openView(host, file);
    QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).removeRecursively());
    // Opening for writing creates a regular file called "sub" in the folder's place, so the folder
    // cannot simply be made again by the save.
    QVERIFY(QFile(dir.filePath(QStringLiteral("sub"))).open(QIODevice::WriteOnly));
    QVERIFY(!loaded->save());
    // A failed write does not turn a loaded score back into a never-saved one, so the request
    // count stays at 1, the one from saveAs() above.
    QVERIFY(!loaded->neverSaved());
    QCOMPARE(host.recordingPrompts.saveRequests.size(), 1);
    QCOMPARE(host.recordingPrompts.boxes.size(), 2);
    QCOMPARE(host.recordingPrompts.boxes[1].text,
             QStringLiteral("Score could not be saved to ") + file);
    QCOMPARE(host.recordingPrompts.boxes[1].parent, static_cast<QWidget *>(loaded.get()));
}

QTEST_MAIN(tst_SvGLScoreSave)
#include "tst_SvGLScoreSave.moc"
