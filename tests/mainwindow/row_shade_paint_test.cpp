// The entry list's cells painted by the lists' delegate give the very pixels
// of Qt's own item painting, whichever of its one-line fast path or the
// style's full path draws them.
#include "MainWindowTestEnv.h"

#include "entrylist/MyIPAListBox.h"
#include "mainwindow/RowShadeDelegate.h"
#include "mainwindow/SingleLineItemPainter.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Makes the view's protected initViewItemOption callable, so the test can build the option the
// list hands its delegate.
struct ProbeList : MyIPAListBox {
    using QTreeView::initViewItemOption;
};

// Inherits RowShadeDelegate's constructor and makes the protected initStyleOption callable, so the
// test can fill a cell's option from the model before probing SingleLineItemPainter directly.
struct ProbeDelegate : RowShadeDelegate {
    using RowShadeDelegate::RowShadeDelegate;
    using QStyledItemDelegate::initStyleOption;
};

// Text colours that differ in every colour group, so a pen from the wrong
// group shows.
QPalette GroupPalette(QPalette pal) {
    const struct {
        QPalette::ColorGroup group;
        QColor text, highlighted, highlight;
    } groups[] = {
        {QPalette::Active, Qt::black, Qt::white, QColor(0x30, 0x60, 0xC0)},
        {QPalette::Inactive, QColor(0x20, 0x40, 0x20), QColor(0xFF, 0xFF, 0xC0), QColor(0xA0, 0xA0, 0xA0)},
        {QPalette::Disabled, QColor(0x90, 0x70, 0x70), QColor(0xE0, 0xD0, 0xD0), QColor(0x60, 0x50, 0x50)},
    };
    for (const auto& g : groups) {
        pal.setColor(g.group, QPalette::Text, g.text);
        pal.setColor(g.group, QPalette::HighlightedText, g.highlighted);
        pal.setColor(g.group, QPalette::Highlight, g.highlight);
    }
    return pal;
}

// Counts differing pixels over a's size; b must be at least as large, which holds because every
// image here comes from Blank.
int DifferentPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

struct Case {
    const char* what;
    int fontPixels;
    int column;
    const char* text;
    bool checked, selected, active, enabled, focus;
    bool fast;  // drawn by the one-line path
};

// fast is true for one-line text that fits its column with no focus frame. It is false for elided
// text, line breaks and the focus frame.
const Case kCases[] = {
    {"plain name", 11, 0, "Default.png", false, false, true, true, false, true},
    {"plain name, checked", 11, 0, "Default.png", true, false, true, true, false, true},
    {"checked and selected", 11, 0, "Icon@2x.png", true, true, true, true, false, true},
    {"selected, inactive window", 11, 0, "Icon@2x.png", false, true, false, true, false, true},
    {"inactive window", 11, 0, "Icon@2x.png", false, false, false, true, false, true},
    {"disabled", 11, 0, "Icon@2x.png", true, false, true, false, false, true},
    {"disabled and selected", 11, 2, "123456", false, true, true, false, false, true},
    {"Japanese name", 11, 0, "日本語の名前.png", false, false, true, true, false, true},
    {"extension centred", 11, 1, "png", false, false, true, true, false, true},
    {"extension centred, selected", 11, 1, "jpg", false, true, true, true, false, true},
    {"digits right", 11, 2, "1048576", false, false, true, true, false, true},
    {"digits right, selected inactive", 11, 3, "2048", false, true, false, true, false, true},
    {"empty cell", 11, 3, "", false, false, true, true, false, true},
    {"empty cell, selected", 11, 1, "", false, true, true, true, false, true},
    {"key/value font", 12, 0, "CFBundleIdentifier", true, false, true, true, false, true},
    {"key/value font, digits", 12, 2, "99", false, true, true, true, false, true},
    {"too long: elided", 11, 0, "A_name_far_too_long_for_its_column_of_the_entry_list_0123456789.png", false, false,
     true, true, false, false},
    {"too long, selected", 12, 2, "123456789012345678901234567890", false, true, true, true, false, false},
    {"line break", 11, 0, "two\nlines.png", false, false, true, true, false, false},
    {"line break, selected", 11, 1, "a\nb", false, true, true, true, false, false},
    {"focus frame", 11, 0, "Default.png", false, true, true, true, true, false},
};

