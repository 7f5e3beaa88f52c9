/*
 * Keeps a process-wide map of textures that several references can share by key. Set only
 * registers a use; the loader runs at the first Get, and its result, good or bad, stays in the
 * entry for later calls. Releasing cached textures unloads entries but leaves them and their users
 * in place, so the next Get loads again.
 */
#include "texture_cache.h"

#include <docui/core.h>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace docui {

namespace {
struct Entry {
    std::string source;
    // Kept after the first load, so that the texture can be made again once it has been released.
    detail::TextureLoader loader;
    enum class State : uint8_t { Unloaded, Loaded, Failed } state = State::Unloaded;
    TextureHandle handle = 0;
    Vector2i dimensions;
    int users = 0;
};

struct Cache {
    std::mutex mutex; // guards entries; loaders and releases run under it
    std::unordered_map<std::string, Entry> entries;
};

Cache& GetCache() {
    static Cache cache;
    return cache;
}

// Also turns a failed entry back to unloaded, which gives it another try at the next Get.
void Unload(Entry& entry) {
    if (entry.state == Entry::State::Loaded)
        if (RenderInterface* render = GetRenderInterface()) render->ReleaseTexture(entry.handle);
    entry.state = Entry::State::Unloaded;
    entry.handle = 0;
    entry.dimensions = {};
}
} // namespace

void detail::TextureReference::Set(const std::string& source, const std::string& key, TextureLoader loader) {
    if (key == key_) return;
    // Runs before the lock is taken, because Reset locks the same mutex, which is not recursive.
    Reset();
    Cache& cache = GetCache();
    std::lock_guard lock(cache.mutex);
    Entry& entry = cache.entries[key];
    // Only the first user supplies the source and loader; for an existing entry the ones passed in
    // are dropped.
    if (entry.users++ == 0) {
        entry.source = source;
        entry.loader = std::move(loader);
    }
    key_ = key;
}

void detail::TextureReference::Reset() {
    if (key_.empty()) return;
    Cache& cache = GetCache();
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.entries.find(key_); it != cache.entries.end() && --it->second.users <= 0) {
        Unload(it->second);
        cache.entries.erase(it);
    }
    key_.clear();
}

bool detail::TextureReference::Get(TextureHandle& handle, Vector2i& dimensions, std::string* error) {
    handle = 0;
    dimensions = {};
    if (key_.empty()) return false;
    Cache& cache = GetCache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.entries.find(key_);
    if (it == cache.entries.end()) return false;
    Entry& entry = it->second;
    if (entry.state == Entry::State::Unloaded) {
        std::string message;
        TextureHandle made = 0;
        Vector2i size;
        // Runs with the cache locked, so a loader must not use a TextureReference or release
        // cached textures, or it would deadlock.
        if (entry.loader && entry.loader(made, size, message)) {
            entry.state = Entry::State::Loaded;
            entry.handle = made;
            entry.dimensions = size;
        } else {
            entry.state = Entry::State::Failed;
            if (error) *error = message.empty() ? "no texture for \"" + entry.source + "\"" : message;
        }
    }
    if (entry.state != Entry::State::Loaded) return false;
    handle = entry.handle;
    dimensions = entry.dimensions;
    return true;
}

void detail::ReleaseCachedTextures() {
    Cache& cache = GetCache();
    std::lock_guard lock(cache.mutex);
    // Entries are not erased, since live references still find them by key and count on their user
    // numbers.
    for (auto& [key, entry] : cache.entries) Unload(entry);
}

bool detail::ReleaseCachedTextures(const std::string& source) {
    Cache& cache = GetCache();
    std::lock_guard lock(cache.mutex);
    bool any = false;
    for (auto& [key, entry] : cache.entries)
        if (entry.source == source) {
            Unload(entry);
            any = true;
        }
    return any;
}

} // namespace docui
