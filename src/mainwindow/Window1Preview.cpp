// What the window shows when a row becomes current, and its view and
// background buttons.
#include "mainwindow/Window1.h"

#include "app/ExceptionTrap.h"
#include "app/Localize.h"
#include "entrylist/MyIPAListBox.h"
#include "mainwindow/PaneText.h"
#include "preview/PicCC.h"
#include "ui/MoviePlayer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Values of the list's mPicType that get a pane of their own; every other kind is shown in the
// picture view.
constexpr int kMetadata = 2, kPlist = 5, kText = 6, kMedia = 7;
}

void Window1::ShowPane(int picType) {
    const bool lb = picType == kMetadata, ef = picType == kPlist || picType == kText, mp = picType == kMedia;
    // A pane not yet built is built only when it is the one to show; while it is still a
    // placeholder there is nothing to hide.
    if (lb || mItmLb) MetadataPane()->setVisible(lb);
    if (ef || mItmEF) TextPane()->setVisible(ef);
    mItmMP->setVisible(mp);
    mPngcc->setVisible(!lb && !ef && !mp);
    // ShowMedia shows the note again when a sound or movie cannot be played.
    mMediaNoteST->hide();
}

void Window1::plb_Change() {
    // Raised from inside the list's selection handling: nothing may escape into
    // it. A failure (out of memory) is reported once and the pane is left blank.
    if (ExceptionTrap::Run("showing an entry", [this] { ShowCurrentEntry(); })) return;
    // This point is reached only when the trap returned false, which is the failure case. The
    // picture, the text and the size line are then blanked, and anything thrown while blanking is
    // swallowed so that nothing reaches the list.
    try {
        mPngcc->SetPicture(nullptr, nullptr, nullptr);
        if (mItmEF) mItmEF->clear();
        mInfoST->clear();
    } catch (...) {
    }
}

void Window1::ShowCurrentEntry() {
    const int row = mPlb->CurrentRow();
    if (row < 0) return;
    const PicturePtr pic = mPlb->GetIPAPicture(row);
    ShowPane(mPlb->mPicType);
    // The pane is chosen first and the player emptied, so an earlier movie never stays loaded
    // under a new row.
    mItmMP->Clear();

    if (pic) {
        // View 0 shows the picture with its mask, view 1 the picture alone, and view 2 the mask
        // alone. When a row has no mask, view 2 shows an all-black picture of the same size.
        switch (mPlb->mViewType) {
        case 0:
            mPngcc->SetPicture(pic, nullptr, mPlb->mFixMsk);
            break;
        case 1:
            mPngcc->SetPicture(pic, nullptr, nullptr);
            break;
        case 2:
            if (mPlb->mFixMsk) {
                mPngcc->SetPicture(mPlb->mFixMsk, nullptr, nullptr);
            } else if (PicturePtr black = Picture::Create(pic->Width(), pic->Height(), 24)) {
                black->FillRect(0, 0, pic->Width(), pic->Height(), Qt::black);
                mPngcc->SetPicture(black, nullptr, nullptr);
            }
            break;
        default:
            break;
        }
        // For example, a 57 by 57 icon reads "W: 57 / H: 57".
        mInfoST->setText(QStringLiteral("W: %1 / H: %2").arg(pic->Width()).arg(pic->Height()));
        return;
    }

    mPngcc->SetPicture(nullptr, nullptr, nullptr);
    mInfoST->setText(QString());
    const int kind = mPlb->mPicType;
    if (kind == kPlist || kind == kText) {
        // Shown from the row's bytes, not copied; a huge text only in part.
        TextPane()->setPlainText(PaneText::ForPane(mPlb->mFixRawData.str()));
    } else if (kind == kMedia) {
        ShowMedia();
    }
}

void Window1::viewBB_Action(int index) {
    for (int i = 0; i < 3; ++i) {
        mViewBB[size_t(i)]->setChecked(i == index);
        mViewBB[size_t(i)]->repaint();
        if (i == index) mPlb->mViewType = i;
    }
    // Selecting the current row again shows the entry once more under the new mViewType.
    mPlb->SetCurrentRow(mPlb->CurrentRow());
}

void Window1::BackTypeBB_Action(int row) {
    if (row == 0) mBackTypeBB->setText(Localize::kChecker());
    if (row == 1) mBackTypeBB->setText(Localize::kBlank());
    if (row == 2) {
        const QColor chosen = mColorPicker ? mColorPicker(mPngcc->mBackColor, Localize::kSelectBackgroundcolor())
                                           : QColor();
        // A cancelled or invalid colour leaves the button text, the colour and mBackType
        // unchanged. Without mColorPicker, row 2 does nothing.
        if (!chosen.isValid()) return;
        mPngcc->mBackColor = chosen;
        mBackTypeBB->setText(Localize::kColorT());
    }
    mPngcc->mBackType = row;
    mPngcc->ResizePicture();
}

void Window1::plb_DoubleClick() {
    // A double click plays only when the player is showing and holds a movie.
    if (!mItmMP->isHidden() && mItmMP->HasMovie()) mItmMP->Play();
}
