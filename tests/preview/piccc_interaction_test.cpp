// The picture view's interaction side: zoom menu, zoom steps, bars, wheel,
// resizes and mouse tracking.
#include "PicViewProbe.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Arguments of one MousePosition signal, collected in order.
struct Seen {
    int x, y;
    QColor colour;
};

}  // namespace

TEST(PicCCMenu, ItemsInOrderWithEnglishTexts) {
    ShownView s;
    PicViewProbe& v = *s.view;
    // A right click is consumed and shows the context menu once; menuTexts holds the texts of the
    // shown menu.
    EXPECT_TRUE(v.cv_MouseDown(3, 4, Qt::RightButton, Qt::NoModifier, QPoint(10, 10)));
    EXPECT_EQ(v.menusShown, 1);
    // Step items first, a separator, then two headed groups whose percentage items carry two
    // leading spaces.
    const QStringList expected = {
        "Zoom In", "Zoom Out", "-",      "Up %",    "  100%",  "  120%", "  150%", "  200%",  "  300%",
        "  400%",  "Down %",   "  100%", "  66.7%", "  50%",   "  33.3%", "  25%", "  12.5%",
    };
    EXPECT_EQ(v.menuTexts, expected);
    EXPECT_EQ(PicCC::kZoomIn(), QStringLiteral("Zoom In"));
    EXPECT_EQ(PicCC::kZoomOut(), QStringLiteral("Zoom Out"));
}

TEST(PicCCMenu, OnlyContextualClicksOpenIt) {
    ShownView s;
    PicViewProbe& v = *s.view;
    // Plain and shift left clicks are not consumed; a control-left click counts as a contextual
    // click.
    EXPECT_FALSE(v.cv_MouseDown(0, 0, Qt::LeftButton, Qt::NoModifier, {}));
    EXPECT_FALSE(v.cv_MouseDown(0, 0, Qt::LeftButton, Qt::ShiftModifier, {}));
    EXPECT_EQ(v.menusShown, 0);
    EXPECT_TRUE(v.cv_MouseDown(0, 0, Qt::LeftButton, Qt::ControlModifier, {}));
    EXPECT_EQ(v.menusShown, 1);
    // Dismissed: consumed, nothing changes.
    v.SetPicture(CodedPicture(50, 50), nullptr, nullptr);
    const int before = v.layouts;
    // A menu closed without a choice consumes the click but changes neither the layout nor the
    // ratio.
    EXPECT_TRUE(v.cv_MouseDown(0, 0, Qt::RightButton, Qt::NoModifier, {}));
    EXPECT_EQ(v.layouts, before);
    EXPECT_EQ(v.Ratio(), 1.0);
}

TEST(PicCCMenu, EveryPercentageGivesAZoomListEntryBitForBit) {
    ShownView s;
    PicViewProbe& v = *s.view;
    const std::vector<double> list = PicCC::ZoomList();
    // Each text maps to a list entry compared bit for bit, so "33.3%" must yield the list's
    // computed value rather than 0.333.
    struct Case { const char* text; size_t entry; } cases[] = {
        {"100%", 5}, {"120%", 6},  {"150%", 7}, {"200%", 8},  {"300%", 9},  {"400%", 10},
        {"66.7%", 4}, {"50%", 3}, {"33.3%", 2}, {"25%", 1}, {"12.5%", 0},
    };
    for (const auto& c : cases) {
        // answer stands for the item chosen from the menu.
        v.answer = QString::fromLatin1(c.text);
        EXPECT_TRUE(v.cv_MouseDown(0, 0, Qt::RightButton, Qt::NoModifier, {}));
        EXPECT_EQ(v.Ratio(), list[c.entry]) << c.text;
    }
    // ChooseMenuItem also accepts the text without the menu's leading spaces.
    v.ChooseMenuItem(QStringLiteral("33.3%"));
    EXPECT_EQ(v.Ratio(), 0.33299999999999996);
}

