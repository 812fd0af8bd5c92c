/*
 * Tests opening a package in the main window: a fixture writes a zip, OpenPackage or ExtractZip
 * reads it, and the assertions check the entry list, the information pane built from the store
 * metadata, the artwork backdrop and the scratch files each window owns. RichPackage supplies one
 * package with every entry kind the list handles, and Column flattens one list column so a whole
 * column is compared at once. One test opens the same package twice, once read by the window and
 * once from a prefetched result, and checks the prefetched objects are taken rather than rebuilt.
 * Others cover panes built only when first needed, the scroll bar before the first paint, damaged
 * archives and an optional corpus of real packages.
 */
#include "EntryFixtures.h"
#include "MainWindowTestEnv.h"
#include "TestMedia.h"

#include "entrylist/AheadPictures.h"
#include "entrylist/MyIPAListBox.h"
#include "package/PackagePrefetch.h"
#include "ui/BackdropCanvas.h"
#include "preview/PicCC.h"

#include <QLabel>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace entryfix;

namespace {

// The list shows these entries in this order, except "Payload/", the binary "Payload/My.app/My"
// and "Payload/iTunesArtwork", which leave 10 rows; shine sets softwareIconNeedsShine, which
// changes only the artwork gloss.
std::vector<TestZipEntry> RichPackage(bool shine) {
    return {
        {"Payload/", ""},
        {"Payload/My.app/Info.plist", BinaryPlist("CFBundleName", "My")},
        {"Payload/My.app/Icon.PNG", Encode(AlphaImage(), "PNG")},
        {"Payload/My.app/Default.png", EncodeCgBI(AlphaImage())},
        {"Payload/My.app/._Default.png", "junk"},
        {"Payload/My.app/Settings.bundle/Info.plist", "<?xml version=\"1.0\"?><plist/>"},
        {"Payload/My.app/readme.txt", "hello"},
        {"Payload/My.app/tap.caf", ""},
        {"Payload/My.app/My", "binary"},
        {"Payload/iTunesArtwork", "not listed"},
        {"iTunesArtwork", JpegBytes(64, 64), false},
        {"iTunesMetadata.plist",
         MetadataXml({{"itemName", "<string>My Game</string>"},
                      {"genre", "<string>Games</string>"},
                      {"releaseDate", "<string>2010-03-31T07:00:00Z</string>"},
                      {"artistName", "<string>Seller Inc</string>"},
                      {"copyright", "<string>(c) 2010 Seller</string>"},
                      {"priceDisplay", "<string>Free</string>"},
                      {"price", "<integer>0</integer>"},
                      {"itemId", "<integer>123456789</integer>"},
                      {"softwareIconNeedsShine", shine ? "<true/>" : "<false/>"}})},
        {"Payload/My.app/sub/Default.png", Encode(TwoBandImage(), "PNG")},
    };
}

// Collects one column of every row in list order, so a whole column is checked with one
// comparison; an empty list gives an empty QStringList.
QStringList Column(const MyIPAListBox& plb, int column) {
    QStringList out;
    for (int r = 0; r < plb.RowCount(); ++r) out << plb.Cell(r, column);
    return out;
}

}  // namespace

