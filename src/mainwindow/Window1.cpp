/*
 * Builds the main window for a package: an entry list, a picture view with a splitter bar, labels,
 * view buttons and a background menu. Each is placed at fixed coordinates and recorded in mLocks
 * for Event_Resized. The metadata list and text pane are created on first request in place of
 * placeholder slots. The movie player is centred over the picture view, with a sound picture
 * painted above it when the movie has no picture size.
 */
#include "mainwindow/Window1.h"

#include "app/Localize.h"
#include "app/MenuBar1.h"
#include "entrylist/MyIPAListBox.h"
#include "export/Window2.h"
#include "ui/BackdropCanvas.h"
#include "mainwindow/RowShadeDelegate.h"
#include "mainwindow/Window1Content.h"
#include "package/AppPictures.h"
#include "preview/PicCC.h"
#include "ui/BandedScrollBarStyle.h"
#include "ui/MoviePlayer.h"
#include "ui/WindowSplitter.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

using L = ControlLocks;

// The layout's font sizes are points of 72 to the inch, one per pixel; Qt's
// points follow the screen's resolution (96 on most desktops) and would make
// every text a third larger than its control.
void SetFont(QWidget* w, int points, bool bold = false) {
    // Sets the pixel size to the point count: 11 points become 11 pixels, where Qt's points on a
    // 96-dpi screen would give about 15.
    QFont f = w->font();
    f.setPixelSize(points);
    f.setBold(bold);
    w->setFont(f);
}

