// Menu enabling, the copy and Export One of the entry list.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <fstream>

#include "EntryFixtures.h"
#include "TestApp.h"
#include "ExportTestDialogs.h"
#include "app/MenuItems.h"
#include "entrylist/MyIPAListBox.h"
#include "kit/PictureDecoders.h"
#include "platform/PrivateTemp.h"
#include "plist/BplistClass.h"

namespace fs = std::filesystem;

namespace {

// Tests the entry list's menu commands: which items are enabled, Edit Copy onto the clipboard for
// each view type, Export One through the save dialog, and the batch exports through the folder
// dialog. The fixture builds an MyIPAListBox with its package folders and a private output folder,
// and installs ExportTestDialogs as mDialogs so every dialog answers at once and records what it
// was asked. Commands work on the current entry's state (mFixPic, mFixMsk, mFixRawData,
// mFixPicFile), so tests make a row current the way the window does, or set that state by hand,
// before running a command. Write failures reach the dialogs' ReportFailures and are counted in
// reports; ReadFile reads back whole files as bytes.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct AppFirst {
    AppFirst() { EnsureTestApp(); }
};

class ListCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lb.CreatePackageFolders("Cmdipa"));
        // Starts from an empty scratch folder; with false the folder itself is kept, while
        // TearDown passes true.
        lb.DeleteConvertFiles(false);
        // A unique folder per test, so exports from one test never meet another's files.
        out = PrivateTemp::MakeUniqueFolder("export-out");
        ASSERT_TRUE(out);
        // The list's own dialogs are replaced, so SaveFile, SelectFolder and ReportFailures are
        // answered and recorded without a window.
        dialogs = std::make_shared<ExportTestDialogs>();
        lb.mDialogs = dialogs;
    }
    void TearDown() override {
        lb.DeleteConvertFiles(true);
        // Guarded because SetUp can stop at its ASSERT before out is set.
        if (out) out->DeleteTree();
    }

    // The type column is the text after the last dot, e.g. "photo.jpg" gives "jpg", and a name
    // without a dot gives the whole name; the size column is the byte count, and the path is under
    // Payload/Demo.app/.
    int Add(const QString& name, std::string bytes) {
        return lb.AddEntryRow(name, name.section('.', -1), QString::number(bytes.size()), "0", "",
                              "Payload/Demo.app/" + name, std::move(bytes));
    }
    // Makes row current as the window does: set it, then decode it.
    void MakeCurrent(int row) {
        lb.SetCurrentRow(row);
        lb.GetIPAPicture(row);
    }
    // A missing action counts as disabled.
    bool Enabled(QAction* a) const { return a && a->isEnabled(); }

    // Declared before lb: members are built in declaration order, so the application exists before
    // the list widget.
    AppFirst app;
    MyIPAListBox lb;
    FolderItemPtr out;
    std::shared_ptr<ExportTestDialogs> dialogs;
};

// ---------------------------------------------------------------- enabling

TEST_F(ListCommands, HandlersAreRegisteredUnderTheItemNames) {
    // Each command the list answers is looked up by the menu item's name; FileClose belongs to no
    // list handler.
    for (const char* name : {"EditCopy", "FileExport", "FileExportAll", "FileExportChecked",
                             "FileExportSelected", "FileExportSelectedasm4a"})
        EXPECT_TRUE(lb.HasMenuHandler(name)) << name;
    EXPECT_FALSE(lb.HasMenuHandler("FileClose"));
}

TEST_F(ListCommands, EmptyListDisablesEveryItem) {
    // Every item is switched on first, so a pass that left any item untouched would fail the
    // checks below.
    for (QAction* a : {FileExport(), FileExportAll(), EditCopy(), FileExportChecked(), FileExportSelected()})
        a->setEnabled(true);
    lb.Event_EnableMenuItems();
    EXPECT_FALSE(Enabled(FileExport()));
    EXPECT_FALSE(Enabled(FileExportAll()));
    EXPECT_FALSE(Enabled(EditCopy()));
    EXPECT_FALSE(Enabled(FileExportChecked()));
    EXPECT_FALSE(Enabled(FileExportSelected()));
}

// checked and selected are counts of rows from the top; current asks for row 0 as the focused row;
// picture asks for a decoded picture in mFixPic.
struct EnableCase {
    int checked;
    int selected;
    bool current;
    bool picture;
};

