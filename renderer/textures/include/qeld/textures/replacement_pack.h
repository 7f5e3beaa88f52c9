#pragma once
// Opening one texture pack on the CPU: its file system, its database resolved into a layer map,
// and its low-mip cache records.
#include <qeld/textures/file_system.h>
#include <qeld/textures/low_mip_cache.h>
#include <qeld/textures/replacement_database.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace QELD {

/// The largest "qeld.json" a pack may hold (about half a million records); a larger one is not
/// read.
constexpr uint64_t kMaxDatabaseSize = uint64_t(128) << 20;

struct ReplacementPack {
    std::unique_ptr<FileSystem> fileSystem;
    bool isArchive = false;
    std::optional<ReplacementDatabase> database; // absent without a readable "qeld.json"
    bool databaseFailed = false;                 // "qeld.json" was there but too large or unreadable
    uint32_t hashVersion = 0;                    // 0 when the layer answers no hash
    ReplacementLayerMap layerMap;
    std::set<std::string> requestedPaths;
    LowMipMap lowMipTextures;
    std::vector<uint8_t> lowMipFile; // the records' copies read from it
    uint64_t lowMipBytes = 0;
    bool lowMipCacheFailed = false;
};

/// Receives a pack's preload images while the rest of the pack is still being read.
struct PreloadSink {
    /// Called with the pack's file system and each path as it enters `requestedPaths`; the file
    /// system stays where it is when the pack moves to `out`.
    std::function<void(FileSystem& fileSystem, const std::string& path)> request;
    /// Called when the pack fails after a request, before its file system goes: returns once no
    /// request reads it any more.
    std::function<void()> withdraw;
};

/// Opens a pack directory or archive (`zipBasePath` selects a folder inside an archive) as layer
/// `layerIndex`, handing its preload paths to `onPreload`. Failures are one line on stderr: a
/// pack that cannot be opened, or a file-system error (naming the path and the error), returns
/// false with `out` untouched; an unreadable database or low-mip cache leaves the layer without
/// entries or placeholders and returns true.
bool loadReplacementPack(const std::filesystem::path& path, const std::string& zipBasePath, uint32_t layerIndex,
                         ReplacementPack& out, const PreloadSink& onPreload = {});

} // namespace QELD
