/*
 * Exercises the UnZipMBS reader on archives the fixture writes, patches or cuts, and checks
 * ZipEndRecord::Locate on its own. Most tests build a file with the fixture's Make or with
 * WriteRawZip and open it in an UnZipMBS. They then step with GoToFirstFile and GoToNextFile,
 * reading each entry between OpenCurrentFile and CloseCurrentFile as WalkAll does. Every call
 * reports through Lasterror, so the tests check it after each step: 0 while all goes well, and
 * fixed negative values at the end of a walk, for a file that never opened, for a failed read and
 * for a checksum mismatch on close. The DOS date tests also change the process time zone through
 * LocalZone.
 */
#include "kit/UnZipMBS.h"
#include "kit/ZipEndRecord.h"
#include "platform/ProcessMemory.h"
#include "unzip_fixture.h"
#include "RawZip.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds size pseudo-random bytes that depend only on size and seed, so a test can rebuild the
// exact expected content later; each byte is the top 8 bits of one linear congruential step, and
// the seed is mixed into the start value first.
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Records what one WalkAll step saw for an entry: data stays nullopt when the read gave nothing,
// and closeError is Lasterror taken straight after CloseCurrentFile.
struct Walked {
    std::string name;
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
    std::optional<std::string> data;
    int closeError = 0;
};

// Walks the archive the way the main window does: every entry read whole.
std::vector<Walked> WalkAll(UnZipMBS& zip)
{
    std::vector<Walked> out;
    zip.GoToFirstFile();
    // The loop ends on the first step that leaves Lasterror nonzero, whether that step went past
    // the last entry or hit a damaged directory record, so a walk over a broken archive simply
    // comes back shorter.
    while (zip.Lasterror == 0) {
        Walked w;
        w.name = zip.FileName();
        auto info = zip.FileInfo();
        EXPECT_NE(info, nullptr);
        if (!info)
            break;
        w.compressed = info->CompressedSize;
        w.uncompressed = info->UncompressedSize;
        zip.OpenCurrentFile();
        EXPECT_EQ(zip.Lasterror, 0) << w.name;
        // Asking for 5,000,000 bytes above the declared size keeps the asked count from cutting
        // the read short, so any shortfall or excess comes from the reader itself.
        w.data = zip.ReadCurrentFile(info->UncompressedSize + 5000000);
        zip.CloseCurrentFile();
        // Taken right after the close, which is where a checksum mismatch shows.
        w.closeError = zip.Lasterror;
        out.push_back(std::move(w));
        zip.GoToNextFile();
    }
    return out;
}

// Make writes the given entries and optional archive comment to a.zip in the scratch folder; a
// failed write fails the test, not the call.
class UnZipTest : public ::testing::Test {
protected:
    ZipScratch scratch;
    FolderItemPtr Make(const std::vector<ZipEntrySpec>& entries, const std::string& comment = {})
    {
        auto file = scratch.File("a.zip");
        EXPECT_TRUE(WriteZip(*file, entries, comment));
        return file;
    }
};

TEST_F(UnZipTest, WalksStoredDeflatedEmptyAndFolderEntries)
{
    const std::string text = std::string(5000, 'a') + "end";
    const std::string noise = Pattern(70000, 1);
    // Deflated text, stored noise, a folder entry and an empty deflated file, in that order, plus
    // an archive comment.
    auto file = Make({{"Payload/App.app/Info.plist", text, 8},
                      {"Payload/App.app/icon.png", noise, 0},
                      {"Payload/", "", 0},
                      {"empty.txt", "", 8}},
                     "global note");
    UnZipMBS zip(*file);
    EXPECT_EQ(zip.Lasterror, 0);
    EXPECT_EQ(zip.Comment(), "global note");
    EXPECT_EQ(zip.Count(), 4u);

    auto walked = WalkAll(zip);
    ASSERT_EQ(walked.size(), 4u);
    // After the walk, Lasterror holds the value GoToNextFile leaves past the last entry; the same
    // -100 is expected wherever a walk runs off its end.
    EXPECT_EQ(zip.Lasterror, -100);

    EXPECT_EQ(walked[0].name, "Payload/App.app/Info.plist");
    EXPECT_EQ(walked[0].uncompressed, text.size());
    // 5,000 repeated 'a' bytes must shrink under deflate, which shows method 8 was really applied.
    EXPECT_LT(walked[0].compressed, text.size());
    EXPECT_EQ(walked[0].data, text);
    EXPECT_EQ(walked[1].name, "Payload/App.app/icon.png");
    // Method 0 stores the bytes as they are, so the packed and unpacked sizes agree.
    EXPECT_EQ(walked[1].compressed, noise.size());
    EXPECT_EQ(walked[1].data, noise);
    EXPECT_EQ(walked[2].name, "Payload/");
    // Zero-byte entries, folder or file alike, read as nullopt rather than an empty string, and
    // they still close without error.
    EXPECT_EQ(walked[2].data, std::nullopt);
    EXPECT_EQ(walked[3].data, std::nullopt);
    for (const auto& w : walked)
        EXPECT_EQ(w.closeError, 0) << w.name;

    // Past the last entry there is no current entry.
    EXPECT_EQ(zip.FileName(), "");
    EXPECT_EQ(zip.FileInfo(), nullptr);
    zip.GoToNextFile();
    EXPECT_EQ(zip.Lasterror, -100);

    // The walk can start again.
    zip.GoToFirstFile();
    EXPECT_EQ(zip.Lasterror, 0);
    EXPECT_EQ(zip.FileName(), "Payload/App.app/Info.plist");
}

