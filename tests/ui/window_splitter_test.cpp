/*
 * Exercises a splitter bar that sits between two groups of child widgets in a 760x520 window and
 * moves the registered widgets whenever the bar moves, either through direct MoveTo calls or
 * through simulated mouse drags. The fixture registers two widgets on each side and leaves two
 * unregistered. It records every SplitterMoved emission as a (left, delta) pair so tests can count
 * and check them. Mouse events are built in window coordinates and delivered synchronously to the
 * bar.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <vector>

#include "UiTestApp.h"
#include "ui/WindowSplitter.h"

namespace {

// The main window's arrangement: list side, bar at 382, preview side.
class WindowSplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiTestApp();
        window = std::make_unique<QWidget>();
        window->resize(760, 520);
        // Left widgets end at 380, two pixels short of the bar; right widgets start at 392, two
        // past the bar's right edge at 390, and reach the window edge.
        plb = Make(0, 108, 380, 392);
        info = Make(247, 504, 133, 16);
        artwrk = Make(8, 8, 80, 80);
        button = Make(0, 500, 60, 20);
        pngcc = Make(392, 0, 368, 520);
        itmLb = Make(392, 0, 368, 520);
        // Bar and controls are all children of window, so resetting window at teardown frees every
        // one of them.
        wsp = new WindowSplitter(window.get());
        wsp->setGeometry(382, 0, 8, 520);
        wsp->AddControl(plb, true);
        wsp->AddControl(info, true);
        wsp->AddControl(pngcc, false);
        wsp->AddControl(itmLb, false);
        // Each emission is stored so tests can check how many signals fired and their values; the
        // lambda captures this, so it must not outlive the fixture.
        QObject::connect(wsp, &WindowSplitter::SplitterMoved, [this](WindowSplitter* s, int left, int delta) {
            EXPECT_EQ(s, wsp);
            moves.push_back({left, delta});
        });
    }
    QWidget* Make(int x, int y, int w, int h) {
        auto* c = new QWidget(window.get());
        c->setGeometry(x, y, w, h);
        return c;
    }
    void Mouse(QEvent::Type type, int parentX, Qt::MouseButtons buttons) {
        // Converts a window x into bar-local coordinates at a fixed mid-height y of 260.
        const QPointF local = wsp->mapFromParent(QPoint(parentX, 260));
        // The triggering button is always left; buttons carries the held state, so a release
        // passes NoButton.
        QMouseEvent ev(type, local, wsp->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(wsp, &ev);
    }

    std::unique_ptr<QWidget> window;
    QWidget *plb, *info, *artwrk, *button, *pngcc, *itmLb;
    WindowSplitter* wsp;
    std::vector<std::pair<int, int>> moves;
};

TEST_F(WindowSplitterTest, RegisteredControlsFollowTheBar) {
    wsp->MoveTo(200);
    EXPECT_EQ(wsp->geometry(), QRect(200, 0, 8, 520));
    // Left edge stays and width is 200 - 2 - 0 = 198; the right side gets x = 200 + 8 + 2 = 210
    // and width 760 - 210 = 550.
    EXPECT_EQ(plb->geometry(), QRect(0, 108, 198, 392));
    EXPECT_EQ(pngcc->geometry(), QRect(210, 0, 550, 520));
    EXPECT_EQ(itmLb->geometry(), QRect(210, 0, 550, 520));
    // InfoST's right edge would pass its left edge: it shrinks to nothing.
    EXPECT_EQ(info->geometry().x(), 247);
    EXPECT_EQ(info->width(), 0);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(200, -182));

    wsp->MoveTo(500);
    EXPECT_EQ(plb->geometry(), QRect(0, 108, 498, 392));
    // Width 500 - 2 - 247 = 251 shows the right edge tracks the bar instead of adding +300 to the
    // clipped width of zero.
    EXPECT_EQ(info->geometry(), QRect(247, 504, 251, 16));
    EXPECT_EQ(pngcc->geometry(), QRect(510, 0, 250, 520));

    wsp->MoveTo(382);
    EXPECT_EQ(info->geometry(), QRect(247, 504, 133, 16));
    EXPECT_EQ(pngcc->geometry(), QRect(392, 0, 368, 520));
}

TEST_F(WindowSplitterTest, UnregisteredControlsStayWhereTheyAre) {
    wsp->MoveTo(40);
    EXPECT_EQ(artwrk->geometry(), QRect(8, 8, 80, 80));
    EXPECT_EQ(button->geometry(), QRect(0, 500, 60, 20));
}

TEST_F(WindowSplitterTest, MinimumAreasOf35OnBothSides) {
    wsp->MoveTo(0);
    // Clamped to 35, so plb's width is 35 - 2 = 33.
    EXPECT_EQ(wsp->x(), 35);
    EXPECT_EQ(plb->width(), 33);
    wsp->MoveTo(2000);
    // The right limit 717 leaves 35 px after the bar's 8 px; pngcc starts at 727 and is 33 wide.
    EXPECT_EQ(wsp->x(), 760 - 35 - 8);
    EXPECT_EQ(pngcc->geometry(), QRect(727, 0, 33, 520));
    wsp->MoveTo(34);
    EXPECT_EQ(wsp->x(), 35);
    wsp->MoveTo(718);
    EXPECT_EQ(wsp->x(), 717);
}

TEST_F(WindowSplitterTest, NoSignalWithoutAMove) {
    wsp->MoveTo(382);
    EXPECT_TRUE(moves.empty());
    wsp->MoveTo(35);
    // 10 clamps to 35, the current position, so no second signal fires.
    wsp->MoveTo(10);  // already at the limit
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(WindowSplitterTest, DraggingMovesLive) {
    Mouse(QEvent::MouseButtonPress, 386, Qt::LeftButton);  // grabbed 4 px into the bar
    Mouse(QEvent::MouseMove, 304, Qt::LeftButton);
    // The 4 px grab offset is kept: 304 - 4 = 300.
    EXPECT_EQ(wsp->x(), 300);
    EXPECT_EQ(pngcc->x(), 310);
    EXPECT_EQ(moves.size(), 1u);
    Mouse(QEvent::MouseMove, 10, Qt::LeftButton);
    EXPECT_EQ(wsp->x(), 35);
    EXPECT_EQ(plb->width(), 33);
    Mouse(QEvent::MouseButtonRelease, 10, Qt::NoButton);
    EXPECT_EQ(moves.size(), 2u);
    // Mouse moves after the release do nothing.
    Mouse(QEvent::MouseMove, 500, Qt::NoButton);
    EXPECT_EQ(wsp->x(), 35);
}

TEST_F(WindowSplitterTest, WithoutLiveMovingTheControlsFollowOnRelease) {
    wsp->CarbonLiveMove = false;
    Mouse(QEvent::MouseButtonPress, 386, Qt::LeftButton);
    Mouse(QEvent::MouseMove, 254, Qt::LeftButton);
    // With live moving off, the drag neither moves the bar nor emits; the release then applies 254
    // - 4 = 250.
    EXPECT_EQ(wsp->x(), 382);
    EXPECT_EQ(plb->width(), 380);
    EXPECT_TRUE(moves.empty());
    Mouse(QEvent::MouseButtonRelease, 254, Qt::NoButton);
    EXPECT_EQ(wsp->x(), 250);
    EXPECT_EQ(plb->width(), 248);
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(WindowSplitterTest, DeletedControlsAreForgotten) {
    delete itmLb;
    wsp->MoveTo(300);
    // After one registered widget is deleted, the other still shifts by -82: 392 - 82 = 310.
    EXPECT_EQ(pngcc->x(), 310);
}

TEST_F(WindowSplitterTest, NoResizeVariantMovesWithoutResizing) {
    QWidget* side = Make(400, 10, 50, 20);
    wsp->AddControlNoResize(side, false);
    wsp->MoveTo(282);
    // A delta of -100 shifts x from 400 to 300 while the width stays 50.
    EXPECT_EQ(side->geometry(), QRect(300, 10, 50, 20));
}

}  // namespace
