/*
 * Hashes the TMEM contents behind each drawn tile, queues an upload for hashes not seen before
 * and, when a folder is set, writes the texture's data to disk. Two sets drive this: one holds
 * hashes handed to the cache, the other those dumped in this session. A dump holds the raw TMEM
 * and the tile description, plus the RDRAM range and the load record that filled the tile, and the
 * same for a palette if one is used. Hashes evicted from the cache must be forgotten here too.
 */
#include <qeld/textures/texture_dump.h>

#include <qeld/textures/texture_cache.h>
#include <qeld/textures/tmem_hasher.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace QELD {
namespace {

// Any type other than Block and TLUT is named Tile, so the result is never null.
const char* loadTypeName(LoadOperationType type) {
    switch (type) {
    case LoadOperationType::Block: return "Block";
    case LoadOperationType::TLUT: return "TLUT";
    default: return "Tile";
    }
}

// Keys in alphabetical order, as the unordered JSON type keeps them.
template <typename T> nlohmann::json sortedJson(const T& value) { return nlohmann::json(nlohmann::ordered_json(value)); }

nlohmann::json loadJson(const LoadOperation& load) {
    return {{"tile", sortedJson(load.tile)}, {"type", loadTypeName(load.type)}, {"texture", sortedJson(load.textureImage)}};
}

bool writeFile(const std::filesystem::path& path, const void* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    // Closed before the state is tested, because buffered data may reach the disk only now and a
    // full disk would otherwise go unnoticed.
    out.close();
    return !out.fail();
}

bool writeJson(const std::filesystem::path& path, const nlohmann::json& value) {
    const std::string text = value.dump(4);
    return writeFile(path, text.data(), text.size());
}

/// The part of [start, start + size) that lies in RDRAM: a load record may point past its end.
size_t clampToRDRAM(const TextureDumpView& view, int64_t start, int64_t size) {
    // The start is checked first so that the subtraction below cannot wrap. With 1000 bytes of
    // RDRAM, a start of 900 and a size of 200 give 100; a start of 1000 gives 0.
    if (start < 0 || size <= 0 || uint64_t(start) >= view.rdramSize) return 0;
    return size_t(std::min<uint64_t>(uint64_t(size), view.rdramSize - uint64_t(start)));
}

} // namespace

const char* tlutTypeName(uint32_t tlut) {
    if (tlut == 0xC000) return "IA16";
    if (tlut == 0x8000) return "RGBA16";
    return "None";
}

// A hash is uploaded on first sight only. Later sightings just refresh its last use in the cache,
// which keeps it from being evicted, and the returned slot is dropped. Such a lookup may miss
// while the upload is still queued.
uint64_t TextureHashSets::hashAndTrack(const TextureDumpView& view, const TileDescriptor& tile, TextureCache& cache,
                                       uint64_t frame, uint32_t width, uint32_t height, uint32_t tlut) {
    const uint64_t hash = TMEMHasher::hash(view.tmem, tile, uint16_t(width), uint16_t(height), tlut,
                                           TMEMHasher::CurrentHashVersion);
    if (seen.insert(hash).second) {
        cache.queueGPUUploadTMEM(hash, frame, view.tmem, int32_t(kTMEMSize), width, height, tlut, tile, true);
    } else {
        uint32_t slot = 0;
        cache.lookupTexture(hash, frame, slot);
    }
    // Tried on every sighting, so textures uploaded before dumping began are written as well.
    if (!view.dumpFolder.empty()) dump(hash, view, tile, width, height, tlut);
    return hash;
}