// Checks the rows, cells and per-row state that opening RichPackage(true) produces, including
// which rows were decoded on the way to the current row.
TEST(Window1Open, RowsCellsAndTags) {
    auto w = OpenPackage(RichPackage(true));
    ASSERT_TRUE(w);
    MyIPAListBox& plb = *w->plb();
    EXPECT_EQ(w->windowTitle(), "My App 1.2.ipa");
    // The reduced name drops the spaces and dots of the package file name.
    EXPECT_EQ(w->mFileName, "MyApp12ipa");
    EXPECT_EQ(Column(plb, 0), (QStringList{"Info.plist", "Icon.PNG", "Default.png", "._Default.png", "Info.plist",
                                           "readme.txt", "tap.caf", "iTunesArtwork", "iTunesMetadata.plist",
                                           "Default.png"}));
    // Column 1 keeps the extension as written ("PNG" stays upper case); the top-level
    // iTunesArtwork has none and is typed "jpg", matching its JPEG bytes.
    EXPECT_EQ(Column(plb, 1), (QStringList{"plist", "PNG", "png", "png", "plist", "txt", "caf", "jpg", "plist", "png"}));
    // Column 2 is the size in bytes: readme.txt holds "hello", so 5.
    EXPECT_EQ(plb.Cell(5, 2), "5");
    EXPECT_EQ(plb.Cell(6, 2), "0");  // an empty entry
    EXPECT_EQ(plb.Cell(5, 5), "Payload/My.app/readme.txt");
    EXPECT_FALSE(plb.Cell(5, 4).isEmpty());
    EXPECT_EQ(plb.Row(5)->mBytes, "hello");
    // The type column is centred and the size column right-aligned.
    EXPECT_EQ(plb.Row(1)->textAlignment(1) & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(plb.Row(1)->textAlignment(2) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(w->GlobalCommentST()->text(), "Global Comment: ");
    // The count is 13 for the 14 written entries, while the list shows only 10 rows.
    EXPECT_EQ(w->FileCountST()->text(), "File Count: 13");

    // The last "Default.png" ends current; row 0 and the earlier one were decoded on the way.
    EXPECT_EQ(plb.CurrentRow(), 9);
    EXPECT_TRUE(plb.Row(0)->mDecoded);
    EXPECT_TRUE(plb.Row(2)->mDecoded);
    EXPECT_FALSE(plb.Row(3)->mDecoded);  // "._Default.png" is not "Default.png"
    // The size reported is that of row 9, the current row.
    EXPECT_EQ(w->InfoST()->text(), "W: 16 / H: 16");
}

// Checks the store information text, the 15-row key/value table and the 80-pixel artwork with its
// mask and scratch file.
TEST(Window1Open, InformationPaneAndIcon) {
    auto w = OpenPackage(RichPackage(true));
    ASSERT_TRUE(w && w->mInfo);
    EXPECT_EQ(w->AppNameST()->text(), "My Game");
    // Each line comes from one metadata key; the release date is shortened by ShortReleaseDate and
    // "Free" is priceDisplay.
    EXPECT_EQ(w->AppInfoST()->text(),
              "Category: Games\nReleased: 2010/03/31\nSeller: Seller Inc\n(c) 2010 Seller\nVersion:  v1.2\nFree");
    // The table has 15 rows for the 9 metadata keys because keys such as appName and
    // software57x57URL, absent from the fixture, are added.
    ASSERT_EQ(w->itmLb()->topLevelItemCount(), 15);
    EXPECT_EQ(w->itmLb()->topLevelItem(0)->text(0), "itemId");
    EXPECT_EQ(w->itmLb()->topLevelItem(0)->text(1), "123456789");
    EXPECT_EQ(w->itmLb()->topLevelItem(2)->text(0), "appName");
    EXPECT_EQ(w->itmLb()->topLevelItem(8)->text(1), "0");
    EXPECT_EQ(w->itmLb()->topLevelItem(12)->text(0), "software57x57URL");
    EXPECT_EQ(w->itmLb()->topLevelItem(13)->text(1), "true");

    const PicturePtr icon = w->artwrk()->Backdrop();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 80);
    ASSERT_TRUE(icon->Mask());
    ASSERT_TRUE(w->plb()->mArtWrkFile);
    // The artwork is copied to a scratch file named with a .jpg suffix whose bytes equal row 7,
    // the listed iTunesArtwork.
    EXPECT_EQ(w->plb()->mArtWrkFile->Name(), "iTunesArtwork.jpg");
    EXPECT_EQ(*w->plb()->mArtWrkFile->ReadAll(), w->plb()->Row(7)->mBytes);

    // The gloss only brightens: without it the centre pixel is darker.
    auto plain = OpenPackage(RichPackage(false));
    // Pixel (40, 10) is centred horizontally in the 80-pixel icon, near its top.
    const QRgb lit = icon->Pixel(40, 10), flat = plain->artwrk()->Backdrop()->Pixel(40, 10);
    EXPECT_GE(qRed(lit), qRed(flat));
    EXPECT_NE(lit, flat);
}

// Runs once with and once without shine, because the prefetched icon records iconShine and must
// match what the window would make itself.
TEST(Window1Open, APackageReadAheadOpensAsOneReadByTheWindow) {
    for (const bool shine : {true, false}) {
        const auto path = MainWindowScratch() / "Ahead 1.0.ipa";
        ASSERT_TRUE(WriteTestZip(path, RichPackage(shine)));
        auto plain = std::make_unique<Window1>();
        plain->setAttribute(Qt::WA_DeleteOnClose, false);
        plain->ExtractZip(FolderItem::At(path));
        PackagePrefetch prefetch;
        // Both sides are kArtworkSide; the callback builds AheadPictures from the listing and
        // hands them back inside std::any as the prefetch's extra result.
        prefetch.Start(path, {Window1::kArtworkSide, Window1::kArtworkSide, [](const PackageListing& l) {
                               return std::any(AheadPictures::ForListing(l));
                           }});
        // Take returns the finished prefetch for this path; an empty optional fails the assertion
        // below.
        std::optional<PrefetchedPackage> ahead = prefetch.Take(FolderItem(path));
        ASSERT_TRUE(ahead && ahead->artwork && ahead->icon);
        EXPECT_EQ(ahead->iconShine, shine);
        const PicturePtr madeAhead = ahead->icon;
        const ipaInfoClass* readAhead = ahead->info.get();
        ASSERT_TRUE(readAhead);
        // Both "Default.png" were decoded ahead; the first row is a property list.
        AheadPictures peek = std::any_cast<AheadPictures>(ahead->extra);
        std::map<int, PicturePtr> decodedAhead;
        // Rows 2 and 9 are the two "Default.png" entries; taking both must leave nothing else in
        // peek.
        for (int row : {2, 9}) {
            std::optional<DecodedPicture> d = peek.Take(row);
            ASSERT_TRUE(d && d->pic) << row;
            decodedAhead[row] = d->pic;
        }
        EXPECT_TRUE(peek.Empty());
        auto w = std::make_unique<Window1>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // The prefetch is moved in, so the window owns the artwork, info and pictures read ahead.
        w->ExtractZip(FolderItem::At(path), std::move(ahead));

        const MyIPAListBox &a = *plain->plb(), &b = *w->plb();
        ASSERT_EQ(a.RowCount(), b.RowCount());
        // Every column, every row's bytes and the current row must match the window that read the
        // package itself.
        for (int c = 0; c < MyIPAListBox::kColumnCount; ++c) EXPECT_EQ(Column(a, c), Column(b, c)) << c;
        for (int r = 0; r < a.RowCount(); ++r) EXPECT_EQ(a.Row(r)->mBytes, b.Row(r)->mBytes) << r;
        EXPECT_EQ(a.CurrentRow(), b.CurrentRow());
        EXPECT_EQ(plain->AppInfoST()->text(), w->AppInfoST()->text());
        EXPECT_EQ(plain->FileCountST()->text(), w->FileCountST()->text());
        ASSERT_TRUE(plain->artwrk()->Backdrop() && w->artwrk()->Backdrop());
        // Pointer equality proves the backdrop was reused; equal images alone would not.
        EXPECT_EQ(w->artwrk()->Backdrop(), madeAhead);  // taken, not made again
        EXPECT_EQ(w->mInfo.get(), readAhead);            // taken, not read again
        EXPECT_EQ(plain->artwrk()->Backdrop()->Image(), w->artwrk()->Backdrop()->Image()) << shine;
        ASSERT_TRUE(plain->artwrk()->Backdrop()->Mask() && w->artwrk()->Backdrop()->Mask());
        EXPECT_EQ(plain->artwrk()->Backdrop()->Mask()->Image(), w->artwrk()->Backdrop()->Mask()->Image());
        ASSERT_TRUE(w->plb()->mArtWrkFile);
        EXPECT_EQ(*w->plb()->mArtWrkFile->ReadAll(), b.Row(7)->mBytes);
        // Taken, not decoded again, and the same as decoded by the row itself.
        for (const auto& [row, pic] : decodedAhead) {
            EXPECT_EQ(b.Row(row)->mPic, pic) << row;
            ASSERT_TRUE(a.Row(row)->mDecoded && b.Row(row)->mDecoded) << row;
            EXPECT_EQ(a.Row(row)->mPic->Image(), pic->Image()) << row;
            EXPECT_EQ(bool(a.Row(row)->mMsk), bool(b.Row(row)->mMsk)) << row;
            if (a.Row(row)->mMsk) {
                EXPECT_EQ(a.Row(row)->mMsk->Image(), b.Row(row)->mMsk->Image()) << row;
            }
            EXPECT_EQ(a.Row(row)->mKeptIsBytes, b.Row(row)->mKeptIsBytes) << row;
        }
        // Row 1, Icon.PNG, is neither the current row nor on the way to it, so it stays undecoded.
        EXPECT_FALSE(b.Row(1)->mDecoded);
    }
}

// The first paint shows the list as it stays: with the scroll bar its rows
// call for, so it is not laid out and painted again right after.
TEST(Window1Open, ListHasItsScrollBarBeforeItsFirstPaint) {
    // 3 rows fit without a scroll bar and 80 rows need one; 10 rows is the limit checked for this
    // window size.
    for (const int rows : {3, 80}) {
        std::vector<TestZipEntry> entries;
        for (int i = 0; i < rows; ++i) entries.push_back({"t" + std::to_string(i) + ".txt", "x"});
        const auto path = MainWindowScratch() / "Rows.ipa";
        ASSERT_TRUE(WriteTestZip(path, entries));
        Window1 w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        // The window is shown before opening, so the layout below is the one the first paint uses.
        w.ExtractZip(FolderItem::At(path));
        // No event has been handled since.
        EXPECT_EQ(w.plb()->verticalScrollBar()->isVisible(), rows > 10) << rows;
        const int width = w.plb()->viewport()->width();
        // If the scroll bar appeared only now, the viewport would narrow and this width check
        // would fail.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.plb()->viewport()->width(), width) << rows;
    }
}

// A package without metadata whose artwork is not a JPEG gets no info, table, backdrop or artwork
// file, and its name shows as the app name.
TEST(Window1Open, WithoutMetadataOrArtwork) {
    auto w = OpenPackage({{"a.txt", "x"}, {"iTunesArtwork", "not a jpeg"}}, "plain.zip");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->mInfo);
    EXPECT_EQ(w->AppNameST()->text(), "plain.zip");
    EXPECT_TRUE(w->AppInfoST()->text().isEmpty());
    EXPECT_EQ(w->itmLb()->topLevelItemCount(), 0);
    EXPECT_FALSE(w->artwrk()->Backdrop());
    EXPECT_FALSE(w->plb()->mArtWrkFile);
    // With a readable entry the first row becomes current.
    EXPECT_EQ(w->plb()->CurrentRow(), 0);
}

