// The inspector's editing of the loaded folder's database, and the cache's statistics. Each
// operation holds the loading lock, then the table lock.
#include <qeld/textures/texture_cache.h>

#include <qeld/textures/database_file.h>

#include <cstdio>

namespace QELD {

// Needs exactly one loaded directory, as otherwise it would be unclear which database to write.
// Both locks are held while the file is written, so lookups wait for the disk.
bool TextureCache::saveReplacementDatabase() {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    const ReplacementMap& map = textureTable.replacementMap;
    if (!map.singleDirectory || map.replacementDirectories.size() != 1) return false;
    return replaceDatabaseFile(map.replacementDirectories[0].dirOrZipPath,
                               [&](std::ostream& out) { return map.saveDatabase(out); });
}

// Shared path of the two default setters. The callback runs with both locks held, so it should do
// no more than edit the configuration it is given.
void TextureCache::changeDefaults(const std::function<void(ReplacementConfiguration&)>& change) {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    ReplacementMap& map = textureTable.replacementMap;
    if (!map.singleDirectory) return;
    change(map.database.configuration);
    if (map.layerHashMaps.empty()) return;
    // The operation and shift stored in the layer's entries are derived from the configuration.
    // They are resolved again before the textures are matched, because matching copies the
    // entries. Layer 0 is the only one concerned when a single directory is loaded.
    map.database.resolveOperations(map.layerHashMaps[0]);
    map.database.resolveShifts(map.layerHashMaps[0]);
    // The queue is cleared since its copies carry the old defaults, and 0 matches all textures
    // again.
    checkReplacements(true, 0);
}

void TextureCache::setReplacementDefaultShift(ReplacementShift shift) {
    changeDefaults([&](ReplacementConfiguration& configuration) { configuration.defaultShift = shift; });
}

void TextureCache::setReplacementDefaultOperation(ReplacementOperation operation) {
    changeDefaults([&](ReplacementConfiguration& configuration) { configuration.defaultOperation = operation; });
}

// Reads, edits and stores one database entry under a single hold of the locks, so no other edit
// can slip in between. The callback works on a copy.
void TextureCache::changeReplacement(uint64_t hash, const std::function<void(ReplacementTexture&)>& change) {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    if (!textureTable.replacementMap.singleDirectory) return;
    ReplacementTexture texture = textureTable.replacementMap.database.findTexture(hash);
    // An entry without this hash means that the database does not know the texture, so no new
    // entry is made.
    if (texture.hashes.qeld.empty()) return;
    change(texture);
    updateReplacementLocked(hash, texture);
}

void TextureCache::setReplacementShift(uint64_t hash, ReplacementShift shift) {
    changeReplacement(hash, [&](ReplacementTexture& texture) { texture.shift = shift; });
}

void TextureCache::setReplacementOperation(uint64_t hash, ReplacementOperation operation) {
    changeReplacement(hash, [&](ReplacementTexture& texture) { texture.operation = operation; });
}

// Stores the given entry whole, and unlike changeReplacement does not require the hash to be in
// the database already.
void TextureCache::updateReplacement(uint64_t hash, const ReplacementTexture& texture) {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    if (!textureTable.replacementMap.singleDirectory) return;
    updateReplacementLocked(hash, texture);
}

// The caller must already hold the loading and table locks. The database is updated first and then
// the loaded layer's entry, so that a save and the running picture agree.
void TextureCache::updateReplacementLocked(uint64_t hash, const ReplacementTexture& texture) {
    ReplacementMap& map = textureTable.replacementMap;
    map.database.addTexture(texture);
    if (map.layerHashMaps.empty()) return;
    // A texture with a database entry but no entry in the layer has nothing to show, so the edit
    // stays in the database and nothing is queued.
    const auto it = map.layerHashMaps[0].find(hash);
    if (it == map.layerHashMaps[0].end()) return;
    ReplacementResolvedPath& entry = it->second;
    // The declared values keep what the entry itself says, while the resolved ones below are what
    // is applied. Both are stored so that a later change of defaults can be resolved from the
    // declared values.
    entry.declaredOperation = texture.operation;
    entry.declaredShift = texture.shift;
    entry.operation = map.database.resolveOperation(entry.relativePath, texture.operation);
    entry.shift = map.database.resolveShift(entry.relativePath, texture.shift);
    // Only this hash is matched again. The queue is kept because pending matches of other textures
    // are still valid.
    checkReplacements(false, hash);
}

void TextureCache::removeUnusedReplacements() {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    if (!textureTable.replacementMap.singleDirectory) return;
    textureTable.replacementMap.removeUnusedEntriesFromDatabase();
}

// Gives null for an index out of range and for a slot emptied by eviction. The locks end with the
// call, so a caller that keeps the pointer should hold incrementLock: an evicted texture is
// destroyed when the counter falls to zero.
const Texture* TextureCache::getTexture(uint32_t index) {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    return index < textureTable.textures.size() ? textureTable.textures[index].get() : nullptr;
}

// The list is overwritten with the hashes evicted now. They should be passed to
// TextureHashSets::forgetHashes; otherwise those textures still count as seen and are looked up in
// vain instead of being uploaded again.
bool TextureCache::evictTextures(uint64_t frame, std::vector<uint64_t>& evictedHashes) {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    return textureTable.evict(frame, evictedHashes);
}

// The three figures are read under one hold of the locks, so they belong to the same moment.
TextureCache::MemoryStats TextureCache::getMemoryStats() {
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    const ReplacementMap& map = textureTable.replacementMap;
    return {map.usedBytes, map.cachedBytes, map.cachedLimitBytes};
}

// One MB counts as 1048576 bytes here, so 1572864 bytes print as 1.5 MB. Even three 64-bit maximum
// values take about 120 characters, which fits the buffer.
std::string TextureCache::formatMemoryStats(const MemoryStats& stats) {
    constexpr double kMiB = 1024.0 * 1024.0;
    char text[160];
    snprintf(text, sizeof(text), "Texture Pool Used: %.1f MB\nTexture Pool Cached: %.1f MB\nTexture Pool Limit: %.1f MB\n",
             double(stats.used) / kMiB, double(stats.cached) / kMiB, double(stats.limit) / kMiB);
    return text;
}

// Takes microseconds and prints milliseconds with six decimals: 2500 gives 2.500000ms.
std::string TextureCache::formatAverageStreamTime(uint64_t microseconds) {
    char text[64];
    snprintf(text, sizeof(text), "Average Texture Stream: %fms\n", double(microseconds) / 1000.0);
    return text;
}

} // namespace QELD
