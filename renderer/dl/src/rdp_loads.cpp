// The walk's side of the TMEM loads: tile coordinates, warnings, framebuffer checks and the
// recorded operations; and the full sync's replay of them.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <xxhash.h>

#include "qeld/dl/state.h"
#include "qeld/dl/tmem_loads.h"
#include "qeld/textures/texture_cache.h"
#include "dl_internal.h"

namespace QELD {

namespace {

// The manager's addresses are 32-bit; a range past them reads as reaching the top.
uint32_t clampAddress(uint64_t address) { return uint32_t(std::min<uint64_t>(address, UINT32_MAX)); }

} // namespace

// The message carries the index the next load will get, so this has to run before recordLoad
// appends it. The tile index must already be masked to 0 to 7.
void RDP::warnPixelSize(const char* command, uint8_t tile) {
    const uint32_t index = uint32_t(state->workload().drawData.loadOperations.size());
    if (!state->developerMode() || tiles[tile].siz == textureImage.siz) return;
    state->workload().messages.push_back(
        {index,
         formatWorkloadMessage("Load Operation #%u: %s called with texture image siz %u and tile descriptor #%u with siz %u. "
                       "Pixel size mismatch might not work correctly.",
                       index, command, uint32_t(textureImage.siz), uint32_t(tile), uint32_t(tiles[tile].siz)),
         0});
}

// Stores a load for later and writes no TMEM itself; replayLoadOperations does that. The
// descriptors are copied into the record, so a later setTile or setTextureImage does not alter
// loads already recorded. A load for which the state has no room is left out.
void RDP::recordLoad(LoadOperationType type, uint8_t tile) {
    if (!state->roomForLoad(loadCopyBytes(type, tiles[tile], textureImage, state->rdramSize))) return;
    LoadOperation load;
    load.type = type;
    load.tile = tiles[tile];
    load.textureImage = textureImage;
    load.tileIndex = tile;
    load.uls = tiles[tile].uls;
    load.ult = tiles[tile].ult;
    load.lrs = tiles[tile].lrs;
    load.lrt = tiles[tile].lrt;
    std::vector<RecordBytes<48>>& loads = state->workload().drawData.loadOperations;
    loads.emplace_back();
    writeRecord(loads.back(), load);
    state->markChanged(ChangeTexture);
}

void RDP::loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    tile &= 7;
    TileDescriptor& t = tiles[tile];
    t.uls = uls, t.ult = ult, t.lrs = lrs, t.lrt = lrt;
    // The descriptor keeps its new bounds even when the load is refused here.
    if (lrs < uls) return;
    warnPixelSize("RDP::loadTile", tile);
    // Must come before recordLoad: this call may flush draws gathered so far, and they belong
    // ahead of the new load.
    copyTileLoad(t, textureImage, true);
    recordLoad(LoadOperationType::Tile, tile);
}

void RDP::loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt) {
    tile &= 7;
    TileDescriptor& t = tiles[tile];
    // A block has no lower edge, so lrt carries dxt instead, both in the descriptor and in the
    // recorded load.
    t.uls = uls, t.ult = ult, t.lrs = lrs, t.lrt = dxt;
    // Blocks of more than 2048 texels, counted from zero, are refused along with reversed ones.
    if (lrs < uls || lrs >= 2048) return;
    warnPixelSize("RDP::loadBlock", tile);
    copyBlockLoad(t, textureImage, true);
    recordLoad(LoadOperationType::Block, tile);
}

// Has no early return for reversed bounds, unlike the other two loads; the tracking step clamps a
// negative size to zero.
void RDP::loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    tile &= 7;
    TileDescriptor& t = tiles[tile];
    t.uls = uls, t.ult = ult, t.lrs = lrs, t.lrt = lrt;
    // These messages are only diagnostics, and the load goes on in either case. A siz of 2 is a
    // 16-bit format and 0 a 4-bit one.
    if (state->developerMode()) {
        const uint32_t index = uint32_t(state->workload().drawData.loadOperations.size());
        std::vector<WorkloadMessage>& messages = state->workload().messages;
        if (textureImage.siz != 2) {
            messages.push_back({index,
                                formatWorkloadMessage("Load Operation #%u: RDP::loadTLUT called with incorrect texture image siz "
                                              "%u. Loading TLUTs that don't use 16-bit formats might not work correctly.",
                                              index, uint32_t(textureImage.siz)),
                                0});
        }
        if (t.siz != 0) {
            messages.push_back(
                {index,
                 formatWorkloadMessage("Load Operation #%u: RDP::loadTLUT called with incorrect tile descriptor #%u with siz "
                               "%u. Loading TLUTs that don't use 4-bit formats as their tile size might not work "
                               "correctly.",
                               index, uint32_t(tile), uint32_t(t.siz)),
                 0});
        }
    }
    copyTLUTLoad(t, textureImage, true);
    recordLoad(LoadOperationType::TLUT, tile);
}

