// The picture view's canvas (cv): paints the view's display picture and hands
// mouse presses and moves to the view.
#pragma once

#include <QWidget>

class PicCC;

class PicCanvas : public QWidget {
    Q_OBJECT

public:
    PicCanvas(PicCC* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PicCC* mOwner;
};
