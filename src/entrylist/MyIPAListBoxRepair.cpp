// The alternative PNG decoding through an outside repair program: the entry's
// bytes are written to PackageOrgFolder, the program writes a repaired file
// into PackageTempFolder, red and blue of that file are exchanged, and the
// file is read as a picture. Nothing in the program calls this path, and
// nothing is run while MyGlobal::gFixPngAppPath is empty.
#include "entrylist/MyIPAListBox.h"

#include <QProcess>
#include <QStringList>

#include "kit/MyGlobal.h"
#include "kit/PictureDecoders.h"
#include "kit/PngFileMBS.h"

namespace {

// Runs the repair program on its two paths, each a separate argument (no
// shell ever sees them), and waits for it; a program that does not end in
// kRepairTimeoutMs is killed.
void RunRepairProgram(const FolderItem& unrepaired, const FolderItem& repaired) {
    const std::string& program = MyGlobal::gFixPngAppPath;
    if (program.empty()) return;
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments({QString::fromStdString(UnixpathMBS(unrepaired)),
                          QString::fromStdString(UnixpathMBS(repaired))});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) return;
    if (!process.waitForFinished(MyIPAListBox::kRepairTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace

void MyIPAListBox::RepairPngRow(EntryRow& r, const QString& name, bool pictureWhenPngHasNone) {
    if (r.mDecoded) return;
    if (!mOpfFolder || !mIpfFolder) return;
    const std::string plain = name.toStdString();
    FolderItemPtr repaired = mOpfFolder->Child(plain);
    if (!repaired) return;  // not a plain name: nothing is written for it

    if (!repaired->Exists()) {
        FolderItemPtr unrepaired = mIpfFolder->Child(plain);
        if (!unrepaired) return;
        if (!unrepaired->Exists()) unrepaired->WriteAll(r.mBytes);
        if (unrepaired->Exists()) RunRepairProgram(*unrepaired, *repaired);
        if (repaired->Exists()) FlipForFile(repaired);
    }
    if (!repaired->Exists()) return;  // tried again on the next call

    mFixPicFile = repaired;
    if (PictureWithMaskPtr o = OpenAsPNGMBS(*repaired, 0.0, false)) {
        mFixPic = CloneMBS(o->Pict);
        mFixMsk = CloneMBS(o->Mask);
        if (!mFixPic && pictureWhenPngHasNone) mFixPic = OpenAsPicture(*repaired);
    } else {
        mFixPic = OpenAsPicture(*repaired);
    }
    r.mDecoded = true;
    r.mPic = mFixPic;
    r.mMsk = mFixMsk;
    r.mFile = mFixPicFile;
}

PicturePtr MyIPAListBox::GetIPAPictureX(int row) {
    mFixPic = nullptr;
    mFixMsk = nullptr;
    mFixPicFile = nullptr;
    EntryRow* r = Row(row);
    if (!r) return nullptr;
    const QString name = r->text(0);

    // The same name tests as GetIPAPicture; only these three kinds are handled here.
    switch (EntryKindOf(name)) {
    case EntryKind::Artwork:
        mPicType = kPicJPEG;
        mFixPic = JPEGStringToPictureMBS(r->mBytes, true);
        mFixPicFile = mArtWrkFile;
        break;
    case EntryKind::PNG:
        mPicType = kPicPNG;
        RepairPngRow(*r, name, false);
        mFixPic = r->mPic;
        mFixMsk = r->mMsk;
        mFixPicFile = r->mFile;
        break;
    case EntryKind::Metadata:
        mPicType = kPicMetadata;
        break;
    default:
        break;
    }
    return mFixPic;
}

PicturePtr MyIPAListBox::GetIPAPictureXX(int row) {
    mPicType = kPicPNG;
    EntryRow* r = Row(row);
    if (!r) return mFixPic;
    RepairPngRow(*r, r->text(0), true);
    mFixPic = r->mPic;
    mFixMsk = r->mMsk;
    mFixPicFile = r->mFile;
    mFixRawData = r->Kept();
    return mFixPic;
}

void MyIPAListBox::FlipForFile(const FolderItemPtr& file) {
    if (!file) return;
    PictureWithMaskPtr o = OpenAsPNGMBS(*file, 0.0, false);
    PicturePtr picture = o ? o->Pict : OpenAsPicture(*file);
    if (!picture || picture->IsGrey()) return;
    QImage& img = picture->MutableImage();
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qBlue(p), qGreen(p), qRed(p), qAlpha(p));
        }
    }
    SaveAsPNGMBS(*file, picture, o ? o->Mask : nullptr, 0.0);
}
