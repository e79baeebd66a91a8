#pragma once

#include <QTabBar>

#include <memory>

class QMenu;
class SvView;

// The tab bar with a right-click menu that creates a score or closes tabs;
// every command goes to the main window.
class SvTabBar : public QTabBar
{
    Q_OBJECT

public:
    // flag is kept and read by nothing.
    explicit SvTabBar(int flag);

    void setView(SvView *mainWindow) { view = mainWindow; }
    // The popup of contextMenuEvent, its entries connected to this tab bar.
    std::unique_ptr<QMenu> buildPopupMenu();

public slots:
    void newScore();
    void closeTab();
    void closeAllTabs();
    void closeButActive();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_flag = 0;
    SvView *view = nullptr;
};
