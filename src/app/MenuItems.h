// Global accessors of the menu items that the handlers of the application
// object and of the entry list enable: each finds its item by name in the
// application's menu bar (the single MenuBar1).
#pragma once

class QAction;

QAction* AboutBrisquel();
QAction* EditCopy();
QAction* FileExportSelected();
QAction* FileExportChecked();
QAction* FileExportAll();
QAction* FileExport();
QAction* FileOpen();
