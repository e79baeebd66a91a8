#pragma once

#include "SvPrompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QStringList>

#include <functional>
#include <optional>

// Prompts that never block: each modal dialog presses the next scripted
// button of the real dialog (after an optional step that fills it in), the
// file and font choosers give scripted answers, and ending the application
// is only recorded.
class SvScriptedPrompts : public SvPrompts
{
public:
    struct Step {
        QString button;
        std::function<void(QDialog *)> before;
    };

    QList<Step> steps;
    QList<QStringList> fileAnswers;
    QStringList menuAnswers;
    std::optional<QFont> fontAnswer;
    QList<int> exits;
    QList<QWidget *> warningParents;
    // Answers of the save-file dialog; empty (cancelled) once they run out.
    QStringList saveAnswers;
    // "dialog:<title>" or "dialog:<label text>" per modal run, "files:<caption>", ...
    QStringList log;

    void press(const QString &button, std::function<void(QDialog *)> before = {})
    {
        steps.append({button, std::move(before)});
    }

    static QAbstractButton *button(QWidget *dialog, const QString &text)
    {
        const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            if (b->text().remove(QLatin1Char('&')) == text)
                return b;
        }
        return nullptr;
    }

    int runDialog(QDialog *dialog) override
    {
        QString name = dialog->windowTitle();
        if (name.isEmpty()) {
            if (QLabel *label = dialog->findChild<QLabel *>())
                name = label->text();
        }
        log << QStringLiteral("dialog:") + name;
        dialog->setResult(QDialog::Rejected);
        if (steps.isEmpty())
            return QDialog::Rejected;
        const Step step = steps.takeFirst();
        if (step.before)
            step.before(dialog);
        if (QAbstractButton *b = button(dialog, step.button))
            b->click();
        else
            log << QStringLiteral("missing button:") + step.button;
        return dialog->result();
    }

    QAction *runMenu(QMenu *menu, const QPoint &) override
    {
        log << QStringLiteral("menu");
        if (menuAnswers.isEmpty())
            return nullptr;
        const QString text = menuAnswers.takeFirst();
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    }

    QStringList chooseOpenFiles(QWidget *, const QString &caption, const QString &directory,
                                const QString &filter) override
    {
        log << QStringLiteral("files:%1|%2|%3").arg(caption, directory, filter);
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }

    QFont chooseFont(const QFont &initial, QWidget *) override
    {
        log << QStringLiteral("font");
        return fontAnswer ? *fontAnswer : initial;
    }

    // Recorded, with the parent they were raised over.
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        log << QStringLiteral("warning:%1|%2").arg(title, text);
        warningParents << parent;
    }

    QString chooseSaveFile(const QString &caption, const QString &, const QString &) override
    {
        log << QStringLiteral("save:") + caption;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    void exitApplication(int code) override
    {
        exits << code;
        if (reallyExit)
            SvPrompts::exitApplication(code);
    }

    // For tests that run the event loop to its end.
    bool reallyExit = false;
};
