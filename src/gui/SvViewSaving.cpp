/*
 * Asks about unsaved changes and saves one score or all of them. A single dialog serves both
 * quitting and closing a tab: wireSaveDialog changes what its buttons do, and the caller sets the
 * texts. Results travel through members: allSaved decides whether the program exits, while
 * closeAccepted and saveRequested tell closeScore what to do.
 */
#include "SvView.h"

#include "SvPrompts.h"
#include "SvScoreViewApi.h"
#include "SvTabs.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void SvView::createSaveDialog()
{
    saveDialog = std::make_unique<QDialog>();
    saveDialog->setObjectName(QStringLiteral("saveDialog"));
    saveDialog->setFixedSize(430, 120);
    saveDialog->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(saveDialog.get());
    saveDialogLabel = new QLabel(tr("Do you want to save changes before closing ?"));
    layout->addWidget(saveDialogLabel, 0, Qt::AlignHCenter);

    auto *box = new QGroupBox;
    box->setFlat(true);
    auto *row = new QHBoxLayout(box);
    saveCancelButton = new QPushButton(tr("Cancel"));
    dontSaveButton = new QPushButton(tr("Don't Save"));
    saveButton = new QPushButton(tr("Save All and Quit"));
    row->addWidget(saveCancelButton);
    row->addSpacing(65);
    row->addWidget(dontSaveButton);
    row->addWidget(saveButton);
    layout->addWidget(box);

    connect(saveCancelButton, &QPushButton::clicked, saveDialog.get(), &QDialog::reject);
    // Set to the opposite of the wanted mode, or wireSaveDialog would return early and leave the
    // two buttons unconnected.
    quitMode = false;
    wireSaveDialog(true);
}

void SvView::wireSaveDialog(bool quit)
{
    if (quitMode == quit)
        return;
    // The old connections must go first; otherwise "Don't Save" on a single tab would still exit
    // the application.
    disconnect(dontSaveConnection);
    disconnect(saveConnection);
    if (quit) {
        dontSaveConnection = connect(dontSaveButton, &QPushButton::clicked, this,
                                     [this] { m_prompts.exitApplication(0); });
        saveConnection = connect(saveButton, &QPushButton::clicked, this, &SvView::saveAndQuit);
    } else {
        dontSaveConnection = connect(dontSaveButton, &QPushButton::clicked, saveDialog.get(),
                                     &QDialog::accept);
        saveConnection = connect(saveButton, &QPushButton::clicked, this, &SvView::saveAndAccept);
    }
    quitMode = quit;
}

void SvView::quitDialog()
{
    if (noScoreOpen) {
        m_prompts.exitApplication(0);
        return;
    }
    saveDialogLabel->setText(tr("Do you want to save changes before exit ?"));
    saveButton->setText(tr("Save All and Quit"));
    wireSaveDialog(true);
    saveDialog->show();
}

void SvView::saveAndQuit()
{
    saveDialog->accept();
    saveAll();
    // If one score was not saved, the program stays open and no work is lost.
    if (allSaved)
        m_prompts.exitApplication(0);
}

void SvView::saveAll()
{
    if (noScoreOpen) {
        allSaved = false;
        return;
    }
    allSaved = true;
    for (int i = scoreCount - 1; i >= 0; --i) {
        if (i >= scoreViews.size())
            continue;
        // Each score is brought to the front before its save, so a question about its name appears
        // over the right tab.
        makeCurrent(i);
        // A failed write counts as much as a cancelled name.
        if (!scoreViews.at(i)->save())
            allSaved = false;
    }
}

void SvView::save()
{
    if (SvScoreViewApi *view = currentView())
        view->save();
}

void SvView::saveAs()
{
    if (SvScoreViewApi *view = currentView())
        view->saveAs();
}

void SvView::closeScoreDialog()
{
    if (noScoreOpen)
        return;
    saveDialogLabel->setText(tr("%1\nDo you want to save changes before closing ?")
                                 .arg(tabs->tabText(tabs->currentIndex())));
    saveButton->setText(tr("Save and Close"));
    wireSaveDialog(false);
    // Both answers are reset before the dialog runs, so nothing is left over from an earlier
    // close. "Don't Save" accepts without touching saveRequested, which then stays false.
    saveRequested = false;
    closeAccepted = false;
    closeAccepted = m_prompts.runDialog(saveDialog.get()) == QDialog::Accepted;
}

void SvView::saveAndAccept()
{
    // Set before accept() ends the dialog, so closeScore finds it when runDialog returns.
    saveRequested = true;
    saveDialog->accept();
}
