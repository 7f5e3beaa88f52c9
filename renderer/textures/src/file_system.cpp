/*
 * Gives texture packs one reading interface over a folder or a zip archive, and loads images
 * through it once their header has been checked. Folder lookups go through one resolving step,
 * which falls back to ASCII case-insensitive matching and refuses results outside the canonical
 * root; it uses cached listings while indexing is on and the disk otherwise. Zip lookups use the
 * archive's index, with an optional base path put before each name. The index of a zip holds
 * pointers into the archive's entries, so the two have to live and stay unchanged together.
 */
#include <qeld/textures/file_system.h>

#include <qeld/textures/dds.h>
#include <qeld/textures/png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>

namespace QELD {
// Paths are UTF-8 bytes on this platform, so native strings are the pack's UTF-8 names.
namespace fs = std::filesystem;

namespace {

// An empty name counts as absolute so that callers refuse it in the same test. Backslashes and
// drive letters such as "C:" are refused as well, whatever the platform makes of them.
bool isAbsoluteName(const std::string& path) {
    return path.empty() || path.front() == '/' || path.front() == '\\' || (path.size() >= 2 && path[1] == ':');
}

// Folds ASCII letters alone. The bytes of other UTF-8 characters pass unchanged, so names
// differing in the case of an accented letter stay different.
std::string foldCase(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return name;
}

// True when `path` lies strictly below `root` (both canonical).
bool isInside(const fs::path& path, const fs::path& root) {
    // Compares whole components, so /packs/hd2 is not inside /packs/hd as a string prefix test
    // would have it. The root itself fails, as no component of `path` is left over.
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end() && p != path.end();
}

// These errors mean plain absence: a file standing where a folder should, or a name longer than
// the disk allows, also shows that nothing is there. exists throws for the others.
bool isNotFound(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory ||
           ec == std::errc::filename_too_long;
}

// Walks a folder tree and yields regular files. A default-made one holds the end position of the
// recursive walk, which finished walks compare equal to.
class DirectoryIterator final : public FileSystemIteratorImplementation {
public:
    DirectoryIterator() = default;
    // The walk starts without an error code, so a root that cannot be opened throws
    // fs::filesystem_error from here.
    DirectoryIterator(const fs::path& root, const fs::path& canonicalRoot)
        : it_(root), root_(root), canonicalRoot_(canonicalRoot) {
        skipToFile();
    }

    const std::string& value() override {
        if (!cached_) {
            // Made relative to the root as it was given, because the walk builds its paths from
            // that one and not from the canonical root. The text is built on first use and kept
            // until next.
            cache_ = it_->path().lexically_relative(root_).generic_string();
            cached_ = true;
        }
        return cache_;
    }
    void next() override {
        cached_ = false;
        ++it_;
        skipToFile();
    }
    bool equals(const FileSystemIteratorImplementation& other) const override {
        const auto* o = dynamic_cast<const DirectoryIterator*>(&other);
        return o != nullptr && it_ == o->it_;
    }

private:
    // Regular files only; links whose target leaves the root are not listed.
    void skipToFile() {
        // The recursive iterator does not descend into linked folders by default, so their files
        // are not listed, although resolve can reach them by name if they lie inside the root.
        for (; it_ != fs::recursive_directory_iterator(); ++it_) {
            if (!it_->is_regular_file()) {
                continue;
            }
            // The test above follows links, so a link to a regular file gets this far and its
            // target has to be checked.
            if (it_->is_symlink()) {
                std::error_code ec;
                const fs::path target = fs::canonical(it_->path(), ec);
                if (ec || !isInside(target, canonicalRoot_)) {
                    continue;
                }
            }
            return;
        }
    }

