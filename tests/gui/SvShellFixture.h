/*
 * Builds a window whose tabs hold fakes instead of drawn views, so that tests can drive menus,
 * tabs and dialogs and read back what happened. The constructor resets the fake's static state,
 * then gives the window a factory for the fakes and the object that answers its dialogs. Answers
 * are scripted before the window call that needs them, as newScore() does. Widgets are found by
 * type and object name, actions by their text.
 */
#pragma once

#include "SvFakeView.h"
#include "SvScriptedPrompts.h"
#include "SvTabs.h"
#include "SvView.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QToolButton>

#include <memory>

// One main window over fake views, with scripted prompts.
struct SvShellFixture {
    SvScriptedPrompts prompts;
    std::unique_ptr<SvView> window;

    SvShellFixture()
    {
        // These are static and outlive a fixture, so without the reset a test would see what the
        // one before it left.
        SvFakeView::built.clear();
        SvFakeView::endLogs.clear();
        SvFakeView::saveAsAnswer = {};
        window = std::make_unique<SvView>(
            [](SvViewHost *host, const QString &name, int length, int height, bool given) {
                return new SvFakeView(host, name, length, height, given);
            },
            prompts);
    }

    // The cast holds because the factory above makes nothing but SvFakeView; i must be a valid
    // index into views().
    SvFakeView *view(int i) const { return static_cast<SvFakeView *>(window->views().at(i)); }
    SvFakeView *currentView() const { return view(window->current()); }

    // Compares the whole text, mnemonic ampersand included, and returns nullptr when no action has
    // it.
    QAction *action(const QString &text) const
    {
        const QList<QAction *> actions = window->findChildren<QAction *>();
        for (QAction *a : actions) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *speedEdit() const { return child<QLineEdit>("speedEdit"); }
    QSlider *slider() const { return child<QSlider>("speedSlider"); }
    QLabel *timeLabel() const { return child<QLabel>("timeLabel"); }
    QToolButton *playButton() const { return child<QToolButton>("playButton"); }

    // A new score through the New Score Settings dialog, fields as given.
    void newScore(const QString &name = {}, const QString &id = {}, const QString &length = {},
                  const QString &height = {})
    {
        // The strings are captured by value, so the script does not depend on the arguments still
        // being alive when it runs.
        prompts.press(QStringLiteral("Create Score"), [=](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("name"))->setText(name);
            d->findChild<QLineEdit *>(QStringLiteral("ID"))->setText(id);
            d->findChild<QLineEdit *>(QStringLiteral("length"))->setText(length);
            d->findChild<QLineEdit *>(QStringLiteral("height"))->setText(height);
        });
        window->newScore();
    }
};

inline bool sameImage(const QIcon &icon, const QString &path)
{
    return icon.pixmap(35, 35).toImage() == QIcon(path).pixmap(35, 35).toImage();
}
