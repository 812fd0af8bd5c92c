// Shades the even rows of a list that are not its current row, under the
// list's own drawing (selection highlight included).
#pragma once

#include "mainwindow/SingleLineItemPainter.h"

#include <QColor>
#include <QStyledItemDelegate>

class QTreeWidget;

class RowShadeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowShadeDelegate(QTreeWidget* list, QColor shade);
    ~RowShadeDelegate() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Whether a row is shaded: even and not the current row.
    static bool Shaded(int row, int currentRow) { return row % 2 == 0 && row != currentRow; }

private:
    QTreeWidget* mList;
    QColor mShade;
    mutable SingleLineItemPainter mTextPainter;  // keeps laid-out lines between paints
};