    fs::recursive_directory_iterator it_;
    fs::path root_;
    fs::path canonicalRoot_;
    std::string cache_;
    bool cached_ = false;
};

// Steps through a vector of names it holds by reference. The vector must outlive the iterator, and
// two iterators are equal only over the same vector at the same index. value must not be called at
// the end position, which has no name.
class ZipIterator final : public FileSystemIteratorImplementation {
public:
    ZipIterator(const std::vector<const std::string*>& names, size_t index) : names_(names), index_(index) {}
    const std::string& value() override { return *names_[index_]; }
    void next() override { index_++; }
    bool equals(const FileSystemIteratorImplementation& other) const override {
        const auto* o = dynamic_cast<const ZipIterator*>(&other);
        return o != nullptr && &o->names_ == &names_ && o->index_ == index_;
    }

private:
    const std::vector<const std::string*>& names_;
    size_t index_;
};

} // namespace

bool FileSystem::loadAll(const std::string& path, std::vector<uint8_t>& out, std::string* problem) {
    out.clear();
    // getSize gives 0 for a missing file and for an empty one, so presence is asked for
    // separately.
    if (!exists(path)) {
        if (problem != nullptr) *problem = "the file is not in the pack";
        return false;
    }
    out.resize(size_t(getSize(path)));
    if (!load(path, out.data(), out.size(), problem)) {
        out.clear();
        return false;
    }
    return true;
}

void reportRefusedImage(const FileSystem& fileSystem, const std::string& path, const std::string& problem) {
    const std::string location = fileSystem.location();
    fprintf(stderr, "Image %s%s%s is not used: %s.\n", path.c_str(), location.empty() ? "" : " of texture pack ",
            location.c_str(), problem.c_str());
}

namespace {

// Why the first bytes of an image of `size` bytes will not do, and else the most bytes its header
// can need in `needed`, with "a 4x4 image" in `what`.
std::string imageHeaderProblem(const uint8_t* head, size_t available, uint64_t size, uint64_t& needed,
                               std::string& what) {
    auto image = [&](uint32_t width, uint32_t height) { what = "a " + std::to_string(width) + "x" + std::to_string(height) + " image"; };
    // The magic alone picks the format. Everything else, including fewer than 4 bytes, goes to the
    // PNG check, whose text then explains the refusal.
    if (available >= 4 && memcmp(head, "DDS ", 4) == 0) {
        DDS::Info info;
        const DDS::Error error = DDS::checkHeader(head, available, info);
        if (error != DDS::Error::None) return DDS::errorText(error);
        needed = DDS::largestFileSize(info);
        image(info.width, info.height);
        return {};
    }
    PNG::Header header;
    std::string problem = PNG::checkHeader(head, available, size, DDS::kMaxTextureDimension, header);
    if (!problem.empty()) return problem;
    needed = PNG::largestFileSize(header);
    image(header.width, header.height);
    return {};
}

} // namespace

// Returns an empty string on success and otherwise the reason, with `bytes` left empty. The order
// is size, header, size against header, and then the whole file, so the large allocation comes
// after the checks.
std::string loadPackImage(FileSystem& fileSystem, const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const uint64_t size = fileSystem.getSize(path);
    if (size == 0) {
        return "the file is empty or not in the pack";
    }
    std::string problem;
    try {
        // The header first, alone: a member is never inflated whole before its first bytes say
        // what it is, nor held at a size its header cannot need.
        uint8_t head[std::max(DDS::kMaxHeaderSize, PNG::kHeaderEnd)];
        // A file shorter than the buffer is read whole, and the header check decides whether that
        // is enough.
        const size_t available = size_t(std::min<uint64_t>(size, sizeof(head)));
        if (!fileSystem.loadFront(path, head, available, &problem)) {
            return problem;
        }
        uint64_t needed = 0;
        std::string what;
        problem = imageHeaderProblem(head, available, size, needed, what);
        if (!problem.empty()) {
            return problem;
        }
        // A short-header DDS of 4x4 texels in format 71 can need 152 bytes at most, so one
        // claiming 153 is refused before memory is taken for it.
        if (size > needed) {
            return std::string(fileSystem.sizesAreOnDisk() ? "it is " : "it declares ") + std::to_string(size) +
                   " bytes, more than " + what + " needs";
        }
        bytes.resize(size_t(size));
        if (fileSystem.load(path, bytes.data(), size, &problem)) {
            return {};
        }
    } catch (const std::length_error&) {
        // resize throws length_error for a size beyond what a vector can hold and bad_alloc when
        // memory runs out. Both become a reason for refusing this image instead of leaving as
        // exceptions.
        problem = "its " + std::to_string(size) + " bytes cannot be held in memory";
    } catch (const std::bad_alloc&) {
        problem = "its " + std::to_string(size) + " bytes cannot be held in memory";
    }
    // A load that failed midway may have written part of the data, so it is dropped.
    bytes.clear();
    return problem;
}

bool readPackImage(FileSystem& fileSystem, const std::string& path, std::vector<uint8_t>& bytes) {
    const std::string problem = loadPackImage(fileSystem, path, bytes);
    if (problem.empty()) {
        return true;
    }
    reportRefusedImage(fileSystem, path, problem);
    return false;
}

// Lists one folder without descending. Returns false if it cannot be opened or the walk breaks
// off, with the entries read so far left in `out`; callers here then ignore them.
bool listFolder(const fs::path& folder, std::vector<FolderEntry>& out) {
    out.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), endIt;
    for (; !ec && it != endIt; it.increment(ec)) {
        std::error_code statusError;
        // Does not follow links, so a link is reported as Link whatever it points to and
        // resolveIndexed can look up its target. An entry whose status cannot be read becomes
        // Other.
        const fs::file_status status = it->symlink_status(statusError);
        FolderEntry::Kind kind = FolderEntry::Kind::Other;
        if (!statusError && fs::is_symlink(status)) {
            kind = FolderEntry::Kind::Link;
        } else if (!statusError && fs::is_regular_file(status)) {
            kind = FolderEntry::Kind::File;
        } else if (!statusError && fs::is_directory(status)) {
            kind = FolderEntry::Kind::Folder;
        }
        out.push_back({it->path().filename().string(), kind});
    }
    return !ec;
}

