// The picture view: one picture with its transparency mask, zoomed by a ratio
// from the zoom list, over a checkerboard or a plain colour, with a vertical and
// a horizontal scroll bar for pictures larger than the canvas.
//
// Children, placed as designed for a 415 x 415 view and kept on their edges
// when the view is resized: the canvas cv (0, 0, 400, 400; all four edges),
// the vertical bar vb (400, 0, 16, 400; top, right, bottom) and the horizontal
// bar hb (0, 400, 400, 16; left, right, bottom).
#pragma once

#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "preview/Backdrop.h"
#include "preview/PicCanvas.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QScrollBar;

class PicCC : public QWidget {
    Q_OBJECT

public:
    explicit PicCC(QWidget* parent = nullptr);
    ~PicCC() override;

    // The child controls.
    PicCanvas* cv() const { return mCv; }
    QScrollBar* vb() const { return mVb; }
    QScrollBar* hb() const { return mHb; }

    // Shows pic with its mask (nil: opaque). Without a picture, copies of the
    // application's error picture and its mask are shown, whatever mask came.
    void SetPicture(const PicturePtr& pic, const FolderItemPtr& file, const PicturePtr& mask);
    // Lays the view out anew: scroll ranges, offsets, display picture; paints.
    virtual void ResizePicture();
    // Paints the display picture, or resets the bars while there is none.
    void DrawPicture();
    // Builds the working picture (size rule, filter, overlay) and lays out.
    void ColorPicture();
    // Channel switches and grey for the filter, then ColorPicture.
    void ChangeColor(bool r, bool g, bool b, bool gray);

    int OrgWidth() const;
    int OrgHeight() const;
    // Picture coordinate under canvas coordinate x (y), or -1 outside.
    double GetMousePosX(int x) const;
    double GetMousePosY(int y) const;
    // A size x size cut-out of the given picture centred on (x, y); nil for size < 1
    // or before any picture.
    PicturePtr PickUpPicture(double x, double y, double size) const;
    PicturePtr ClonePicture() const;
    FolderItemPtr File() const { return mFile; }

    double Ratio() const { return mRatio; }
    // Stores the ratio as given and lays out, also when it is unchanged.
    void SetRatio(double ratio);
    // Next larger (up) or smaller entry of the zoom list; nothing when the
    // current ratio is not an entry.
    void RatioUpDown(bool up);

    static QString kZoomIn(const QString& language = {});
    static QString kZoomOut(const QString& language = {});
    // The zoom list: 0.125, 0.25, 33.3 / 100, 0.5, 0.667, 1.0, 1.2, 1.5, 2.0, 3.0, 4.0.
    static std::vector<double> ZoomList();

    // Handlers; the Qt events below call them.
    void cv_Paint(QPainter& g);
    // True when the click is contextual and so consumed by the zoom menu.
    bool cv_MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                      const QPoint& globalPos);
    void vb_ValueChanged();
    void hb_ValueChanged();
    void Event_Resized();
    void Event_Resizing();
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);
    void Event_MouseMove(int x, int y);

    // The zoom menu as the canvas shows it, and what choosing an item does.
    std::unique_ptr<QMenu> BuildContextMenu();
    void ChooseMenuItem(const QString& text);

    // Public state.
    QString mName;
    PicturePtr mSpp;  // overlay drawn over the working picture
    PicturePtr mSpm;  // its mask
    std::vector<double> mRatioList;
    PicturePtr mOrgM;
    QColor mBackColor{0xFC, 0xFC, 0xD8};
    int32_t mBackType = 0;
    QColor mBackBlankColor{0xCC, 0xCC, 0xCC};

signals:
    // The picture pixel under the mouse and its colour (invalid outside the picture).
    void MousePosition(int x, int y, QColor colour);

protected:
    // Shows the pop-up menu and returns the chosen item or nil.
    virtual QAction* PopUpMenu(QMenu& menu, const QPoint& globalPos);

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    FolderItemPtr mFile;
    PicturePtr mPic;
    double mRatio = 1.0;
    double mWidth = 0.0;
    double mHeight = 0.0;
    PicturePtr mDic;
    double mLeft = 0.0;
    double mTop = 0.0;
    bool mScrollSetting = false;
    std::array<double, 3> mRGB{0.0, 0.0, 0.0};
    bool mGray = false;
    PicturePtr mOrg;
    int32_t mPrevMousePosX = 0;
    int32_t mPrevMousePosY = 0;
    PicturePtr mOrgSF;  // pixel access of the picture SetPicture took

private:
    void PlaceChildren();
    // What the background type puts under the picture, for a canvas this wide.
    Backdrop MakeBackdrop(int width) const;
    // The working picture ready to draw at the current zoomed size.
    QImage DrawableSource(int w, int h);

    PicCanvas* mCv = nullptr;
    QScrollBar* mVb = nullptr;
    QScrollBar* mHb = nullptr;

    // Reduced copy of the working picture for ratios below 1, so that a
    // scroll step reads only as many source pixels as it shows.
    QImage mReduced;
    PicturePtr mReducedOf;
};
