#pragma once
// Read-only views of a texture pack: a directory on disk or a zip archive, with relative UTF-8
// paths and "/" separators. Paths that are absolute or whose canonical form leaves the pack's
// root are refused by every call.
#include <velkor/zip/zip_archive.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QELD {

class FileSystemIteratorImplementation {
public:
    virtual ~FileSystemIteratorImplementation() = default;
    /// The current file's relative path; valid until the iterator moves.
    virtual const std::string& value() = 0;
    virtual void next() = 0;
    /// Compares with another implementation of the same kind.
    virtual bool equals(const FileSystemIteratorImplementation& other) const = 0;
};

class FileSystemIterator {
public:
    explicit FileSystemIterator(std::shared_ptr<FileSystemIteratorImplementation> implementation)
        : implementation_(std::move(implementation)) {}
    const std::string& operator*() const { return implementation_->value(); }
    FileSystemIterator& operator++() {
        implementation_->next();
        return *this;
    }
    bool operator==(const FileSystemIterator& other) const { return implementation_->equals(*other.implementation_); }
    bool operator!=(const FileSystemIterator& other) const { return !(*this == other); }

private:
    std::shared_ptr<FileSystemIteratorImplementation> implementation_;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// Iterates every file once, in an order of the implementation's choosing.
    virtual FileSystemIterator begin() = 0;
    virtual FileSystemIterator end() = 0;
    /// Reads `size` bytes of the file into `destination`; false, with the reason in `problem`
    /// when given, when the file is absent or yields fewer than `size` bytes (a zip entry also
    /// needs `size` >= its size, and its data must match its checksum). The destination may
    /// hold partial data after a failure.
    virtual bool load(const std::string& path, uint8_t* destination, uint64_t size,
                      std::string* problem = nullptr) = 0;
    /// The file's size in bytes, or 0 when it is absent.
    virtual uint64_t getSize(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    /// The canonical relative form of the path, empty when there is none.
    virtual std::string makeCanonical(const std::string& path) = 0;

    /// The pack's folder or archive as messages name it; empty when it has no place on disk.
    virtual std::string location() const { return {}; }
    /// A file of the pack as messages name it: its path in the folder, or the member and its
    /// archive ("qeld.json in archive packs/a.qdz").
    virtual std::string describe(const std::string& path) const { return path; }
    /// True when `getSize` is the size of a file on disk, not one an archive's index declares.
    virtual bool sizesAreOnDisk() const { return false; }

    /// Reads the first `count` bytes of the file, `count` at most its size, without reading or
    /// decoding the rest; false, with the reason in `problem` when given, when it is absent or
    /// they cannot be read.
    virtual bool loadFront(const std::string& path, uint8_t* destination, uint64_t count,
                           std::string* problem = nullptr) = 0;

    /// Reads a whole file; false, with the reason in `problem` when given, when it is absent or
    /// cannot be read.
    bool loadAll(const std::string& path, std::vector<uint8_t>& out, std::string* problem = nullptr);
};

/// One line on stderr: the pack image at `path` is not used, and why.
void reportRefusedImage(const FileSystem& fileSystem, const std::string& path, const std::string& problem);
/// Reads the pack image at `path` whole into `bytes`, as the loader reads every image: its first
/// bytes come alone, and only a DDS or PNG header that passes its checks, in a file no larger
/// than that header can need ("it declares N bytes, more than a 4x4 image needs"; "it is N
/// bytes" for a file on disk), has the rest read. Empty on success, else why not; `bytes` is
/// empty then.
std::string loadPackImage(FileSystem& fileSystem, const std::string& path, std::vector<uint8_t>& bytes);
/// `loadPackImage`, with the line of `reportRefusedImage` when it fails.
bool readPackImage(FileSystem& fileSystem, const std::string& path, std::vector<uint8_t>& bytes);

/// One entry of a folder as `FolderLister` reads it; links are not followed.
struct FolderEntry {
    enum class Kind { File, Folder, Link, Other };
    std::string name;
    Kind kind = Kind::Other;
};
/// Reads the entries of one folder into `out`; false when the folder cannot be listed. The
/// directory file system reads folders only through it.
using FolderLister = std::function<bool(const std::filesystem::path& folder, std::vector<FolderEntry>& out)>;
/// Lists a folder on disk.
bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out);

