// The pending draw call: change kinds copied in before a primitive, closing into the current
// framebuffer pair, the end of a pair, and the check of CPU writes into frames copied to RAM.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include <xxhash.h>

#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"
#include "dl_internal.h"

namespace QELD {

namespace {

// Collects renderer state into one pending draw call record and files it in the workload when the
// state changes. applyChanges copies the kinds marked in changeMask into drawCall and clears the
// mask, so flush has to run first while triangles still belong to the old state. flush appends the
// record to the draw data and to the last framebuffer pair, and endFramebufferPair hands that pair
// its pending tile copies and uploads. Frames copied to RAM take a separate path:
// scheduleWriteCheck snapshots RDRAM, and checkFramebufferWrites later stores the frame over words
// that still match the snapshot.
constexpr uint32_t kPointLighting = 0x400000;

// Other mode H keeps the cycle type in bits 20-21: 0 is one cycle, 1 is two cycles, 2 is copy and
// 3 is fill.
uint32_t cycleType(uint32_t otherModeH) { return (otherModeH >> 20) & 3; }

// Texels 0 and 1 (bit 0 and bit 1) that one cycle's colour and alpha selectors name.
uint32_t texelsOfCycle(uint32_t w0, uint32_t w1, uint32_t cycle) {
    // The two cycles scatter the same eight selectors over different bits of w0 and w1, so each
    // branch unpacks its own layout. In cycle 0, a w0 of 0x00100000 gives colorA = 1, which names
    // texel 0 and makes the result 1.
    uint32_t colorA, colorB, colorC, colorD, alphaA, alphaB, alphaC, alphaD;
    if (cycle == 0) {
        colorA = bitField(w0, 20, 4), colorC = bitField(w0, 15, 5), alphaA = bitField(w0, 12, 3);
        alphaC = bitField(w0, 9, 3), colorB = bitField(w1, 28, 4), colorD = bitField(w1, 15, 3);
        alphaB = bitField(w1, 12, 3), alphaD = bitField(w1, 9, 3);
    } else {
        colorA = bitField(w0, 5, 4), colorC = bitField(w0, 0, 5), colorB = bitField(w1, 24, 4);
        alphaA = bitField(w1, 21, 3), alphaC = bitField(w1, 18, 3), colorD = bitField(w1, 6, 3);
        alphaB = bitField(w1, 3, 3), alphaD = bitField(w1, 0, 3);
    }
    uint32_t texels = 0;
    for (uint32_t selector : {colorA, colorB, colorC, colorD, alphaA, alphaB, alphaC, alphaD}) {
        if (selector == 1) texels |= 1;
        if (selector == 2) texels |= 2;
    }
    // The colour multiplier also takes the texels' alphas.
    if (colorC == 8) texels |= 1;
    // For example, a colour multiplier of 9 with no other texel selector gives 2, which is texel 1
    // alone.
    if (colorC == 9) texels |= 2;
    return texels;
}

// (d + 3 (d < -4) + 4) >> 2 texels, at least 1.
uint32_t tileTexels(uint16_t upperLeft, uint16_t lowerRight) {
    // Tile corners count quarter texels and the lower right one is inclusive. Corners 0 and 124
    // give (124 + 4) >> 2 = 32 texels; a reversed pair such as 8 and 0 gives (-8 + 3 + 4) >> 2 =
    // -1, which is raised to 1.
    const int32_t d = int32_t(lowerRight) - int32_t(upperLeft);
    return uint32_t(std::max<int32_t>(1, (d + 3 * int32_t(d < -4) + 4) >> 2));
}

// Derives the sampling limits of a tile from its descriptor. The caller passes tiles with a
// nonzero line and leaves the record at its defaults for the others.
void fillTile(const TileDescriptor& tile, bool copyMode, TextureRecord& texture) {
    texture.tile = tile;
    texture.sampled = 1;
    const uint32_t sizeS = tileTexels(tile.uls, tile.lrs), sizeT = tileTexels(tile.ult, tile.lrt);
    // A mask of 5 wraps every 32 texels. A mask of 0 means no wrapping and is stored as 0xFFFF;
    // capping the shift at 15 keeps the result within the 16-bit field.
    const uint32_t maskS = tile.masks != 0 ? 1u << std::min<uint32_t>(tile.masks, 15) : 0xFFFF;
    const uint32_t maskT = tile.maskt != 0 ? 1u << std::min<uint32_t>(tile.maskt, 15) : 0xFFFF;
    texture.maskS = uint16_t(maskS);
    texture.maskT = uint16_t(maskT);
    // An axis without a mask clamps whatever its mode bits say, since it has no period to repeat
    // with.
    const bool clampS = (tile.cms & 2) != 0 || tile.masks == 0, clampT = (tile.cmt & 2) != 0 || tile.maskt == 0;
    // 0xFFFF stands for no clamping. A clamped axis with mask 5 and a 20-texel tile stores min(32,
    // 20) = 20.
    texture.clampS = uint16_t(clampS ? std::min(maskS, std::min<uint32_t>(sizeS, 0xFFFF)) : 0xFFFF);
    texture.clampT = uint16_t(clampT ? std::min(maskT, std::min<uint32_t>(sizeT, 0xFFFF)) : 0xFFFF);
    const bool rgba32 = tile.fmt == 0 && tile.siz == 3;
    // 32-bit RGBA outside copy mode, and YUV, keep texels in both TMEM halves: 16-bit rows.
    const bool wide = (rgba32 && !copyMode) || tile.fmt == 1;
    // Texels in one TMEM row, from a line counted in 8-byte words: a line of 8 is 8 << 2 = 32
    // texels at 16 bits and 8 << 4 = 128 at 4 bits.
    texture.tmemSize = wide ? uint32_t(tile.line) << 2 : uint32_t(tile.line) << (4 - std::min<uint32_t>(tile.siz, 3));
    // Split 32-bit texels fill one half of TMEM per component pair, and colour-indexed texels
    // (format 2) share TMEM with the palette in its upper half, so both have 2048 bytes to fit in.
    // A tile at word 0 with a line of 8 and 64 rows takes 4096 bytes: it fits the larger limit and
    // exceeds the smaller one.
    const uint64_t limit = (rgba32 && !copyMode) || tile.fmt == 2 ? 2048 : 4096;
    texture.overTMEM = uint64_t(tile.tmem) * 8 + uint64_t(tile.line) * 8 * sizeT > limit ? 1 : 0;
}

} // namespace

// Points the record at the tile copy that holds the tile's TMEM, when one does; true when the
// tile reads TMEM words of a framebuffer the current pair draws into.
bool State::findTileCopy(const TileDescriptor& tile, uint32_t tlut, TextureRecord& texture) {
    FramebufferManager& manager = framebufferManager;
    // With no tracked TMEM ranges the tile can't come from a framebuffer. The record stays
    // untouched, and applyChanges then queues it for hashing.
    if (manager.tmemRanges.empty()) return false;
    const bool rgba32 = tile.fmt == 0 && tile.siz == 3;
    // Row width in texels. 32-bit RGBA gets one more shift because its line covers just half of
    // the texel's bytes: a line of 8 is 8 << 2 = 32 texels.
    const uint32_t lineWidth = uint32_t(tile.line) << (4 - std::min<uint32_t>(tile.siz, 3) + (rgba32 ? 1 : 0));
    const uint32_t rows = tileTexels(tile.ult, tile.lrt);
    const uint32_t start = tile.tmem & 511;
    // The range is in 8-byte words and stops at the end of TMEM: start 500 with a line of 8 and 4
    // rows would reach 532 and is cut to 512. The 64-bit product keeps large tiles from wrapping
    // before the cut.
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(start) + uint64_t(tile.line) * rows, 512));
    TMEMTileCopy copy;
    const bool found = manager.findTMEMTileCopy(copy, start, end, lineWidth, tile.siz, tile.fmt, tlut != 0, tile.palette);
    if (found) {
        texture.fromTileCopy = 1;
        // For a tile copy the hash field holds the copy's id, not a content hash.
        // nameReinterpretationPalette relies on this when it matches the field against
        // destinationId.
        texture.hash = tileCopyForTile(copy, tile, tlut);
        texture.copyWidth = uint16_t(std::min<uint32_t>(copy.texelOffset, 0xFFFF));
        texture.copyHeight = uint16_t(std::min<uint32_t>(copy.height, 0xFFFF));
    }
    // The palette flag counts even when no copy holds the texels, so a tile with ordinary texels
    // and a palette from a framebuffer is marked too. The flag is also the return value, which
    // makes applyChanges ask for a separate pass.
    texture.samplesFramebuffer = found || copy.paletteFromFramebuffer ? 1 : 0;
    return copy.paletteFromFramebuffer;
}

