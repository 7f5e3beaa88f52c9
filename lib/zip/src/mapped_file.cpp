/*
 * Maps a regular file read-only into memory and holds both the descriptor and the mapping until
 * close(), the destructor or a move gives them up. open() first closes whatever was held, so one
 * object can be reused. It returns false on failure, with `error_` set, and also for an empty
 * file, with `error_` clear, so a caller must look at the error to tell the two apart.
 */
#include <velkor/zip/mapped_file.h>

#include <velkor/platform/file_access.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velkor::zip {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // Releases the current mapping first, since the assignments below overwrite the only
        // record of it.
        close();
        fd_ = std::exchange(other.fd_, -1);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const std::filesystem::path& path) {
    close();
    error_.clear();
    auto fail = [&](int error) {
        // The code arrives by value, so a later change of errno inside close() does not alter it.
        error_ = std::error_code(error, std::generic_category());
        close();
        return false;
    };
    if (const int injected = platform::injected_file_error(platform::FileOperation::Read, path); injected != 0) {
        return fail(injected);
    }
    // Not blocking: a FIFO opens at once, and is refused below, instead of waiting for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        return fail(errno);
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        return fail(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fail(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(ENODEV);
    }
    if (st.st_size <= 0) {
        close(); // an empty file cannot be mapped; `error_` stays clear
        return false;
    }
    void* view = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (view == MAP_FAILED) {
        return fail(errno);
    }
    data_ = static_cast<const uint8_t*>(view);
    size_ = st.st_size;
    return true;
}

void MappedFile::close() {
    if (data_ != nullptr) {
        // munmap needs the mapped length, so `size_` is reset only afterwards.
        munmap(const_cast<uint8_t*>(data_), size_t(size_));
        data_ = nullptr;
    }
    size_ = 0;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace velkor::zip
