/*
 * Decodes one central-directory record. SizeOf checks the 46-byte fixed part and its signature and
 * adds the name, extra and comment lengths, so a caller can read 46 bytes first and then the whole
 * record. Parse reads the fields and replaces saturated sizes and offset with 64-bit values from
 * the Zip64 extra field.
 */
#include "kit/ZipCentralRecord.h"

#include "kit/ZipBytes.h"

namespace {

constexpr std::uint32_t kSignature = 0x02014b50;
constexpr std::uint32_t kSaturated32 = 0xffffffffu;

}  // namespace

std::uint64_t ZipCentralRecord::SizeOf(std::string_view fixed)
{
    const ZipBytes r(fixed);
    if (fixed.size() < kFixedSize || r.U32(0) != kSignature)
        return 0;
    // Summed in 64 bits: at most 46 + 3 * 65535 = 196651.
    return kFixedSize + std::uint64_t{r.U16(28)} + r.U16(30) + r.U16(32);
}

bool ZipCentralRecord::Parse(std::string_view whole)
{
    const std::uint64_t size = SizeOf(whole);
    if (size == 0 || whole.size() < size)
        return false;
    const ZipBytes r(whole);
    flags = r.U16(8);
    method = r.U16(10);
    // Time sits at offset 12 and date at 14, so the date lands in the high half.
    dosDate = (std::uint32_t{r.U16(14)} << 16) | r.U16(12);
    crc = r.U32(16);
    compressedSize = r.U32(20);
    uncompressedSize = r.U32(24);
    localOffset = r.U32(42);
    const std::size_t nameLength = r.U16(28);
    name.assign(whole.substr(kFixedSize, nameLength));

    // The Zip64 extra field holds, in this order, each of these that the
    // fixed part marks as saturated.
    std::string_view extra = whole.substr(kFixedSize + nameLength, r.U16(30));
    while (extra.size() >= 4) {
        const ZipBytes head(extra);
        const std::size_t length = head.U16(2);
        const std::string_view body = extra.substr(4, length);
        if (head.U16(0) == 0x0001) {
            const ZipBytes z(body);
            std::size_t at = 0;
            for (std::uint64_t* field : {&uncompressedSize, &compressedSize, &localOffset}) {
                if (*field != kSaturated32)
                    continue;
                // A Zip64 body too short for the next value leaves that field and later ones
                // saturated.
                if (body.size() < at + 8)
                    break;
                *field = z.U64(at);
                at += 8;
            }
            break;
        }
        // A block claiming more than remains ends the scan; the record still parses.
        if (length > extra.size() - 4)
            break;
        extra.remove_prefix(4 + length);
    }
    return true;
}
