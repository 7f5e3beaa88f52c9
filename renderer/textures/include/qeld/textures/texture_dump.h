#pragma once
// Texture dumps for pack authors: every distinct TMEM texture drawn while a dump folder is set is
// written once, named by its hash, with the RDRAM bytes and descriptions of the loads behind it.
#include <qeld/textures/tile_descriptor.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

namespace QELD {

class TextureCache;

/// What the dumps read of the RDP state.
struct TextureDumpView {
    const uint8_t* tmem = nullptr;              // kTMEMSize bytes
    const LoadOperation* loadHistory = nullptr; // kLoadHistorySize entries, one per TMEM word
    const uint8_t* rdram = nullptr;             // the renderer's RDRAM image
    uint64_t rdramSize = 0;
    std::filesystem::path dumpFolder; // dumping is on while it is not empty
};

inline constexpr uint32_t kLoadHistorySize = 512;

/// The TLUT text of the dumps: "IA16" (0xC000), "RGBA16" (0x8000), else "None".
const char* tlutTypeName(uint32_t tlut);

class TextureHashSets {
public:
    /// Hashes the texture (version 5); queues its TMEM for upload the first time, otherwise marks
    /// its use; dumps it while dumping is on. Returns the hash.
    uint64_t hashAndTrack(const TextureDumpView& view, const TileDescriptor& tile, TextureCache& cache, uint64_t frame,
                          uint32_t width, uint32_t height, uint32_t tlut);
    /// Writes the dump files of a hash not dumped yet. Files that cannot be written are skipped;
    /// a folder that cannot be written to is reported once per dumping session.
    void dump(uint64_t hash, const TextureDumpView& view, const TileDescriptor& tile, uint32_t width, uint32_t height,
              uint32_t tlut);
    void forgetHashes(const std::vector<uint64_t>& hashes);
    /// "Start dumping textures": a new session, in which every texture is dumped again.
    void startDumping();

    std::set<uint64_t> seen;
    std::set<uint64_t> dumped;

private:
    bool folderFailureReported = false;
};

} // namespace QELD
