/*
 * Opens, switches and closes the score tabs. The tab widget, scoreViews and scoreCount describe
 * one list and must agree by index: addScore extends them and removeClosedTab shrinks them. Each
 * switch goes through giveKeyboard, which silences the views and then starts the current one.
 * Closing asks first, saves if wanted, stops the playback thread, detaches the clipboard and only
 * then deletes the view.
 */
#include "SvView.h"

#include "SvNumbers.h"
#include "SvProcess.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreViewApi.h"
#include "SvTabs.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QString tabText(const SvEnv &env)
{
    // A score of length 10 and height 5 named "a" gives "[10x5] a". The name is added after the
    // arg() calls, so a "%1" in it stays as typed.
    return QStringLiteral("[%1x%2] ").arg(env.length).arg(env.height) + env.name;
}

QLabel *boundedLabel(const QString &text, int maxWidth)
{
    auto *label = new QLabel(text);
    label->setMaximumSize(maxWidth, 30);
    return label;
}

// The object name is the key by which openSettings finds the field again.
QLineEdit *field(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

} // namespace

bool SvView::addScore(const QString &name, bool isNew)
{
    SvScoreViewApi *view = m_factory(this, name, newScoreLength, newScoreHeight, isNew);
    // Nothing has been changed yet, so a failed creation leaves tabs and counters as they were.
    if (!view)
        return false;
    scoreViews.append(view);
    tabs->addTab(view->widget(), QStringLiteral("tempName"));
    // Must be cleared before makeCurrent, because giveKeyboard does nothing while it is set.
    noScoreOpen = false;
    // scoreCount is not yet raised, so it is the index of the new tab: with tabs 0 and 1 open, it
    // is 2.
    makeCurrent(scoreCount);
    view->fitWorkspace();
    // currentIndex was set by giveKeyboard during makeCurrent, so the placeholder title of the new
    // tab is the one replaced.
    tabs->setTabText(currentIndex, tabText(view->score()->env()));
    ++scoreCount;
    return true;
}

void SvView::openFromFile()
{
    const QStringList paths = m_prompts.chooseOpenFiles(nullptr,
                                                        tr("Select one or more files to open"),
                                                        QStringLiteral("."),
                                                        tr("XML Files (*.xml)"));
    for (const QString &path : paths) {
        setFileToOpen(path);
        // The result is not checked: a file that fails to open does not keep the others from
        // opening.
        addScore(path, false);
    }
}

std::unique_ptr<QDialog> SvView::buildNewScoreDialog()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(tr("New Score Settings"));
    dialog->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(dialog.get());

    auto *nameBox = new QGroupBox;
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->addWidget(boundedLabel(tr("Name"), 70));
    nameRow->addWidget(field(QStringLiteral("name")));
    nameRow->addWidget(boundedLabel(tr("ID"), 70));
    nameRow->addWidget(field(QStringLiteral("ID")));
    layout->addWidget(nameBox);

    auto *sizeBox = new QGroupBox;
    auto *sizeRow = new QHBoxLayout(sizeBox);
    sizeRow->addWidget(boundedLabel(tr("Length (in s)"), 100));
    sizeRow->addWidget(field(QStringLiteral("length")));
    sizeRow->addWidget(boundedLabel(tr("Height (in s)"), 100));
    sizeRow->addWidget(field(QStringLiteral("height")));
    layout->addWidget(sizeBox);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tr("Cancel"));
    // Keeps Enter on "Create Score": an auto-default button would become the default when it gets
    // the focus.
    cancel->setAutoDefault(false);
    auto *create = new QPushButton(tr("Create Score"));
    create->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);

    QDialog *d = dialog.get();
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(create, &QPushButton::clicked, d, &QDialog::accept);
    return dialog;
}

void SvView::openSettings()
{
    // Kept in a member because the fields are read after the dialog has closed; the previous
    // dialog is freed here.
    newScoreDialog = buildNewScoreDialog();
    if (m_prompts.runDialog(newScoreDialog.get()) != QDialog::Accepted) {
        newScoreAccepted = false;
        return;
    }
    newScoreAccepted = true;
    const auto text = [this](const char *name) {
        // The found field is dereferenced unchecked, so these names must match those given in
        // buildNewScoreDialog.
        return newScoreDialog->findChild<QLineEdit *>(QLatin1String(name))->text();
    };
    newScoreName = text("name");
    newScoreID = SvNumbers::toInt(text("ID"));
    newScoreLength = SvNumbers::toInt(text("length"));
    newScoreHeight = SvNumbers::toInt(text("height"));
    if (newScoreLength == 0)
        newScoreLength = 10;
    if (newScoreHeight == 0)
        newScoreHeight = 10;
}

