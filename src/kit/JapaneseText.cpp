#include "kit/JapaneseText.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace JapaneseText {

namespace {

struct DetectorClose {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};
struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

constexpr std::array<const char*, 4> kCandidates = {"UTF-8", "Shift_JIS", "EUC-JP", "ISO-2022-JP"};

bool IsValidUTF8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// The share of non-ASCII characters of text that are common in Japanese
// names: kana, CJK ideographs, CJK punctuation and full-width forms.
// Half-width katakana and private-use characters count against it.
double JapaneseLikeness(const std::string& text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int common = 0, other = 0;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0x80) continue;
        bool usual = (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                     (c >= 0xFF01 && c <= 0xFF5E) || (c >= 0x3400 && c <= 0x4DBF);
        (usual ? common : other)++;
    }
    if (common + other == 0) return 1.0;
    return static_cast<double>(common) / (common + other);
}

}  // namespace

std::string GuessEncoding(std::string_view bytes) {
    if (bytes.size() > INT32_MAX) return {};
    if (IsValidUTF8(bytes)) return "UTF-8";

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return {};
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || !matches) return {};

    // ICU ranks the candidates by byte statistics, which on a short name
    // often cannot tell Shift_JIS from EUC-JP (most EUC-JP bytes are also
    // valid Shift_JIS, as half-width katakana). Of the Japanese encodings
    // that convert the bytes cleanly, the one whose text looks most like
    // Japanese wins; ICU's order breaks ties.
    std::vector<std::string> order;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode s = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &s);
        if (U_FAILURE(s) || !name) continue;
        for (const char* candidate : kCandidates)
            if (std::strcmp(name, candidate) == 0) order.emplace_back(candidate);
    }
    const size_t listed = order.size();
    for (const char* fallback : {"Shift_JIS", "EUC-JP"})
        if (std::find(order.begin(), order.end(), fallback) == order.end()) order.emplace_back(fallback);

    std::string best;
    double bestScore = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == "UTF-8") continue;  // valid UTF-8 was taken above
        std::optional<std::string> text = ToUTF8(bytes, order[i]);
        if (!text) continue;
        double score = JapaneseLikeness(*text);
        // An encoding ICU did not suggest must read as plain Japanese.
        if (i >= listed && score < 1.0) continue;
        if (score > bestScore) {
            bestScore = score;
            best = order[i];
        }
    }
    return best;
}

std::optional<std::string> ToUTF8(std::string_view bytes, const std::string& encoding) {
    if (bytes.size() > INT32_MAX / 4) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(encoding.c_str(), &status));
    if (U_FAILURE(status)) return std::nullopt;
    // A byte that does not belong to the encoding fails the conversion
    // instead of turning into a substitute character.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::u16string utf16(bytes.size() + 1, u'\0');
    int32_t n16 = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(utf16.data()),
                                static_cast<int32_t>(utf16.size()), bytes.data(),
                                static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::string out;
    out.reserve(static_cast<size_t>(n16) * 3);
    for (int32_t i = 0; i < n16;) {
        UChar32 c;
        U16_NEXT(utf16.data(), i, n16, c);
        if (U_IS_SURROGATE(c)) return std::nullopt;
        char buf[4];
        int32_t len = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buf), len, 4, c, error);
        if (error) return std::nullopt;
        out.append(buf, static_cast<size_t>(len));
    }
    return out;
}

std::string NameToUTF8(std::string_view bytes) {
    std::string encoding = GuessEncoding(bytes);
    if (encoding.empty() || encoding == "UTF-8") return std::string(bytes);
    if (auto converted = ToUTF8(bytes, encoding)) return *converted;
    return std::string(bytes);
}

}  // namespace JapaneseText
