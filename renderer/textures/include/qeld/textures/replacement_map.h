#pragma once
// Which replacement images are loaded: the records, the pool of streamed images with its
// reference counts, byte counters and eviction, the low-mip placeholders and the layers.
// The texture table's lock guards all of it; the upload thread also reads it under the loading lock.
#include <qeld/textures/file_system.h>
#include <qeld/textures/replacement_database.h>
#include <qeld/textures/texture.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace QELD {

/// One texture pack to load: its folder or archive, the mod it belongs to, and the folder inside
/// an archive that holds the pack (empty: the archive's root; ignored for a folder).
struct ReplacementDirectory {
    std::filesystem::path dirOrZipPath;
    std::string modId;
    std::string zipBasePath{}; // initialised, so that entries may leave it out
};

class ReplacementMap {
public:
    struct LoadedTexture {
        uint32_t layerIndex = 0;
        std::string relativePath;
        std::unique_ptr<Texture> texture;
        uint32_t references = 0; // pooled textures only
        std::optional<std::list<Texture*>::iterator> listPosition;
    };
    struct LowMipPlaceholder {
        std::unique_ptr<Texture> texture;
        uint8_t used = 0;
    };

    /// XXH3-64 of the layer index (four little-endian bytes) followed by the path.
    static uint64_t key(uint32_t layerIndex, const std::string& relativePath);

    /// Stores a record; a pooled one goes to the front of `unreferencedList` and counts in
    /// `cachedBytes`. On a key already loaded the existing texture stays and the new one goes to
    /// `deleteList`. Returns the texture the record holds.
    Texture* addLoadedTexture(std::unique_ptr<Texture>&& texture, uint32_t layerIndex, const std::string& relativePath,
                              bool pooled, std::vector<std::unique_ptr<Texture>>& deleteList);
    /// The loaded texture of a path, or null.
    Texture* getFromRelativePath(uint32_t layerIndex, const std::string& relativePath) const;
    /// True when the texture is a pooled record's.
    bool isPooled(const Texture* texture) const { return pooledRecords.count(texture) != 0; }
    /// Counts a slot's reference on a pooled texture (nothing for others).
    void incrementReference(const Texture* texture);
    void decrementReference(const Texture* texture);
    /// Moves unreferenced pooled textures, least recently released first, to `deleteList` while
    /// `cachedBytes` is above `cachedLimitBytes`.
    void evict(std::vector<std::unique_ptr<Texture>>& deleteList);
    /// Moves every texture to `deleteList` and empties the records and the layers.
    void clear(std::vector<std::unique_ptr<Texture>>& deleteList);
    /// Writes `database` as JSON (indent 4, a final newline) and flushes; false on a JSON error
    /// (one line on stderr) or a bad stream.
    bool saveDatabase(std::ostream& out) const;
    /// Keeps the database records that name a path or whose hash layer 0 answers with a file.
    void removeUnusedEntriesFromDatabase();

    std::unordered_map<uint64_t, LoadedTexture> loadedTextures;
    std::unordered_map<const Texture*, LoadedTexture*> pooledRecords;
    std::list<Texture*> unreferencedList; // front: released most recently
    std::vector<uint32_t> hashVersions;   // ascending
    std::unordered_map<std::string, LowMipPlaceholder> lowMipTextures;
    std::vector<std::unique_ptr<FileSystem>> fileSystems;
    std::vector<ReplacementLayerMap> layerHashMaps;
    std::vector<uint32_t> layerHashVersions;
    std::vector<std::set<std::string>> layerRequestedPaths;
    std::vector<std::multimap<std::string, ReplacementResolvedPath>> layerPendingStreams;
    std::vector<ReplacementDirectory> replacementDirectories;
    uint64_t usedBytes = 0;
    uint64_t cachedBytes = 0;
    uint64_t cachedLimitBytes = 0;
    ReplacementDatabase database;
    bool singleDirectory = false;
};

} // namespace QELD
