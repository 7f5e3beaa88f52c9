#pragma once
// The texture cache's slots, found by texture hash: each with the game's texture, its replacement
// and when it was last used; old slots are freed by age. The caller holds the table lock.
#include <qeld/textures/replacement_map.h>
#include <qeld/textures/texture.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace QELD {

/// What a draw learns of a slot.
struct TextureUse {
    uint32_t slot = 0;
    std::array<float, 2> scale = {1.0f, 1.0f};
    std::array<float, 3> size = {0.0f, 0.0f, 0.0f};
    bool hasReplacement = false;
    bool hasMipmaps = false;
    bool shiftedByHalf = false;
};

/// Bits in 32-bit words.
class SlotBits {
public:
    bool get(uint32_t i) const { return (words_[i / 32] >> (i % 32)) & 1u; }
    void set(uint32_t i, bool value) {
        if (value) words_[i / 32] |= 1u << (i % 32);
        else words_[i / 32] &= ~(1u << (i % 32));
    }
    void resize(uint32_t count) { words_.resize((count + 31) / 32, 0); }

private:
    std::vector<uint32_t> words_;
};

/// Slots from the most to the least recently used, each with its last frame, linked through
/// per-slot indexes: moving a slot to the front touches a few words and makes nothing.
class UseOrder {
public:
    static constexpr uint32_t None = UINT32_MAX;

    void resize(uint32_t slotCount) {
        frames_.resize(slotCount, 0);
        previous_.resize(slotCount, None);
        next_.resize(slotCount, None);
        linked_.resize(slotCount, 0);
    }
    bool contains(uint32_t slot) const { return linked_[slot] != 0; }
    uint64_t& frame(uint32_t slot) { return frames_[slot]; }
    /// The least recently used slot, or None.
    uint32_t back() const { return back_; }
    /// The slot used next more recently, or None.
    uint32_t towardsFront(uint32_t slot) const { return previous_[slot]; }
    void pushFront(uint32_t slot, uint64_t frame) {
        frames_[slot] = frame;
        linked_[slot] = 1;
        previous_[slot] = None;
        next_[slot] = front_;
        if (front_ != None) previous_[front_] = slot;
        front_ = slot;
        if (back_ == None) back_ = slot;
    }
    void remove(uint32_t slot) {
        const uint32_t before = previous_[slot], after = next_[slot];
        (before != None ? next_[before] : front_) = after;
        (after != None ? previous_[after] : back_) = before;
        linked_[slot] = 0;
    }
    void moveToFront(uint32_t slot) {
        if (front_ == slot) return;
        const uint64_t frame = frames_[slot];
        remove(slot);
        pushFront(slot, frame);
    }

private:
    std::vector<uint64_t> frames_;
    std::vector<uint32_t> previous_; // towards the front
    std::vector<uint32_t> next_;     // towards the back
    std::vector<uint8_t> linked_;
    uint32_t front_ = None;
    uint32_t back_ = None;
};

class TextureTable {
public:

    /// Puts the texture in a slot: the most recently freed one (its version + 1), else a new one.
    void add(uint64_t hash, uint64_t creationFrame, std::unique_ptr<Texture> texture);
    /// Sets the slot's replacement; the same replacement again changes only the shift bit. A
    /// pooled replacement counts a reference while the slot holds it. Nothing without a slot.
    void replace(uint64_t hash, Texture* replacement, bool shiftedByHalf, bool pooled);
    /// Marks the use in `frame` and describes the slot; false (slot 0) without one. Allocates nothing.
    bool use(uint64_t hash, uint64_t frame, TextureUse& out);
    /// Frees the slots unused for their age (last use - creation, within 8..128 frames) and
    /// lists their hashes; true when any was freed.
    bool evict(uint64_t currentFrame, std::vector<uint64_t>& evictedHashes);
    /// Every slot loses its replacement (version + 1); `changeCount` + 1.
    void clearReplacements();

    std::unordered_map<uint64_t, uint32_t> hashToSlot;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::array<float, 3>> textureSizes;
    std::vector<Texture*> replacements; // owned by the replacement map
    std::vector<std::array<float, 3>> replacementSizes;
    SlotBits shiftedByHalf;
    SlotBits pooled;
    std::vector<std::array<float, 2>> scales;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> versions;
    std::vector<uint64_t> creationFrames;
    uint32_t changeCount = 0;
    UseOrder useOrder;
    std::vector<std::unique_ptr<Texture>> deleteList;
    ReplacementMap replacementMap;
    /// Cleared by the F4 key: lookups then report no replacement.
    std::atomic<bool> replacementsEnabled{true};

private:
    void releaseReplacement(uint32_t slot);
};

} // namespace QELD
