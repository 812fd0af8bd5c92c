// Lays out ZIP archives byte by byte for cases a ZIP writer will not make:
// Zip64 fields on small entries, entries past the 4 GiB mark (their data left
// as a hole, so the file costs a few KB of disk), directory records that share
// one entry's data, comments of any length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct RawZipEntry {
    std::string name;
    std::string data;                // as stored (already deflated for method 8)
    std::uint16_t method = 0;
    std::uint64_t size = 0;          // uncompressed size written to the directory
    std::uint32_t crc = 0;
    std::uint64_t zeros = 0;         // data is this many zero bytes, left as a hole
    bool zip64 = false;              // sizes in the Zip64 field even when they fit
    int dataOf = -1;                 // no data of its own: its record points at entry dataOf's
    std::uint64_t claimedPacked = 0; // when set, the packed size the records state instead
};

// Raw deflate of data (as stored in a ZIP entry); flush 4 (Z_FINISH) ends the
// stream, 3 (Z_FULL_FLUSH) leaves it open at a byte boundary.
std::string DeflateRaw(const std::string& data, int flush = 4);
std::uint32_t Crc32(const std::string& data);

// A stored entry, or a deflated one (packed here), with its real size and CRC.
RawZipEntry RawStored(std::string name, std::string data, bool zip64 = false);
RawZipEntry RawDeflated(std::string name, const std::string& data, bool zip64 = false);
// A stored entry of `zeros` zero bytes, written as a hole.
RawZipEntry RawZeros(std::string name, std::uint64_t zeros);
// A deflated entry of mib MiB of zeros, packed in about a KB per MiB.
RawZipEntry RawDeflatedZeros(std::string name, std::uint64_t mib);
// A record of its own name that points at entry `of`'s data.
RawZipEntry RawSharing(std::string name, const RawZipEntry& source, int of);

// Writes the archive; the Zip64 end records are added when a value needs them.
bool WriteRawZip(const std::filesystem::path& out, const std::vector<RawZipEntry>& entries,
                 const std::string& comment = {});
