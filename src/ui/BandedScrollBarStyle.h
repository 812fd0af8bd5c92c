// Qt's raster engine hands a fill that covers 96 scan lines or more to its
// thread pool and waits for the pool; a tall scroll bar's gradients are just
// over that, and handing them over takes longer than filling them. This
// style paints such a scroll bar in bands shorter than that, each into a
// small picture of its own that is then copied into place, so every fill
// stays on the painting thread. A scroll bar covers its whole rectangle, so
// the pixels are the same; everything else is the application style's.
#pragma once

#include <QProxyStyle>

class BandedScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Rows painted at once; below the engine's threshold.
    static constexpr int kBand = 64;

    // The one instance, owned by the application.
    static BandedScrollBarStyle* Instance();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    BandedScrollBarStyle();
};
