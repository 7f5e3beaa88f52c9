#pragma once
#include "velkor/mod_errors.h"
#include "velkor/platform/file_access.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velkor::zip {
class ZipArchive;
struct ZipEntry;
enum class ZipError : uint32_t;
} // namespace velkor::zip

// Read access to the member files of one mod package, a zip archive or a folder. Member
// names are relative, "/"-separated; absolute names and names with a ".." component are
// never resolved. A handle has no lock: one thread uses it at a time.
namespace velkor::mods {

/// Caps of the members that are read whole, by purpose.
constexpr uint64_t max_manifest_size = uint64_t(4) << 20;   // "mod.json"
constexpr uint64_t max_thumbnail_size = uint64_t(16) << 20; // "thumb.dds", "thumb.png"
constexpr uint64_t max_symbols_size = uint64_t(64) << 20;   // "mod_syms.bin"
// "mod_binary.bin" is copied into RDRAM, which holds 512 MiB; "patch.bps" makes a ROM image,
// which may hold as much.
constexpr uint64_t max_binary_size = uint64_t(512) << 20;
constexpr uint64_t max_rom_patch_size = uint64_t(512) << 20;

enum class MemberRead { Good, Absent, TooLarge, Damaged, Unreadable };

/// "mod.json is 5000000 bytes, more than the 4194304 a manifest may hold": the refusal of a
/// member over its cap, `what` naming what the member is (`velkor::too_large_text`).
inline std::string member_too_large_text(const std::string& name, uint64_t size, uint64_t cap,
                                         const std::string& what) {
    return too_large_text(name, size, cap, what);
}

class ModFileHandle {
public:
    virtual ~ModFileHandle() = default;
    /// The whole member into `out` when it holds at most `max_size` bytes. `size` is the size
    /// the member declares when it is there, also when it is too large (then left unread, with
    /// `out` empty). A zip member whose data cannot be read whole (damaged, encrypted, or in a
    /// method the reader lacks) is `Damaged`, with the reader's reason in `last_damage`; a
    /// folder's member that is there but cannot be opened, or lies in a folder that cannot be
    /// read, is `Unreadable`, with "its folder cannot be read: Permission denied" or "mod.json
    /// cannot be read: ..." in `last_damage`; other unreadable members are absent.
    virtual MemberRead read_member(const std::string& relative_path, uint64_t max_size, std::vector<char>& out,
                                   uint64_t& size) = 0;
    /// Whether the member exists as a file.
    virtual bool file_exists(const std::string& relative_path) = 0;

    /// The whole member; `exists` is false and the result empty when it is absent, unreadable
    /// or (in a zip) over `ZipModFileHandle::max_read_size`.
    std::vector<char> read_file(const std::string& relative_path, bool& exists);

    /// Why the last `read_member` that gave `Damaged` or `Unreadable` could not read its member.
    const std::string& last_damage() const { return last_damage_; }

protected:
    std::string last_damage_;
};

/// A package that is one zip archive: a file, or bytes that outlive the handle.
class ZipModFileHandle final : public ModFileHandle {
public:
    /// Members larger than this are never read into memory (nor indexed, by default).
    static constexpr uint64_t max_read_size = uint64_t(1) << 30;

    /// Opens the archive at `path`: `FileError` when it cannot be read (the system's reason in
    /// `open_error`, "Permission denied"), `InvalidZip` when it is not a zip archive or two of its
    /// members share a name (the reader's reason, "the archive has two members named mod.json"),
    /// else `Good`. Members that declare more than `max_member_size` bytes are left out.
    ZipModFileHandle(const std::filesystem::path& path, ModOpenError& error,
                     uint64_t max_member_size = max_read_size);
    /// Indexes bytes held in memory; `InvalidZip` when they are not a zip archive.
    ZipModFileHandle(const uint8_t* data, size_t size, ModOpenError& error);
    ~ZipModFileHandle() override;

    MemberRead read_member(const std::string& relative_path, uint64_t max_size, std::vector<char>& out,
                           uint64_t& size) override;
    bool file_exists(const std::string& relative_path) override;

    /// The reader, or null when construction failed.
    const zip::ZipArchive* archive() const { return archive_.get(); }
    /// Why the archive was refused, in words; empty when it opened.
    const std::string& open_error() const { return open_error_; }
    /// One line for each member the archive left out, saying why, with the package named as
    /// `package`: "../x in archive PACKAGE has a name that leads out of the archive".
    std::vector<std::string> left_out_members(const std::string& package) const;

private:
    std::unique_ptr<zip::ZipArchive> archive_;
    std::string open_error_;
};

/// A package that is a folder.
class LooseModFileHandle final : public ModFileHandle {
public:
    /// `FileError` when the folder's status cannot be read, `NotAFileOrFolder` when `root`
    /// names no folder, else `Good`.
    LooseModFileHandle(const std::filesystem::path& root, ModOpenError& error);

    MemberRead read_member(const std::string& relative_path, uint64_t max_size, std::vector<char>& out,
                           uint64_t& size) override;
    bool file_exists(const std::string& relative_path) override;

private:
    std::filesystem::path root_path;
};

/// Opens the package at `path` as the scan does: a regular file as a zip archive, a folder as
/// loose files; anything else (a pipe, a device) is never opened. Null with the refusal in
/// `error` (`DoesNotExist`, `NotAFileOrFolder`, `FileError`, `InvalidZip`) and its reason, when
/// there is one, in `error_param`.
std::unique_ptr<ModFileHandle> open_mod_file_handle(const std::filesystem::path& path, ModOpenError& error,
                                                    std::string& error_param);

/// True when a member name may be resolved inside a package: not empty, not absolute
/// (after '\\' became '/'), no drive prefix and no ".." component.
bool is_safe_member_name(const std::string& name);

} // namespace velkor::mods
