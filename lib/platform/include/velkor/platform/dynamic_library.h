#pragma once
#include <string>

namespace velkor::platform {

/// A shared library opened at run time; closed when the object is destroyed.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    /// Opens the library at `path` (a file path or a soname). Returns false and sets
    /// `error()` to a text naming the library when it cannot be opened.
    bool open(const std::string& path);
    /// As `open`, with the library's symbols kept to itself and its code never unmapped,
    /// also after `close`: code from it may still run on other threads.
    bool open_pinned(const std::string& path);
    /// Returns the address of `name`, or null with `error()` naming the symbol.
    void* symbol(const char* name);
    template <typename T> T symbol_as(const char* name) { return reinterpret_cast<T>(symbol(name)); }
    /// As `symbol`, but null when the name resolves into another object (a library this
    /// one depends on) rather than this library itself.
    void* own_symbol(const char* name);
    void close();
    bool is_open() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    bool open_with(const std::string& path, int flags);

    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

/// In the address-sanitizer build, keeps every shared library loaded now in memory to the end of
/// the process, also when its loader closes it: the leak check reads its stacks at exit, and a
/// library unloaded before then leaves frames without a module that no suppression can name, and
/// the memory its data still points to counted as leaked. Nothing in other builds.
void keep_loaded_libraries_for_leak_check();

} // namespace velkor::platform
