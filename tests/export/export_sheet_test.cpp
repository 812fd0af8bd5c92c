// The export sheet: its layout, and batch exports in modes 0 to 2 with the
// names they give, the numbered names that keep both files, names that would
// leave the folder, the failure report, the progress bar and the current row.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <filesystem>
#include <fstream>
#include <map>

#include "EntryFixtures.h"
#include "../entrylist/ExportTestDialogs.h"
#include "TestApp.h"
#include "entrylist/MyIPAListBox.h"
#include "export/Window2.h"
#include "platform/PrivateTemp.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Name -> bytes of the files in a folder (not recursive).
std::map<std::string, std::string> Files(const FolderItem& folder) {
    // A std::map keeps the files sorted by name. Subfolders are recorded as "<folder>" so they are
    // listed without being read.
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator(folder.Path()))
        out[e.path().filename().string()] = e.is_directory() ? std::string("<folder>") : ReadFile(e.path());
    return out;
}

// Keys come out in byte order, so upper-case names come first: "Icon.png" sorts before
// "iTunesArtwork.jpg".
std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
    std::vector<std::string> out;
    for (auto& [k, v] : files) out.push_back(k);
    return out;
}

// Declared first so the application exists before window and lb are built.
struct AppFirst {
    AppFirst() { EnsureTestApp(); }
};

class ExportSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lb.CreatePackageFolders("Sheetipa"));
        lb.DeleteConvertFiles(false);
        out = PrivateTemp::MakeUniqueFolder("sheet-out");
        ASSERT_TRUE(out);
        // Counts every Change signal and reloads the current row's picture, as the main window
        // does. CurrentRowIsShownAgainAfterTheExport relies on this count and on the reloaded
        // state.
        QObject::connect(&lb, &MyIPAListBox::Change, [this] {
            ++changes;
            lb.GetIPAPicture(lb.CurrentRow());  // what the main window does
        });
    }
    void TearDown() override {
        lb.DeleteConvertFiles(true);
        if (out) out->DeleteTree();
    }

    int Add(const QString& name, std::string bytes) {
        // Every row's path lies under "Payload/A.app/"; the type is the text after the last dot.
        return lb.AddEntryRow(name, name.section('.', -1), "0", "0", "", "Payload/A.app/" + name, std::move(bytes));
    }
    // One row of each kind.
    void AddEveryKind() {
        // The artwork copy is written before its row is added, so row 0 has its scratch copy.
        // ArtworkWithoutItsCopy deletes that copy to reach the other path.
        ASSERT_TRUE(lb.WriteArtworkCopy(jpg));
        Add("iTunesArtwork", jpg);                                       // 0
        Add("photo.jpg", jpg);                                           // 1
        Add("Icon.png", entryfix::EncodeCgBI(entryfix::AlphaImage()));   // 2
        Add("Info.plist", entryfix::BinaryPlist("CFBundleName", "A"));   // 3
        Add("iTunesMetadata.plist", "<plist/>");                         // 4
        Add("readme.txt", "text");                                       // 5
        Add("broken.png", "no png");                                     // 6
        Add("tap.caf", "caf bytes");                                     // 7
        Add("scan.tif", tif);                                            // 8
    }
    // A null folder means out.
    ExportFailures Export(int mode, FolderItemPtr folder = nullptr) {
        return Window2::Instance()->ExportAll(&lb, &window, folder ? folder : out, mode);
    }

    AppFirst app;
    QWidget window;
    MyIPAListBox lb{&window};
    FolderItemPtr out;
    int changes = 0;
    // Encoded once per test, then compared byte for byte with the exported files.
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    const std::string tif = entryfix::Encode(entryfix::TwoBandImage(), "tiff");
};