TEST_F(UnZipTest, NamesAreRawBytes)
{
    // None of 0xff, 0xfe or 0x81 can begin a UTF-8 sequence, so any decoding of the name would
    // change it; FileName must return the stored bytes unchanged.
    const std::string name = "Payload/\xff\xfe\x81 x.png";
    auto file = Make({{name, "x"}});
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    EXPECT_EQ(zip.FileName(), name);
}

TEST_F(UnZipTest, Zip64EntriesAndComment)
{
    const std::string big = Pattern(300000, 2);
    // The fourth field asks the writer for Zip64 records; a 300,000-byte deflated entry and a
    // stored one must read back just as plain entries do.
    auto file = Make({{"a.bin", big, 8, true}, {"b.txt", "hello", 0, true}}, "zip64 note");
    UnZipMBS zip(*file);
    EXPECT_EQ(zip.Comment(), "zip64 note");
    EXPECT_EQ(zip.Count(), 2u);
    auto walked = WalkAll(zip);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0].data, big);
    EXPECT_EQ(walked[0].uncompressed, big.size());
    EXPECT_EQ(walked[1].data, "hello");
    EXPECT_EQ(walked[1].closeError, 0);
}

TEST_F(UnZipTest, EmptyArchive)
{
    auto file = Make({});
    {
        UnZipMBS zip(*file);
        EXPECT_EQ(zip.Count(), 0u);
        EXPECT_EQ(zip.Comment(), "");
        // On zero entries, GoToFirstFile must fail with some nonzero value and leave no current
        // name.
        zip.GoToFirstFile();
        EXPECT_NE(zip.Lasterror, 0);
        EXPECT_EQ(zip.FileName(), "");
    }
    // With bytes before it (as in a self-extracting archive) minizip opens it;
    // stepping then ends at once instead of reading the end record as an entry.
    auto prefixed = scratch.File("prefixed.zip");
    // The four bytes "stub" shift every offset the end record states by four.
    ASSERT_TRUE(prefixed->WriteAll("stub" + *file->ReadAll()));
    UnZipMBS zip(*prefixed);
    EXPECT_EQ(zip.Lasterror, 0);
    EXPECT_EQ(zip.Count(), 0u);
    zip.GoToFirstFile();
    EXPECT_EQ(zip.Lasterror, -100);
    EXPECT_EQ(zip.FileName(), "");
    zip.GoToNextFile();
    EXPECT_EQ(zip.Lasterror, -100);
}

// Packs a DOS date and time as a ZIP entry stores them: seconds/2 in bits 0-4, minutes in 5-10,
// hours in 11-15, day in 16-20, month in 21-24, and years since 1980 from bit 25. For example,
// Dos(1980, 1, 1, 0, 0, 0) is (1 << 21) | (1 << 16) = 0x210000. Fields are not masked, but every
// out-of-range value used below (month 13, hour 24, minute 60, 62 seconds) still fits its field
// width.
std::uint32_t Dos(int y, int mo, int d, int h, int mi, int s)
{
    return (static_cast<std::uint32_t>(y - 1980) << 25) | (static_cast<std::uint32_t>(mo) << 21) |
           (static_cast<std::uint32_t>(d) << 16) | (static_cast<std::uint32_t>(h) << 11) |
           (static_cast<std::uint32_t>(mi) << 5) | static_cast<std::uint32_t>(s / 2);
}

