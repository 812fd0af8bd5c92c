// Entry names as the archive stores them: names that are no valid UTF-8 (a
// packer writing Shift_JIS) reach the list, the exported files and the M4A
// names converted, and the row keeps the stored bytes.
#include "MainWindowTestEnv.h"

#include "entrylist/ExportTestDialogs.h"
#include "entrylist/MyIPAListBox.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Shift_JIS bytes of 効果音.wav and 画像音.wav, and EUC-JP bytes of 音楽.txt.
const std::string kSjisEffect = "\x8c\xf8\x89\xca\x89\xb9.wav";
const std::string kSjisPicture = "\x89\xe6\x91\x9c\x89\xb9.wav";
const std::string kEucMusic = "\xb2\xbb\xb3\xda.txt";

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace

TEST(Window1Names, JapaneseLegacyNamesAreConvertedAndTheStoredBytesKept) {
    auto w = OpenPackage({
        {"Payload/A.app/" + kSjisEffect, WavBytes()},
        {"Payload/A.app/" + kSjisPicture, WavBytes()},
        {"Payload/A.app/" + kEucMusic, "la la"},
        {"Payload/A.app/plain.txt", "plain"},
    });
    ASSERT_TRUE(w);
    MyIPAListBox& plb = *w->plb();
    ASSERT_EQ(plb.RowCount(), 4);
    struct Case {
        int row;
        const char* shown;
        std::string stored;
    };
    const Case cases[] = {
        {0, "効果音.wav", kSjisEffect},
        {1, "画像音.wav", kSjisPicture},
        {2, "音楽.txt", kEucMusic},
        {3, "plain.txt", "plain.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(plb.Cell(c.row, 0), QString::fromUtf8(c.shown));
        EXPECT_EQ(plb.Cell(c.row, 5), QStringLiteral("Payload/A.app/") + QString::fromUtf8(c.shown));
        EXPECT_EQ(plb.Row(c.row)->mStoredName, c.stored);
        EXPECT_EQ(plb.Row(c.row)->mStoredPath, "Payload/A.app/" + c.stored);
    }

    // The sound's scratch file, which Export One copies and the M4A export
    // names its file after, carries the converted name.
    plb.SetCurrentRow(0);
    ASSERT_TRUE(plb.mFixPicFile);
    EXPECT_EQ(plb.mFixPicFile->Name(), "効果音.wav");

    // A batch export writes both sounds under their own names.
    auto dialogs = std::make_shared<ExportTestDialogs>();
    const auto folder = MainWindowScratch();
    dialogs->folderAnswer = FolderItem::At(folder);
    plb.mDialogs = dialogs;
    plb._FileExportAll_Action();
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"効果音.wav", "画像音.wav"}));
}

TEST(Window1Names, SoundWithAShiftJisNameExportsAsM4AUnderItsName) {
    auto w = OpenPackage({{kSjisEffect, WavBytes()}});
    ASSERT_TRUE(w);
    MyIPAListBox& plb = *w->plb();
    plb.SetCurrentRow(0);
    auto dialogs = std::make_shared<ExportTestDialogs>();
    const auto folder = MainWindowScratch();
    dialogs->folderAnswer = FolderItem::At(folder);
    plb.mDialogs = dialogs;
    plb._FileExportSelectedasm4a_Action();
    const auto files = FilesIn(folder);
    if (files.count("0001.m4a")) GTEST_SKIP() << "no M4A encoder here";
    EXPECT_EQ(files, std::set<std::string>{"効果音.m4a"});
}

TEST(Window1Names, EveryRootArtworkShowsJpg) {
    auto w = OpenPackage({
        {"iTunesArtwork", JpegBytes(8, 8)},
        {"ITUNESARTWORK", JpegBytes(8, 8)},
        {"Payload/iTunesArtwork.png", "x"},
        {"itunesartwork", JpegBytes(8, 8)},
    });
    ASSERT_TRUE(w);
    QStringList extensions;
    for (int r = 0; r < w->plb()->RowCount(); ++r) extensions << w->plb()->Cell(r, 1);
    EXPECT_EQ(extensions, (QStringList{"jpg", "jpg", "png", "jpg"}));
}