class RowShadePaint : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureMainWindowApp();
        // Both painters draw through one fixed Fusion style, and the palette from GroupPalette
        // makes a pen from the wrong colour group visible.
        mStyle.reset(QStyleFactory::create("Fusion"));
        ASSERT_TRUE(mStyle);
        mList = std::make_unique<ProbeList>();
        mList->setStyle(mStyle.get());
        mList->setPalette(GroupPalette(mList->palette()));
        mList->resize(380, 200);
        // Columns 4 and 5 are hidden at width 0, leaving 170, 40, 78 and 78 pixels; the array has
        // six entries, so kColumnCount must not exceed six.
        const int widths[] = {170, 40, 78, 78, 0, 0};
        for (int c = 0; c < MyIPAListBox::kColumnCount; ++c) mList->setColumnWidth(c, widths[c]);
        mList->setColumnHidden(4, true);
        mList->setColumnHidden(5, true);
        // Three rows give the test a row 1 to paint.
        for (int r = 0; r < 3; ++r) mList->AddEntryRow("a.png", "png", "1", "1", "", "a.png", "x");
        mDelegate = new ProbeDelegate(mList.get(), QColor(0xE5, 0xEE, 0xFE));
        mList->setItemDelegate(mDelegate);
    }

    // The cell's option as the list gives it to its delegate.
    QStyleOptionViewItem Option(const Case& c, const QModelIndex& index) const {
        QStyleOptionViewItem opt;
        // Starts from the list's own option for the cell, then overrides only the state flags the
        // case sets.
        mList->initViewItemOption(&opt);
        opt.rect = mList->visualRect(index);
        const auto set = [&opt](QStyle::StateFlag flag, bool on) { opt.state.setFlag(flag, on); };
        set(QStyle::State_Selected, c.selected);
        set(QStyle::State_Active, c.active);
        set(QStyle::State_Enabled, c.enabled);
        set(QStyle::State_HasFocus, c.focus);
        return opt;
    }

    QImage Blank() const {
        QImage img(mList->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        return img;
    }

    std::unique_ptr<QStyle> mStyle;
    std::unique_ptr<ProbeList> mList;
    ProbeDelegate* mDelegate = nullptr;
};

TEST_F(RowShadePaint, SameCellsAsQtItemPainting) {
    const int row = 1;  // odd rows are not shaded
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        QFont font = mList->font();
        font.setPixelSize(c.fontPixels);
        // The font goes on the list, not on the option, so it reaches both painters through
        // initViewItemOption.
        mList->setFont(font);
        mList->SetCell(row, c.column, QString::fromUtf8(c.text));
        mList->SetChecked(row, c.checked);
        const QModelIndex index = mList->model()->index(row, c.column);
        const QStyleOptionViewItem opt = Option(c, index);

        QImage qts = Blank();
        {
            QPainter p(&qts);
            // Qt's own item painting, called past the override, gives the reference image.
            mDelegate->QStyledItemDelegate::paint(&p, opt, index);
        }
        // Any non-empty cell must paint something, so the equal-pixels check below cannot pass on
        // two blank images.
        if (*c.text) {
            EXPECT_NE(qts, Blank());
        }
        // Twice: the second paint draws the line laid out by the first.
        for (int pass = 0; pass < 2; ++pass) {
            QImage ours = Blank();
            QPainter p(&ours);
            mDelegate->paint(&p, opt, index);
            p.end();
            EXPECT_EQ(DifferentPixels(ours, qts), 0) << "pass " << pass;
        }

        QStyleOptionViewItem cell = opt;
        mDelegate->initStyleOption(&cell, index);
        QImage probe = Blank();
        QPainter p(&probe);
        SingleLineItemPainter painter;
        // Paint returns whether the one-line path drew the cell, and that must match the case's
        // fast flag.
        EXPECT_EQ(painter.Paint(&p, cell), c.fast);
    }
}

// Hostile packages list any number of distinct names: the laid-out lines
// kept stay bounded.
TEST_F(RowShadePaint, KeptLayoutsStayBounded) {
    // Column 2 takes digit text, which stays on the one-line path, so every Paint call below keeps
    // a layout.
    const QModelIndex index = mList->model()->index(1, 2);
    QStyleOptionViewItem cell = Option(kCases[0], index);
    mDelegate->initStyleOption(&cell, index);
    QImage img = Blank();
    QPainter p(&img);
    SingleLineItemPainter painter;
    int most = 0;
    // With kKeptLayouts + 100 distinct texts, the count must reach the limit exactly and then end
    // below it, so a full store is trimmed rather than grown.
    for (int i = 0; i < SingleLineItemPainter::kKeptLayouts + 100; ++i) {
        cell.text = QString::number(i);
        ASSERT_TRUE(painter.Paint(&p, cell));
        most = std::max(most, painter.KeptLayouts());
    }
    EXPECT_EQ(most, SingleLineItemPainter::kKeptLayouts);
    EXPECT_LT(painter.KeptLayouts(), SingleLineItemPainter::kKeptLayouts);
}

}  // namespace
