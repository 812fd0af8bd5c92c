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
        if (std::isnan(d)) return "nan";
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    case 4: return std::get<4>(mV) ? "true" : "false";
    default: return {};
    }
}

std::size_t BplistValue::TextSize() const {
    switch (mV.index()) {
    case 1: return std::get<1>(mV).size();
    case 0: return 0;
    default: return 24;  // bounded; exact size not needed
    }
}

bool BplistValue::TextIsEmpty() const {
    switch (mV.index()) {
    case 0: return true;
    case 1: return std::get<1>(mV).empty();
    default: return false;
    }
}

double BplistValue::WholeNumber() const {
    switch (mV.index()) {
    case 1: {
        // The number the text begins with, like a BASIC Val(): sign, digits,
        // fraction, exponent; 0 when it begins with none.
        const std::string& s = std::get<1>(mV);
        const char* b = s.data();
        const char* e = b + s.size();
        if (b != e && *b == '+') ++b;
        double d = 0;
        auto r = std::from_chars(b, e, d, std::chars_format::general);
        if (r.ec != std::errc()) return 0;
        return std::trunc(d);
    }
    case 2: return static_cast<double>(std::get<2>(mV));
    case 3: return std::trunc(std::get<3>(mV));
    case 4: return std::get<4>(mV) ? 1 : 0;
    default: return 0;
    }
}
