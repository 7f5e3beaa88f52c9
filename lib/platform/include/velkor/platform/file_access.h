#pragma once
// What every reader of outside files shares: the refusal of a file over its cap, and the
// failures a test makes file operations give (the suite runs as root, which no permission
// stops, on a disk that is never full).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace velkor {

/// "mod.json is 5000000 bytes, more than the 4194304 a manifest may hold": the refusal of a
/// file or member over its cap, `what` naming what it is.
std::string too_large_text(const std::string& name, uint64_t size, uint64_t cap, const std::string& what);

namespace platform {

enum class FileOperation {
    Read,   // opening a file for reading
    Status, // asking for a path's status
    List,   // listing a folder
    Write,  // writing a file
};

/// The errno a test makes `operation` on `path` fail with; 0, always outside tests, to let it
/// run. The places that read and write outside files ask before the real call.
int injected_file_error(FileOperation operation, const std::filesystem::path& path);

using FileFault = std::function<int(FileOperation operation, const std::filesystem::path& path)>;
/// Makes `fault` answer `injected_file_error` until it is set again; an empty one ends the faults.
void set_file_faults_for_testing(FileFault fault);

} // namespace platform
} // namespace velkor
