/*
 * Converts raw property-list data to text: big-endian UTF-16 to UTF-8, and seconds since 2001 to a
 * date-and-time string. UTF16BEto8 joins surrogate pairs and hands each code point to AppendUtf8.
 * DateText moves the seconds to the 1970 epoch, splits them into days and seconds of the day, and
 * gets the year, month and day from CivilFromDays.
 */
#include "plist/BplistModule.h"

#include <cmath>
#include <cstdint>

namespace {
// Writes one code point in its shortest UTF-8 form: 1 byte below 0x80, 2 below 0x800, 3 below
// 0x10000, otherwise 4; its only caller passes at most 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Works in 400-year eras of 146097 days, with years counted from March so that the leap day
    // ends each year; the era division rounds toward the past, so negative day counts fall into
    // the era before.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}
}  // namespace

std::string BplistModule::UTF16BEto8(std::string_view bytes) {
    std::string out;
    // Each two-byte unit yields at most three UTF-8 bytes and each four-byte pair yields four, so
    // one and a half times the input is always enough.
    out.reserve(bytes.size() + bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i]) << 8 |
                                          static_cast<unsigned char>(bytes[2 * i + 1]));
    };
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const std::uint32_t lo = unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Example: D800 followed by DC00 gives 0x10000, and the low unit is consumed along
                // with the high one.
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

std::string BplistModule::DateText(double seconds) {
    // 9999-12-31 23:59:59 and 0001-01-01 00:00:00 relative to 2001-01-01.
    if (!std::isfinite(seconds) || seconds >= 252423993600.0 || seconds < -63113904000.0) return {};
    const std::int64_t s = static_cast<std::int64_t>(std::floor(seconds));
    const std::int64_t kTo1970 = 978307200;  // 2001-01-01 in Unix time
    const std::int64_t unix = s + kTo1970;
    // Division truncates toward zero, so negative times need this correction: seconds -978307201
    // give unix -1, days 0 and rem -1, which become days -1 and rem 86399, that is 1969-12-31
    // 23:59:59.
    std::int64_t days = unix / 86400, rem = unix % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    // "YYYY-MM-DD HH:MM:SS", written digit by digit (this runs for every date).
    char buf[19];
    auto put = [&](int at, std::int64_t v, int digits) {
        for (int i = digits - 1; i >= 0; --i, v /= 10) buf[at + i] = static_cast<char>('0' + v % 10);
    };
    put(0, y, 4);
    buf[4] = '-';
    put(5, m, 2);
    buf[7] = '-';
    put(8, d, 2);
    buf[10] = ' ';
    put(11, rem / 3600, 2);
    buf[13] = ':';
    put(14, rem / 60 % 60, 2);
    buf[16] = ':';
    put(17, rem % 60, 2);
    return std::string(buf, sizeof buf);
}
