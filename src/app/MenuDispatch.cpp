/*
 * Keeps process-wide state in S(): the registered main windows, the application-level owner and a
 * window-gone callback. Frontmost walks up from the active window to a registered window. Levels
 * turns that window into the ordered list entry list, window, application. UpdateEnabledStates
 * first applies the auto-enable rule to every item, then runs each level's own enabling event.
 * Dispatch offers the command to the levels in order and, if none handles it, falls back to a slot
 * of the focused widget for the standard editing items.
 */
#include "app/MenuDispatch.h"

#include "app/ExceptionTrap.h"
#include "app/MenuBar1.h"
#include "app/MenuHandlerOwner.h"
#include "app/MenuWindow.h"

#include <QAction>
#include <QApplication>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace MenuDispatch {

namespace {

// windows holds registration order without duplicates; app may be null, and then Levels omits it.
struct State {
    std::vector<MenuWindow*> windows;
    MenuHandlerOwner* app = nullptr;
    std::function<void()> windowGone;
};

State& S() {
    static State s;
    return s;
}

// The focused widget's slot for a standard editing item, or nullptr.
const char* StandardEditSlot(const QString& itemName, bool* changesText) {
    // changes marks slots that alter text, so a read-only target is refused for those. EditClear
    // has no entry and is enabled only by a handler.
    struct Entry {
        const char* item;
        const char* slot;
        bool changes;
    };
    static constexpr Entry kEntries[] = {
        {"EditUndo", "undo()", true},       {"EditCut", "cut()", true},
        {"EditCopy", "copy()", false},      {"EditPaste", "paste()", true},
        {"EditSelectAll", "selectAll()", false},
    };
    for (const Entry& e : kEntries) {
        if (itemName == QLatin1String(e.item)) {
            *changesText = e.changes;
            return e.slot;
        }
    }
    return nullptr;
}

// The focus widget must be enabled and have a method with exactly this signature. A widget without
// a readOnly property reads as false and is accepted. E.g. for a read-only QLineEdit, Copy passes
// but Paste does not.
QWidget* StandardEditTarget(const QString& itemName) {
    bool changes = false;
    const char* slot = StandardEditSlot(itemName, &changes);
    QWidget* focus = QApplication::focusWidget();
    if (!slot || !focus || !focus->isEnabled()) return nullptr;
    if (focus->metaObject()->indexOfMethod(slot) < 0) return nullptr;
    if (changes && focus->property("readOnly").toBool()) return nullptr;
    return focus;
}

}  // namespace

// Null pointers and windows already registered are ignored.
void Register(MenuWindow* window) {
    if (window && std::find(S().windows.begin(), S().windows.end(), window) == S().windows.end())
        S().windows.push_back(window);
}

// The callback runs only when a window was actually removed, and after the erase, so it sees the
// shortened list.
void Unregister(MenuWindow* window) {
    auto& w = S().windows;
    const auto it = std::find(w.begin(), w.end(), window);
    if (it == w.end()) return;
    w.erase(it);
    if (S().windowGone) S().windowGone();
}

std::vector<MenuWindow*> Windows() {
    return S().windows;
}

int VisibleWindowCount() {
    int n = 0;
    for (MenuWindow* w : S().windows) {
        // The widget can be null once the QPointer has cleared, which happens when the widget was
        // deleted before its MenuWindow.
        if (QWidget* widget = w->MenuWindowWidget(); widget && widget->isVisible()) ++n;
    }
    return n;
}

void SetWindowGoneCallback(std::function<void()> callback) {
    S().windowGone = std::move(callback);
}

// Returns the first registered window whose widget is the nearest matching ancestor of the active
// window; nullptr when there is no active window or no match.
MenuWindow* Frontmost() {
    // A sheet or dialog of a main window counts as that window.
    for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget()) {
        for (MenuWindow* m : S().windows) {
            if (m->MenuWindowWidget() == w) return m;
        }
    }
    return nullptr;
}

void SetApplicationOwner(MenuHandlerOwner* app) {
    S().app = app;
}

MenuHandlerOwner* ApplicationOwner() {
    return S().app;
}

// With a null window only the application remains. With no application set either, the list is
// empty, and every handled item then disables.
std::vector<MenuHandlerOwner*> Levels(MenuWindow* window) {
    std::vector<MenuHandlerOwner*> levels;
    if (window) {
        if (MenuHandlerOwner* list = window->MenuEntryList()) levels.push_back(list);
        levels.push_back(window);
    }
    if (S().app) levels.push_back(S().app);
    return levels;
}

void UpdateEnabledStates() {
    MenuBar1* bar = MenuBar1::Instance();
    const std::vector<MenuHandlerOwner*> levels = Levels(Frontmost());
    for (QAction* item : bar->Items()) {
        const MenuBar1::Kind kind = MenuBar1::KindOf(item);
        bool on = MenuBar1::AutoEnable(item);
        // Menus, separators and Quit keep the auto-enable flag; any other item needs a handler at
        // some level or a standard edit target.
        if (on && kind != MenuBar1::Kind::Menu && kind != MenuBar1::Kind::Separator &&
            kind != MenuBar1::Kind::Quit) {
            const QString name = item->objectName();
            on = std::any_of(levels.begin(), levels.end(),
                             [&](MenuHandlerOwner* o) { return o->HasMenuHandler(name); }) ||
                 StandardEditTarget(name) != nullptr;
        }
        item->setEnabled(on);
    }
    // Broad to narrow, so that the narrower level has the last word.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        MenuHandlerOwner* owner = *it;
        ExceptionTrap::Run("menu enabling", [owner] { owner->Event_EnableMenuItems(); });
    }
}

// A handler that returns false passes the command on to the next level. "copy()" is chopped to
// "copy" for invokeMethod. If the trap catches an exception, handled keeps whatever was set before
// it, false unless a handler succeeded.
bool Dispatch(const QString& itemName) {
    bool handled = false;
    ExceptionTrap::Run("menu command", [&] {
        for (MenuHandlerOwner* owner : Levels(Frontmost())) {
            if (owner->HasMenuHandler(itemName) && owner->RunMenuHandler(itemName)) {
                handled = true;
                return;
            }
        }
        bool changes = false;
        if (QWidget* target = StandardEditTarget(itemName)) {
            const char* slot = StandardEditSlot(itemName, &changes);
            const QByteArray method = QByteArray(slot).chopped(2);
            handled = QMetaObject::invokeMethod(target, method.constData());
        }
    });
    return handled;
}

}  // namespace MenuDispatch
