/*
 * Stores textures in numbered slots, with one array per property, all indexed by the slot, and a
 * map from hash to slot. Adding fills a free slot or grows every array; replacing attaches another
 * texture to a slot; using reports which of the two to draw and moves the slot to the front of the
 * use order. Eviction walks that order from the back and returns slots for reuse. There is no
 * locking here, so callers must serialise access.
 */
#include <qeld/textures/texture_table.h>

#include <algorithm>

namespace QELD {

// The texture must not be null. If the hash is already present, the map moves on to the new slot
// and the old slot stays until it is evicted.
void TextureTable::add(uint64_t hash, uint64_t creationFrame, std::unique_ptr<Texture> texture) {
    uint32_t n;
    if (freeSlots.empty()) {
        n = uint32_t(textures.size());
        textures.emplace_back();
        textureSizes.push_back({0.0f, 0.0f, 0.0f});
        replacements.push_back(nullptr);
        replacementSizes.push_back({0.0f, 0.0f, 0.0f});
        shiftedByHalf.resize(n + 1);
        pooled.resize(n + 1);
        scales.push_back({1.0f, 1.0f});
        hashes.push_back(0);
        versions.push_back(0);
        creationFrames.push_back(0);
        useOrder.resize(n + 1);
    } else {
        // A recycled slot already has its place in every array, so only the values are set again
        // below.
        n = freeSlots.back();
        freeSlots.pop_back();
    }
    hashToSlot[hash] = n;
    // Read before the next statement moves the texture away.
    textureSizes[n] = {float(texture->width), float(texture->height), 1.0f};
    textures[n] = std::move(texture);
    replacements[n] = nullptr;
    shiftedByHalf.set(n, false);
    pooled.set(n, false);
    scales[n] = {1.0f, 1.0f};
    hashes[n] = hash;
    // Continues from the slot's earlier use instead of restarting, so a reader that remembers the
    // version notices that the slot holds something else.
    versions[n]++;
    creationFrames[n] = creationFrame;
    changeCount++;
    useOrder.pushFront(n, creationFrame);
}

// The slot keeps a plain pointer and does not own the replacement; pooled ones are reference
// counted in the replacement map. An unknown hash is ignored, as when the texture was evicted
// before its replacement arrived.
void TextureTable::replace(uint64_t hash, Texture* replacement, bool shifted, bool isPooled) {
    const auto found = hashToSlot.find(hash);
    if (found == hashToSlot.end()) return;
    const uint32_t i = found->second;
    // Setting the same replacement again must not touch the reference count or the version, so
    // only the shift is updated.
    if (replacements[i] == replacement) {
        shiftedByHalf.set(i, shifted);
        return;
    }
    if (pooled.get(i) && replacements[i] != nullptr) replacementMap.decrementReference(replacements[i]);
    const Texture& texture = *textures[i];
    // The ratio of replacement to original size for each axis: 128 by 64 in place of 32 by 32
    // gives 4 and 2.
    scales[i] = {float(replacement->width) / float(texture.width), float(replacement->height) / float(texture.height)};
    replacements[i] = replacement;
    shiftedByHalf.set(i, shifted);
    pooled.set(i, isPooled);
    replacementSizes[i] = {float(replacement->width), float(replacement->height), float(replacement->mipmaps)};
    versions[i]++;
    changeCount++;
    if (isPooled) replacementMap.incrementReference(replacement);
}

// Fills out and marks the slot as used. On a miss the slot is 0 and out.size keeps its former
// value, so only the returned value tells a miss from slot 0.
bool TextureTable::use(uint64_t hash, uint64_t frame, TextureUse& out) {
    out.scale = {1.0f, 1.0f};
    out.hasMipmaps = false;
    out.shiftedByHalf = false;
    const auto found = hashToSlot.find(hash);
    if (found == hashToSlot.end()) {
        out.slot = 0;
        out.hasReplacement = false;
        return false;
    }
    const uint32_t i = found->second;
    out.slot = i;
    const Texture* replacement = replacements[i];
    // With replacements switched off the pointer stays in place, and the original's size and a
    // scale of 1 are reported, so switching back needs no reload.
    if (replacementsEnabled.load(std::memory_order_relaxed) && replacement != nullptr) {
        out.hasReplacement = true;
        out.scale = scales[i];
        out.size = replacementSizes[i];
        out.hasMipmaps = replacement->mipmaps > 1;
        out.shiftedByHalf = shiftedByHalf.get(i);
    } else {
        out.hasReplacement = false;
        out.size = textureSizes[i];
    }
    if (useOrder.contains(i)) {
        // The last use never goes backwards, even if a caller passes an older frame.
        useOrder.frame(i) = std::max(frame, useOrder.frame(i));
        useOrder.moveToFront(i);
    } else {
        useOrder.pushFront(i, frame);
    }
    return true;
}

// Gives back the pool reference while the pointer is still known, then clears it. The version is
// left to the caller.
void TextureTable::releaseReplacement(uint32_t i) {
    if (pooled.get(i) && replacements[i] != nullptr) replacementMap.decrementReference(replacements[i]);
    replacements[i] = nullptr;
    shiftedByHalf.set(i, false);
    pooled.set(i, false);
}

// A texture may stay unused for as long as it was in use, but at least 8 and at most 128 frames.
// Created at frame 100 and last used at 110, it goes at frame 120; last used at 100, it goes at
// 108.
bool TextureTable::evict(uint64_t currentFrame, std::vector<uint64_t>& evictedHashes) {
    evictedHashes.clear();
    for (uint32_t i = useOrder.back(); i != UseOrder::None;) {
        // Fetched before the slot may be removed from the order, since removal would lose its
        // neighbour.
        const uint32_t towardsFront = useOrder.towardsFront(i);
        const uint64_t lastUse = useOrder.frame(i);
        const uint64_t age = lastUse - creationFrames[i];
        const uint64_t threshold = std::clamp<uint64_t>(age, 8, 128);
        // The first test keeps the unsigned subtraction from wrapping when the last use lies ahead
        // of the current frame.
        if (currentFrame >= lastUse && currentFrame - lastUse >= threshold) {
            // Moved rather than destroyed, because the texture may still be in use;
            // TextureCache::decrementLock frees the list.
            deleteList.push_back(std::move(textures[i]));
            scales[i] = {1.0f, 1.0f};
            const uint64_t hash = hashes[i];
            hashes[i] = 0;
            creationFrames[i] = 0;
            freeSlots.push_back(i);
            useOrder.remove(i);
            // A hash added again since lives in another slot, which keeps it.
            const auto mapped = hashToSlot.find(hash);
            if (mapped != hashToSlot.end() && mapped->second == i) hashToSlot.erase(mapped);
            evictedHashes.push_back(hash);
            releaseReplacement(i);
        } else if (lastUse == currentFrame) {
            // Slots nearer the front were used more recently, so the walk can end here. A slot
            // that is merely too young does not end it, as thresholds differ between slots.
            break;
        }
        i = towardsFront;
    }
    return !evictedHashes.empty();
}

// Slots that had a replacement get a new version, while the change count rises once for the whole
// call. Scales may stay as they are, since use ignores them without a replacement.
void TextureTable::clearReplacements() {
    for (uint32_t i = 0; i < replacements.size(); i++) {
        if (replacements[i] == nullptr) continue;
        releaseReplacement(i);
        versions[i]++;
    }
    changeCount++;
}

} // namespace QELD
