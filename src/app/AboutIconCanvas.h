// The About box's icon canvas: draws its backdrop picture at its top-left
// corner over the window's own background; with no picture it stays empty.
#pragma once

#include "platform/Picture.h"

#include <QWidget>

class AboutIconCanvas : public QWidget {
    Q_OBJECT
public:
    explicit AboutIconCanvas(QWidget* parent = nullptr);

    void SetBackdrop(PicturePtr picture);
    const PicturePtr& Backdrop() const { return mBackdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PicturePtr mBackdrop;
};
