/*
 * Converts a variant's stored value to the type requested and compares variants. Each Get switches
 * on the stored type and returns the caller's fallback when there is no conversion or a string
 * does not parse. Numbers, booleans and strings convert among each other; a colour can also be
 * read as a string, but a string is not parsed into a colour, and transforms convert to nothing
 * else.
 */
#include <docui/property.h>
#include <docui/variant.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace docui {

namespace {
// Succeeds when the text begins with a number and ignores what follows, so "12px" gives 12. Blanks
// are skipped by hand because from_chars does not do so; it also ignores the locale.
bool ParseFloat(const std::string& s, float& out) {
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr != begin;
}

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567 gives
// "1.23457e+06".
std::string FormatFloat(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(v));
    return buffer;
}

// Casting NaN or an out-of-range float to int is undefined, so NaN becomes 0 and large values are
// clamped. The rest truncates toward zero: -2.7 gives -2.
int FloatToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}
} // namespace

template <> bool Variant::Get<bool>(bool fallback) const {
    switch (GetType()) {
    case Type::Bool: return std::get<bool>(value_);
    case Type::Int: return std::get<int>(value_) != 0;
    case Type::Float: return std::get<float>(value_) != 0;
    case Type::String: {
        const auto& s = std::get<std::string>(value_);
        // Only these exact spellings count; "TRUE" or "2" gives the fallback.
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
        return fallback;
    }
    default: return fallback;
    }
}

template <> int Variant::Get<int>(int fallback) const {
    switch (GetType()) {
    case Type::Bool: return std::get<bool>(value_) ? 1 : 0;
    case Type::Int: return std::get<int>(value_);
    case Type::Float: return FloatToInt(std::get<float>(value_));
    case Type::String: {
        float f;
        // Parsed as a float first, so "2.9" gives 2.
        return ParseFloat(std::get<std::string>(value_), f) ? FloatToInt(f) : fallback;
    }
    default: return fallback;
    }
}

template <> float Variant::Get<float>(float fallback) const {
    switch (GetType()) {
    case Type::Bool: return std::get<bool>(value_) ? 1.0f : 0.0f;
    case Type::Int: return static_cast<float>(std::get<int>(value_));
    case Type::Float: return std::get<float>(value_);
    case Type::String: {
        float f;
        return ParseFloat(std::get<std::string>(value_), f) ? f : fallback;
    }
    default: return fallback;
    }
}

template <> std::string Variant::Get<std::string>(std::string fallback) const {
    switch (GetType()) {
    case Type::Bool: return std::get<bool>(value_) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int>(value_));
    case Type::Float: return FormatFloat(std::get<float>(value_));
    case Type::String: return std::get<std::string>(value_);
    case Type::Colour: {
        const Colourb c = std::get<Colourb>(value_);
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x%02x", c.red, c.green, c.blue, c.alpha);
        return buffer;
    }
    default: return fallback;
    }
}

template <> Colourb Variant::Get<Colourb>(Colourb fallback) const {
    return GetType() == Type::Colour ? std::get<Colourb>(value_) : fallback;
}

template <> TransformPtr Variant::Get<TransformPtr>(TransformPtr fallback) const {
    return GetType() == Type::Transform ? std::get<TransformPtr>(value_) : fallback;
}

bool operator==(const Variant& a, const Variant& b) {
    // Types must match before values are compared: int 1 and float 1 are not equal.
    if (a.value_.index() != b.value_.index()) return false;
    if (a.GetType() == Variant::Type::Transform) {
        const auto& ta = std::get<TransformPtr>(a.value_);
        const auto& tb = std::get<TransformPtr>(b.value_);
        // Transforms are equal when they share one object, are both null, or have equal contents;
        // the null checks come before the dereference.
        if (ta == tb) return true;
        return ta && tb && *ta == *tb;
    }
    return a.value_ == b.value_;
}

} // namespace docui
