/*
 * Keeps a shared backdrop picture and paints its composite at the top-left corner; setting a new
 * one schedules a repaint.
 */
#include "app/AboutIconCanvas.h"

#include <QPainter>

AboutIconCanvas::AboutIconCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);  // erases its background
}

void AboutIconCanvas::SetBackdrop(PicturePtr picture) {
    mBackdrop = std::move(picture);
    update();
}

void AboutIconCanvas::paintEvent(QPaintEvent*) {
    // Without a backdrop nothing is drawn over the filled background.
    if (!mBackdrop) return;
    QPainter p(this);
    p.drawImage(0, 0, mBackdrop->Composite());
}
