/*
 * Tests MyGlobal's file-type sniffing, scratch-file naming, private scratch folder, Shift-JIS
 * conversion and the StringToPictureZRV decoding chain. The standalone TESTs call the pure
 * functions directly. The MyGlobalChain fixture injects a fresh private folder and a fixed clock
 * through the testing hooks in SetUp, and clears both in TearDown. With those in place, any data
 * the chain refuses lands in a known folder under a predictable name. Files and Contents then show
 * exactly which scratch files a call left behind and what bytes they hold.
 */
#include "kit/MyGlobal.h"
#include "kit/PictureDecoders.h"
#include "platform/PrivateTemp.h"

#include "PictureFixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fixtures;
using namespace std::string_literals;

namespace {

// StringToPictureZRV calls in these tests must come after SetUp has installed the hooks, so that
// refused data is written into the per-test folder rather than the real scratch folder.
class MyGlobalChain : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApp(); }
    void SetUp() override {
        scratch = PrivateTemp::MakeUniqueFolder("myglobal-test");
        // A fatal failure here skips the test body, but TearDown still runs, which is why TearDown
        // checks scratch before deleting it.
        ASSERT_TRUE(scratch);
        MyGlobal::SetScratchFolderForTesting(scratch);
        // The lambda captures this and reads now on every call, so a test that moves now forward
        // (as SameSecondReplacesTheEarlierFile does) changes the name of the next scratch file.
        MyGlobal::SetClockForTesting([this] { return now; });
    }
    void TearDown() override {
        // Both hooks are reset so that later tests see the real folder and clock;
        // ScratchFolderIsPrivateAndNamed depends on this because it uses no fixture.
        MyGlobal::SetScratchFolderForTesting(nullptr);
        MyGlobal::SetClockForTesting({});
        if (scratch) scratch->DeleteTree();
    }
    // Names of the files in the scratch folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        // Item is indexed from 1 to Count inclusive; the order of names is whatever Item gives,
        // and the expectation at the end of SameSecondReplacesTheEarlierFile relies on it.
        for (int i = 1; i <= scratch->Count(); ++i) out.push_back(scratch->Item(i)->Name());
        return out;
    }
    std::string Contents(const std::string& name) const { return scratch->Child(name)->ReadAll().value_or("<none>"); }

    FolderItemPtr scratch;
    // Fixed at 7 March 2012, 13:05:09; the clock hook hands this value to the chain, which names
    // scratch files "2012371359" from it.
    QDateTime now{QDate(2012, 3, 7), QTime(13, 5, 9)};
};

const QRgb kPalette[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// Junk(9) is "abcdefgab". The data is only lowercase a to g, so no uppercase signature that
// CheckFileType looks for can ever appear inside it.
std::string Junk(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('a' + i % 7);
    return s;
}

}  // namespace

// The table implies these rules. JPEG applies when "JFIF" lies wholly inside the first 200 bytes,
// and it beats PNG. PNG applies when "PNG" starts at offset 0 or 1. TIFF needs "MM" or "II". GIF
// needs "GIF8". BMP is tested after PNG. Matching is case-sensitive.
TEST(MyGlobal, CheckFileTypeTable) {
    // 2 + 188 bytes put "JFIF" at offsets 190 to 193. The next string puts it at 197 to 200, one
    // byte past the 200-byte window.
    const std::string jfifAt190 = "\xFF\xD8"s + std::string(188, 'x') + "JFIF";  // ends at 194
    const std::string jfifAt197 = std::string(197, 'x') + "JFIF";             // last char at 200
    const struct {
        std::string data;
        const char* code;
    } cases[] = {
        {"", ""},
        {"JFIF", "JPEG"},
        {jfifAt190, "JPEG"},
        {jfifAt197, ""},                            // straddles the 200th byte
        {std::string(196, 'x') + "JFIF", "JPEG"},   // ends exactly at 200
        {"\x89PNG\r\n\x1A\n"s, "PNGf"},
        {"xPNG", "PNGf"},
        {"xxPNG", ""},                              // "PNG" not within the first 4
        {"\x89PNG" + std::string(20, 'x') + "JFIF", "JPEG"},  // JFIF wins over PNG
        {"MM\0*"s, "TIFF"},
        {"II*\0"s, "TIFF"},
        {"MMxx", "TIFF"},
        {"IM", ""},
        {"M", ""},
        {"GIF89a", "GIFf"},
        {"GIF7", ""},
        {"8BPS\0\1"s, "8BPS"},
        {"BM", "BMPf"},
        {"BPNG", "PNGf"},                           // PNG test comes before BM
        {"BMPNG", "BMPf"},                          // "PNG" past the first 4
        {"bm", ""},
        {"\xFF\xD8\xFF\xE1" "Exif"s, ""},
    };
    // The first 12 bytes of the data label a failing case, which can contain raw binary.
    for (const auto& c : cases) EXPECT_EQ(MyGlobal::CheckFileType(c.data), c.code) << c.data.substr(0, 12);
}

