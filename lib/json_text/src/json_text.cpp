#include "velkor/json_text.h"

#include "velkor/platform/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace velkor {

namespace {

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// The object in the file at `path`; false with the reason.
bool read_object(const fs::path& path, json& out, std::string& error) {
    std::string text;
    if (!read_text_file(path, text, error) || !parse_json_document(text, out, error)) {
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
        const std::string_view what = e.what();
        const size_t tag_end = what.find("] ");
        error = std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2));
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

bool read_text_file(const fs::path& path, std::string& out, std::string& error) {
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno_text(errno);
        return false;
    }
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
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
        out.append(buffer, size_t(count));
    }
    ::close(fd);
    return true;
}

bool read_json_object_with_backup(const fs::path& path, std::string_view kind, json& out) {
    std::string error;
    if (read_object(path, out, error)) {
        return true;
    }
    std::string backup_error;
    const bool from_backup = read_object(path_with_suffix(path, ".bak"), out, backup_error);
    // No-op when there is no file: a missing file is no broken one.
    keep_unreadable_file(path, kind, error, from_backup);
    return from_backup;
}

} // namespace velkor
