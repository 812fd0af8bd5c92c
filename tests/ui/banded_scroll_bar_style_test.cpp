#include "ui/BandedScrollBarStyle.h"

#include "UiTestApp.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

// The bar painted with style, as its widget paints it.
QImage Paint(QStyle* style, Qt::Orientation orientation, QSize size, int maximum, int value, bool enabled,
             QStyle::SubControl pressed = QStyle::SC_None, QColor under = Qt::magenta) {
    QScrollBar bar(orientation);
    bar.setStyle(style);
    bar.resize(size);
    bar.setRange(0, maximum);
    bar.setPageStep(20);
    bar.setValue(value);
    bar.setEnabled(enabled);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = orientation;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = false;
    if (orientation == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.activeSubControls = pressed;
    if (pressed != QStyle::SC_None) option.state |= QStyle::State_Sunken;
    QImage image(size, QImage::Format_RGB32);
    image.fill(under);
    QPainter p(&image);
    style->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, &bar);
    return image;
}

}  // namespace

// Painted in bands, a scroll bar has exactly the pixels the application
// style gives it in one go: heights around the band and far beyond it, every
// slider position, disabled, pressed, and bars too short to band.
TEST(BandedScrollBarStyle, PaintsTheSamePixelsAsTheApplicationStyle) {
    UiTestApp();
    QStyle* plain = QApplication::style();
    QStyle* banded = BandedScrollBarStyle::Instance();
    ASSERT_NE(banded, nullptr);
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int maximum, value;
        bool enabled;
        QStyle::SubControl pressed;
    };
    const Case cases[] = {
        {Qt::Vertical, {16, 520}, 100, 0, true, QStyle::SC_None},
        {Qt::Vertical, {16, 520}, 100, 50, true, QStyle::SC_ScrollBarSlider},
        {Qt::Vertical, {16, 520}, 100, 100, true, QStyle::SC_ScrollBarAddLine},
        {Qt::Vertical, {16, 520}, 0, 0, true, QStyle::SC_None},  // nothing to scroll
        {Qt::Vertical, {16, 392}, 100, 30, false, QStyle::SC_None},
        {Qt::Vertical, {14, BandedScrollBarStyle::kBand}, 10, 5, true, QStyle::SC_None},
        {Qt::Vertical, {14, BandedScrollBarStyle::kBand + 1}, 10, 5, true, QStyle::SC_None},
        {Qt::Vertical, {14, 2 * BandedScrollBarStyle::kBand + 7}, 10, 9, true, QStyle::SC_ScrollBarSubPage},
        {Qt::Vertical, {20, 2000}, 1000, 777, true, QStyle::SC_None},
        {Qt::Horizontal, {368, 16}, 100, 40, true, QStyle::SC_None},
        {Qt::Horizontal, {900, 120}, 100, 40, true, QStyle::SC_None},  // a tall horizontal bar is banded too
    };
    for (const Case& c : cases) {
        const QImage expected = Paint(plain, c.orientation, c.size, c.maximum, c.value, c.enabled, c.pressed);
        // What the banding relies on: the bar covers its whole rectangle.
        const QImage green = Paint(plain, c.orientation, c.size, c.maximum, c.value, c.enabled, c.pressed, Qt::green);
        EXPECT_EQ(green, expected) << "not opaque: " << c.size.width() << "x" << c.size.height();
        const QImage got = Paint(banded, c.orientation, c.size, c.maximum, c.value, c.enabled, c.pressed);
        int diffs = 0, firstY = -1, lastY = -1;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if (got.pixel(x, y) != expected.pixel(x, y)) {
                    if (firstY < 0) firstY = y;
                    lastY = y;
                    ++diffs;
                }
        EXPECT_EQ(diffs, 0) << c.size.width() << "x" << c.size.height() << " value " << c.value << " rows " << firstY << ".." << lastY;
    }
}

// Everything but the painting of a scroll bar is the application style's.
TEST(BandedScrollBarStyle, KeepsTheApplicationStylesMeasures) {
    UiTestApp();
    QStyle* plain = QApplication::style();
    QStyle* banded = BandedScrollBarStyle::Instance();
    EXPECT_EQ(banded->pixelMetric(QStyle::PM_ScrollBarExtent), plain->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(banded->pixelMetric(QStyle::PM_ScrollBarSliderMin), plain->pixelMetric(QStyle::PM_ScrollBarSliderMin));
}