FileSystemDirectory::FileSystemDirectory(const fs::path& rootPath, FolderLister lister)
    : rootPath_(rootPath), endIterator_(std::make_shared<DirectoryIterator>()), lister_(std::move(lister)) {
    std::error_code ec;
    // isInside compares canonical paths, so the root is made canonical once here. The weak form
    // also accepts a root that does not exist yet.
    canonicalRoot_ = fs::weakly_canonical(fs::absolute(rootPath_, ec), ec);
}

FileSystemIterator FileSystemDirectory::begin() {
    return FileSystemIterator(std::make_shared<DirectoryIterator>(rootPath_, canonicalRoot_));
}

FileSystemIterator FileSystemDirectory::end() { return endIterator_; }

// Turns cached lookups off and forgets the listings, so resolve goes to the disk again. Both
// change under the lock that resolve holds during an indexed lookup, so no lookup sees its listing
// vanish.
void FileSystemDirectory::dropFolderIndex() {
    std::lock_guard lock(indexMutex_);
    indexing_ = false;
    folders_.clear();
}

// The caller must hold indexMutex_, as a first request for a folder adds to folders_. The listing
// is then reused without looking at the disk, so later changes there go unseen. A folder that
// cannot be listed keeps an empty index, and names in it count as missing.
const FileSystemDirectory::FolderIndex& FileSystemDirectory::folderIndex(const fs::path& folder) {
    auto [it, added] = folders_.try_emplace(folder.native());
    if (added) {
        std::vector<FolderEntry> entries;
        if (lister_(folder, entries)) {
            for (FolderEntry& entry : entries) {
                std::string folded = foldCase(entry.name);
                // When names differ only by case, the smallest in byte order wins, whatever order
                // the disk lists them in: of "a.png" and "A.png", the folded key leads to "A.png".
                // The name is copied here because the line after next moves it away.
                auto [found, inserted] = it->second.folded.try_emplace(std::move(folded), entry.name);
                if (!inserted && entry.name < found->second) found->second = entry.name;
                it->second.kinds.emplace(std::move(entry.name), entry.kind);
            }
        }
    }
    return it->second;
}

// Turns a pack name into the canonical path of a regular file inside the root, or an empty path.
// The inside test runs on the final path, after ".." and links have been applied, so a name is
// judged by where it ends up.
fs::path FileSystemDirectory::resolve(const std::string& path) {
    if (isAbsoluteName(path)) {
        return {};
    }
    const fs::path relative = fs::path(path);
    {
        // Held through the whole indexed lookup, which may add listings. The disk lookup below
        // runs without it, so threads do not wait for each other's disk access there.
        std::lock_guard lock(indexMutex_);
        if (indexing_) {
            const fs::path found = resolveIndexed(relative);
            return isInside(found, canonicalRoot_) ? found : fs::path();
        }
    }
    const fs::path found = resolveOnDisk(relative);
    // Only regular files are pack files: opening a FIFO or a device could block or never end.
    std::error_code ec;
    return !found.empty() && isInside(found, canonicalRoot_) && fs::is_regular_file(found, ec) ? found : fs::path();
}

