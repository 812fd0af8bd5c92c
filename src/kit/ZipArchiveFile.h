// A ZIP file opened for reading at given positions. Reads never move a shared
// position, so any number of threads may read through one object at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class ZipArchiveFile {
public:
    // Opens only a regular file: a FIFO or a device could block or never end.
    explicit ZipArchiveFile(const std::filesystem::path& path);
    ~ZipArchiveFile();
    ZipArchiveFile(const ZipArchiveFile&) = delete;
    ZipArchiveFile& operator=(const ZipArchiveFile&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    std::uint64_t Length() const { return mLength; }

    // Exactly n bytes at position at, or false.
    bool ReadInto(std::uint64_t at, char* dest, std::size_t n) const;
    bool ReadAt(std::uint64_t at, std::size_t n, std::string& out) const;

private:
    int mFd = -1;
    std::uint64_t mLength = 0;
};
