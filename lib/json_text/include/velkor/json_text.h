#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// JSON documents read from files the user or a package supplies: each is one whole document,
// and a refusal says why in words.
namespace velkor {

/// "contains a NUL byte at offset N" for the first NUL byte of `text`, empty when it holds none.
/// JSON text never holds one, and the parser would take it for the end of its input.
std::string json_nul_byte_error(std::string_view text);

/// Parses `text` as one whole JSON document, comments refused; never throws. False with the
/// reason in `error` and `out` discarded: the NUL byte, or the parser's words with the line and
/// column where it stopped ("parse error at line 2, column 5: ...", "a number is out of range:
/// '1e999' at line 1, column 11"). Bytes outside printable ASCII that the reason quotes from the
/// text are written as "\xFF", and a long quoted token is cut.
bool parse_json_document(std::string_view text, nlohmann::json& out, std::string& error);

/// "an object is expected, the file holds an array": the refusal of a valid document of another type.
std::string json_object_expected(const nlohmann::json& document);

/// Reads the regular file at `path` whole when it holds at most `max_size` bytes. False with the
/// reason in `error`: the file is missing, is no regular file (a folder, a device), cannot be
/// read, or is larger ("general.json is N bytes, more than the M a `what` may hold", judged on
/// its size before a byte is read and on the bytes as they come). Never throws.
bool read_text_file(const std::filesystem::path& path, uint64_t max_size, std::string_view what, std::string& out,
                    std::string& error);

/// Reads the JSON object of a settings file at `path` of at most `max_size` bytes, or of
/// "<path>.bak" when the file is missing or cannot be used; false, with `out` discarded, when
/// neither gives one. A file that exists but cannot be used is kept as "<path>.invalid"
/// (keep_unreadable_file, naming `kind` and the reason) also when its backup is read: the next
/// save then finds no file to make the backup, and the good backup stays.
bool read_json_object_with_backup(const std::filesystem::path& path, std::string_view kind, uint64_t max_size,
                                  nlohmann::json& out);

} // namespace velkor
