#pragma once

#include "SvPrompts.h"
#include "SvViewHost.h"

#include <QColor>

// A main window for tests and benchmarks that build score views: it shows
// nothing and every prompt answers at once, so no modal loop can block.
// Link sv_view.
class SvQuietViewHost : public SvViewHost
{
public:
    explicit SvQuietViewHost(bool antialiasing = true)
        : m_antialiasing(antialiasing)
    {
    }

    void updateChecks(const SvViewChecks &) override {}
    void updatePlayButton() override {}
    void updateTimeLabel(SvScoreViewApi *, float) override {}
    bool antialiasing() const override { return m_antialiasing; }
    void setMainWindowTitle(const QString &) override {}
    void setCurrentTabText(const QString &) override {}
    void changeTempo(int) override {}
    SvPrompts &prompts() override { return m_prompts; }
    bool clipboardRefersTo(const SvObject &) const override { return false; }

private:
    class Quiet : public SvPrompts
    {
    public:
        void about(QWidget *, const QString &, const QString &) override {}
        void warning(QWidget *, const QString &, const QString &) override {}
        void information(QWidget *, const QString &, const QString &) override {}
        QColor chooseColor(QWidget *, const QColor &) override { return QColor(); }
    };

    bool m_antialiasing;
    Quiet m_prompts;
};
