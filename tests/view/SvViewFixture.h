#pragma once

// Shared by the view tests: a recording main window and prompts, a view
// that exposes its GL callbacks, and score files written for a test.

#include "SvGLScore.h"
#include "SvPrompts.h"
#include "SvSchedulerFixture.h"
#include "SvViewHost.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SvRecordingPrompts : public SvPrompts
{
public:
    struct Box {
        QString kind;
        QString title;
        QString text;
        QWidget *parent = nullptr;
    };

    void about(QWidget *, const QString &title, const QString &text) override
    {
        boxes.append({QStringLiteral("about"), title, text, nullptr});
    }
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        boxes.append({QStringLiteral("warning"), title, text, parent});
    }
    QColor chooseColor(QWidget *, const QColor &) override
    {
        ++colorChoices;
        return chosenColor;
    }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        boxes.append({QStringLiteral("information"), title, text, nullptr});
    }
    QString chooseSaveFile(const QString &caption, const QString &proposed,
                           const QString &filter) override
    {
        saveRequests.append(QStringList{caption, proposed, filter});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    QList<Box> boxes;
    QColor chosenColor;
    int colorChoices = 0;
    QList<QStringList> saveRequests;
    QStringList saveAnswers;
};

class SvRecordingHost : public SvViewHost
{
public:
    void updateChecks(const SvViewChecks &c) override { checks.append(c); }
    void updatePlayButton() override { ++playButtonUpdates; }
    void updateTimeLabel(SvScoreViewApi *view, float seconds) override
    {
        timeViews.append(view);
        times.append(seconds);
    }
    bool antialiasing() const override { return antialiasingOn; }
    void setMainWindowTitle(const QString &title) override { titles.append(title); }
    void setCurrentTabText(const QString &text) override { tabTexts.append(text); }
    void changeTempo(int value) override { tempos.append(value); }
    SvPrompts &prompts() override { return recordingPrompts; }
    bool clipboardRefersTo(const SvObject &object) const override
    {
        return clipboard.contains(&object);
    }

    QList<SvViewChecks> checks;
    int playButtonUpdates = 0;
    QList<SvScoreViewApi *> timeViews;
    QList<float> times;
    bool antialiasingOn = true;
    QStringList titles;
    QStringList tabTexts;
    QList<int> tempos;
    SvRecordingPrompts recordingPrompts;
    // What the main window's clipboard refers to.
    QList<const SvObject *> clipboard;
};

// The GL callbacks are protected; tests drive resizeGL by hand on a view
// that is never shown.
class SvTestView : public SvGLScore
{
public:
    using SvGLScore::SvGLScore;
    using SvGLScore::resizeGL;
};

namespace SvViewFixture {

inline std::unique_ptr<SvTestView> newView(SvRecordingHost &host, int length = 20,
                                           int height = 10,
                                           const QString &name = QStringLiteral("test"))
{
    return std::make_unique<SvTestView>(nullptr, &host, name, length, height, true);
}

// A view laid out at 400 x 200 pixels as the editing tests use it.
inline std::unique_ptr<SvTestView> newSizedView(SvRecordingHost &host)
{
    auto view = newView(host, 20, 10);
    view->resize(400, 200);
    view->resizeGL(400, 200);
    return view;
}

// The offscreen platform's note at each dialog's show would land in the
// captured console lines: Qt Test logs to standard output.
inline QtMessageHandler qtHandler = nullptr;

inline void quietShows(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints"))
        || message.contains(QLatin1String("QOpenGLWidget is not supported")))
        return;
    qtHandler(type, context, message);
}

inline void installQuietShows()
{
    qtHandler = qInstallMessageHandler(quietShows);
}

inline std::unique_ptr<SvTestView> openView(SvRecordingHost &host, const QString &fileName)
{
    return std::make_unique<SvTestView>(nullptr, &host, fileName, 0, 0, false);
}

// Writes a score with these settings (a cursor on a circle, a trigger and a
// line) and returns the file's name.
inline QString writeScore(const QTemporaryDir &dir, const QString &name, const SvEnv &env)
{
    SvScore score(QStringLiteral("file"), 0, env.length, env.height);
    score.setEnv(env);
    SvTraject *circle = SvFixture::addCircle(score, 0, SvFixture::pt(5, 5), 1.0f);
    SvFixture::addCursor(score, 0, circle, true, RepeatMode, 0.5f, 0.0f, 0.0f);
    SvFixture::addTrigger(score, 0, 2.0f, 2.0f);
    SvFixture::addLine(score, 1, SvFixture::pt(1, 1), SvFixture::pt(4, 1));
    const QString fileName = dir.filePath(name);
    QDir().mkpath(QFileInfo(fileName).path());
    if (!score.writeFile(fileName))
        return QString();
    return fileName;
}

// A written score whose version text is replaced.
inline QString writeScoreWithVersion(const QTemporaryDir &dir, const QString &name,
                                     const QString &version)
{
    const QString fileName = writeScore(dir, name, SvEnv(QStringLiteral("v"), 0, 20, 10));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray content = file.readAll();
    file.close();
    content.replace("0.639b", version.toLatin1());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(content);
    return fileName;
}

} // namespace SvViewFixture