// Follows the name one component at a time through the cached listings. `current` stays canonical,
// since plain names are appended as stored and links are replaced by their target; ".." therefore
// means the parent of a link's target, as it does on disk.
fs::path FileSystemDirectory::resolveIndexed(const fs::path& relative) {
    fs::path current = canonicalRoot_;
    FolderEntry::Kind kind = FolderEntry::Kind::Folder;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") {
            continue;
        }
        if (kind != FolderEntry::Kind::Folder) {
            return {}; // a file, or nothing, stands where a folder should
        }
        if (name == "..") {
            current = current.parent_path();
            continue;
        }
        const FolderIndex& index = folderIndex(current);
        // The exact spelling goes first, the folded one is a fallback. With "Tex.png" and
        // "tex.png" both present each finds itself, while "TEX.PNG" finds "Tex.png".
        auto exact = index.kinds.find(name);
        if (exact == index.kinds.end()) {
            auto folded = index.folded.find(foldCase(name));
            if (folded == index.folded.end()) {
                return {};
            }
            exact = index.kinds.find(folded->second);
        }
        current /= fs::path(exact->first);
        kind = exact->second;
        if (kind == FolderEntry::Kind::Link) {
            std::error_code ec;
            // Links are followed on disk even in indexed mode, because the listing knows their
            // name but not their target. A dangling link fails here and counts as missing.
            current = fs::canonical(current, ec);
            if (ec) {
                return {};
            }
            const fs::file_status status = fs::status(current, ec);
            kind = fs::is_directory(status) ? FolderEntry::Kind::Folder
                   : fs::is_regular_file(status) ? FolderEntry::Kind::File
                                                 : FolderEntry::Kind::Other;
        }
    }
    return kind == FolderEntry::Kind::File ? current : fs::path();
}

// Tries the name as written first, which costs one call for a correctly spelled path, and walks
// the folders if that fails. The result may be a folder or lie outside the root; resolve tests for
// both.
fs::path FileSystemDirectory::resolveOnDisk(const fs::path& relative) {
    std::error_code ec;
    fs::path found = fs::canonical(canonicalRoot_ / relative, ec);
    if (!ec) {
        return found;
    }
    // Case-folding fallback: match each missing component against the stored names.
    fs::path current = canonicalRoot_;
    std::vector<FolderEntry> entries;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            current = current.parent_path();
            continue;
        }
        // Looks at the entry itself, so a dangling link counts as present under its own name
        // rather than starting a search for another spelling. The last canonical call then refuses
        // it.
        if (fs::exists(fs::symlink_status(current / part, ec))) {
            current /= part;
            continue;
        }
        const std::string folded = foldCase(name);
        std::string best;
        if (lister_(current, entries)) {
            for (const FolderEntry& entry : entries) {
                // The same smallest-name rule as in folderIndex, so a lookup picks the same
                // spelling with and without the index.
                if (foldCase(entry.name) == folded && (best.empty() || entry.name < best)) {
                    best = entry.name;
                }
            }
        }
        if (best.empty()) {
            return {};
        }
        current /= fs::path(best);
    }
    // Matched components may be links, so the path is made canonical again before resolve tests
    // where it lies.
    found = fs::canonical(current, ec);
    return ec ? fs::path() : found;
}

// Reads `size` bytes from the start of the file and fails if there are fewer. A longer file is no
// error, which is what lets loadFront use this unchanged.
bool FileSystemDirectory::load(const std::string& path, uint8_t* destination, uint64_t size, std::string* problem) {
    auto fail = [&](const char* why) {
        if (problem != nullptr) *problem = why;
        return false;
    };
    const fs::path file = resolve(path);
    if (file.empty()) {
        return fail("the file is not in the pack");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return fail("the file cannot be opened");
    }
    in.read(reinterpret_cast<char*>(destination), std::streamsize(size));
    if (in.bad()) {
        return fail("the file cannot be read");
    }
    // Running into the end sets the stream's fail bit but not its bad bit, so a short file shows
    // in the count of bytes read.
    return uint64_t(in.gcount()) == size || fail("the file is shorter than its size");
}

bool FileSystemDirectory::loadFront(const std::string& path, uint8_t* destination, uint64_t count,
                                    std::string* problem) {
    return load(path, destination, count, problem);
}

// Gives 0 for a missing file, a failed size query and an empty file alike.
uint64_t FileSystemDirectory::getSize(const std::string& path) {
    const fs::path file = resolve(path);
    if (file.empty()) {
        return 0;
    }
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : uint64_t(size);
}

