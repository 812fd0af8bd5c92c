#include "kit/ZipEndRecord.h"

namespace ZipEndRecord {

Found Locate(std::string_view tail)
{
    constexpr std::size_t kRecord = 22;
    if (tail.size() < 4)
        return {};
    for (std::size_t pos = tail.size() - 3; pos-- > 0;) {
        if (tail[pos] != 'P' || tail[pos + 1] != 'K' || tail[pos + 2] != 5 || tail[pos + 3] != 6)
            continue;
        if (tail.size() - pos < kRecord)
            return {};  // the last record is cut short
        const auto lo = static_cast<unsigned char>(tail[pos + 20]);
        const auto hi = static_cast<unsigned char>(tail[pos + 21]);
        const std::size_t stated = lo | (static_cast<std::size_t>(hi) << 8);
        const std::size_t start = pos + kRecord;
        const std::size_t available = tail.size() - start;
        return {true, std::string(tail.substr(start, stated < available ? stated : available))};
    }
    return {};
}

}  // namespace ZipEndRecord
