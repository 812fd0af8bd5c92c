// Reads every entry of a large generated archive whole and keeps them all, as
// the main window does, and compares with `unzip -p` on the same archive in
// the same run.
#include "kit/UnZipMBS.h"
#include "platform/PrivateTemp.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

// Generates a seeded archive of 3000 entries in a private folder, then times two ways of reading
// all of it. UnZipMBS walks every entry and keeps each one's bytes. An unzip -p child writes
// everything to a pipe, and only the bytes are counted. Both benchmarks check their totals against
// the sizes recorded while building, so a short read fails the run. A reporter subclass keeps each
// run's adjusted real time by benchmark name, and main prints their ratio when both succeeded.
extern char** environ;

namespace {

FolderItemPtr gFolder;
FolderItemPtr gArchive;
std::uint64_t gTotalBytes = 0;
int gEntries = 0;

// Text-like bytes (compress about 3:1) or noise (like PNG data, stored).
std::string MakeData(std::mt19937& rng, std::size_t size, bool text)
{
    // Repeated plist-like fragments, with a number after about one in four, are what keep the text
    // compressible.
    static const char* const words[] = {"<key>", "CFBundle", "Identifier", "</key>", "<string>", "com.example",
                                        "Version", "1.0", "</string>", "\n\t", "UIDevice", "Family", "true"};
    std::string s;
    s.reserve(size + 16);
    if (text) {
        while (s.size() < size) {
            s += words[rng() % std::size(words)];
            if (rng() % 4 == 0)
                s += std::to_string(rng() % 100000);
        }
    } else {
        while (s.size() < size) {
            // Four bytes of generator output per step, so this data does not compress.
            const std::uint32_t x = rng();
            s.append(reinterpret_cast<const char*>(&x), sizeof x);
        }
    }
    // The loops overshoot by up to one fragment or number, so this trims to exactly size bytes,
    // the figure BuildArchive adds to the total.
    s.resize(size);
    return s;
}

bool BuildArchive(const FolderItem& file)
{
    zipFile zf = zipOpen64(file.Path().c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    // A fixed seed makes the archive, and so the totals, the same on every run.
    std::mt19937 rng(12345);
    bool ok = true;
    const int count = 3000;
    for (int i = 0; i < count && ok; ++i) {
        // Mostly small entries, a few large ones, about 300 MB in all.
        std::size_t size = 1000 + rng() % 120000;
        if (i % 50 == 0)
            size = 1000000 + rng() % 8000000;
        // Every third entry is stored noise named .png; the others are text deflated at level 6 as
        // .plist.
        const bool stored = i % 3 == 0;
        const std::string data = MakeData(rng, size, !stored);
        zip_fileinfo zi{};
        zi.dosDate = 0x48210000 + static_cast<unsigned>(i % 1000);
        const std::string name = "Payload/App.app/res" + std::to_string(i) + (stored ? ".png" : ".plist");
        // The last argument asks minizip for zip64 records.
        ok = zipOpenNewFileInZip64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                   stored ? 0 : Z_DEFLATED, stored ? 0 : 6, 1) == ZIP_OK &&
             zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
             zipCloseFileInZip(zf) == ZIP_OK;
        // A failed write stops the loop and BuildArchive returns false, so on success these totals
        // match the archive exactly.
        gTotalBytes += size;
        ++gEntries;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

void BM_UnZipMBSReadAll(benchmark::State& state)
{
    // Kept outside the loop so each round's entries stay held until the untimed clean-up.
    std::vector<std::string> held;
    for (auto _ : state) {
        UnZipMBS zip(*gArchive);
        std::uint64_t bytes = 0;
        int entries = 0;
        zip.GoToFirstFile();
        while (zip.Lasterror == 0) {
            auto info = zip.FileInfo();
            zip.OpenCurrentFile();
            // An entry that yields no data adds nothing here, so the totals check below reports it
            // as a short read.
            if (auto data = zip.ReadCurrentFile(info->UncompressedSize + 5000000)) {
                bytes += data->size();
                held.push_back(std::move(*data));
            }
            zip.CloseCurrentFile();
            // A nonzero Lasterror after closing the entry is reported as a CRC error.
            if (zip.Lasterror != 0)
                state.SkipWithError("CRC error");
            ++entries;
            zip.GoToNextFile();
        }
        if (bytes != gTotalBytes || entries != gEntries)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes);
        // Giving the memory back is not part of the read.
        state.PauseTiming();
        held.clear();
        held.shrink_to_fit();
        state.ResumeTiming();
    }
    // Throughput counts uncompressed bytes, the same figure the unzip benchmark uses, so the two
    // compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gTotalBytes));
}

// Runs `unzip -p archive` (no shell) and discards what it writes.
void BM_UnzipCommand(benchmark::State& state)
{
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        // A local copy, because argv needs writable char pointers; arg0 and arg1 are arrays for
        // the same reason.
        std::string path = gArchive->NativePath();
        char arg0[] = "unzip";
        char arg1[] = "-p";
        char* argv[] = {arg0, arg1, path.data(), nullptr};
        pid_t pid = 0;
        const int err = posix_spawnp(&pid, "unzip", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // Dropping the parent's write end lets read return 0 once unzip exits.
        close(fds[1]);
        std::uint64_t bytes = 0;
        if (err == 0) {
            static std::vector<char> buffer(1 << 20);
            ssize_t got;
            while ((got = read(fds[0], buffer.data(), buffer.size())) > 0)
                bytes += static_cast<std::uint64_t>(got);
        }
        close(fds[0]);
        int status = 0;
        // A spawn failure, an abnormal or nonzero exit, or an output size other than the
        // uncompressed total ends the benchmark.
        if (err != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            bytes != gTotalBytes) {
            state.SkipWithError("unzip -p failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gTotalBytes));
}

// Real time is measured, since most of the unzip run's work is done in a child whose CPU time this
// process does not count.
BENCHMARK(BM_UnZipMBSReadAll)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// Keeps each benchmark's mean time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Failed runs are left out, so a benchmark that errored leaves no time and no ratio is
        // printed.
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    gFolder = PrivateTemp::MakeUniqueFolder("unzip-bench");
    if (!gFolder)
        return 1;
    gArchive = gFolder->Child("large.zip");
    if (!BuildArchive(*gArchive)) {
        std::fprintf(stderr, "could not build the archive\n");
        gFolder->DeleteTree();
        return 1;
    }
    std::printf("archive: %d entries, %.1f MB uncompressed, %.1f MB on disk\n", gEntries, gTotalBytes / 1e6,
                gArchive->Length() / 1e6);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These keys are the run names Google Benchmark builds from the options, so they must match
    // the BENCHMARK registrations above.
    const auto ours = reporter.times.find("BM_UnZipMBSReadAll/min_time:5.000/real_time");
    const auto theirs = reporter.times.find("BM_UnzipCommand/min_time:5.000/real_time");
    if (ours != reporter.times.end() && theirs != reporter.times.end())
        std::printf("ratio UnZipMBS / unzip -p: %.3f\n", ours->second / theirs->second);
    gFolder->DeleteTree();
    benchmark::Shutdown();
    return 0;
}
