/*
 * Gives texture cache tests a pack held in memory and a fixture that owns one cache on a fake
 * device. A test queues texture bytes with queue(), puts MemoryFileSystem layers and their entries
 * straight into the cache's replacement map, and then looks at slots through small query helpers.
 * Once installed, the file systems belong to the map, while the test keeps raw pointers to set
 * files and hooks and to read counters. Layers have to be installed before entries that name them
 * are added.
 */
#pragma once
// The texture cache on the recording backend: files in memory and a fixture with one cache.
#include "fake_render.h"
#include "pack_fixtures.h"

#include <qeld/shaderlib/shader_library.h>
#include <qeld/textures/texture_cache.h>

#include <velkor/platform/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace QELD::test {

using vlarn::RenderTextureLayout;

/// Files in memory; counts loads, and throws for paths it is told to.
class MemoryFileSystem : public FileSystem {
public:
    FileSystemIterator begin() override { return FileSystemIterator(nullptr); }
    FileSystemIterator end() override { return FileSystemIterator(nullptr); }
    bool load(const std::string& path, uint8_t* destination, uint64_t size, std::string* problem = nullptr) override {
        // Counted before the lookup, so a load that fails counts too.
        loads++;
        const auto it = files.find(path);
        // A file larger than the destination is refused, but a smaller one succeeds: 3 bytes into
        // a destination of 4 write 3, leave the last as it was and return true.
        if (it == files.end() || it->second.size() > size) {
            if (problem != nullptr) *problem = "not in memory";
            return false;
        }
        std::copy(it->second.begin(), it->second.end(), destination);
        return true;
    }
    /// The first bytes; `hugePath` starts as a 4x4 PNG does.
    bool loadFront(const std::string& path, uint8_t* destination, uint64_t count, std::string* problem) override {
        fronts++;
        Bytes head = test::pngHeaderOnly(4, 4);
        head.resize(256, 0x5A);
        const auto it = files.find(path);
        // `hugePath` is tested first, so it wins over an entry of the same name in `files`. Its
        // head is 256 bytes long, and asking for more fails.
        const Bytes* bytes = path == hugePath ? &head : it != files.end() ? &it->second : nullptr;
        if (bytes == nullptr || bytes->size() < count) {
            if (problem != nullptr) *problem = "not in memory";
            return false;
        }
        std::copy_n(bytes->begin(), size_t(count), destination);
        return true;
    }
    uint64_t getSize(const std::string& path) override {
        // The query is logged before the hook and before the throw, so one that ends in an
        // exception is in the log as well. The log's mutex is free again when `onSize` runs, so
        // the hook may block or read queries().
        log->add(path);
        if (onSize) onSize(path);
        if (path == throwingPath) throw std::runtime_error("unreadable");
        if (path == hugePath) return UINT64_MAX; // more than a byte vector can hold
        const auto it = files.find(path);
        return it != files.end() ? it->second.size() : 0;
    }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    std::string makeCanonical(const std::string& path) override { return path; }

    /// The paths whose size was asked, with the asking thread's name; it may outlive the files.
    struct QueryLog {
        void add(const std::string& path) {
            std::lock_guard lock(mutex);
            queries.push_back({path, velkor::platform::get_current_thread_name()});
        }
        std::vector<std::pair<std::string, std::string>> copy() {
            std::lock_guard lock(mutex);
            return queries;
        }
        std::mutex mutex;
        std::vector<std::pair<std::string, std::string>> queries;
    };
    std::vector<std::pair<std::string, std::string>> queries() { return log->copy(); }

    std::map<std::string, Bytes> files;
    std::string throwingPath, hugePath;
    /// Called as a size is asked for, before it is answered.
    std::function<void(const std::string&)> onSize;
    std::atomic<int> loads{0};
    std::atomic<int> fronts{0};
    // Shared, because the file system dies with the replacement map that owns it: a test that
    // copies this pointer first can still read the log afterwards.
    std::shared_ptr<QueryLog> log = std::make_shared<QueryLog>();
};

inline ReplacementResolvedPath entry(uint32_t layer, uint64_t hash, const std::string& path, ReplacementOperation operation,
                              ReplacementShift shift = ReplacementShift::None) {
    ReplacementResolvedPath e;
    e.layerIndex = layer;
    e.hash = hash;
    e.relativePath = path;
    e.operation = operation;
    e.shift = shift;
    return e;
}