// Sets the local time zone for one test and restores it afterwards.
class LocalZone {
public:
    // Keeps the previous TZ, if any, in an optional so the destructor can tell an unset variable
    // from a set one; tzset makes the C library pick up the change at once.
    explicit LocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            mOld = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts the saved TZ back, or removes the variable when none was set, then calls tzset again so
    // later tests run in the original zone.
    ~LocalZone()
    {
        if (mOld)
            ::setenv("TZ", mOld->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> mOld;
};

// On that day 02:30 does not exist in Berlin local time. The test requires DosDateToLocal to keep
// the stored date and 02:30 anyway, at the UTC+1 offset (3600 s), instead of shifting the time or
// returning an invalid value.
TEST(UnZipFileInfo, TimesTheClocksSkippedKeepTheirFields)
{
    LocalZone berlin("Europe/Berlin");
    // 28 March 2021: Berlin's clocks went from 02:00 to 03:00.
    const QDateTime skipped = UnZipFileInfoMBS::DosDateToLocal(Dos(2021, 3, 28, 2, 30, 0));
    EXPECT_TRUE(skipped.isValid());
    EXPECT_EQ(skipped.date(), QDate(2021, 3, 28));
    EXPECT_EQ(skipped.time(), QTime(2, 30));
    EXPECT_EQ(skipped.offsetFromUtc(), 3600);
    // Either side of the gap: plain local time.
    for (int hour : {1, 3}) {
        const QDateTime near = UnZipFileInfoMBS::DosDateToLocal(Dos(2021, 3, 28, hour, 30, 0));
        EXPECT_EQ(near.timeSpec(), Qt::LocalTime) << hour;
        EXPECT_EQ(near.time(), QTime(hour, 30)) << hour;
    }
}

TEST_F(UnZipTest, DatesAreLocalTimeFromDosFields)
{
    struct Case {
        std::uint32_t dos;
        QDateTime expected;
    };
    // The first three cases cover an ordinary date and both ends of the 7-bit year field: 1980,
    // and 2107 = 1980 + 127. Month 0 with day 0 steps back twice: month 0 is December 2019, and
    // day 0 is the day before its first, 30 November. The last case traces as 62 s = 1 min 2 s, 60
    // min + 1 = 1 h 1 min, and 24 h + 1 = 1 day 1 h, so 28 February 2020 rolls into the leap day
    // at 01:01:02.
    const std::vector<Case> cases = {
        {Dos(2016, 1, 1, 11, 43, 10), QDateTime(QDate(2016, 1, 1), QTime(11, 43, 10), Qt::LocalTime)},
        {Dos(1980, 1, 1, 0, 0, 0), QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::LocalTime)},
        {Dos(2107, 12, 31, 23, 59, 58), QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58), Qt::LocalTime)},
        // Damaged fields roll over instead of giving an invalid date.
        {Dos(2020, 13, 1, 0, 0, 0), QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::LocalTime)},
        {Dos(2020, 3, 0, 0, 0, 0), QDateTime(QDate(2020, 2, 29), QTime(0, 0), Qt::LocalTime)},
        {Dos(2020, 0, 0, 0, 0, 0), QDateTime(QDate(2019, 11, 30), QTime(0, 0), Qt::LocalTime)},
        {Dos(2020, 2, 28, 24, 60, 62), QDateTime(QDate(2020, 2, 29), QTime(1, 1, 2), Qt::LocalTime)},
    };
    std::vector<ZipEntrySpec> entries;
    for (std::size_t i = 0; i < cases.size(); ++i)
        entries.push_back({"f" + std::to_string(i), "x", 8, false, cases[i].dos});
    auto file = Make(entries);
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    for (const Case& c : cases) {
        ASSERT_EQ(zip.Lasterror, 0);
        auto info = zip.FileInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->Date.isValid());
        EXPECT_EQ(info->Date.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(info->Date.date(), c.expected.date()) << zip.FileName();
        EXPECT_EQ(info->Date.time(), c.expected.time()) << zip.FileName();
        zip.GoToNextFile();
    }
    EXPECT_EQ(zip.Lasterror, -100);
}

