/*
 * Writes each entry through minizip as one file in the archive, either stored or deflated, then
 * closes the archive with the optional comment. The result is true only if every call succeeded.
 */
#include "TestZip.h"

#include <memory>
#include <minizip/zip.h>
#include <zlib.h>

bool WriteTestZip(const std::filesystem::path& out, const std::vector<TestZipEntry>& entries,
                  const std::string& comment) {
    zipFile zf = zipOpen64(out.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& e : entries) {
        zip_fileinfo info{};
        info.tmz_date = {5, 4, 3, 17, 11, 2012};  // 17 Dec 2012 03:04:05
        // Empty data is always stored, as are entries with deflate turned off.
        const int method = e.deflate && !e.data.empty() ? Z_DEFLATED : 0;
        ok = ok && zipOpenNewFileInZip64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         method, method ? Z_DEFAULT_COMPRESSION : 0,
                                         e.data.size() > 0xffffffffu) == ZIP_OK;
        size_t off = 0;
        while (ok && off < e.data.size()) {
            // zipWriteInFileInZip takes an unsigned length, so the data goes in pieces of at most
            // 1 GiB.
            const unsigned n = unsigned(std::min<size_t>(e.data.size() - off, 1u << 30));
            ok = zipWriteInFileInZip(zf, e.data.data() + off, n) == ZIP_OK;
            off += n;
        }
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose runs even after a failure so that the file is still closed.
    ok = zipClose(zf, comment.empty() ? nullptr : comment.c_str()) == ZIP_OK && ok;
    return ok;
}
