#include <velkor/zip/mapped_file.h>

#include <cerrno>
#include <cstdio>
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
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        fprintf(stderr, "CreateFileW for %s failed with error %lu.\n", reinterpret_cast<const char*>(path.u8string().c_str()),
                (unsigned long)errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        fprintf(stderr, "GetFileSizeEx failed with error %lu.\n", (unsigned long)errno);
        close();
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
        // Directories and empty files cannot be mapped.
        fprintf(stderr, "CreateFileMappingW failed with error %lu.\n",
                (unsigned long)(S_ISREG(st.st_mode) ? EINVAL : ENODEV));
        close();
        return false;
    }
    void* view = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (view == MAP_FAILED) {
        fprintf(stderr, "MapViewOfFile failed with error %lu.\n", (unsigned long)errno);
        close();
        return false;
    }
    data_ = static_cast<const uint8_t*>(view);
    size_ = st.st_size;
    return true;
}

void MappedFile::close() {
    if (data_ != nullptr) {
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