// Labels are black on a filled background; multiLine labels wrap words and align to the top, and
// the others stay on one vertically centred line.
QLabel* MakeLabel(QWidget* parent, int points, bool bold, bool multiLine = false) {
    auto* l = new QLabel(parent);
    SetFont(l, points, bold);
    l->setAlignment(Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    l->setWordWrap(multiLine);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setAutoFillBackground(true);  // not transparent
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    return l;
}

QPushButton* MakeBevelButton(QWidget* parent, const QString& caption, int points) {
    auto* b = new QPushButton(caption, parent);
    SetFont(b, points);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

Window1::Window1() : MenuWindow(this) {
    // Layout: a titled document window with close and minimise buttons only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    mContent = new Window1Content(this, this);
    mContent->setMinimumSize(64, 64);
    mContent->setMaximumSize(32000, 32000);
    mContent->resize(kContentWidth, kContentHeight);
    // The locks record the content's starting size, so the first Event_Resized moves controls by
    // the difference from kContentWidth by kContentHeight.
    mLocks.SetSize(mContent->size());
    setCentralWidget(mContent);
    CreateControls();
    // The menu bar's extension button needs Qt's picture-reader plugins, which
    // start-up loads on a helper thread: the controls are built meanwhile.
    setMenuBar(MenuBar1::Instance()->NewMenuBarWidget(this));
    AddMenuHandlers();
    resize(kContentWidth, kContentHeight + menuBar()->sizeHint().height());
    // Opens a modal colour dialog parented to this window and returns its choice, an invalid
    // colour when cancelled.
    mColorPicker = [this](const QColor& initial, const QString& title) {
        return QColorDialog::getColor(initial, this, title);
    };
}

Window1::~Window1() = default;

QWidget* Window1::Content() const { return mContent; }

QPushButton* Window1::viewBB(int index) const {
    return index >= 0 && index < 3 ? mViewBB[size_t(index)] : nullptr;
}

void Window1::CreateControls() {
    QWidget* c = mContent;
    auto place = [this](QWidget* w, int x, int y, int width, int height, int edges) {
        w->setGeometry(x, y, width, height);
        mLocks.Add(w, edges);
    };

    mGlobalCommentST = MakeLabel(c, 11, false);
    place(mGlobalCommentST, 9, -54, 282, 20, L::Left | L::Top);
    mFileCountST = MakeLabel(c, 11, false);
    place(mFileCountST, 170, -54, 162, 20, L::Left | L::Top);

    mPlb = new MyIPAListBox(c);
    SetFont(mPlb, 11);
    // Locked top and bottom but not right, the list grows in height with the window and keeps its
    // 380-pixel width.
    place(mPlb, 0, 108, 380, 392, L::Left | L::Top | L::Bottom);
    mPlb->setHeaderLabels({Localize::kFileName(), Localize::kExt(), Localize::kUnzipSize(),
                           Localize::kZipSize(), QStringLiteral("Date/Time"),
                           QStringLiteral("Local Extrafield")});
    // Columns 4 and 5 get zero width and are hidden, leaving the four visible columns 170, 40, 78
    // and 78 wide.
    const int widths[] = {170, 40, 78, 78, 0, 0};
    for (int i = 0; i < 6; ++i) mPlb->setColumnWidth(i, widths[i]);
    mPlb->setColumnHidden(4, true);
    mPlb->setColumnHidden(5, true);
    mPlb->setItemDelegate(new RowShadeDelegate(mPlb, QColor(0xE5, 0xEE, 0xFE)));
    mPlb->verticalScrollBar()->setStyle(BandedScrollBarStyle::Instance());
    mPlb->mParent = this;  // plb_Open
    Window2::AttachTo(mPlb, this);  // the batch exports run on the export sheet
    connect(mPlb, &MyIPAListBox::Change, this, &Window1::plb_Change);
    connect(mPlb, &QTreeWidget::itemDoubleClicked, this, [this] { plb_DoubleClick(); });

    mPngcc = new PicCC(c);
    mPngcc->vb()->setStyle(BandedScrollBarStyle::Instance());
    // Locked to all four edges, the picture view takes every pixel the window gains in width and
    // height.
    place(mPngcc, 392, 0, 368, 520, L::Left | L::Top | L::Right | L::Bottom);
    mPngcc->setFocusPolicy(Qt::NoFocus);
    mPngcc->mBackColor = QColor(0xFC, 0xFC, 0xD8);
    mPngcc->mBackBlankColor = QColor(0xCC, 0xCC, 0xCC);

    mWsp = new WindowSplitter(c);
    // The 8-pixel bar fills the gap between the list (x 0 to 380) and the picture view (from x
    // 392).
    place(mWsp, 382, 0, 8, 520, L::Left | L::Top | L::Bottom);
    connect(mWsp, &WindowSplitter::SplitterMoved, this, [this] { SetMoviePlayerPos(); });

    mArtwrk = new BackdropCanvas(c);
    place(mArtwrk, 8, 8, kArtworkSide, kArtworkSide, L::Left | L::Top);

    mInfoST = MakeLabel(c, 10, true);
    place(mInfoST, 247, 504, 133, 16, L::Left | L::Bottom);

    const QString captions[] = {Localize::kPreview(), Localize::kImage(), Localize::kMask()};
    // Buttons go at x 0, 60 and 120, created from the last index down, with only index 0 checked
    // at start.
    for (int i = 2; i >= 0; --i) {
        auto* b = MakeBevelButton(c, captions[i], 11);
        b->setCheckable(true);
        b->setChecked(i == 0);
        b->setProperty("index", i);
        place(b, 60 * i, 500, 60, 20, L::Left | L::Bottom);
        connect(b, &QPushButton::clicked, this, [this, i] { viewBB_Action(i); });
        mViewBB[size_t(i)] = b;
    }

    mBackTypeBB = MakeBevelButton(c, Localize::kChecker(), 10);
    place(mBackTypeBB, 180, 500, 60, 20, L::Left | L::Bottom);
    BackTypeBB_Open();

    mItmLbSlot = new QWidget(c);
    // Placeholder for the metadata list until MetadataPane replaces it through TakePaneSlot.
    place(mItmLbSlot, 372, -76, 388, 42, L::Left | L::Top);

    mAppNameST = MakeLabel(c, 13, true);
    place(mAppNameST, 97, 4, 280, 20, L::Left | L::Top);
    mAppInfoST = MakeLabel(c, 10, true, true);
    place(mAppInfoST, 97, 22, 280, 80, L::Left | L::Top);

    mItmEFSlot = new QWidget(c);
    place(mItmEFSlot, 772, -76, 140, 42, L::Left | L::Top);

    mItmMP = new MoviePlayer(c);
    place(mItmMP, 938, -76, 100, 41, L::Left | L::Top);

    mMediaNoteST = MakeLabel(c, 12, false, true);
    // The media note gets the picture view's geometry and locks, so it covers the same area as the
    // picture view.
    place(mMediaNoteST, 392, 0, 368, 520, L::Left | L::Top | L::Right | L::Bottom);
    mMediaNoteST->setAlignment(Qt::AlignCenter);
    mMediaNoteST->setMargin(16);
    mMediaNoteST->setAutoFillBackground(false);  // on the dark preview background
    {
        QPalette pal = mMediaNoteST->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        mMediaNoteST->setPalette(pal);
    }
    mMediaNoteST->hide();

    // Open handlers: labels start empty; the three panes lie exactly over the
    // picture view and start hidden.
    for (QLabel* l : {mGlobalCommentST, mFileCountST, mInfoST, mAppNameST, mAppInfoST}) l->setText(QString());
    for (QWidget* pane : {mItmLbSlot, mItmEFSlot, static_cast<QWidget*>(mItmMP)}) {
        pane->setGeometry(mPngcc->geometry());
        pane->hide();
    }
    // Half the picture view's starting width, 184 pixels, later becomes the metadata list's key
    // column width.
    mKeyColumnWidth = mPngcc->width() / 2;

    // wsp_Open: what follows the bar.
    mWsp->AddControl(mGlobalCommentST, true);
    mWsp->AddControl(mFileCountST, true);
    mWsp->AddControl(mPlb, true);
    mWsp->AddControl(mInfoST, true);
    mWsp->AddControl(mPngcc, false);
    mWsp->AddControl(mItmLbSlot, false);
    mWsp->AddControl(mItmEFSlot, false);
    mWsp->AddControl(mItmMP, false);
    mWsp->AddControl(mMediaNoteST, false);
    mWsp->MinBeforeArea = 35;
    mWsp->MinAfterArea = 35;
    mWsp->CarbonLiveMove = true;

    // The icon, the name and information labels and the buttons stay put when
    // the bar moves left: the preview then covers them instead of showing them
    // as holes in the picture, and the bar stays on top where it crosses them.
    for (QWidget* w : {static_cast<QWidget*>(mPngcc), static_cast<QWidget*>(mItmMP), static_cast<QWidget*>(mWsp)})
        w->raise();
    mContent->KeepOutOfPreview(mPngcc, mWsp, {mArtwrk, mAppNameST, mAppInfoST, mViewBB[0], mViewBB[1], mViewBB[2],
                                              mBackTypeBB});
}

QTreeWidget* Window1::itmLb() const { return const_cast<Window1*>(this)->MetadataPane(); }

QPlainTextEdit* Window1::itmEF() const { return const_cast<Window1*>(this)->TextPane(); }

// The pane takes the slot's geometry, locks and place beside the splitter,
// and lies over the picture view, under the bar, as the slot did.
void Window1::TakePaneSlot(QWidget*& slot, QWidget* pane) {
    pane->setGeometry(slot->geometry());
    pane->hide();
    // The slot is replaced in the locks and the splitter before it is deleted, so neither keeps a
    // pointer to a deleted widget; the pane then follows resizes and bar moves as the slot did.
    mLocks.Replace(slot, pane);
    mWsp->ReplaceControl(slot, pane);
    pane->raise();
    mWsp->raise();
    delete slot;
    slot = nullptr;
}

QTreeWidget* Window1::MetadataPane() {
    if (mItmLb) return mItmLb;
    auto* lb = new QTreeWidget(mContent);
    SetFont(lb, 12);
    lb->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    lb->setRootIsDecorated(false);
    lb->setSelectionMode(QAbstractItemView::SingleSelection);
    lb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lb->header()->setSectionResizeMode(QHeaderView::Interactive);
    // With the last section stretching, the value column takes whatever width the key column
    // leaves.
    lb->header()->setStretchLastSection(true);
    lb->setItemDelegate(new RowShadeDelegate(lb, QColor(0xDD, 0xDD, 0xDD)));
    TakePaneSlot(mItmLbSlot, lb);
    lb->setColumnWidth(0, mKeyColumnWidth);
    mItmLb = lb;
    FillMetadataRows();
    return lb;
}

QPlainTextEdit* Window1::TextPane() {
    if (mItmEF) return mItmEF;
    auto* ef = new QPlainTextEdit(mContent);
    SetFont(ef, 11);
    ef->setReadOnly(true);
    ef->setLineWrapMode(QPlainTextEdit::NoWrap);
    ef->setTabChangesFocus(true);
    QPalette pal = ef->palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    ef->setPalette(pal);
    TakePaneSlot(mItmEFSlot, ef);
    mItmEF = ef;
    return ef;
}

void Window1::BackTypeBB_Open() {
    mBackTypeMenu = new QMenu(mBackTypeBB);
    const QString rows[] = {Localize::kChecker(), Localize::kBlank(), Localize::kColorT()};
    for (int i = 0; i < 3; ++i) {
        QAction* a = mBackTypeMenu->addAction(rows[i]);
        // The three entries call BackTypeBB_Action with 0 for checker, 1 for blank and 2 for
        // colour.
        connect(a, &QAction::triggered, this, [this, i] { BackTypeBB_Action(i); });
    }
    mBackTypeBB->setMenu(mBackTypeMenu);
}

void Window1::AddMenuHandlers() {
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void Window1::Event_EnableMenuItems() {
    if (QAction* item = FileClose()) item->setEnabled(true);
}

MenuHandlerOwner* Window1::MenuEntryList() const {
    // The entry list handles its own commands (copy, export).
    return dynamic_cast<MenuHandlerOwner*>(static_cast<QTreeWidget*>(mPlb));
}

bool Window1::_FileClose_Action() {
    close();
    return true;
}

void Window1::closeEvent(QCloseEvent* event) {
    // mClosed limits the cleanup to the first close event, even if more arrive.
    if (!mClosed) {
        mClosed = true;
        mItmMP->Clear();
        mPlb->DeleteConvertFiles(true);
    }
    // The close event is accepted even on repeat calls; WA_DeleteOnClose, set in the constructor,
    // then deletes the window.
    event->accept();
}

void Window1::Event_Resized() {
    // Moves the locked controls first, then re-centres a visible movie player over the picture
    // view's new geometry.
    mLocks.Apply(mContent->size());
    if (mItmMP && !mItmMP->isHidden()) SetMoviePlayerPos();
}

void Window1::SetMoviePlayerPos() {
    if (!mItmMP->HasMovie()) {
        PlaceEmptyPlayer();
        return;
    }
    const QRect area = mPngcc->geometry();
    const double L = area.left(), T = area.top(), W = area.width(), H = area.height();
    const PicturePtr sound = SoundImage160();
    const double S = sound ? sound->Height() : 160;
    int left = int(L), top = int(T);
    int w = mItmMP->width();
    const int h = mItmMP->height();
    if (mItmMP->NaturalWidth() == 0) w = 160;
    // With the preview at 392, 0, 368 by 520 and a 100 by 41 player with a natural height, left is
    // 392 + 134 = 526 and top is 239. A player wider or taller than the area keeps the area's left
    // or top.
    if (w < W) left = int(L + (W - w) / 2);
    if (mItmMP->NaturalHeight() != 0) {
        if (h < H) top = int(T + (H - h) / 2);
    } else {
        // With no natural height the player goes below the centre. For a 160-high sound picture
        // and an area height of 520, top is (520 + 160) / 2 = 340, which leaves room for the
        // picture Event_Paint draws just above.
        top = int(T + (H + S) / 2);
    }
    mItmMP->setGeometry(left, top, w, h);
    DrawSoundImage();
}

void Window1::DrawSoundImage() { mContent->update(); }

void Window1::Event_Paint(QPainter& painter) {
    // Nothing is painted unless the player or the media note is showing; then the picture view's
    // area is filled dark grey behind them.
    if (!mItmMP || (mItmMP->isHidden() && mMediaNoteST->isHidden())) return;
    painter.fillRect(mPngcc->geometry(), QColor(0x44, 0x44, 0x44));
    // The sound picture is drawn only for a movie with neither natural width nor natural height,
    // with its bottom at the player's top.
    if (mItmMP->HasMovie() && mItmMP->NaturalWidth() == 0 && mItmMP->NaturalHeight() == 0) {
        if (const PicturePtr sound = SoundImage160())
            painter.drawImage(mItmMP->x(), mItmMP->y() - sound->Height(), sound->Composite());
    }
}
