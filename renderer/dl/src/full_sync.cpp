// The full sync's CPU passes over a closed workload: texture-tile checks, the draw calls' shader
// keys and constants, the texture step that hashes what each draw call samples, and the closing
// of the workload before the queue takes it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "qeld/dl/framebuffer_input.h"
#include "qeld/dl/state.h"
#include "qeld/dl/workload_presets.h"
#include "qeld/platform.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/textures/texture_cache.h"
#include "shaders/raster_records.h"
#include "dl_internal.h"

namespace QELD {

namespace {

constexpr float kShiftScales[16] = {1.0f,        0.5f,         0.25f,         0.125f,        0.0625f,    0.03125f,
                                    0.015625f,   0.0078125f,   0.00390625f,   0.001953125f,  0.0009765625f,
                                    32.0f,       16.0f,        8.0f,          4.0f,          2.0f};

// The texels of one axis a draw samples, relative to the tile: [low, high] in 64 bits, a clamp
// limiting them to the tile, and the size the mask allows.
int64_t sampledSize(int32_t lowest, int32_t highest, uint8_t shift, uint16_t upperLeft, uint16_t lowerRight,
                    bool clamps, uint8_t mask) {
    int64_t low = INT_MIN, high = INT_MAX;
    if (lowest <= highest) {
        const double scale = kShiftScales[shift & 15];
        low = int64_t(std::trunc(double(lowest) * scale)) - upperLeft / 4;
        high = int64_t(std::trunc(std::ceil(double(highest) * scale))) - upperLeft / 4;
    }
    if (clamps) {
        low = std::max<int64_t>(low, 0);
        high = std::min<int64_t>(high, (int64_t(lowerRight) - int64_t(upperLeft) + 3) >> 2);
    }
    if (mask == 0) return high;
    const int64_t wrap = int64_t(1) << std::min<uint32_t>(mask, 15);
    return low < 0 ? wrap : std::min(wrap, high);
}

uint16_t saturate16(int64_t value) { return uint16_t(std::clamp<int64_t>(value, 0, 0xFFFF)); }

// The texels of one axis of a tile as the texture step hashes it: the tile's size, limited to
// the wrap when the mask is set, and at least one.
uint32_t drawnTextureSize(uint16_t upperLeft, uint16_t lowerRight, uint8_t mask) {
    int64_t size = ((int64_t(lowerRight) - int64_t(upperLeft)) >> 2) + 1;
    if (mask != 0) size = std::min<int64_t>(size, int64_t(1) << std::min<uint32_t>(mask, 15));
    return uint32_t(std::max<int64_t>(size, 1));
}

// The clamp and mirror bits of a tile's two axes and its sampler number.
struct TileSampling {
    uint32_t modeS, modeT, sampler;
};
TileSampling tileSampling(const TextureRecord& record) {
    // No tile is sampled natively here: its sampler number stays 0.
    return {uint32_t(record.tile.cms & 3), uint32_t(record.tile.cmt & 3), 0};
}

// Bits 5 and 6 of the flags: the two-cycle blends the shader can draw without reading memory
// twice; `message` is set for a blend that has no fast form.
uint32_t blenderFlags(uint32_t l, uint32_t h, bool& message) {
    const uint32_t cycle = (h >> 20) & 3;
    int32_t cycles = cycle == 0 ? 1 : cycle == 1 ? 2 : 0;
    if ((l & 0x4000) == 0 && cycles > 0) cycles--;
    const uint32_t p1 = (l >> 30) & 3, a1 = (l >> 26) & 3, m1 = (l >> 22) & 3, b1 = (l >> 18) & 3;
    const uint32_t p2 = (l >> 28) & 3, a2 = (l >> 24) & 3, m2 = (l >> 20) & 3, b2 = (l >> 16) & 3;
    const bool reads1 = p1 == 1 || m1 == 1, reads2 = p2 == 1 || m2 == 1;
    const bool odd1 = reads1 && (b1 == 1 || b1 == 2) && a1 != 3;
    message = false;
    if (cycles == 1) {
        message = odd1;
        return 0;
    }
    if (cycles != 2) return 0;
    const bool examined = (reads2 && (b2 == 1 || b2 == 2) && a2 != 3) || odd1 ||
                          (b1 != 3 && a1 != 3 && !(m1 == p1 && b1 == 0) && reads1);
    if (!examined) return 0;
    if (m1 == 1 && m2 == 1 && p1 == 0 && b1 == 0 && p2 == 0 && b2 == 0 && a1 == 0 && a2 == 0) {
        return RenderFlagBits::blenderAlphaTwice;
    }
    const bool odd = m1 != 1 || m2 != 1 || b2 != 0 || p2 != 0 || b1 != 0 || p1 == 1;
    message = odd;
    return odd ? 0 : RenderFlagBits::blenderSecondCycle;
}

RDPParams drawCallConstants(const DrawCallRecord& d) {
    RDPParams p{};
    auto copy4 = [](const float4& from, float (&to)[4]) { std::memcpy(to, &from, sizeof(to)); };
    copy4(d.primColor, p.primColor);
    copy4(d.envColor, p.envColor);
    copy4(d.fogColor, p.fogColor);
    p.primLOD[0] = d.primLOD.x;
    p.primLOD[1] = d.primLOD.y;
    p.primDepth[0] = d.primDepth.x;
    p.primDepth[1] = d.primDepth.y;
    copy4(d.blendColor, p.blendColor);
    // Alpha compared against the threshold with coverage as alpha: no threshold.
    const uint32_t l = d.head.otherModeLow;
    if ((l & 3) == 1 && ((l >> 12) & 3) == 2) p.blendColor[3] = 0.0f;
    copy4(d.keyCenter, p.keyCenter);
    copy4(d.keyScale, p.keyScale);
    for (int i = 0; i < 4; i++) p.convertK0123[i] = d.convert[i];
    p.convertK45[0] = d.convert[4];
    p.convertK45[1] = d.convert[5];
    p.fillColor = d.fillColor;
    return p;
}

// The texture cache as the raw TMEM registration takes it.
class CacheUploadQueue final : public TMEMUploadQueue {
public:
    explicit CacheUploadQueue(TextureCache& cache) : cache_(cache) {}
    bool lookupTexture(uint64_t hash, uint64_t frame, uint32_t& slot) override {
        return cache_.lookupTexture(hash, frame, slot);
    }
    void queueGPUUploadTMEM(uint64_t hash, uint64_t frame, const uint8_t* bytes, int32_t byteCount, uint32_t width,
                            uint32_t height, uint32_t tlut, const TileDescriptor& tile, bool decodeTMEM) override {
        cache_.queueGPUUploadTMEM(hash, frame, bytes, byteCount, width, height, tlut, tile, decodeTMEM);
    }

private:
    TextureCache& cache_;
};

/// Holds a texture-cache lock for its scope (none for a null cache).
class TextureCacheLock {
public:
    explicit TextureCacheLock(TextureCache* cache) : cache_(cache) {
        if (cache_ != nullptr) cache_->incrementLock();
    }
    ~TextureCacheLock() {
        if (cache_ != nullptr) cache_->decrementLock();
    }
    TextureCacheLock(const TextureCacheLock&) = delete;
    TextureCacheLock& operator=(const TextureCacheLock&) = delete;

private:
    TextureCache* cache_;
};

} // namespace

bool State::setupPairFramebuffer(const Workload& workload, uint32_t index, FramebufferReadback& color,
                                 FramebufferReadback& depth) {
    if (index >= workload.framebufferPairCount || index >= workload.framebufferPairs.size()) return false;
    const FramebufferPair& pair = workload.framebufferPairs[index];
    if (pair.scissor.isEmpty()) return false;
    const uint32_t rows = uint32_t(std::max(pair.scissor.bottomPixel(true), 0));
    if (rows == 0 || pair.width == 0) return false;
    color = {};
    depth = {};
    // A fill of the depth image reaches RAM as the depth target it cleared.
    if (!pair.clearsDepthImage()) {
        color.framebuffer = &framebufferManager.get(pair.colorAddress, pair.size, pair.width, rows);
        color.rows = color.framebuffer->height;
    }
    // A pair that compares or writes depth leaves its depth image in RAM too, in 16 bits; without
    // a depth image set (address 0) there is nowhere to put it.
    if (pair.depthAddress != 0 && (pair.clearsDepthImage() || (pair.depthAddress != pair.colorAddress && pair.usesDepth()))) {
        depth.framebuffer = &framebufferManager.get(pair.depthAddress, 2, pair.width, rows);
        depth.framebuffer->usedAsDepth = true;
        depth.rows = depth.framebuffer->height;
        depth.depth = true;
    }
    return true;
}

void State::planSeparatePasses(Workload& workload) const {
    workload.separatePassStarts.clear();
    const bool batching = copyWithGPU();
    const uint32_t count = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
    for (uint32_t p = 1; p < count; p++) {
        if (!batching || workload.framebufferPairs[p].separatePass) workload.separatePassStarts.push_back(p);
    }
}

void State::processFramebufferPairs(const Workload& workload, uint32_t upTo, bool lateCopy) {
    readbacks_.clear();
    WorkloadQueue* queue = setup_.workloadQueue;
    const uint32_t count = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
    // Drawn pass by pass, the workload thread uses the framebuffer manager for the pass's tile
    // copies: it is touched here only once the pass is drawn.
    const bool passes = queue != nullptr && !workload.separatePassStarts.empty();
    if (passes) {
        // After the last pass the interpolated frames make their copies again: all of them.
        if (upTo < count) {
            queue->waitForDrawnPairs(workload.workloadId, upTo);
        } else {
            queue->waitForAllFrames(workload.workloadId);
        }
    }
    // A framebuffer several pairs drew is read back once, over all their rows.
    auto add = [&](const FramebufferReadback& readback) {
        if (readback.framebuffer == nullptr) return;
        auto same = std::find_if(readbacks_.begin(), readbacks_.end(),
                                 [&](const FramebufferReadback& r) { return r.framebuffer == readback.framebuffer; });
        if (same != readbacks_.end()) {
            same->rows = std::max(same->rows, readback.rows);
        } else {
            readbacks_.push_back(readback);
        }
    };
    const uint32_t end = std::min<uint32_t>(upTo, uint32_t(workload.framebufferPairs.size()));
    for (uint32_t p = processedPairs_; p < end; p++) {
        FramebufferReadback color, depth;
        if (!setupPairFramebuffer(workload, p, color, depth)) continue;
        add(color);
        add(depth);
    }
    processedPairs_ = std::max(processedPairs_, end);
    if (readbacks_.empty()) return;
    if (!framebufferManager.convertToRAM) {
        if (queue == nullptr) return;
        // A frame that no pair of its own reads back, into framebuffers the CPU has not written,
        // is copied by the next write check: neither the full sync nor the game's DP done waits
        // for the workload thread to draw it.
        const bool cpuWrites = std::any_of(readbacks_.begin(), readbacks_.end(), [](const FramebufferReadback& r) {
            return r.framebuffer->cpuWriteCount != 0;
        });
        if (!passes && !lateCopy && !cpuWrites) {
            deferredReadbacks_.clear();
            deferredWorkloadId_ = workload.workloadId;
            for (const FramebufferReadback& r : readbacks_) {
                deferredReadbacks_.push_back({r.framebuffer->addressStart, r.rows, r.depth});
                scheduleWriteCheck(r.framebuffer->addressStart, r.framebuffer->siz, 0, r.rows);
                writeCheckMap[r.framebuffer->addressStart].merge = 1;
            }
            return;
        }
        if (!passes) queue->waitForProcessedWorkload(workload.workloadId);
        // A late copy is finished by the write check, so the full sync does not wait for it.
        queue->readBackFramebuffers(readbacks_, !lateCopy);
    }
    for (const FramebufferReadback& r : readbacks_) {
        if (lateCopy) {
            scheduleWriteCheck(r.framebuffer->addressStart, r.framebuffer->siz, 0, r.rows);
        } else {
            framebufferManager.readbackRowsTo(*r.framebuffer, rdram, rdramSize, r.framebuffer->addressStart, 0, r.rows);
        }
    }
}

void State::queuePairRAMUploads(const Workload& workload, FramebufferWorkloadInput& input) {
    input.ramUploads.clear();
    // Targets the workload thread made anew without a snapshot to fill them from hold none of
    // their rows.
    if (WorkloadQueue* queue = setup_.workloadQueue) {
        std::vector<RenderTargetKey> remade;
        queue->takeRemadeTargets(remade);
        for (const RenderTargetKey& key : remade) {
            Framebuffer* framebuffer = framebufferManager.find(key.address);
            if (framebuffer != nullptr && framebuffer->width == key.width && framebuffer->siz == key.siz) {
                framebuffer->uploadedRows = 0;
            }
        }
    }
    const uint32_t count = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
    for (uint32_t p = 0; p < count; p++) {
        FramebufferReadback color, depth;
        if (!setupPairFramebuffer(workload, p, color, depth)) continue;
        for (const FramebufferReadback* r : {&color, &depth}) {
            Framebuffer* framebuffer = r->framebuffer;
            if (framebuffer == nullptr) continue;
            // RDRAM no longer holds what the last full sync left: the CPU wrote, all rows again.
            // A colour framebuffer's writes reach its target as RAM-change operations instead.
            if (r->depth && framebuffer->uploadedRows != 0) {
                const uint64_t hash = framebuffer->hashRAM(rdram, rdramSize);
                if (hash != framebuffer->ramHash) {
                    framebuffer->uploadedRows = 0;
                    framebuffer->ramHash = hash;
                }
            }
            if (framebuffer->uploadedRows >= r->rows) continue;
            const uint32_t rowBytes = framebuffer->imageRowBytes(framebuffer->width);
            if (rowBytes == 0 || framebuffer->width > RenderTarget::maxDimension) continue;
            const uint32_t first = framebuffer->uploadedRows;
            const uint32_t end = std::min(r->rows, RenderTarget::maxDimension);
            framebuffer->uploadedRows = r->rows;
            if (first >= end) continue;
            PairRAMUpload& upload = input.ramUploads.emplace_back();
            upload.pair = p;
            upload.width = framebuffer->width;
            upload.depth = r->depth;
            upload.fmt = uint8_t(r->depth ? DepthImageFormat : framebuffer->fmt);
            upload.siz = uint8_t(r->depth ? 2 : framebuffer->siz);
            upload.firstRow = first;
            upload.rows = end - first;
            // Rows past the end of RDRAM stay zero.
            upload.bytes.assign(size_t(upload.rows) * rowBytes, 0);
            copyFromRDRAM(rdram, rdramSize, uint64_t(framebuffer->addressStart) + uint64_t(first) * rowBytes,
                          upload.bytes.data(), upload.bytes.size());
        }
    }
}

bool State::callRenderHook() {
    const RenderHookDraw& draw = getRenderHookDraw();
    if (!renderHookEnabled || !draw) return false;
    // The pairs are drawn on the workload thread: the hook gets no list of the state's.
    draw(nullptr, nullptr);
    return true;
}

void State::presentInstantly(const Workload& workload) {
    PresentQueue* presentQueue = setup_.presentQueue;
    if (presentQueue == nullptr || presentQueue->diagnosticFlag || enhancements().presentationMode != 2) return;
    thread_local std::vector<uint32_t> seen;
    seen.clear();
    const uint32_t count = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
    for (uint32_t p = count; p-- > 0;) {
        const FramebufferPair& pair = workload.framebufferPairs[p];
        if (std::find(seen.begin(), seen.end(), pair.colorAddress) != seen.end()) continue;
        seen.push_back(pair.colorAddress);
        // Only a pair that draws colour counts; a depth image drawn as colour does not.
        if (pair.scissor.isEmpty() || pair.colorAddress == pair.depthAddress) continue;
        const VIHistory& history = viState.history;
        for (uint32_t back = 0; back < 3; back++) {
            const VI& vi = history.entries[(history.index + 3 - back) % 3].vi;
            if (vi.isDisplaying() && framebufferManager.resolveVIAddress(vi) == pair.colorAddress &&
                vi.width == pair.width && vi.pixelSize() == pair.size) {
                updateScreen(vi, true);
                return;
            }
        }
        return;
    }
}

void VIRecord::recordShown(uint32_t address, uint16_t width, uint8_t siz) {
    for (const ShownFramebuffer& entry : shown) {
        if (entry.address == address && entry.width == width && entry.siz == siz) return;
    }
    shown[nextShown] = {address, width, siz, 0};
    nextShown = (nextShown + 1) % ShownCount;
}

bool VIRecord::presentedOrOlder(uint32_t address, uint16_t width, uint8_t siz) const {
    for (const ShownFramebuffer& entry : shown) {
        if (entry.address == address && entry.width == width && entry.siz == siz) {
            return entry.workloadId != 0 &&
                   (entry.presentedWorkload == entry.workloadId || entry.workloadId < newestPresented);
        }
    }
    return false;
}

void VIRecord::recordPresented(uint32_t address, uint16_t width, uint8_t siz, uint64_t workloadId) {
    for (ShownFramebuffer& entry : shown) {
        if (entry.address != address || entry.width != width || entry.siz != siz) continue;
        entry.presentedWorkload = workloadId;
        newestPresented = std::max(newestPresented, entry.workloadId);
    }
}

uint64_t VIRecord::drawnBy(uint32_t address, uint16_t width, uint8_t siz) const {
    for (const ShownFramebuffer& entry : shown) {
        if (entry.address == address && entry.width == width && entry.siz == siz) return entry.workloadId;
    }
    return 0;
}

void State::pushTileWarning(Workload& workload, std::string message, uint32_t index) {
    workload.messages.push_back({index, std::move(message), 1});
}

void State::checkTextureTiles(Workload& workload) {
    std::vector<RecordBytes<72>>& textures = workload.drawData.textures;
    const bool developer = developerMode();
    for (uint32_t i = 0; i < textures.size(); i++) {
        TextureRecord r = readRecord<TextureRecord>(textures[i]);
        if (r.sampled != 1) continue;
        const TileDescriptor& t = r.tile;
        const bool clampS = (t.cms & 2) != 0 || t.masks == 0, clampT = (t.cmt & 2) != 0 || t.maskt == 0;
        if (developer && clampS && t.uls > t.lrs) {
            pushTileWarning(workload,
                            formatWorkloadMessage("Texture tile #%u: The tile uses horizontal clamp, but the left coordinate is "
                                          "a higher value than the right coordinate. Only one column of pixels can be "
                                          "used.",
                                          i),
                            i);
        }
        if (developer && clampT && t.ult > t.lrt) {
            pushTileWarning(workload,
                            formatWorkloadMessage("Texture tile #%u: The tile uses vertical clamp, but the top coordinate is a "
                                          "higher value than the bottom coordinate. Only one row of pixels can be used.",
                                          i),
                            i);
        }
        if (r.fromTileCopy == 0 && r.overTMEM == 0) continue;
        // A tile no coordinate reached keeps its INT_MIN to INT_MAX range: all of it is 64-bit.
        const int64_t width = sampledSize(r.minS, r.maxS, t.shifts, t.uls, t.lrs, clampS, t.masks);
        const int64_t height = sampledSize(r.minT, r.maxT, t.shiftt, t.ult, t.lrt, clampT, t.maskt);
        if (r.fromTileCopy != 0) {
            if (width <= r.copyWidth && height <= r.copyHeight) {
                r.overTMEM = 0;
            } else {
                // The copy does not cover what is sampled: TMEM is hashed after all.
                r.fromTileCopy = 0;
                r.hash = 0;
                std::vector<uint32_t>& pending = workload.pendingTextureIndices;
                pending.insert(std::lower_bound(pending.begin(), pending.end(), i), i);
            }
        }
        if (r.overTMEM != 0 && (r.sampledWidth > 4096 || r.sampledHeight > 4096)) {
            r.sampledWidth = saturate16(width);
            r.sampledHeight = saturate16(height);
            const bool halfTMEM = r.tlut != 0 || (t.fmt == 0 && t.siz == 3);
            const int64_t limit = halfTMEM ? 2048 : 4096;
            const int64_t w = std::max<int64_t>(width, 0), h = std::max<int64_t>(height, 0);
            const int64_t bytes = ((w << std::min<uint32_t>(t.siz, 2)) >> 1) + (h * 8 - 8) * int64_t(t.line);
            r.overTMEM = bytes > limit ? 1 : 0;
            if (developer && r.overTMEM != 0) {
                pushTileWarning(workload,
                                formatWorkloadMessage("Texture tile #%u: The tile can sample more bytes than what TMEM can hold "
                                              "due to using a big mask or big clamp coordinates. Unable to provide a "
                                              "fast path for texture sampling.",
                                              i),
                                i);
            }
        }
        writeRecord(textures[i], r);
    }
}

void State::setDrawCallFlags(Workload& workload) {
    DrawData& data = workload.drawData;
    data.drawCallParams.clear();
    workload.drawCallKeys.clear();
    const UserConfiguration& user = setup_.userConfiguration;
    const bool threePointOff = !user.threePointFiltering;
    const bool hdr = setup_.shaderLibrary != nullptr && setup_.shaderLibrary->usesHDR;
    RasterShaderCache* shaders = setup_.rasterShaderCache;
    // Kinds 1 and 2 share a triangle buffer; rectangles and the rest use the other.
    uint32_t trianglePositions[2] = {0, 0};
    for (uint32_t p = 0; p < workload.framebufferPairCount && p < workload.framebufferPairs.size(); p++) {
        FramebufferPair& pair = workload.framebufferPairs[p];
        for (uint32_t k = 0; k < pair.projectionCount; k++) {
            const ProjectionRecord& projection = pair.projections[k];
            const uint32_t kind = projection.type;
            const bool geometry = kind == 1 || kind == 2;
            for (uint32_t n = 0; n < projection.drawCalls.size(); n++) {
                const uint32_t index = projection.drawCalls[n];
                if (index >= data.drawCalls.size()) continue;
                DrawCallRecord d = readRecord<DrawCallRecord>(data.drawCalls[index]);
                d.present = 1;
                d.presetIndex = 0;
                uint32_t& position = trianglePositions[geometry ? 0 : 1];
                d.trianglePosition = position;
                position += 3 * d.head.triangleCount;

                const uint32_t l = d.head.otherModeLow, h = d.head.otherModeHigh;
                const uint32_t cycle = (h >> 20) & 3;
                // The raster shaders read the combiner as the command gives it: its second word in
                // ccL, the first (without the opcode) in ccH.
                RenderParams key{d.head.combinerHigh, d.head.combinerLow & 0x00FFFFFF, l, h, 0};
                RenderFlags flags = 0;
                bool blenderMessage = false;
                flags |= blenderFlags(l, h, blenderMessage);
                if (blenderMessage && developerMode()) {
                    workload.messages.push_back({p,
                                                 "Unable to provide a fast rendering path for blender with non-standard "
                                                 "behavior. The render mode might not be intentional.",
                                                 2, k, n});
                }
                const uint32_t filter = (d.extendedDrawFlags >> 1) & 3;
                const bool linear =
                    filter == 2 ? true : filter == 1 ? ((h >> 12) & 3) == 2 || threePointOff : threePointOff;
                if (linear) flags |= RenderFlagBits::linearFiltering;
                if (kind == 3) flags |= RenderFlagBits::rect;
                const uint64_t combine = uint64_t(d.head.combinerLow) | (uint64_t(d.head.combinerHigh) << 32);
                const uint64_t otherMode = uint64_t(l) | (uint64_t(h) << 32);
                const bool texture0 = cycle == CycleTypeCopy || combinerUsesTile(combine, otherMode, 0, kind == 3);
                const bool texture1 = cycle != CycleTypeCopy && combinerUsesTile(combine, otherMode, 1, kind == 3);
                if (texture0) flags |= RenderFlagBits::usesTexture0;
                if (texture1) flags |= RenderFlagBits::usesTexture1;
                if (hdr) flags |= RenderFlagBits::usesHDR;
                flags |= (sampleCountLog2 & RenderFlagBits::sampleCountShiftMask) << RenderFlagBits::sampleCountShiftShift;
                const bool lod = ((h >> 16) & 1) != 0;
                if (lod && (setup_.enhancementConfiguration.texturesScaleLOD || (d.extendedDrawFlags & 1) != 0)) {
                    flags |= RenderFlagBits::scaleLOD;
                }
                const bool ownUpscale = kind == 3 && user.upscale2D != UserConfiguration::Upscale2D::All;
                // "ScaledOnly" also upscales a rectangle whose texture steps are not one texel a
                // pixel (+-1.0 in 5.10) on both axes.
                const bool scaled =
                    std::abs(int32_t(d.rectangle.dsdx)) != 0x400 || std::abs(int32_t(d.rectangle.dtdy)) != 0x400;
                if (!ownUpscale || ((d.extendedDrawFlags >> 3) & 1) != 0 ||
                    (kind == 3 && user.upscale2D == UserConfiguration::Upscale2D::ScaledOnly && scaled)) {
                    flags |= RenderFlagBits::upscale;
                }
                if (geometry) {
                    if (d.noN != 0) flags |= RenderFlagBits::NoN;
                    if ((d.head.geometryMode & d.cullBothMask) != 0) flags |= RenderFlagBits::culling;
                    if ((d.head.geometryMode & d.shadingSmoothBit) != 0) flags |= RenderFlagBits::smoothShade;
                } else {
                    flags |= RenderFlagBits::NoN | RenderFlagBits::smoothShade;
                }

                const uint32_t tileCount = d.head.tileCount;
                const uint32_t firstTile = d.head.firstTile;
                if (tileCount != 0 && uint64_t(firstTile) + tileCount <= data.textures.size()) {
                    TextureRecord tiles[2];
                    for (uint32_t t = 0; t < tileCount; t++) {
                        const TextureRecord r = readRecord<TextureRecord>(data.textures[firstTile + t]);
                        if (r.overTMEM != 0) flags |= RenderFlagBits::sampleBeyondTMEM;
                        if (r.samplesFramebuffer != 0 && r.fromTileCopy == 0) pair.separatePass = true;
                        if (t < 2) tiles[t] = r;
                    }
                    const TileSampling first = tileSampling(tiles[0]);
                    TileSampling second = tileCount >= 2 ? tileSampling(tiles[1]) : first;
                    bool dynamic = false;
                    if (tileCount >= 2 && lod) {
                        for (uint32_t t = 1; t < tileCount && !dynamic; t++) {
                            const TextureRecord r = readRecord<TextureRecord>(data.textures[firstTile + t]);
                            const TileSampling s = tileSampling(r);
                            dynamic = s.modeS != first.modeS || s.modeT != first.modeT ||
                                      std::memcmp(&r.tile, &tiles[0].tile, 8) != 0;
                        }
                        second = first;
                    }
                    if (dynamic) {
                        flags |= RenderFlagBits::dynamicTiles;
                    } else {
                        flags |= first.modeS << RenderFlagBits::cms0Shift | first.modeT << RenderFlagBits::cmt0Shift;
                        flags |= second.modeS << RenderFlagBits::cms1Shift | second.modeT << RenderFlagBits::cmt1Shift;
                        flags |= first.sampler << RenderFlagBits::nativeSampler0Shift;
                        flags |= second.sampler << RenderFlagBits::nativeSampler1Shift;
                    }
                }
                key.flags = flags;
                if (shaders != nullptr && cycle != CycleTypeFill && skipShaderRequests == 0) shaders->submit(key);
                data.drawCallParams.emplace_back();
                writeRecord(data.drawCallParams.back(), drawCallConstants(d));
                workload.drawCallKeys.push_back(key);
                writeRecord(data.drawCalls[index], d);
            }
        }
    }
}

void State::hashPairTextures(Workload& workload, uint32_t pairIndex, TextureStepCounts& counts) {
    if (pairIndex >= workload.framebufferPairCount || pairIndex >= workload.framebufferPairs.size()) return;
    const FramebufferPair& pair = workload.framebufferPairs[pairIndex];
    DrawData& data = workload.drawData;
    const std::vector<uint32_t>& pending = workload.pendingTextureIndices;
    TextureCache* cache = setup_.textureCache;
    // A folder set anew starts a session in which every texture is dumped again.
    if (inspector.textureDumpDirectory != textureDumpSession) {
        textureDumpSession = inspector.textureDumpDirectory;
        if (!textureDumpSession.empty()) textureHashSets.startDumping();
    }
    const TextureDumpView view{rdp.tmem, rdp.loadHistory, rdram, rdramSize, textureDumpSession};
    for (uint32_t k = 0; k < pair.projectionCount; k++) {
        for (const uint32_t index : pair.projections[k].drawCalls) {
            if (index >= data.drawCalls.size()) continue;
            const DrawCallRecord d = readRecord<DrawCallRecord>(data.drawCalls[index]);
            replayLoadsTo(workload, counts.loads, d.loadOperationCount);
            const uint64_t first = d.head.firstTile, end = first + d.head.tileCount;
            // Colour-index reinterpretations read the palette this draw call's loads left in TMEM.
            for (uint64_t t = first; t < end && t < data.textures.size(); t++) {
                const TextureRecord r = readRecord<TextureRecord>(data.textures[t]);
                if (r.fromTileCopy != 0) nameReinterpretationPalette(r);
            }
            // Records made for no draw call are passed over.
            while (counts.textures < pending.size() && pending[counts.textures] < first) counts.textures++;
            for (; counts.textures < pending.size() && pending[counts.textures] < end; counts.textures++) {
                const uint32_t t = pending[counts.textures];
                if (cache == nullptr || t >= data.textures.size()) continue;
                TextureRecord r = readRecord<TextureRecord>(data.textures[t]);
                if (r.sampled == 0 || r.fromTileCopy != 0) continue;
                const TileDescriptor& tile = r.tile;
                const uint32_t width = drawnTextureSize(tile.uls, tile.lrs, tile.masks);
                const uint32_t height = drawnTextureSize(tile.ult, tile.lrt, tile.maskt);
                if (r.overTMEM != 0) {
                    CacheUploadQueue queue(*cache);
                    r.hash = rawTMEMTextures.registerTMEM(rdp.tmem, queue, syncCounter, 0, uint16_t(kTMEMSize), width,
                                                          height, tile.line, &textureHashSets, &view);
                    if (r.tlut != 0) {
                        // The palette slice of a colour-index tile: one palette of 4-bit texels, all of 8-bit.
                        const bool four = tile.siz == 0;
                        const uint16_t offset = uint16_t(2048 + (four ? 128 * (tile.palette & 15) : 0));
                        rawTMEMTextures.registerTMEM(rdp.tmem, queue, syncCounter, offset, four ? 256 : 2048,
                                                     four ? 16 : 256, 1, 0, &textureHashSets, &view);
                    }
                } else {
                    r.hash = textureHashSets.hashAndTrack(view, tile, *cache, syncCounter, width, height,
                                                          d.head.otherModeHigh & 0xC000);
                }
                writeRecord(data.textures[t], r);
            }
        }
    }
}

void State::finishWorkload(Workload& workload, bool resubmit) {
    workload.workloadId = ++workloadCounter;
    workload.extendedScale = extendedScale;
    workload.extendedOffset[0] = extendedOffsetX;
    workload.extendedOffset[1] = extendedOffsetY;
    workload.repeat = resubmit;
    if (resubmit) return;
    workload.shown = false;
    workload.shownAddress = 0;
    const uint32_t pairCount = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
    bool drawing = false, anyShown = false;
    for (uint32_t p = 0; p < pairCount; p++) drawing = drawing || !workload.framebufferPairs[p].scissor.isEmpty();
    for (ShownFramebuffer& entry : viState.shown) {
        if (entry.address == 0) continue;
        anyShown = true;
        for (uint32_t p = 0; p < pairCount; p++) {
            const FramebufferPair& pair = workload.framebufferPairs[p];
            if (pair.scissor.isEmpty() || pair.colorAddress != entry.address || pair.width != entry.width ||
                pair.size != entry.siz) {
                continue;
            }
            entry.workloadId = workload.workloadId;
            workload.shown = true;
            workload.shownAddress = pair.colorAddress;
        }
    }
    workload.offscreenOnly = anyShown && drawing && !workload.shown;
}

void State::fullSync() {
    checkFramebufferWrites(false);
    flush();
    endFramebufferPair(5);
    Workload& w = *workload_;
    if (!pendingUploadRecords.empty() || !pendingUploadIndices.empty()) {
        if (w.framebufferPairCount == 0) {
            w.addFramebufferPair(rdp.colorImage.address, rdp.colorImage.fmt, rdp.colorImage.siz, rdp.colorImage.width,
                                 rdp.depthImageAddress);
        }
        movePendingIntoPair(w.framebufferPairs[w.lastFramebufferPairIndex()]);
    }
    w.extendedScale = extendedScale;
    w.extendedOffset[0] = extendedOffsetX;
    w.extendedOffset[1] = extendedOffsetY;
    w.skipShaderRequests = skipShaderRequests;
    w.copyToRAM = copyFramesToRAM();
    checkTextureTiles(w);
    setDrawCallFlags(w);
    WorkloadQueue* queue = setup_.workloadQueue;
    // Only the workload thread draws pass by pass: without it the pairs are not drawn here.
    if (w.copyToRAM && queue != nullptr) {
        planSeparatePasses(w);
    } else {
        w.separatePassStarts.clear();
    }
    const std::vector<uint32_t>& passStarts = w.separatePassStarts;
    const uint32_t pairCount = std::min<uint32_t>(w.framebufferPairCount, uint32_t(w.framebufferPairs.size()));

    // The texture step, pair by pair, for the first pass; TMEM then takes the loads after the
    // last draw call.
    TextureStepCounts counts;
    const uint32_t firstPassEnd = passStarts.empty() ? pairCount : passStarts[0];
    for (uint32_t p = 0; p < firstPassEnd; p++) hashPairTextures(w, p, counts);
    if (passStarts.empty()) replayLoadsTo(w, counts.loads, w.drawData.loadOperations.size());
    w.rate = refreshRateOverride != 0xFFFF ? refreshRateOverride : viState.history.frameRateDivisor();
    if (viState.last.isDisplaying()) {
        const VISize size = viState.last.visibleSize();
        w.screen = {size.width, size.height};
        w.aspectCorrection = viState.last.aspectScale();
    }
    cpuTimer.end();
    cpuTimer.log();
    presentTimer.log();
    presentTimer.reset();
    // The presets before the hook, so the inspector's view of this workload shows their materials.
    applyWorkloadPresets(w, drawCallPresets, materialPresets, lightsPresets);
    if (fullSyncHook) fullSyncHook(*this);

    w.syncCounter = syncCounter++;
    if (queue != nullptr) {
        lastWorkloadIndex = queue->currentWorkloadIndex();
        // Drawn once the present before it was shown.
        w.presentId = presentCounter;
        finishWorkload(w, false);
        buildFramebufferInput(w, queue->drawInput(lastWorkloadIndex));
        queuePairRAMUploads(w, queue->drawInput(lastWorkloadIndex));
        const bool makesCopies =
            addFramebufferOperations(w, workloadTileCopies, framebufferManager, queue->drawInput(lastWorkloadIndex));
        const uint64_t handedId = w.workloadId;
        waitBeforeHandOff();
        queue->advanceToNextWorkload();
        // The workload thread makes the tile copies in the manager, in every frame of the
        // workload: it is left alone until then (pass by pass, each pass is waited for).
        if (makesCopies && passStarts.empty()) queue->waitForAllFrames(handedId);
    }
    TextureCache* cache = setup_.textureCache;
    {
        // Dropped on every way out, or evicted textures would never be freed.
        TextureCacheLock lock(w.copyToRAM ? cache : nullptr);
        if (!w.copyToRAM) callRenderHook();
        if (w.copyToRAM) {
            processedPairs_ = 0;
            // Each later pass hashes its textures once the passes before it are in RDRAM.
            for (size_t i = 0; i < passStarts.size(); i++) {
                processFramebufferPairs(w, passStarts[i]);
                const uint32_t end = i + 1 < passStarts.size() ? passStarts[i + 1] : pairCount;
                for (uint32_t p = passStarts[i]; p < end; p++) hashPairTextures(w, p, counts);
                // Their hashes, and the palettes their reinterpretations named, reach the draw input.
                FramebufferWorkloadInput& input = queue->drawInput(lastWorkloadIndex);
                refreshTileHashes(w, input);
                addFramebufferOperations(w, workloadTileCopies, framebufferManager, input);
                if (cache != nullptr) cache->waitForGPUUploads();
                queue->releasePairs(w.workloadId, passStarts[i]);
            }
            // The hook runs while the last pass is drawn; that pass reaches RDRAM through the
            // late-copy check, which keeps whatever the CPU wrote meanwhile.
            const bool lateCopy = setup_.emulatorConfiguration.renderHookAtFullSync && callRenderHook();
            processFramebufferPairs(w, w.framebufferPairCount, lateCopy);
        }
        if (!passStarts.empty()) replayLoadsTo(w, counts.loads, w.drawData.loadOperations.size());
        // An evicted texture is queued again the next time it is drawn, raw TMEM ones included.
        if (cache != nullptr && cache->evictTextures(w.syncCounter, releasedTextureHashes)) {
            textureHashSets.forgetHashes(releasedTextureHashes);
            for (const uint64_t hash : releasedTextureHashes) rawTMEMTextures.hashes.erase(hash);
        }
    }
    // What RDRAM holds of each drawn framebuffer (and depth image) now; the screen update and the
    // next full sync see the CPU's later writes.
    for (uint32_t p = 0; p < pairCount; p++) {
        const FramebufferPair& pair = w.framebufferPairs[p];
        if (pair.scissor.isEmpty()) continue;
        const bool depth = pair.depthAddress != pair.colorAddress && pair.usesDepth();
        for (const uint32_t address : {pair.colorAddress, depth ? pair.depthAddress : 0u}) {
            Framebuffer* framebuffer = address != 0 ? framebufferManager.find(address) : nullptr;
            // A late copy hashes what it writes.
            if (framebuffer == nullptr || writeCheckMap.contains(address)) continue;
            framebuffer->ramHash = framebuffer->hashRAM(rdram, rdramSize);
            framebuffer->ramHashFresh = 1;
        }
    }
    // The next display list looks for the CPU's draws into the frames copied to RAM.
    if (w.copyToRAM) ramUploadsPending = true;
    presentInstantly(w);
    // A present held back for this frame goes once the frame is handed over.
    if (heldPresent_ &&
        viState.drawnBy(heldAddress_, uint16_t(heldVI_.width), uint8_t(heldVI_.pixelSize())) == w.workloadId) {
        heldPresent_ = false;
        updateScreen(heldVI_, true);
    }
    cpuTimer.reset();
    cpuTimer.start();

    refreshRateOverride = 0xFFFF;
    copyToRAMOverride = 0xFF;
    extendedScale = 1.0f;
    extendedOffsetX = extendedOffsetY = 8092.0f;
    skipShaderRequests = 0;
    rsp.resetExtended();
    rdp.resetAlignment();
    // Tile copies made from here on are the next frame's.
    framebufferManager.newFrame();
    if (queue != nullptr) {
        useCurrentWorkload();
        drawCall.loadOperationCount = 0;
    }
}

} // namespace QELD
