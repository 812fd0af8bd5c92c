/*
 * Checks the file-type registry that FileTypes1::_Initialize fills: the four type names with their
 * extension lists and empty Mac codes, case-insensitive lookup by name, the open-dialog filter and
 * name matching of the zip/ipa type, lookup by file name, and that Release empties the registry
 * until _Initialize runs again.
 */
#include "app/FileTypes1.h"

#include <gtest/gtest.h>

namespace {

TEST(FileTypes1Test, FourTypesWithoutMacCodes) {
    FileTypes1::_Initialize();
    struct Row {
        const char* name;
        const char* extensions;
    };
    for (const Row& r : {Row{"zipipa", "zip;ipa"}, Row{"pngf", "png"}, Row{"jpgf", "jpg"}, Row{"plist", "plist"}}) {
        SCOPED_TRACE(r.name);
        const FileType* t = FileTypes1::ByName(QString::fromLatin1(r.name));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Extensions, QString::fromLatin1(r.extensions));
        EXPECT_TRUE(t->MacType.isEmpty());
        EXPECT_TRUE(t->MacCreator.isEmpty());
    }
    // Lookup by name ignores case, so both spellings yield the same pointer; a name never
    // registered yields null.
    EXPECT_EQ(FileTypes1::ByName("PNGF"), FileTypes1::ByName("pngf"));
    EXPECT_EQ(FileTypes1::ByName("gif"), nullptr);
    // Zipipa() refers to the very entry held by the registry, as the address comparison shows.
    EXPECT_EQ(&FileTypes1::Zipipa(), FileTypes1::ByName("zipipa"));
}

TEST(FileTypes1Test, OpenFilterOffersZipAndIpaOnly) {
    FileTypes1::_Initialize();
    const FileType& z = FileTypes1::Zipipa();
    EXPECT_EQ(z.NameFilter(), "zipipa (*.zip *.ipa)");
    struct Case {
        const char* file;
        bool matches;
    };
    // The cases expect a name before the extension and compare only the last extension, ignoring
    // case: bare "ipa" and ".ipa" fail, "a.ipa.txt" ends in txt, and "a.zipx" is not taken as a
    // prefix match.
    for (const Case& c : {Case{"Game.ipa", true}, Case{"GAME.IPA", true}, Case{"a.zip", true}, Case{"a.Zip", true},
                          Case{"a.png", false}, Case{"ipa", false}, Case{".ipa", false}, Case{"a.ipa.txt", false},
                          Case{"a.zipx", false}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(z.Matches(QString::fromLatin1(c.file)), c.matches);
    }
}

TEST(FileTypes1Test, TypeByFileNameAndRelease) {
    FileTypes1::_Initialize();
    // Lookup by file name also ignores the extension's case, so "icon.PNG" finds pngf.
    ASSERT_NE(FileTypes1::ForFileName("icon.PNG"), nullptr);
    EXPECT_EQ(FileTypes1::ForFileName("icon.PNG")->Name, "pngf");
    EXPECT_EQ(FileTypes1::ForFileName("iTunesArtwork.jpg")->Name, "jpgf");
    EXPECT_EQ(FileTypes1::ForFileName("Info.plist")->Name, "plist");
    EXPECT_EQ(FileTypes1::ForFileName("notes.txt"), nullptr);
    // After Release every lookup yields null, so the test calls _Initialize again to leave the
    // registry filled for the tests after it.
    FileTypes1::Release();
    EXPECT_EQ(FileTypes1::ByName("pngf"), nullptr);
    FileTypes1::_Initialize();
}

}  // namespace
