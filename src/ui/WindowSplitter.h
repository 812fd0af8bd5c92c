// A vertical bar that divides a window into a side before it (left) and a
// side after it (right). Controls registered with the bar follow it when it is
// dragged: the right edges of those before it and the left edges of those
// after it. Controls not registered stay where they are.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class WindowSplitter : public QWidget {
    Q_OBJECT
public:
    explicit WindowSplitter(QWidget* parent = nullptr);

    // Settings under the control's own names. Neither side can be made
    // narrower than its minimum area (measured from the bar to the parent's
    // edge). Any of the live-move settings makes the controls follow while
    // the bar is dragged; without them they follow when the mouse is released.
    int MinBeforeArea = 35;
    int MinAfterArea = 35;
    bool CarbonLiveMove = true;
    bool ClassicLiveMove = false;
    bool WinLiveMove = false;
    // Docking, styles and the double-click action are kept for callers that
    // set them; the bar docks nowhere, draws one style and ignores double clicks.
    bool DockBefore = false;
    int DockBeforeSize = 40;
    bool DockAfter = false;
    int DockAfterSize = 40;
    int MacStyle = 3;
    int MacFailStyle = 0;
    int WinStyle = 0;
    int LinuxStyle = 3;
    int DoubleClickAction = 0;

    // Registers a control (or a container of controls) on the side before the
    // bar (before = true) or after it. Its edge facing the bar keeps the
    // distance to the bar that it has now; its far edge stays where it is.
    void AddControl(QWidget* control, bool before);
    // Registers a control that is moved along with the bar but keeps its size.
    void AddControlNoResize(QWidget* control, bool before);
    // Gives a registered control's place to another control, which keeps the
    // registered side and distance to the bar.
    void ReplaceControl(const QWidget* old, QWidget* replacement);

    // Moves the bar's left edge to x (kept within the minimum areas), lets
    // the registered controls follow and raises SplitterMoved when it moved.
    void MoveTo(int x);
    // The x the bar would take for a wish of x, given the minimum areas.
    int Constrain(int x) const;

signals:
    // After every move: the bar, its new left edge and how far it moved.
    void SplitterMoved(WindowSplitter* splitter, int left, int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Registered {
        QPointer<QWidget> control;
        bool before = true;
        bool resize = true;
        int gap = 0;  // distance from the control's near edge to the bar
    };
    void Register(QWidget* control, bool before, bool resize);
    void Follow();
    bool LiveMove() const { return CarbonLiveMove || ClassicLiveMove || WinLiveMove; }

    std::vector<Registered> mControls;
    bool mDragging = false;
    int mGrabOffset = 0;   // mouse x within the bar when the drag began
    int mPendingX = 0;     // where a drag without live moving ends
};
