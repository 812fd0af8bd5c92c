/*
 * Lays out and paints the picture view. SetPicture stores the original picture and its mask.
 * ColorPicture builds the working picture mPic from them by applying the size limit, the mask, the
 * channel filter and the overlay. ResizePicture turns mPic, the zoom ratio and the scroll bar
 * values into a canvas-sized display picture mDic, which cv_Paint copies to the canvas. The scroll
 * bars, the wheel, resizing and the zoom menu all end in ResizePicture, and mScrollSetting is set
 * around the code's own changes to the bars so that valueChanged lays out again only for the
 * user's moves. mLeft and mTop are the negated canvas coordinates of the picture's top-left
 * corner, and the mouse mapping inverts them.
 */
#include "preview/PicCC.h"

#include "kit/PictureDecoders.h"
#include "package/AppPictures.h"
#include "platform/LocalizedText.h"
#include "preview/Backdrop.h"
#include "preview/DisplayCompose.h"
#include "preview/PicCanvas.h"

#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <charconv>

using DisplayCompose::WholePart;

namespace {

// Designer geometry: the view is 415 x 415; the canvas and the bars keep their
// distances to the right and bottom edges.
constexpr int kDesignSize = 415;
constexpr int kCanvasSize = 400;
constexpr int kBarThickness = 16;
constexpr int kEdgeGap = kDesignSize - kCanvasSize;  // 15

// ColorPicture replaces an original wider or taller than this with an 8 x 8 picture and an 8 x 8
// white mask.
constexpr int kMaxOrgSide = 10000;

// ResizePicture soon replaces the maximum of 100 with how far the zoomed picture overflows the
// canvas. Bar values are used directly as pixel offsets, so a page step moves 20 canvas pixels.
void SetUpBar(QScrollBar* bar) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(true);
    bar->setFocusPolicy(Qt::StrongFocus);
}

// The number at the start of text (decimal point "."), 0 when there is none.
double LeadingNumber(const QString& text) {
    // from_chars reads the longest valid prefix, so "66.7 x" gives 66.7, and it ignores the
    // locale. It does not take a leading '+', so that sign is skipped by hand. Out-of-range or
    // missing numbers give 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (first != last && *first == '+') ++first;
    double v = 0.0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    return res.ec == std::errc() ? v : 0.0;
}

}  // namespace

PicCC::PicCC(QWidget* parent) : QWidget(parent) {
    // Constructor values over the property defaults.
    mRatio = 1.0;
    // All three factors at 1 make the channel sum 3, so ColorPicture runs no filter pass until
    // ChangeColor alters them.
    mRGB = {1.0, 1.0, 1.0};
    mGray = false;
    // RatioUpDown steps through this copy by exact comparison with the current ratio.
    mRatioList = ZoomList();

    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    resize(kDesignSize, kDesignSize);

    mCv = new PicCanvas(this, this);
    mCv->setObjectName(QStringLiteral("cv"));
    mCv->setGeometry(0, 0, kCanvasSize, kCanvasSize);
    mVb = new QScrollBar(Qt::Vertical, this);
    mVb->setObjectName(QStringLiteral("vb"));
    mVb->setGeometry(kCanvasSize, 0, kBarThickness, kCanvasSize);
    SetUpBar(mVb);
    mHb = new QScrollBar(Qt::Horizontal, this);
    mHb->setObjectName(QStringLiteral("hb"));
    mHb->setGeometry(0, kCanvasSize, kCanvasSize, kBarThickness);
    SetUpBar(mHb);
    setTabOrder(mVb, mHb);

    // Program changes raise valueChanged too; mScrollSetting tells them apart.
    connect(mVb, &QScrollBar::valueChanged, this, [this] { vb_ValueChanged(); });
    connect(mHb, &QScrollBar::valueChanged, this, [this] { hb_ValueChanged(); });
}

PicCC::~PicCC() = default;

std::vector<double> PicCC::ZoomList() {
    // Each entry is what its menu item's percentage gives divided by 100, so
    // stepping always finds the current ratio: 33.3 / 100 is not 0.333.
    return {12.5 / 100, 25.0 / 100, 33.3 / 100, 50.0 / 100, 66.7 / 100, 100.0 / 100,
            120.0 / 100, 150.0 / 100, 200.0 / 100, 300.0 / 100, 400.0 / 100};
}