TEST(PicCCMenu, ZoomInAndOutStepThroughTheList) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(50, 50), nullptr, nullptr);
    // Zoom In and Zoom Out move one entry along the list and stop at its ends, 400% and 12.5%; the
    // item names match in any letter case.
    struct Case { const char* start; const char* item; double after; } cases[] = {
        {"100%", "Zoom In", 1.2},        {"100%", "Zoom Out", 0.667},  {"66.7%", "Zoom Out", 0.5},
        {"66.7%", "Zoom In", 1.0},       {"400%", "Zoom In", 4.0},     {"12.5%", "Zoom Out", 0.125},
        {"33.3%", "Zoom In", 0.5},       {"33.3%", "Zoom Out", 0.25},  {"100%", "zoom in", 1.2},
        {"300%", "ZOOM OUT", 2.0},
    };
    for (const auto& c : cases) {
        v.ChooseMenuItem(QString::fromLatin1(c.start));
        const int before = v.layouts;
        v.ChooseMenuItem(QString::fromLatin1(c.item));
        EXPECT_EQ(v.Ratio(), c.after) << c.start << " " << c.item;
        EXPECT_EQ(v.layouts, before + 1) << "laid out anew, also at the ends";
    }
}

TEST(PicCCMenu, RatioOutsideTheListDoesNotStep) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(50, 50), nullptr, nullptr);
    // 0.333 is not an entry of the list, whose third value is 0.33299999999999996, so neither step
    // changes the ratio or lays out.
    v.SetRatio(0.333);
    const int before = v.layouts;
    v.RatioUpDown(true);
    v.RatioUpDown(false);
    EXPECT_EQ(v.Ratio(), 0.333);
    EXPECT_EQ(v.layouts, before);
}

TEST(PicCCMenu, HundredPercentAtOneLaysOutAndKeepsScrollValues) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    v.hb()->setValue(30);
    v.vb()->setValue(40);
    const int before = v.layouts;
    v.answer = QStringLiteral("100%");
    // Choosing the current ratio still lays out once, and the bar values survive since the range
    // is unchanged.
    EXPECT_TRUE(v.cv_MouseDown(0, 0, Qt::RightButton, Qt::NoModifier, {}));
    EXPECT_EQ(v.layouts, before + 1);
    EXPECT_EQ(v.hb()->value(), 30);
    EXPECT_EQ(v.vb()->value(), 40);
}

TEST(PicCCScroll, UserChangesLayOutAndProgramChangesInsideLayoutDoNot) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    int before = v.layouts;
    // Page steps move by the page step of 20 and single steps by 1; each user change lays out
    // once, and at ratio 1 mLeft and mTop equal the bar values.
    v.hb()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v.hb()->value(), 20);
    EXPECT_EQ(v.mLeft, 20.0);
    v.vb()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v.mTop, 1.0);
    EXPECT_EQ(v.layouts, before + 2);
    // The same value again raises nothing.
    before = v.layouts;
    // QAbstractSlider emits valueChanged only when the value changes, so setting 20 again triggers
    // no layout.
    v.hb()->setValue(20);
    EXPECT_EQ(v.layouts, before);
}

