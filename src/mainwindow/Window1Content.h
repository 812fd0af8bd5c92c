// The main window's content area: hands its resize and paint events to the
// window, which lays out its controls and paints the preview background.
#pragma once

#include <QWidget>

class Window1;

class Window1Content : public QWidget {
    Q_OBJECT
public:
    Window1Content(Window1* window, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Window1* mWindow;
};
