/*
 * Swaps in the caller's tab bar before the first page is added, as QTabWidget requires.
 */
#include "SvTabs.h"

#include "SvTabBar.h"

SvTabs::SvTabs(SvView *, SvTabBar *tabBar)
{
    setTabBar(tabBar);
}