class TextureCacheTest : public testing::Test {
protected:
    TextureCacheTest() {
        library.textureDecodePipeline = std::make_unique<test::FakePipeline>();
        library.textureDecodeLayout = std::make_unique<test::FakePipelineLayout>();
        cache = std::make_unique<TextureCache>(&direct, &copy, 1, &library);
    }
    ~TextureCacheTest() override {
        // Opened before the cache goes, so that fence waits held back by a test can end during its
        // teardown. The live counts are read after the reset, while `device`, a member, still
        // exists.
        device.fenceGate.open();
        cache.reset();
        EXPECT_EQ(device.live.textures, 0) << "textures leaked";
        EXPECT_EQ(device.live.buffers, 0) << "buffers leaked";
    }

    bool queue(uint64_t hash, uint32_t width, uint32_t height, const Bytes& bytes, bool decode, uint64_t frame = 1) {
        TileDescriptor tile;
        tile.fmt = 0;
        tile.siz = 2;
        // The row length in 8-byte units, rounded up, at two bytes a texel: width 4 gives (8 + 7)
        // / 8 = 1, width 5 gives (10 + 7) / 8 = 2.
        tile.line = uint16_t((width * 2 + 7) / 8);
        return cache->queueGPUUploadTMEM(hash, frame, bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()),
                                         width, height, 0, tile, decode);
    }
    /// Installs layers of the given hash versions over memory file systems.
    std::vector<MemoryFileSystem*> installLayers(const std::vector<uint32_t>& versions) {
        std::vector<MemoryFileSystem*> systems;
        cache->withTextureTable([&](TextureTable& table) {
            ReplacementMap& map = table.replacementMap;
            for (uint32_t version : versions) {
                auto fileSystem = std::make_unique<MemoryFileSystem>();
                systems.push_back(fileSystem.get());
                // These lists run in parallel, indexed by layer, so they have to grow together.
                // The raw pointer kept above stays good as the list grows, because the object
                // itself does not move.
                map.fileSystems.push_back(std::move(fileSystem));
                map.layerHashMaps.emplace_back();
                map.layerHashVersions.push_back(version);
                map.layerRequestedPaths.emplace_back();
                map.layerPendingStreams.emplace_back();
            }
            // The map also wants the distinct versions in rising order: layers of versions 3, 1, 3
            // give 1, 3.
            std::set<uint32_t> sorted(versions.begin(), versions.end());
            map.hashVersions.assign(sorted.begin(), sorted.end());
        });
        return systems;
    }
    // The layer must have been installed, because `layerIndex` goes unchecked into a vector. An
    // entry already under `layerHash` is replaced.
    void addEntry(const ReplacementResolvedPath& e, uint64_t layerHash) {
        cache->withTextureTable(
            [&](TextureTable& table) { table.replacementMap.layerHashMaps[e.layerIndex][layerHash] = e; });
    }
    /// The replacement a slot shows, or null (also without a slot).
    const Texture* replacementOf(uint64_t hash) {
        return cache->withTextureTable([&](TextureTable& table) -> const Texture* {
            const auto it = table.hashToSlot.find(hash);
            return it != table.hashToSlot.end() ? table.replacements[it->second] : nullptr;
        });
    }
    // Unlike replacementOf, this needs a slot for the hash: at() throws without one.
    bool slotPooled(uint64_t hash) {
        return cache->withTextureTable([&](TextureTable& table) { return table.pooled.get(table.hashToSlot.at(hash)); });
    }
    bool has(uint64_t hash) {
        uint32_t slot;
        return cache->lookupTexture(hash, 1, slot);
    }
    template <typename F> auto slotTexture(uint64_t hash, F f) {
        return cache->withTextureTable([&](TextureTable& table) { return f(*table.textures.at(table.hashToSlot.at(hash))); });
    }
    std::vector<FakeSubmission> submissionsOf(vlarn::RenderCommandListType type) {
        std::vector<FakeSubmission> found;
        for (const FakeSubmission& s : device.submissions()) {
            if (s.queueType == type) found.push_back(s);
        }
        return found;
    }

    // Declared before the workers and the cache, which use it, and so destroyed after them.
    FakeDevice device;
    vlarn::RenderWorker direct{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    ShaderLibrary library{false, false};
    std::unique_ptr<TextureCache> cache;
};

} // namespace QELD::test