class ListEnabling : public ListCommands, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(ListEnabling, ItemsFollowTheRowsAndThePicture) {
    const EnableCase c = GetParam();
    // Four rows, so counts of up to three fit with a row to spare.
    for (int i = 0; i < 4; ++i) Add(QString("row%1.txt").arg(i), "x");
    for (int i = 0; i < c.checked; ++i) lb.SetChecked(i, true);
    if (c.current) lb.SetCurrentRow(0);
    if (c.selected >= 1) {
        if (!c.current) lb.setCurrentItem(nullptr);
        for (int i = 0; i < c.selected; ++i) lb.Row(i)->setSelected(true);
    }
    if (!c.current) {
        // Selected rows without a focused current row, or nothing at all.
        lb.setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
    // Set directly instead of decoded: Edit Copy follows only whether a picture is held, not the
    // row kind.
    lb.mFixPic = c.picture ? Picture::Create(2, 2) : nullptr;

    lb.Event_EnableMenuItems();
    // Export One follows the current row alone, whatever is checked or selected.
    EXPECT_EQ(Enabled(FileExport()), lb.CurrentRow() >= 0);
    EXPECT_EQ(Enabled(FileExport()), c.current);
    // Export All only needs rows; the empty-list test shows it off without them.
    EXPECT_TRUE(Enabled(FileExportAll()));
    EXPECT_EQ(Enabled(EditCopy()), c.picture);
    // One checked or one selected row is not enough; these two items need two or more.
    EXPECT_EQ(Enabled(FileExportChecked()), c.checked >= 2);
    EXPECT_EQ(Enabled(FileExportSelected()), c.selected >= 2);
}

// The cases mix counts with and without a current row and picture, e.g. {1, 2, false, true}: two
// selected rows but no current one, so Export Selected and Copy are on while Export One is off.
INSTANTIATE_TEST_SUITE_P(Counts, ListEnabling,
                         ::testing::Values(EnableCase{0, 0, false, false}, EnableCase{1, 0, false, true},
                                           EnableCase{2, 0, false, false}, EnableCase{3, 0, false, false},
                                           EnableCase{0, 1, true, true}, EnableCase{2, 1, true, false},
                                           EnableCase{0, 2, true, false}, EnableCase{1, 2, false, true},
                                           EnableCase{0, 3, true, false}));

// ---------------------------------------------------------------- copy

class ListCopy : public ListCommands {
protected:
    // 3x3: stored colour red everywhere but the opaque blue centre; the four
    // corners transparent in the mask, the edges opaque.
    void SetUpPicture(bool withMask) {
        PicturePtr pic = Picture::Create(3, 3);
        pic->FillRect(0, 0, 3, 3, QColor(255, 0, 0));
        pic->SetPixel(1, 1, qRgb(0, 0, 255));
        lb.mFixPic = pic;
        if (withMask) {
            // An 8-bit mask where black is opaque and white transparent; the edge pixel at 128 is
            // about half transparent.
            PicturePtr m = Picture::Create(3, 3, 8);
            m->FillRect(0, 0, 3, 3, QColor(0, 0, 0));
            for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) m->SetPixel(x, y, qRgb(255, 255, 255));
            m->SetPixel(1, 0, qRgb(128, 128, 128));
            lb.mFixMsk = m;
        }
    }
    QImage Copied() {
        // Cleared first, so an image left on the clipboard by an earlier test cannot pass for this
        // copy.
        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(lb._EditCopy_Action());
        return QGuiApplication::clipboard()->image();
    }
};

TEST_F(ListCopy, ViewZeroCompositesOnWhite) {
    SetUpPicture(true);
    lb.mViewType = 0;
    // View 0 composites the picture through its mask onto white and copies no alpha.
    QImage img = Copied();
    ASSERT_EQ(img.size(), QSize(3, 3));
    EXPECT_FALSE(img.hasAlphaChannel());
    EXPECT_EQ(img.pixel(0, 0) & 0xffffff, 0xffffffu);  // transparent corner: white
    EXPECT_EQ(img.pixel(2, 2) & 0xffffff, 0xffffffu);
    EXPECT_EQ(img.pixel(1, 1) & 0xffffff, 0x0000ffu);  // opaque centre
    EXPECT_EQ(img.pixel(0, 1) & 0xffffff, 0xff0000u);  // opaque edge
    // Mask 128 leaves the red about half covered, so on white green and blue come out near 255 −
    // 127 = 128 while red stays 255.
    const QRgb half = img.pixel(1, 0);                 // half-transparent red on white
    EXPECT_EQ(qRed(half), 255);
    EXPECT_NEAR(qGreen(half), 128, 3);
}

