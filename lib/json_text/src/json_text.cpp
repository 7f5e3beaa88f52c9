#include "velkor/json_text.h"

#include "velkor/platform/file_access.h"
#include "velkor/platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace velkor {

namespace {

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// The parser's code of a number that does not fit a double ("number overflow parsing '1e999'").
constexpr int number_overflow_id = 406;
// Bytes of a token that a reason quotes; a longer one is cut.
constexpr size_t max_quoted_token = 64;

std::string_view without_tag(std::string_view what) {
    const size_t tag_end = what.find("] ");
    return tag_end == std::string_view::npos ? what : what.substr(tag_end + 2);
}

// The reason with every byte outside printable ASCII written as "\xFF": a log line never carries
// the file's raw bytes. The quoted "last read" token is cut to its first bytes.
std::string printable_reason(std::string_view reason) {
    std::string cut;
    const std::string_view marker = "last read: '";
    if (const size_t start = reason.find(marker); start != std::string_view::npos) {
        const size_t from = start + marker.size();
        size_t end = reason.rfind("'; expected ");
        if (end == std::string_view::npos || end < from) {
            end = reason.size() - (reason.ends_with('\'') ? 1 : 0);
        }
        if (end >= from && end - from > max_quoted_token) {
            cut.append(reason.substr(0, from)).append(reason.substr(from, max_quoted_token)).append("...");
            cut.append(reason.substr(end));
            reason = cut;
        }
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(reason.size());
    for (const char c : reason) {
        const auto byte = uint8_t(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out.push_back(c);
        } else {
            out.append("\\x").push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
    }
    return out;
}

std::string shortened(const std::string& token) {
    return token.size() > max_quoted_token ? token.substr(0, max_quoted_token) + "..." : token;
}

// "line 2, column 5" of the byte at `offset`, counted as the parser counts them.
std::string line_and_column(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const size_t line = size_t(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t line_start = before.rfind('\n');
    const size_t column = line_start == std::string_view::npos ? offset : offset - line_start - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the parser stops on a text it refuses, and the token it read last.
struct StopPoint {
    bool known = false;
    size_t offset = 0;
    std::string token;
};

StopPoint stop_point(std::string_view text) {
    // The parser's own walk without a document: it stops where the parse did, and says where.
    struct Locator final : json::json_sax_t {
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string& last_token,
                         const nlohmann::detail::exception&) override {
            stop = {true, position, last_token};
            return false;
        }
        StopPoint stop;
    } locator;
    try {
        json::sax_parse(text.begin(), text.end(), &locator, json::input_format_t::json, true, false);
    } catch (const std::exception&) {
        return {};
    }
    return locator.stop;
}

// The object in the file at `path`; false with the reason.
bool read_object(const fs::path& path, uint64_t max_size, std::string_view what, json& out, std::string& error) {
    std::string text;
    if (!read_text_file(path, max_size, what, text, error) || !parse_json_document(text, out, error)) {
        return false;
    }
    if (!out.is_object()) {
        error = json_object_expected(out);
        out = json(json::value_t::discarded);
        return false;
    }
    return true;
}

} // namespace

std::string json_nul_byte_error(std::string_view text) {
    const size_t at = text.find('\0');
    return at == std::string_view::npos ? std::string() : "contains a NUL byte at offset " + std::to_string(at);
}

bool parse_json_document(std::string_view text, json& out, std::string& error) {
    out = json(json::value_t::discarded);
    error = json_nul_byte_error(text);
    if (!error.empty()) {
        return false;
    }
    try {
        out = json::parse(text.begin(), text.end(), nullptr, true, false);
        return true;
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: ...": the words after the tag.
        error = printable_reason(without_tag(e.what()));
    } catch (const json::exception& e) {
        // A number too large for a double, and any other refusal: the parser's message names no place.
        const StopPoint stop = stop_point(text);
        const std::string where = stop.known ? " at " + line_and_column(text, stop.offset) : std::string();
        if (e.id == number_overflow_id) {
            error = "a number is out of range: '" + printable_reason(shortened(stop.token)) + "'" + where;
        } else {
            error = printable_reason(without_tag(e.what())) + where;
        }
    } catch (const std::bad_alloc&) {
        error = "the document is too large to hold in memory";
    }
    out = json(json::value_t::discarded);
    return false;
}

std::string json_object_expected(const json& document) {
    std::string held;
    switch (document.type()) {
    case json::value_t::array: held = "an array"; break;
    case json::value_t::string: held = "a string"; break;
    case json::value_t::boolean: held = "a boolean"; break;
    case json::value_t::null: held = "null"; break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: held = "a number"; break;
    default: held = document.type_name(); break;
    }
    return "an object is expected, the file holds " + held;
}

bool read_text_file(const fs::path& path, uint64_t max_size, std::string_view what, std::string& out,
                    std::string& error) {
    out.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        error = "no such file";
        return false;
    }
    if (ec) {
        error = ec.message();
        return false;
    }
    // Only regular files: a folder cannot be read, and a pipe or a device might never end.
    if (!fs::is_regular_file(status)) {
        error = fs::is_directory(status) ? "it is a folder, not a file" : "it is not a regular file";
        return false;
    }
    // Not blocking: a FIFO put in the file's place after the check must not hold the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno_text(errno);
        return false;
    }
    auto too_large = [&](uint64_t size) {
        error = too_large_text(path.filename().string(), size, max_size, std::string(what));
        ::close(fd);
        out.clear();
        return false;
    };
    // The size is judged before a byte is read, and again as the bytes come: the file may grow.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) > max_size) {
        return too_large(uint64_t(st.st_size));
    }
    char buffer[1 << 16];
    while (true) {
        // One byte past the cap tells a file that is too large.
        const uint64_t room = max_size - out.size();
        const size_t want = room >= sizeof(buffer) ? sizeof(buffer) : size_t(room) + 1;
        const ssize_t count = ::read(fd, buffer, want);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = errno_text(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (count == 0) {
            break;
        }
        if (uint64_t(count) > room) {
            const uint64_t seen = out.size() + uint64_t(count);
            struct stat now {};
            return too_large(::fstat(fd, &now) == 0 ? std::max(uint64_t(now.st_size), seen) : seen);
        }
        out.append(buffer, size_t(count));
    }
    ::close(fd);
    return true;
}

bool read_json_object_with_backup(const fs::path& path, std::string_view kind, uint64_t max_size, json& out) {
    // "Config file" refuses a file larger than "a config file may hold".
    std::string what(kind);
    if (!what.empty() && what[0] >= 'A' && what[0] <= 'Z') {
        what[0] = char(what[0] - 'A' + 'a');
    }
    std::string error;
    if (read_object(path, max_size, what, out, error)) {
        return true;
    }
    std::string backup_error;
    const bool from_backup = read_object(path_with_suffix(path, ".bak"), max_size, what, out, backup_error);
    // No-op when there is no file: a missing file is no broken one.
    keep_unreadable_file(path, kind, error, from_backup);
    return from_backup;
}

} // namespace velkor
