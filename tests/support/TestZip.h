// Writes small ZIP archives for tests and benchmarks through minizip's writer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TestZipEntry {
    std::string name;   // stored path, "/" separated; a trailing "/" makes a folder entry
    std::string data;
    bool deflate = true;
};

// True when the archive was written completely.
bool WriteTestZip(const std::filesystem::path& out, const std::vector<TestZipEntry>& entries,
                  const std::string& comment = {});