// The language argument is not used. The returned text is also how ChooseMenuItem recognises the
// item, by a case-insensitive compare.
QString PicCC::kZoomIn(const QString&) {
    return LocalizedText(QStringLiteral("PicCC.kZoomIn"), QStringLiteral("Zoom In"));
}

QString PicCC::kZoomOut(const QString&) {
    return LocalizedText(QStringLiteral("PicCC.kZoomOut"), QStringLiteral("Zoom Out"));
}

// Keeps the designed 15-pixel gap at the right and bottom. At 515 x 415 the canvas becomes 500 x
// 400 and vb starts at x 500, and the 16-pixel bars reach one pixel past the view's edge as in the
// design. Views under 15 pixels give an empty canvas.
void PicCC::PlaceChildren() {
    const int w = width(), h = height();
    const int cw = std::max(0, w - kEdgeGap), ch = std::max(0, h - kEdgeGap);
    mCv->setGeometry(0, 0, cw, ch);
    mVb->setGeometry(w - kEdgeGap, 0, kBarThickness, ch);
    mHb->setGeometry(0, h - kEdgeGap, cw, kBarThickness);
}

// ---- Display ----

void PicCC::SetPicture(const PicturePtr& pic, const FolderItemPtr& file, const PicturePtr& mask) {
    PicturePtr p = pic;
    PicturePtr m = mask;
    if (!p) {
        p = CloneMBS(errorpic());
        m = CloneMBS(errormsk());
    }
    mOrg = p;
    mOrgM = m;
    mOrgSF = mOrg;
    mFile = file;
    // The name up to the first dot: "photo.final.png" gives "photo". Without a file, mName keeps
    // its earlier value.
    if (file) {
        const QString name = QString::fromStdString(file->Name());
        const qsizetype dot = name.indexOf(u'.');
        mName = dot < 0 ? name : name.left(dot);
    }
    // Unguarded: a bar that moves re-lays out the previous working picture.
    mHb->setValue(0);
    mVb->setValue(0);
    ColorPicture();
}

void PicCC::ColorPicture() {
    // Drop the cached reduction before a new working picture doubles the memory.
    mReduced = QImage();
    mReducedOf.reset();

    if (!mOrg || mOrg->Width() > kMaxOrgSide || mOrg->Height() > kMaxOrgSide) {
        mOrg = Picture::Create(8, 8, 24);
        mOrgM = Picture::Create(8, 8, 24);
        if (mOrgM) mOrgM->FillRect(0, 0, 8, 8, QColor(0xFF, 0xFF, 0xFF));
        // If even the 8 x 8 picture cannot be made, mPic stays the previous working picture.
        if (!mOrg) return;
    }

    // The working picture: mOrg's stored colours, shared until written. A mask
    // that mOrg carries itself is not applied here: mOrgM is the one mask, and
    // applying both would make partly transparent pixels transparent twice.
    PicturePtr work = mOrg->Colours();
    if (!work) return;

    // A grey mask of the same size becomes the working mask directly. Otherwise it is drawn at the
    // origin into the working picture's own mask, so a smaller mask reaches only the top-left
    // part.
    if (mOrgM) {
        if (mOrgM->IsGrey() && mOrgM->Width() == work->Width() && mOrgM->Height() == work->Height()) {
            work->SetMask(mOrgM->Clone());  // shares mOrgM's pixels, as made or still packed
        } else if (PicturePtr wm = work->Mask(true)) {
            wm->DrawPicture(*mOrgM, 0, 0);
        }
    }

    // The filter; neutral with the initial values, and then no pass at all.
    const int n = WholePart((mRGB[0] + mRGB[1]) + mRGB[2]);
    if (mGray || n != 3) {
        const double fR = mRGB[0], fG = mRGB[1], fB = mRGB[2];
        QImage& img = work->MutableImage();
        for (int y = 0; y < img.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = row[x];
                const double R = qRed(p), G = qGreen(p), B = qBlue(p);
                int r, g, b;
                // Colour mode: a disabled channel's factor 0 makes that channel black.
                if (!mGray) {
                    r = WholePart(R * fR);
                    g = WholePart(G * fG);
                    b = WholePart(B * fB);
                } else if (n == 1) {
                    r = g = b = WholePart((R * fR + G * fG) + B * fB);
                } else {
                    r = g = b = WholePart(((R * 0.3) * fR + (G * 0.59) * fG) + (B * 0.11) * fB);
                }
                row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
            }
        }
    }

    mPic = work;

    // The overlay is cloned so that its mask can be set without touching mSpp. It is drawn at the
    // origin of the working picture.
    if (mSpp) {
        PicturePtr copy = CloneMBS(mSpp);
        // Without an overlay mask the overlay stays opaque.
        if (PicturePtr cm = copy ? copy->Mask(true) : nullptr; cm && mSpm) cm->DrawPicture(*mSpm, 0, 0);
        if (copy) mPic->DrawPicture(*copy, 0, 0);
    }

    ResizePicture();
}

