/*
 * Decides at program start which scores to open and whether the main window appears. run either
 * loads the XML files named on the command line or, with no arguments, shows the opener, whose
 * choice leads to a new score or a file prompt. openerCancelled carries a cancelled opener back to
 * run, which then returns an exit code instead of showing the window.
 */
#include "SvStartup.h"

#include "SvPrompts.h"
#include "SvView.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SvStartup::SvStartup(SvView &window, SvPrompts &prompts)
    : mainWindow(window)
    , m_prompts(prompts)
{
}

bool SvStartup::hasXmlSuffix(const QString &name)
{
    // Case matters: "a.xml" passes, "a.XML" does not.
    return name.endsWith(QLatin1String(".xml"), Qt::CaseSensitive);
}

std::unique_ptr<QDialog> SvStartup::buildOpener()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QObject::tr("Sorvan Opener"));
    dialog->setFixedSize(220, 170);
    auto *outer = new QVBoxLayout(dialog.get());
    auto *box = new QGroupBox;
    auto *column = new QVBoxLayout(box);
    auto *newScore = new QRadioButton(QObject::tr("New Score"));
    // runOpener finds the radio buttons by these object names and uses the results unchecked, so
    // rename them in both places.
    newScore->setObjectName(QStringLiteral("newScore"));
    newScore->setChecked(true);
    auto *files = new QRadioButton(QObject::tr("Score(s) from XML file(s)"));
    files->setObjectName(QStringLiteral("files"));
    auto *start = new QPushButton(QObject::tr("Start"));
    start->setMaximumSize(70, 30);
    start->setDefault(true);
    auto *cancel = new QPushButton(QObject::tr("Cancel"));
    cancel->setMaximumSize(70, 30);
    // Return then presses Start even while Cancel has the focus.
    cancel->setAutoDefault(false);
    column->addWidget(newScore);
    column->addWidget(files);
    column->addWidget(start);
    column->addWidget(cancel);
    outer->addWidget(box);
    QDialog *d = dialog.get();
    QObject::connect(start, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return dialog;
}

void SvStartup::runOpener()
{
    const std::unique_ptr<QDialog> opener = buildOpener();
    if (m_prompts.runDialog(opener.get()) != QDialog::Accepted) {
        openerCancelled = true;
        return;
    }
    openerCancelled = false;
    // Accepting only hides the dialog; the unique_ptr keeps it alive, so its buttons can still be
    // read.
    if (opener->findChild<QRadioButton *>(QStringLiteral("newScore"))->isChecked())
        mainWindow.newScore();
    else if (opener->findChild<QRadioButton *>(QStringLiteral("files"))->isChecked())
        openScoresFromFiles();
    opener->close();
}

void SvStartup::openScoresFromFiles()
{
    startupFiles = m_prompts.chooseOpenFiles(nullptr, QObject::tr("Select one or more files to open"),
                                             QStringLiteral("."), QObject::tr("XML Files (*.xml)"));
    // An empty choice adds no score, but it is not a cancelled opener, so run still shows the
    // window.
    for (const QString &path : std::as_const(startupFiles)) {
        mainWindow.setFileToOpen(path);
        mainWindow.addScore(path, false);
    }
}

std::optional<int> SvStartup::run(const QStringList &arguments)
{
    // Arguments as the application decoded them (UTF-8, its own options
    // removed), so non-ASCII paths arrive whole.
    startupFiles = arguments;
    // The first argument is the program's own name, so a size of 1 means no files were given.
    if (arguments.size() == 1) {
        runOpener();
    } else {
        const QStringList names = startupFiles;
        for (const QString &name : names) {
            // This also skips the program's name. If no argument ends in .xml, the window opens
            // without adding a score.
            if (!hasXmlSuffix(name))
                continue;
            mainWindow.setFileToOpen(name);
            mainWindow.addScore(name, false);
        }
    }
    if (openerCancelled)
        return 0;
    mainWindow.show();
    // No value means the caller should carry on; 0 above is the exit code for a cancelled opener.
    return std::nullopt;
}
