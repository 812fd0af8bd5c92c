// Routes menu commands and menu enabling to the three levels that handle
// them, for the frontmost main window: its entry list, the window, then the
// application object (the first handler that returns true ends the search).
//
// Enabling, run before a menu shows and before a shortcut acts:
// 1. auto-enable: every menu and separator is enabled; an item is enabled when
//    a handler for its name is registered at one of the levels, when it is the
//    quit item, or when it is a standard editing item (Undo, Cut, Copy, Paste,
//    Select All) that the focused text widget can carry out; otherwise disabled;
// 2. the enabling events: the application's, the window's, the entry list's.
// Edit items with no handler of the program's go to the focused text widget.
// Handlers and enabling events run under the exception trap.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class MenuHandlerOwner;
class MenuWindow;

namespace MenuDispatch {

void Register(MenuWindow* window);
void Unregister(MenuWindow* window);
// The registered main windows, oldest first.
std::vector<MenuWindow*> Windows();
// Main windows that are on screen.
int VisibleWindowCount();
// Runs whenever a main window goes away (set by the application object).
void SetWindowGoneCallback(std::function<void()> callback);

// The registered main window that is the active window or owns it; nullptr.
MenuWindow* Frontmost();

void SetApplicationOwner(MenuHandlerOwner* app);
MenuHandlerOwner* ApplicationOwner();

// The levels consulted for window (may be nullptr): list, window, application.
std::vector<MenuHandlerOwner*> Levels(MenuWindow* window);

void UpdateEnabledStates();
// Runs the handler for itemName; true when one handled the command.
bool Dispatch(const QString& itemName);

}  // namespace MenuDispatch