TEST(MyGlobal, ScratchFileNaming) {
    const QTime t(13, 5, 9);
    // Fields are joined without zero padding: 2012, 3, 7, 13, 5, 9 give "2012371359". Only BMPf,
    // GIFf and 8BPS add an extension; PNGf and an empty code add none.
    EXPECT_EQ(MyGlobal::ScratchFileName(QDateTime(QDate(2012, 3, 7), t), ""), "2012371359");
    EXPECT_EQ(MyGlobal::ScratchFileName(QDateTime(QDate(2012, 3, 7), t), "BMPf"), "2012371359.bmp");
    EXPECT_EQ(MyGlobal::ScratchFileName(QDateTime(QDate(2012, 3, 7), t), "GIFf"), "2012371359.gif");
    EXPECT_EQ(MyGlobal::ScratchFileName(QDateTime(QDate(2012, 3, 7), t), "8BPS"), "2012371359.psd");
    EXPECT_EQ(MyGlobal::ScratchFileName(QDateTime(QDate(2012, 3, 7), t), "PNGf"), "2012371359");
    EXPECT_EQ(MyGlobal::ScratchFileName(QDateTime(QDate(2012, 12, 31), QTime(23, 59, 59)), ""), "20121231235959");
    // 1 November and 11 January run together alike.
    EXPECT_EQ(MyGlobal::ScratchFileName(QDateTime(QDate(2013, 11, 1), QTime(0, 0, 0)), ""),
              MyGlobal::ScratchFileName(QDateTime(QDate(2013, 1, 11), QTime(0, 0, 0)), ""));
}

// There is no fixture here, so this uses the real folder. It checks that the folder sits directly
// under PrivateTemp::Root, is a real directory, grants nothing to group or others, and belongs to
// the current user.
TEST(MyGlobal, ScratchFolderIsPrivateAndNamed) {
    FolderItemPtr folder = MyGlobal::DecodingScratchFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Name(), "Pellorin Utilities");
    FolderItemPtr root = PrivateTemp::Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(folder->Parent()->Path(), root->Path());
    struct stat st {};
    // lstat does not follow links, so a symbolic link placed at the folder's path fails the
    // S_ISDIR check.
    ASSERT_EQ(::lstat(folder->Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST(MyGlobal, InitiliseAndShiftJis) {
    MyGlobal::Initilize();
    MyGlobal::Initilize();  // a second call changes nothing
    const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E abc";  // 日本語 abc
    const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA abc";
    EXPECT_EQ(MyGlobal::UTF8ToShiftJIS(utf8), sjis);
    EXPECT_EQ(MyGlobal::ShiftJISToUTF8(sjis), utf8);
    // A failed conversion yields an empty string rather than partial output.
    EXPECT_EQ(MyGlobal::ShiftJISToUTF8("\x93"), "") << "a lone lead byte does not convert";
    EXPECT_EQ(MyGlobal::UTF8ToShiftJIS("\xC3\x28"), "") << "invalid UTF-8";
    EXPECT_TRUE(MyGlobal::gFixPngAppPath.empty());
}

TEST_F(MyGlobalChain, EmptyDataGivesNilAndNoFile) {
    EXPECT_FALSE(MyGlobal::StringToPictureZRV("", "", ""));
    EXPECT_TRUE(Files().empty());
}

TEST_F(MyGlobalChain, DecodesEachFormatByFirstByte) {
    const QImage src = OpaqueImage();
    for (const char* fmt : {"png", "bmp", "tiff"}) {
        PicturePtr pic = MyGlobal::StringToPictureZRV(Encode(src, fmt), "", "");
        ASSERT_TRUE(pic) << fmt;
        EXPECT_EQ(pic->Pixel(3, 2), src.pixel(3, 2)) << fmt;
    }
    const std::vector<uint8_t> idx = {0, 1, 2, 3};
    // The indices run row by row, so pixel (1, 1) holds index 3.
    PicturePtr gif = MyGlobal::StringToPictureZRV(MakeGif(2, 2, idx, kPalette), "", "");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Pixel(1, 1), kPalette[3]);
    // A truncated JPEG: damaged data accepted.
    const std::string jpeg = Encode(TwoBandImage(64, 256), "jpeg", 95);
    const size_t sos = jpeg.find("\xFF\xDA");
    // Keeps every header up to the start-of-scan marker plus half the scan data. For example, a
    // 10000-byte file with the marker at 600 is cut to 600 + 4700 bytes. The full height of 256
    // shows the decoder fills in the missing rows instead of refusing.
    PicturePtr cut = MyGlobal::StringToPictureZRV(jpeg.substr(0, sos + (jpeg.size() - sos) / 2), "", "");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Height(), 256);
    // PNG transparency comes along as the picture's mask.
    PicturePtr alpha = MyGlobal::StringToPictureZRV(Encode(AlphaImage(), "png"), "", "");
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->Mask());
    // Under the mask convention Compare also uses (alpha is 255 minus mask), a grey of 255 means
    // fully transparent.
    EXPECT_EQ(qGray(alpha->Mask()->Pixel(2, 0)), 255);
    EXPECT_TRUE(Files().empty());
}

