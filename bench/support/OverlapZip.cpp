/*
 * Builds an archive whose first entry holds mib MiB of deflated zeros and whose other records all
 * point at that same data.
 */
#include "OverlapZip.h"

#include "RawZip.h"

#include <string>
#include <vector>

bool WriteOverlapZip(const std::filesystem::path& out, std::uint64_t mib, int records) {
    std::vector<RawZipEntry> entries = {RawDeflatedZeros("Payload/A.app/bomb0.png", mib)};
    for (int i = 1; i < records; ++i)
        entries.push_back(RawSharing("Payload/A.app/bomb" + std::to_string(i) + ".png", entries[0], 0));
    return WriteRawZip(out, entries);
}