uint64_t State::tileCopyForTile(const TMEMTileCopy& found, const TileDescriptor& tile, uint32_t tlut) {
    // A copy that can be sampled as it stands is used directly, with no further operation.
    if (!found.needsReinterpretation) return found.tileCopyId;
    FramebufferManager& manager = framebufferManager;
    // An id names one content within an epoch: a reinterpretation made in it holds for the epoch.
    if (reinterpretEpoch != manager.currentEpoch()) {
        reinterpretIds.clear();
        reinterpretEpoch = manager.currentEpoch();
    }
    // Format 3 stands for a TLUT mode of 0xC000. Other modes share 0, including no TLUT, which
    // paletteVersion tells apart below by being 0.
    const int32_t paletteFormat = tlut == 0xC000 ? 3 : 0;
    const uint8_t siz = uint8_t(std::min<uint32_t>(tile.siz, 3)), fmt = uint8_t(tile.fmt & 7);
    // A palette read through it is the one TMEM holds now: any load since gives another.
    const uint64_t paletteVersion = tlut != 0 ? workload_->drawData.loadOperations.size() + 1 : 0;
    // The seed packs what the result depends on besides the source: size 1, format 2, palette
    // format 3 and version 5 give 0x05030201. Leaving one of them out would let two different
    // readings of a copy share an id.
    const uint64_t key = XXH3_64bits_withSeed(&found.tileCopyId, sizeof(found.tileCopyId),
                                              uint64_t(siz) | uint64_t(fmt) << 8 | uint64_t(paletteFormat) << 16 |
                                                  paletteVersion << 24);
    auto known = reinterpretIds.find(key);
    if (known != reinterpretIds.end()) return known->second;
    FramebufferOperation reinterpret;
    reinterpret.type = FramebufferOperation::Reinterpretation;
    reinterpret.sourceId = found.tileCopyId;
    reinterpret.sourceSiz = uint8_t(found.siz);
    reinterpret.sourceFmt = uint8_t(found.fmt);
    // The destination has the source copy's dimensions; only the size and format of its texels
    // differ.
    reinterpret.destinationId = manager.findOrAddTileCopy(found.texelOffset, found.height);
    reinterpret.destinationSiz = siz;
    reinterpret.destinationFmt = fmt;
    // A copy's own identification: none of the load's.
    reinterpret.identificationFlag = 1;
    std::memset(reinterpret.identification + 8, 0xFF, 8);
    reinterpret.paletteFormat = paletteFormat;
    // The operation waits here until movePendingIntoPair files it. Remembering its id right after
    // makes later tiles with the same key reuse the result instead of queueing the work again.
    pendingTileCopies.push_back(reinterpret);
    reinterpretIds.emplace(key, reinterpret.destinationId);
    return reinterpret.destinationId;
}

