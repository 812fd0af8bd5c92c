// Feeds arbitrary bytes to the archive reader as a file: walks every entry
// and reads it with a bounded count, the way the main window does.
#include "kit/UnZipMBS.h"
#include "platform/PrivateTemp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

FolderItemPtr gFolder;
FolderItemPtr gFile;

void RemoveScratch()
{
    if (gFolder)
        gFolder->DeleteTree();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gFolder = PrivateTemp::MakeUniqueFolder("unzip-fuzz");
    if (!gFolder)
        std::abort();
    gFile = gFolder->Child("input.zip");
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(gFile->NativePath().c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    UnZipMBS zip(*gFile);
    (void)zip.Comment();
    (void)zip.Count();
    zip.GoToFirstFile();
    const auto first = zip.GetFilePos();
    int entry = 0;
    do {
        (void)zip.FileName();
        auto info = zip.FileInfo();
        zip.OpenCurrentFile();
        // Alternate whole reads (bounded as the main window's are bounded by
        // memory) with small pieces, so both paths run.
        const std::uint64_t n = (entry & 1) ? 7 : (1u << 20);
        if (auto bytes = zip.ReadCurrentFile(n)) {
            if (bytes->size() > n)
                std::abort();
            (void)zip.ReadCurrentFile(n);
        }
        zip.CloseCurrentFile();
        zip.GoToNextFile();
        ++entry;
    } while (zip.Lasterror == 0);

    // Back to the first entry by its position, read into memory taken
    // beforehand, as the package walk's threads do.
    if (first) {
        zip.GoToFilePos(*first);
        zip.OpenCurrentFile();
        std::string into;
        into.reserve(1000);
        if (zip.ReadCurrentFile(1u << 20, into) && into.size() > (1u << 20))
            std::abort();
        zip.CloseCurrentFile();
    }
    return 0;
}
