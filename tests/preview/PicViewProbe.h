// Test helpers for the picture view: a subclass that opens the protected state,
// counts re-layouts and answers the zoom menu without showing it, and pictures
// whose pixels say where they came from.
#pragma once

#include "preview/PicCC.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QStringList>
#include <memory>

class PicViewProbe : public PicCC {
public:
    using PicCC::PicCC;
    using PicCC::mDic;
    using PicCC::mFile;
    using PicCC::mGray;
    using PicCC::mHeight;
    using PicCC::mLeft;
    using PicCC::mOrg;
    using PicCC::mOrgSF;
    using PicCC::mPic;
    using PicCC::mPrevMousePosX;
    using PicCC::mPrevMousePosY;
    using PicCC::mRatio;
    using PicCC::mRGB;
    using PicCC::mScrollSetting;
    using PicCC::mTop;
    using PicCC::mWidth;

    int layouts = 0;
    int menusShown = 0;
    QString answer;         // text of the item to choose; empty dismisses
    QStringList menuTexts;  // what the last menu held, submenus indented

    void ResizePicture() override {
        ++layouts;
        PicCC::ResizePicture();
    }

protected:
    QAction* PopUpMenu(QMenu& menu, const QPoint&) override {
        ++menusShown;
        menuTexts.clear();
        return Walk(menu, QString());
    }

private:
    QAction* Walk(QMenu& menu, const QString& indent) {
        QAction* found = nullptr;
        for (QAction* a : menu.actions()) {
            menuTexts << indent + (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->menu()) {
                if (QAction* sub = Walk(*a->menu(), indent + QStringLiteral("  "))) found = sub;
            } else if (!a->isSeparator() && !answer.isEmpty() && a->text() == answer && !found) {
                found = a;
            }
        }
        return found;
    }
};

// Holds a probe view inside a shown host so that resizes reach it at once.
struct ShownView {
    QWidget host;
    PicViewProbe* view;
    // Canvas size cw x ch: the view is 15 pixels larger each way.
    ShownView(int cw = 353, int ch = 505) : view(new PicViewProbe(&host)) {
        host.resize(1400, 1200);
        host.show();
        view->resize(cw + 15, ch + 15);
    }
};

// Opaque picture whose pixel (x, y) encodes its position.
inline QRgb Code(int x, int y) { return qRgb(x & 255, y & 255, ((x >> 8) & 15) | (((y >> 8) & 15) << 4)); }

inline PicturePtr CodedPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, Code(x, y));
    return std::make_shared<Picture>(std::move(img));
}

inline PicturePtr SolidPicture(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return std::make_shared<Picture>(std::move(img));
}

inline PicturePtr GreyMask(int w, int h, int level) {
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(uint(level));
    return std::make_shared<Picture>(std::move(img));
}
