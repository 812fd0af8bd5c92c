/*
 * One list row per package entry, marked with its own item type; its ordering compares the two
 * size columns as numbers and leaves the rest to Qt's text order.
 */
#include "entrylist/EntryRow.h"

#include <QTreeWidget>

#include "kit/JapaneseText.h"

EntryRow::EntryRow(int serial) : QTreeWidgetItem(kUserType), mSerial(serial) {}

QString EntryRow::NameText(std::string_view storedName) {
    return QString::fromStdString(JapaneseText::NameToUTF8(storedName));
}

namespace {

// The size written in a cell; empty or unreadable text counts as 0.
quint64 SizeIn(const QTreeWidgetItem& item, int column) {
    bool ok = false;
    // Trimming lets " 10 " read as 10; text that is not a number reads as 0.
    const quint64 v = item.text(column).trimmed().toULongLong(&ok);
    return ok ? v : 0;
}

}  // namespace

bool EntryRow::operator<(const QTreeWidgetItem& other) const {
    const QTreeWidget* tree = treeWidget();
    // A row outside a tree sorts by column 0.
    const int column = tree ? tree->sortColumn() : 0;
    if (column == 2 || column == 3) return SizeIn(*this, column) < SizeIn(other, column);
    return QTreeWidgetItem::operator<(other);
}
