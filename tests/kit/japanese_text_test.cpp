/*
 * Checks JapaneseText on file names: GuessEncoding names the encoding a byte string appears to
 * use, NameToUTF8 converts a name to UTF-8 or returns it unchanged, and ToUTF8 converts from a
 * named encoding and gives an empty optional when it cannot. The tests cover Shift_JIS, EUC-JP,
 * ISO-2022-JP, UTF-8 and ASCII.
 */
#include <gtest/gtest.h>

#include "kit/JapaneseText.h"

namespace {

// "サウンド効果.caf" ("sound effect") in three encodings.
const std::string kUtf8 = "\xE3\x82\xB5\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\x89\xE5\x8A\xB9\xE6\x9E\x9C.caf";
// The same name in Shift_JIS and in EUC-JP; the .caf suffix is plain ASCII in every encoding.
const std::string kSjis = "\x83\x54\x83\x45\x83\x93\x83\x68\x8C\xF8\x89\xCA.caf";
const std::string kEuc = "\xA5\xB5\xA5\xA6\xA5\xF3\xA5\xC9\xB8\xFA\xB2\xCC.caf";

TEST(JapaneseText, ShiftJisNameBecomesUtf8) {
    EXPECT_EQ(JapaneseText::GuessEncoding(kSjis), "Shift_JIS");
    EXPECT_EQ(JapaneseText::NameToUTF8(kSjis), kUtf8);
}

TEST(JapaneseText, EucJpNameBecomesUtf8) {
    EXPECT_EQ(JapaneseText::GuessEncoding(kEuc), "EUC-JP");
    EXPECT_EQ(JapaneseText::NameToUTF8(kEuc), kUtf8);
}

TEST(JapaneseText, Utf8AndAsciiStayAsTheyAre) {
    EXPECT_EQ(JapaneseText::GuessEncoding(kUtf8), "UTF-8");
    EXPECT_EQ(JapaneseText::NameToUTF8(kUtf8), kUtf8);
    // Plain ASCII is also valid UTF-8, so it is reported as UTF-8.
    EXPECT_EQ(JapaneseText::GuessEncoding("sound.caf"), "UTF-8");
    EXPECT_EQ(JapaneseText::NameToUTF8("sound.caf"), "sound.caf");
    // Empty input gives empty output.
    EXPECT_EQ(JapaneseText::NameToUTF8(""), "");
}

TEST(JapaneseText, Iso2022JpNameBecomesUtf8) {
    // ESC $ B ... ESC ( B around the same kana and kanji.
    const std::string jis = "\x1B$B%5%&%s%I8z2L\x1B(B.caf";
    EXPECT_EQ(JapaneseText::ToUTF8(jis, "ISO-2022-JP").value_or(""), kUtf8);
}

TEST(JapaneseText, BytesInvalidInTheEncodingDoNotConvert) {
    // A lone lead byte with no second byte cannot convert, and neither can any text given an
    // unknown encoding name.
    EXPECT_FALSE(JapaneseText::ToUTF8("\x83", "Shift_JIS"));
    EXPECT_FALSE(JapaneseText::ToUTF8("abc", "no-such-encoding"));
    // Bytes that no Japanese encoding explains come back unchanged.
    const std::string junk = "\xFF\xFE\xFF";
    EXPECT_EQ(JapaneseText::NameToUTF8(junk), junk);
}

}  // namespace
