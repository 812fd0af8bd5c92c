// The current row as the user moves it with the mouse and the keyboard on the
// real list: whatever the list shows as current is what the preview, Copy and
// Export One act on, also after the rows were sorted.
#include "EntryFixtures.h"
#include "MainWindowTestEnv.h"

#include "app/MenuItems.h"
#include "entrylist/ExportTestDialogs.h"
#include "entrylist/MyIPAListBox.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace entryfix;

namespace {

// Before each test, Open closes any earlier window and opens a fresh five-entry package, shown and
// exposed so mouse and key events reach it, with export dialogs that answer without asking.
class Selection : public ::testing::Test {
public:
    void Open() {
        if (w) w->close();
        w = OpenPackage({
            {"a.txt", "AAAA"},
            {"b.txt", "BB"},
            {"c.txt", "CCCCCCCC"},
            {"small.png", Encode(TwoBandImage(3, 2), "PNG")},
            {"large.png", Encode(TwoBandImage(40, 30), "PNG")},
        });
        ASSERT_TRUE(w);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        dialogs = std::make_shared<ExportTestDialogs>();
        plb().mDialogs = dialogs;
    }
    void SetUp() override { Open(); }
    void TearDown() override {
        if (w) w->close();
    }

    MyIPAListBox& plb() const { return *w->plb(); }
    // Finds a row by its name in column 0, in the current sort order, or gives -1.
    int RowNamed(const QString& name) const {
        for (int i = 0; i < plb().RowCount(); ++i)
            if (plb().Cell(i, 0) == name) return i;
        return -1;
    }
    QPoint CenterOf(int row) const { return plb().visualItemRect(plb().Row(row)).center(); }
    // Clicks the middle of the column's heading in header viewport coordinates; each click sorts
    // by that column and a second click reverses the order.
    void ClickHeading(int column) {
        QHeaderView* h = plb().header();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void Click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(plb().viewport(), Qt::LeftButton, modifiers, CenterOf(RowNamed(name)));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&plb(), key, modifiers);
    }
    // What Export One writes for the current row, and the name it offers.
    std::pair<QString, std::string> ExportOne() {
        // Export One writes to the scratch file "exported"; if nothing is written, an empty string
        // is returned.
        const auto out = FolderItem::At(MainWindowScratch() / "exported");
        dialogs->saveAnswer = out;
        plb()._FileExport_Action();
        const auto written = out->ReadAll();
        return {dialogs->savedDefaultName, written ? *written : std::string()};
    }
    bool ExportOneEnabled() {
        // The enabled state is refreshed only by Event_EnableMenuItems, so it runs before reading
        // the menu item.
        plb().Event_EnableMenuItems();
        return FileExport()->isEnabled();
    }

    std::unique_ptr<Window1> w;
    std::shared_ptr<ExportTestDialogs> dialogs;
};

TEST_F(Selection, TextRowActedOnIsTheOneShownCurrent) {
    struct Case {
        const char* what;
        std::function<void(Selection&)> steps;
        const char* current;
        const char* shown;
    };
    // Ascending by size the rows run b.txt, a.txt, c.txt, small.png, large.png, so sorting twice
    // and pressing Home reaches large.png and sorting once then Up reaches b.txt.
    const Case cases[] = {
        {"size heading twice, then Home",
         [](Selection& t) {
             t.ClickHeading(2);
             t.ClickHeading(2);
             t.Key(Qt::Key_Home);
         },
         "large.png", nullptr},
        {"size heading once, then Up",
         [](Selection& t) {
             t.ClickHeading(2);
             t.Key(Qt::Key_Up);
         },
         "b.txt", "BB"},
        {"Ctrl+click adds a row, Ctrl+click on it again leaves the other",
         [](Selection& t) {
             t.Click("a.txt");
             t.Click("c.txt", Qt::ControlModifier);
             t.Click("c.txt", Qt::ControlModifier);
         },
         "a.txt", "AAAA"},
        {"Ctrl+click on the current last of three selected goes to the one above",
         [](Selection& t) {
             t.Click("a.txt");
             t.Click("c.txt", Qt::ShiftModifier);
             t.Click("c.txt", Qt::ControlModifier);
         },
         "b.txt", "BB"},
        {"Ctrl+click on a selected row in the middle goes to the one below",
         [](Selection& t) {
             t.Click("a.txt");
             t.Click("c.txt", Qt::ShiftModifier);
             t.Click("b.txt", Qt::ControlModifier);
         },
         "c.txt", "CCCCCCCC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly opened window so earlier clicks and sorting do not carry
        // over.
        Open();
        c.steps(*this);
        const int row = plb().CurrentRow();
        EXPECT_GE(row, 0);
        // Stops this case when there is no current row, so Cell and Row are never given -1.
        if (row < 0) continue;
        EXPECT_TRUE(plb().IsRowSelected(row));
        EXPECT_EQ(plb().Cell(row, 0), c.current);
        EXPECT_TRUE(ExportOneEnabled());
        // Text rows must show their bytes in the text pane and export exactly those bytes under
        // their own name; the picture row is checked by width instead.
        if (c.shown) {
            EXPECT_EQ(w->itmEF()->toPlainText(), c.shown);
            const auto [offered, written] = ExportOne();
            EXPECT_EQ(offered, c.current);
            EXPECT_EQ(written, c.shown);
        } else {
            // 40 is the width of large.png, so the current row's picture was loaded.
            EXPECT_TRUE(plb().mFixPic && plb().mFixPic->Width() == 40);
        }
    }
}

// After sorting by size twice, Home makes large.png current, and Copy must take its 40 by 30
// picture rather than a.txt, which was clicked before sorting.
TEST_F(Selection, CopyTakesThePictureOfTheRowShownCurrent) {
    Click("a.txt");
    ClickHeading(2);
    ClickHeading(2);  // largest first: large.png, small.png, c.txt, a.txt, b.txt
    Key(Qt::Key_Home);
    ASSERT_EQ(plb().Cell(plb().CurrentRow(), 0), "large.png");
    const PicturePtr copied = plb().CopyPicture();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->Width(), 40);
    EXPECT_EQ(copied->Height(), 30);
}

// Ctrl+click on the only selected row clears the selection and the current row, so Export One,
// Copy and CopyPicture have nothing to act on.
TEST_F(Selection, CtrlClickOnTheOnlySelectedRowLeavesNothingToActOn) {
    Click("small.png");
    ASSERT_TRUE(plb().mFixPic);
    Click("small.png", Qt::ControlModifier);
    EXPECT_TRUE(plb().selectedItems().isEmpty());
    EXPECT_EQ(plb().CurrentRow(), -1);
    EXPECT_FALSE(ExportOneEnabled());
    plb().Event_EnableMenuItems();
    EXPECT_FALSE(EditCopy()->isEnabled());
    EXPECT_EQ(plb().CopyPicture(), nullptr);
}

}  // namespace