// Checks that a reader whose open failed keeps Lasterror at -102 through every call and that each
// getter gives its empty value; Lasterror is checked after each call, so no getter may reset it.
void ExpectNoArchive(UnZipMBS& zip)
{
    EXPECT_EQ(zip.Lasterror, -102);
    EXPECT_EQ(zip.Comment(), "");
    EXPECT_EQ(zip.Lasterror, -102);
    EXPECT_EQ(zip.Count(), 0u);
    EXPECT_EQ(zip.Lasterror, -102);
    zip.GoToFirstFile();
    EXPECT_EQ(zip.Lasterror, -102);
    EXPECT_EQ(zip.FileName(), "");
    EXPECT_EQ(zip.Lasterror, -102);
    EXPECT_EQ(zip.FileInfo(), nullptr);
    zip.OpenCurrentFile();
    EXPECT_EQ(zip.Lasterror, -102);
    EXPECT_EQ(zip.ReadCurrentFile(1000), std::nullopt);
    EXPECT_EQ(zip.Lasterror, -102);
    zip.CloseCurrentFile();
    EXPECT_EQ(zip.Lasterror, -102);
    zip.GoToNextFile();
    EXPECT_EQ(zip.Lasterror, -102);
}

TEST_F(UnZipTest, FilesThatAreNoArchive)
{
    const std::vector<std::string> contents = {
        "", "plain text, not an archive", std::string(100000, 'P'),
        // An end record whose directory would lie outside the file.
        std::string("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2e\0\0\0\xff\xff\0\0\0\0", 22),
    };
    for (std::size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        auto file = scratch.File("bad" + std::to_string(i));
        ASSERT_TRUE(file->WriteAll(contents[i]));
        UnZipMBS zip(*file);
        ExpectNoArchive(zip);
    }
    // A path with no file behind it, and a folder, must fail just as bad contents do.
    UnZipMBS missing(*scratch.File("missing.zip"));
    ExpectNoArchive(missing);
    UnZipMBS folder(*scratch.Folder());
    ExpectNoArchive(folder);
}

TEST_F(UnZipTest, TruncatedArchiveIsNoArchive)
{
    // The file ends with the 22-byte end record followed by the 2-byte comment "cc", so its last
    // 24 bytes are record and comment.
    auto file = Make({{"a.txt", Pattern(5000, 3)}, {"b.txt", "bee"}}, "cc");
    const std::string whole = *file->ReadAll();
    // Every cut that reaches into the end record loses the archive.
    for (std::size_t cut : {std::size_t{0}, std::size_t{4}, whole.size() / 2, whole.size() - 10, whole.size() - 3, whole.size() - 20}) {
        SCOPED_TRACE(cut);
        auto part = scratch.File("cut.zip");
        ASSERT_TRUE(part->WriteAll(whole.substr(0, cut)));
        UnZipMBS zip(*part);
        ExpectNoArchive(zip);
    }
    // A cut inside the comment only costs the comment.
    auto part = scratch.File("cut.zip");
    // Cutting 1 byte leaves a stated comment length of 2 with only "c" after it; the reader takes
    // what is there, as Locate does for a stated length past the end.
    ASSERT_TRUE(part->WriteAll(whole.substr(0, whole.size() - 1)));
    UnZipMBS zip(*part);
    EXPECT_EQ(zip.Lasterror, 0);
    EXPECT_EQ(zip.Comment(), "c");
    EXPECT_EQ(zip.Lasterror, 0);
    auto walked = WalkAll(zip);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[1].data, "bee");
}

TEST_F(UnZipTest, DeclaredSizeFarAboveRealGivesRealBytesWithoutReserving)
{
    const std::string real = Pattern(3000, 4);
    // Both entries claim about 4 GB unpacked but hold 3,000 bytes, for the stored and the deflated
    // path.
    const std::uint64_t declared = 0xF0000000u;  // ~4 GB
    auto file = Make({{"stored.bin", real, 0, false, 0, declared, Crc32(real)},
                      {"deflated.bin", DeflateRaw(real), 8, false, 0, declared, Crc32(real)}});
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(zip.Lasterror, 0);
        EXPECT_EQ(zip.FileInfo()->UncompressedSize, declared);
        zip.OpenCurrentFile();
        auto data = zip.ReadCurrentFile(declared + 5000000);
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(zip.Lasterror, 0);
        EXPECT_EQ(*data, real);
        // A capacity under 1 MiB shows the buffer grew with the data instead of being reserved for
        // the declared or asked size.
        EXPECT_LT(data->capacity(), std::size_t{1} << 20);
        // The entry is used up, so a further read gives nullopt.
        EXPECT_EQ(zip.ReadCurrentFile(declared), std::nullopt);
        zip.CloseCurrentFile();
        zip.GoToNextFile();
    }
    EXPECT_EQ(zip.Lasterror, -100);
}

