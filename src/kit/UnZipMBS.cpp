#include "kit/UnZipMBS.h"

#include "kit/ZipEndRecord.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

namespace {

// Bytes asked of minizip per call: it counts in int.
constexpr std::size_t kMaxPerCall = std::size_t{1} << 30;
// The first buffer for an entry, and the least growth step.
constexpr std::size_t kMinGrowth = std::size_t{256} << 10;

// The next buffer size once `needed` bytes have arrived: geometric, so the
// buffer is never more than twice what arrived (plus kMinGrowth), and exactly
// the declared size once the data has shown it is near.
std::size_t NextCapacity(std::size_t needed, std::uint64_t declared, std::uint64_t limit)
{
    std::uint64_t grown = std::max<std::uint64_t>(kMinGrowth, std::uint64_t{needed} * 2);
    if (declared >= needed && declared <= grown)
        grown = declared;
    grown = std::min(grown, limit);
    return static_cast<std::size_t>(std::max<std::uint64_t>(grown, needed));
}

std::optional<ZipEndRecord::Found> ReadTail(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.seekg(0, std::ios::end))
        return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return std::nullopt;
    const auto want = static_cast<std::streamoff>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(size), ZipEndRecord::kMaxTail));
    std::string tail(static_cast<std::size_t>(want), '\0');
    if (!in.seekg(size - want) || !in.read(tail.data(), want))
        return std::nullopt;
    return ZipEndRecord::Locate(tail);
}

}  // namespace

void UnZipMBS::Closer::operator()(void* handle) const noexcept
{
    unzClose(handle);
}

UnZipMBS::UnZipMBS(const FolderItem& file)
    : mOpenResult(UNZ_PARAMERROR)
{
    const std::filesystem::path& path = file.Path();
    // Only a regular file: opening a FIFO or a device could block or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Lasterror = UNZ_PARAMERROR;
        return;
    }
    // minizip reads a cut-short end record as if the missing fields were
    // there; such a file is no archive here.
    auto tail = ReadTail(path);
    if (!tail || !tail->complete) {
        Lasterror = UNZ_PARAMERROR;
        return;
    }
    mTailComment = std::move(tail->comment);
    mZip.reset(unzOpen64(path.c_str()));
    Lasterror = mZip ? UNZ_OK : UNZ_PARAMERROR;
}

bool UnZipMBS::NoArchive()
{
    if (mZip)
        return false;
    Lasterror = UNZ_PARAMERROR;
    return true;
}

std::string UnZipMBS::Comment()
{
    if (NoArchive())
        return {};
    unz_global_info64 info{};
    int err = unzGetGlobalInfo64(mZip.get(), &info);
    if (err != UNZ_OK) {
        Lasterror = err;
        return {};
    }
    if (info.size_comment > 0) {
        std::string text(info.size_comment, '\0');
        const int got = unzGetGlobalComment(mZip.get(), text.data(), info.size_comment);
        if (got >= 0) {
            text.resize(static_cast<std::size_t>(got));
            Lasterror = UNZ_OK;
            return text;
        }
        // A comment cut short: give what the file holds.
    }
    // minizip gives Zip64 archives no comment; the classic end record, which
    // every archive carries last, has it.
    Lasterror = UNZ_OK;
    return mTailComment;
}

std::uint64_t UnZipMBS::Count()
{
    if (NoArchive())
        return 0;
    unz_global_info64 info{};
    Lasterror = unzGetGlobalInfo64(mZip.get(), &info);
    return Lasterror == UNZ_OK ? info.number_entry : 0;
}

void UnZipMBS::DropOpenEntry()
{
    if (mEntryOpen)
        unzCloseCurrentFile(mZip.get());
    mEntryOpen = false;
    mOpenResult = UNZ_PARAMERROR;
}

// Records the outcome of a step and, on success, the new entry's name and
// information, so FileName and FileInfo need no further reads.
void UnZipMBS::SetStep(int result)
{
    mHasCurrent = false;
    mCurrentName.clear();
    mCurrentInfo = {};
    mCurrentMethod = 0;
    mCurrentEncrypted = false;
    if (result == UNZ_OK) {
        unz_file_info64 info{};
        result = unzGetCurrentFileInfo64(mZip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (result == UNZ_OK) {
            // size_filename comes from a 16-bit field.
            std::string name(info.size_filename, '\0');
            result = unzGetCurrentFileInfo64(mZip.get(), &info, name.data(), info.size_filename,
                                             nullptr, 0, nullptr, 0);
            if (result == UNZ_OK) {
                mHasCurrent = true;
                mCurrentName = std::move(name);
                mCurrentMethod = info.compression_method;
                mCurrentEncrypted = (info.flag & 1) != 0;
                mCurrentInfo.CompressedSize = info.compressed_size;
                mCurrentInfo.UncompressedSize = info.uncompressed_size;
                mCurrentInfo.Date = UnZipFileInfoMBS::DosDateToLocal(static_cast<std::uint32_t>(info.dosDate));
            }
        }
    }
    Lasterror = result;
}

void UnZipMBS::GoToFirstFile()
{
    if (NoArchive())
        return;
    DropOpenEntry();
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(mZip.get(), &info) == UNZ_OK && info.number_entry == 0) {
        // An empty directory: minizip would read the end record as an entry.
        mHasCurrent = false;
        Lasterror = UNZ_END_OF_LIST_OF_FILE;
        return;
    }
    SetStep(unzGoToFirstFile(mZip.get()));
}

