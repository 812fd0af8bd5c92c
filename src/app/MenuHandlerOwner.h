// Something that handles menu commands: the application object, each main
// window and each main window's entry list. Handlers are registered under the
// menu item's name ("FileExport") and return true when they handled the
// command; Event_EnableMenuItems sets the enabled state of the owner's items
// and runs before a menu shows and before a shortcut acts (see MenuDispatch).
#pragma once

#include <QHash>
#include <QString>

#include <functional>

class MenuHandlerOwner {
public:
    using Handler = std::function<bool()>;

    MenuHandlerOwner() = default;
    MenuHandlerOwner(const MenuHandlerOwner&) = delete;
    MenuHandlerOwner& operator=(const MenuHandlerOwner&) = delete;
    virtual ~MenuHandlerOwner();

    // Registers handler for the item named itemName, replacing an earlier one.
    void AddMenuHandler(const QString& itemName, Handler handler);
    bool HasMenuHandler(const QString& itemName) const;
    // Runs the handler for itemName; false when there is none or it declined.
    bool RunMenuHandler(const QString& itemName);

    // Enables or disables the owner's own items; the default touches nothing.
    virtual void Event_EnableMenuItems() {}

private:
    QHash<QString, Handler> mMenuHandlers;
};
