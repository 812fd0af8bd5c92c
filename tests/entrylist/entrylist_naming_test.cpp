// Names of exported files: numbered forms, and free names that never replace
// a file in the folder.
#include <gtest/gtest.h>

#include "entrylist/ExportNaming.h"
#include "platform/PrivateTemp.h"

namespace {

// NumberedName inserts " (n)" before the last dot. A name whose only dot is the first character,
// or one with no dot, gets the suffix at the end, and a trailing dot stays after the number.
TEST(ExportNaming, NumberedNameGoesBeforeTheExtension) {
    struct {
        const char* name;
        const char* numbered;
    } cases[] = {{"Icon.png", "Icon (2).png"}, {"a.b.caf", "a.b (2).caf"}, {".caf", ".caf (2)"},
                 {"README", "README (2)"}, {"trailing.", "trailing (2)."}};
    for (auto& c : cases) EXPECT_EQ(ExportNaming::NumberedName(c.name, 2), c.numbered) << c.name;
}

// Each test gets a fresh, uniquely named folder that is deleted in TearDown; Take puts a file at a
// name so FreeChild has to pass that name over.
class FreeNames : public ::testing::Test {
protected:
    // The assertion wraps the assignment, so the test fails if no folder could be made, and
    // TearDown checks out before deleting.
    void SetUp() override { ASSERT_TRUE(out = PrivateTemp::MakeUniqueFolder("naming")); }
    void TearDown() override {
        if (out) out->DeleteTree();
    }
    void Take(const std::string& name) { ASSERT_TRUE(out->Child(name)->WriteAll("taken")); }
    FolderItemPtr out;
};

TEST_F(FreeNames, TakenNamesGetTheFirstFreeNumber) {
    ExportNaming::Status status;
    // With the plain name free, FreeChild returns it and reports Ok; once Icon.png and Icon
    // (2).png exist, the first free number is 3.
    EXPECT_EQ(ExportNaming::FreeChild(*out, "Icon.png", &status)->Name(), "Icon.png");
    EXPECT_EQ(status, ExportNaming::Status::Ok);
    Take("Icon.png");
    Take("Icon (2).png");
    EXPECT_EQ(ExportNaming::FreeChild(*out, "Icon.png")->Name(), "Icon (3).png");
}

TEST_F(FreeNames, RememberedNumberSkipsAheadButNeverTakesAnExistingFile) {
    int next = 0;
    for (const char* expected : {"tap.caf", "tap (2).caf", "tap (3).caf"}) {
        // next records where to resume, and after three names it is 4. Because tap (4) and tap (5)
        // were then taken outside FreeChild, the next call still checks each name and lands on 6,
        // leaving next at 7.
        FolderItemPtr c = ExportNaming::FreeChild(*out, "tap.caf", nullptr, &next);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Name(), expected);
        Take(c->Name());
    }
    EXPECT_EQ(next, 4);
    // Files that appeared since are still passed over.
    Take("tap (4).caf");
    Take("tap (5).caf");
    EXPECT_EQ(ExportNaming::FreeChild(*out, "tap.caf", nullptr, &next)->Name(), "tap (6).caf");
    EXPECT_EQ(next, 7);
}

TEST_F(FreeNames, UnsafeNamesAndExhaustedNumbersGiveNothing) {
    ExportNaming::Status status;
    // Each of these names, with a separator, a dot-dot, or nothing at all, gives nullptr and
    // UnsafeName.
    for (const char* name : {"../x.png", "a/b.png", "..", ""}) {
        EXPECT_EQ(ExportNaming::FreeChild(*out, name, &status), nullptr) << name;
        EXPECT_EQ(status, ExportNaming::Status::UnsafeName) << name;
    }
    Take("x.png");
    Take(ExportNaming::NumberedName("x.png", ExportNaming::kMaxNumber));
    int next = ExportNaming::kMaxNumber;
    // Starting at kMaxNumber with that name taken and the plain name taken leaves nothing, so the
    // result is NoFreeName; the plain name is still tried first, so freeing it makes it available
    // again.
    EXPECT_EQ(ExportNaming::FreeChild(*out, "x.png", &status, &next), nullptr);
    EXPECT_EQ(status, ExportNaming::Status::NoFreeName);
    // The plain name frees up: it is handed out again.
    ASSERT_TRUE(out->Child("x.png")->Delete());
    EXPECT_EQ(ExportNaming::FreeChild(*out, "x.png", &status, &next)->Name(), "x.png");
}

}  // namespace