TEST_F(ExportSheet, SheetLayout) {
    QPointer<Window2> sheet = Window2::Instance();
    // Instance keeps returning this sheet until an export finishes, as the progress test shows.
    EXPECT_EQ(Window2::Instance(), sheet.data());  // one at most
    EXPECT_EQ(sheet->size(), QSize(320, 100));
    EXPECT_EQ(sheet->windowFlags() & Qt::WindowType_Mask, Qt::Sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->minimumSize(), QSize(64, 64));
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(sheet->ExportPB()->geometry(), QRect(10, 60, 300, 20));
    EXPECT_EQ(sheet->ExportPB()->maximum(), 0);
    EXPECT_EQ(sheet->nameST()->geometry(), QRect(10, 40, 300, 20));
    EXPECT_EQ(sheet->nameST()->text(), "Export...");
    EXPECT_EQ(sheet->nameST()->font().pointSize(), 11);
    EXPECT_FALSE(sheet->nameST()->font().bold());
    EXPECT_EQ(sheet->exST()->geometry(), QRect(10, 14, 300, 20));
    EXPECT_EQ(sheet->exST()->text(), "Exporting...");
    EXPECT_EQ(sheet->exST()->font().pointSize(), 12);
    EXPECT_TRUE(sheet->exST()->font().bold());
    EXPECT_EQ(sheet->ExportPB()->objectName(), "ExportPB");

    // Anchored left and right: the controls grow with the sheet.
    sheet->show();
    // Widening by 100 should take the 300-wide controls to 400. sendPostedEvents delivers the
    // pending resize before the widths are measured.
    sheet->resize(420, 100);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sheet->ExportPB()->width(), 400);
    EXPECT_EQ(sheet->exST()->width(), 400);
    sheet->close();
}

// Nine rows give five files. Both plists, readme.txt and broken.png write nothing and add no
// failure. The artwork gains ".jpg" because its copy is a JPEG.
TEST_F(ExportSheet, ModeZeroWritesEachEntryInItsForm) {
    AddEveryKind();
    ExportFailures failures = Export(0);
    EXPECT_TRUE(failures.IsEmpty()) << failures.Message().toStdString();
    auto files = Files(*out);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"Icon.png", "iTunesArtwork.jpg", "photo.jpg", "scan.tif", "tap.caf"}));
    EXPECT_EQ(files["iTunesArtwork.jpg"], jpg);
    EXPECT_EQ(files["photo.jpg"], jpg);
    EXPECT_EQ(files["scan.tif"], tif);
    EXPECT_EQ(files["tap.caf"], "caf bytes");
    // The iPhone-optimised PNG is written as a standard PNG with its transparency.
    QImage icon = QImage::fromData(QByteArray::fromStdString(files["Icon.png"]), "PNG");
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(qAlpha(icon.pixel(1, 0)), 0);
}

// Mode 7 gives the same five files as mode 0.
TEST_F(ExportSheet, AnyOtherModeTakesEveryRow) {
    AddEveryKind();
    Export(7);
    EXPECT_EQ(Files(*out).size(), 5u);
}

// Rows 1, 3 and 7 are checked. Info.plist writes nothing, so only two files come out.
TEST_F(ExportSheet, ModeOneTakesTheCheckedRows) {
    AddEveryKind();
    lb.SetChecked(1, true);
    lb.SetChecked(3, true);  // Info.plist: nothing
    lb.SetChecked(7, true);
    Export(1);
    EXPECT_EQ(Names(Files(*out)), (std::vector<std::string>{"photo.jpg", "tap.caf"}));
}

// Only the selection counts here. Row 1 is checked but not selected and is skipped; row 4 is
// metadata and writes nothing.
TEST_F(ExportSheet, ModeTwoTakesTheSelectedRows) {
    AddEveryKind();
    lb.SetChecked(1, true);  // checked but not selected
    lb.Row(2)->setSelected(true);
    lb.Row(8)->setSelected(true);
    lb.Row(4)->setSelected(true);  // metadata: nothing
    Export(2);
    EXPECT_EQ(Names(Files(*out)), (std::vector<std::string>{"Icon.png", "scan.tif"}));
}

// With its copy deleted, the artwork row is encoded as PNG under its bare row name, with no
// extension added.
TEST_F(ExportSheet, ArtworkWithoutItsCopyIsWrittenAsPngUnderTheRowName) {
    ASSERT_TRUE(lb.WriteArtworkCopy(jpg));
    ASSERT_TRUE(lb.mArtWrkFile->Delete());
    Add("iTunesArtwork", jpg);
    Export(0);
    auto files = Files(*out);
    ASSERT_EQ(Names(files), std::vector<std::string>{"iTunesArtwork"});
    EXPECT_EQ(files["iTunesArtwork"].substr(0, 4), "\x89PNG");
}