TEST(PicCCWheel, DeltasInZoomedPixelsClampedToTheRange) {
    ShownView s;
    PicViewProbe& v = *s.view;
    // Being 50 and 40 pixels larger than the 353 x 505 canvas gives ranges of exactly 50 and 40.
    v.SetPicture(CodedPicture(353 + 50, 505 + 40), nullptr, nullptr);
    ASSERT_EQ(v.hb()->maximum(), 50);
    ASSERT_EQ(v.vb()->maximum(), 40);
    // Deltas are added to the bar values and clamped to the range: 1 - 2 becomes 0 and 10 + 100
    // becomes 50. A zero delta lays out nothing, but a non-zero delta lays out once even when
    // clamping leaves the values unchanged.
    struct Case { int hb0, vb0, dx, dy, hb1, vb1, layouts; } cases[] = {
        {10, 1, 3, -2, 13, 0, 1},
        {10, 1, 0, 0, 10, 1, 0},
        {10, 1, 100, 100, 50, 40, 1},
        {10, 1, -100, 0, 0, 1, 1},
        {50, 40, 1, 1, 50, 40, 1},  // already at the end: laid out all the same
    };
    for (const auto& c : cases) {
        v.hb()->setValue(c.hb0);
        v.vb()->setValue(c.vb0);
        const int before = v.layouts;
        EXPECT_TRUE(v.Event_MouseWheel(0, 0, c.dx, c.dy));
        EXPECT_EQ(v.hb()->value(), c.hb1) << c.dx;
        EXPECT_EQ(v.vb()->value(), c.vb1) << c.dy;
        EXPECT_EQ(v.layouts - before, c.layouts) << c.dx << "," << c.dy;
        EXPECT_EQ(v.mLeft, double(c.hb1));
        EXPECT_FALSE(v.mScrollSetting);
    }
}

TEST(PicCCWheel, QtWheelNotchScrollsDown) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(1000, 1000), nullptr, nullptr);
    // One notch towards the user (angle -120) scrolls 60 pixels down.
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&v, &down);
    // The view accepts the wheel event, so it does not travel on to a parent.
    EXPECT_TRUE(down.isAccepted());
    EXPECT_EQ(v.vb()->value(), 60);
    // A touchpad's pixel delta is taken as it is.
    QWheelEvent pad(QPointF(5, 5), QPointF(5, 5), QPoint(-7, 3), QPoint(-56, 24), Qt::NoButton,
                    Qt::NoModifier, Qt::ScrollUpdate, false);
    // With a pixel delta present it is used instead of the angle delta, again with its sign
    // inverted: (-7, 3) moves the horizontal bar from 0 to 7 and the vertical from 60 to 57.
    QApplication::sendEvent(&v, &pad);
    EXPECT_EQ(v.hb()->value(), 7);
    EXPECT_EQ(v.vb()->value(), 57);
}

TEST(PicCCResize, LaysOutOnlyOnceAPictureIsShown) {
    ShownView s(300, 300);
    PicViewProbe& v = *s.view;
    // Without a picture a resize lays out nothing.
    v.resize(500, 400);
    EXPECT_EQ(v.layouts, 0);
    EXPECT_EQ(v.mDic, nullptr);
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    // The bar clamps 700 to its range of 1000 - 353 = 647.
    v.hb()->setValue(700);
    const int before = v.layouts;
    // The canvas width of 600 shrinks the range to 1000 - 600 = 400, so the value drops to 400
    // within this single layout and the display starts at picture column 400.
    v.resize(615, 415);  // canvas 600 x 400: the range shrinks to 400
    EXPECT_EQ(v.layouts, before + 1);
    EXPECT_EQ(v.mDic->Image().size(), QSize(600, 400));
    EXPECT_EQ(v.hb()->maximum(), 400);
    EXPECT_EQ(v.hb()->value(), 400);
    EXPECT_EQ(v.mDic->Image().pixel(0, 0), Code(400, 0));
}

TEST(PicCCMouse, PictureCoordinatesWithInclusiveBounds) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(100, 80), nullptr, nullptr);
    ASSERT_EQ(v.mLeft, -126.5);
    // Picture x is (canvas x + mLeft) / ratio, kept only from 0 to the picture width inclusive and
    // otherwise -1: 127 - 126.5 = 0.5, while 126 gives -0.5 and 227 gives 100.5, both -1.
    struct Case { int x; double px; } xs[] = {{126, -1}, {127, 0.5}, {226, 99.5}, {227, -1}, {0, -1}};
    for (const auto& c : xs) EXPECT_EQ(v.GetMousePosX(c.x), c.px) << c.x;
    struct CaseY { int y; double py; } ys[] = {{212, -1}, {213, 0.5}, {292, 79.5}, {293, -1}};
    for (const auto& c : ys) EXPECT_EQ(v.GetMousePosY(c.y), c.py) << c.y;

    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    v.SetRatio(2.0);
    v.hb()->setValue(100);
    // At zoom 2 with bar value 100 the left edge maps to (0 + 100) / 2 = 50; the canvas width
    // bounds x too, so 354 gives -1 although picture column 227 exists.
    EXPECT_EQ(v.GetMousePosX(0), 50.0);
    EXPECT_EQ(v.GetMousePosX(353), 226.5);  // the canvas edge itself is included
    EXPECT_EQ(v.GetMousePosX(354), -1);
}