void TextureHashSets::dump(uint64_t hash, const TextureDumpView& view, const TileDescriptor& tile, uint32_t width,
                           uint32_t height, uint32_t tlut) {
    // Marked before anything is written, so a failed dump is not tried again until startDumping
    // clears the set.
    if (!dumped.insert(hash).second) return;
    char baseName[64];
    // The hash is padded to 16 hex digits, so 0xAB gives 00000000000000ab followed by .v and the
    // hash version.
    snprintf(baseName, sizeof(baseName), "%016" PRIx64 ".v%u", hash, TMEMHasher::CurrentHashVersion);
    const auto file = [&](const char* suffix) { return view.dumpFolder / (std::string(baseName) + suffix); };

    if (!writeFile(file(".tmem"), view.tmem, kTMEMSize)) {
        // The other files would fail alike: one line per session says why.
        if (!folderFailureReported) {
            fprintf(stderr, "Failed to write texture dumps to %s: %s\n", view.dumpFolder.string().c_str(),
                    strerror(errno));
            folderFailureReported = true;
        }
        return;
    }

    // The load history is indexed by TMEM address, so this is the record for the place where the
    // tile's data begins. The modulo keeps the index within the array.
    const LoadOperation& load = view.loadHistory[(tile.tmem) % kLoadHistorySize];
    const ImageDescriptor& image = load.textureImage;
    const TileDescriptor& t = load.tile;
    // The size code doubles the bytes per pixel at each step, starting from half a byte. A width
    // of 64 gives 32, 64, 128 or 256 bytes for codes 0 to 3.
    int64_t rowBytes = (int64_t(image.width) << image.siz) >> 1;
    const int64_t columnOffset = (int64_t(t.uls >> 2) << image.siz) >> 1;
    int64_t start = image.address;
    int64_t length = 0;
    if (load.type == LoadOperationType::Tile) {
        // Tile coordinates carry two fraction bits, hence the shifts by 2. The last row is
        // included: ult 0 and lrt 124 give 31 + 1 = 32 rows.
        start = int64_t(image.address) + columnOffset + rowBytes * (t.ult >> 2);
        length = rowBytes * ((int64_t(t.lrt >> 2) - int64_t(t.ult >> 2)) + 1);
    } else if (load.type == LoadOperationType::Block) {
        // For a block load the coordinates are whole texels, so ult is used unshifted and the
        // length is worked out in 8-byte words. With siz 2 and texels 0 to 1023, 1023 >> 2 is 255,
        // and 255 * 8 + 8 = 2048 bytes.
        start = int64_t(image.address) + columnOffset + rowBytes * t.ult;
        length = ((int64_t(t.lrs) - int64_t(t.uls)) >> (4 - (t.siz & 3))) * 8 + 8;
        rowBytes = std::max<int64_t>(rowBytes, int64_t(tile.line) * 8);
    }
    const int64_t drawnRowBytes = (int64_t(width) << tile.siz) >> 1;
    // Takes the larger of what the draw covers and what was loaded, so neither is cut short. Rows
    // of 64 bytes loaded but 128 drawn, at height 32, give at least 4096 bytes.
    const int64_t count = std::max(std::max(rowBytes, drawnRowBytes) * int64_t(height), length);
    if (count > 0) {
        const size_t inRDRAM = clampToRDRAM(view, start, count);
        if (inRDRAM > 0) writeFile(file(".rice.rdram"), view.rdram + start, inRDRAM);
        // Written even when no byte of the range lies in RDRAM, so the load record is still kept.
        writeJson(file(".rice.json"), loadJson(load));
    }

    if (tlut != 0) {
        // With siz 0 the palette number selects a block of 16 words in the upper half of TMEM:
        // palette 3 gives 256 + 48 = 304. Other sizes start at word 256.
        const uint32_t word = tile.siz != 0 ? 256 : 256 + 16 * (tile.palette & 15);
        const LoadOperation& palette = view.loadHistory[word];
        const ImageDescriptor& p = palette.textureImage;
        const TileDescriptor& q = palette.tile;
        const int64_t paletteRowBytes = (int64_t(p.width) << p.siz) >> 1;
        const int64_t rows = int64_t(q.lrt >> 2) - int64_t(q.ult >> 2);
        // rows leaves out the last row, which the second term covers with 8 bytes per entry: one
        // row with lrs 1020 gives 255 * 8 + 8 = 2048.
        const int64_t size = paletteRowBytes * rows + (int64_t(q.lrs >> 2) - int64_t(q.uls >> 2)) * 8 + 8;
        const int64_t paletteStart =
            int64_t(p.address) + ((int64_t(q.uls >> 2) << p.siz) >> 1) + paletteRowBytes * (q.ult >> 2);
        const size_t inRDRAM = clampToRDRAM(view, paletteStart, size);
        if (inRDRAM > 0) writeFile(file(".rice.palette.rdram"), view.rdram + paletteStart, inRDRAM);
        writeJson(file(".rice.palette.json"), loadJson(palette));
    }

    writeJson(file(".tile.json"),
              {{"tile", sortedJson(tile)}, {"width", width}, {"height", height}, {"tlut", tlutTypeName(tlut)}});
}

// Makes the next sighting queue an upload again. The dumped set is kept, so eviction does not
// cause a second dump.
void TextureHashSets::forgetHashes(const std::vector<uint64_t>& hashes) {
    for (const uint64_t hash : hashes) seen.erase(hash);
}

// Starts a new session: textures already dumped are written again, and a failing folder is
// reported once more.
void TextureHashSets::startDumping() {
    dumped.clear();
    folderFailureReported = false;
}

} // namespace QELD