// Has two separate jobs. With tracking off it copies the texels from RDRAM into TMEM. With
// tracking on it moves no bytes: it ends the current pair if the load reads what that pair drew,
// then notes which TMEM words now come from a framebuffer.
void RDP::copyTileLoad(const TileDescriptor& tile, const ImageDescriptor& image, bool tracking) {
    if (!tracking) {
        QELD::copyTileLoad(tmem, {state->rdram, state->rdramSize}, tile, image);
        return;
    }
    const LoadRange range = tileLoadRange(tile, image);
    checkLoadOverlap(range.start, range.end);
    const bool rgba32 = isSplitTile(tile);
    // Counts 8-byte words per row; each holds 16 >> siz texels. For 16-bit texels, uls = 0 and lrs
    // = 124 (texel 31), this is (31 >> 2) + 1 = 8.
    const int64_t words = ((int64_t(tile.lrs >> 2) - int64_t(tile.uls >> 2)) >> (4 - tile.siz)) + 1;
    const int64_t rows = int64_t(tile.lrt >> 2) - int64_t(tile.ult >> 2) + 1;
    // Every row but the last spans a full line, and the last only its own words. A line of 8 with
    // 32 rows of 8 words gives 64 * 31 + 64 = 2048 bytes, or 256 TMEM words. A split tile puts
    // half of each word in either half of TMEM, hence the smaller shift and the mask of 255.
    const int64_t bytes = int64_t(8) * tile.line * (rows - 1) + (words << (rgba32 ? 2 : 3));
    const uint64_t tmemWords = uint64_t(std::max<int64_t>(bytes, 0)) >> 3;
    const uint32_t mask = rgba32 ? 255 : 511;
    // Older notes on these words are cleared before the new ones are made; the other way round
    // would wipe the new ones.
    state->framebufferManager.overwriteTMEMRange(tile.tmem, uint32_t(std::min<uint64_t>(tmemWords, 512)), mask);
    // The row width in texels: a line of 8 with 16-bit texels gives 32. Split tiles store 16 bits
    // of each texel per half, so a word there covers twice as many.
    const uint32_t width = uint32_t(tile.line) << (4 - tile.siz + (rgba32 ? 1 : 0));
    trackFramebufferLoad(tile.tmem, tmemWords, mask, range.start, range.end, width, tile.siz,
                         uint32_t(std::max<int64_t>(rows, 0)), rgba32, true);
}

void RDP::copyBlockLoad(const TileDescriptor& tile, const ImageDescriptor& image, bool tracking) {
    if (!tracking) {
        QELD::copyBlockLoad(tmem, {state->rdram, state->rdramSize}, tile, image);
        return;
    }
    const LoadRange range = blockLoadRange(tile, image);
    checkLoadOverlap(range.start, range.end);
    const bool rgba32 = isSplitTile(tile);
    const uint64_t words = (range.end - range.start) / 8;
    const uint64_t tmemWords = (words << (rgba32 ? 2 : 3)) >> 3;
    const uint32_t mask = rgba32 ? 255 : 511;
    state->framebufferManager.overwriteTMEMRange(tile.tmem, uint32_t(std::min<uint64_t>(tmemWords, 512)), mask);
    // A block is one run of words without rows, so width, pixel size and height are passed as 0.
    trackFramebufferLoad(tile.tmem, tmemWords, mask, range.start, range.end, 0, 0, 0, rgba32, true);
}

