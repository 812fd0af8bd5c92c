#include "preview/PicCanvas.h"

#include "preview/PicCC.h"

#include <QMouseEvent>
#include <QPainter>

PicCanvas::PicCanvas(PicCC* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Every pixel is painted from the display picture or the empty grey.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The zoom menu comes from the press itself; no second menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void PicCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    mOwner->cv_Paint(g);
}

void PicCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (mOwner->cv_MouseDown(p.x(), p.y(), event->button(), event->modifiers(),
                             event->globalPosition().toPoint()))
        event->accept();
    else
        event->ignore();
}

void PicCanvas::mouseMoveEvent(QMouseEvent* event) {
    // The canvas sits at the view's top-left corner.
    const QPoint p = mapTo(mOwner, event->position().toPoint());
    mOwner->Event_MouseMove(p.x(), p.y());
    event->accept();
}