TEST(PicCCMouse, TrackingRaisesMousePositionWhenThePositionChanges) {
    ShownView s;
    PicViewProbe& v = *s.view;
    std::vector<Seen> seen;
    // Every MousePosition emission is recorded.
    QObject::connect(&v, &PicCC::MousePosition, [&](int x, int y, QColor c) { seen.push_back({x, y, c}); });

    v.Event_MouseMove(200, 200);  // no picture: nothing, and nothing stored
    EXPECT_TRUE(seen.empty());

    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    v.hb()->setValue(100);
    // With bar value 100, canvas (5, 6) is picture (105, 6), and the whole position is stored for
    // the next comparison.
    v.Event_MouseMove(5, 6);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 105);
    EXPECT_EQ(seen[0].y, 6);
    EXPECT_EQ(seen[0].colour, QColor::fromRgb(Code(105, 6)));
    EXPECT_EQ(v.mPrevMousePosX, 105);
    v.Event_MouseMove(5, 6);  // same whole position: no event
    EXPECT_EQ(seen.size(), 1u);

    // Fractions always count as changed.
    v.SetPicture(CodedPicture(100, 80), nullptr, nullptr);
    seen.clear();
    // On the centred 100 x 80 picture, (137, 233) maps to (10.5, 20.5): a fractional position
    // emits each time, reported as the whole pixel (10, 20).
    v.Event_MouseMove(137, 233);
    v.Event_MouseMove(137, 233);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].x, 10);
    EXPECT_EQ(seen[1].y, 20);
    EXPECT_EQ(seen[1].colour, QColor::fromRgb(Code(10, 20)));

    // Outside the picture: -1 and no colour.
    v.Event_MouseMove(2, 2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].x, -1);
    EXPECT_EQ(seen[2].y, -1);
    EXPECT_FALSE(seen[2].colour.isValid());
    EXPECT_EQ(v.mPrevMousePosX, -1);
}

TEST(PicCCMouse, EdgePixelEqualToTheWidthReadsNothing) {
    ShownView s(20, 20);
    PicViewProbe& v = *s.view;
    std::vector<Seen> seen;
    QObject::connect(&v, &PicCC::MousePosition, [&](int x, int y, QColor c) { seen.push_back({x, y, c}); });
    v.SetPicture(CodedPicture(10, 10), nullptr, nullptr);  // at (5, 5) to (15, 15)
    // x 15 maps to picture x 10, which the inclusive bound lets through as a position, but column
    // 10 does not exist, so the colour is invalid.
    v.Event_MouseMove(15, 15);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_FALSE(seen[0].colour.isValid());
}

TEST(PicCCMouse, CanvasEventsReachTheView) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    // The canvas's own events reach the view: with the picture larger than the canvas and no
    // scrolling, canvas (7, 9) is picture (7, 9).
    QMouseEvent move(QEvent::MouseMove, QPointF(7, 9), QPointF(7, 9), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v.cv(), &move);
    EXPECT_EQ(v.mPrevMousePosX, 7);
    EXPECT_EQ(v.mPrevMousePosY, 9);
    v.answer = QStringLiteral("200%");
    // A right press on the canvas opens the menu, and the chosen answer applies the 200% ratio.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), QPointF(7, 9), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(v.cv(), &press);
    EXPECT_EQ(v.menusShown, 1);
    EXPECT_EQ(v.Ratio(), 2.0);
}
