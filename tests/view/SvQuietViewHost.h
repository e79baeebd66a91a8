#pragma once

#include "SvPrompts.h"
#include "SvViewHost.h"

#include <QString>

// A main window for drawing tests: answers what the view asks and records
// nothing; its prompts never open a dialog.
class SvQuietViewHost : public SvViewHost
{
public:
    void updateChecks(const SvViewChecks &) override {}
    void updatePlayButton() override {}
    void updateTimeLabel(SvScoreViewApi *, float) override {}
    bool antialiasing() const override { return m_antialiasing; }
    void setMainWindowTitle(const QString &) override {}
    void setCurrentTabText(const QString &) override {}
    void changeTempo(int) override {}
    SvPrompts &prompts() override { return m_prompts; }

    bool m_antialiasing = true;

private:
    class Quiet : public SvPrompts
    {
    public:
        void about(QWidget *, const QString &, const QString &) override {}
    };
    Quiet m_prompts;
};