// Returns false for an absent name, a folder or a file outside the root. Other trouble on the way,
// such as a folder that may not be searched, throws fs::filesystem_error, so it is not mistaken
// for a missing file.
bool FileSystemDirectory::exists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (!resolve(path).empty()) {
        return true;
    }
    if (isAbsoluteName(path)) {
        return false;
    }
    // Report what kept the path from being found, unless it simply is not there.
    const fs::path joined = rootPath_ / fs::path(path);
    std::error_code ec;
    (void)fs::status(joined, ec);
    if (ec && !isNotFound(ec)) {
        throw fs::filesystem_error("exists", joined, ec);
    }
    return false;
}

// Names that reach one file through "..", links or the case fallback come out as one string,
// relative to the canonical root. An unresolved name gives an empty string.
std::string FileSystemDirectory::makeCanonical(const std::string& path) {
    const fs::path file = resolve(path);
    return file.empty() ? std::string() : file.lexically_relative(canonicalRoot_).generic_string();
}

// The end position is a placeholder here, as the names are not known yet; create replaces it.
FileSystemZip::FileSystemZip() : endIterator_(std::make_shared<ZipIterator>(names_, SIZE_MAX)) {}

std::unique_ptr<FileSystemZip> FileSystemZip::create(const fs::path& archivePath, const std::string& basePath,
                                                     std::string* problem) {
    std::unique_ptr<FileSystemZip> fileSystem(new FileSystemZip());
    fileSystem->archive_ = velkor::zip::ZipArchive::open(archivePath, nullptr, {}, nullptr, problem);
    if (fileSystem->archive_ == nullptr) {
        return nullptr;
    }
    fileSystem->archivePath_ = archivePath.string();
    // The base is brought to forward slashes with exactly one at its end, so "packs\hd//" becomes
    // "packs/hd/". That slash keeps "packs/hd2/a.png" from matching the base.
    std::string base = basePath;
    std::replace(base.begin(), base.end(), '\\', '/');
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    fileSystem->basePath_ = base.empty() ? std::string() : base + "/";
    const std::string& prefix = fileSystem->basePath_;
    const std::vector<velkor::zip::ZipEntry>& sources = fileSystem->archive_->entries();
    // One slot per archive entry, including the ones skipped below, whose source stays null.
    // findIndexed relies on both vectors having the same order.
    fileSystem->entries_.resize(sources.size());
    fileSystem->names_.reserve(sources.size());
    if (!prefix.empty()) {
        // Reserved whole: `names_` points into it.
        fileSystem->strippedNames_.reserve(sources.size());
    }
    // The archive holds each name once, and stripping the base keeps them apart.
    for (size_t i = 0; i < sources.size(); i++) {
        const velkor::zip::ZipEntry& source = sources[i];
        // The length test also drops an entry named exactly like the base, which would leave an
        // empty name.
        if (!source.supported() || source.name.size() <= prefix.size() ||
            source.name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // Translates the archive's method into this index's own numbers: 1 for Deflate, 2 for
        // Zstd, 0 for the rest.
        const uint16_t compression = source.method == uint16_t(velkor::zip::ZipMethod::Deflate) ? 1
                                     : source.method == uint16_t(velkor::zip::ZipMethod::Zstd) ? 2
                                                                                                : 0;
        fileSystem->entries_[i] = {{source.localHeaderOffset, source.compressedSize, source.uncompressedSize,
                                    source.crc32, compression},
                                   &source};
        // Without a base the list points at the archive's own strings; with one, the shortened
        // names need storage here.
        if (prefix.empty()) {
            fileSystem->names_.push_back(&source.name);
        } else {
            fileSystem->names_.push_back(&fileSystem->strippedNames_.emplace_back(source.name.substr(prefix.size())));
        }
    }
    // Entries the archive left out cannot be read, but those under the base are kept as
    // descriptions.
    for (const velkor::zip::ZipLeftOut& leftOut : fileSystem->archive_->leftOut()) {
        if (leftOut.name.compare(0, prefix.size(), prefix) == 0) {
            fileSystem->leftOutFiles_.push_back(velkor::zip::describeLeftOut(leftOut, fileSystem->archivePath_));
        }
    }
    // The end iterator stands one past the last name.
    fileSystem->endIterator_ = FileSystemIterator(std::make_shared<ZipIterator>(fileSystem->names_,
                                                                                fileSystem->names_.size()));
    return fileSystem;
}

FileSystemIterator FileSystemZip::begin() { return FileSystemIterator(std::make_shared<ZipIterator>(names_, 0)); }

FileSystemIterator FileSystemZip::end() { return endIterator_; }

// Returns null for an empty name, a name the archive does not hold and an entry that create
// skipped. A returned pointer leads into entries_.
const FileSystemZip::IndexedEntry* FileSystemZip::findIndexed(const std::string& path) const {
    if (path.empty()) {
        return nullptr;
    }
    const velkor::zip::ZipEntry* source;
    if (basePath_.empty()) {
        source = archive_->find(path);
    } else {
        // Lookups come from the stream threads, one image after another: each thread joins
        // the names in a buffer of its own instead of allocating one per lookup.
        thread_local std::string joined;
        joined.assign(basePath_).append(path);
        source = archive_->find(joined);
    }
    if (source == nullptr) {
        return nullptr;
    }
    // The entry found lies in the archive's vector, so its distance from the start is also its
    // slot here.
    const IndexedEntry& indexed = entries_[size_t(source - archive_->entries().data())];
    return indexed.source != nullptr ? &indexed : nullptr;
}

const FileSystemZip::Entry* FileSystemZip::findEntry(const std::string& path) const {
    const IndexedEntry* indexed = findIndexed(path);
    return indexed != nullptr ? &indexed->entry : nullptr;
}

// Also answers for an entry the archive left out as too large, where getSize gives 0. A caller can
// thus name the size of a file that cannot be loaded.
uint64_t FileSystemZip::declaredSize(const std::string& path) const {
    if (const Entry* entry = findEntry(path)) {
        return entry->uncompressedSize;
    }
    const velkor::zip::ZipLeftOut* leftOut = path.empty() ? nullptr : archive_->findLeftOut(basePath_ + path);
    return leftOut != nullptr && leftOut->reason == velkor::zip::ZipLeftOut::Reason::TooLarge
               ? leftOut->uncompressedSize
               : 0;
}

// A buffer below the entry's full size is refused before anything is read, so the front of an
// entry needs loadFront. The error starts as NotFound, which covers a name without an entry.
bool FileSystemZip::load(const std::string& path, uint8_t* destination, uint64_t size, std::string* problem) {
    const IndexedEntry* indexed = findIndexed(path);
    velkor::zip::ZipError error = velkor::zip::ZipError::NotFound;
    if (indexed != nullptr) {
        error = size < indexed->entry.uncompressedSize
                    ? velkor::zip::ZipError::BufferTooSmall
                    : archive_->read(*indexed->source, {destination, size_t(size)});
    }
    if (error != velkor::zip::ZipError::None && problem != nullptr) *problem = velkor::zip::zipErrorText(error);
    return error == velkor::zip::ZipError::None;
}

// Streams the entry and stops after `count` bytes, so a large image is not inflated whole for its
// header.
bool FileSystemZip::loadFront(const std::string& path, uint8_t* destination, uint64_t count, std::string* problem) {
    const IndexedEntry* indexed = findIndexed(path);
    velkor::zip::ZipError error = velkor::zip::ZipError::NotFound;
    if (indexed != nullptr) {
        std::unique_ptr<velkor::zip::ZipEntryReader> reader = archive_->openReader(*indexed->source, &error);
        for (uint64_t read = 0; reader != nullptr && read < count;) {
            // One read may deliver less than asked: with 100 bytes wanted and 60 received, the
            // next call asks for 40 at offset 60. An end before `count` is reported as a size
            // mismatch.
            const int64_t got = reader->read({destination + read, size_t(count - read)});
            if (got <= 0) {
                error = got < 0 ? reader->error() : velkor::zip::ZipError::SizeMismatch;
                break;
            }
            read += uint64_t(got);
        }
    }
    if (error != velkor::zip::ZipError::None && problem != nullptr) *problem = velkor::zip::zipErrorText(error);
    return error == velkor::zip::ZipError::None;
}

uint64_t FileSystemZip::getSize(const std::string& path) {
    const Entry* entry = findEntry(path);
    return entry != nullptr ? entry->uncompressedSize : 0;
}

bool FileSystemZip::exists(const std::string& path) { return findEntry(path) != nullptr; }

std::string FileSystemZip::makeCanonical(const std::string& path) {
    // Judges the form of the name and does not look it up, so a name that is absent from the
    // archive can come back unchanged, unlike in the folder version.
    return velkor::zip::isSafeRelativeName(path) ? path : std::string();
}

} // namespace QELD
