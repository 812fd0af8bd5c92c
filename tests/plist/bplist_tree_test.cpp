// The item tree's queries, text forms of values and the text conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "TestBytes.h"
#include "plist/BplistClass.h"
#include "plist/BplistModule.h"

using bptest::Hex;

namespace {

// Objects: 0 root {Sub: 4, Name: 8, List: 9}; 4 {name: 7 (empty string), Other: 6};
// Sub's "name" comes before the root's "Name" in depth-first order.
const std::string kTree = Hex(
    "D3 01 02 03 04 08 09  53 'S 'u 'b  54 'N 'a 'm 'e  54 'L 'i 's 't  D2 05 06 07 06"
    "  54 'n 'a 'm 'e  55 'O 't 'h 'e 'r  50  51 'T  A2 0A 0B  51 'x  51 'y");

TEST(BplistTree, Queries) {
    // Read by the forward pass; "Other" is shared by a key and a value.
    BplistClass b(kTree);
    ASSERT_EQ(b.mErr, 0);
    b.mNumbering = false;
    ASSERT_EQ(b.GetText(), "\nSub\n\tname = \n\tOther = Other\nName = T\nList\n\titem 1 = x\n\titem 2 = y\n");
    EXPECT_EQ(b.GetKeyValue("NAME"), "T");          // empty nested match does not end the search
    EXPECT_EQ(b.GetKeyValue("other"), "Other");
    EXPECT_EQ(b.GetKeyValue("missing"), "");
    EXPECT_EQ(b.GetKeyValue("sub"), "");            // a container's value is empty
    EXPECT_EQ(b.CountItems("list"), 2);
    EXPECT_EQ(b.CountItems("name"), 0);             // the nested leaf comes first in depth-first order
    EXPECT_EQ(b.CountItems("missing"), -1);
    ASSERT_NE(b.NthItem("LIST", 2), nullptr);
    EXPECT_EQ(b.NthItem("list", 2)->mValue.Text(), "y");
    EXPECT_EQ(b.NthItem("list", 0), nullptr);
    EXPECT_EQ(b.NthItem("list", 3), nullptr);
    EXPECT_EQ(b.NthItem("list", -1), nullptr);
    EXPECT_EQ(b.NthItem("missing", 1), nullptr);
}

TEST(BplistTree, FirstEmptyMatchInSearchedListReturnsAtOnce) {
    BplistClass b(Hex("D2 01 02 03 04 51 'k 51 'K 50 51 'v"));
    b.mNumbering = false;
    ASSERT_EQ(b.GetText(), "\nk = \nK = v\n");
    // The root node's own list: "k" matches first with an empty value.
    EXPECT_EQ(b.GetKeyValue(b.mItem[1]->mItem, "K"), "");
}

TEST(BplistTree, GetTextLongFormAppendsAtLevel) {
    BplistClass b(Hex("D1 01 02 51 'a 51 'b"));
    b.mNumbering = false;
    EXPECT_EQ(b.GetText(b.mItem[1]->mItem, 3, "head\n"), "head\n\t\ta = b\n");
}

TEST(BplistTree, ValueTextForms) {
    EXPECT_EQ(BplistValue().Text(), "");
    EXPECT_EQ(BplistValue::FromText(std::string("a\0b", 3)).Text(), std::string("a\0b", 3));
    EXPECT_EQ(BplistValue::FromUInt64(UINT64_MAX).Text(), "18446744073709551615");
    EXPECT_EQ(BplistValue::FromDouble(0.1).Text(), "0.1");
    EXPECT_EQ(BplistValue::FromDouble(-2.0).Text(), "-2");
    EXPECT_EQ(BplistValue::FromDouble(1e300).Text(), "1e+300");
    EXPECT_EQ(BplistValue::FromDouble(std::nan("")).Text(), "nan");
    EXPECT_EQ(BplistValue::FromBoolean(true).Text(), "true");
    EXPECT_EQ(BplistValue::FromBoolean(false).Text(), "false");
    EXPECT_EQ(BplistValue::FromText("1").WholeNumber(), 1);
    EXPECT_EQ(BplistValue::FromText("1.9abc").WholeNumber(), 1);
    EXPECT_EQ(BplistValue::FromText("abc").WholeNumber(), 0);
    EXPECT_EQ(BplistValue::FromText("inf").WholeNumber(), 0);   // no number, though from_chars takes it
    EXPECT_EQ(BplistValue::FromText("nan").WholeNumber(), 0);
    EXPECT_EQ(BplistValue::FromText("1e-400").WholeNumber(), 0);
    EXPECT_EQ(BplistValue::FromText("1e400").WholeNumber(), HUGE_VAL);  // too large is not 0
    EXPECT_EQ(BplistValue::FromText("-1e400").WholeNumber(), -HUGE_VAL);
    EXPECT_EQ(BplistValue::FromDouble(-0.5).WholeNumber(), 0);
    EXPECT_EQ(BplistValue::FromBoolean(true).WholeNumber(), 1);
}

TEST(BplistTree, DateText) {
    struct { double s; const char* text; } cases[] = {
        {0, "2001-01-01 00:00:00"},       {31539661, "2002-01-01 01:01:01"},
        {0.999, "2001-01-01 00:00:00"},   {-0.5, "2000-12-31 23:59:59"},
        {-978307200, "1970-01-01 00:00:00"}, {59 * 86400.0, "2001-03-01 00:00:00"},
        {(365 * 3 + 31 + 28) * 86400.0, "2004-02-29 00:00:00"},
        {252423993599.0, "9999-12-31 23:59:59"}, {-63113904000.0, "0001-01-01 00:00:00"},
        {252423993600.0, ""}, {std::nan(""), ""}, {INFINITY, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BplistModule::DateText(c.s), c.text) << c.s;
}

TEST(BplistTree, Utf16) {
    EXPECT_EQ(BplistModule::UTF16BEto8(std::string("\x00" "A\x20\xAC\xD8\x3D\xDE\x00", 8)), "A\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(BplistModule::UTF16BEto8(std::string("\xD8\x3D\x00" "A", 4)), "\xEF\xBF\xBD" "A");  // lone high surrogate
    EXPECT_EQ(BplistModule::UTF16BEto8(std::string("\xDE\x00", 2)), "\xEF\xBF\xBD");
    EXPECT_EQ(BplistModule::UTF16BEto8(std::string("\x00" "A\x00", 3)), "A");
}

TEST(BplistTree, DormantSearchCopiesValueBySameIndex) {
    BplistClass b(Hex("D2 01 02 03 04 51 'a 51 'b 51 'x D1 05 06 51 'c 51 'y"));
    ASSERT_EQ(b.mErr, 0);
    BplistItemClass probe;
    probe.mIndex = 6;  // the nested entry's value
    b.CheckAndSetSameIndexBplistItem(probe, b.mItem);
    EXPECT_TRUE(probe.mHit);
    EXPECT_TRUE(probe.mFinish);
    EXPECT_EQ(probe.mValue.Text(), "y");
    BplistItemClass other;
    other.mIndex = 6;
    b.mItem[1]->mItem[1]->mSelf = true;  // met before the match: the search stops
    b.CheckAndSetSameIndexBplistItem(other, b.mItem);
    EXPECT_TRUE(other.mFinish);
    EXPECT_FALSE(other.mHit);
}

}  // namespace
