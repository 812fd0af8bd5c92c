// Runs another program as a whole process for the benchmarks that time one:
// its standard output on a pipe, the time from the spawn to the line it writes
// when done ("peak_kB N" from the program's first-paint hook, or a peer that
// imitates it), and its peak resident memory. A child can be held
// under a resident-memory cap and a time limit: past either it is killed and
// the run counts as failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChildOptions {
    std::vector<std::string> env;      // "NAME=value", before the inherited ones
    bool countOnly = false;            // only count the output's bytes (a large output)
    std::vector<int> exitCodes = {0};  // the exit codes that count as success
    std::uint64_t capMB = 0;           // kill the child once it holds more; 0 = no cap
    double timeoutSeconds = 0;         // kill the child once it runs longer; 0 = none
    bool quiet = false;                // its standard error to /dev/null
    std::string doneMark = "peak_kB "; // the line that says it is done
};

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    std::uint64_t bytes = 0;  // what it wrote, or the number that starts its output
    bool done = false;        // it wrote the done line
    double peakMB = 0;        // its own "peak_kB", else the kernel's figure from wait4
    bool overCap = false;     // killed for holding more than capMB
    bool timedOut = false;    // killed for running longer than timeoutSeconds
};

ChildRun SpawnChild(std::vector<std::string> args, const ChildOptions& options = {});

// The program opening package, quitting once its window has first painted
// (on the offscreen platform).
ChildRun RunToFirstPaint(const std::string& program, const std::string& package, ChildOptions options = {});

double Median(std::vector<double> v);