TEST_F(UnZipTest, ZipBombIsLimitedByTheAskedCount)
{
    // 64 MiB of zeros deflate to under 1 MiB, so the unpacked data is far larger than the file.
    const std::string zeros(64u << 20, '\0');
    auto file = Make({{"bomb.bin", zeros, 8}});
    EXPECT_LT(file->Length(), 1u << 20);
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    zip.OpenCurrentFile();
    const std::uint64_t n = 1u << 20;
    auto first = zip.ReadCurrentFile(n);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), n);
    // The buffer may grow past n while reading, but not beyond twice n.
    EXPECT_LE(first->capacity(), 2 * n);
    EXPECT_EQ(*first, zeros.substr(0, n));
    // The next call goes on where the first stopped.
    auto rest = zip.ReadCurrentFile(UINT64_MAX);
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(rest->size(), zeros.size() - n);
    EXPECT_EQ(rest->find_first_not_of('\0'), std::string::npos);
    zip.CloseCurrentFile();
    // With every byte read, the close finds nothing wrong.
    EXPECT_EQ(zip.Lasterror, 0);
}

TEST_F(UnZipTest, SmallReadsConcatenateToTheEntry)
{
    const std::string data = Pattern(100000, 5);
    auto file = Make({{"d.bin", data, 8}});
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    zip.OpenCurrentFile();
    std::string joined;
    // The end of the entry shows as nullopt with Lasterror still 0, which tells it apart from a
    // failed read.
    while (auto part = zip.ReadCurrentFile(777)) {
        EXPECT_LE(part->size(), 777u);
        EXPECT_EQ(zip.Lasterror, 0);
        joined += *part;
    }
    EXPECT_EQ(zip.Lasterror, 0);
    EXPECT_EQ(joined, data);
    // A zero count gives nullopt as well.
    EXPECT_EQ(zip.ReadCurrentFile(0), std::nullopt);
    zip.CloseCurrentFile();
    EXPECT_EQ(zip.Lasterror, 0);
}

TEST_F(UnZipTest, CrcMismatchIsReportedOnClose)
{
    const std::string data = Pattern(20000, 6);
    // XOR with 1 flips the checksum's lowest bit, so the stored CRC is wrong while the data is
    // intact.
    auto file = Make({{"stored.bin", data, 0, false, 0, data.size(), Crc32(data) ^ 1},
                      {"deflated.bin", DeflateRaw(data), 8, false, 0, data.size(), Crc32(data) ^ 1}});
    UnZipMBS zip(*file);
    auto walked = WalkAll(zip);
    ASSERT_EQ(walked.size(), 2u);
    for (const auto& w : walked) {
        EXPECT_EQ(w.data, data) << w.name;
        // The data is still handed out whole; the mismatch shows only in the close's Lasterror.
        EXPECT_EQ(w.closeError, -105) << w.name;
    }
    // A partial read has nothing to check yet.
    zip.GoToFirstFile();
    zip.OpenCurrentFile();
    EXPECT_TRUE(zip.ReadCurrentFile(100).has_value());
    zip.CloseCurrentFile();
    EXPECT_EQ(zip.Lasterror, 0);
}

TEST_F(UnZipTest, ReadWithoutOpenOrAfterCloseGivesNothing)
{
    auto file = Make({{"a.txt", "abc"}});
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    // A read before OpenCurrentFile fails with a nonzero Lasterror, as do a read after the close
    // and a second close.
    EXPECT_EQ(zip.ReadCurrentFile(10), std::nullopt);
    EXPECT_NE(zip.Lasterror, 0);
    zip.OpenCurrentFile();
    zip.CloseCurrentFile();
    EXPECT_EQ(zip.ReadCurrentFile(10), std::nullopt);
    EXPECT_NE(zip.Lasterror, 0);
    zip.CloseCurrentFile();
    EXPECT_NE(zip.Lasterror, 0);
}

// Overwrites bytes of the archive at the first place where `find` occurs.
void Patch(const FolderItem& file, const std::string& find, const std::string& with, std::size_t skip = 0)
{
    std::string bytes = *file.ReadAll();
    // Only the first match is changed, starting skip bytes past it and running for with.size()
    // bytes; the test fails if find does not occur.
    const std::size_t at = bytes.find(find);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + skip, with.size(), with);
    ASSERT_TRUE(file.WriteAll(bytes));
}

