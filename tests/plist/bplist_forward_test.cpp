// The forward pass: data without a usable trailer, read object after object
// with one-byte references.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "plist/BplistClass.h"

using bptest::Hex;

namespace {

// One forward-pass input with its expected text and error code. PrintTo makes gtest print the name
// instead of the raw bytes.
struct Case {
    const char* name;
    std::string data;
    std::string text;  // GetText, numbering off
    int err;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Captures mErr right after construction. It also checks that the offset table was not used, so
// every input here must lack a usable trailer.
std::string Render(const std::string& data, bool numbering, int* err = nullptr) {
    BplistClass b(data);
    b.mNumbering = numbering;
    if (err) *err = b.mErr;
    EXPECT_FALSE(b.UsedOffsetTable());
    return b.GetText();
}

// Objects: 0 root {1: 3, 2: 4}; 1 "K1", 2 "K2", 3 "V", 4 [5, 6], 5 = 1, 6 = 2.
const std::string kWorked = Hex("D2 01 02 03 04  52 'K '1  52 'K '2  51 'V  A2 05 06  10 01  10 02");

// With numbering on, each key shows its reference number and each value its own. Array items show
// 0 in place of a key number, and the root shows (0).
TEST(BplistForward, WorkedExampleWithNumbers) {
    EXPECT_EQ(Render(kWorked, true),
              " (0) \n"
              "K1 (1)  = V (3) \n"
              "K2 (2) \n"
              "\titem 1 (0)  = 1 (5) \n"
              "\titem 2 (0)  = 2 (6) \n");
}

// Builds a 20-entry dictionary whose count exceeds 14, so it is written as DF 10 14. Forty
// one-byte references 1 to 40 follow. Then come the keys "kA" to "kT" (marker 0x52, objects 1 to
// 20) and the values: marker plus byte i, objects 21 to 40. With 0x10 the values are the integers
// 0 to 19.
std::string Twenty(char marker) {
    std::string s = "bplist00";
    s += "\xDF\x10\x14";
    for (int i = 1; i <= 40; ++i) s += static_cast<char>(i);
    for (int i = 0; i < 20; ++i) s += std::string("\x52") + 'k' + static_cast<char>('A' + i);
    for (int i = 0; i < 20; ++i) s += std::string(1, marker) + static_cast<char>(i);
    return s;
}

// The text Twenty('\x10') should give: a bare root line, then "kA = 0" through "kT = 19".
std::string TwentyText() {
    std::string t = "\n";
    for (int i = 0; i < 20; ++i) t += std::string("k") + static_cast<char>('A' + i) + " = " + std::to_string(i) + "\n";
    return t;
}

std::vector<Case> Cases() {
    const std::string date0 = bptest::DoubleBytes(0.0);
    // 31539661 = 365 × 86400 + 3661, one year plus 1 h 1 min 1 s after the 2001 epoch, hence
    // 2002-01-01 01:01:01.
    const std::string date1 = bptest::DoubleBytes(31539661.0);
    return {
        {"worked example", kWorked, "\nK1 = V\nK2\n\titem 1 = 1\n\titem 2 = 2\n", 0},
        {"empty root", Hex("D0"), " = \n", 0},
        {"capital magic", "BPLIST00" + Hex("D1 01 02 51 'a 51 'b", false), "\na = b\n", 0},
        {"version 01", "bplist01" + Hex("D0", false), "", 1},
        {"xml", "<?xml version=\"1.0\"?><plist><dict/></plist>", "", 1},
        {"short", "bplist0", "", 1},
        {"root array", Hex("A1 01 51 'a"), "", 2},
        {"nested dicts indent", Hex("D1 01 02 51 'a D1 03 04 51 'b D1 05 06 51 'c 51 'd"), "\na\n\tb\n\t\tc = d\n", 0},
        {"empty nested array is a leaf", Hex("D2 01 02 03 04 51 'a 51 'b A0 51 'c"), "\na = \nb = c\n", 0},
        {"count from integer 0xDF 10 14", Twenty('\x10'), TwentyText(), 0},
        {"ascii 20 chars via 0x5F", Hex("D1 01 02 51 'a 5F 10 14") + "abcdefghijklmnopqrst", "\na = abcdefghijklmnopqrst\n", 0},
        {"utf16 3 chars", Hex("D1 01 02 51 'a 63 00 48 00 E9 00 41"), "\na = H\xC3\xA9" "A\n", 0},
        {"utf16 surrogate pair", Hex("D1 01 02 51 'a 62 D8 3D DE 00"), "\na = \xF0\x9F\x98\x80\n", 0},
        {"count 0x13 is 0, its bytes read next", Hex("D2 01 02 03 04 51 'a 51 'b AF 13 51 'x 10 05 10 06 10 07"),
         "\na = \nb = x\n", 0},
        {"uid 0x80 takes one byte", Hex("D2 01 02 03 04 51 'a 51 'b 80 'U 51 'z"), "\na = U\nb = z\n", 0},
        {"uid 0x83 takes four", Hex("D2 01 02 03 04 51 'a 51 'b 83 'W 'X 'Y 'Z 51 'z"), "\na = WXYZ\nb = z\n", 0},
        {"real 0x21 is 0 and takes nothing", Hex("D2 01 02 03 04 51 'a 51 'b 21 51 'z"), "\na = 0\nb = z\n", 0},
        {"real single", Hex("D1 01 02 51 'a 22 3F C0 00 00"), "\na = 1.5\n", 0},
        {"real double", Hex("D1 01 02 51 'a 23 BF F8 00 00 00 00 00 00"), "\na = -1.5\n", 0},
        {"int 8 bytes all ones", Hex("D1 01 02 51 'a 13 FF FF FF FF FF FF FF FF"), "\na = 18446744073709551615\n", 0},
        {"int 16 bytes keeps last 8", Hex("D1 01 02 51 'a 14 01 02 03 04 05 06 07 08 00 00 00 00 00 00 01 00"),
         "\na = 256\n", 0},
        {"date 0", Hex("D1 01 02 51 'a 33") + date0, "\na = 2001-01-01 00:00:00\n", 0},
        {"date 31539661", Hex("D1 01 02 51 'a 33") + date1, "\na = 2002-01-01 01:01:01\n", 0},
        {"date as key", Hex("D1 01 02 33") + date0 + Hex("51 'v", false), "\n2001-01-01 00:00:00 = v\n", 0},
        {"data bytes as text", Hex("D1 01 02 51 'a 43 00 'x FF"), std::string("\na = \0x\xFF\n", 9), 0},
        // Objects: 0 root {a: 3, b: 4}; 3 {c: 00, d: "D"}; the null ends the inner walk, so
        // "D" is never read there and the root's next value takes it.
        {"null value: true, error 3, enclosing goes on",
         Hex("D2 01 02 03 04 51 'a 51 'b D2 05 06 07 08 51 'c 51 'd 00 51 'D 51 'B"), "\na\n\tc = true\n\td = \nb = D\n", 3},
        {"null key ends the dictionary before its values", Hex("D2 01 02 03 04 00 51 'b 51 'x 51 'y"), "\n = \n = \n", 3},
        {"set is unsupported", Hex("D2 01 02 03 04 51 'a 51 'b C0 51 'z"), "\na = \nb = \n", 5},
        {"shared true and the spare byte after it", Hex("D2 01 02 03 03 51 'a 51 'b 09 09"), "\na = true\nb = true\n", 0},
        {"same string twice comes from the cache", Hex("D2 01 02 03 03 51 'a 51 'b 51 'V"), "\na = V\nb = V\n", 0},
        {"reference 0 never hits the cache", Hex("D1 01 00 51 'a 51 'Z"), "\na = Z\n", 0},
        {"empty key: value read by the next entry", Hex("D2 01 02 03 04 50 51 'b 51 'X 51 'Y"), "\n = \nb = X\n", 0},
        {"array keys pass eats Boolean bytes", Hex("D1 01 02 51 'a A2 03 04 09 08 51 'p 51 'q"),
         "\na\n\titem 1 = p\n\titem 2 = q\n", 0},
        // Truncations: reads past the end give 0 (a null marker) and take nothing.
        {"truncated value", Hex("D1 01 02 51 'a"), "\na = true\n", 3},
        {"truncated string", Hex("D1 01 02 51 'a 55 'x 'y"), "\na = xy\n", 0},
        {"count beyond the data ends the walk", Hex("D1 01 02 51 'a AF 12 FF FF FF FF 01"), "\na = \n", 0},
        {"root count beyond the data", Hex("DF 12 7F FF FF FF"), " = \n", 0},
        {"odd utf16 drops the stray byte", Hex("D1 01 02 51 'a 61 00"), "\na = \n", 0},
    };
}

class BplistForwardCases : public ::testing::TestWithParam<Case> {};

TEST_P(BplistForwardCases, RendersAndReportsError) {
    const Case& c = GetParam();
    int err = -1;
    EXPECT_EQ(Render(c.data, false, &err), c.text) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
}

// Case names hold spaces, which gtest parameter names do not allow, so cases are numbered case0,
// case1 and so on.
INSTANTIATE_TEST_SUITE_P(Table, BplistForwardCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// An empty root shows reference number 0 on both the key side and the value side.
TEST(BplistForward, EmptyRootWithNumbers) { EXPECT_EQ(Render(Hex("D0"), true), " (0)  =  (0) \n"); }

// An empty array as root is rejected with error 2. The item list then has only index 0, holding a
// null pointer.
TEST(BplistForward, RejectedInputLeavesOnlyThePlaceholder) {
    BplistClass b(Hex("A0"));
    EXPECT_EQ(b.mErr, 2);
    EXPECT_EQ(b.mItem.LastIndex(), 0);
    EXPECT_EQ(b.mItem[0], nullptr);
}

// The root sits at mItem[1], and its children are also indexed from 1. mItemCount is the root's
// entry count (2). mIndex is the object a node was read from: 0 for the root, 3 for "V", 6 for the
// second array element. mNum is the key's object number.
TEST(BplistForward, ReferenceNumbersAndRootCount) {
    BplistClass b(kWorked);
    ASSERT_EQ(b.mItem.LastIndex(), 1);
    const auto& root = *b.mItem[1];
    EXPECT_EQ(b.mItemCount, 2);
    EXPECT_EQ(root.mIndex, 0);
    EXPECT_EQ(root.mNum, 0);
    EXPECT_TRUE(root.mKey.IsNothing());
    ASSERT_EQ(root.mItem.LastIndex(), 2);
    EXPECT_EQ(root.mItem[1]->mNum, 1);
    EXPECT_EQ(root.mItem[1]->mIndex, 3);
    EXPECT_EQ(root.mItem[2]->mItem[2]->mIndex, 6);
    EXPECT_EQ(root.mItem[2]->mItem[2]->mValue.GetKind(), BplistValue::Kind::UInt64);
}

// Header 8 bytes plus objects 3 + 2 + 2. With the default 2-byte offsets, 3 × 2 table bytes and
// the 32-byte trailer stay in mData.
TEST(BplistForward, LeftoverHoldsTableAndTrailer) {
    // A real writer's file read by the forward pass leaves the offset table
    // and the trailer unread.
    const std::string file = bptest::WithTrailer({Hex("D1 01 02", false), Hex("51 'a", false), Hex("51 'b", false)}, 1);
    BplistClass b(bptest::WithoutTrailer(file));
    EXPECT_EQ(b.mData.size(), 3 * 2 + 32u);
    // A table that begins with 0x08 loses that byte to the last pass.
    const std::string padded = bptest::WithTrailer({Hex("D1 01 02", false), Hex("51 'a", false), Hex("51 'b", false)}, 1, 0, 1);
    std::string odd = bptest::WithoutTrailer(padded);
    odd[8 + 3 + 2 + 2] = 0x08;  // first offset byte
    BplistClass c(odd);
    EXPECT_EQ(c.mData.size(), 3 + 32u - 1);
}

// Each "A1 00" array's element is reference 0, which is never cached, so the next object read
// becomes its child and every array nests inside the previous one.
TEST(BplistForward, NestingIsBounded) {
    // 2000 nested single-element arrays under the root: no stack exhaustion.
    std::string s = Hex("D1 01 02 51 'a");
    for (int i = 0; i < 2000; ++i) s += Hex("A1 00", false);
    BplistClass b(s);
    int depth = 0;
    // Follows the first-child chain down from the root, counting containers that have children.
    for (const BplistItemClass* n = b.mItem[1].get(); n && n->mItem.HasChildren(); n = n->mItem[1].get()) ++depth;
    EXPECT_LE(depth, BplistClass::kMaxDepth + 1);
    EXPECT_GE(depth, 100);
}

TEST(BplistForward, DeepWideTreeRendersWithinTheBudget) {
    // 510 nested arrays (references 0 never hit the cache, so each element is
    // the array that follows), the innermost holding 150,000 copies of the
    // cached key "a": every line would carry 510 TABs, some 80 MB of text from
    // 150 KB of input.
    const std::uint32_t n = 150000;
    std::string s = Hex("D1 01 02 51 'a");
    for (int i = 0; i < 510; ++i) s += Hex("A1 00", false);
    // The innermost array uses count marker AF 12 with a 4-byte count, then n references to object
    // 1, the cached key "a".
    s += Hex("AF 12", false) + bptest::BigEndian(n, 4) + std::string(n, '\x01');
    BplistClass b(s);
    b.mNumbering = false;
    const std::string text = b.GetText();
    // Line k carries about k tabs, so 510 levels give at least 510 × 510 / 2 bytes, which shows
    // the nesting was rendered.
    EXPECT_GT(text.size(), 510u * 510u / 2);  // the nesting is read
    EXPECT_LE(text.size(), BplistClass::kMaxTextBytes);
}

}  // namespace
