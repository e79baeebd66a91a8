#pragma once

#include <QStringList>

#include <memory>
#include <optional>

class QDialog;
class SvPrompts;
class SvView;

// The program's start: the score files named on the command line, or the
// opener when it names nothing. Runs on the GUI thread before the loop.
class SvStartup
{
public:
    SvStartup(SvView &mainWindow, SvPrompts &prompts);

    // Case-sensitive: ".xml" alone holds, ".XML" and ".xml.bak" do not.
    static bool hasXmlSuffix(const QString &name);
    // Radio buttons "newScore" and "files", push buttons "Start" and "Cancel".
    static std::unique_ptr<QDialog> buildOpener();

    void runOpener();
    void openScoresFromFiles();

    // Opens the named files or runs the opener, then shows the window. An
    // exit code when the program ends here; nothing when the loop is to run.
    std::optional<int> run(const QStringList &arguments);

    // Every argument, the program's own path first; after the opener's file
    // dialog, only the paths chosen there.
    QStringList startupFiles;
    bool openerCancelled = false;

private:
    SvView &mainWindow;
    SvPrompts &m_prompts;
};
