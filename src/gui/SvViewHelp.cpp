/*
 * Supplies the help and information side of the main window: the shortcuts page, the about box,
 * the font choice and the CPU text. Static tables of shortcuts are turned into rich text by
 * section(), and shortcutsText joins the parts for the dialog's label. The two dialogs are built
 * unshown by their build functions, then shown without waiting, and delete themselves when closed.
 */
#include "SvView.h"

#include "SvPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One line of the shortcuts page. The strings are read as Latin-1 and go into rich text unescaped,
// so a "<" or "&" in a table would be taken as markup.
struct ShortcutRow {
    const char *key;
    const char *separator;
    const char *description;
};

constexpr const char *dash = "\t-\t";
constexpr const char *wideDash = "\t\t-\t";
constexpr const char *tabs3 = "\t\t\t";

// Rows appear on the page in table order. A new row needs nothing else, since section() takes the
// row count from the array's type.
const ShortcutRow editingRows[] = {
    {"Shift", dash, "Objects Selection"},
    {"Backspace", dash, "Delete an Object"},
    {"I", dash, "Lock / Unlock X Direction"},
    {"J", dash, "Lock / Unlock Y Direction"},
    {"E", wideDash, "Curves or Linear Trajects Edition Mode"},
    {"A", wideDash, "Add a Point (curve edition)"},
    {"K", wideDash, "Remove a Point (Curve Edition)"},
};

const ShortcutRow displayRows[] = {
    {"-/+", tabs3, "Zoom - / +"},
    {"Z", wideDash, "Custom Zoom Rectangle"},
    {"X", wideDash, "Line Rule Mode"},
    {"V", wideDash, "2D / 3D View"},
    {"'Less'", wideDash, "3D View Mouse Rotation"},
    {"1/2", wideDash, "3D View Y-Rotation"},
    {"3/4", wideDash, "3D View X-Rotation"},
    {"F", wideDash, "Show / Hide Cursors Areas"},
    {"C", wideDash, "Show / Hide Curves Circles"},
    {"M", wideDash, "Show / Hide On-Screen Informations"},
    {"P", wideDash, "Show / Hide Score"},
    {"G", wideDash, "Show / Hide Grid"},
    {"S", wideDash, "Snap to Grid Mode"},
};

const ShortcutRow playbackRows[] = {
    {"Space", dash, "Play / Pause"},
    {"W", wideDash, "Reset Cursors Positions and Scheduler"},
};

// N is deduced from the array, so the tables need no end marker or separate count. It works only
// on real arrays, not on a pointer to the first row.
template <std::size_t N>
QString section(const char *heading, const ShortcutRow (&rows)[N], bool rule)
{
    QString text = QStringLiteral("<b>%1</b> <blockquote><br>").arg(QLatin1String(heading));
    for (const ShortcutRow &row : rows) {
        // The row for "I" starts as "<b>I</b>", followed by its separator, its description and a
        // line break.
        text += QStringLiteral("<b>%1</b>").arg(QLatin1String(row.key));
        // Appended rather than passed through arg(), so a percent sign in a table could not be
        // mistaken for a placeholder.
        text += QLatin1String(row.separator);
        text += QLatin1String(row.description);
        text += QLatin1String("<br>");
    }
    // The rule divides one section from the next, so shortcutsText passes false for the last one.
    if (rule)
        text += QLatin1String("<hr>");
    text += QLatin1String("</blockquote>");
    return text;
}

// The label starts without a parent; it gets one when the caller adds it to a layout of the
// dialog. A path that cannot be loaded gives an empty label, not an error.
QLabel *imageLabel(const QString &path)
{
    auto *label = new QLabel;
    label->setPixmap(QPixmap(path));
    return label;
}

} // namespace

QString SvView::shortcutsText()
{
    return section("Selection and Editing", editingRows, true) + section("Display", displayRows, true)
           + section("Playback", playbackRows, false);
}

