// Running out of memory while a package opens or an entry is decoded. The
// allocator of this test binary can be told to refuse large requests, so an
// allocation really fails (std::bad_alloc from operator new) where the
// program asks for much memory at once.
#include "EntryFixtures.h"
#include "MainWindowTestEnv.h"

#include "app/ExceptionTrap.h"
#include "entrylist/MyIPAListBox.h"
#include "package/PackagePrefetch.h"
#include "TestZip.h"

#include <QPlainTextEdit>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
// Requests of this many bytes or more fail while it is not 0.
std::atomic<std::size_t> gRefuseFrom{0};
}  // namespace

void* operator new(std::size_t n) {
    const std::size_t limit = gRefuseFrom.load(std::memory_order_relaxed);
    if (limit != 0 && n >= limit) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::size_t kRefused = std::size_t(4) << 20;

class RefuseLargeAllocations {
public:
    RefuseLargeAllocations() { gRefuseFrom = kRefused; }
    ~RefuseLargeAllocations() { gRefuseFrom = 0; }
};

class Window1Memory : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureMainWindowApp();
        ExceptionTrap::SetReporter([this](const QString& where, const QString& message) {
            reports << where + ": " + message;
        });
    }
    void TearDown() override { ExceptionTrap::SetReporter(nullptr); }
    QStringList reports;
};

TEST_F(Window1Memory, AnEntryThatCannotBeDecodedForLackOfMemoryIsReportedOnce) {
    // A ".png" entry that no PNG reader takes and that the decoding chain
    // hands on as JPEG data (it names "JFIF"): the chain copies it whole.
    std::string odd = "xxxxJFIF";
    odd.resize(2 * kRefused, 'z');
    auto w = OpenPackage({{"Payload/My.app/readme.txt", "hello"}, {"Payload/My.app/Odd.png", odd, false}});
    ASSERT_TRUE(w);
    MyIPAListBox& plb = *w->plb();
    ASSERT_EQ(plb.RowCount(), 2);
    {
        RefuseLargeAllocations refuse;
        plb.SetCurrentRow(1);
        plb.SetCurrentRow(0);
        plb.SetCurrentRow(1);  // cached as not decoded: no second report
    }
    ASSERT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
    EXPECT_EQ(plb.mPicType, 1);
    EXPECT_EQ(plb.mFixPic, nullptr);
    EXPECT_TRUE(plb.Row(1)->mDecoded);

    // The window goes on working.
    plb.SetCurrentRow(0);
    EXPECT_EQ(w->itmEF()->toPlainText(), "hello");
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(Window1Memory, APackageThatCannotBeListedForLackOfMemoryOpensEmptyAndReportsOnce) {
    // So many entries that the listing's table of them needs more than is given.
    std::vector<TestZipEntry> entries;
    for (int i = 0; i < 40000; ++i) entries.push_back({"t" + std::to_string(i) + ".txt", "x", false});
    std::unique_ptr<Window1> w;
    {
        RefuseLargeAllocations refuse;
        w = OpenPackage(entries);
    }
    ASSERT_TRUE(w);
    ASSERT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(reports[0].startsWith("opening the package"));
    EXPECT_EQ(w->plb()->RowCount(), 0);
    EXPECT_TRUE(w->plb()->updatesEnabled());
    EXPECT_EQ(w->windowTitle(), "My App 1.2.ipa");
}

TEST_F(Window1Memory, APackageReadAheadThatRanOutOfMemoryIsReportedOnceAsItsOpening) {
    std::vector<TestZipEntry> entries;
    for (int i = 0; i < 40000; ++i) entries.push_back({"t" + std::to_string(i) + ".txt", "x", false});
    const auto path = MainWindowScratch() / "Ahead.ipa";
    ASSERT_TRUE(WriteTestZip(path, entries));
    PackagePrefetch prefetch;
    std::optional<PrefetchedPackage> ahead;
    {
        RefuseLargeAllocations refuse;
        prefetch.Start(path);
        ahead = prefetch.Take(FolderItem(path));
    }
    ASSERT_TRUE(ahead && ahead->failure);
    auto w = std::make_unique<Window1>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->ExtractZip(FolderItem::At(path), std::move(ahead));
    ASSERT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(reports[0].startsWith("opening the package"));
    EXPECT_EQ(w->plb()->RowCount(), 0);
    EXPECT_TRUE(w->plb()->updatesEnabled());
}

}  // namespace