// Returns the hash of the palette that a reinterpreted tile copy is read through, or 0 when the
// texture has none. It reads TMEM as it stands at the call, so it must run before another load
// replaces the palette.
uint64_t State::nameReinterpretationPalette(const TextureRecord& texture) {
    if (texture.fromTileCopy == 0 || texture.tlut == 0) return 0;
    FramebufferOperation* operation = nullptr;
    // Both lists are searched because movePendingIntoPair moves operations from the pending list
    // to the workload's when a pair ends. If an id occurs twice, the later entry wins.
    for (std::vector<FramebufferOperation>* list : {&workloadTileCopies, &pendingTileCopies}) {
        for (FramebufferOperation& candidate : *list) {
            if (candidate.type == FramebufferOperation::Reinterpretation && candidate.destinationId == texture.hash) {
                operation = &candidate;
            }
        }
    }
    // Only a colour-indexed destination (format 2) goes through a palette.
    if (operation == nullptr || operation->destinationFmt != 2) return 0;
    // The first call fixes the palette of an operation, and later calls get the same hash without
    // reading TMEM.
    if (operation->paletteHash != 0) return operation->paletteHash;
    // The upper half of TMEM keeps each entry four times (8 bytes); 4-bit indices read one of its
    // sixteen palettes.
    const bool four = operation->destinationSiz == 0;
    const uint32_t entries = four ? 16 : 256;
    // A 4-bit palette spans 16 entries of 8 bytes, so palette 3 starts at 2048 + 3 * 128 = 2432.
    const uint32_t base = 2048 + (four ? 128 * (texture.tile.palette & 15u) : 0);
    uint8_t palette[512];
    for (uint32_t i = 0; i < entries; i++) {
        // Takes the first of the four copies of an entry and packs its two bytes tightly, so 256
        // entries fill the 512-byte buffer exactly.
        palette[2 * i] = rdp.tmem[base + 8 * i];
        palette[2 * i + 1] = rdp.tmem[base + 8 * i + 1];
    }
    // Seeding with the palette format keeps equal bytes apart when they are read as two different
    // colour formats.
    const uint64_t hash = XXH3_64bits_withSeed(palette, 2 * entries, uint64_t(operation->paletteFormat) + 1);
    TextureCache* cache = setup_.textureCache;
    // The set stops a palette from being looked up and queued more than once; a palette the cache
    // already holds is not uploaded again.
    if (cache != nullptr && reinterpretPalettes.insert(hash).second) {
        uint32_t slot = 0;
        if (!cache->lookupTexture(hash, syncCounter, slot)) {
            cache->queueGPUUploadTMEM(hash, syncCounter, palette, int32_t(2 * entries), entries, 1,
                                      operation->paletteFormat == 3 ? 0xC000 : 0x8000, TileDescriptor(), false);
        }
    }
    operation->paletteHash = hash;
    return hash;
}

