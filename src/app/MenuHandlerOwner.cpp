/*
 * Maps menu item names to handlers in a hash, which MenuDispatch queries to enable items and to
 * run commands.
 */
#include "app/MenuHandlerOwner.h"

MenuHandlerOwner::~MenuHandlerOwner() = default;

// An empty handler removes the registration, so HasMenuHandler turns false and the item
// auto-disables.
void MenuHandlerOwner::AddMenuHandler(const QString& itemName, Handler handler) {
    if (handler) mMenuHandlers.insert(itemName, std::move(handler));
    else mMenuHandlers.remove(itemName);
}

bool MenuHandlerOwner::HasMenuHandler(const QString& itemName) const {
    return mMenuHandlers.contains(itemName);
}

bool MenuHandlerOwner::RunMenuHandler(const QString& itemName) {
    auto it = mMenuHandlers.constFind(itemName);
    if (it == mMenuHandlers.constEnd()) return false;
    // A copy: the handler may replace or drop its own registration.
    Handler h = it.value();
    return h();
}
