/*
 * Fills the shade behind even rows first, then lets SingleLineItemPainter draw the cell over it,
 * falling back to the standard delegate painting when that painter declines.
 */
#include "mainwindow/RowShadeDelegate.h"

#include "mainwindow/SingleLineItemPainter.h"

#include <QPainter>
#include <QTreeWidget>

RowShadeDelegate::RowShadeDelegate(QTreeWidget* list, QColor shade)
    : QStyledItemDelegate(list), mList(list), mShade(shade) {}

RowShadeDelegate::~RowShadeDelegate() = default;

void RowShadeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QModelIndex current = mList->currentIndex();
    // The current row escapes the shade only while it is selected; otherwise -1 is passed, which
    // matches no row.
    const bool currentSelected = current.isValid() && mList->selectionModel()->isRowSelected(current.row(), current.parent());
    if (Shaded(index.row(), currentSelected ? current.row() : -1)) painter->fillRect(option.rect, mShade);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (!mTextPainter.Paint(painter, cell)) QStyledItemDelegate::paint(painter, option, index);
}