void PicCC::ResizePicture() {
    if (!mPic) return;
    // Held for the whole layout: setMaximum and setValue below raise valueChanged, which would
    // otherwise call ResizePicture again from inside itself.
    mScrollSetting = true;

    // The sizes stay fractional: 333 pixels at 33.3 / 100 gives 110.889, and Compose gets the
    // whole part, 110.
    mWidth = mPic->Width() * mRatio;
    mHeight = mPic->Height() * mRatio;
    const int cw = mCv->width(), ch = mCv->height();

    // A lowered maximum lowers the value; the guard keeps that from re-entering.
    mHb->setMaximum(WholePart(std::max(0.0, mWidth - cw)));
    mVb->setMaximum(WholePart(std::max(0.0, mHeight - ch)));

    // A picture narrower than the canvas is centred: canvas 400 and picture 300 give mLeft -50, so
    // it is drawn at x 50. A wider picture takes the bar value as its offset.
    mLeft = -std::max(0.0, (cw - mWidth) / 2);
    if (mHb->maximum() != 0)
        mLeft = mHb->value();
    else
        mHb->setValue(0);
    mTop = -std::max(0.0, (ch - mHeight) / 2);
    if (mVb->maximum() != 0)
        mTop = mVb->value();
    else
        mVb->setValue(0);

    // A canvas-sized display picture; the previous buffer is reused when the
    // size is unchanged and nothing else holds it.
    QImage dic;
    if (mDic && mDic->Image().size() == QSize(cw, ch)) {
        dic = std::move(mDic->MutableImage());
        if (!dic.isDetached()) dic = QImage();
    }
    // A zero-sized canvas leaves dic null, and mDic then holds an empty picture that cv_Paint
    // draws as nothing.
    if (dic.isNull() && cw > 0 && ch > 0) dic = QImage(cw, ch, QImage::Format_RGB32);
    if (!dic.isNull()) {
        const int w = WholePart(mWidth), h = WholePart(mHeight);
        // A bar value of 40 makes x -40, so the picture's column 40 lands at canvas column 0.
        DisplayCompose::Compose(dic, MakeBackdrop(cw), DrawableSource(w, h), WholePart(-mLeft), WholePart(-mTop), w, h);
    }
    mDic = std::make_shared<Picture>(std::move(dic));

    DrawPicture();
    mScrollSetting = false;
}

// The full composite is drawn unless the target is at most a quarter of it. For a 1000-pixel-wide
// picture, ratio 0.25 gives w 250, and 1000 > 1000 is false, so the reduced copy is used. Ratio
// 0.5 gives 2000 > 1000, so the full picture is used. The qint64 products cannot overflow.
QImage PicCC::DrawableSource(int w, int h) {
    const QImage full = mPic->Composite();
    // At a quarter size and below, a scroll step would read scattered source
    // pixels; a small reduced copy made with the same sampling draws the same
    // pixels and reads them in order.
    if (w <= 0 || h <= 0 || qint64(w) * 4 > full.width() || qint64(h) * 4 > full.height()) return full;
    // The cache is keyed by the working picture's identity and the size, and ColorPicture clears
    // the key for each new working picture.
    if (mReducedOf != mPic || mReduced.size() != QSize(w, h)) {
        mReduced = DisplayCompose::Reduced(full, w, h);
        // When the reduction fails, the key stays empty, so the next call tries again and
        // meanwhile the full picture is drawn.
        mReducedOf = mReduced.isNull() ? nullptr : mPic;
    }
    return mReduced.isNull() ? full : mReduced;
}

Backdrop PicCC::MakeBackdrop(int width) const {
    switch (mBackType) {
    case 0:
        return Backdrop::Checkerboard(width);
    case 1:
        return Backdrop::Plain(mBackBlankColor.rgb(), width);
    case 2:
        return Backdrop::Plain(mBackColor.rgb(), width);
    default:
        return Backdrop::Plain(qRgb(255, 255, 255), width);  // an unknown type draws no background
    }
}

