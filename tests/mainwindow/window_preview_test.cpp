/*
 * Tests what the preview side of the window shows for the current row: which of the picture,
 * table, text and player panes is visible for each entry kind, the view buttons, the background
 * menu, sorting, sound and movie placement, scratch-folder cleanup, batch export and row shading.
 * KindsPackage opens one package with an entry of each kind, and Visible asserts that exactly one
 * pane shows and names it. MovieBytes writes a small test movie and returns its bytes, or nothing
 * when encoding fails, in which case the movie test is skipped.
 */
#include "EntryFixtures.h"
#include "MainWindowTestEnv.h"
#include "TestMedia.h"

#include "entrylist/ExportDialogs.h"
#include "entrylist/MyIPAListBox.h"
#include "package/AppPictures.h"
#include "preview/PicCC.h"
#include "ui/MoviePlayer.h"
#include "ui/WindowSplitter.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace entryfix;

namespace {

// Returns an empty string when WriteTestMedia fails, which the caller treats as no video encoder.
std::string MovieBytes(int w, int h) {
    const auto path = MainWindowScratch() / "movie.mp4";
    TestMediaSpec spec;
    spec.format = "mp4";
    spec.videoCodec = "mpeg4";
    spec.audioCodec = "aac";
    spec.width = w;
    spec.height = h;
    std::string error;
    if (!WriteTestMedia(path.string(), spec, &error)) return {};
    return *FolderItem(path).ReadAll();
}

// Rows follow this entry order, 0 to 6, and the cases below index them by that order.
std::unique_ptr<Window1> KindsPackage() {
    return OpenPackage({
        {"Payload/A.app/Icon.png", Encode(AlphaImage(), "PNG")},
        {"iTunesMetadata.plist", MetadataXml({{"genre", "<string>Games</string>"}})},
        {"Payload/A.app/Info.plist", BinaryPlist("CFBundleName", "A")},
        {"Payload/A.app/notes.txt", "some text"},
        {"Payload/A.app/tap.wav", WavBytes()},
        {"Payload/A.app/photo.jpg", JpegBytes(30, 20)},
        {"Payload/A.app/broken.png", "not a picture"},
    });
}

enum Pane { kPicture, kTable, kText, kPlayer };

// Counts the non-hidden panes and expects exactly one, then names the first visible in the order
// table, text, player; with none visible the count check fails and kPicture is returned.
Pane Visible(const Window1& w) {
    EXPECT_EQ(int(!w.pngcc()->isHidden()) + int(!w.itmLb()->isHidden()) + int(!w.itmEF()->isHidden()) +
                  int(!w.itmMP()->isHidden()),
              1);
    if (!w.itmLb()->isHidden()) return kTable;
    if (!w.itmEF()->isHidden()) return kText;
    if (!w.itmMP()->isHidden()) return kPlayer;
    return kPicture;
}

}  // namespace

TEST(Window1Preview, PaneFollowsTheEntryKind) {
    auto w = KindsPackage();
    ASSERT_TRUE(w);
    MyIPAListBox& plb = *w->plb();
    struct Case {
        int row;
        Pane pane;
        const char* info;
    };
    // Row 1 is the metadata (table), row 2 the binary Info.plist shown as text, row 4 the sound
    // with size 0 by 0, and row 6 the broken PNG, which keeps the picture pane but reports no
    // size.
    const Case cases[] = {
        {0, kPicture, "W: 2 / H: 2"}, {1, kTable, ""},   {2, kText, ""},           {3, kText, ""},
        {4, kPlayer, "W: 0 / H: 0"},    {5, kPicture, "W: 30 / H: 20"}, {6, kPicture, ""},
    };
    for (const auto& c : cases) {
        plb.SetCurrentRow(c.row);
        EXPECT_EQ(Visible(*w), c.pane) << c.row;
        EXPECT_EQ(w->InfoST()->text(), c.info) << c.row;
    }
    plb.SetCurrentRow(3);
    EXPECT_EQ(w->itmEF()->toPlainText(), "some text");
    plb.SetCurrentRow(2);
    EXPECT_TRUE(w->itmEF()->toPlainText().contains("CFBundleName")) << w->itmEF()->toPlainText().toStdString();
    // The last row made current is 3, a text entry, so the text pane must still be the one shown.
    plb.SetCurrentRow(-1);  // no current row: every pane keeps what it shows
    EXPECT_EQ(Visible(*w), kText);
}

