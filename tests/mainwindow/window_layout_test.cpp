/*
 * Checks the main window's layout on its 760 by 520 content area: where each control starts, how
 * the edge locks carry controls when the window is resized, how the splitter bar moves only the
 * controls registered with it, which control lies on top where panes overlap, whether texts in
 * pixel-sized fonts fit their controls, and that the key/value table and text area, built on first
 * request, match ones built with the window. Each test makes its own Window1 after
 * EnsureMainWindowApp, and tests that show a stack-held window clear WA_DeleteOnClose first.
 */
#include "MainWindowTestEnv.h"

#include "entrylist/MyIPAListBox.h"
#include "ui/BackdropCanvas.h"
#include "preview/PicCC.h"
#include "ui/MoviePlayer.h"
#include "ui/WindowSplitter.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One expected placement: a name for failure messages, an accessor held as a plain function
// pointer (the captureless lambdas in the tables convert to it), and the rectangle its geometry()
// must equal.
struct Geometry {
    const char* name;
    QWidget* (*get)(const Window1&);
    QRect rect;
};

// Shorthand that keeps the tables of rectangles short.
QRect R(int x, int y, int w, int h) { return QRect(x, y, w, h); }

}  // namespace

TEST(Window1Layout, FreshWindow) {
    EnsureMainWindowApp();
    Window1 w;
    // Every expected rectangle below is measured against this 760 by 520 content area.
    EXPECT_EQ(w.Content()->size(), QSize(760, 520));
    // The item pane, text area and movie player share the picture view's rectangle at x 392 and
    // are told apart by which one is shown; the bar at x 382, 8 wide, sits between the list ending
    // at x 379 and the picture view.
    const Geometry table[] = {
        {"GlobalCommentST", [](const Window1& x) -> QWidget* { return x.GlobalCommentST(); }, R(9, -54, 282, 20)},
        {"FileCountST", [](const Window1& x) -> QWidget* { return x.FileCountST(); }, R(170, -54, 162, 20)},
        {"plb", [](const Window1& x) -> QWidget* { return x.plb(); }, R(0, 108, 380, 392)},
        {"pngcc", [](const Window1& x) -> QWidget* { return x.pngcc(); }, R(392, 0, 368, 520)},
        {"wsp", [](const Window1& x) -> QWidget* { return x.wsp(); }, R(382, 0, 8, 520)},
        {"artwrk", [](const Window1& x) -> QWidget* { return x.artwrk(); }, R(8, 8, 80, 80)},
        {"InfoST", [](const Window1& x) -> QWidget* { return x.InfoST(); }, R(247, 504, 133, 16)},
        {"viewBB(2)", [](const Window1& x) -> QWidget* { return x.viewBB(2); }, R(120, 500, 60, 20)},
        {"viewBB(1)", [](const Window1& x) -> QWidget* { return x.viewBB(1); }, R(60, 500, 60, 20)},
        {"viewBB(0)", [](const Window1& x) -> QWidget* { return x.viewBB(0); }, R(0, 500, 60, 20)},
        {"BackTypeBB", [](const Window1& x) -> QWidget* { return x.BackTypeBB(); }, R(180, 500, 60, 20)},
        {"itmLb", [](const Window1& x) -> QWidget* { return x.itmLb(); }, R(392, 0, 368, 520)},
        {"AppNameST", [](const Window1& x) -> QWidget* { return x.AppNameST(); }, R(97, 4, 280, 20)},
        {"AppInfoST", [](const Window1& x) -> QWidget* { return x.AppInfoST(); }, R(97, 22, 280, 80)},
        {"itmEF", [](const Window1& x) -> QWidget* { return x.itmEF(); }, R(392, 0, 368, 520)},
        {"itmMP", [](const Window1& x) -> QWidget* { return x.itmMP(); }, R(392, 0, 368, 520)},
    };
    // Streaming the name makes a failing row say which control moved.
    for (const auto& g : table) EXPECT_EQ(g.get(w)->geometry(), g.rect) << g.name;

    for (QLabel* l : {w.GlobalCommentST(), w.FileCountST(), w.InfoST(), w.AppNameST(), w.AppInfoST()})
        EXPECT_TRUE(l->text().isEmpty());
    EXPECT_TRUE(w.itmLb()->isHidden());
    EXPECT_TRUE(w.itmEF()->isHidden());
    EXPECT_TRUE(w.itmMP()->isHidden());
    EXPECT_FALSE(w.pngcc()->isHidden());
    EXPECT_TRUE(w.viewBB(0)->isChecked());
    EXPECT_FALSE(w.viewBB(1)->isChecked());
    EXPECT_FALSE(w.viewBB(2)->isChecked());
    // Only three view buttons exist, so index 3 gives null.
    EXPECT_EQ(w.viewBB(3), nullptr);
    EXPECT_EQ(w.BackTypeBB()->text(), "Checker");
    EXPECT_EQ(w.plb()->columnCount(), 6);
    EXPECT_EQ(w.plb()->headerItem()->text(4), "Date/Time");
    EXPECT_EQ(w.plb()->headerItem()->text(5), "Local Extrafield");
    // The date and extra-field columns exist but start hidden.
    EXPECT_TRUE(w.plb()->isColumnHidden(4));
    EXPECT_TRUE(w.plb()->isColumnHidden(5));
    EXPECT_EQ(w.plb()->mParent, &w);
    EXPECT_EQ(w.itmLb()->headerItem()->text(0), "Key");
    EXPECT_EQ(w.itmLb()->headerItem()->text(1), "Value");
    EXPECT_TRUE(w.itmEF()->isReadOnly());
    EXPECT_EQ(w.pngcc()->mBackColor, QColor(0xFC, 0xFC, 0xD8));
    EXPECT_EQ(w.pngcc()->mBackBlankColor, QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(w.wsp()->MinBeforeArea, 35);
    EXPECT_EQ(w.wsp()->MinAfterArea, 35);
    EXPECT_EQ(w.BackTypeBB()->menu()->actions().size(), 3);
}

TEST(Window1Layout, LocksFollowTheWindowEdges) {
    EnsureMainWindowApp();
    Window1 w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    ASSERT_EQ(w.Content()->size(), QSize(760, 520));
    // The window grows by 140 by 180 and the content area grows by exactly as much, to 900 by 700.
    w.resize(w.width() + 140, w.height() + 180);
    ASSERT_EQ(w.Content()->size(), QSize(900, 700));
    // Locked to all four edges, the picture view keeps x 392 and widens by 140 to 508 and
    // heightens by 180 to 700.
    EXPECT_EQ(w.pngcc()->geometry(), R(392, 0, 508, 700));
    // The list keeps its x and width but stretches down: 392 + 180 = 572.
    EXPECT_EQ(w.plb()->geometry(), R(0, 108, 380, 572));
    EXPECT_EQ(w.wsp()->geometry(), R(382, 0, 8, 700));
    // The bottom-locked button drops by the full 180: 500 to 680.
    EXPECT_EQ(w.viewBB(0)->geometry(), R(0, 680, 60, 20));
    EXPECT_EQ(w.InfoST()->geometry(), R(247, 684, 133, 16));
    EXPECT_EQ(w.artwrk()->geometry(), R(8, 8, 80, 80));
    // Locked to left and top only: they keep their size.
    EXPECT_EQ(w.itmLb()->geometry(), R(392, 0, 368, 520));
    EXPECT_EQ(w.itmEF()->geometry(), R(392, 0, 368, 520));
}

TEST(Window1Layout, SplitterMovesRegisteredControlsOnly) {
    EnsureMainWindowApp();
    Window1 w;
    w.wsp()->MoveTo(200);
    EXPECT_EQ(w.wsp()->x(), 200);
    // From 382 to 200 the bar moves by -182, so the list's right edge goes from 379 to 197, which
    // is 380 - 182 - 1 because right() is x + width - 1.
    EXPECT_EQ(w.plb()->geometry().right(), 380 - 182 - 1);
    // The picture view's left edge follows by the same -182 (392 to 210) while its right edge
    // stays at 759, so it widens.
    EXPECT_EQ(w.pngcc()->x(), 210);
    EXPECT_EQ(w.pngcc()->geometry().right(), 759);
    EXPECT_EQ(w.viewBB(2)->geometry(), R(120, 500, 60, 20));  // not registered: stays
    EXPECT_EQ(w.AppNameST()->geometry(), R(97, 4, 280, 20));
    // A move to 0 is clamped to the 35-pixel MinBeforeArea, and a move to 10000 leaves at least
    // MinAfterArea on the right.
    w.wsp()->MoveTo(0);
    EXPECT_GE(w.wsp()->x(), 35);
    w.wsp()->MoveTo(10000);
    EXPECT_LE(w.wsp()->geometry().right(), 760 - 35);
}

TEST(Window1Layout, PreviewCoversTheListSideWhenTheBarIsDraggedLeft) {
    EnsureMainWindowApp();
    Window1 w;
    // With the bar at 100 the picture view starts at 110 and lies over the left side's labels and
    // buttons; childAt must hit it or one of its children there.
    w.wsp()->MoveTo(100);
    auto isIn = [](QWidget* hit, QWidget* pane) { return hit && (hit == pane || pane->isAncestorOf(hit)); };
    // Over the name and information labels and the buttons, which stay where they are.
    for (const QPoint p : {QPoint(300, 10), QPoint(300, 60), QPoint(150, 505), QPoint(200, 505)})
        EXPECT_TRUE(isIn(w.Content()->childAt(p), w.pngcc())) << p.x() << "," << p.y();
    // The bar itself stays within reach, also where it crosses those labels.
    w.wsp()->MoveTo(200);
    // At 200 the bar spans x 200 to 207; the point (204, 30) lies on it where it crosses the name
    // and information labels, so the bar must stay on top.
    EXPECT_EQ(w.Content()->childAt(QPoint(204, 30)), w.wsp());
    // The other panes lie where the picture view lies.
    w.pngcc()->hide();
    w.itmLb()->show();
    // The item pane is found at the same spot once shown in place of the picture view.
    EXPECT_TRUE(isIn(w.Content()->childAt(QPoint(300, 60)), w.itmLb()));
}

TEST(Window1Layout, TextsFitTheirControls) {
    // Font sizes are in points of 72 to the inch, that is in pixels; taken as
    // points at the desktop's 96 every text would be a third larger and cut off.
    EnsureMainWindowApp();
    Window1 w;
    const std::pair<QWidget*, int> sizes[] = {
        {w.plb(), 11},      {w.InfoST(), 10},    {w.viewBB(0), 11},   {w.BackTypeBB(), 10},
        {w.itmLb(), 12},    {w.AppNameST(), 13}, {w.AppInfoST(), 10}, {w.itmEF(), 11},
    };
    // Sizes are read as pixelSize, because the fonts are set in pixels, not points.
    for (const auto& [control, pixels] : sizes) EXPECT_EQ(control->font().pixelSize(), pixels);

    const std::pair<QPushButton*, QString> captions[] = {
        {w.viewBB(0), "Preview"}, {w.viewBB(1), "Image"}, {w.viewBB(2), "Mask"},
        {w.BackTypeBB(), "Checker"}, {w.BackTypeBB(), "Blank"}, {w.BackTypeBB(), "Color..."},
    };
    for (const auto& [button, caption] : captions)
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(caption) + 8, button->width()) << caption.toStdString();
    // One line of text must fit each label's height.
    for (QLabel* l : {w.InfoST(), w.AppNameST()}) EXPECT_LE(QFontMetrics(l->font()).height(), l->height());
    // Six information lines.
    EXPECT_LE(QFontMetrics(w.AppInfoST()->font()).lineSpacing() * 6, w.AppInfoST()->height());
    // The size read-out's widest usual text.
    EXPECT_LE(QFontMetrics(w.InfoST()->font()).horizontalAdvance(QStringLiteral("W: 10000 / H: 10000")),
              w.InfoST()->width());
}

