// The whole listing path on arbitrary bytes taken as a package file: the
// archive walk, the rows as the main window fills them (metadata record and
// artwork icon included), then every row decoded and copied in every view
// mode. Scratch files go to a private folder of this run.
#include "entrylist/MyIPAListBox.h"
#include "kit/MyGlobal.h"
#include "kit/PictureDecoders.h"
#include "package/PackageListing.h"
#include "package/ipaIconModule.h"
#include "package/ipaInfoClass.h"
#include "platform/PrivateTemp.h"

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

FolderItemPtr gScratch;
FolderItemPtr gFile;
// One list for all runs, emptied between them, as a window's list is filled once.
MyIPAListBox* gList = nullptr;

void RemoveScratch() {
    if (gScratch) gScratch->DeleteTree();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    gScratch = PrivateTemp::MakeUniqueFolder("listing-fuzz");
    if (!gScratch) std::abort();
    gFile = gScratch->Child("input.ipa");
    MyGlobal::SetScratchFolderForTesting(gScratch->Child("decoding"));
    if (!gScratch->Child("decoding")->CreateAsFolder()) std::abort();
    // Headers declaring huge pictures are refused early, so the time goes to parsing.
    SetPixelLimitForTesting(qint64(1) << 22);
    gList = new MyIPAListBox();
    if (!gList->CreatePackageFolders("inputipa")) std::abort();
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(gFile->NativePath().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // Small bounds: the walk's own limits are tested elsewhere.
    PackageListing listing = ReadPackageListing(*gFile, std::uint64_t(8) << 20, std::uint64_t(32) << 20);

    MyIPAListBox& lb = *gList;
    lb.DeleteConvertFiles(false);
    lb.RemoveAllRows();
    lb.mArtWrkFile = nullptr;
    for (ListedEntry& e : listing.entries)
        lb.AddEntryRow(QString::fromUtf8(e.name.lastPart), QString::fromUtf8(e.name.extension),
                       QString::number(e.bytes.size()), QString::number(e.compressedSize), QString(),
                       QString::fromUtf8(e.storedPath), std::move(e.bytes));
    if (listing.metadataRow >= 0)
        if (EntryRow* row = lb.Row(listing.metadataRow)) {
            ipaInfoClass info(gFile);
            info.SetInfo(row->mBytes);
        }
    if (listing.artworkRow >= 0)
        if (EntryRow* row = lb.Row(listing.artworkRow))
            if (PicturePtr pic = JPEGStringToPictureMBS(row->mBytes, true)) {
                (void)ipaIconModule::MakeAppIconFromPicture(pic, true, 128, 128);
                lb.WriteArtworkCopy(row->mBytes);
            }

    for (std::int32_t view = 0; view < 3; ++view) {
        lb.mViewType = view;
        for (int r = 0; r < lb.RowCount(); ++r) {
            PicturePtr pic = lb.GetIPAPicture(r);
            if (pic != lb.mFixPic) std::abort();
            if (pic && (pic->Width() <= 0 || pic->Height() <= 0)) std::abort();
            (void)lb.CopyPicture();
        }
    }
    return 0;
}
