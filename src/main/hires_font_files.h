#pragma once
// Files of the font pack are written beside their final name and renamed over it.
#include <cstddef>
#include <filesystem>

namespace gvda::hires_font {

/// Writes `size` bytes to "<path>.tmp" and renames it over `path`; `synced` flushes the data
/// to the disk before the rename and the folder after it. On any failure (create, write,
/// sync, close or rename) the temporary file is removed, a file already at `path` stays as it
/// was, and the result is false.
bool write_file_replacing(const std::filesystem::path& path, const void* data, size_t size, bool synced);

} // namespace gvda::hires_font