TEST_F(ListCopy, ViewZeroWithoutMaskIsThePictureUnchanged) {
    // With no mask every pixel counts as opaque, so the composite equals the stored picture.
    SetUpPicture(false);
    lb.mViewType = 0;
    QImage img = Copied();
    EXPECT_EQ(img.pixel(0, 0) & 0xffffff, 0xff0000u);
    EXPECT_EQ(img.pixel(1, 1) & 0xffffff, 0x0000ffu);
}

TEST_F(ListCopy, ViewOneGivesTheStoredColours) {
    // View 1 shows stored colours: the transparent corner and the half-transparent edge both read
    // back red.
    SetUpPicture(true);
    lb.mViewType = 1;
    QImage img = Copied();
    ASSERT_EQ(img.size(), QSize(3, 3));
    EXPECT_EQ(img.pixel(0, 0) & 0xffffff, 0xff0000u);
    EXPECT_EQ(img.pixel(1, 0) & 0xffffff, 0xff0000u);
    EXPECT_EQ(img.pixel(1, 1) & 0xffffff, 0x0000ffu);
}

TEST_F(ListCopy, ViewOneIgnoresAMaskThePictureCarries) {
    SetUpPicture(false);
    // A mask attached to the picture itself, separate from mFixMsk, still does not change what
    // view 1 copies.
    PicturePtr own = Picture::Create(3, 3, 8);  // all transparent
    lb.mFixPic->SetMask(own);
    lb.mViewType = 1;
    QImage img = Copied();
    EXPECT_EQ(img.pixel(0, 0) & 0xffffff, 0xff0000u);
}

