/*
 * Wraps the dynamic loader in an object that owns at most one library handle. Opening goes through
 * `open_with`, which drops the previous library first; lookups then use the handle and leave their
 * failure text in `error_`. Moving hands the handle over and nulls the source, so one object
 * closes it.
 */
#include "velkor/platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <utility>
#include <vector>

// GCC says so by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define VELKOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKOR_ADDRESS_SANITIZER 1
#endif
#endif

namespace velkor::platform {

DynamicLibrary::~DynamicLibrary() { close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::open(const std::string& path) { return open_with(path, RTLD_NOW | RTLD_LOCAL); }

bool DynamicLibrary::open_pinned(const std::string& path) {
    // RTLD_NODELETE keeps the library mapped after `close`, so addresses taken from it stay valid.
    return open_with(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

bool DynamicLibrary::open_with(const std::string& path, int flags) {
    // The old library is closed even if the new one then fails to open, which leaves the object
    // with no library.
    close();
    path_ = path;
    error_.clear();
    handle_ = dlopen(path.c_str(), flags);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = "Failed to open library \"" + path + "\": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    return true;
}

void* DynamicLibrary::symbol(const char* name) {
    if (handle_ == nullptr) {
        error_ = std::string("Failed to find symbol \"") + name + "\": no library is open";
        return nullptr;
    }
    // Clears any older loader error, so that the text read after a failed lookup belongs to this
    // one.
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        const char* why = dlerror();
        error_ = std::string("Failed to find symbol \"") + name + "\" in \"" + path_ + "\"" +
                 (why != nullptr ? std::string(": ") + why : std::string());
    }
    return address;
}

void* DynamicLibrary::own_symbol(const char* name) {
    void* address = symbol(name);
    if (address == nullptr) {
        return nullptr;
    }
    // dlsym also searches the library's dependencies.
    link_map* own = nullptr;
    Dl_info info{};
    void* found = nullptr;
    // The handle's link map is compared with that of the object holding the address. A symbol
    // found in a dependency has another map and is refused, although `symbol` alone would return
    // it.
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(address, &info, &found, RTLD_DL_LINKMAP) == 0 || found != own) {
        error_ = std::string("Symbol \"") + name + "\" is not defined by \"" + path_ + "\"";
        return nullptr;
    }
    return address;
}

void keep_loaded_libraries_for_leak_check() {
#if defined(VELKOR_ADDRESS_SANITIZER)
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            }
            // Zero keeps the iteration going; another value would stop it at this library.
            return 0;
        },
        &names);
    // A library opened again with RTLD_NODELETE is never unloaded; the handle is not closed.
    for (const std::string& name : names) {
        // RTLD_NOLOAD only finds libraries already in memory, so this pins them without loading
        // anything new.
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
#endif
}

void DynamicLibrary::close() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

} // namespace velkor::platform
