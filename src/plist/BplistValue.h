// A key or value of the property-list tree: nothing, text (bytes as they
// are), an unsigned 64-bit integer, a Double or a Boolean.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class BplistValue {
public:
    enum class Kind { Nothing, Text, UInt64, Double, Boolean };

    BplistValue() = default;
    static BplistValue FromText(std::string text);
    static BplistValue FromUInt64(std::uint64_t v);
    static BplistValue FromDouble(double v);
    static BplistValue FromBoolean(bool v);

    Kind GetKind() const { return static_cast<Kind>(mV.index()); }
    bool IsNothing() const { return mV.index() == 0; }

    // The text form: "" for nothing, text unchanged, integers in decimal,
    // Doubles in the shortest decimal form that reads back to the same value
    // ("0.5", "1e+20", "inf", "nan"), Booleans as "true" / "false".
    std::string Text() const;
    // Appends the text form to out (no copy of a text value on the way).
    void AppendText(std::string& out) const;
    // Length of the text form without building it (for the reader's budget).
    std::size_t TextSize() const;
    bool TextIsEmpty() const;

    // The value taken as a whole number: true 1, false 0, numbers their
    // whole part, a text the number it begins with (0 when none).
    double WholeNumber() const;

    // The decimal number text begins with, like a BASIC Val(): an optional
    // sign, digits with an optional fraction, an optional exponent. 0 when it
    // begins with none (" 5", "inf", "nan", "x1"); a number too large for a
    // Double gives an infinity, one too small 0.
    static double LeadingNumber(std::string_view text);

    bool operator==(const BplistValue& o) const { return mV == o.mV; }

private:
    std::variant<std::monostate, std::string, std::uint64_t, double, bool> mV;
};
