/*
 * Connects the dialog's file model to a column fitter that runs each time a folder finishes
 * loading. Every column except the name is sized to its content, and the dialog widens by whatever
 * width the header lacks.
 */
#include "app/FileDialogSize.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTreeView>

namespace {

void FitColumns(QFileDialog& dialog, QTreeView& view) {
    // The column widths are measured against the laid-out view, also when
    // the folder was listed before the dialog came up.
    if (QLayout* layout = dialog.layout()) layout->activate();
    QHeaderView& header = *view.header();
    for (int column = 1; column < header.count(); ++column) view.resizeColumnToContents(column);
    // For example, a header 720 wide in a viewport 600 wide widens the dialog by 120, capped at
    // the screen's available width.
    const int missing = header.length() - view.viewport()->width();
    if (missing <= 0) return;
    int width = dialog.width() + missing;
    if (const QScreen* screen = dialog.screen()) width = qMin(width, screen->availableGeometry().width());
    dialog.resize(width, dialog.height());
}

}  // namespace

void FileDialogSize::Fit(QFileDialog& dialog) {
    QTreeView* view = dialog.findChild<QTreeView*>();
    QFileSystemModel* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) return;
    QPointer<QTreeView> v(view);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, v] {
        if (v) FitColumns(dialog, *v);
    });
}
