// Whole-process comparison: the viewer's reader decoding a CgBI file against
// libpng decoding the same pixels stored as a standard PNG. Each side is a
// small program run afresh; the two are run alternately (A B A B ...) so that
// load on the machine falls on both alike. Prints the median wall time, CPU
// time (user and system) and peak resident memory of each side and their
// ratios (ours / libpng). Each side reports its own peak (see PeakReport.h). A first line gives what loading each program alone
// costs (ours loads Qt); the peak ratio net of that follows each row.
//
//   cgbi_process [rounds] [size ...]      default: 9 rounds, sizes 1024 4096
#include "CgbiFixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    double ms;     // wall clock
    double cpuMs;  // user and system time of the child
    long peakKiB;
};

Run RunOnce(const fs::path& program, const fs::path& file) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string report;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    long peak = -1;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(report.c_str(), "peak_kib %ld", &peak) != 1 || peak <= 0) {
        std::fprintf(stderr, "%s %s failed\n", program.c_str(), file.c_str());
        std::exit(1);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {ms, cpu, peak};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1024, 4096};
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const fs::path ours = self / "cgbi_decode_ours", libpng = self / "cgbi_decode_libpng";
    char tmpl[] = "/tmp/cgbi-process-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;

    std::vector<double> la, lb, ma, mb;
    for (int r = 0; r < rounds; ++r) {
        const Run x = RunOnce(ours, "-"), y = RunOnce(libpng, "-");
        la.push_back(x.cpuMs);
        lb.push_back(y.cpuMs);
        ma.push_back(double(x.peakKiB) / 1024);
        mb.push_back(double(y.peakKiB) / 1024);
    }
    const double loadA = Median(ma), loadB = Median(mb);
    std::printf("loading alone: ours %.1f ms cpu, %.1f MiB; libpng %.1f ms cpu, %.1f MiB\n", Median(la), loadA,
                Median(lb), loadB);
    std::printf("%-5s %-6s %-5s %9s %9s %6s %9s %9s %6s %9s %9s %6s %6s\n", "size", "filter", "chunk", "ours ms",
                "libpng ms", "wall", "ours cpu", "libpng cpu", "cpu", "ours MiB", "libpng MiB", "peak", "net");
    for (int n : sizes) {
        for (cgbifix::Filter filter : {cgbifix::Filter::None, cgbifix::Filter::Sub, cgbifix::Filter::Mixed}) {
            for (size_t chunk : {size_t(8192), size_t(65536)}) {
                const cgbifix::Files files = cgbifix::Make(n, filter, chunk);
                const fs::path a = dir / "cgbi.png", b = dir / "standard.png";
                Write(a, files.cgbi);
                Write(b, files.standard);
                std::vector<double> ta, tb, ca, cb, pa, pb;
                for (int r = 0; r < rounds; ++r) {
                    const Run x = RunOnce(ours, a), y = RunOnce(libpng, b);
                    ta.push_back(x.ms);
                    ca.push_back(x.cpuMs);
                    pa.push_back(double(x.peakKiB));
                    tb.push_back(y.ms);
                    cb.push_back(y.cpuMs);
                    pb.push_back(double(y.peakKiB));
                }
                const double mta = Median(ta), mtb = Median(tb), mca = Median(ca), mcb = Median(cb);
                const double mpa = Median(pa) / 1024, mpb = Median(pb) / 1024;
                std::printf("%-5d %-6s %-5zu %9.1f %9.1f %5.2fx %9.1f %9.1f %5.2fx %9.1f %9.1f %5.2fx %5.2fx\n", n,
                            cgbifix::FilterName(filter), chunk / 1024, mta, mtb, mta / mtb, mca, mcb, mca / mcb, mpa,
                            mpb, mpa / mpb, (mpa - loadA) / (mpb - loadB));
                std::fflush(stdout);
            }
        }
    }
    fs::remove_all(dir);
    return 0;
}
