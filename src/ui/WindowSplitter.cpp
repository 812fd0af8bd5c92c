/*
 * Keeps a vertical bar inside its parent between two minimum margins and drags the registered
 * controls along with it. Register records each control's side, whether it is resized, and its
 * present gap to the bar. MoveTo clamps a wish with Constrain, moves the bar and then calls
 * Follow, which rebuilds each control's geometry from the new bar edges and those stored gaps. The
 * mouse handlers call MoveTo on every move when LiveMove is set, and otherwise only once, on
 * release.
 */
#include "ui/WindowSplitter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

WindowSplitter::WindowSplitter(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::NoFocus);
}

void WindowSplitter::AddControl(QWidget* control, bool before) {
    Register(control, before, true);
}

void WindowSplitter::AddControlNoResize(QWidget* control, bool before) {
    Register(control, before, false);
}

void WindowSplitter::Register(QWidget* control, bool before, bool resize) {
    if (!control || control == this) return;
    // A control that is already registered is ignored, so its first side and gap stay in force.
    for (const Registered& r : mControls)
        if (r.control == control) return;
    Registered r;
    r.control = control;
    r.before = before;
    r.resize = resize;
    const QRect g = control->geometry();
    // The gap is measured once, here. For example, with the bar at x 200 and a before-control at x
    // 10 with width 180, the gap is 200 - 190 = 10.
    r.gap = before ? x() - (g.x() + g.width()) : g.x() - (x() + width());
    mControls.push_back(r);
}

void WindowSplitter::ReplaceControl(const QWidget* old, QWidget* replacement) {
    for (Registered& r : mControls)
        if (r.control == old) r.control = replacement;
}

int WindowSplitter::Constrain(int wanted) const {
    const QWidget* p = parentWidget();
    if (!p) return wanted;
    const int lo = MinBeforeArea;
    const int hi = p->width() - MinAfterArea - width();
    // For example, a parent 400 wide, a bar 6 wide and both minimums at 35 give the range 35 to
    // 359, so a wish of 10 becomes 35.
    if (hi < lo) return x();  // no room to move at all
    return std::clamp(wanted, lo, hi);
}

void WindowSplitter::MoveTo(int wanted) {
    const int target = Constrain(wanted);
    const int delta = target - x();
    // An unchanged position skips both Follow and the signal, so a click on the bar without any
    // drag raises nothing.
    if (delta == 0) return;
    move(target, y());
    Follow();
    emit SplitterMoved(this, target, delta);
}

void WindowSplitter::Follow() {
    const int barLeft = x();
    const int barRight = x() + width();
    for (const Registered& r : mControls) {
        QWidget* c = r.control;
        // QPointer turns to null when a registered control is deleted, and such entries are
        // skipped.
        if (!c) continue;
        QRect g = c->geometry();
        if (r.before) {
            const int right = barLeft - r.gap;
            // For example, when the bar moves to 250 with a gap of 10, the right edge becomes 240,
            // so a control at x 10 gets width 230 and its left edge stays put.
            if (r.resize)
                g.setWidth(std::max(0, right - g.x()));
            else
                g.moveLeft(right - g.width());
        } else {
            const int left = barRight + r.gap;
            if (r.resize) {
                const int farRight = g.x() + g.width();
                // setLeft would move the far edge together with the near one, so the width is
                // recomputed from the far edge saved above, and that edge stays in place.
                g.setLeft(left);
                g.setWidth(std::max(0, farRight - left));
            } else {
                g.moveLeft(left);
            }
        }
        c->setGeometry(g);
    }
}

void WindowSplitter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // A column of grip dots in the middle of the bar.
    p.setPen(Qt::NoPen);
    p.setBrush(palette().mid());
    const int cx = width() / 2;
    const int cy = height() / 2;
    for (int i = -2; i <= 2; ++i) p.drawEllipse(QPoint(cx, cy + i * 5), 1, 1);
}

void WindowSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mDragging = true;
    // Subtracting this offset later keeps the same point of the bar under the pointer throughout
    // the drag.
    mGrabOffset = qRound(event->position().x());
    // A release without any move then calls MoveTo with the present x, which does nothing.
    mPendingX = x();
    event->accept();
}

void WindowSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!mDragging) return;
    const int wanted = mapToParent(event->position().toPoint()).x() - mGrabOffset;
    if (LiveMove())
        MoveTo(wanted);
    else
        mPendingX = Constrain(wanted);
    event->accept();
}

void WindowSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (!mDragging || event->button() != Qt::LeftButton) return;
    mDragging = false;
    if (!LiveMove()) MoveTo(mPendingX);
    event->accept();
}
