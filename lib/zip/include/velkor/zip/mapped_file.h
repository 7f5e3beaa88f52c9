#pragma once
// Read-only memory map of a whole file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace velkor::zip {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    ~MappedFile();

    /// Maps the whole regular file read-only, never waiting on a pipe or a device; false when it
    /// cannot be opened, sized or mapped (the reason in `error`), and false with `error` clear
    /// for an empty file, which cannot be mapped.
    bool open(const std::filesystem::path& path);
    /// Unmaps and closes; a no-op when nothing is mapped.
    void close();

    const uint8_t* data() const { return data_; }
    int64_t size() const { return size_; }
    bool isOpen() const { return data_ != nullptr; }
    /// Why the last `open` failed ("Permission denied", "Is a directory"); clear after a
    /// success and for an empty file.
    const std::error_code& error() const { return error_; }

private:
    int fd_ = -1;
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    std::error_code error_;
};

} // namespace velkor::zip