// Tells whether a draw with this combiner and other mode samples tile 0 or tile 1, counted from
// the draw's first tile. Tile numbers of 2 and above give false in the combiner modes.
bool State::combinerUsesTile(uint64_t combine, uint64_t otherMode, uint32_t tile, bool forRectangle) {
    const uint32_t h = uint32_t(otherMode >> 32);
    const uint32_t cycle = cycleType(h);
    if (cycle == CycleTypeCopy) return tile == 0;
    if (cycle == CycleTypeFill) return false;
    const uint32_t w0 = uint32_t(combine), w1 = uint32_t(combine >> 32);
    uint32_t texels = texelsOfCycle(w0, w1, 0);
    if (cycle == 1) {
        // The second cycle reads the texel of the next tile.
        const uint32_t second = texelsOfCycle(w0, w1, 1);
        // In the second cycle the texel names are swapped. A selector for texel 0 gives second =
        // 1, which becomes 2 and marks tile 1; a selector for texel 1 marks tile 0.
        texels |= ((second & 1) << 1) | ((second & 2) >> 1);
    } else if (forRectangle) {
        // Outside two-cycle mode a rectangle counts as using tile 0 even if the combiner names no
        // texel.
        texels |= 1;
    }
    return tile < 2 && ((texels >> tile) & 1) != 0;
}

// True means that changes are waiting, not that a draw call was written: flush may have found no
// triangles. The mask stays set until applyChanges has copied the changes.
bool State::flushIfChanged() {
    if (changeMask == 0) return false;
    flush();
    return true;
}

void State::flush() {
    // Without triangles there is nothing to file, and the record keeps its state for the next
    // primitive.
    if (triangleCount == 0) return;
    Workload& w = *workload_;
    DrawData& data = w.drawData;
    // These fields have no change kind, so they are taken from the RSP as it stands at the flush.
    drawCall.cullBothMask = rsp.cullBothMask;
    drawCall.shadingSmoothBit = rsp.shadingSmoothBit;
    drawCall.noN = rsp.noN;
    drawCall.changeMask = changeMask;
    drawCall.identifier = w.drawCallCounter++;
    drawCall.head.triangleCount = triangleCount;
    // The draw call's indices are already the last ones in the array: with 300 indices and 10
    // triangles the first is 300 - 30 = 270. Nothing else may append indices between the triangles
    // and this flush.
    drawCall.head.firstFaceIndex = uint32_t(data.triangleIndices.size() - size_t(triangleCount) * 3);
    const uint32_t index = uint32_t(data.drawCalls.size());
    data.drawCalls.emplace_back();
    writeRecord(data.drawCalls.back(), drawCall);
    FramebufferPair& pair = w.framebufferPairs[w.lastFramebufferPairIndex()];
    // A draw call is filed under a projection, so a pair without one gets the current projection
    // first. The code below relies on it when it indexes projectionCount - 1.
    if (pair.projectionCount == 0) pair.addProjection(rsp.projectionIndex, rsp.projectionType());
    pair.addDrawCall(index, drawCall.head.otherModeHigh, (drawCall.extendedDrawFlags & 0x10) != 0,
                     (drawCall.extendedDrawFlags & 0x20) != 0);
    // Z compare reads the depth image and Z update writes it; fills and copies do neither.
    if ((drawCall.head.otherModeHigh & 0x200000) == 0) {
        if ((drawCall.head.otherModeLow & 0x10) != 0) pair.depthBytes[0] = 1;
        if ((drawCall.head.otherModeLow & 0x20) != 0) pair.depthBytes[1] = 1;
    }
    // A projection's scissor is the union of its draw calls' scissors.
    if (!drawCall.scissor.isNull()) pair.projections[pair.projectionCount - 1].scissor.merge(drawCall.scissor);
    if (extendedGroup >= 0 && size_t(extendedGroup) < data.extendedGroups.size()) {
        ExtendedGroupRecord group = readRecord<ExtendedGroupRecord>(data.extendedGroups[extendedGroup]);
        // The group's first draw call records where the group starts; later ones only raise the
        // count. Its position is read after addDrawCall, so it is the index of the call just
        // added.
        if (group.count == 0) {
            group.pairIndex = w.lastFramebufferPairIndex();
            group.projectionIndex = pair.projectionCount - 1;
            group.drawCallIndex = uint32_t(pair.projections[pair.projectionCount - 1].drawCalls.size() - 1);
        }
        group.count++;
        writeRecord(data.extendedGroups[extendedGroup], group);
    }
    if (drawCall.lightsFlag != 0) {
        // Lights 0 to count - 1 are directional; the ambient light follows them.
        const uint32_t pairIndex = w.lastFramebufferPairIndex();
        // The list is indexed by pair, so it grows past pairs that had no lit draw call and leaves
        // empty summaries for them.
        if (pairLightSummaries.size() <= pairIndex) pairLightSummaries.resize(pairIndex + 1);
        LightSummary& summary = pairLightSummaries[pairIndex];
        // One slot is held back so that the ambient light, at index count, still lies inside the
        // array.
        const uint32_t count = std::min<uint32_t>(rsp.lightCount, RSP::kLights - 1);
        const bool pointLighting =
            currentGBIPointLighting() == 1 && (drawCall.head.geometryMode & kPointLighting) != 0;
        for (uint32_t i = 0; i < count; i++) summary.addDirectional(rsp.lights, i, pointLighting);
        summary.addAmbient(rsp.lights, count);
    }
    // Mode 1 opens a vertex test and mode 2 closes it. The draw calls that carry those modes are
    // not counted themselves; the ones between them add three indices per triangle.
    if (drawCall.vertexTestMode == 2) {
        w.vertexTest.active = false;
    } else if (drawCall.vertexTestMode == 1) {
        w.vertexTest.active = true;
    } else if (w.vertexTest.active) {
        w.vertexTest.testedIndexCount += uint64_t(triangleCount) * 3;
    }
    // The transform range restarts inverted, with first above last, so that it is empty until a
    // transform is added. The other fields carry over, because applyChanges rewrites only what
    // changed.
    drawCall.head.firstTransform = 0xFFFF;
    drawCall.head.lastTransform = 0;
    triangleCount = 0;
    drawCall.drawFloat = 0.0f;
    drawCall.drawWord = 0;
}

