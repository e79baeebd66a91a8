#pragma once

#include <array>
#include <cstddef>

class QString;
class SvObject;
class SvPrompts;
class SvScoreViewApi;

// The check marks a view hands to its main window, in this order.
namespace SvCheck {
enum Index : std::size_t {
    CirclesAlgo,
    MoveCursors,
    BroadcastMode,
    VisualMode,
    SendIFmessages,
    OscOutMode,
    OscInMode,
    SnapGrid,
    ShowGrid,
    AutoGridStep,
    ShowTrajects,
    ShowCursors,
    ShowCurves,
    ShowTriggers,
    CrossesDraw,
    CirclesDraw,
    RectDraw,
    ShowCursorsArea,
    DisplayOn,
    ScoreDraw,
    Is3D,
    Count
};
}

using SvViewChecks = std::array<bool, SvCheck::Count>;

// What a score view needs of the main window that holds it. The main window
// implements it; view tests use a recording stand-in. GUI thread only.
class SvViewHost
{
public:
    virtual ~SvViewHost();

    // Sets the tool bar's four kind check boxes and the 17 checkable menu
    // actions; triggers nothing.
    virtual void updateChecks(const SvViewChecks &checks) = 0;
    // Play or pause icon from the current view's state at the call.
    virtual void updatePlayButton() = 0;
    // Shown only when view is the current tab's view.
    virtual void updateTimeLabel(SvScoreViewApi *view, float seconds) = 0;
    virtual bool antialiasing() const = 0;
    virtual void setMainWindowTitle(const QString &title) = 0;
    virtual void setCurrentTabText(const QString &text) = 0;
    // value is the tempo factor in hundredths.
    virtual void changeTempo(int value) = 0;
    virtual SvPrompts &prompts() = 0;
    // Whether the clipboard refers to the object (its object, its cursors or
    // the object of the last duplicate): the view's score keeps it alive.
    virtual bool clipboardRefersTo(const SvObject &object) const = 0;
};