TEST_F(UnZipTest, DamagedLocalHeaderFailsTheReadNotTheOpen)
{
    auto file = Make({{"a.txt", "abc"}, {"b.txt", "bcd"}});
    // Overwrites the first two bytes of the first local header's signature, leaving the directory
    // intact.
    Patch(*file, std::string("PK\x03\x04", 4), "XX");
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    ASSERT_EQ(zip.Lasterror, 0);
    zip.OpenCurrentFile();
    EXPECT_EQ(zip.Lasterror, 0);  // left as the step set it
    EXPECT_EQ(zip.ReadCurrentFile(100), std::nullopt);
    // The damage is found only when the read reaches the local header, and it costs only that
    // entry: the next one reads normally.
    EXPECT_EQ(zip.Lasterror, -103);
    zip.CloseCurrentFile();
    zip.GoToNextFile();
    ASSERT_EQ(zip.Lasterror, 0);
    zip.OpenCurrentFile();
    EXPECT_EQ(zip.ReadCurrentFile(100), "bcd");
}

TEST_F(UnZipTest, DamagedDeflateDataGivesNothing)
{
    const std::string data = Pattern(50000, 7);
    // The packed bytes come from 50,000 'q' bytes with one middle byte flipped, and the CRC given
    // is of other data.
    std::string packed = DeflateRaw(std::string(50000, 'q'));
    packed[packed.size() / 2] ^= 0x5a;
    packed[0] = static_cast<char>(0xff);  // reserved block type
    auto file = Make({{"bad.bin", packed, 8, false, 0, 50000, Crc32(data)}});
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    zip.OpenCurrentFile();
    EXPECT_EQ(zip.ReadCurrentFile(100000), std::nullopt);
    // Any negative value passes; no particular one is required.
    EXPECT_LT(zip.Lasterror, 0);
}

TEST_F(UnZipTest, BadDirectoryEntryEndsTheWalk)
{
    auto file = Make({{"a.txt", "abc"}, {"b.txt", "bcd"}, {"c.txt", "cde"}});
    // Break the second directory record's signature.
    std::string bytes = *file->ReadAll();
    // The directory record signature marks each record; the third byte of the second one is set to
    // 9, so that signature no longer matches.
    const std::size_t first = bytes.find(std::string("PK\x01\x02", 4));
    const std::size_t second = bytes.find(std::string("PK\x01\x02", 4), first + 4);
    ASSERT_NE(second, std::string::npos);
    bytes[second + 2] = 9;
    ASSERT_TRUE(file->WriteAll(bytes));
    UnZipMBS zip(*file);
    auto walked = WalkAll(zip);
    // The walk reads the first entry and stops at the broken record with -103; stepping again then
    // reports the end value.
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].data, "abc");
    EXPECT_EQ(zip.Lasterror, -103);
    zip.GoToNextFile();
    EXPECT_EQ(zip.Lasterror, -100);
}