// Brings the pending record up to date before a primitive. It overwrites the record that flush
// files, so earlier triangles must be flushed before this runs.
void State::applyChanges() {
    auto changed = [this](uint32_t kind) { return (changeMask >> kind) & 1; };
    DrawCallRecord& d = drawCall;
    // Loads mark a change, so the draw call after one always passes here.
    d.loadOperationCount = uint32_t(workload_->drawData.loadOperations.size());
    // The stacks keep their current value at depth - 1, here and below, so a depth must be at
    // least 1.
    if (changed(ChangeCombine)) {
        const uint64_t combine = rdp.combines[rdp.combineDepth - 1];
        d.head.combinerLow = uint32_t(combine);
        d.head.combinerHigh = uint32_t(combine >> 32);
    }
    if (changed(ChangeOtherMode)) {
        d.head.otherModeLow = rdp.otherModeL;
        d.head.otherModeHigh = rdp.otherModeH;
    }
    if (changed(ChangeGeometryMode)) d.head.geometryMode = rsp.geometryMode();
    if (changed(ChangePrimColor)) {
        d.primColor = rdp.primColors[rdp.primDepth - 1];
        d.primLOD = rdp.primLODs[rdp.primDepth - 1];
    }
    if (changed(ChangePrimDepth)) d.primDepth = rdp.primDepths[rdp.primDepthDepth - 1];
    if (changed(ChangeEnvColor)) d.envColor = rdp.envColors[rdp.envDepth - 1];
    if (changed(ChangeFogColor)) d.fogColor = rdp.fogColors[rdp.fogDepth - 1];
    if (changed(ChangeBlendColor)) d.blendColor = rdp.blendColors[rdp.blendDepth - 1];
    if (changed(ChangeFillColor)) d.fillColor = rdp.fillColors[rdp.fillDepth - 1];
    if (changed(ChangeConvert)) std::memcpy(d.convert, rdp.convert, sizeof(d.convert));
    if (changed(ChangeKey)) {
        d.keyCenter = rdp.keyCenter;
        d.keyScale = rdp.keyScale;
    }
    if (changed(ChangeScissor)) {
        d.scissor = rdp.scissors[rdp.scissorDepth - 1];
        d.scissorMode = rdp.scissorModes[rdp.scissorDepth - 1];
        d.scissorLeftOrigin = rdp.scissorLeftOrigins[rdp.scissorDepth - 1];
        d.scissorRightOrigin = rdp.scissorRightOrigins[rdp.scissorDepth - 1];
    }
    if (changed(ChangeLightCount)) d.lightsFlag = rsp.lightCount > 0 ? 1 : 0;
    if (changed(ChangeObjectRenderMode)) d.objectRenderMode = rsp.objectRenderMode;
    if (changed(ChangeVertexTest)) {
        d.vertexTestMode = rsp.vertexTestMode;
        d.vertexTestVertex = rsp.vertexTestVertex;
    }
    if (changed(ChangeExtendedDrawFlags)) d.extendedDrawFlags = rdp.extendedDrawFlags;
    // The tiles a draw samples depend on these three kinds, and the record's combiner and other
    // mode have to be updated above before they are read here. When none of them changed, the draw
    // call keeps the tile range of the one before.
    if (changed(ChangeCombine) || changed(ChangeTexture) || changed(ChangeOtherMode)) {
        const uint64_t combine = uint64_t(d.head.combinerLow) | (uint64_t(d.head.combinerHigh) << 32);
        const uint64_t otherMode = uint64_t(d.head.otherModeLow) | (uint64_t(d.head.otherModeHigh) << 32);
        uint32_t count;
        // With texturing on, the level count decides and the combiner isn't asked. Otherwise the
        // range must reach the highest tile used: a combiner that reads only tile 1 still takes
        // two records, because they are consecutive.
        if (d.textureOn != 0) {
            count = d.textureLevels;
        } else {
            const bool tile0 = combinerUsesTile(combine, otherMode, 0, false);
            const bool tile1 = combinerUsesTile(combine, otherMode, 1, false);
            count = tile0 || tile1 ? 1 + uint32_t(tile1) : 0;
        }
        DrawData& data = workload_->drawData;
        const uint32_t base = uint32_t(data.tileParams.size());
        d.head.firstTile = base;
        d.head.tileCount = count;
        // tileParams and textures grow together because firstTile indexes both.
        data.tileParams.resize(base + count);
        data.textures.resize(base + count);
        const bool copyMode = cycleType(d.head.otherModeHigh) == CycleTypeCopy;
        const uint32_t tlut = d.head.otherModeHigh & 0xC000;
        FramebufferPair& pair = workload_->framebufferPairs[workload_->lastFramebufferPairIndex()];
        for (uint32_t i = 0; i < count; i++) {
            // Tile numbers wrap within the eight descriptors: starting at tile 7, the second level
            // reads tile 0.
            const TileDescriptor& tile = rdp.tiles[(d.textureTile + i) & 7];
            TextureRecord texture;
            RDPTile params{};
            // A tile with a line of 0 keeps default records and is not queued for hashing, but it
            // still fills its place so that later tiles keep their index.
            if (tile.line != 0) {
                fillTile(tile, copyMode, texture);
                params = rdpTileRecord(tile);
                texture.tlut = tlut != 0 ? 1 : 0;
                // A palette that comes from a framebuffer the pair draws into can't be read within
                // the same pass.
                if (findTileCopy(tile, tlut, texture)) pair.separatePass = true;
                // The full sync hashes what no tile copy provides.
                if (texture.fromTileCopy == 0) workload_->pendingTextureIndices.push_back(base + i);
            }
            writeRecord(data.textures[base + i], texture);
            writeRDPTile(data.tileParams[base + i], params);
        }
    }
    // Cleared last, since the tests above read the mask. Changes marked from here on belong to the
    // next draw call.
    changeMask = 0;
}

