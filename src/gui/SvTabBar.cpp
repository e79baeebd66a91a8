/*
 * Puts a popup menu on the tab bar and passes the chosen command to the main window. Each menu
 * entry triggers a slot here, and the slot calls the matching method of the view handed over by
 * setView. Until that call the pointer is null, so the menu does not open and the slots do
 * nothing.
 */
#include "SvTabBar.h"

#include "SvPrompts.h"
#include "SvView.h"

#include <QCursor>
#include <QMenu>

SvTabBar::SvTabBar(int flag)
    : m_flag(flag)
{
}

std::unique_ptr<QMenu> SvTabBar::buildPopupMenu()
{
    auto menu = std::make_unique<QMenu>();
    connect(menu->addAction(tr("&New Tab")), &QAction::triggered, this, &SvTabBar::newScore);
    connect(menu->addAction(tr("&Close Current Tab")), &QAction::triggered, this,
            &SvTabBar::closeTab);
    connect(menu->addAction(tr("&Close All Tabs but Active")), &QAction::triggered, this,
            &SvTabBar::closeButActive);
    connect(menu->addAction(tr("&Close All Tabs")), &QAction::triggered, this,
            &SvTabBar::closeAllTabs);
    return menu;
}

void SvTabBar::contextMenuEvent(QContextMenuEvent *)
{
    if (!view)
        return;
    // At the pointer, also when the menu key opened it; the right-click
    // itself leaves the current tab alone.
    const std::unique_ptr<QMenu> menu = buildPopupMenu();
    // The menu is deleted when this function returns, so its pointer must not be kept beyond this
    // call.
    view->prompts().runMenu(menu.get(), QCursor::pos());
}

void SvTabBar::newScore()
{
    if (view)
        view->newScore();
}

void SvTabBar::closeTab()
{
    if (view)
        view->closeScore();
}

void SvTabBar::closeAllTabs()
{
    if (view)
        view->closeAll();
}

void SvTabBar::closeButActive()
{
    if (view)
        view->closeAllButActive();
}
