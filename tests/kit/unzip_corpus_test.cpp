// Real packages from the corpus list and read without error, including one
// that sets the data-descriptor flag but writes no descriptors.
#include "kit/UnZipMBS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <zlib.h>

namespace {

TEST(UnZipCorpusTest, RealPackagesWalkAndRead)
{
    const std::filesystem::path dir = std::filesystem::path(BRISQUEL_CORPUS_DIR) / "ipa";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "corpus not present";
    int packages = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir)) {
        if (item.path().extension() != ".ipa")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        ++packages;
        UnZipMBS zip(FolderItem(item.path()));
        ASSERT_EQ(zip.Lasterror, 0);
        // Count is taken before the walk so it can be checked against the number of entries
        // actually visited.
        const std::uint64_t count = zip.Count();
        EXPECT_GT(count, 0u);
        std::uint64_t walked = 0;
        std::uint64_t withData = 0;
        zip.GoToFirstFile();
        // The walk continues while Lasterror stays 0; after the last entry it must read -100, not
        // some other error.
        while (zip.Lasterror == 0) {
            ++walked;
            const std::string name = zip.FileName();
            auto info = zip.FileInfo();
            ASSERT_NE(info, nullptr);
            EXPECT_TRUE(info->Date.isValid()) << name;
            zip.OpenCurrentFile();
            // The read limit is 5,000,000 bytes above the declared size, so a correct entry fits
            // and any size mismatch shows in the check below.
            auto data = zip.ReadCurrentFile(info->UncompressedSize + 5000000);
            if (info->UncompressedSize > 0) {
                ASSERT_TRUE(data.has_value()) << name << " error " << zip.Lasterror;
                EXPECT_EQ(data->size(), info->UncompressedSize) << name;
                ++withData;
            } else {
                // An empty entry must yield no value, not an empty string.
                EXPECT_FALSE(data.has_value()) << name;
            }
            zip.CloseCurrentFile();
            EXPECT_EQ(zip.Lasterror, 0) << name;
            zip.GoToNextFile();
        }
        EXPECT_EQ(zip.Lasterror, -100);
        EXPECT_EQ(walked, count);
        EXPECT_GT(withData, 0u);
    }
    // Fewer than ten packages fails the test, so a partly present corpus cannot pass.
    EXPECT_GE(packages, 10);
}

}  // namespace
