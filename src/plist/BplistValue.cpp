/*
 * Builds BplistValue from each kind and turns it back into text or a number. The variant's
 * alternatives stand in the same order as Kind, so GetKind casts the index directly and every
 * switch here goes by that index. LeadingNumber serves WholeNumber for text values.
 */
#include "plist/BplistValue.h"

#include <charconv>
#include <cmath>

BplistValue BplistValue::FromText(std::string text) {
    BplistValue v;
    v.mV.emplace<1>(std::move(text));
    return v;
}

BplistValue BplistValue::FromUInt64(std::uint64_t n) {
    BplistValue v;
    v.mV.emplace<2>(n);
    return v;
}

BplistValue BplistValue::FromDouble(double d) {
    BplistValue v;
    v.mV.emplace<3>(d);
    return v;
}

BplistValue BplistValue::FromBoolean(bool b) {
    BplistValue v;
    v.mV.emplace<4>(b);
    return v;
}

std::string BplistValue::Text() const {
    switch (mV.index()) {
    case 1: return std::get<1>(mV);
    case 2: return std::to_string(std::get<2>(mV));
    case 3: {
        const double d = std::get<3>(mV);
        // Any NaN prints as "nan" whatever its sign bit; to_chars would otherwise keep a minus
        // sign.
        if (std::isnan(d)) return "nan";
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    case 4: return std::get<4>(mV) ? "true" : "false";
    default: return {};
    }
}

void BplistValue::AppendText(std::string& out) const {
    switch (mV.index()) {
    case 0: return;
    case 1: out += std::get<1>(mV); return;
    default: out += Text(); return;
    }
}

std::size_t BplistValue::TextSize() const {
    switch (mV.index()) {
    case 1: return std::get<1>(mV).size();
    case 0: return 0;
    default: return 24;  // bounded; exact size not needed
    }
}

// Nothing and empty text count as empty; numbers and Booleans never do.
bool BplistValue::TextIsEmpty() const {
    switch (mV.index()) {
    case 0: return true;
    case 1: return std::get<1>(mV).empty();
    default: return false;
    }
}

double BplistValue::WholeNumber() const {
    switch (mV.index()) {
    // Keeps the whole part, toward zero: the text "-2.7x" gives -2.
    case 1: return std::trunc(LeadingNumber(std::get<1>(mV)));
    case 2: return static_cast<double>(std::get<2>(mV));
    case 3: return std::trunc(std::get<3>(mV));
    case 4: return std::get<4>(mV) ? 1 : 0;
    default: return 0;
    }
}

double BplistValue::LeadingNumber(std::string_view text) {
    const char* b = text.data();
    const char* e = b + text.size();
    // A leading '+' is skipped and m points past a '-', so "+5" and "-5" both reach the digit
    // check.
    if (b != e && *b == '+') ++b;
    const char* m = (b != e && *b == '-') ? b + 1 : b;
    // from_chars also takes "inf" and "nan", which spell no number here.
    if (m == e || !((*m >= '0' && *m <= '9') || *m == '.')) return 0;
    double d = 0;
    // from_chars stops at the first character that does not fit, so "12abc" gives 12 and "5e"
    // gives 5.
    const auto r = std::from_chars(b, e, d, std::chars_format::general);
    if (r.ec == std::errc()) return d;
    if (r.ec != std::errc::result_out_of_range) return 0;
    // Out of range: too large when the exponent is positive, or, without an
    // exponent, when the whole part is not zero; too small otherwise.
    const std::string_view num(b, static_cast<std::size_t>(r.ptr - b));
    const std::size_t exp = num.find_first_of("eE");
    bool tooLarge;
    if (exp != std::string_view::npos) {
        // Examples: "1e400" and "1e+400" give infinity, "-1e400" gives minus infinity, and
        // "1e-400" gives 0.
        tooLarge = exp + 1 >= num.size() || num[exp + 1] != '-';
    } else {
        const std::string_view whole = num.substr(0, num.find('.'));
        tooLarge = whole.find_first_of("123456789") != std::string_view::npos;
    }
    if (!tooLarge) return 0;
    return m != b ? -HUGE_VAL : HUGE_VAL;
}
