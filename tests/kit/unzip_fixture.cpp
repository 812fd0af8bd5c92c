/*
 * Sets up a per-test scratch folder and writes ZIP archives through minizip from entry specs.
 * ZipScratch takes a unique private temporary folder, throwing when none is made, and deletes its
 * whole tree on destruction. WriteZip adds entries in order and closes the archive even after a
 * failed entry, returning false on any minizip failure.
 */
#include "unzip_fixture.h"

#include "platform/PrivateTemp.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <stdexcept>

ZipScratch::ZipScratch() : mFolder(PrivateTemp::MakeUniqueFolder("unzip-test"))
{
    if (!mFolder)
        throw std::runtime_error("no scratch folder");
}

ZipScratch::~ZipScratch()
{
    mFolder->DeleteTree();
}

bool WriteZip(const FolderItem& file, const std::vector<ZipEntrySpec>& entries, const std::string& comment)
{
    zipFile zf = zipOpen64(file.Path().c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const ZipEntrySpec& e : entries) {
        zip_fileinfo zi{};
        zi.dosDate = e.dosDate;
        zi.tmz_date.tm_year = 2016;
        zi.tmz_date.tm_mon = 0;
        zi.tmz_date.tm_mday = 1;
        zi.tmz_date.tm_hour = 11;
        zi.tmz_date.tm_min = 43;
        zi.tmz_date.tm_sec = 10;
        // A declared size or CRC makes the entry raw: level 0 and the raw flag, so the bytes go in
        // unchanged and the close call supplies the size and CRC, each defaulting to the real one.
        const bool raw = e.declaredSize || e.declaredCrc;
        if (zipOpenNewFileInZip2_64(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, e.method,
                                    raw ? 0 : 6, raw ? 1 : 0, e.zip64 ? 1 : 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!e.data.empty() && zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK)
            ok = false;
        const int closed = raw ? zipCloseFileInZipRaw64(zf, e.declaredSize.value_or(e.data.size()),
                                                        e.declaredCrc.value_or(Crc32(e.data)))
                               : zipCloseFileInZip(zf);
        if (closed != ZIP_OK)
            ok = false;
    }
    if (zipClose(zf, comment.empty() ? nullptr : comment.c_str()) != ZIP_OK)
        ok = false;
    return ok;
}