// mDic exists after any ResizePicture that had a working picture. Before that, the bars are reset
// to 0..0.
void PicCC::DrawPicture() {
    if (!mDic) {
        mVb->setValue(0);
        mVb->setMaximum(0);
        mHb->setValue(0);
        mHb->setMaximum(0);
    }
    mCv->update();
}

// Before any display picture, the canvas is filled with #AAAAAA.
void PicCC::cv_Paint(QPainter& g) {
    if (mDic) {
        g.drawImage(0, 0, mDic->Image());
        return;
    }
    DrawPicture();
    g.fillRect(mCv->rect(), QColor(0xAA, 0xAA, 0xAA));
}

void PicCC::ChangeColor(bool r, bool g, bool b, bool gray) {
    mRGB[0] = r ? 1.0 : 0.0;
    mRGB[1] = g ? 1.0 : 0.0;
    mRGB[2] = b ? 1.0 : 0.0;
    mGray = gray;
    ColorPicture();
}

void PicCC::SetRatio(double ratio) {
    mRatio = ratio;
    ResizePicture();
}

int PicCC::OrgWidth() const { return mOrg ? mOrg->Width() : 0; }

int PicCC::OrgHeight() const { return mOrg ? mOrg->Height() : 0; }

PicturePtr PicCC::ClonePicture() const { return CloneMBS(mOrg); }

// The cut-out comes from mOrg, before any filter. Size 4 at (10, 10) reads the source square (8,
// 8, 4, 4). Size 7.9 is cut down to 7, while the centring uses 7.9 / 2.
PicturePtr PicCC::PickUpPicture(double x, double y, double size) const {
    const int s = WholePart(size);
    if (s < 1 || !mOrg) return nullptr;
    PicturePtr out = Picture::Create(s, s, 24);
    if (!out) return nullptr;
    out->DrawPicture(*mOrg, 0, 0, s, s, WholePart(x - size / 2), WholePart(y - size / 2), s, s);
    return out;
}

// ---- Interaction ----

void PicCC::RatioUpDown(bool up) {
    const double current = Ratio();
    if (mRatioList.empty()) return;
    const size_t last = mRatioList.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        // Exact equality works because menu percentages go through LeadingNumber and / 100 just as
        // ZoomList's entries do. At the last entry, up picks that same entry again, and SetRatio
        // still lays out.
        if (mRatioList[i] == current) {
            const size_t target = up ? std::min(i + 1, last) : (i == 0 ? 0 : i - 1);
            SetRatio(mRatioList[target]);
            return;
        }
    }
}

std::unique_ptr<QMenu> PicCC::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>();
    menu->addAction(kZoomIn());
    menu->addAction(kZoomOut());
    menu->addSeparator();
    // Each submenu's items carry their percentage as text, and ChooseMenuItem parses that text
    // back into a ratio.
    QMenu* upMenu = menu->addMenu(LocalizedText(QStringLiteral("Localize.kUpPar"), QStringLiteral("Up %")));
    for (const char* t : {"100%", "120%", "150%", "200%", "300%", "400%"}) upMenu->addAction(QString::fromLatin1(t));
    QMenu* downMenu =
        menu->addMenu(LocalizedText(QStringLiteral("Localize.kDownPar"), QStringLiteral("Down %")));
    for (const char* t : {"100%", "66.7%", "50%", "33.3%", "25%", "12.5%"})
        downMenu->addAction(QString::fromLatin1(t));
    return menu;
}

// Any other text loses its first '%' and its leading number is divided by 100: "150%" gives 1.5.
// Text with no leading number gives ratio 0.
void PicCC::ChooseMenuItem(const QString& text) {
    if (text.compare(kZoomIn(), Qt::CaseInsensitive) == 0) {
        RatioUpDown(true);
    } else if (text.compare(kZoomOut(), Qt::CaseInsensitive) == 0) {
        RatioUpDown(false);
    } else {
        QString rest = text;
        const qsizetype pct = rest.indexOf(u'%');
        if (pct >= 0) rest.remove(pct, 1);
        SetRatio(LeadingNumber(rest) / 100);
    }
}

// exec runs a nested event loop until an item is chosen or the menu is dismissed, and it returns
// nil on dismissal.
QAction* PicCC::PopUpMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