void SvView::newScore()
{
    openSettings();
    if (!newScoreAccepted)
        return;
    QString name = newScoreName;
    // Names of fewer than two characters are replaced: with the counter at 2, "A" becomes
    // "NewScore3".
    if (name.size() < 2)
        name = QStringLiteral("NewScore%1").arg(++newScoreCounter);
    if (!addScore(name, true))
        return;

    SvScoreViewApi *view = scoreViews.last();
    // This works on a local env, so the changes reach the score only through setEnv.
    SvEnv env = view->score()->env();
    env.name = name;
    env.ID = newScoreID;
    env.length = newScoreLength;
    env.height = newScoreHeight;
    view->score()->setEnv(env);
    view->loadStatsAndBounds();
}

void SvView::giveKeyboard(QWidget *page)
{
    if (noScoreOpen || !page || !tabs->currentWidget())
        return;
    // All views are silenced before one is started, so the timer and OSC input of the previous tab
    // do not run on beside the new one.
    for (int i = 0; i < scoreCount && i < scoreViews.size(); ++i) {
        SvScoreViewApi *view = scoreViews.at(i);
        view->widget()->releaseKeyboard();
        view->stopRefreshTimer();
        view->setOSCinListening(false);
    }
    page->setMouseTracking(true);
    page->setFocus(Qt::OtherFocusReason);

    currentIndex = tabs->currentIndex();
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    view->startRefreshTimer();

    const float tempo = view->score()->globalTempo();
    speedEdit->setText(SvNumbers::formatFloat(tempo));
    // The slider counts in hundredths: a tempo of 1.5 puts it at 150.
    speedSlider->setValue(SvNumbers::hundredths(tempo, SvNumbers::Rounding::Trunc));
    setWindowTitle(QStringLiteral("Sorvan Viewer - %1 %2").arg(view->zoomPercent()).arg(QLatin1Char('%')));
    view->updateViewMenus();
    updatePlayButton();
    view->applyAntialiasing();
    view->setOSCinListening(view->score()->env().oscInMode);
}

void SvView::closeScore()
{
    if (noScoreOpen)
        return;
    closeScoreDialog();
    if (!closeAccepted)
        return;
    const int i = tabs->currentIndex();
    if (i < 0 || i >= scoreViews.size())
        return;
    SvScoreViewApi *view = scoreViews.at(i);
    // A failed or cancelled save leaves the score open, with its playback untouched.
    if (saveRequested && !view->save())
        return;

    // Nothing of the score is touched again by its thread after this.
    view->scheduler()->stopAndWait();
    view->setOSCinListening(false);
    view->stopRefreshTimer();
    // Deletes the view, so the local pointer must not be used after this call.
    removeClosedTab(i);
    // The tab change was made with signals blocked, so the new current page is activated by hand.
    if (!noScoreOpen)
        giveKeyboard(tabs->currentWidget());
}

void SvView::removeClosedTab(int index)
{
    SvScoreViewApi *view = scoreViews.at(index);
    {
        // removeTab makes another tab current at once; the switch runs below,
        // once the list matches the tabs again.
        const QSignalBlocker blocker(tabs);
        tabs->removeTab(index);
        scoreViews.removeAt(index);
    }
    --scoreCount;
    if (scoreCount == 0)
        noScoreOpen = true;
    // Nothing else reaches the view once the clipboard holds copies of what
    // it took from the score: the view goes with its score, tool windows,
    // dialogs, sockets and playback thread.
    detachClipFrom(view->score());
    // removeTab only takes the page out of the widget and does not delete it, so that is done
    // here.
    delete view->widget();
    SvProcess::giveBackFreedMemory();
}

void SvView::makeCurrent(int index)
{
    // Without the blocker currentChanged would run the switch a second time.
    {
        const QSignalBlocker blocker(tabs);
        tabs->setCurrentIndex(index);
    }
    // An index out of range gives a null page, for which giveKeyboard does nothing.
    giveKeyboard(tabs->widget(index));
}

void SvView::closeAll()
{
    if (noScoreOpen)
        return;
    // Going from the end keeps the remaining indexes valid after each removal. A score whose close
    // is cancelled stays open and the loop moves on.
    for (int i = scoreCount - 1; i >= 0; --i) {
        if (i >= scoreViews.size())
            continue;
        makeCurrent(i);
        closeScore();
    }
}

void SvView::closeAllButActive()
{
    if (noScoreOpen)
        return;
    const int c = tabs->currentIndex();
    // Kept as a pointer because its index shifts: with the active tab at 2, closing both tabs to
    // its left moves it to 0.
    SvScoreViewApi *active = scoreViews.value(c);
    const auto closeAt = [this](int i) {
        if (i < 0 || i >= scoreViews.size())
            return;
        makeCurrent(i);
        closeScore();
    };
    // The tabs on the right go first, which leaves c valid as the starting point for those on the
    // left.
    for (int i = scoreCount - 1; i > c; --i)
        closeAt(i);
    for (int i = c - 1; i >= 0; --i)
        closeAt(i);
    // A cancelled close may leave another tab current: go back to the one
    // that was active, found by pointer.
    const int back = active ? tabs->indexOf(active->widget()) : -1;
    if (back >= 0)
        makeCurrent(back);
}
