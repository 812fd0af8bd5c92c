/*
 * Spawns a program with its standard output on a pipe and reads that pipe until it closes, noting
 * the time at which the done mark's line is complete. A watched child, one with a memory cap or
 * time limit, is checked every 10 ms: its resident memory is sampled from /proc, and past either
 * limit it is killed with SIGKILL. After wait4 reaps it, the run is ok only for a normal exit with
 * a listed code. Peak memory and byte count then come from the child's own "peak_kB" report when
 * it wrote one, else from the kernel and the pipe.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The child's resident memory now, in kB (0 once it is gone).
std::uint64_t ResidentKB(pid_t pid) {
    // Reads the VmRSS line of /proc/<pid>/status; a file that cannot be opened or has no such line
    // gives 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}

}  // namespace

ChildRun SpawnChild(std::vector<std::string> args, const ChildOptions& options) {
    ChildRun o;
    int fds[2];
    // On a pipe failure the run comes back untouched, with ok false.
    if (pipe(fds) != 0) return o;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (options.quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child closes both pipe ends after the dup2, so its standard output is its only handle on
    // the write end.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The given variables are placed before any inherited entry of the same name.
    std::vector<std::string> envText(options.env);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that read sees end of file once the child exits.
    close(fds[1]);
    std::string text;
    std::uint64_t bytes = 0;
    std::uint64_t lastKB = 0;
    const bool watched = options.capMB > 0 || options.timeoutSeconds > 0;
    if (err == 0) {
        static std::vector<char> buffer(1 << 20);
        pollfd pfd{fds[0], POLLIN, 0};
        for (;;) {
            // Watched children are looked at every 10 ms, so one that grows
            // fast is still stopped near the cap.
            const int ready = poll(&pfd, 1, watched ? 10 : -1);
            if (ready < 0) break;
            if (ready > 0) {
                const ssize_t got = read(fds[0], buffer.data(), buffer.size());
                if (got <= 0) break;
                bytes += std::uint64_t(got);
                if (!options.countOnly) text.append(buffer.data(), std::size_t(got));
                if (!options.countOnly && !o.done &&
                    text.find('\n', text.find(options.doneMark)) != std::string::npos) {
                    o.seconds = Seconds(std::chrono::steady_clock::now() - t0);
                    o.done = true;
                }
            }
            if (!watched) continue;
            // The peak kept here is the highest sampled figure, used only if the child is killed.
            lastKB = std::max(lastKB, ResidentKB(pid));
            o.overCap = options.capMB > 0 && lastKB > options.capMB * 1024;
            o.timedOut = options.timeoutSeconds > 0 &&
                         Seconds(std::chrono::steady_clock::now() - t0) > options.timeoutSeconds;
            if (o.overCap || o.timedOut) {
                kill(pid, SIGKILL);
                break;
            }
        }
    }
    close(fds[0]);
    int status = 0;
    rusage ru{};
    // A failed spawn or reap leaves ok false.
    if (err != 0 || wait4(pid, &status, 0, &ru) != pid) return o;
    // A killed child reports its time to the kill and its sampled peak, and stays not ok.
    if (o.overCap || o.timedOut) {
        o.seconds = Seconds(std::chrono::steady_clock::now() - t0);
        o.peakMB = lastKB / 1024.0;
        return o;
    }
    if (!WIFEXITED(status)) return o;
    // Without a done line, the time runs up to the end of output.
    if (!o.done) o.seconds = Seconds(std::chrono::steady_clock::now() - t0);
    if (std::find(options.exitCodes.begin(), options.exitCodes.end(), WEXITSTATUS(status)) ==
        options.exitCodes.end())
        return o;
    o.peakMB = ru.ru_maxrss / 1024.0;
    o.bytes = bytes;
    // A "peak_kB N" report replaces the kernel figure, and the number at the very start of the
    // output replaces the byte count: output "42\npeak_kB 2048\n" gives peakMB 2.0 and bytes 42.
    if (const auto at = text.find("peak_kB "); at != std::string::npos) {
        o.peakMB = std::atof(text.c_str() + at + 8) / 1024.0;
        o.bytes = std::strtoull(text.c_str(), nullptr, 10);
    }
    o.ok = true;
    return o;
}

ChildRun RunToFirstPaint(const std::string& program, const std::string& package, ChildOptions options) {
    // These two go before any caller's variables, so the offscreen platform is used whatever the
    // display.
    options.env.insert(options.env.begin(), {"BRISQUEL_EXIT_AFTER_FIRST_PAINT=1", "QT_QPA_PLATFORM=offscreen"});
    return SpawnChild({program, package}, options);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // An even count averages the two middle values: {1, 4, 2, 3} sorts to 1 2 3 4 and gives 2.5;
    // an empty vector gives 0.
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