// Files the pending work under the pair in the order it was queued. Each index is taken before its
// record is appended, so it names that record, and each list is emptied so that nothing is filed
// twice.
void State::movePendingIntoPair(FramebufferPair& pair) {
    DrawData& data = workload_->drawData;
    for (const FramebufferOperation& copy : pendingTileCopies) {
        pair.tileCopies.push_back(uint32_t(data.tileCopies.size()));
        data.tileCopies.emplace_back();
        writeRecord(data.tileCopies.back(), copy.region);
        // The draw data gets only the region; the whole operation is kept here, where
        // nameReinterpretationPalette can still find it after the pair has ended.
        workloadTileCopies.push_back(copy);
    }
    pendingTileCopies.clear();
    for (const RecordBytes<16>& upload : pendingUploadRecords) {
        pair.framebufferUploads.push_back(uint32_t(data.framebufferUploads.size()));
        data.framebufferUploads.push_back(upload);
    }
    pendingUploadRecords.clear();
    pair.uploadIndices.insert(pair.uploadIndices.end(), pendingUploadIndices.begin(), pendingUploadIndices.end());
    pendingUploadIndices.clear();
}

// Closes the last pair: files what is pending, then registers the images it drew. A pair that drew
// nothing registers no framebuffer but still marks both images as changed.
void State::endFramebufferPair(uint32_t reason) {
    Workload& w = *workload_;
    FramebufferPair& pair = w.framebufferPairs[w.lastFramebufferPairIndex()];
    pair.endReason = reason;
    // Without a pair the full sync makes one for what is pending.
    if (w.framebufferPairCount != 0) movePendingIntoPair(pair);
    if (!pair.drawnArea.isNull()) {
        // The drawn area's bottom when the scissor gives fewer rows.
        const int32_t rows = std::max(pair.scissor.isNull() ? 0 : pair.scissor.bottomPixel(true),
                                      pair.drawnArea.bottomPixel(true));
        const uint32_t height = uint32_t(std::max(rows, 0));
        Framebuffer& color = framebufferManager.get(pair.colorAddress, pair.size, pair.width, height);
        color.fmt = pair.format;
        color.modifiedCounter = ++framebufferDrawCounter;
        if (!pair.depthWrittenArea.isNull()) {
            // The depth image is 16 bits per pixel (size 2), has the colour image's dimensions,
            // and takes the same counter value, which marks both as written by one pair.
            Framebuffer& depth = framebufferManager.get(pair.depthAddress, 2, pair.width, height);
            depth.fmt = 5;
            depth.modifiedCounter = framebufferDrawCounter;
        }
    }
    rdp.colorImageChanged = 1;
    rdp.depthImageChanged = 1;
}

