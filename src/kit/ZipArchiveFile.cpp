/*
 * Opens a regular file read-only and serves reads of exact byte counts at absolute positions
 * through pread, so no file position is shared. On any failure the constructor leaves mFd at -1,
 * and every read checks it, and checks the range against the length taken at open, before touching
 * the file.
 */
#include "kit/ZipArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

ZipArchiveFile::ZipArchiveFile(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; fstat then turns away anything but
    // a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return;
    }
    mFd = fd;
    mLength = static_cast<std::uint64_t>(st.st_size);
}

ZipArchiveFile::~ZipArchiveFile()
{
    if (mFd >= 0)
        ::close(mFd);
}

bool ZipArchiveFile::ReadInto(std::uint64_t at, char* dest, std::size_t n) const
{
    if (mFd < 0 || at > mLength || n > mLength - at)
        return false;
    while (n > 0) {
        // Each call asks for at most 1 GiB; a short read continues from where it stopped.
        const std::size_t piece = n < (std::size_t{1} << 30) ? n : (std::size_t{1} << 30);
        const ssize_t got = ::pread(mFd, dest, piece, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before n bytes arrived.
        if (got <= 0)
            return false;
        dest += got;
        at += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ZipArchiveFile::ReadAt(std::uint64_t at, std::size_t n, std::string& out) const
{
    if (mFd < 0 || at > mLength || n > mLength - at)
        return false;
    out.resize(n);
    return ReadInto(at, out.data(), n);
}