// View 2 shows the mask, or black when the picture has none; view 1 shows the picture itself; the
// buttons stay mutually exclusive.
TEST(Window1Preview, ViewButtonsShowPictureMaskOrBlack) {
    auto w = KindsPackage();
    MyIPAListBox& plb = *w->plb();
    plb.SetCurrentRow(5);  // a JPEG: no mask
    w->viewBB(2)->click();
    EXPECT_EQ(plb.mViewType, 2);
    EXPECT_TRUE(w->viewBB(2)->isChecked());
    EXPECT_FALSE(w->viewBB(0)->isChecked());
    ASSERT_TRUE(w->pngcc()->ClonePicture());
    // A JPEG has no mask, so view 2 paints black everywhere, here at (5, 5).
    EXPECT_EQ(w->pngcc()->ClonePicture()->Pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(w->InfoST()->text(), "W: 30 / H: 20");

    plb.SetCurrentRow(0);  // a PNG with a mask: view 2 shows the mask itself
    EXPECT_EQ(w->pngcc()->OrgWidth(), AlphaImage().width());
    EXPECT_EQ(w->pngcc()->ClonePicture()->Pixel(0, 0), plb.mFixMsk->Pixel(0, 0));
    w->viewBB(1)->click();
    EXPECT_EQ(plb.mViewType, 1);
    EXPECT_EQ(w->pngcc()->ClonePicture()->Pixel(0, 0), plb.mFixPic->Pixel(0, 0));
}

// Choosing the colour item opens the picker seeded with the current background colour; cancelling,
// which returns an invalid QColor, keeps the checker background and its label.
TEST(Window1Preview, BackgroundButton) {
    auto w = KindsPackage();
    QColor offered;
    w->mColorPicker = [&](const QColor& initial, const QString&) {
        offered = initial;
        return QColor();  // cancelled
    };
    w->BackTypeBB_Action(2);
    EXPECT_EQ(offered, QColor(0xFC, 0xFC, 0xD8));
    EXPECT_EQ(w->pngcc()->mBackType, 0);
    EXPECT_EQ(w->BackTypeBB()->text(), "Checker");

    // A valid colour switches to background type 2, stores the colour and relabels the button;
    // menu action 1 then selects the blank background.
    w->mColorPicker = [](const QColor&, const QString&) { return QColor(10, 20, 30); };
    w->BackTypeBB_Action(2);
    EXPECT_EQ(w->pngcc()->mBackType, 2);
    EXPECT_EQ(w->pngcc()->mBackColor, QColor(10, 20, 30));
    EXPECT_EQ(w->BackTypeBB()->text(), "Color...");
    w->BackTypeBB()->menu()->actions()[1]->trigger();
    EXPECT_EQ(w->pngcc()->mBackType, 1);
    EXPECT_EQ(w->BackTypeBB()->text(), "Blank");
}

// Sorting by the size column in ascending order gives 9, 10, 100 bytes, and each row keeps its own
// bytes.
TEST(Window1Preview, SortingBySizeKeepsRowsWhole) {
    auto w = OpenPackage({{"a.txt", std::string(10, 'a')}, {"b.txt", std::string(9, 'b')}, {"c.txt", std::string(100, 'c')}});
    MyIPAListBox& plb = *w->plb();
    plb.sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(plb.Cell(0, 0), "b.txt");
    EXPECT_EQ(plb.Cell(1, 0), "a.txt");
    EXPECT_EQ(plb.Cell(2, 0), "c.txt");
    EXPECT_EQ(plb.Row(0)->mBytes, std::string(9, 'b'));
}

// A sound row shows the 160-pixel player centred horizontally in the preview area, which starts at
// x 392 and is 368 wide: 392 + (368 - 160) / 2 = 496.
TEST(Window1Preview, SoundIsPlacedBelowTheCentreWithItsPicture) {
    auto w = KindsPackage();
    w->show();
    w->plb()->SetCurrentRow(4);
    MoviePlayer& mp = *w->itmMP();
    ASSERT_TRUE(mp.HasMovie());
    const PicturePtr sound = SoundImage160();
    ASSERT_TRUE(sound);
    const int S = sound->Height();
    EXPECT_EQ(mp.width(), 160);
    EXPECT_EQ(mp.x(), 392 + (368 - 160) / 2);
    // The player sits at (520 + S) / 2, half the sound picture's height below the middle of the
    // 520-pixel height, so the picture painted above it stays visible.
    EXPECT_EQ(mp.y(), (520 + S) / 2);
    EXPECT_FALSE(mp.IsPlaying());
    // Double-clicking the list starts playback; making another row current must stop the player
    // and release its movie.
    w->plb_DoubleClick();
    EXPECT_TRUE(mp.IsPlaying());
    w->plb()->SetCurrentRow(0);  // another row stops the player and takes its movie away
    EXPECT_FALSE(mp.HasMovie());
    EXPECT_FALSE(mp.IsPlaying());

    // The dark background and the sound picture are painted on the window itself.
    w->plb()->SetCurrentRow(4);
    const QImage shot = w->Content()->grab().toImage();
    // (395, 5) lies just inside the preview area's left edge, where the dark background is
    // painted.
    EXPECT_EQ(shot.pixelColor(395, 5), QColor(0x44, 0x44, 0x44));
    w->close();
}

// A movie is centred in both directions, unlike a sound, and re-centres in the new preview
// geometry after the splitter moves.
TEST(Window1Preview, MovieIsCentredAndFollowsTheSplitter) {
    const std::string movie = MovieBytes(64, 48);
    if (movie.empty()) GTEST_SKIP() << "no video encoder";
    auto w = OpenPackage({{"clip.mp4", movie}});
    MoviePlayer& mp = *w->itmMP();
    ASSERT_TRUE(mp.HasMovie());
    EXPECT_EQ(mp.NaturalWidth(), 64);
    EXPECT_EQ(mp.x(), 392 + (368 - mp.width()) / 2);
    EXPECT_EQ(mp.y(), (520 - mp.height()) / 2);
    EXPECT_EQ(w->InfoST()->text(), "W: 64 / H: 48");
    w->wsp()->MoveTo(300);
    const QRect area = w->pngcc()->geometry();
    EXPECT_EQ(mp.x(), area.left() + (area.width() - mp.width()) / 2);
}

// Making the sound row current writes its bytes to mFixPicFile; closing must delete that file and
// both scratch folders.
TEST(Window1Preview, ClosingRemovesTheScratchFolders) {
    auto w = KindsPackage();
    w->plb()->SetCurrentRow(4);
    ASSERT_TRUE(w->plb()->mFixPicFile && w->plb()->mFixPicFile->Exists());
    const FolderItemPtr file = w->plb()->mFixPicFile, opf = w->plb()->mOpfFolder, ipf = w->plb()->mIpfFolder;
    EXPECT_TRUE(w->_FileClose_Action());
    EXPECT_FALSE(file->Exists());
    EXPECT_FALSE(opf->Exists());
    EXPECT_FALSE(ipf->Exists());
}

TEST(Window1Preview, BatchExportRunsThroughTheMenuDispatch) {
    // The dialog stubs refuse single saves, answer the folder prompt with the scratch folder and
    // ignore failure reports, so the export runs without user input.
    struct Answers : ExportDialogs {
        std::filesystem::path folder;
        FolderItemPtr SaveFile(QWidget*, const FileType*, const QString&) override { return nullptr; }
        FolderItemPtr SelectFolder(QWidget*) override { return FolderItem::At(folder); }
        void ReportFailures(QWidget*, const ExportFailures&) override {}
    };
    auto w = KindsPackage();
    auto answers = std::make_shared<Answers>();
    answers->folder = MainWindowScratch();
    w->plb()->mDialogs = answers;
    ASSERT_TRUE(w->MenuEntryList());
    // Runs through the menu dispatch by handler name, as a menu choice would.
    EXPECT_TRUE(w->MenuEntryList()->RunMenuHandler("FileExportAll"));
    EXPECT_TRUE(std::filesystem::exists(answers->folder / "Icon.png"));
    EXPECT_TRUE(std::filesystem::exists(answers->folder / "photo.jpg"));
    EXPECT_TRUE(std::filesystem::exists(answers->folder / "tap.wav"));
    // The text entry is expected to be skipped, while pictures and the sound are written.
    EXPECT_FALSE(std::filesystem::exists(answers->folder / "notes.txt"));
}

// Row 0 is shaded and rows 1 and 3 are not; row 2 would be shaded but is current, so the selection
// colour shows instead.
TEST(Window1Preview, EvenRowsAreShadedExceptTheCurrentRow) {
    auto w = OpenPackage({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}});
    w->show();
    MyIPAListBox& plb = *w->plb();
    plb.SetCurrentRow(2);
    const QImage shot = plb.viewport()->grab().toImage();
    auto background = [&](int row) {
        const QRect r = plb.visualItemRect(plb.Row(row));
        // Sampling 3 pixels past the end of column 0 reaches blank background in column 1, away
        // from any text.
        return shot.pixelColor(r.left() + plb.columnWidth(0) + 3, r.center().y());  // blank part of column 1
    };
    const QColor shade(0xE5, 0xEE, 0xFE);
    EXPECT_EQ(background(0), shade);
    EXPECT_NE(background(1), shade);
    EXPECT_NE(background(2), shade);  // current: the selection shows instead
    EXPECT_NE(background(3), shade);
    w->close();
}