void State::prepareDisplayList() {
    // The waiting copies to RAM are settled first, so that queueRAMChanges looks at RDRAM with the
    // finished frames in it.
    checkFramebufferWrites(true);
    if (!ramUploadsPending) return;
    ramUploadsPending = false;
    queueRAMChanges();
}

// Registers rows of a framebuffer whose contents will reach RDRAM later. It must run while RDRAM
// still holds what the later comparison should expect, because that is what the snapshot records.
void State::scheduleWriteCheck(uint32_t framebuffer, uint32_t pixelSize, uint32_t firstRow, uint32_t endRow) {
    writeCheckAddresses.push_back({framebuffer, pixelSize, firstRow, endRow});
    snapshotFramebuffer(framebuffer, pixelSize, endRow);
    const Framebuffer* fb = framebufferManager.find(framebuffer);
    if (fb == nullptr) return;
    WriteCheckSnapshot& snapshot = writeCheckMap[framebuffer];
    // The size code gives half the bytes per pixel as a shift: width 320 at size 2 is (320 << 2)
    // >> 1 = 640 bytes.
    const uint64_t rowBytes = (uint64_t(fb->width) << pixelSize) >> 1;
    const uint64_t offset = framebuffer - snapshot.start;
    // Rows become word indices, with the start rounded down and the end rounded up so that partly
    // covered words are included. At 640 bytes a row and offset 0, rows 10 to 20 give words 1600
    // to 3200.
    const uint64_t begin = (offset + firstRow * rowBytes) / 4;
    const uint64_t end = std::min<uint64_t>((offset + endRow * rowBytes + 3) / 4, snapshot.words.size());
    if (begin < end) snapshot.ranges.emplace_back(uint32_t(begin), uint32_t(end));
}

void State::snapshotFramebuffer(uint32_t framebuffer, uint32_t pixelSize, uint32_t endRow) {
    const Framebuffer* fb = framebufferManager.find(framebuffer);
    if (fb == nullptr) return;
    WriteCheckSnapshot& snapshot = writeCheckMap[framebuffer];
    // Starts at the word that contains the first pixel, since comparing and storing work on whole
    // 32-bit words.
    snapshot.start = framebuffer & ~3u;
    const uint64_t rowBytes = (uint64_t(fb->width) << pixelSize) >> 1;
    // The snapshot stays inside RDRAM.
    const uint64_t end = std::min<uint64_t>(framebuffer + uint64_t(endRow) * rowBytes, rdramSize);
    const uint64_t words = end > snapshot.start ? (end - snapshot.start + 3) / 4 : 0;
    const uint64_t inside = std::min<uint64_t>(words, (rdramSize - std::min<uint64_t>(snapshot.start, rdramSize)) / 4);
    const size_t old = snapshot.words.size();
    // A snapshot only grows, and words it already has are not read again. Going from 100 to 240
    // rows of 640 bytes keeps the first 16000 words and copies the next 22400.
    if (inside <= old) return;
    snapshot.words.resize(inside);
    std::memcpy(snapshot.words.data() + old, fromRDRAM(snapshot.start + uint32_t(old * 4)), (inside - old) * 4);
}

namespace {
void reportCPUWrite(uint32_t address, const char* when, uint32_t counter) {
    // Reports the first 16 writes and then only powers of two, so 17 to 31 are silent and 32 is
    // printed. This keeps a program that does it on every frame from flooding the output.
    if (counter < 17 || (counter & (counter - 1)) == 0) {
        fprintf(stderr,
                "QELD: the CPU wrote to the framebuffer at 0x%08X %s its frame was copied to RAM a list late; it keeps "
                "what the CPU wrote (%u times so far)\n",
                address, when, counter);
    }
}
} // namespace