// The first of each pair of equal names keeps the plain name and the later one gets " (2)". A file
// already in the folder also pushes the new one to " (2)".
TEST_F(ExportSheet, SameNamesAndExistingFilesAreKeptUnderNumberedNames) {
    QImage red(2, 2, QImage::Format_RGB32), blue(2, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const std::string redPng = entryfix::Encode(red, "png"), bluePng = entryfix::Encode(blue, "png");
    // The special reader decodes these, so they are written encoded anew; the
    // JPEG-in-PNG rows keep their bytes and show which row went where.
    const std::string a = entryfix::Encode(entryfix::TwoBandImage(8, 8), "jpg");
    const std::string b = entryfix::Encode(entryfix::TwoBandImage(10, 10), "jpg");
    Add("Icon.png", a);
    Add("Icon.png", b);
    Add("photo.jpg", jpg);
    Add("tap.caf", "first");
    Add("tap.caf", "second");
    ASSERT_TRUE(out->Child("photo.jpg")->WriteAll("the user's own file"));

    EXPECT_TRUE(Export(0).IsEmpty());
    auto files = Files(*out);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"Icon (2).png", "Icon.png", "photo (2).jpg", "photo.jpg",
                                                      "tap (2).caf", "tap.caf"}));
    EXPECT_EQ(files["Icon.png"], a);
    EXPECT_EQ(files["Icon (2).png"], b);
    EXPECT_EQ(files["photo.jpg"], "the user's own file");
    EXPECT_EQ(files["photo (2).jpg"], jpg);
    EXPECT_EQ(files["tap.caf"], "first");
    EXPECT_EQ(files["tap (2).caf"], "second");

    // A second export into the same folder replaces nothing either.
    EXPECT_TRUE(Export(0).IsEmpty());
    // Six files from the first run plus five new ones make 11. Each new file takes the next free
    // number: the icons become (3) and (4), and the second photo becomes (3).
    files = Files(*out);
    EXPECT_EQ(files.size(), 11u);
    EXPECT_EQ(files["Icon (3).png"], a);
    EXPECT_EQ(files["Icon (4).png"], b);
}