// A file that is not a zip still sets the title and app name, but lists nothing and leaves no
// current row (-1).
TEST(Window1Open, NoArchiveAndTruncatedArchive) {
    EnsureMainWindowApp();
    const auto dir = MainWindowScratch();
    FolderItem junk(dir / "junk.ipa");
    ASSERT_TRUE(junk.WriteAll("definitely not a zip"));
    Window1 w;
    w.ExtractZip(FolderItem::At(junk.Path()));
    EXPECT_EQ(w.windowTitle(), "junk.ipa");
    EXPECT_EQ(w.AppNameST()->text(), "junk.ipa");
    EXPECT_EQ(w.plb()->RowCount(), 0);
    EXPECT_EQ(w.plb()->CurrentRow(), -1);
    EXPECT_EQ(w.FileCountST()->text(), "File Count: 0");

    // The 50000-byte text entry makes the archive large enough that cutting its end leaves the
    // first entry intact.
    ASSERT_TRUE(WriteTestZip(dir / "full.ipa", {{"a.png", Encode(AlphaImage(), "PNG")}, {"b.txt", std::string(50000, 'b')}}));
    const std::string bytes = *FolderItem(dir / "full.ipa").ReadAll();
    FolderItem cut(dir / "cut.ipa");
    // Dropping the last 30 bytes removes the archive's tail, where a zip keeps its end record.
    ASSERT_TRUE(cut.WriteAll(std::string_view(bytes).substr(0, bytes.size() - 30)));
    Window1 w2;
    w2.ExtractZip(FolderItem::At(cut.Path()));  // must not crash; what is listed is what could be read
    EXPECT_LE(w2.plb()->RowCount(), 2);
}