// Stores the frame into RDRAM word by word, leaving alone the words the CPU has changed. The
// read-back must have finished before this is called.
void State::writeBack(const WriteCheckEntry& entry, Framebuffer& fb, WriteCheckSnapshot& snapshot) {
    thread_local std::vector<uint32_t> scratch;
    // Starting from the snapshot makes words that the read-back doesn't cover compare equal below,
    // so they are not stored. The buffer is kept per thread to reuse its allocation.
    scratch = snapshot.words;
    const uint64_t rowBytes = (uint64_t(fb.width) << entry.pixelSize) >> 1;
    const uint64_t offset = entry.framebuffer - snapshot.start;
    if (rowBytes != 0) {
        // Only whole rows inside the snapshot are converted.
        const uint64_t rows = (scratch.size() * 4 - std::min<uint64_t>(offset, scratch.size() * 4)) / rowBytes;
        const uint32_t endRow = uint32_t(std::min<uint64_t>(entry.endRow, rows));
        if (entry.firstRow < endRow) {
            framebufferManager.readbackRowsTo(fb, reinterpret_cast<uint8_t*>(scratch.data()), scratch.size() * 4, offset,
                                              entry.firstRow, endRow);
        }
    }
    if (writeBackHook) writeBackHook(*this);
    uint32_t* ram = reinterpret_cast<uint32_t*>(fromRDRAM(snapshot.start));
    for (const auto& [begin, end] : snapshot.ranges) {
        for (uint32_t i = begin; i < end; i++) {
            if (scratch[i] == snapshot.words[i]) continue;
            uint32_t expected = snapshot.words[i];
            // Whatever the CPU wrote since the snapshot wins.
            if (!std::atomic_ref<uint32_t>(ram[i]).compare_exchange_strong(expected, scratch[i])) {
                if (snapshot.merge != 0) continue;
                snapshot.cpuWrote = 1;
                reportCPUWrite(entry.framebuffer, "while", ++writeCheckCounter);
                return;
            }
            // The snapshot follows RDRAM, so a second entry for the same framebuffer expects the
            // word just stored instead of taking it for a CPU write.
            snapshot.words[i] = scratch[i];
        }
    }
}

void State::checkFramebufferWrites(bool /*wait*/) {
    // snapshotFramebuffer can leave snapshots without a scheduled check; they are dropped here.
    if (writeCheckAddresses.empty()) {
        writeCheckMap.clear();
        return;
    }
    // The copy's read-back was left running on the workload worker; it is waited for here in
    // either mode. Nothing tells whether the GPU finished it short of waiting, and putting the
    // check off would let the next list (and its look for the CPU's writes) read RDRAM without it.
    if (WorkloadQueue* queue = setup_.workloadQueue) {
        // A copy the full sync put off is read back now, once its workload is drawn.
        if (!deferredReadbacks_.empty()) {
            thread_local std::vector<FramebufferReadback> readbacks;
            readbacks.clear();
            for (const DeferredReadback& r : deferredReadbacks_) {
                // Framebuffers are looked up by address again, and those that no longer exist are
                // left out.
                if (Framebuffer* fb = framebufferManager.find(r.address)) readbacks.push_back({fb, r.rows, r.depth});
            }
            deferredReadbacks_.clear();
            // The read-back must follow the drawing of its workload, or it would fetch an
            // unfinished frame.
            queue->waitForProcessedWorkload(deferredWorkloadId_);
            queue->readBackFramebuffers(readbacks, false);
        }
        queue->finishReadback();
        for (const WriteCheckEntry& entry : writeCheckAddresses) {
            if (Framebuffer* fb = framebufferManager.find(entry.framebuffer)) fb->storage.releaseDeferred();
        }
    }
    for (const WriteCheckEntry& entry : writeCheckAddresses) {
        Framebuffer* fb = framebufferManager.find(entry.framebuffer);
        const auto found = writeCheckMap.find(entry.framebuffer);
        // A framebuffer that the CPU has written as often as its limit allows is no longer copied
        // back.
        if (fb == nullptr || found == writeCheckMap.end() || fb->cpuWriteCount >= fb->cpuWriteLimit) continue;
        WriteCheckSnapshot& snapshot = found->second;
        // Several entries can share a snapshot, so the comparison with RDRAM happens once, before
        // the first of them stores anything. Only the scheduled ranges are compared.
        if (snapshot.checked == 0) {
            snapshot.checked = 1;
            const uint32_t* ram = reinterpret_cast<const uint32_t*>(fromRDRAM(snapshot.start));
            for (const auto& [begin, end] : snapshot.ranges) {
                if (std::memcmp(ram + begin, snapshot.words.data() + begin, size_t(end - begin) * 4) != 0) {
                    snapshot.cpuWrote = 1;
                }
            }
            if (snapshot.cpuWrote != 0) reportCPUWrite(entry.framebuffer, "before", ++writeCheckCounter);
        }
        if (snapshot.cpuWrote != 0) {
            fb->cpuWriteCount++;
            // Without merge, one changed word leaves the whole frame to the CPU. With merge,
            // writeBack sorts it out word by word.
            if (snapshot.merge == 0) continue;
        }
        writeBack(entry, *fb, snapshot);
    }
    // Runs after the entries are done, because several may have updated one snapshot. The hash is
    // taken from the snapshot and not from RDRAM, so a CPU write arriving now doesn't slip into
    // it.
    for (auto& [address, snapshot] : writeCheckMap) {
        Framebuffer* fb = framebufferManager.find(address);
        if (fb == nullptr || snapshot.checked == 0 || snapshot.cpuWrote != 0) continue;
        fb->ramSize = uint32_t(snapshot.words.size() * 4);
        fb->ramHash = XXH3_64bits(snapshot.words.data(), snapshot.words.size() * 4);
        fb->ramHashFresh = 1;
    }
    writeCheckAddresses.clear();
    writeCheckMap.clear();
}

} // namespace QELD