// The key/value table and the text area are built when first asked for. Built
// late, after resizes and bar moves, each must stand exactly where one built
// with the window stands, under the bar, and keep following the locks and bar.
TEST(Window1Layout, PanesBuiltLateStandWhereOnesBuiltFirstStand) {
    EnsureMainWindowApp();
    using Step = std::function<void(Window1&)>;
    // The same growth as the locks test; shrink takes 100 by 60 away.
    const Step grow = [](Window1& w) { w.resize(w.width() + 140, w.height() + 180); };
    const Step shrink = [](Window1& w) { w.resize(w.width() - 100, w.height() - 60); };
    // Builds a step that moves the bar to x.
    auto bar = [](int x) -> Step { return [x](Window1& w) { w.wsp()->MoveTo(x); }; };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"untouched", {}},
        {"bar moved", {bar(200)}},
        {"grown, then the bar moved", {grow, bar(500)}},
        // Beyond the panes' right edge, which stays put: they narrow to nothing.
        {"bar past the panes", {grow, bar(820), bar(300)}},
        {"shrunk and moved", {shrink, bar(120), grow}},
    };
    for (const auto& c : cases) {
        // early builds both panes at once on the next two lines; late builds them only at its
        // first access in the loop below, after the steps have run.
        Window1 early, late;
        for (Window1* w : {&early, &late}) w->setAttribute(Qt::WA_DeleteOnClose, false);
        early.itmLb();
        early.itmEF();
        for (Window1* w : {&early, &late}) {
            w->show();
            for (const Step& step : c.steps) step(*w);
        }
        // A pane must come after the picture view and before the bar in the content area's child
        // order, so it covers the preview while the bar stays above it.
        auto stacking = [](const Window1& w, const QWidget* pane) {
            const QObjectList& kids = w.Content()->children();
            return kids.indexOf(pane) < kids.indexOf(w.wsp()) && kids.indexOf(w.pngcc()) < kids.indexOf(pane);
        };
        // Round 0 compares right after late's panes are built; round 1 compares after both windows
        // grew and the bar moved to 260, which only matches if the late panes were registered with
        // the same locks and bar.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(late.itmLb()->geometry(), early.itmLb()->geometry()) << c.name << " round " << round;
            EXPECT_EQ(late.itmEF()->geometry(), early.itmEF()->geometry()) << c.name << " round " << round;
            EXPECT_TRUE(late.itmLb()->isHidden() && late.itmEF()->isHidden()) << c.name;
            EXPECT_TRUE(stacking(late, late.itmLb()) && stacking(late, late.itmEF())) << c.name;
            // The first column's width must match too, not only the table's rectangle.
            EXPECT_EQ(late.itmLb()->columnWidth(0), early.itmLb()->columnWidth(0)) << c.name;
            // Built now: the same locks and bar must carry them on.
            for (Window1* w : {&early, &late}) {
                grow(*w);
                w->wsp()->MoveTo(260);
            }
        }
        // Only the panes themselves are left over the preview, no placeholder.
        EXPECT_EQ(late.Content()->children().size(), early.Content()->children().size()) << c.name;
    }
}