// Two windows opened on identical packages must not share scratch files: closing one deletes only
// its own artwork file and folder.
TEST(Window1Open, TwoWindowsOnOnePackageKeepTheirOwnFiles) {
    auto a = OpenPackage(RichPackage(false));
    auto b = OpenPackage(RichPackage(false));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->plb()->mArtWrkFile && b->plb()->mArtWrkFile);
    EXPECT_NE(a->plb()->mArtWrkFile->Path(), b->plb()->mArtWrkFile->Path());
    b->close();
    EXPECT_TRUE(a->plb()->mArtWrkFile->Exists());
    EXPECT_FALSE(b->plb()->mArtWrkFile->Exists());
    EXPECT_FALSE(b->plb()->mOpfFolder->Exists());
}

// Opens every file in the corpus folder when it exists and makes each row current in turn; the
// test is skipped otherwise.
TEST(Window1Open, RealPackagesOpen) {
    EnsureMainWindowApp();
    const std::filesystem::path dir = std::filesystem::path(BRISQUEL_CORPUS_DIR) / "ipa";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "corpus not present";
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        Window1 w;
        w.ExtractZip(FolderItem::At(f.path()));
        EXPECT_GT(w.plb()->RowCount(), 0) << f.path();
        for (int r = 0; r < w.plb()->RowCount(); ++r) {
            w.plb()->SetCurrentRow(r);  // every row previews without a crash
            // rfind with position 0 tests whether the bytes start with "bplist", so only binary
            // property lists are expected to show text.
            if (w.plb()->Cell(r, 0) == "Info.plist" && w.plb()->Row(r)->mBytes.rfind("bplist", 0) == 0) {
                EXPECT_FALSE(w.itmEF()->toPlainText().isEmpty()) << f.path();
            }
        }
        w.close();
    }
}

