// Keeps controls at their distance to the window edges they are locked to
// when their parent is resized: locked left and right, a control stretches;
// locked right only, it moves; likewise top and bottom. Works from the size
// change, so positions set since (by the splitter, say) are kept.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <vector>

class ControlLocks {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    void SetSize(QSize size) { mSize = size; }
    void Add(QWidget* control, int edges);
    // Hands old's locks to replacement, which takes old's place from now on.
    void Replace(const QWidget* old, QWidget* replacement);
    // Moves and sizes the controls for the parent's new size.
    void Apply(QSize newSize);

private:
    struct Locked {
        QPointer<QWidget> control;
        int edges;
    };
    std::vector<Locked> mLocked;
    QSize mSize;
};
