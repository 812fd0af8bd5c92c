/*
 * Exercises MyIPAListBox as a table widget: its fixed frame, the texts, alignments, check box and
 * data each added row carries, and how the current row and selection raise Change. AddEntryRow
 * appends a row and returns its index. Cell and Row read rows back, giving an empty string or
 * nullptr for rows out of range. Sorting through a column must move each EntryRow's bytes,
 * picture, kept data and check state along with its text. Each test builds its own list box after
 * SetUp has made sure the test app exists.
 */
#include <gtest/gtest.h>

#include <QHeaderView>

#include "TestApp.h"
#include "entrylist/MyIPAListBox.h"

namespace {

class EntryListRows : public ::testing::Test {
protected:
    void SetUp() override { EnsureTestApp(); }

    static int Add(MyIPAListBox& lb, const QString& name, const QString& size, std::string bytes) {
        // The same size goes into both size columns, with a fixed date and a path under
        // Payload/A.app.
        return lb.AddEntryRow(name, name.section('.', -1), size, size, "1/2/24 10:00",
                              "Payload/A.app/" + name, std::move(bytes));
    }
};

// Counts the Change() signals of a list.
struct ChangeCounter {
    explicit ChangeCounter(MyIPAListBox* lb) {
        // Counting starts at the moment of connection, so rows added before the counter exists
        // raise nothing it sees.
        QObject::connect(lb, &MyIPAListBox::Change, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

TEST_F(EntryListRows, FrameHasSixColumnsWithTheirWidthsAndMultipleSelection) {
    MyIPAListBox lb;
    ASSERT_EQ(lb.columnCount(), 6);
    // Six columns with these widths, the last two at zero width; a new list also has mViewType 0,
    // no parent and no current row.
    const int widths[] = {170, 40, 78, 78, 0, 0};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(lb.columnWidth(c), widths[c]) << "column " << c;
    EXPECT_EQ(lb.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(lb.dragEnabled());
    EXPECT_EQ(lb.dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_EQ(lb.mViewType, 0);
    EXPECT_EQ(lb.mParent, nullptr);
    EXPECT_EQ(lb.CurrentRow(), -1);
}

TEST_F(EntryListRows, AddedRowCarriesTextsAlignmentsCheckBoxAndTags) {
    MyIPAListBox lb;
    const std::string bytes("\x89PNG\0\x01", 6);
    // Rows are appended, so the returned indexes are 0 and then 1, and the six texts go to columns
    // 0 to 5 in argument order.
    EXPECT_EQ(lb.AddEntryRow("Icon.PNG", "PNG", "6", "4", "1/2/24 10:00", "Payload/A.app/Icon.PNG", bytes), 0);
    EXPECT_EQ(lb.AddEntryRow("b.txt", "txt", "0", "0", "", "b.txt", {}), 1);
    ASSERT_EQ(lb.RowCount(), 2);

    const char* texts[] = {"Icon.PNG", "PNG", "6", "4", "1/2/24 10:00", "Payload/A.app/Icon.PNG"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(lb.Cell(0, c), texts[c]) << "column " << c;
    EntryRow* r = lb.Row(0);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(lb.IsChecked(0));
    const int h = Qt::AlignHorizontal_Mask;
    EXPECT_EQ(r->textAlignment(1) & h, Qt::AlignHCenter);
    EXPECT_EQ(r->textAlignment(2) & h, Qt::AlignRight);
    EXPECT_EQ(r->textAlignment(3) & h, Qt::AlignRight);
    EXPECT_EQ(r->textAlignment(4) & h, Qt::AlignHCenter);
    // Column 0 may carry only the leading flag, or no horizontal alignment at all.
    EXPECT_EQ(r->textAlignment(0) & h & ~Qt::AlignLeading, 0);
    EXPECT_EQ(r->mBytes, bytes);  // binary bytes, NUL included
    EXPECT_FALSE(r->mDecoded);
    EXPECT_EQ(r->mPic, nullptr);
    EXPECT_EQ(r->mFile, nullptr);
    // An empty byte argument leaves mBytes empty.
    EXPECT_TRUE(lb.Row(1)->mBytes.empty());
    EXPECT_EQ(lb.Row(2), nullptr);
    EXPECT_EQ(lb.Row(-1), nullptr);

    lb.SetChecked(1, true);
    EXPECT_TRUE(lb.IsChecked(1));
    lb.SetCell(0, 1, "jpg");
    EXPECT_EQ(lb.Cell(0, 1), "jpg");
    EXPECT_EQ(lb.Cell(5, 0), QString());
}

TEST_F(EntryListRows, RowsStayInArchiveOrderUntilAHeadingIsClicked) {
    MyIPAListBox lb;
    // Insertion order is kept, and no sort is applied until sortByColumn is called.
    Add(lb, "z.png", "10", "z");
    Add(lb, "a.png", "9", "a");
    Add(lb, "m.png", "100", "m");
    EXPECT_EQ(lb.Cell(0, 0), "z.png");
    EXPECT_EQ(lb.Cell(1, 0), "a.png");
    EXPECT_EQ(lb.Cell(2, 0), "m.png");
}

TEST_F(EntryListRows, SettingTheCurrentRowAlwaysRaisesChange) {
    MyIPAListBox lb;
    Add(lb, "a.png", "1", "a");
    Add(lb, "b.png", "2", "b");
    Add(lb, "c.png", "3", "c");
    ChangeCounter spy(&lb);

    // Change is emitted on every SetCurrentRow call, even for the row already current. Choosing
    // row 2 deselects row 0, and -1 clears both the current row and the selection.
    lb.SetCurrentRow(0);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(lb.CurrentRow(), 0);
    lb.SetCurrentRow(0);  // the row already current
    EXPECT_EQ(spy.count(), 2);
    lb.SetCurrentRow(2);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(lb.CurrentRow(), 2);
    EXPECT_FALSE(lb.IsRowSelected(0));
    EXPECT_TRUE(lb.IsRowSelected(2));
    lb.SetCurrentRow(-1);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(lb.CurrentRow(), -1);
    EXPECT_TRUE(lb.selectedItems().isEmpty());
}

TEST_F(EntryListRows, SelectionMadeInTheViewRaisesChangeOnce) {
    MyIPAListBox lb;
    Add(lb, "a.png", "1", "a");
    Add(lb, "b.png", "2", "b");
    ChangeCounter spy(&lb);
    // A change of current item from the view raises Change once; adding a row to the selection
    // without moving the current item raises nothing.
    lb.setCurrentItem(lb.Row(1));  // as a click does
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(lb.CurrentRow(), 1);
    // Adding a second row to the selection keeps the current row.
    lb.Row(0)->setSelected(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(lb.CurrentRow(), 1);
    EXPECT_TRUE(lb.IsRowSelected(0));
    EXPECT_TRUE(lb.IsRowSelected(1));
}

TEST_F(EntryListRows, SortingBySizeIsNumericAndMovesTagsWithRows) {
    MyIPAListBox lb;
    Add(lb, "ten.png", "10", "bytes of ten");
    Add(lb, "nine.png", "9", "bytes of nine");
    Add(lb, "empty.png", "", "bytes of empty");
    Add(lb, "big.png", "100", "bytes of big");
    lb.Row(1)->mDecoded = true;
    lb.Row(1)->mKept = "kept nine";
    auto pic = Picture::Create(2, 2);
    lb.Row(1)->mPic = pic;
    lb.SetChecked(1, true);

    // Sizes sort as numbers with the empty size first (empty, 9, 10, 100), whereas as text 10
    // would come before 9; nine.png stays at index 1 and keeps its decoded flag, kept data,
    // picture and check.
    lb.sortByColumn(2, Qt::AscendingOrder);
    const char* order[] = {"empty.png", "nine.png", "ten.png", "big.png"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lb.Cell(i, 0), order[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lb.Row(i)->mBytes, "bytes of " + lb.Cell(i, 0).section('.', 0, 0).toStdString());
    EntryRow* nine = lb.Row(1);
    EXPECT_TRUE(nine->mDecoded);
    EXPECT_EQ(nine->mKept, "kept nine");
    EXPECT_EQ(nine->mPic, pic);
    EXPECT_TRUE(lb.IsChecked(1));
    EXPECT_FALSE(lb.IsChecked(2));

    // Sorted by name, nine.png moves to index 2 and its picture moves with it.
    lb.sortByColumn(0, Qt::AscendingOrder);  // names sort as text
    const char* byName[] = {"big.png", "empty.png", "nine.png", "ten.png"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lb.Cell(i, 0), byName[i]) << i;
    EXPECT_EQ(lb.Row(2)->mPic, pic);
}

TEST_F(EntryListRows, NoRowCanBeDragged) {
    MyIPAListBox lb;
    Add(lb, "a.png", "1", "a");
    // Event_DragRow refuses every row, including -1, and no row carries the drag flag.
    EXPECT_FALSE(lb.Event_DragRow(0));
    EXPECT_FALSE(lb.Event_DragRow(-1));
    EXPECT_FALSE(lb.Row(0)->flags() & Qt::ItemIsDragEnabled);
}

TEST_F(EntryListRows, RemoveAllRowsEmptiesTheList) {
    MyIPAListBox lb;
    Add(lb, "a.png", "1", "a");
    lb.SetCurrentRow(0);
    // Clearing resets the current row to -1, and the next row added gets index 0 again.
    lb.RemoveAllRows();
    EXPECT_EQ(lb.RowCount(), 0);
    EXPECT_EQ(lb.CurrentRow(), -1);
    EXPECT_EQ(Add(lb, "b.png", "1", "b"), 0);
}

}  // namespace