void UnZipMBS::GoToNextFile()
{
    if (NoArchive())
        return;
    DropOpenEntry();
    if (!mHasCurrent) {
        Lasterror = UNZ_END_OF_LIST_OF_FILE;
        return;
    }
    SetStep(unzGoToNextFile(mZip.get()));
}

std::string UnZipMBS::FileName()
{
    if (NoArchive())
        return {};
    if (!mHasCurrent) {
        Lasterror = UNZ_PARAMERROR;
        return {};
    }
    Lasterror = UNZ_OK;
    return mCurrentName;
}

std::shared_ptr<UnZipFileInfoMBS> UnZipMBS::FileInfo()
{
    if (NoArchive())
        return nullptr;
    if (!mHasCurrent) {
        Lasterror = UNZ_PARAMERROR;
        return nullptr;
    }
    Lasterror = UNZ_OK;
    return std::make_shared<UnZipFileInfoMBS>(mCurrentInfo);
}

void UnZipMBS::OpenCurrentFile()
{
    if (!mZip)
        return;
    DropOpenEntry();
    if (!mHasCurrent)
        return;
    // minizip built without bzip2 would hand out a bzip2 entry's packed bytes
    // as its contents, and an encrypted entry's cipher text without a
    // password: only plain stored and deflated entries can be read.
    if ((mCurrentMethod != 0 && mCurrentMethod != Z_DEFLATED) || mCurrentEncrypted) {
        mOpenResult = UNZ_BADZIPFILE;
        return;
    }
    mOpenResult = unzOpenCurrentFile(mZip.get());
    mEntryOpen = mOpenResult == UNZ_OK;
    mOpenDeclaredSize = mCurrentInfo.UncompressedSize;
}

std::optional<std::string> UnZipMBS::ReadCurrentFile(std::uint64_t n)
{
    if (NoArchive())
        return std::nullopt;
    if (!mEntryOpen) {
        Lasterror = mOpenResult;
        return std::nullopt;
    }
    std::string out;
    const std::uint64_t limit = std::min<std::uint64_t>(n, out.max_size());
    std::size_t have = 0;
    try {
        char probe[16384];
        while (have < limit) {
            char* dest;
            std::size_t want;
            const bool full = have == out.size();
            if (full) {
                // Ask for more before growing, so an entry that has ended costs no new memory.
                dest = probe;
                want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof probe, limit - have));
            } else {
                dest = out.data() + have;
                want = std::min(out.size() - have, kMaxPerCall);
            }
            const int got = unzReadCurrentFile(mZip.get(), dest, static_cast<unsigned>(want));
            if (got < 0) {
                Lasterror = got;
                return std::nullopt;
            }
            if (got == 0)
                break;
            if (full) {
                out.resize(NextCapacity(have + static_cast<std::size_t>(got), mOpenDeclaredSize, limit));
                std::memcpy(out.data() + have, probe, static_cast<std::size_t>(got));
            }
            have += static_cast<std::size_t>(got);
        }
    } catch (const std::bad_alloc&) {
        Lasterror = UNZ_INTERNALERROR;
        return std::nullopt;
    }
    if (have == 0) {
        // Nothing left, or nothing asked: not an error.
        Lasterror = UNZ_OK;
        return std::nullopt;
    }
    // A directory that overstated the size leaves slack; give it back.
    const bool wasteful = out.size() - have > have / 8 + 4096;
    out.resize(have);
    if (wasteful)
        out.shrink_to_fit();
    Lasterror = UNZ_OK;
    return out;
}

void UnZipMBS::CloseCurrentFile()
{
    if (NoArchive())
        return;
    if (!mEntryOpen) {
        Lasterror = UNZ_PARAMERROR;
        mOpenResult = UNZ_PARAMERROR;
        return;
    }
    Lasterror = unzCloseCurrentFile(mZip.get());
    mEntryOpen = false;
    mOpenResult = UNZ_PARAMERROR;
}
