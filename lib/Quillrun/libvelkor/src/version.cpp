/*
 * Reads dotted version text into a Version, writes it back as text, and keeps one project version
 * for the whole process. from_string splits at the first two dots and passes each number to
 * parse_u16. The text after the patch number is kept verbatim as the suffix, so to_string can
 * append it unchanged.
 */
#include "velkor/version.h"

#include <mutex>

namespace velkor {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole run of 1-5 digits that fits in 16 bits unsigned.
bool parse_u16(std::string_view digits, int32_t& out) {
    // Five digits give at most 99999, so the sum below cannot overflow before the 16-bit check.
    if (digits.empty() || digits.size() > 5) {
        return false;
    }
    int32_t value = 0;
    for (char c : digits) {
        if (!is_digit(c)) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value > 0xFFFF) {
        return false;
    }
    out = value;
    return true;
}

Version project_version;

} // namespace

bool Version::from_string(std::string_view text, Version& out) {
    const size_t first_dot = text.find('.');
    if (text.empty() || first_dot == std::string_view::npos || first_dot + 1 >= text.size()) {
        return false;
    }
    const size_t second_dot = text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos || second_dot + 1 >= text.size()) {
        return false;
    }
    Version parsed;
    if (!parse_u16(text.substr(0, first_dot), parsed.major) ||
        !parse_u16(text.substr(first_dot + 1, second_dot - first_dot - 1), parsed.minor)) {
        return false;
    }
    size_t patch_end = second_dot + 1;
    while (patch_end < text.size() && is_digit(text[patch_end])) {
        ++patch_end;
    }
    if (!parse_u16(text.substr(second_dot + 1, patch_end - second_dot - 1), parsed.patch)) {
        return false;
    }
    if (patch_end < text.size()) {
        if (text[patch_end] != '-' && text[patch_end] != '+') {
            return false;
        }
        parsed.suffix = std::string(text.substr(patch_end));
    }
    // Written only on success, so a failed parse leaves the caller's value untouched.
    out = std::move(parsed);
    return true;
}

std::string Version::to_string() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + suffix;
}

const Version& get_project_version() { return project_version; }

namespace detail {
void set_project_version(const Version& version) { project_version = version; }
} // namespace detail

} // namespace velkor
