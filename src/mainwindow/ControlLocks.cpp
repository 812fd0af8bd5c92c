/*
 * Moves and sizes locked controls by the change from the last recorded size, not to absolute
 * positions, so geometry set elsewhere in the meantime is shifted rather than reset.
 */
#include "mainwindow/ControlLocks.h"

void ControlLocks::Add(QWidget* control, int edges) { mLocked.push_back({control, edges}); }

void ControlLocks::Replace(const QWidget* old, QWidget* replacement) {
    for (auto& l : mLocked)
        if (l.control == old) l.control = replacement;
}

void ControlLocks::Apply(QSize newSize) {
    const int dw = newSize.width() - mSize.width();
    const int dh = newSize.height() - mSize.height();
    mSize = newSize;
    if (dw == 0 && dh == 0) return;
    for (const auto& l : mLocked) {
        if (!l.control) continue;
        QRect r = l.control->geometry();
        // With the parent 40 pixels wider, a control locked left and right grows 40 wider, and one
        // locked right only moves 40 to the right.
        if (l.edges & Right) {
            if (l.edges & Left)
                r.setWidth(r.width() + dw);
            else
                r.moveLeft(r.left() + dw);
        }
        if (l.edges & Bottom) {
            if (l.edges & Top)
                r.setHeight(r.height() + dh);
            else
                r.moveTop(r.top() + dh);
        }
        l.control->setGeometry(r);
    }
}
