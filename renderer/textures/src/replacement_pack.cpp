/*
 * Reads one texture pack, a folder or an archive, into a ReplacementPack: first its file system,
 * then the database with the paths it resolves, then the optional low mip cache. A database or
 * cache that is damaged costs the pack only that part and sets a flag, while a pack that cannot be
 * opened or a file system error fails it as a whole. Images named by the database can be requested
 * through the preload sink while reading goes on, and those requests are withdrawn if the pack
 * fails.
 */
#include <qeld/textures/replacement_pack.h>

#include <cstdio>
#include <system_error>
#include <vector>

namespace QELD {
namespace fs = std::filesystem;

namespace {

// A regular file is taken for an archive, whatever its extension. A path that does not exist ends
// at the last message and returns false; other errors of the status query are thrown and caught in
// loadReplacementPack.
bool openFileSystem(const fs::path& path, const std::string& zipBasePath, ReplacementPack& pack) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        throw fs::filesystem_error("status", path, ec);
    }
    if (fs::is_regular_file(status)) {
        std::string problem;
        std::unique_ptr<FileSystemZip> archive = FileSystemZip::create(path, zipBasePath, &problem);
        pack.isArchive = true;
        if (archive == nullptr) {
            fprintf(stderr, "Texture pack %s cannot be opened: %s.\n", path.string().c_str(), problem.c_str());
            fprintf(stderr, "Failed to load file system as a pack for replacements.\n");
            return false;
        }
        // Files the archive left out are only reported; the pack still opens.
        for (const std::string& line : archive->leftOutFiles()) {
            fprintf(stderr, "%s.\n", line.c_str());
        }
        pack.fileSystem = std::move(archive);
        return true;
    }
    if (fs::is_directory(status)) {
        pack.fileSystem = std::make_unique<FileSystemDirectory>(path);
        return true;
    }
    fprintf(stderr, "Failed to identify what type of filesystem the path is.\n");
    return false;
}

// A missing database is no failure: the pack then simply has no replacements of its own. Each
// return that follows a message sets databaseFailed, and the pack is still loaded.
void loadDatabase(ReplacementPack& pack, uint32_t layerIndex,
                  const std::function<void(const std::string&)>& onRequested) {
    std::vector<uint8_t> bytes;
    const auto* zip = dynamic_cast<const FileSystemZip*>(pack.fileSystem.get());
    // The size is checked before anything is read, so an oversized database never reaches memory.
    // For an archive it is the size the archive declares; for a folder a missing file counts as 0.
    const uint64_t size = zip != nullptr ? zip->declaredSize(kDatabaseFilename)
                          : pack.fileSystem->exists(kDatabaseFilename) ? pack.fileSystem->getSize(kDatabaseFilename)
                                                                        : 0;
    if (size > kMaxDatabaseSize) {
        fprintf(stderr, "%s is %llu bytes, more than the %llu a texture-pack database may hold; the pack is loaded "
                        "without it.\n",
                kDatabaseFilename, static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(kMaxDatabaseSize));
        pack.databaseFailed = true;
        return;
    }
    if (!pack.fileSystem->exists(kDatabaseFilename)) {
        return;
    }
    // Every line names the database: the folder's file, or the member and its archive.
    const std::string file = pack.fileSystem->describe(kDatabaseFilename);
    std::string problem;
    if (!pack.fileSystem->loadAll(kDatabaseFilename, bytes, &problem)) {
        fprintf(stderr, "Failed to read %s: %s.\n", file.c_str(), problem.c_str());
        pack.databaseFailed = true;
        return;
    }
    try {
        pack.database.emplace(ReplacementDatabase::parse(bytes.data(), bytes.size()));
    } catch (const ReplacementDatabaseError& e) {
        fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        pack.databaseFailed = true;
        pack.database.reset();
        return;
    } catch (const std::exception& e) {
        // An error of the file system is not the database's fault: it goes on to
        // loadReplacementPack, which fails the whole pack.
        if (dynamic_cast<const fs::filesystem_error*>(&e) != nullptr) {
            throw;
        }
        fprintf(stderr, "%s: JSON parsing error: %s\n", file.c_str(), e.what());
        pack.databaseFailed = true;
        pack.database.reset();
        return;
    }
    // With a version above 5 the parsed database is kept but no path is resolved, so the layer map
    // stays empty and nothing is requested for preloading.
    if (pack.database->configuration.hashVersion <= 5) {
        pack.database->resolvePaths(*pack.fileSystem, layerIndex, pack.layerMap, pack.requestedPaths, onRequested);
        pack.hashVersion = pack.database->configuration.hashVersion;
    }
}

void loadLowMipCache(ReplacementPack& pack) {
    if (!pack.fileSystem->exists(kLowMipCacheFilename)) {
        return;
    }
    std::vector<uint8_t> bytes;
    // The cache is parsed only if the read succeeded.
    if (!pack.fileSystem->loadAll(kLowMipCacheFilename, bytes) ||
        !LowMipCache::load(bytes.data(), bytes.size(), pack.lowMipTextures, pack.lowMipBytes)) {
        fprintf(stderr, "Failed to load low mip cache.\n");
        pack.lowMipCacheFailed = true;
        return;
    }
    // The bytes are kept along with the records, because the placeholder upload takes both.
    pack.lowMipFile = std::move(bytes);
}

} // namespace

// Everything is built in a local pack and moved to `out` only on success, so a failure leaves
// `out` as it was. File system errors become a false return; other exceptions pass to the caller,
// and the requests are withdrawn on that way too.
bool loadReplacementPack(const fs::path& path, const std::string& zipBasePath, uint32_t layerIndex,
                         ReplacementPack& out, const PreloadSink& onPreload) {
    ReplacementPack pack;
    // Requests made read the file system of `pack`: a failure withdraws them before it goes.
    struct Withdraw {
        const PreloadSink& sink;
        // Stays false until a request is made, so a pack that fails before that withdraws nothing.
        bool requested = false;
        ~Withdraw() {
            if (requested && sink.withdraw) sink.withdraw();
        }
    } withdraw{onPreload};
    std::function<void(const std::string&)> onRequested;
    // Without a request function in the sink, the callback stays empty and nothing is preloaded.
    if (onPreload.request) {
        onRequested = [&](const std::string& requestedPath) {
            // Set before the request is handed over, so that an exception from the sink still
            // leads to a withdrawal.
            withdraw.requested = true;
            onPreload.request(*pack.fileSystem, requestedPath);
        };
    }
    try {
        if (!openFileSystem(path, zipBasePath, pack)) {
            return false;
        }
        loadDatabase(pack, layerIndex, onRequested);
        loadLowMipCache(pack);
        // Files that the user adds to a loaded folder are found from now on.
        if (auto* directory = dynamic_cast<FileSystemDirectory*>(pack.fileSystem.get())) directory->dropFolderIndex();
    } catch (const fs::filesystem_error& e) {
        fprintf(stderr, "Failed to load texture pack %s: %s\n", path.string().c_str(),
                e.what());
        return false;
    }
    out = std::move(pack);
    // The requests read a file system that `out` now owns, so they may go on.
    withdraw.requested = false;
    return true;
}

} // namespace QELD
