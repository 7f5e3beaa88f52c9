#pragma once
// Read-only memory map of a whole file.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace velkor::zip {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    ~MappedFile();

    /// Maps the whole file read-only; false (with a one-line message on stderr) when it cannot be
    /// opened, sized or mapped. An empty file cannot be mapped.
    bool open(const std::filesystem::path& path);
    /// Unmaps and closes; a no-op when nothing is mapped.
    void close();

    const uint8_t* data() const { return data_; }
    int64_t size() const { return size_; }
    bool isOpen() const { return data_ != nullptr; }

private:
    int fd_ = -1;
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
};

} // namespace velkor::zip