TEST(ZipEndRecordTest, Locate)
{
    // rec is the 22-byte end record without its last two bytes, the comment length; withLen
    // appends that length little-endian, low byte first.
    const std::string rec("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
    auto withLen = [&](int len) { return rec + static_cast<char>(len & 0xff) + static_cast<char>(len >> 8); };
    struct Case {
        std::string tail;
        bool complete;
        std::string comment;
    };
    // withLen(300) + "short" states 300 comment bytes but has 5, and Locate takes the 5. In
    // withLen(27) + withLen(5) + "inner", 27 is exactly the 22 + 5 bytes after the outer record,
    // yet the later record wins. In the last case, the stated 9 bytes hold a cut record whose
    // signature is the last one, so the result is incomplete.
    const std::vector<Case> cases = {
        {"", false, ""},
        {"no record here at all, just bytes", false, ""},
        {withLen(0), true, ""},
        {"junk" + withLen(5) + "hello", true, "hello"},
        {withLen(300) + "short", true, "short"},  // stated length past the end
        {withLen(0).substr(0, 21), false, ""},    // record cut short
        {withLen(0).substr(0, 4), false, ""},
        {"PK\x05", false, ""},
        // A record-like run inside the comment: the last one counts, as in minizip.
        {withLen(27) + withLen(5) + "inner", true, "inner"},
        {withLen(9) + rec.substr(0, 8), false, ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto found = ZipEndRecord::Locate(cases[i].tail);
        EXPECT_EQ(found.complete, cases[i].complete) << i;
        EXPECT_EQ(found.comment, cases[i].comment) << i;
    }
}

}  // namespace

namespace {

TEST_F(UnZipTest, EntriesInMethodsWithoutDecoderGiveNothing)
{
    // bzip2 (12): minizip without bzip2 support would hand out the packed bytes as the entry.
    const std::string packed = "BZh91AY&SY" + std::string(40, 'z');
    auto file = Make({{"a.bz", packed, 0, false, 0, 5000, 0x12345678u}, {"b.txt", "plain"}});
    std::string bytes = *file->ReadAll();
    // The compression method field sits 8 bytes into the local header and 10 bytes into the
    // directory record; both are set to 12, so the two agree.
    bytes[bytes.find(std::string("PK\x03\x04", 4)) + 8] = 12;
    bytes[bytes.find(std::string("PK\x01\x02", 4)) + 10] = 12;
    ASSERT_TRUE(file->WriteAll(bytes));
    UnZipMBS zip(*file);
    auto walked = WalkAll(zip);
    ASSERT_EQ(walked.size(), 2u);
    // The entry gives nothing, not its packed bytes, and the plain entry after it still reads.
    EXPECT_EQ(walked[0].data, std::nullopt);
    EXPECT_EQ(walked[1].data, "plain");
    zip.GoToFirstFile();
    zip.OpenCurrentFile();
    EXPECT_EQ(zip.ReadCurrentFile(100), std::nullopt);
    // Read directly, it fails with -103.
    EXPECT_EQ(zip.Lasterror, -103);
}

TEST_F(UnZipTest, EncryptedEntriesGiveNothing)
{
    // Without a password minizip would hand out the cipher text as the entry.
    auto file = Make({{"secret.txt", std::string(12, 'h') + "cipher", 0}, {"b.txt", "plain"}});
    std::string bytes = *file->ReadAll();
    // Bit 0 of the general-purpose flags, 6 bytes into the local header and 8 into the directory
    // record, marks an entry as encrypted.
    bytes[bytes.find(std::string("PK\x03\x04", 4)) + 6] |= 1;
    bytes[bytes.find(std::string("PK\x01\x02", 4)) + 8] |= 1;
    ASSERT_TRUE(file->WriteAll(bytes));
    UnZipMBS zip(*file);
    auto walked = WalkAll(zip);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0].data, std::nullopt);
    EXPECT_EQ(walked[1].data, "plain");
}

}  // namespace

namespace {

TEST_F(UnZipTest, DeclaredSizeBelowRealStopsThereAndFailsTheCheck)
{
    const std::string real = Pattern(3000, 8);
    // Both entries claim 10 unpacked bytes out of 3,000 real ones.
    auto file = Make({{"stored.bin", real, 0, false, 0, 10, Crc32(real)},
                      {"deflated.bin", DeflateRaw(real), 8, false, 0, 10, Crc32(real)}});
    UnZipMBS zip(*file);
    auto walked = WalkAll(zip);
    ASSERT_EQ(walked.size(), 2u);
    for (const auto& w : walked) {
        // Reading stops at the declared 10 bytes, whose checksum differs from the one given for
        // all 3,000, so the close reports -105.
        EXPECT_EQ(w.data, real.substr(0, 10)) << w.name;
        EXPECT_EQ(w.closeError, -105) << w.name;
    }
}

}  // namespace

