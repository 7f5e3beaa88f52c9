/*
 * Owns render targets, found by the hash of their key, and caches the framebuffers made over them.
 * get() reuses or creates a target and marks it with the current `stamp`; releaseUnused() compares
 * these marks, moves old targets to `spares` and destroys them. Framebuffer entries hold plain
 * pointers to targets, so a target has to leave the TargetFramebufferCache before it is destroyed,
 * as freeSpares() ensures. Callers get borrowed pointers and must not delete them.
 */
#include "qeld/fb/render_target_manager.h"

#include <xxhash.h>

#include <algorithm>

namespace QELD {

// Hashes the raw bytes, any padding included, so keys meant to be equal must agree in each byte.
uint64_t RenderTargetKey::hash() const { return XXH3_64bits(this, sizeof(*this)); }

RenderTarget* RenderTargetManager::get(const RenderTargetKey& key, bool ignoreOverrides) {
    const uint64_t h = key.hash();
    // Noted before the overrides are consulted, so the last key is known even when an override
    // answers the call.
    if (key.usage == RenderTarget::Color) lastColorKeys_[key.address] = h;
    if (!ignoreOverrides) {
        auto found = overrides.find(h);
        if (found != overrides.end()) return found->second;
    }
    // A new key first gets a null slot, which is filled before the return; the loops over
    // `targets` rely on that and follow the pointers unchecked.
    std::unique_ptr<RenderTarget>& slot = targets[h];
    if (slot == nullptr) {
        auto spare = spares.find(h);
        if (spare != spares.end()) {
            // Moving the spare out and erasing its entry keeps a key from being in both maps.
            slot = std::move(spare->second.target);
            spares.erase(spare);
        } else {
            slot = std::make_unique<RenderTarget>(key.address, key.usage, multisampling, usesHDR != 0);
        }
    }
    slot->useStamp = stamp;
    return slot.get();
}

// Only looks: it creates nothing, sets no stamp and ignores overrides. An empty target counts as
// absent.
RenderTarget* RenderTargetManager::find(const RenderTargetKey& key) const {
    auto found = targets.find(key.hash());
    if (found == targets.end() || found->second == nullptr || found->second->isEmpty()) return nullptr;
    return found->second.get();
}

void RenderTargetManager::destroyAll() {
    targets.clear();
    spares.clear();
}

// Takes each target at these addresses, whatever its usage. Only the unique_ptr moves, so the
// RenderTarget stays where it is and framebuffer entries can still point to it. The parameter
// `stamp` hides the member of that name.
void RenderTargetManager::retire(const std::vector<uint32_t>& addresses, uint64_t stamp) {
    for (auto it = targets.begin(); it != targets.end();) {
        if (std::find(addresses.begin(), addresses.end(), it->second->address) == addresses.end()) {
            ++it;
            continue;
        }
        spares[it->first] = Spare{std::move(it->second), stamp};
        it = targets.erase(it);
    }
}

void RenderTargetManager::freeSpares(uint64_t now, uint64_t maxAge, TargetFramebufferCache& cache) {
    for (auto it = spares.begin(); it != spares.end();) {
        // With now = 100 and maxAge = 10, a spare stamped 91 stays and one stamped 90 goes. The
        // subtraction is unsigned, so a stamp must not lie after `now`.
        if (now - it->second.stamp < maxAge) {
            ++it;
            continue;
        }
        // Has to precede the erase: entries are matched by pointer, and a later target could be
        // allocated at the same place.
        cache.removeTarget(it->second.target.get());
        it = spares.erase(it);
    }
}

// Targets that share an address are kept or released together, so one recent use keeps them all.
void RenderTargetManager::releaseUnused(uint64_t maxAge, TargetFramebufferCache& cache) {
    thread_local std::unordered_map<uint32_t, uint64_t> lastUse;
    lastUse.clear();
    for (const auto& [hash, target] : targets) {
        uint64_t& last = lastUse[target->address];
        last = std::max(last, target->useStamp);
    }
    for (const auto& [address, last] : lastUse) {
        // Retired with the last use as its stamp, so freeSpares() below computes the same age and
        // destroys the targets in this very call. With stamp 100, maxAge 30 and a last use at 70,
        // the age is 30 both times.
        if (stamp - last >= maxAge) retire({address}, last);
    }
    freeSpares(stamp, maxAge, cache);
}

// Answers for the colour key last passed to get() at this address. That note can outlive its
// target, hence the second lookup.
RenderTarget* RenderTargetManager::findColorTarget(uint32_t address) {
    auto key = lastColorKeys_.find(address);
    if (key == lastColorKeys_.end()) return nullptr;
    auto found = targets.find(key->second);
    if (found == targets.end() || found->second->isEmpty()) return nullptr;
    return found->second.get();
}

TargetFramebuffer& TargetFramebufferCache::get(const TargetFramebufferKey& key, RenderTarget* color,
                                               RenderTarget* depth) {
    TargetFramebuffer& entry = entries_[XXH3_64bits(&key, sizeof(key))];
    const bool empty = entry.colorTarget == nullptr && entry.depthTarget == nullptr;
    // An entry over textures that were re-made since would bind destroyed textures.
    const bool stale = entry.colorTarget != color || entry.depthTarget != depth ||
                       (color != nullptr && entry.colorRevision != color->textureRevision) ||
                       (depth != nullptr && entry.depthRevision != depth->textureRevision);
    if (empty || stale) fill(entry, key, color, depth);
    return entry;
}

// Targets and revisions are recorded even without a device, so get() then treats the entry as
// current although it has no framebuffers.
void TargetFramebufferCache::fill(TargetFramebuffer& entry, const TargetFramebufferKey& key, RenderTarget* color,
                                  RenderTarget* depth) {
    entry.depthReadFramebuffer.reset();
    entry.framebuffer.reset();
    entry.key = key;
    entry.colorTarget = color;
    entry.depthTarget = depth;
    entry.colorRevision = color != nullptr ? color->textureRevision : 0;
    entry.depthRevision = depth != nullptr ? depth->textureRevision : 0;
    if (device_ == nullptr) return;
    vlarn::RenderFramebufferDescription description;
    const vlarn::RenderTexture* colour = color != nullptr ? color->texture.get() : nullptr;
    if (colour != nullptr) {
        // Points at a local variable, which has to live through both createFramebuffer() calls.
        description.colorAttachments = &colour;
        description.colorAttachmentsCount = 1;
    }
    description.depthAttachment = depth != nullptr ? depth->texture.get() : nullptr;
    entry.framebuffer = device_->createFramebuffer(description);
    if (description.depthAttachment != nullptr) {
        // The description is used again with read-only depth. Without a depth texture, this second
        // framebuffer stays null.
        description.depthAttachmentReadOnly = true;
        entry.depthReadFramebuffer = device_->createFramebuffer(description);
    }
}

void TargetFramebufferCache::removeTarget(const RenderTarget* target) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.colorTarget == target || it->second.depthTarget == target) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Searches all targets, since get() notes last keys for colour only; of several matches, the first
// one met is returned.
RenderTarget* RenderTargetManager::findDepthTarget(uint32_t address) {
    for (const auto& [key, target] : targets) {
        if (target->address == address && target->usage == RenderTarget::Depth && !target->isEmpty()) {
            return target.get();
        }
    }
    return nullptr;
}

} // namespace QELD
