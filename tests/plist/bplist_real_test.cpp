// Real Info.plists written by Xcode render as Python's plistlib reads them
// (expected texts in data/real, made by data/make_expected.py). Skipped when
// the shared sample folder is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestBytes.h"
#include "plist/BplistClass.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(BplistReal, CorpusInfoPlistsRender) {
    const fs::path dir = fs::path(BRISQUEL_CORPUS_DIR) / "plist";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no sample folder";
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string data = ReadFile(e.path());
        const std::string expected = ReadFile(fs::path(bptest::DataDir()) / "real" / (e.path().filename().string() + ".txt"));
        ASSERT_FALSE(expected.empty()) << e.path();
        BplistClass b(data);
        b.mNumbering = false;
        EXPECT_TRUE(b.UsedOffsetTable());
        EXPECT_EQ(b.mErr, 0) << e.path();
        EXPECT_EQ(b.GetText(), expected) << e.path();
        // Xcode's small files are in the order the forward pass expects.
        BplistClass forward(bptest::WithoutTrailer(data));
        forward.mNumbering = false;
        EXPECT_EQ(forward.GetText(), expected) << e.path();
        b.mNumbering = forward.mNumbering = true;
        EXPECT_EQ(b.GetText(), forward.GetText()) << e.path();
        ++n;
    }
    EXPECT_EQ(n, 7);
}

}  // namespace