bool PicCC::cv_MouseDown(int, int, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                         const QPoint& globalPos) {
    // Right click, or Ctrl with a left click. Any other press returns false, and PicCanvas then
    // ignores the event.
    const bool contextual =
        button == Qt::RightButton || (button == Qt::LeftButton && (modifiers & Qt::ControlModifier));
    if (!contextual) return false;
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    if (QAction* chosen = PopUpMenu(*menu, globalPos)) {
        const QString text = chosen->text();
        ChooseMenuItem(text);
    }
    return true;
}

// Only user moves get through. ResizePicture then reads the new value as the offset.
void PicCC::vb_ValueChanged() {
    if (!mScrollSetting) ResizePicture();
}

void PicCC::hb_ValueChanged() {
    if (!mScrollSetting) ResizePicture();
}

// Nothing is laid out before the first display picture exists.
void PicCC::Event_Resized() {
    if (mDic) ResizePicture();
}

void PicCC::Event_Resizing() { Event_Resized(); }

// Each bar's new value is clamped to 0..maximum, so value 10 with delta -60 gives 0. The bars are
// set under the guard and laid out once afterwards. The result is always true, so the wheel is
// consumed even at the ends.
bool PicCC::Event_MouseWheel(int, int, int deltaX, int deltaY) {
    mScrollSetting = true;
    if (deltaX != 0)
        mHb->setValue(WholePart(std::min(std::max(0.0, double(mHb->value()) + deltaX), double(mHb->maximum()))));
    if (deltaY != 0)
        mVb->setValue(WholePart(std::min(std::max(0.0, double(mVb->value()) + deltaY), double(mVb->maximum()))));
    mScrollSetting = false;
    if (deltaX != 0 || deltaY != 0) ResizePicture();
    return true;
}

// The picture spans canvas columns -mLeft up to the canvas edge or its zoomed end, both included.
// At ratio 2 with mLeft 100, x 50 maps to 75. When centred with mLeft -50, x 40 maps to -1.
double PicCC::GetMousePosX(int x) const {
    const int right = WholePart(std::min(double(mCv->width()), -mLeft + mWidth));
    if (x >= -mLeft && x <= right) return (x + mLeft) / mRatio;
    return -1;
}

double PicCC::GetMousePosY(int y) const {
    const int bottom = WholePart(std::min(double(mCv->height()), -mTop + mHeight));
    if (y >= -mTop && y <= bottom) return (y + mTop) / mRatio;
    return -1;
}

void PicCC::Event_MouseMove(int x, int y) {
    const double px = GetMousePosX(x);
    const double py = GetMousePosY(y);
    if (px != mPrevMousePosX || py != mPrevMousePosY) {
        if (!mOrg) return;
        // Refills mOrgSF from mOrg if it is empty.
        if (!mOrgSF) mOrgSF = mOrg;
        // The pixel is read only when something listens for MousePosition.
        if (isSignalConnected(QMetaMethod::fromSignal(&PicCC::MousePosition))) {
            // Outside the picture, px is -1, so -1 coordinates are sent with an invalid colour.
            const int ix = WholePart(px), iy = WholePart(py);
            // Only pixels inside the picture are read; elsewhere the colour is invalid.
            QColor colour;
            if (ix >= 0 && iy >= 0 && ix < mOrgSF->Width() && iy < mOrgSF->Height())
                colour = QColor::fromRgb(mOrgSF->Pixel(ix, iy));
            emit MousePosition(ix, iy, colour);
        }
    }
    mPrevMousePosX = WholePart(px);
    mPrevMousePosY = WholePart(py);
}

// ---- Qt events ----

void PicCC::resizeEvent(QResizeEvent*) {
    PlaceChildren();
    Event_Resized();
}

void PicCC::wheelEvent(QWheelEvent* event) {
    // Pixel deltas where the device gives them; a wheel notch (120) scrolls
    // 60 pixels of the zoomed picture. Positive deltas scroll down and right.
    QPoint delta = event->pixelDelta();
    if (delta.isNull()) delta = event->angleDelta() / 2;
    const QPoint p = event->position().toPoint();
    if (Event_MouseWheel(p.x(), p.y(), -delta.x(), -delta.y()))
        event->accept();
    else
        event->ignore();
}

// This handles moves over the view itself, outside the canvas. The canvas sits at (0, 0), so its
// own forwarded coordinates match these.
void PicCC::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Event_MouseMove(p.x(), p.y());
}
