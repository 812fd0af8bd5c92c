// The main window's content area: hands its resize and paint events to the
// window, which lays out its controls and paints the preview background.
//
// Where the preview side lies over the list side's fixed controls (the bar
// dragged left), those controls draw nothing: the preview covers them, also
// while the dark background around the movie player, which this area paints
// itself, shows there instead of the picture view.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class Window1;
class WindowSplitter;

class Window1Content : public QWidget {
    Q_OBJECT
public:
    Window1Content(Window1* window, QWidget* parent);

    // controls stay out of preview's rectangle, as bar and resizing change it.
    void KeepOutOfPreview(QWidget* preview, WindowSplitter* bar, const std::vector<QWidget*>& controls);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ClipToPreview();

    Window1* mWindow;
    QPointer<QWidget> mPreview;
    std::vector<QPointer<QWidget>> mClipped;
};
