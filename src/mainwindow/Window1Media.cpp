// The sound and movie pane: the player with the row's scratch file, an empty
// player that looks the same whatever was shown before, or a note saying why
// there is nothing to play.
#include "mainwindow/Window1.h"

#include "entrylist/MyIPAListBox.h"
#include "platform/LocalizedText.h"
#include "preview/PicCC.h"
#include "ui/MoviePlayer.h"

#include <QLabel>

#include <algorithm>

QString Window1::kMediaNotWritten() {
    return LocalizedText(QStringLiteral("Window1.kMediaNotWritten"),
                         QStringLiteral("This sound or movie could not be written to a scratch file."));
}

QString Window1::kMediaUnavailable() {
    return LocalizedText(QStringLiteral("Window1.kMediaUnavailable"),
                         QStringLiteral("Sounds and movies cannot be played: the media module is missing."));
}

void Window1::ShowMedia() {
    QString note;
    const FolderItemPtr& file = mPlb->mFixPicFile;
    if (!file || file->NativePath().empty() || mPlb->mFixPicFileFailed) {
        note = kMediaNotWritten();
    } else if (!MoviePlayer::MediaAvailable()) {
        note = kMediaUnavailable();
    } else if (file->Exists() && mItmMP->Load(*file)) {
        mInfoST->setText(QStringLiteral("W: %1 / H: %2").arg(mItmMP->NaturalWidth()).arg(mItmMP->NaturalHeight()));
    }
    if (!note.isEmpty()) {
        mItmMP->hide();
        mMediaNoteST->setText(note);
        mMediaNoteST->show();
        mMediaNoteST->raise();
    }
    SetMoviePlayerPos();
    if (!note.isEmpty()) DrawSoundImage();
}

// A player without a movie: only its controller bar, a sound's width,
// centred in the preview area and without the sound picture.
void Window1::PlaceEmptyPlayer() {
    if (mItmMP->isHidden()) return;
    const QRect area = mPngcc->geometry();
    const int w = 160, h = MoviePlayer::kControllerHeight;
    mItmMP->setGeometry(area.left() + std::max(0, area.width() - w) / 2,
                        area.top() + std::max(0, area.height() - h) / 2, w, h);
    DrawSoundImage();
}
