/*
 * Paints the stored picture's composite at the top-left corner over the automatically filled
 * background. SetBackdrop replaces the picture and schedules a repaint.
 */
#include "ui/BackdropCanvas.h"

#include <QPainter>

BackdropCanvas::BackdropCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);  // erase before drawing
}

void BackdropCanvas::SetBackdrop(PicturePtr picture) {
    mBackdrop = std::move(picture);
    update();
}

void BackdropCanvas::paintEvent(QPaintEvent*) {
    if (!mBackdrop) return;
    QPainter p(this);
    p.drawImage(0, 0, mBackdrop->Composite());
}
