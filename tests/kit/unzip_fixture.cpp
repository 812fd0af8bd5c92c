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

std::uint32_t Crc32(const std::string& data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string DeflateRaw(const std::string& data)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int err = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (err != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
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
