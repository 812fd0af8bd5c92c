/*
 * Checks the window's text helpers case by case: FormatSpace right-aligns a number in ten
 * characters and lets longer ones grow, ShortReleaseDate keeps the date part of a timestamp, and
 * ReducedPackageName drops spaces and dots.
 */
#include "mainwindow/WindowText.h"

#include <gtest/gtest.h>

TEST(WindowText, FormatSpace) {
    // 1000000000 has exactly ten digits, so it gets no padding; eleven digits are shown in full.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "         0"},
        {1234, "      1234"},
        {1000000000, "1000000000"},
        {12345678901ull, "12345678901"},
        {100, "       100"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(FormatSpace(v), QString::fromLatin1(text)) << v;
}

TEST(WindowText, ShortReleaseDate) {
    const std::pair<const char*, const char*> cases[] = {
        {"2010-03-31T07:00:00Z", "2010/03/31"},
        {"2010-03-31 07:00:00", "2010/03/31"},
        {"2010-03-31t07:00:00Z", "2010/03/31"},
        {"", ""},
        {"\xE2\x80\x9C", "\xE2\x80\x9C"},
        {"March", "March"},
        {"TBA-2", ""},  // only the first T becomes a blank, and the text before it stays
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ShortReleaseDate(in), out) << in;
}

TEST(WindowText, ReducedPackageName) {
    EXPECT_EQ(ReducedPackageName("My App 1.2.ipa"), "MyApp12ipa");
    // A name made only of dots and spaces reduces to an empty string.
    EXPECT_EQ(ReducedPackageName(". ."), "");
}