// Returns the dialog without showing it. Since it is deleted on close, a caller must not keep the
// pointer beyond that.
QDialog *SvView::buildShortcutsDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Shortcuts"));
    dialog->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(shortcutsText());
    // Set explicitly, so that the tags are rendered without relying on Qt's guess at the format.
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label);
    auto *ok = new QPushButton(tr("OK"));
    layout->addWidget(ok);
    // Closing is what sets off WA_DeleteOnClose, so this button also frees the dialog.
    connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
    return dialog;
}

QDialog *SvView::buildAboutDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("About Sorvan"));
    // A fixed size means longer texts or larger logos have to fit into it; the window does not
    // grow with them.
    dialog->setFixedSize(520, 630);
    dialog->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(dialog);

    auto *top = new QHBoxLayout;
    top->addWidget(imageLabel(QStringLiteral(":/pixmaps/logoTovel.png")));
    auto *header = new QLabel(QStringLiteral("<b>Sorvan v0.639 Beta</b><br>"
                                             "<b>2026 - the Sorvan project</b><br>"));
    // The object name lets the label be found with findChild, as no pointer to it is kept.
    header->setObjectName(QStringLiteral("header"));
    header->setTextFormat(Qt::RichText);
    // Between the two logos the fixed width leaves little room.
    header->setWordWrap(true);
    header->setAlignment(Qt::AlignCenter);
    top->addWidget(header);
    top->addWidget(imageLabel(QStringLiteral(":/pixmaps/logoUlvo.png")));
    // The outer layout takes over the row, and its labels become children of the dialog.
    layout->addLayout(top);

    auto *credits = new QLabel(QStringLiteral(
        "<b>Project Manager</b><br>the Sorvan project<br><br>"
        "<b>Contributors</b><br>everyone who sent a score, a report or a patch<br><br>"
        "<b>Developpers</b><br>the Sorvan developers (v0.639 Beta)<br><br>"
        "<b>Thanks to</b><br>the authors of Qt and oscpack<br><br>"
        "and all users for their observations and suggestions.<br><br>"
        "see <b>README.md in the source tree</b> for more informations"));
    credits->setObjectName(QStringLiteral("credits"));
    credits->setTextFormat(Qt::RichText);
    credits->setAlignment(Qt::AlignHCenter);
    layout->addWidget(credits, 0, Qt::AlignHCenter);
    auto *ok = new QPushButton(tr("OK"));
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
    return dialog;
}

void SvView::showShortcuts()
{
    // show() returns at once while the dialog stays open. Either its own close or the destruction
    // of this window, its parent, frees it.
    buildShortcutsDialog(this)->show();
}

void SvView::about()
{
    buildAboutDialog(this)->show();
}

void SvView::font()
{
    // Whatever chooseFont returns is applied to the whole application, with no separate path for a
    // cancelled choice, so it must return a usable font in every case.
    QApplication::setFont(m_prompts.chooseFont(QApplication::font(), nullptr));
}

void SvView::showCPUinfo()
{
    QMessageBox box(QMessageBox::Information, tr("CPU Infos"),
                    tr("The time value displayed (in ms) correspond\n"
                       "to the scheduler step\n"
                       "\n"
                       "The CPU warning light is turned on when :\n"
                       "\n"
                       "- Computer is too slow (scheduler step has to be\n"
                       "increased)\n"
                       "- At least one cursor is going too fast (loss of\n"
                       "informations / curve scan period)"),
                    QMessageBox::Ok, this);
    // The box lives on the stack, so runDialog has to return only when the user is done with it.
    m_prompts.runDialog(&box);
}

// Nothing is launched from the program: no outside process, no browser.
void SvView::launchWebLink(const QString &)
{
}

void SvView::launchTutorial()
{
}

void SvView::launchPd()
{
}

void SvView::launchMaxMSP()
{
}

void SvView::launchExternal()
{
}

void SvView::tmp()
{
}