// Neither "../escape.jpg" nor "sub/inner.jpg" is written. Since out holds only "chosen", nothing
// reached the folder above either.
TEST_F(ExportSheet, NamesThatWouldLeaveTheFolderAreSkippedAndReported) {
    FolderItemPtr inner = out->Child("chosen");
    ASSERT_TRUE(inner->CreateAsFolder());
    Add("../escape.jpg", jpg);
    Add("sub/inner.jpg", jpg);
    Add("photo.jpg", jpg);
    ExportFailures failures = Export(0, inner);
    EXPECT_EQ(Names(Files(*inner)), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(Names(Files(*out)), std::vector<std::string>{"chosen"});
    ASSERT_EQ(failures.Count(), 2);
    EXPECT_EQ(failures.Items()[0].name, "../escape.jpg");
    EXPECT_EQ(failures.Items()[0].reason, ExportFailures::kUnsafeName());
}

// The folder is missing, so rows 0, 1, 2, 7 and 8 each fail and are reported in row order under
// their output names. The artwork fails as kNotCopied, while the photo fails as kNotWritten.
TEST_F(ExportSheet, WritesThatFailAreAllReportedTogether) {
    AddEveryKind();
    ExportFailures failures = Export(0, out->Child("not-there"));
    ASSERT_EQ(failures.Count(), 5);
    QStringList names;
    for (const auto& f : failures.Items()) names << f.name;
    EXPECT_EQ(names, (QStringList{"iTunesArtwork.jpg", "photo.jpg", "Icon.png", "tap.caf", "scan.tif"}));
    EXPECT_EQ(failures.Items()[1].reason, ExportFailures::kNotWritten());
    EXPECT_EQ(failures.Items()[0].reason, ExportFailures::kNotCopied());
}

// The value 0 is filtered out so that a reset is not counted as a step. One step per row,
// including rows that write nothing, gives 1 to 9, and the maximum equals the row count of 9.
TEST_F(ExportSheet, ProgressAdvancesOncePerRowAndTheSheetShowsOverTheWindow) {
    AddEveryKind();
    QPointer<Window2> sheet = Window2::Instance();
    std::vector<int> values;
    bool shownOverWindow = true;
    QObject::connect(sheet->ExportPB(), &QProgressBar::valueChanged, [&](int v) {
        if (v > 0) values.push_back(v);
        shownOverWindow = shownOverWindow && sheet->isVisible() && sheet->parentWidget() == &window;
    });
    sheet->ExportAll(&lb, &window, out, 0);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(shownOverWindow);
    ASSERT_TRUE(sheet);  // goes only when events run
    EXPECT_EQ(sheet->ExportPB()->maximum(), 9);
    EXPECT_EQ(sheet->ExportPB()->value(), 9);
    EXPECT_EQ(sheet->nameST()->text(), "scan.tif");  // the last name written
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_NE(Window2::Instance(), sheet.data());  // the next export makes a new sheet
}

// With no rows, the sheet still opens and closes, and nothing is written.
TEST_F(ExportSheet, EmptyListOpensAndClosesTheSheetAndWritesNothing) {
    QPointer<Window2> sheet = Window2::Instance();
    EXPECT_TRUE(sheet->ExportAll(&lb, &window, out, 0).IsEmpty());
    EXPECT_EQ(out->Count(), 0);
    EXPECT_FALSE(sheet->isVisible());
}

// The export emits exactly one Change. The handler reloads row 5, which restores mPicType and
// mFixRawData from readme.txt.
TEST_F(ExportSheet, CurrentRowIsShownAgainAfterTheExport) {
    AddEveryKind();
    lb.SetCurrentRow(5);  // readme.txt
    ASSERT_EQ(lb.mFixRawData, "text");
    const int before = changes;
    Export(0);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(lb.CurrentRow(), 5);
    EXPECT_EQ(lb.mPicType, 6);
    EXPECT_EQ(lb.mFixRawData, "text");
    EXPECT_EQ(lb.mFixPic, nullptr);
}

// With no current row, the export leaves the selection alone and clears the picture, mask and raw
// data.
TEST_F(ExportSheet, WithoutACurrentRowTheSelectionStaysAndTheStateIsCleared) {
    AddEveryKind();
    lb.setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    lb.Row(1)->setSelected(true);
    lb.Row(2)->setSelected(true);
    ASSERT_EQ(lb.CurrentRow(), -1);
    Export(2);
    EXPECT_TRUE(lb.IsRowSelected(1));
    EXPECT_TRUE(lb.IsRowSelected(2));
    EXPECT_EQ(lb.mFixPic, nullptr);
    EXPECT_EQ(lb.mFixMsk, nullptr);
    EXPECT_TRUE(lb.mFixRawData.empty());
}

// AttachTo hooks the list's menu commands to the sheet. ExportTestDialogs supplies the folder and
// records each failure report instead of showing it.
TEST_F(ExportSheet, AttachedListRunsItsBatchCommandsOnTheSheet) {
    AddEveryKind();
    auto dialogs = std::make_shared<ExportTestDialogs>();
    lb.mDialogs = dialogs;
    Window2::AttachTo(&lb, &window);
    dialogs->folderAnswer = out;
    lb.SetChecked(1, true);
    EXPECT_TRUE(lb.RunMenuHandler("FileExportChecked"));
    EXPECT_EQ(Names(Files(*out)), std::vector<std::string>{"photo.jpg"});
    EXPECT_TRUE(dialogs->reports.empty());

    // Every writable row fails in the missing folder, yet all five failures arrive in a single
    // report.
    dialogs->folderAnswer = out->Child("gone");
    lb.RunMenuHandler("FileExportAll");
    ASSERT_EQ(dialogs->reports.size(), 1u);  // one message for the whole export
    EXPECT_EQ(dialogs->reports[0].Count(), 5);
}

}  // namespace