void RDP::copyTLUTLoad(const TileDescriptor& tile, const ImageDescriptor& image, bool tracking) {
    if (!tracking) {
        QELD::copyTLUTLoad(tmem, {state->rdram, state->rdramSize}, tile, image);
        return;
    }
    const LoadRange range = tlutLoadRange(tile, image);
    checkLoadOverlap(range.start, range.end);
    const bool rgba32 = isSplitTile(tile);
    const int64_t entries = int64_t(tile.lrs >> 2) - int64_t(tile.uls >> 2) + 1;
    const int64_t rows = int64_t(tile.lrt >> 2) - int64_t(tile.ult >> 2) + 1;
    const int64_t bytes = int64_t(32) * tile.line * (rows - 1) + (entries << (rgba32 ? 0 : 1));
    const uint64_t tmemWords = uint64_t(std::max<int64_t>(bytes, 0)) >> 3;
    const uint32_t mask = rgba32 ? 255 : 511;
    const uint32_t length = uint32_t(std::min<uint64_t>(tmemWords, 512));
    FramebufferManager& manager = state->framebufferManager;
    manager.overwriteTMEMRange(tile.tmem, length, mask);
    const uint32_t start = clampAddress(range.start), end = clampAddress(range.end);
    Framebuffer* fb = manager.findNewestContaining(start, end);
    if (fb == nullptr || !state->copyWithGPU()) return;
    // No target list is passed, so a palette read from a framebuffer is tracked without a tile
    // copy.
    manager.forEachFramebufferLine(fb->addressStart, tile.tmem, length, mask, rgba32, fb->overlaps(start, end),
                                   nullptr);
}

// Ends the current framebuffer pair when a load reads memory that the pair has drawn to, so that
// the drawing comes before the load.
void RDP::checkLoadOverlap(uint64_t start, uint64_t end) {
    Workload& w = state->workload();
    const FramebufferPair& pair = w.framebufferPairs[w.lastFramebufferPairIndex()];
    const FixedRect& drawn = pair.drawnArea;
    if (drawn.isEmpty()) return;
    // Pixel size 0 is half a byte, hence the division: a 320-pixel row of size 2 has 320 * 4 / 2 =
    // 640 bytes.
    const uint64_t rowBytes = (uint64_t(pair.width) << pair.size) / 2;
    const int64_t colorTop = int64_t(pair.colorAddress) + int64_t(drawn.topPixel(false)) * int64_t(rowBytes);
    const int64_t colorEnd = int64_t(pair.colorAddress) + int64_t(drawn.bottomPixel(true)) * int64_t(rowBytes);
    // The ranges exclude their ends. With 240 such rows drawn at 0x100000, the color range ends at
    // 0x125800, and a load starting right there does not overlap.
    bool color = colorTop < int64_t(end) && int64_t(start) < colorEnd;
    // Depth is tested only when the color image was not hit. It has the width of the color image
    // and two bytes per pixel.
    if (!color) {
        const FixedRect& depth = pair.depthWrittenArea;
        if (!pair.usesDepth() || depth.isEmpty()) return;
        const int64_t top = depth.topPixel(false), bottom = depth.bottomPixel(true);
        const int64_t depthTop = int64_t(pair.depthAddress) + top * pair.width * 2;
        const int64_t depthEnd = depthTop + (bottom - top) * pair.width * 2;
        if (!(depthTop < int64_t(end) && int64_t(start) < depthEnd)) return;
    }
    if (color) {
        // The images stay the same, but the flag makes applyImageChanges open a new pair for the
        // next draws.
        colorImageChanged = 1;
    } else {
        depthImageChanged = 1;
    }
    state->flush();
    state->endFramebufferPair(color ? 1 : 2);
}

