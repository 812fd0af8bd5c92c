// A canvas that shows a backdrop picture through its mask at its top-left
// corner, erasing its background first (the icon canvases).
#pragma once

#include "platform/Picture.h"

#include <QWidget>

class BackdropCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BackdropCanvas(QWidget* parent = nullptr);
    void SetBackdrop(PicturePtr picture);
    PicturePtr Backdrop() const { return mBackdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PicturePtr mBackdrop;
};