// Opening shows neither the key/value table nor the text area, so it builds
// neither; the table, whenever it is built, holds the store information once.
TEST(Window1Open, PanesAreBuiltWhenFirstNeeded) {
    // Compares a window whose table is built only when first asked for with one whose table exists
    // before opening, both on the same package.
    const auto dir = MainWindowScratch();
    const auto path = dir / "My App 1.2.ipa";
    // Without the app's Info.plist first: opening shows the icon, then Default.png.
    std::vector<TestZipEntry> entries = RichPackage(false);
    // Index 1 is the app's Info.plist, since index 0 is the "Payload/" directory.
    entries.erase(entries.begin() + 1);
    ASSERT_TRUE(WriteTestZip(path, entries));
    auto keys = [](const QTreeWidget* table) {
        QStringList out;
        for (int i = 0; i < table->topLevelItemCount(); ++i) out << table->topLevelItem(i)->text(0);
        return out;
    };
    Window1 late, early;
    for (Window1* w : {&late, &early}) w->setAttribute(Qt::WA_DeleteOnClose, false);
    early.itmLb();
    late.ExtractZip(FolderItem::At(path));
    early.ExtractZip(FolderItem::At(path));
    EXPECT_TRUE(late.Content()->findChildren<QPlainTextEdit*>().isEmpty());
    // Right after opening, the list is late's only QTreeWidget, so the table has not been built.
    EXPECT_EQ(late.Content()->findChildren<QTreeWidget*>(), QList<QTreeWidget*>{late.plb()});
    ASSERT_EQ(late.itmLb()->topLevelItemCount(), 15);
    // The table built late must hold the same keys, in the same order, as the one filled during
    // opening.
    EXPECT_EQ(keys(late.itmLb()), keys(early.itmLb()));
    EXPECT_EQ(late.itmLb()->topLevelItem(0)->text(1), "123456789");

    // Selecting a text entry builds the text area and shows it over the preview.
    const int readme = int(Column(*late.plb(), 0).indexOf("readme.txt"));
    ASSERT_GE(readme, 0);
    late.plb()->SetCurrentRow(readme);
    ASSERT_EQ(late.Content()->findChildren<QPlainTextEdit*>().size(), 1);
    EXPECT_TRUE(late.itmEF()->isVisibleTo(late.Content()));
    EXPECT_EQ(late.itmEF()->toPlainText(), "hello");
    // The text area takes the picture preview's geometry, so it covers the preview exactly.
    EXPECT_EQ(late.itmEF()->geometry(), late.pngcc()->geometry());
}
