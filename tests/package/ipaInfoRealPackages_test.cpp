// Real packages: every Info.plist inside renders as Python's plistlib reads it
// (expected texts in data/ipa_plists, made by tests/plist/data/make_expected.py),
// and the record takes the package file's name and size. Skipped when the
// shared sample folder is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/UnZipMBS.h"
#include "package/ipaInfoClass.h"
#include "plist/BplistClass.h"

namespace fs = std::filesystem;

namespace {

// Returns "<missing>" for an absent expected file, so an entry without an expected text fails the
// comparison instead of being compared with an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<missing>";
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Turns a package stem and entry path into one flat file name: spaces become '_' and each '/'
// becomes "__", so "My App!Payload/My App.app/Info.plist" becomes
// "My_App!Payload__My_App.app__Info.plist".
std::string Flat(std::string s) {
    for (char& c : s)
        if (c == ' ') c = '_';
    std::string out;
    for (char c : s) out += c == '/' ? std::string("__") : std::string(1, c);
    return out;
}

TEST(ipaInfoRealPackages, InfoPlistsRenderAndNamesFill) {
    const fs::path dir = fs::path(BRISQUEL_CORPUS_DIR) / "ipa";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no sample folder";
    const fs::path expectedDir = fs::path(__FILE__).parent_path() / "data" / "ipa_plists";
    int plists = 0, binary = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const FolderItemPtr file = FolderItem::At(e.path());
        ipaInfoClass info(file);
        const std::string name = e.path().filename().string();
        EXPECT_EQ(info.mFileName, name);
        // The expected application name is the file name less its last four characters.
        EXPECT_EQ(info.mAppName, name.substr(0, name.size() - 4));
        EXPECT_EQ(info.mFileSize, static_cast<std::uint32_t>(fs::file_size(e.path())));

        UnZipMBS zip(*file);
        const std::string stem = name.substr(0, name.size() - 4);
        // Walks entries until the archive reports an error, and takes those whose names end in the
        // 10 characters "Info.plist" at any depth. Each is read up to 1 MiB.
        for (zip.GoToFirstFile(); zip.Lasterror == 0; zip.GoToNextFile()) {
            const std::string entry = zip.FileName();
            if (entry.size() < 10 || entry.compare(entry.size() - 10, 10, "Info.plist") != 0) continue;
            zip.OpenCurrentFile();
            const auto bytes = zip.ReadCurrentFile(1 << 20);
            zip.CloseCurrentFile();
            if (!bytes) continue;  // a damaged entry: nothing to render
            BplistClass b(*bytes);
            b.mNumbering = false;
            EXPECT_EQ(b.GetText(), ReadFile(expectedDir / (Flat(stem + "!" + entry) + ".txt"))) << name << " " << entry;
            // Only plists whose parse leaves mErr at 0 count as binary; the lower bounds at the
            // end make sure the sample folder held enough plists and enough binary ones.
            if (b.mErr == 0) ++binary;
            ++plists;
        }
    }
    std::printf("Info.plists read: %d, binary: %d\n", plists, binary);
    EXPECT_GE(plists, 30);
    EXPECT_GE(binary, 25);
}

}  // namespace
