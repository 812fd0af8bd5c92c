/*
 * Wraps the media backend. OpenExporter must succeed first, because ConvertMovieToFile refuses to
 * run unless mOpened is set. A conversion writes into an exclusively created temporary file beside
 * the destination, renames it onto the destination on success and unlinks it otherwise. LastError
 * is cleared at the start of each conversion and names the reason for any failure.
 */
#include "kit/QTMovieExporterMBS.h"

#include "kit/MediaBackend.h"
#include "kit/MediaModule.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// A file created exclusively next to the destination, so the result appears
// under the destination name only once it is complete.
std::string CreateTempFile(const std::filesystem::path& folder, const std::string& name) {
    std::random_device rd;
    // Up to 32 random names are tried. Only a name collision (EEXIST) retries; any other open
    // error gives up with an empty path.
    for (int attempt = 0; attempt < 32; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x-", static_cast<unsigned>(rd()));
        std::string path = (folder / (suffix + name)).string();
        // O_EXCL with O_NOFOLLOW makes the call fail rather than open an existing file or follow a
        // link at that name.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

bool QTMovieExporterMBS::OpenExporter(std::string_view exporterType, std::string_view manufacturer) {
    // Reset first, so a failed reopen leaves the exporter unusable.
    mOpened = false;
    if (exporterType != "mpg4" || manufacturer != "appl") return false;
    MediaBackend* media = MediaModule::Backend();
    mOpened = media && media->CanWriteM4A();
    return mOpened;
}

bool QTMovieExporterMBS::ConvertMovieToFile(const FolderItem& movie, const FolderItem& file,
                                            std::string_view fileType, std::string_view /*creator*/,
                                            int32_t /*flags*/) {
    LastError.clear();
    if (!mOpened) {
        LastError = "exporter not opened";
        return false;
    }
    if (fileType != "M4A ") {
        LastError = "unsupported file type";
        return false;
    }
    MediaBackend* media = MediaModule::Backend();
    if (!media) {
        LastError = "media library not available";
        return false;
    }
    std::string name = file.Name();
    // The name is checked before it is joined into the temporary path.
    if (!FolderItem::IsPlainName(name)) {
        LastError = "bad output name";
        return false;
    }
    std::string temp = CreateTempFile(file.Path().parent_path(), name);
    if (temp.empty()) {
        LastError = "cannot create a file in the output folder";
        return false;
    }
    bool ok = media->ConvertToM4A(movie.NativePath(), temp, LastError);
    // rename replaces an existing destination in one step, since both paths are in the same
    // folder.
    if (ok && std::rename(temp.c_str(), file.NativePath().c_str()) != 0) {
        LastError = "cannot rename the finished file";
        ok = false;
    }
    // This cleanup covers both a failed conversion and a failed rename.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool QTMovieExporterMBS::HasAudioStream(const FolderItem& movie) {
    MediaBackend* media = MediaModule::Backend();
    return media && media->HasAudioStream(movie.NativePath());
}
