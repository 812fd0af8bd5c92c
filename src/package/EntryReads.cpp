#include "package/EntryReads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Below this much data in all, threads cost more than they save.
constexpr std::uint64_t kBytesPerThread = std::uint64_t{4} << 20;
constexpr unsigned kMaxThreads = 16;

}  // namespace

void ReadEntries(const FolderItem& archive, std::vector<EntryRead>& reads)
{
    if (reads.empty())
        return;
    std::uint64_t total = 0;
    for (const EntryRead& r : reads)
        total += std::min<std::uint64_t>(r.count, kBytesPerThread);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto wanted = static_cast<unsigned>(std::min<std::uint64_t>(
        {cores, kMaxThreads, reads.size(), 1 + total / kBytesPerThread}));

    // The memory is taken here, on one thread: threads that each grow the
    // heap as they go stall one another and every page fault.
    for (EntryRead& r : reads)
        r.into->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(r.count, r.into->max_size())));

    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            UnZipMBS zip(archive);
            for (std::size_t i; (i = next.fetch_add(1)) < reads.size();) {
                EntryRead& r = reads[i];
                zip.GoToFilePos(r.pos);
                if (zip.Lasterror != 0)
                    continue;
                zip.OpenCurrentFile();
                zip.ReadCurrentFile(r.count, *r.into);
                zip.CloseCurrentFile();
            }
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next = reads.size();
        }
    };

    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the rest
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