TEST_F(ListCopy, ViewTwoGivesTheMaskOrBlack) {
    SetUpPicture(true);
    // View 2 copies the mask: white corner, black centre, and 128 on the edge.
    lb.mViewType = 2;
    QImage img = Copied();
    EXPECT_EQ(img.pixel(0, 0) & 0xffffff, 0xffffffu);
    EXPECT_EQ(img.pixel(1, 1) & 0xffffff, 0x000000u);
    EXPECT_EQ(qRed(img.pixel(1, 0)), 128);

    // Without a mask, view 2 copies an all-black image of the picture's size.
    lb.mFixMsk = nullptr;
    img = Copied();
    ASSERT_EQ(img.size(), QSize(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(img.pixel(x, y) & 0xffffff, 0u);
}

TEST_F(ListCopy, JpegRowInViewTwoCopiesBlack) {
    // JPEG rows decode without a mask, so view 2 gives black at the picture's 8x6 size.
    const int r = Add("photo.jpg", entryfix::Encode(entryfix::TwoBandImage(8, 6), "jpg"));
    MakeCurrent(r);
    lb.mViewType = 2;
    QImage img = Copied();
    ASSERT_EQ(img.size(), QSize(8, 6));
    EXPECT_EQ(img.pixel(4, 1) & 0xffffff, 0u);
}

TEST_F(ListCopy, NoPictureCopiesNothing) {
    QGuiApplication::clipboard()->setText("before");
    lb.mFixPic = nullptr;
    // With no picture the action still reports handled and leaves the clipboard as it was.
    EXPECT_TRUE(lb._EditCopy_Action());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

// ---------------------------------------------------------------- Export One

TEST_F(ListCommands, ExportOneOfAJpegWritesItsBytesUnderPngf) {
    // A JPEG row keeps its entry bytes, so Export One writes them unchanged, not re-encoded; the
    // dialog is offered the "pngf" type and the row's name.
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    MakeCurrent(Add("photo.jpg", jpg));
    dialogs->saveAnswer = out->Child("photo.jpg");
    EXPECT_TRUE(lb._FileExport_Action());
    EXPECT_EQ(dialogs->savedTypeName, "pngf");
    EXPECT_EQ(dialogs->savedDefaultName, "photo.jpg");
    EXPECT_EQ(ReadFile(out->Child("photo.jpg")->Path()), jpg);
    EXPECT_TRUE(dialogs->reports.empty());
}

TEST_F(ListCommands, ExportOneOfADamagedJpegStillWritesItsBytes) {
    // The bytes are kept even when decoding fails, so a damaged JPEG is still exported as it was
    // stored.
    MakeCurrent(Add("broken.jpg", "not a jpeg"));
    dialogs->saveAnswer = out->Child("broken.jpg");
    lb._FileExport_Action();
    EXPECT_EQ(ReadFile(out->Child("broken.jpg")->Path()), "not a jpeg");
}

// An iPhone PNG keeps no bytes (mFixRawData empty), so the export encodes a new standard PNG from
// the picture and its mask: the PNG signature, no CgBI chunk, alpha within 1 of the source after
// the 8-bit mask round trip, and opaque pixels exact.
TEST_F(ListCommands, ExportOneOfAnIPhonePngWritesAStandardPngWithTheMaskAsAlpha) {
    const QImage src = entryfix::AlphaImage();
    const std::string cgbi = entryfix::EncodeCgBI(src);
    MakeCurrent(Add("Icon.png", cgbi));
    ASSERT_NE(lb.mFixMsk, nullptr);
    ASSERT_TRUE(lb.mFixRawData.empty());
    dialogs->saveAnswer = out->Child("Icon.png");
    lb._FileExport_Action();
    const std::string written = ReadFile(out->Child("Icon.png")->Path());
    ASSERT_GT(written.size(), 8u);
    EXPECT_EQ(written.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(written.find("CgBI"), std::string::npos);
    QImage back = QImage::fromData(QByteArray(written.data(), qsizetype(written.size())), "PNG")
                      .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.size(), src.size());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            EXPECT_NEAR(qAlpha(back.pixel(x, y)), qAlpha(src.pixel(x, y)), 1) << x << "," << y;
            if (qAlpha(src.pixel(x, y)) == 255) {
                EXPECT_EQ(back.pixel(x, y), src.pixel(x, y));
            }
        }
}

TEST_F(ListCommands, ExportOneOfAPngOnlyTheChainReadWritesItsBytes) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    // JPEG bytes under a .png name decode only through the fallback chain, which keeps the bytes,
    // so they are written under the .png name.
    MakeCurrent(Add("fake.png", jpg));
    dialogs->saveAnswer = out->Child("fake.png");
    lb._FileExport_Action();
    EXPECT_EQ(ReadFile(out->Child("fake.png")->Path()), jpg);
}

TEST_F(ListCommands, ExportOneOfATiffWritesItsBytes) {
    // Skipped here if the TIFF encoder gave nothing; a decoded TIFF keeps its bytes and is written
    // as stored.
    const std::string tif = entryfix::Encode(entryfix::TwoBandImage(), "tiff");
    ASSERT_FALSE(tif.empty());
    MakeCurrent(Add("scan.tif", tif));
    dialogs->saveAnswer = out->Child("scan.tif");
    lb._FileExport_Action();
    EXPECT_EQ(dialogs->savedTypeName, "pngf");
    EXPECT_EQ(ReadFile(out->Child("scan.tif")->Path()), tif);
}

TEST_F(ListCommands, ExportOneOfTheMetadataWritesItsBytesOrNothingWhenCancelled) {
    const std::string meta = "<?xml version=\"1.0\"?><plist><dict/></plist>";
    MakeCurrent(Add("iTunesMetadata.plist", meta));
    // Type 2 is the metadata row, which decoding leaves without kept bytes.
    ASSERT_EQ(lb.mPicType, 2);
    // A nil answer is the cancel: the command still returns true and the output folder stays
    // empty.
    dialogs->saveAnswer = nullptr;
    EXPECT_TRUE(lb._FileExport_Action());
    EXPECT_EQ(dialogs->savedTypeName, "plist");
    EXPECT_EQ(dialogs->savedDefaultName, "iTunesMetadata.plist");
    EXPECT_EQ(out->Count(), 0);

    // Once a file is given, the entry's own bytes are written, though decoding this row kept none.
    dialogs->saveAnswer = out->Child("meta.plist");
    lb._FileExport_Action();
    EXPECT_EQ(ReadFile(out->Child("meta.plist")->Path()), meta);
}

TEST_F(ListCommands, ExportOneOfTheArtworkCopiesTheJpegNotTheIcon) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    // WriteArtworkCopy writes the JPEG that mArtWrkFile points at; Export One copies that file,
    // offering "jpgf" and the name with ".jpg" added.
    ASSERT_TRUE(lb.WriteArtworkCopy(jpg));
    MakeCurrent(Add("iTunesArtwork", jpg));
    dialogs->saveAnswer = out->Child("art.jpg");
    lb._FileExport_Action();
    EXPECT_EQ(dialogs->savedDefaultName, "iTunesArtwork.jpg");
    EXPECT_EQ(dialogs->savedTypeName, "jpgf");
    EXPECT_EQ(ReadFile(out->Child("art.jpg")->Path()), jpg);
}

