/*
 * Holds the textures of the loaded packs under a hash of layer and path and decides which of them
 * can be given up. A pooled texture is either referenced or in the list of unreferenced ones;
 * evict takes from the old end of that list while cachedBytes is above the limit. usedBytes leaves
 * out pooled textures without a reference, cachedBytes includes them. Textures that leave the map
 * go to a delete list given by the caller and are not destroyed here. Nothing here locks, so
 * callers have to serialise access.
 */
#include <qeld/textures/replacement_map.h>

#include "xxh3_two_part.h"

#include <cstdio>
#include <ostream>

namespace QELD {

// The layer is hashed ahead of the path, so the same path in two layers gets two keys. Its bytes
// are written out lowest first, which keeps the key independent of the machine's byte order: layer
// 258 gives 2, 1, 0, 0.
uint64_t ReplacementMap::key(uint32_t layerIndex, const std::string& relativePath) {
    const uint8_t index[4] = {uint8_t(layerIndex), uint8_t(layerIndex >> 8), uint8_t(layerIndex >> 16),
                              uint8_t(layerIndex >> 24)};
    return xxh3TwoPart(index, sizeof(index), reinterpret_cast<const uint8_t*>(relativePath.data()),
                       relativePath.size());
}

// Returns the texture that the map holds for the path afterwards; a caller learns from comparing
// pointers whether its own was taken.
Texture* ReplacementMap::addLoadedTexture(std::unique_ptr<Texture>&& texture, uint32_t layerIndex,
                                          const std::string& relativePath, bool pooled,
                                          std::vector<std::unique_ptr<Texture>>& deleteList) {
    const auto [it, inserted] = loadedTextures.try_emplace(key(layerIndex, relativePath));
    LoadedTexture& record = it->second;
    if (!inserted) {
        // A slot may sample the texture already loaded: it stays, the newcomer waits to be freed.
        deleteList.push_back(std::move(texture));
        return record.texture.get();
    }
    record.layerIndex = layerIndex;
    record.relativePath = relativePath;
    record.texture = std::move(texture);
    // A pooled texture starts unreferenced and at the front, so it is the last candidate for
    // eviction. pooledRecords keeps the address of the record, so elements of loadedTextures must
    // not move when others are inserted.
    if (pooled) {
        unreferencedList.push_front(record.texture.get());
        record.listPosition = unreferencedList.begin();
        pooledRecords[record.texture.get()] = &record;
        cachedBytes += record.texture->memorySize;
    }
    return record.texture.get();
}

Texture* ReplacementMap::getFromRelativePath(uint32_t layerIndex, const std::string& relativePath) const {
    const auto it = loadedTextures.find(key(layerIndex, relativePath));
    return it != loadedTextures.end() ? it->second.texture.get() : nullptr;
}

// Textures that are not pooled, such as preloaded ones, are ignored. The first reference takes the
// texture off the list, which puts it out of evict's reach.
void ReplacementMap::incrementReference(const Texture* texture) {
    const auto it = pooledRecords.find(texture);
    if (it == pooledRecords.end()) return;
    LoadedTexture& record = *it->second;
    if (record.references == 0) {
        if (record.listPosition) unreferencedList.erase(*record.listPosition);
        record.listPosition.reset();
        usedBytes += texture->memorySize;
    }
    record.references++;
}

// A call without a matching reference does nothing, so the count cannot wrap below zero. The last
// release puts the texture at the front, so those unused for longest are evicted first.
void ReplacementMap::decrementReference(const Texture* texture) {
    const auto it = pooledRecords.find(texture);
    if (it == pooledRecords.end() || it->second->references == 0) return;
    LoadedTexture& record = *it->second;
    if (--record.references == 0) {
        unreferencedList.push_front(record.texture.get());
        record.listPosition = unreferencedList.begin();
        usedBytes -= texture->memorySize;
    }
}

// With a limit of 100, 130 cached and 20 and 15 at the back of the list, both go: 110 is still too
// much, 95 is not. If only referenced textures remain, the total may stay above the limit.
void ReplacementMap::evict(std::vector<std::unique_ptr<Texture>>& deleteList) {
    while (cachedBytes > cachedLimitBytes && !unreferencedList.empty()) {
        Texture* texture = unreferencedList.back();
        unreferencedList.pop_back();
        LoadedTexture& record = *pooledRecords.at(texture);
        if (record.layerIndex < layerRequestedPaths.size()) {
            // The path no longer counts as requested once its texture is gone.
            layerRequestedPaths[record.layerIndex].erase(record.relativePath);
        }
        cachedBytes -= texture->memorySize;
        pooledRecords.erase(texture);
        deleteList.push_back(std::move(record.texture));
        // Comes last, because `record` lives in the element that is erased here.
        loadedTextures.erase(key(record.layerIndex, record.relativePath));
    }
}

// Empties everything that belongs to a list of packs. `database` is left as it is; loading a
// single folder assigns it anew.
void ReplacementMap::clear(std::vector<std::unique_ptr<Texture>>& deleteList) {
    for (auto& [key, record] : loadedTextures) deleteList.push_back(std::move(record.texture));
    for (auto& [path, placeholder] : lowMipTextures) deleteList.push_back(std::move(placeholder.texture));
    loadedTextures.clear();
    pooledRecords.clear();
    unreferencedList.clear();
    lowMipTextures.clear();
    replacementDirectories.clear();
    hashVersions.clear();
    fileSystems.clear();
    layerHashMaps.clear();
    layerHashVersions.clear();
    layerRequestedPaths.clear();
    layerPendingStreams.clear();
    singleDirectory = false;
    usedBytes = 0;
    cachedBytes = 0;
}

// Dumping can throw, for instance on text that is not valid UTF-8. The flush comes before the
// check of the stream, so that a write error held back by buffering is seen too.
bool ReplacementMap::saveDatabase(std::ostream& out) const {
    try {
        out << database.toJson().dump(4) << '\n';
        out.flush();
    } catch (const nlohmann::json::exception& error) {
        fprintf(stderr, "JSON writing error: %s\n", error.what());
        return false;
    }
    return !out.fail();
}

// Keeps a record that names a path, or whose hash leads to a path in layer 0; the order of the
// kept records does not change.
void ReplacementMap::removeUnusedEntriesFromDatabase() {
    const ReplacementLayerMap* layer = layerHashMaps.empty() ? nullptr : &layerHashMaps[0];
    std::vector<ReplacementTexture> kept;
    for (ReplacementTexture& texture : database.textures) {
        bool used = !texture.path.empty();
        if (!used && layer != nullptr) {
            const auto it = layer->find(ReplacementDatabase::stringToHash(texture.hashes.qeld));
            used = it != layer->end() && !it->second.relativePath.empty();
        }
        if (used) kept.push_back(std::move(texture));
    }
    database.textures = std::move(kept);
    // Records have moved to other positions, so an index built before no longer fits.
    database.rebuildHashIndex();
}

} // namespace QELD
