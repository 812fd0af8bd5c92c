// The seam between the application shell and the main windows, which live in
// a module of their own. A main window derives from its QWidget class first
// and from MenuWindow second:
//
//     class Window1 : public QMainWindow, public MenuWindow {
//         Window1() : MenuWindow(this) {
//             setMenuBar(MenuBar1::Instance()->NewMenuBarWidget());
//             setAttribute(Qt::WA_DeleteOnClose);
//             AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
//         }
//         MenuHandlerOwner* MenuEntryList() const override { return plb; }
//         void Event_EnableMenuItems() override { FileClose()->setEnabled(true); }
//     };
//
// Construction registers the window with MenuDispatch and destruction removes
// it, so the menus find the frontmost main window (the active window or the
// window that owns it), then consult its entry list, the window itself and
// last the application object for a handler of the chosen item's name.
// The window's widget must be deleted when it closes (WA_DeleteOnClose) or at
// least hidden: the program quits when no main window is left on screen.
// The accessors below return the items of the window's menu bar, which is the
// one shared MenuBar1.
#pragma once

#include "app/MenuHandlerOwner.h"

#include <QPointer>
#include <QWidget>

class QAction;

class MenuWindow : public MenuHandlerOwner {
public:
    explicit MenuWindow(QWidget* window);
    ~MenuWindow() override;

    QWidget* MenuWindowWidget() const { return mWindow.data(); }
    // The window's entry-list control, consulted before the window; none by default.
    virtual MenuHandlerOwner* MenuEntryList() const { return nullptr; }

    QAction* EditMenu() const;
    QAction* AboutBrisquel() const;
    QAction* UntitledSeparator0() const;
    QAction* EditSelectAll() const;
    QAction* UntitledMenu0() const;
    QAction* EditClear() const;
    QAction* EditPaste() const;
    QAction* EditCopy() const;
    QAction* EditCut() const;
    QAction* UntitledMenu1() const;
    QAction* EditUndo() const;
    QAction* FileMenu() const;
    QAction* FileQuit() const;
    QAction* UntitledSeparator() const;
    QAction* FileExportSelectedasm4a() const;
    QAction* FileExportSelected() const;
    QAction* FileExportChecked() const;
    QAction* FileExportAll() const;
    QAction* FileExport() const;
    QAction* UntitledSeparator1() const;
    QAction* FileClose() const;
    QAction* FileOpen() const;

private:
    QPointer<QWidget> mWindow;
};
