// Reading through the trailer and offset table: files from a real writer
// (Python's plistlib, committed) and from the test writer.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "BplistTestWriter.h"
#include "TestBytes.h"
#include "plist/BplistClass.h"

using namespace bptest;

namespace {

// A file that cannot be opened comes back empty, which the callers assert against.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Counts every node under the list, which is indexed from 1, recursing into each node's children.
std::uint64_t CountNodes(const BplistItemArray& list) {
    std::uint64_t n = 0;
    for (int i = 1; i <= list.LastIndex(); ++i) n += 1 + CountNodes(list[i]->mItem);
    return n;
}

// Unlike the forward test's Render, this one accepts either reading path.
std::string Render(const std::string& data, bool numbering = false, int* err = nullptr) {
    BplistClass b(data);
    b.mNumbering = numbering;
    if (err) *err = b.mErr;
    return b.GetText();
}

struct PlistlibCase {
    const char* file;
    const char* text;            // the content, read through the trailer
    const char* forwardText;     // what the forward pass makes of the same bytes
    int forwardErr;
};

// Booleans written by plistlib: the forward pass's Boolean-skipping rules eat
// real Booleans; the trailer reading does not.
TEST(BplistTable, PlistlibBooleans) {
    // The forward pass swaps true and false here. In the first file it also reports error 3, while
    // the trailer reading gets every value right.
    const PlistlibCase cases[] = {
        {"array_true_false", "\na\n\titem 1 = true\n\titem 2 = false\n", "\na\n\titem 1 = false\n\titem 2 = true\n", 3},
        {"nested_true", "\na\n\ta = true\n", "\na\n\ta = false\n", 0},
        {"one_one_true", "\na = 1\nb = 1\nc = true\n", "\na = 1\nb = 1\nc = false\n", 0},
    };
    for (const auto& c : cases) {
        const std::string data = ReadFile(bptest::DataDir() + "/" + c.file + ".bplist");
        ASSERT_FALSE(data.empty()) << c.file;
        int err = -1;
        BplistClass b(data);
        EXPECT_TRUE(b.UsedOffsetTable()) << c.file;
        EXPECT_EQ(Render(data, false, &err), c.text) << c.file;
        EXPECT_EQ(err, 0) << c.file;
        EXPECT_EQ(Render(WithoutTrailer(data), false, &err), c.forwardText) << c.file;
        EXPECT_EQ(err, c.forwardErr) << c.file;
    }
}

// 300 distinct string values plus the list make 608 objects, so references need 2 bytes.
TEST(BplistTable, MoreThan256ObjectsUseTwoByteReferences) {
    std::vector<std::pair<std::string, NodePtr>> entries;
    for (int i = 0; i < 300; ++i) entries.emplace_back("key" + std::to_string(i), Str("value" + std::to_string(i)));
    entries.emplace_back("list", Array({Int(1), Bool(true), Bool(false), Real(2.5), Date(0)}));
    const NodePtr root = Dict(entries);
    const std::string data = Write(root);
    // Counting from the end of the 32-byte trailer, byte 26 is the offset size and byte 25 the
    // reference size.
    EXPECT_EQ(static_cast<unsigned char>(data[data.size() - 25]), 2u);  // reference size
    int err = -1;
    EXPECT_EQ(Render(data, false, &err), ExpectedText(root));
    EXPECT_EQ(err, 0);
    BplistClass b(data);
    EXPECT_EQ(b.mItemCount, 301);
    EXPECT_EQ(b.GetKeyValue("key299"), "value299");
    EXPECT_EQ(b.mItem[1]->mItem[300]->mNum, 300);
    // Entry 300 is key299: its key is object 300 (keys take 1 to 301). Its value is object 601,
    // because the values start at 302 in entry order.
    EXPECT_EQ(b.mItem[1]->mItem[300]->mIndex, 601);
}

// Declared ahead because RandomNode and the containers it builds call each other.
NodePtr RandomNode(std::mt19937& rng, int depth, int& budget);

// The mix includes strings that read like numbers or booleans, Data made of 0x09 bytes (the true
// marker), UIDs of 0x01 bytes and a UTF-16 string with a surrogate pair.
NodePtr RandomScalar(std::mt19937& rng) {
    static const char* words[] = {"1", "0", "true", "x", "", "CFBundleName", "\xC3\xA9t\xC3\xA9", "2"};
    switch (rng() % 9) {
    case 0: return Bool(rng() % 2);
    case 1: return Int(static_cast<int>(rng() % 3));
    // Large products minus 1000000 give negative integers too, which the writer stores in 8 bytes.
    case 2: return Int(static_cast<std::int64_t>(rng()) * 977 - 1000000);
    case 3: return Real((static_cast<int>(rng() % 2000) - 1000) / 8.0);
    case 4: return Date(static_cast<double>(rng() % 1000000000));
    case 5: return Data(std::string(rng() % 20, '\x09'));
    case 6: return Uid(std::string(1 + rng() % 3, '\x01'));
    case 7: return Utf16(std::string("\x00h\x00\xE9\xD8\x3D\xDE\x00", 8));
    default: return Str(words[rng() % 8]);
    }
}

// Returns a scalar past depth 4, once the shared budget is spent, or with chance 1 in 3. Otherwise
// it builds an array or dictionary of 0 to 5 children, charging their count to the budget before
// building them. Dictionary keys are a letter from a to e plus the entry's index, so they never
// repeat within one dictionary.
NodePtr RandomNode(std::mt19937& rng, int depth, int& budget) {
    if (depth > 4 || budget <= 0 || rng() % 3 == 0) return RandomScalar(rng);
    const int n = static_cast<int>(rng() % 6);
    budget -= n;
    if (rng() % 2) {
        std::vector<NodePtr> items;
        for (int i = 0; i < n; ++i) items.push_back(RandomNode(rng, depth + 1, budget));
        return Array(items);
    }
    std::vector<std::pair<std::string, NodePtr>> entries;
    for (int i = 0; i < n; ++i) entries.emplace_back(std::string(1, static_cast<char>('a' + rng() % 5)) + std::to_string(i),
                                                     RandomNode(rng, depth + 1, budget));
    return Dict(entries);
}

// Writer files in Apple's object order render their content exactly; the
// forward pass does so only when no Boolean sits where its rules misfire.
TEST(BplistTable, GeneratedFilesRenderTheirContent) {
    // A fixed seed makes every run build the same 200 files.
    std::mt19937 rng(20240601);
    int forwardWrong = 0;
    for (int i = 0; i < 200; ++i) {
        int budget = 60;
        std::vector<std::pair<std::string, NodePtr>> entries;
        for (int k = 0; k < 1 + static_cast<int>(rng() % 6); ++k)
            entries.emplace_back("k" + std::to_string(k), RandomNode(rng, 1, budget));
        const NodePtr root = Dict(entries);
        const std::string data = Write(root);
        int err = -1;
        ASSERT_EQ(Render(data, false, &err), ExpectedText(root)) << "file " << i;
        EXPECT_EQ(err, 0);
        // The forward pass may misread these files. Mismatches are only counted, not failed.
        if (Render(WithoutTrailer(data)) != ExpectedText(root)) ++forwardWrong;
    }
    // At least one generated file must trip the forward pass, or the test would not exercise the
    // difference between the two readings.
    EXPECT_GT(forwardWrong, 0);  // the fault the trailer reading mends shows up
}

// Without Booleans the forward pass reads writer files correctly; both readings
// must then agree on every key, value and reference number.
TEST(BplistTable, AgreesWithForwardPassOnItsOwnGround) {
    // Only strings, integers, arrays and dictionaries are generated here, with no Booleans.
    std::mt19937 rng(7);
    for (int i = 0; i < 100; ++i) {
        std::vector<std::pair<std::string, NodePtr>> entries;
        for (int k = 0; k < 8; ++k) {
            std::vector<NodePtr> items;
            for (int j = 0; j < static_cast<int>(rng() % 4); ++j) items.push_back(Str("v" + std::to_string(rng() % 5)));
            entries.emplace_back("k" + std::to_string(k), k % 2 ? Array(items)
                                                                 : Dict({{"n", Int(rng() % 300)}, {"s", Str("v1")}}));
        }
        const std::string data = Write(Dict(entries));
        BplistClass table(data), forward(WithoutTrailer(data));
        ASSERT_TRUE(table.UsedOffsetTable());
        ASSERT_FALSE(forward.UsedOffsetTable());
        EXPECT_EQ(table.GetText(), forward.GetText()) << i;
        // Beyond equal text, the root entry counts must match as well.
        EXPECT_EQ(table.mItemCount, forward.mItemCount);
    }
}

// Object 2 refers to itself and to the root. Both references render as empty leaves, with no
// error.
TEST(BplistTable, CycleIsNotExpandedAgain) {
    // 0 root {a: 2}; 2 is an array holding itself and the root.
    const std::string data = WithTrailer({Hex("D1 01 02", false), Hex("51 'a", false), Hex("A2 02 00", false)}, 1);
    int err = -1;
    EXPECT_EQ(Render(data, false, &err), "\na\n\titem 1 = \n\titem 2 = \n");
    EXPECT_EQ(err, 0);
}

TEST(BplistTable, SharedContainersStayBounded) {
    // Each level is an array holding the level below twice: 2^40 paths from
    // a few hundred bytes. The tree stops growing at its absolute bounds.
    std::vector<std::string> objects = {Hex("D1 01 02", false), Hex("51 'a", false)};
    for (int level = 0; level < 40; ++level) {
        // The array being pushed lands at index objects.size(), so next names the object after it,
        // and the final level points at "z".
        const auto next = static_cast<char>(objects.size() + 1);
        objects.push_back(std::string("\xA2", 1) + next + next);
    }
    objects.push_back(Hex("51 'z", false));
    const std::string data = WithTrailer(objects, 1);
    BplistClass b(data);
    EXPECT_TRUE(b.UsedOffsetTable());
    EXPECT_LE(CountNodes(b.mItem), BplistClass::kMaxNodes);
    EXPECT_LE(b.GetText().size(), BplistClass::kMaxTextBytes);
}

TEST(BplistTable, DeepWideTreeRendersWithinTheBudget) {
    // 500 nested arrays, the innermost holding 150,000 references to one
    // string: every line would carry 500 TABs, some 80 MB in all.
    std::vector<std::string> objects = {Hex("D1 00 01 00 02", false), Hex("51 'a", false)};
    for (int level = 0; level < 500; ++level) objects.push_back(std::string("\xA1", 1) + BigEndian(objects.size() + 1, 2));
    // The "z" string pushed after the big array.
    const std::size_t leaf = objects.size() + 1;
    objects.push_back(Hex("AF 12", false) + BigEndian(150000, 4));
    for (int i = 0; i < 150000; ++i) objects.back() += BigEndian(leaf, 2);
    objects.push_back(Hex("51 'z", false));
    // 150,000 two-byte references make the file larger than 65,535 bytes, so offsets need 4 bytes.
    const std::string data = WithTrailer(objects, 2, 0, 4);
    BplistClass b(data);
    ASSERT_TRUE(b.UsedOffsetTable());
    b.mNumbering = false;
    const std::string text = b.GetText();
    EXPECT_GT(text.size(), 500u * 500u / 2);
    EXPECT_LE(text.size(), BplistClass::kMaxTextBytes);
}

TEST(BplistTable, SharedStringIsReadWhole) {
    // As Python's plistlib writes {'CFBundleName': 'Demo', 'UIList': ['x' * 600] * 5000,
    // 'Z_after': 'last key'}: the string is stored once, 5.7 KB in all.
    const std::string data = Write(Dict({{"CFBundleName", Str("Demo")},
                                         {"UIList", Array(std::vector<NodePtr>(5000, Str(std::string(600, 'x'))))},
                                         {"Z_after", Str("last key")}}));
    // Eight objects mean 1-byte references: one 600-byte string plus 5000 references, about 5.7 KB
    // in total.
    ASSERT_LT(data.size(), 6000u);
    std::string expected = "\nCFBundleName = Demo\nUIList\n";
    for (int i = 1; i <= 5000; ++i) expected += "\titem " + std::to_string(i) + " = " + std::string(600, 'x') + "\n";
    expected += "Z_after = last key\n";
    EXPECT_EQ(Render(data), expected);
    // Only the size is compared, since the forward pass's text is checked elsewhere.
    EXPECT_EQ(Render(WithoutTrailer(data)).size(), expected.size());  // the forward pass reads no less
}

TEST(BplistTable, ReferenceBombStaysWithinTheBounds) {
    // {a: [3] * 2,000,000} with one-byte references to one integer: 2 MB of
    // references that would each become a node.
    const std::uint32_t n = 2000000;
    // Count marker AF 12, a 4-byte count of 2,000,000, then that many references to object 3, the
    // integer 5.
    const std::string array = Hex("AF 12", false) + BigEndian(n, 4) + std::string(n, '\x03');
    const std::string data = WithTrailer({Hex("D1 01 02", false), Hex("51 'a", false), array, Hex("10 05", false)}, 1, 0, 4);
    // The same bytes are read once through the trailer and once by the forward pass.
    for (const std::string& d : {data, WithoutTrailer(data)}) {
        BplistClass b(d);
        EXPECT_EQ(b.mErr, 0);
        EXPECT_LE(CountNodes(b.mItem), BplistClass::kMaxNodes);
        b.mNumbering = false;
        EXPECT_EQ(b.GetText(), "\na = \n");  // the array goes beyond the bounds and stays a leaf
    }
}

// 3000 levels is far above the depth limit. The chain must stop within one level of kMaxDepth
// either way.
TEST(BplistTable, NestingIsBounded) {
    std::vector<std::string> objects = {Hex("D1 00 01 00 02", false), Hex("51 'a", false)};  // two-byte references
    for (int level = 0; level < 3000; ++level) objects.push_back(std::string("\xA1", 1) + BigEndian(objects.size() + 1, 2));
    objects.push_back(Hex("51 'z", false));
    BplistClass b(WithTrailer(objects, 2, 0, 4));
    ASSERT_TRUE(b.UsedOffsetTable());
    int depth = 0;
    for (const BplistItemClass* n = b.mItem[1].get(); n && n->mItem.HasChildren(); n = n->mItem[1].get()) ++depth;
    EXPECT_LE(depth, BplistClass::kMaxDepth + 1);
    EXPECT_GE(depth, BplistClass::kMaxDepth - 1);
}

struct TrailerCase {
    const char* name;
    std::string data;
    std::string text;
    int err;
    // Whether UsedOffsetTable is expected to report true.
    bool table;
};

std::vector<TrailerCase> TrailerCases() {
    // Three objects, 1-byte references, 2-byte offsets, top object 0.
    const std::string good = WithTrailer({Hex("D1 01 02", false), Hex("51 'a", false), Hex("51 'b", false)}, 1);
    // Overwrites the byte `fromEnd` positions before the end. 25 is the reference size, and 9 is
    // the last byte of the top-object field, so writing 9 names an object beyond the 3 that exist.
    auto patched = [&](std::size_t fromEnd, char byte) {
        std::string d = good;
        d[d.size() - fromEnd] = byte;
        return d;
    };
    // The broken-trailer cases still render "a = b", read by the forward pass instead.
    return {
        {"valid", good, "\na = b\n", 0, true},
        {"root that is not a dictionary", WithTrailer({Hex("A1 01", false), Hex("51 'a", false)}, 1), "", 2, true},
        {"top object chooses the root",
         WithTrailer({Hex("51 'a", false), Hex("D1 00 02", false), Hex("51 'q", false)}, 1, 1), "\na = q\n", 0, true},
        {"reference size 3 is no trailer", patched(25, 3), "\na = b\n", 0, false},
        {"top object beyond the count", patched(9, 9), "\na = b\n", 0, false},
        {"offset into the header", [&] { std::string d = good; d[d.size() - 32 - 6 + 1] = '\x07'; return d; }(),
         "\na = b\n", 0, false},
        {"offset outside the data", [&] { std::string d = good; d[d.size() - 32 - 6 + 1] = '\x7F'; return d; }(),
         "\na = b\n", 0, false},
        {"reference beyond the objects ends the walk",
         WithTrailer({Hex("D2 01 02 03 07", false), Hex("51 'a", false), Hex("51 'b", false), Hex("51 'c", false)}, 1),
         "\na = c\nb = \n", 0, true},
        {"empty key gets its value", WithTrailer({Hex("D2 01 02 03 04", false), Hex("50", false), Hex("51 'b", false),
                                                  Hex("51 'X", false), Hex("51 'Y", false)}, 1),
         "\n = X\nb = Y\n", 0, true},
        {"null value: true and error 3", WithTrailer({Hex("D2 01 02 03 04", false), Hex("51 'a", false), Hex("51 'b", false),
                                                      Hex("00", false), Hex("51 'Y", false)}, 1),
         "\na = true\nb = \n", 3, true},
        {"uid 0x80 holds one byte", WithTrailer({Hex("D1 01 02", false), Hex("51 'a", false), Hex("80 'U", false)}, 1),
         "\na = U\n", 0, true},
    };
}

// Each case checks which path was used, the rendered text and the error code.
TEST(BplistTable, TrailerTable) {
    for (const auto& c : TrailerCases()) {
        BplistClass b(c.data);
        b.mNumbering = false;
        EXPECT_EQ(b.UsedOffsetTable(), c.table) << c.name;
        EXPECT_EQ(b.GetText(), c.text) << c.name;
        EXPECT_EQ(b.mErr, c.err) << c.name;
    }
}

}  // namespace
