#include "qeld/textures/texture_cache.h"
#include <cstdio>

namespace QELD {

bool TextureCache::loadReplacementDirectories(const std::vector<ReplacementDirectory>& directories) {
    std::vector<ReplacementPack> packs;
    std::vector<ReplacementDirectory> loaded;
    std::set<uint64_t> hashes;
    bool allLoaded = true;
    for (const ReplacementDirectory& directory : directories) {
        ReplacementPack pack;
        bool opened = false;
        try {
            opened = loadReplacementPack(directory.dirOrZipPath, std::string(), uint32_t(packs.size()), pack);
        } catch (const std::filesystem::filesystem_error& error) {
            fprintf(stderr, "QELD: the texture pack \"%s\" could not be read: %s\n",
                    directory.dirOrZipPath.string().c_str(), error.what());
        }
        if (!opened) {
            allLoaded = false;
            continue;
        }
        for (const auto& entry : pack.layerMap) hashes.insert(entry.first);
        packs.push_back(std::move(pack));
        loaded.push_back(directory);
    }
    std::lock_guard lock(packMutex_);
    packs_ = std::move(packs);
    directories_ = std::move(loaded);
    replacedHashes_ = std::move(hashes);
    return allLoaded;
}

void TextureCache::clearReplacementDirectories() {
    std::lock_guard lock(packMutex_);
    packs_.clear();
    directories_.clear();
    replacedHashes_.clear();
}

std::vector<ReplacementDirectory> TextureCache::loadedDirectories() {
    std::lock_guard lock(packMutex_);
    return directories_;
}

bool TextureCache::hasReplacement(uint64_t hash) {
    std::lock_guard lock(packMutex_);
    return replacedHashes_.count(hash) != 0;
}

} // namespace QELD