// Links the loaded TMEM words to the newest framebuffer holding the source range. Where the range
// forms a usable rectangle, it also ties them to a copy of that region. Nothing happens without
// such a framebuffer or with GPU copies turned off.
void RDP::trackFramebufferLoad(uint32_t tmem, uint64_t tmemWords, uint32_t mask, uint64_t start, uint64_t end,
                               uint32_t width, uint32_t siz, uint32_t height, bool rgba32, bool makeCopy) {
    FramebufferManager& manager = state->framebufferManager;
    const uint32_t start32 = clampAddress(start), end32 = clampAddress(end);
    Framebuffer* fb = manager.findNewestContaining(start32, end32);
    if (fb == nullptr || !state->copyWithGPU()) return;
    // The region is in the framebuffer's pixels: a load of another pixel size covers as many bits.
    const uint64_t bits = uint64_t(width) << std::min(siz, 3u);
    // A row of 64 texels of 32 bits covers 64 << 3 >> 2 = 128 pixels of a 16-bit framebuffer.
    const uint32_t pixels = uint32_t(std::min<uint64_t>(bits >> std::min<uint32_t>(fb->siz, 3), UINT32_MAX));
    TileCopyRegion region;
    const bool hasRegion =
        makeCopy && FramebufferManager::computeTileCopyRegion(*fb, start32, end32, pixels, height, region);
    const bool inside = fb->overlaps(start32, end32);
    const uint32_t length = uint32_t(std::min<uint64_t>(tmemWords, 512));
    if (!hasRegion) {
        manager.forEachFramebufferLine(fb->addressStart, tmem, length, mask, rgba32, inside, nullptr);
        return;
    }
    // The ranges touched are gathered in tileCopyTargets, because the region and copy id are
    // filled in only at the end, once the id is known.
    manager.forEachFramebufferLine(fb->addressStart, tmem, length, mask, rgba32, inside, &tileCopyTargets);
    // The map holds only copies of the framebuffer's current contents made in this epoch: copies
    // of earlier epochs may hold other contents by now.
    if (fb->tileCopyEpoch != manager.currentEpoch() || fb->tileCopyCounter != fb->modifiedCounter) {
        fb->tileCopyIds.clear();
        fb->tileCopyEpoch = uintptr_t(manager.currentEpoch());
        fb->tileCopyCounter = fb->modifiedCounter;
    }
    const uint64_t key = region.hash();
    auto found = fb->tileCopyIds.find(key);
    // A second load of the same region from an unchanged framebuffer finds its id here and queues
    // no further copy.
    if (found == fb->tileCopyIds.end()) {
        const uint64_t id = manager.findOrAddTileCopy(region.right - region.left, region.bottom - region.top);
        FramebufferOperation copy;
        copy.type = FramebufferOperation::TileCopyMake;
        copy.address = fb->addressStart;
        copy.tileCopyId = id;
        copy.region = region;
        // The copy is only queued at this point, not carried out.
        state->pendingTileCopies.push_back(copy);
        found = fb->tileCopyIds.emplace(key, id).first;
    }
    for (TMEMRange* range : tileCopyTargets) {
        range->region = region;
        range->tileCopyId = found->second;
    }
}

namespace {
// The background's RDRAM range as the two background checks take it.
LoadRange backgroundRange(const TileDescriptor& tile, const ImageDescriptor& image, uint16_t uls, uint16_t ult,
                          uint16_t lrs, uint16_t lrt) {
    const uint64_t stride = imageStride(image);
    // The left edge is turned from texels to bytes through half bytes: uls = 40 is texel 10, which
    // at 16 bits is 10 << 2 >> 1 = 20 bytes.
    const uint64_t start = uint64_t(image.address) + ((uint64_t(uls >> 2) << image.siz) >> 1) + stride * (ult >> 2);
    // One less than the number of rows, as the last row is added through its words. For 320 by 240
    // texels of 16 bits, the end is 640 * 239 + 8 * 79 + 8 = 153600 bytes after the start.
    const int64_t rows = int64_t(lrt >> 2) - int64_t(ult >> 2);
    const int64_t words = (int64_t(lrs >> 2) - int64_t(uls >> 2)) >> (4 - tile.siz);
    const int64_t end = int64_t(start) + int64_t(stride) * rows + 8 * words + 8;
    return {start, uint64_t(std::max<int64_t>(end, int64_t(start)))};
}
} // namespace

// Tells whether the background can be taken as a region of a framebuffer. It makes no copy and
// records no load, but checkLoadOverlap may still end the current pair.
bool RDP::checkBackgroundFramebuffer(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    if (lrs < uls || !state->copyWithGPU()) return false;
    const TileDescriptor& t = tiles[tile & 7];
    const LoadRange range = backgroundRange(t, textureImage, uls, ult, lrs, lrt);
    checkLoadOverlap(range.start, range.end);
    const uint32_t start = clampAddress(range.start), end = clampAddress(range.end);
    const Framebuffer* fb = state->framebufferManager.findNewestContaining(start, end);
    if (fb == nullptr) return false;
    // Gives the row width the same way as copyTileLoad, with one more shift for split tiles.
    const uint32_t u = isSplitTile(t) ? 5 : 4;
    const int64_t rows = int64_t(lrt >> 2) - int64_t(ult >> 2) + 1;
    TileCopyRegion region;
    return FramebufferManager::computeTileCopyRegion(*fb, start, end, uint32_t(t.line) << (u - t.siz),
                                                     uint32_t(std::max<int64_t>(rows, 0)), region);
}

