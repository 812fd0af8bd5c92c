#include "mainwindow/Window1Content.h"

#include "mainwindow/Window1.h"

#include <QPainter>

Window1Content::Window1Content(Window1* window, QWidget* parent) : QWidget(parent), mWindow(window) {}

void Window1Content::resizeEvent(QResizeEvent*) { mWindow->Event_Resized(); }

void Window1Content::paintEvent(QPaintEvent*) {
    QPainter p(this);
    mWindow->Event_Paint(p);
}
