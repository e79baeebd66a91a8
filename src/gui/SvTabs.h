#pragma once

#include <QTabWidget>

class SvTabBar;
class SvView;

// The main window's central widget: one page per open score view, in the
// order of the window's list of views.
class SvTabs : public QTabWidget
{
    Q_OBJECT

public:
    // mainWindow is not used; the tab widget owns the tab bar from here on.
    SvTabs(SvView *mainWindow, SvTabBar *tabBar);
};
