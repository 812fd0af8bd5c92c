/*
 * Each function turns its own name into the item name and looks it up in the shared bar, creating
 * the bar on first call; nullptr when the name is not in the table.
 */
#include "app/MenuItems.h"

#include "app/MenuBar1.h"

#include <QString>

#define BRISQUEL_GLOBAL_ITEM(name) \
    QAction* name() { return MenuBar1::Instance()->Item(QStringLiteral(#name)); }

BRISQUEL_GLOBAL_ITEM(AboutBrisquel)
BRISQUEL_GLOBAL_ITEM(EditCopy)
BRISQUEL_GLOBAL_ITEM(FileExportSelected)
BRISQUEL_GLOBAL_ITEM(FileExportChecked)
BRISQUEL_GLOBAL_ITEM(FileExportAll)
BRISQUEL_GLOBAL_ITEM(FileExport)
BRISQUEL_GLOBAL_ITEM(FileOpen)

#undef BRISQUEL_GLOBAL_ITEM