bool RDP::checkBackgroundReplacement(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t a,
                                     uint8_t b, uint16_t c, uint16_t d, uint64_t& hash) {
    // Set before the early returns, so a refused call leaves 0 in the caller's hash.
    hash = 0;
    // The digest costs as much as the image is large: with no replacement loaded none can match.
    TextureCache* cache = state->stateSetup().textureCache;
    if (lrs < uls || cache == nullptr || !cache->hasReplacements()) return false;
    const LoadRange range = backgroundRange(tiles[tile & 7], textureImage, uls, ult, lrs, lrt);
    // Only the bytes inside RDRAM are hashed; a range past its end names no replacement.
    const bool inside = state->inRDRAM(range.start, range.end - range.start);
    const uint64_t available = range.start < state->rdramSize ? state->rdramSize - range.start : 0;
    const uint64_t length = std::min<uint64_t>(range.end - range.start, available);
    if (!state->roomForHash(length)) return false;
    XXH3_state_t* digest = XXH3_createState();
    XXH3_64bits_reset_withSeed(digest, 0);
    if (length != 0) XXH3_64bits_update(digest, state->fromRDRAM(uint32_t(range.start)), length);
    // The extra values are hashed after the image bytes, the 16-bit ones low byte first: 0x0140
    // goes in as 0x40, 0x01. Changing this order or size would change every hash and break the
    // match with the replacements.
    const uint8_t trailer[6] = {a, b, uint8_t(c), uint8_t(c >> 8), uint8_t(d), uint8_t(d >> 8)};
    XXH3_64bits_update(digest, trailer, sizeof(trailer));
    hash = XXH3_64bits_digest(digest);
    XXH3_freeState(digest);
    // The computed hash stays with the caller even when this returns false.
    return inside && cache->hasReplacement(hash);
}

// Replays loads from `next` up to `count` and leaves `next` after the last one done, so repeated
// calls never run a load twice. A count at or below `next` does nothing, and one past the list is
// cut to its size.
void State::replayLoadsTo(const Workload& workload, size_t& next, size_t count) {
    const RDRAMView view{rdram, rdramSize};
    const std::vector<RecordBytes<48>>& loads = workload.drawData.loadOperations;
    for (count = std::min(count, loads.size()); next < count; next++) {
        const LoadOperation load = readRecord<LoadOperation>(loads[next]);
        // Indexed by the starting TMEM word, so a later load to the same word replaces the earlier
        // entry.
        rdp.loadHistory[load.tile.tmem % 512] = load;
        replayedLoadBytes += replayLoad(rdp.tmem, view, load);
    }
}

// Steps through the draw calls and brings TMEM to the contents each one was recorded with before
// calling drawCallReady. With load counts of 2, 2 and 5, the first draw replays loads 0 and 1, the
// second none and the third loads 2 to 4. The callback must use TMEM during its call, as the next
// draw's loads may overwrite it.
void State::replayLoadOperations(Workload& workload, const std::function<void(uint32_t)>& drawCallReady) {
    size_t next = 0;
    // Draw calls are numbered in drawing order, so their load counts never fall.
    const std::vector<RecordBytes<404>>& drawCalls = workload.drawData.drawCalls;
    for (uint32_t i = 0; i < drawCalls.size(); i++) {
        uint32_t count;
        // Reads the one field needed instead of unpacking the whole 404-byte record.
        std::memcpy(&count, drawCalls[i].bytes + offsetof(DrawCallRecord, loadOperationCount), sizeof(count));
        replayLoadsTo(workload, next, count);
        if (drawCallReady) drawCallReady(i);
    }
    // Loads recorded after the last draw still have to run, since TMEM carries over to what is
    // drawn later.
    replayLoadsTo(workload, next, workload.drawData.loadOperations.size());
}

} // namespace QELD