TEST_F(ListCommands, ExportOneOfTheArtworkWithoutItsCopyEncodesAPng) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    ASSERT_TRUE(lb.WriteArtworkCopy(jpg));
    // With its copy deleted, the artwork falls back to encoding the decoded picture as PNG, under
    // "pngf" and the bare name; the picture is 16 wide.
    ASSERT_TRUE(lb.mArtWrkFile->Delete());
    MakeCurrent(Add("iTunesArtwork", jpg));
    dialogs->saveAnswer = out->Child("iTunesArtwork");
    lb._FileExport_Action();
    EXPECT_EQ(dialogs->savedTypeName, "pngf");
    EXPECT_EQ(dialogs->savedDefaultName, "iTunesArtwork");
    const std::string written = ReadFile(out->Child("iTunesArtwork")->Path());
    EXPECT_EQ(written.substr(0, 4), "\x89PNG");
    PicturePtr back = PNGStringToPictureMBS(written, 0.0, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Width(), 16);
}

TEST_F(ListCommands, ExportOneOfASoundCopiesItsScratchFile) {
    const std::string bytes("caff\0\1some sound", 16);
    MakeCurrent(Add("tap.caf", bytes));
    // A sound is exported by copying the scratch file that decoding wrote.
    ASSERT_NE(lb.mFixPicFile, nullptr);
    dialogs->saveAnswer = out->Child("tap.caf");
    lb._FileExport_Action();
    EXPECT_EQ(dialogs->savedDefaultName, "tap.caf");
    EXPECT_EQ(dialogs->savedTypeName, "");  // no program file type matches .caf
    EXPECT_EQ(ReadFile(out->Child("tap.caf")->Path()), bytes);
}

TEST_F(ListCommands, ExportOneOfInfoPlistAndTextWritesTheirText) {
    // A binary Info.plist is written as its text without reference numbers; plain text is written
    // byte for byte.
    const std::string plist = entryfix::BinaryPlist("CFBundleName", "Demo");
    MakeCurrent(Add("Info.plist", plist));
    dialogs->saveAnswer = out->Child("Info.plist");
    lb._FileExport_Action();
    EXPECT_EQ(dialogs->savedTypeName, "pngf");
    BplistClass reader(plist);
    reader.mNumbering = false;
    EXPECT_EQ(ReadFile(out->Child("Info.plist")->Path()), reader.GetText());
    EXPECT_NE(reader.GetText().find("Demo"), std::string::npos);

    MakeCurrent(Add("readme.txt", "hello \xe3\x81\x82"));
    dialogs->saveAnswer = out->Child("readme.txt");
    lb._FileExport_Action();
    EXPECT_EQ(ReadFile(out->Child("readme.txt")->Path()), "hello \xe3\x81\x82");
}

TEST_F(ListCommands, ExportOneWritesNothingForEntriesWithoutPictureOrBytes) {
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"Info.plist", "<?xml version=\"1.0\"?><plist><dict/></plist>"},
                 {"broken.png", "not a png"},
                 {"broken.tif", "II*\0garbage"},
                 {"empty.txt", ""}};
    // None of these keeps a picture or bytes (XML Info.plist gives empty text, a broken PNG or
    // TIFF keeps nothing, the text is empty), so no file is made and no failure reported.
    for (auto& c : cases) {
        MakeCurrent(Add(c.name, c.bytes));
        dialogs->saveAnswer = out->Child(c.name);
        const int before = dialogs->saveCalls;
        lb._FileExport_Action();
        EXPECT_EQ(dialogs->saveCalls, before + 1) << c.name;  // the dialog is shown all the same
        EXPECT_FALSE(out->Child(c.name)->Exists()) << c.name;
    }
    EXPECT_TRUE(dialogs->reports.empty());
}

TEST_F(ListCommands, ExportOneReplacesAFileTheDialogAgreedToReplace) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    // The test dialog returning an existing file stands for agreeing to replace it; the old
    // contents are overwritten.
    ASSERT_TRUE(out->Child("photo.jpg")->WriteAll("old"));
    MakeCurrent(Add("photo.jpg", jpg));
    dialogs->saveAnswer = out->Child("photo.jpg");
    lb._FileExport_Action();
    EXPECT_EQ(ReadFile(out->Child("photo.jpg")->Path()), jpg);
}