TEST_F(MyGlobalChain, SystemDecodingTakesOtherFormats) {
    // WebP begins with "R": no decoder by first byte, the system reads it.
    const QImage src = OpaqueImage(8, 8);
    const std::string webp = Encode(src, "webp", 100);
    // If the encoder produced no WebP bytes, the test stops here instead of passing empty data to
    // the chain.
    ASSERT_FALSE(webp.empty());
    PicturePtr pic = MyGlobal::StringToPictureZRV(webp, "", "");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 8);
    EXPECT_TRUE(Files().empty());
}

TEST_F(MyGlobalChain, AnimationsAreNotTaken) {
    // An MNG holding an ordinary 8 x 6 PNG frame: its declared size would
    // decide the picture, so no step of the chain reads it.
    const std::string png = Encode(OpaqueImage(8, 6), "png");
    // The declared 64 x 48 differs from the 8 x 6 frame inside. The second call below declares the
    // matching size and is still refused.
    EXPECT_FALSE(MyGlobal::StringToPictureZRV(Mng(64, 48, png), "", ""));
    EXPECT_FALSE(PictureFromAnyImageData(Mng(8, 6, png)));
}

TEST_F(MyGlobalChain, UndecodablePngEndsWithoutScratchFile) {
    std::string png = Encode(OpaqueImage(), "png");
    // Offset 8 is directly after the signature, so the CgBI chunk comes before IHDR.
    png.insert(8, PngChunk("CgBI", std::string("\x50\x00\x20\x02", 4)));  // for the special reader only
    EXPECT_FALSE(MyGlobal::StringToPictureZRV(png, "", ""));
    // Both inputs sniff as PNGf, and a refused PNG is not written out.
    EXPECT_FALSE(MyGlobal::StringToPictureZRV("\x89PNG\r\n\x1A\n" + Junk(100), "", ""));
    EXPECT_TRUE(Files().empty());
}

TEST_F(MyGlobalChain, TiffSignatureEndsWithoutScratchFile) {
    EXPECT_FALSE(MyGlobal::StringToPictureZRV("MM\0*"s + Junk(60), "", ""));
    EXPECT_FALSE(MyGlobal::StringToPictureZRV("II" + Junk(60), "", ""));
    EXPECT_TRUE(Files().empty());
}

TEST_F(MyGlobalChain, JfifAnywhereGoesToTheJpegImporter) {
    // Would end in a ".bmp" scratch file, but "JFIF" in the first 200 bytes
    // makes it a JPEG for the sniffer, which ends the chain.
    EXPECT_FALSE(MyGlobal::StringToPictureZRV("BM" + Junk(100) + "JFIF" + Junk(50), "", ""));
    // A JFIF JPEG behind one stray byte is still refused (no start marker),
    // and is not written out either.
    EXPECT_FALSE(MyGlobal::StringToPictureZRV("x" + Encode(TwoBandImage(), "jpeg"), "", ""));
    EXPECT_TRUE(Files().empty());
}

// Each refused input must leave exactly one file, named from the fixed clock with the sniffed
// type's extension, holding the input byte for byte. The Exif case has no "JFIF", so it gets no
// extension.
TEST_F(MyGlobalChain, RefusedDataEndsInANamedScratchFile) {
    const struct {
        std::string data;
        const char* name;
    } cases[] = {
        {"BM" + Junk(80), "2012371359.bmp"},
        {"GIF89a" + Junk(80), "2012371359.gif"},
        {"8BPS" + Junk(80), "2012371359.psd"},
        {"\xFF\xD8\xFF\xE1\x00\x10" "Exif"s + Junk(80), "2012371359"},
        {Junk(90), "2012371359"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(MyGlobal::StringToPictureZRV(c.data, "", "")) << c.name;
        ASSERT_EQ(Files(), std::vector<std::string>{c.name});
        EXPECT_EQ(Contents(c.name), c.data);
        // Deleting the file before the next case keeps the one-file expectation true for each row.
        scratch->Child(c.name)->Delete();
    }
}

TEST_F(MyGlobalChain, SameSecondReplacesTheEarlierFile) {
    MyGlobal::StringToPictureZRV("BM" + Junk(40), "", "");
    MyGlobal::StringToPictureZRV("BM" + Junk(70), "", "");
    ASSERT_EQ(Files(), std::vector<std::string>{"2012371359.bmp"});
    EXPECT_EQ(Contents("2012371359.bmp"), "BM" + Junk(70));
    // 13:05:10 names the next file "20123713510". Within one second, the same name is reused and
    // the file is overwritten.
    now = now.addSecs(1);
    MyGlobal::StringToPictureZRV("BM" + Junk(40), "", "");
    EXPECT_EQ(Files(), (std::vector<std::string>{"20123713510.bmp", "2012371359.bmp"}));
}

TEST_F(MyGlobalChain, UnwritableScratchFolderGivesNil) {
    // "missing" is never created, so writing into it fails. The chain then gives nil and leaves
    // the real per-test folder empty.
    MyGlobal::SetScratchFolderForTesting(scratch->Child("missing"));
    EXPECT_FALSE(MyGlobal::StringToPictureZRV("BM" + Junk(40), "", ""));
    EXPECT_TRUE(Files().empty());
}