namespace {

TEST_F(UnZipTest, Zip64FieldsEntriesPastFourGiBAndLongComments)
{
    const std::string icon = Pattern(5000, 9);
    const std::string plist = Pattern(300, 10);
    const std::string body = Pattern(3000, 11);
    struct Case {
        const char* what;
        std::vector<RawZipEntry> entries;
        std::string comment;
    };
    // 4,300,000,000 is above 2^32 = 4,294,967,296, so that size needs Zip64 fields. 65535 is the
    // largest comment length the two-byte field holds.
    const std::vector<Case> cases = {
        // As `zip -0 a.zip big.bin Icon.png Info.plist` with a 4.3 GB big.bin
        // writes it (the data of big.bin is a hole in the file).
        {"past 4 GiB", {RawZeros("big.bin", 4'300'000'000), RawStored("Icon.png", icon), RawDeflated("Info.plist", plist)}, ""},
        {"sizes in the Zip64 field", {RawStored("a.bin", body, true), RawDeflated("b.bin", body, true)}, "z"},
        {"comment of 65514 bytes", {RawStored("a.txt", body)}, std::string(65514, 'c')},
        {"comment of 65535 bytes", {RawDeflated("a.txt", body)}, std::string(65535, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = scratch.File("z64.zip");
        ASSERT_TRUE(WriteRawZip(file->Path(), c.entries, c.comment));
        UnZipMBS zip(*file);
        ASSERT_EQ(zip.Lasterror, 0);
        EXPECT_EQ(zip.Comment(), c.comment);
        EXPECT_EQ(zip.Count(), c.entries.size());
        zip.GoToFirstFile();
        for (const RawZipEntry& e : c.entries) {
            ASSERT_EQ(zip.Lasterror, 0);
            EXPECT_EQ(zip.FileName(), e.name);
            auto info = zip.FileInfo();
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->UncompressedSize, e.size);
            // Only entries under 1 MiB are read; big.bin is checked by its size alone.
            if (e.size < (1u << 20)) {
                zip.OpenCurrentFile();
                auto data = zip.ReadCurrentFile(info->UncompressedSize + 5000000);
                ASSERT_TRUE(data.has_value()) << e.name << " error " << zip.Lasterror;
                EXPECT_EQ(*data, e.name == "Icon.png" ? icon : e.name == "Info.plist" ? plist : body) << e.name;
                zip.CloseCurrentFile();
                EXPECT_EQ(zip.Lasterror, 0) << e.name;
            }
            zip.GoToNextFile();
        }
        EXPECT_EQ(zip.Lasterror, -100);
        // Removes each case's archive before the next case writes the same name.
        file->Delete();
    }
}

}  // namespace

namespace {

TEST_F(UnZipTest, ArchivesBehindAStubOpen)
{
    // A self-extracting stub moves every position the records state; with
    // 65,536 entries the directory's end is a Zip64 one.
    for (const int count : {3, 0x10000}) {
        SCOPED_TRACE(count);
        std::vector<RawZipEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(RawStored("e" + std::to_string(i) + ".txt", "entry " + std::to_string(i)));
        auto plain = scratch.File("plain.zip");
        ASSERT_TRUE(WriteRawZip(plain->Path(), entries));
        auto file = scratch.File("stub.zip");
        // 4,096 'S' bytes before the whole archive shift every stated offset by that amount.
        ASSERT_TRUE(file->WriteAll(std::string(4096, 'S') + *plain->ReadAll()));
        UnZipMBS zip(*file);
        ASSERT_EQ(zip.Lasterror, 0);
        EXPECT_EQ(zip.Count(), static_cast<std::uint64_t>(count));
        zip.GoToFirstFile();
        std::optional<std::string> last;
        int walked = 0;
        while (zip.Lasterror == 0) {
            ++walked;
            zip.OpenCurrentFile();
            // Each entry is read with a 100-byte limit, and only the last entry's text is kept for
            // the check.
            last = zip.ReadCurrentFile(100);
            zip.GoToNextFile();
        }
        EXPECT_EQ(zip.Lasterror, -100);
        EXPECT_EQ(walked, count);
        EXPECT_EQ(last, "entry " + std::to_string(count - 1));
    }
}

}  // namespace

namespace {

TEST_F(UnZipTest, PackedSizeBeyondTheFileTakesNoMemory)
{
    // The directory claims 1 GiB of packed and unpacked data; the file holds
    // 3,000 bytes of it. Nothing may be taken (let alone touched) for the rest.
    RawZipEntry e = RawStored("claims.bin", Pattern(3000, 12));
    // The directory claims 1 GiB for both the unpacked and the packed size, while the stored data
    // is 3,000 bytes.
    e.size = e.claimedPacked = std::uint64_t{1} << 30;
    auto file = scratch.File("claims.zip");
    ASSERT_TRUE(WriteRawZip(file->Path(), {e}));
    const long before = ProcessMemory::PeakKB();
    UnZipMBS zip(*file);
    zip.GoToFirstFile();
    zip.OpenCurrentFile();
    EXPECT_EQ(zip.ReadCurrentFile(e.size + 5000000), std::nullopt);
    EXPECT_EQ(zip.Lasterror, -1);  // the file ends early
    // PeakKB counts kilobytes, so 64 * 1024 bounds the growth of the peak at 64 MiB, far below the
    // 1 GiB claimed.
    EXPECT_LT(ProcessMemory::PeakKB() - before, 64 * 1024);
}

}  // namespace