TEST_F(ListCommands, ExportOneThatCannotWriteSaysSoOnce) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    MakeCurrent(Add("photo.jpg", jpg));
    // A file inside a folder that does not exist cannot be written: one report holding one item,
    // named after the entry, and a message naming it.
    dialogs->saveAnswer = out->Child("missing-folder")->Child("photo.jpg");
    lb._FileExport_Action();
    ASSERT_EQ(dialogs->reports.size(), 1u);
    ASSERT_EQ(dialogs->reports[0].Count(), 1);
    EXPECT_EQ(dialogs->reports[0].Items()[0].name, "photo.jpg");
    EXPECT_TRUE(dialogs->reports[0].Message().contains("photo.jpg"));

    // A failed copy of a scratch file, and a failed metadata write, likewise.
    MakeCurrent(Add("tap.caf", "sound"));
    // A failed scratch-file copy and a failed metadata write each add one more report.
    dialogs->saveAnswer = out->Child("missing-folder")->Child("tap.caf");
    lb._FileExport_Action();
    ASSERT_EQ(dialogs->reports.size(), 2u);
    EXPECT_EQ(dialogs->reports[1].Items()[0].name, "tap.caf");
    MakeCurrent(Add("iTunesMetadata.plist", "meta"));
    dialogs->saveAnswer = out->Child("missing-folder")->Child("m.plist");
    lb._FileExport_Action();
    EXPECT_EQ(dialogs->reports.size(), 3u);
}

TEST_F(ListCommands, DoSavePngWithNothingToWriteCreatesNoFile) {
    lb.mFixPic = nullptr;
    lb.mFixMsk = nullptr;
    lb.mFixRawData.clear();
    FolderItemPtr f = out->Child("x.png");
    // With no picture, mask or kept bytes DoSavePNG reports Nothing and creates no file; with kept
    // bytes alone it writes them as they are.
    EXPECT_EQ(lb.DoSavePNG(f), MyIPAListBox::SaveResult::Nothing);
    EXPECT_FALSE(f->Exists());
    lb.mFixRawData = "kept";
    EXPECT_EQ(lb.DoSavePNG(f), MyIPAListBox::SaveResult::Written);
    EXPECT_EQ(ReadFile(f->Path()), "kept");
}

// ---------------------------------------------------------------- batch commands

TEST_F(ListCommands, BatchCommandsAskForAFolderThenExportWithTheirMode) {
    std::vector<int> modes;
    // The batch exporter is swapped for a recorder; each command asks for a folder and passes its
    // mode, 0 to 3 in the order of the calls.
    lb.mBatchExport = [&](MyIPAListBox& list, const FolderItemPtr& folder, std::int32_t mode) {
        EXPECT_EQ(&list, &lb);
        EXPECT_EQ(folder, out);
        modes.push_back(mode);
        return ExportFailures();
    };
    dialogs->folderAnswer = out;
    EXPECT_TRUE(lb.RunMenuHandler("FileExportAll"));
    EXPECT_TRUE(lb.RunMenuHandler("FileExportChecked"));
    EXPECT_TRUE(lb.RunMenuHandler("FileExportSelected"));
    EXPECT_TRUE(lb.RunMenuHandler("FileExportSelectedasm4a"));
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(dialogs->reports.empty());

    // A cancelled folder dialog is still counted (the fifth call) but runs no export.
    dialogs->folderAnswer = nullptr;  // cancelled
    EXPECT_TRUE(lb.RunMenuHandler("FileExportAll"));
    EXPECT_EQ(modes.size(), 4u);
    EXPECT_EQ(dialogs->folderCalls, 5);
}

TEST_F(ListCommands, BatchFailuresAreReportedOnceAtTheEnd) {
    // Failures from a whole batch reach the user as one report listing every name.
    lb.mBatchExport = [](MyIPAListBox&, const FolderItemPtr&, std::int32_t) {
        ExportFailures f;
        f.Add("a.png", ExportFailures::kNotWritten());
        f.Add("b.png", ExportFailures::kNotWritten());
        return f;
    };
    dialogs->folderAnswer = out;
    lb._FileExportAll_Action();
    ASSERT_EQ(dialogs->reports.size(), 1u);
    EXPECT_EQ(dialogs->reports[0].Count(), 2);
    const QString msg = dialogs->reports[0].Message();
    EXPECT_TRUE(msg.contains("a.png") && msg.contains("b.png"));
}

}  // namespace
