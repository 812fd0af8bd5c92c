#include "mainwindow/Window1Content.h"

#include "mainwindow/Window1.h"
#include "ui/WindowSplitter.h"

#include <QPainter>

Window1Content::Window1Content(Window1* window, QWidget* parent) : QWidget(parent), mWindow(window) {}

void Window1Content::KeepOutOfPreview(QWidget* preview, WindowSplitter* bar, const std::vector<QWidget*>& controls) {
    mPreview = preview;
    mClipped.assign(controls.begin(), controls.end());
    connect(bar, &WindowSplitter::SplitterMoved, this, &Window1Content::ClipToPreview);
    ClipToPreview();
}

void Window1Content::ClipToPreview() {
    if (!mPreview) return;
    // The preview's rectangle holds also while the picture view is hidden.
    const QRect preview = mPreview->geometry();
    for (QWidget* c : mClipped) {
        if (!c) continue;
        const QRect covered = preview.translated(-c->pos()) & c->rect();
        if (covered.isEmpty()) {
            c->clearMask();
            continue;
        }
        QRegion visible = QRegion(c->rect()) - covered;
        // An empty mask would mean no mask: a control wholly covered keeps a
        // mask that lies outside it.
        if (visible.isEmpty()) visible = QRegion(-1, -1, 1, 1);
        c->setMask(visible);
    }
}

void Window1Content::resizeEvent(QResizeEvent*) {
    mWindow->Event_Resized();
    ClipToPreview();
}

void Window1Content::paintEvent(QPaintEvent*) {
    QPainter p(this);
    mWindow->Event_Paint(p);
}