/// A pack directory. Lookups that miss fall back to a case-insensitive match of each path
/// component, as on disks that fold case; `makeCanonical` gives the names as stored.
///
/// Until `dropFolderIndex`, each folder is listed once, at its first lookup, and lookups walk
/// the listings (following links on disk): a pack load resolves every record of its database
/// without listing a folder per miss. Files added meanwhile are seen only after the drop.
class FileSystemDirectory final : public FileSystem {
public:
    /// Does not check the root; the caller checks that it is a directory.
    explicit FileSystemDirectory(const std::filesystem::path& rootPath, FolderLister lister = listFolder);

    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    bool load(const std::string& path, uint8_t* destination, uint64_t size, std::string* problem = nullptr) override;
    bool loadFront(const std::string& path, uint8_t* destination, uint64_t count,
                   std::string* problem = nullptr) override;
    uint64_t getSize(const std::string& path) override;
    /// Raises std::filesystem::filesystem_error on failures other than "does not exist".
    bool exists(const std::string& path) override;
    std::string makeCanonical(const std::string& path) override;
    std::string location() const override { return rootPath_.string(); }
    std::string describe(const std::string& path) const override { return (rootPath_ / path).string(); }
    bool sizesAreOnDisk() const override { return true; }

    const std::filesystem::path& rootPath() const { return rootPath_; }
    /// Forgets the folder listings; later lookups go to the disk.
    void dropFolderIndex();

private:
    // A folder's names as listed, and the first stored name (in byte order) of each case-folded name.
    struct FolderIndex {
        std::unordered_map<std::string, FolderEntry::Kind> kinds;
        std::unordered_map<std::string, std::string> folded;
    };

    // The regular file on disk that a relative path names, inside the root; empty when there is none.
    std::filesystem::path resolve(const std::string& path);
    std::filesystem::path resolveOnDisk(const std::filesystem::path& relative);
    std::filesystem::path resolveIndexed(const std::filesystem::path& relative);
    // The listing of a folder (index lock held), made at its first use.
    const FolderIndex& folderIndex(const std::filesystem::path& folder);

    std::filesystem::path rootPath_;
    std::filesystem::path canonicalRoot_;
    FileSystemIterator endIterator_;
    FolderLister lister_;
    std::mutex indexMutex_;
    bool indexing_ = true;
    std::unordered_map<std::string, FolderIndex> folders_;
};

/// A zip archive, possibly with the pack in a folder inside it. Names are compared exactly.
class FileSystemZip final : public FileSystem {
public:
    struct Entry {
        uint64_t localHeaderOffset = 0;
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint32_t crc32 = 0;
        uint16_t compression = 0; // 0 stored, 1 deflate, 2 zstd
    };

    /// Opens the archive, indexing only the entries under `basePath` (listed relative to it);
    /// null when the archive cannot be mapped, is not a zip or holds two members of one name,
    /// with why in `problem` when given ("Permission denied", "not a zip archive", "the central
    /// directory is damaged", "the archive has two members named a.png").
    static std::unique_ptr<FileSystemZip> create(const std::filesystem::path& archivePath,
                                                 const std::string& basePath = {}, std::string* problem = nullptr);

    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    bool load(const std::string& path, uint8_t* destination, uint64_t size, std::string* problem = nullptr) override;
    /// Decodes only the first bytes of a compressed entry.
    bool loadFront(const std::string& path, uint8_t* destination, uint64_t count,
                   std::string* problem = nullptr) override;
    uint64_t getSize(const std::string& path) override;
    bool exists(const std::string& path) override;
    /// The path unchanged when it is a safe relative name, else empty.
    std::string makeCanonical(const std::string& path) override;
    std::string location() const override { return archivePath_; }
    std::string describe(const std::string& path) const override {
        return basePath_ + path + " in archive " + archivePath_;
    }

    /// One line for each entry under the base path that the archive left out, saying why ("X in
    /// archive Y is damaged (why)", "... is encrypted", "... is N bytes, more than ...", "... has
    /// a name that leads out of the archive", "... uses an unsupported compression method (14)"),
    /// in the archive's order.
    const std::vector<std::string>& leftOutFiles() const { return leftOutFiles_; }

    /// The indexed entry, or null.
    const Entry* findEntry(const std::string& path) const;
    /// The size the archive declares for a file of the pack, also for one the index left out as
    /// too large; 0 when there is none.
    uint64_t declaredSize(const std::string& path) const;

private:
    FileSystemZip();
    struct IndexedEntry {
        Entry entry;
        const velkor::zip::ZipEntry* source = nullptr; // null: not a file of the pack
    };
    /// The pack file of a name, looked up in the archive's own index; null when there is none.
    const IndexedEntry* findIndexed(const std::string& path) const;

    std::unique_ptr<velkor::zip::ZipArchive> archive_;
    std::string archivePath_;
    std::string basePath_;
    std::vector<std::string> leftOutFiles_;
    std::vector<IndexedEntry> entries_;      // one per archive entry, in the archive's order
    std::vector<const std::string*> names_;  // the pack's files in iteration order
    std::vector<std::string> strippedNames_; // the names below a base path, which `names_` points to
    FileSystemIterator endIterator_;
};

} // namespace QELD
