/*
 * Proxies a fresh copy of the application style. Scroll bars taller than one band are painted
 * strip by strip through an offscreen image, and everything else is passed through unchanged.
 */
#include "ui/BandedScrollBarStyle.h"

#include <QApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionComplex>

#include <algorithm>

// The base style is a new instance created from the current style's name, which the proxy then
// owns.
BandedScrollBarStyle::BandedScrollBarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

// QPointer empties itself if the application deletes the style, and the next call then makes a new
// one.
BandedScrollBarStyle* BandedScrollBarStyle::Instance() {
    static QPointer<BandedScrollBarStyle> style;
    if (!style) {
        style = new BandedScrollBarStyle();
        style->setParent(qApp);
    }
    return style;
}

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
    // Only plain painting at one device pixel per pixel: bands must meet exactly.
    const bool banded = control == CC_ScrollBar && option && painter && option->rect.height() > kBand &&
                        painter->device() && painter->device()->devicePixelRatio() == 1 &&
                        painter->worldTransform().type() <= QTransform::TxTranslate &&
                        painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!banded) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    QImage band(r.width(), kBand, QImage::Format_RGB32);
    if (band.isNull()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Each strip is painted with the painter shifted so that its rows land at the band's row 0. A
    // 150-row bar gives strips at 0, 64 and 128, and the last copies only 22 rows.
    for (int top = r.top(); top <= r.bottom(); top += kBand) {
        {
            // The inner painter closes before drawImage, so the band is finished when it is
            // copied.
            QPainter p(&band);
            p.translate(-r.left(), -top);
            QProxyStyle::drawComplexControl(control, option, &p, widget);
        }
        const int rows = std::min(kBand, r.bottom() + 1 - top);
        painter->drawImage(QPoint(r.left(), top), band, QRect(0, 0, r.width(), rows));
    }
}
