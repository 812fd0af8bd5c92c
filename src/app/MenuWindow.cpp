/*
 * Ties a handler owner to its window widget, registering it with MenuDispatch for its lifetime.
 * The item accessors find items by name in the shared bar, so every window gets the same QAction
 * objects. Enabling an item through one window therefore changes it for all of them.
 */
#include "app/MenuWindow.h"

#include "app/MenuBar1.h"
#include "app/MenuDispatch.h"

// Only the pointer is stored here. The QPointer clears when the widget is deleted, and
// MenuWindowWidget then returns nullptr.
MenuWindow::MenuWindow(QWidget* window) : mWindow(window) {
    MenuDispatch::Register(this);
}

// Unregistering runs the window-gone callback, after the window has left the list.
MenuWindow::~MenuWindow() {
    MenuDispatch::Unregister(this);
}

#define BRISQUEL_WINDOW_ITEM(name) \
    QAction* MenuWindow::name() const { return MenuBar1::Instance()->Item(QStringLiteral(#name)); }

BRISQUEL_WINDOW_ITEM(EditMenu)
BRISQUEL_WINDOW_ITEM(AboutBrisquel)
BRISQUEL_WINDOW_ITEM(UntitledSeparator0)
BRISQUEL_WINDOW_ITEM(EditSelectAll)
BRISQUEL_WINDOW_ITEM(UntitledMenu0)
BRISQUEL_WINDOW_ITEM(EditClear)
BRISQUEL_WINDOW_ITEM(EditPaste)
BRISQUEL_WINDOW_ITEM(EditCopy)
BRISQUEL_WINDOW_ITEM(EditCut)
BRISQUEL_WINDOW_ITEM(UntitledMenu1)
BRISQUEL_WINDOW_ITEM(EditUndo)
BRISQUEL_WINDOW_ITEM(FileMenu)
BRISQUEL_WINDOW_ITEM(FileQuit)
BRISQUEL_WINDOW_ITEM(UntitledSeparator)
BRISQUEL_WINDOW_ITEM(FileExportSelectedasm4a)
BRISQUEL_WINDOW_ITEM(FileExportSelected)
BRISQUEL_WINDOW_ITEM(FileExportChecked)
BRISQUEL_WINDOW_ITEM(FileExportAll)
BRISQUEL_WINDOW_ITEM(FileExport)
BRISQUEL_WINDOW_ITEM(UntitledSeparator1)
BRISQUEL_WINDOW_ITEM(FileClose)
BRISQUEL_WINDOW_ITEM(FileOpen)

#undef BRISQUEL_WINDOW_ITEM
