#pragma once
// The records of the RDRAM framebuffers the RDP drew into (extent, pixel size, what was drawn
// where, a hash of their RDRAM bytes and their GPU transfer object), the detection of CPU writes
// into them, the video-interface lookups, and the tile copies and TMEM ranges that let texture
// loads read a framebuffer at output resolution. Owned by the renderer state and used on its
// thread; the workload thread reads it only while that thread waits.
//
// RDRAM holds 32-bit words in host order (the byte at console offset a lies at a ^ 3); every RDRAM
// range used here is clamped to the `rdramSize` bytes given.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qeld/combiner_helpers.h"
#include "qeld/fb/framebuffer_storage.h"
#include "qeld/fb/render_target_manager.h"
#include "qeld/fixed_rect.h"
#include "qeld/ram_upload_resources.h"
#include "qeld/render_target.h"
#include "qeld/textures/texture_cache.h"
#include "qeld/vi.h"
#include "shaders/raster_records.h"

namespace QELD {

/// The RDP's pixel sizes: 0 4-bit, 1 8-bit, 2 16-bit, 3 32-bit. Image format 5 is the renderer's
/// depth image.
constexpr uint32_t DepthImageFormat = 5;

/// Copies `bytes` bytes of RDRAM from console offset `address` into `out` in console byte order
/// (undoing the host word order), clamped to RDRAM; returns the bytes copied.
uint64_t copyFromRDRAM(const uint8_t* rdram, uint64_t rdramSize, uint64_t address, uint8_t* out, uint64_t bytes);
/// Writes console-order `bytes` into RDRAM at console offset `address` in host word order,
/// clamped to RDRAM; returns the bytes written.
uint64_t copyToRDRAM(uint8_t* rdram, uint64_t rdramSize, uint64_t address, const uint8_t* bytes, uint64_t count);
/// Copies `bytes` bytes from console offset `address` out of `snapshot` (the host bytes of RDRAM
/// from the entry's address on) into `out` in console byte order; bytes it does not hold are 0.
void copyFromSnapshot(const RDRAMCopyStore& store, const RDRAMCopyStore::Entry& snapshot, uint64_t address,
                      uint8_t* out, uint64_t bytes);

/// The colour and depth images of one upload of RDRAM pixels, reused by size across frames.
class RAMUploadPool {
public:
    /// A free record of this size and kind (made when none), reserved until `reset`; its id
    /// finds it again this frame.
    RAMUpload* get(vlarn::RenderWorker* worker, bool depth, uint32_t width, uint32_t height, bool usesHDR,
                   uint64_t* id);
    /// The record of `id` this frame, or null.
    RAMUpload* find(uint64_t id) const;
    /// Frees every record for the next frame.
    void reset();
    size_t size() const { return records_.size(); }

private:
    struct Record {
        std::unique_ptr<RAMUpload> upload;
        vlarn::RenderWorker* worker = nullptr;
        bool depth = false;
        bool usesHDR = false;
        bool taken = false;
    };
    std::vector<Record> records_;
};

struct TileCopyRegion {
    uint32_t address = 0;
    uint8_t siz = 0;
    uint8_t fmt = 0;
    uint8_t pad[2] = {0, 0};
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t width = 0;
    uint32_t ditherPattern = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    /// XXH3-64 of the 32 bytes.
    uint64_t hash() const;
};
static_assert(sizeof(TileCopyRegion) == 32);

struct TMEMRange {
    uint32_t tmemStart = 0;
    uint32_t tmemEnd = 0;
    TileCopyRegion region;
    uint64_t tileCopyId = 0;
    uint8_t overlapsDrawn = 0;
};

struct TileCopy {
    uint64_t id = 0;
    std::unique_ptr<vlarn::RenderTexture> texture;
    uint32_t allocatedWidth = 0;
    uint32_t allocatedHeight = 0;
    uint32_t address = 0;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t lastUsedEpoch = 0;
    uint8_t identificationFlag = 0;
    uint8_t identification[16] = {};
    uint32_t ditherOffset[2] = {0, 0};
    uint32_t ditherPattern = 0;
    float sampleScale = 1.0f;
    /// Per axis (S, T): the sampling tile's upper-left corner is scaled like its texels, else taken
    /// in the copy's texels; then the texel is moved by `texelShift` and masked with `texelMask`.
    bool ulScaleS = true;
    bool ulScaleT = true;
    uint32_t texelShift[2] = {0, 0};
    uint32_t texelMask[2] = {~0u, ~0u};
    bool colorTargetGrew = false;
    bool depthTargetGrew = false;
    bool textureCreated = false;
    bool failed = false;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer;

    /// Points `tile` at this copy for a tile of `tileWidth` x `tileHeight` texels (a size of 0
    /// keeps one copy texel per tile texel): scales, texel shift and mask, texture size.
    void describeTile(GPUTile& tile, uint32_t tileWidth, uint32_t tileHeight) const;
};

/// What `findTMEMTileCopy` found for a TMEM range.
struct TMEMTileCopy {
    uint64_t tileCopyId = 0;
    uint32_t texelOffset = 0;
    uint32_t lineWidth = 0;
    uint32_t height = 0;
    uint32_t fmt = 0;
    uint32_t siz = 0;
    bool needsReinterpretation = false;
    bool paletteFromFramebuffer = false;
};

class Framebuffer {
public:
    uint32_t addressStart = 0;
    uint32_t addressEnd = 0;
    uint8_t siz = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameHeight = 0;
    uint32_t maxHeight = 0;
    uint32_t extraRows = 0;
    FramebufferStorage storage;
    std::vector<uint8_t> ramCopy;
    FixedRect changeRect;
    uint8_t fmt = 0;
    uint32_t changeType = 0;
    uint64_t modifiedCounter = 0;
    int32_t changedBytes = 0;
    uint32_t ramSize = 0;
    uint64_t ramHash = 0;
    uint32_t ramHashFresh = 0;
    /// Rows [0, uploadedRows) of its target hold its contents (drawn or uploaded from RDRAM).
    uint32_t uploadedRows = 0;
    int32_t ditherPatternCounts[4] = {0, 0, 0, 0};
    std::unordered_map<uint64_t, uint64_t> tileCopyIds;
    uintptr_t tileCopyEpoch = 0;
    uint64_t tileCopyCounter = 0;
    bool widthChanged = false;
    bool sizChanged = false;
    bool overwritten = false;
    bool usedAsDepth = false;
    /// Times the CPU kept what it wrote over a frame copied to RAM, and the count after which the
    /// display list no longer checks this framebuffer for such writes.
    uint32_t cpuWriteCount = 0;
    uint32_t cpuWriteLimit = 8;

    /// (pixels << siz) >> 1.
    uint32_t imageRowBytes(uint32_t pixels) const { return (pixels << siz) >> 1; }
    /// rows x the row size of `width` pixels, in 64 bits.
    uint64_t imageBytes(uint32_t pixels, uint32_t rows) const { return uint64_t(imageRowBytes(pixels)) * rows; }
    /// True when [start, end) meets [addressStart, addressEnd).
    bool overlaps(uint32_t start, uint32_t end) const { return addressStart < end && start < addressEnd; }
    void clearChanges();
    bool hasOtherChangeType(uint32_t type) const { return changeType != 0 && changeType != type; }
    void clearFlags() { widthChanged = sizChanged = overwritten = false; }
    /// The index of the largest dither count (the first of equal ones).
    uint32_t largestDitherPattern() const;
    /// XXH3-64 of the record's RDRAM bytes [addressStart, + ramSize), clamped to RDRAM.
    uint64_t hashRAM(const uint8_t* rdram, uint64_t rdramSize) const;

    /// Uploads rows [firstRow, firstRow + rows) of this framebuffer's snapshot `id` from `snapshots`
    /// into an upload record of `uploads`; null when there is no snapshot or nothing to upload.
    RAMUpload* uploadRAM(vlarn::RenderWorker* worker, const RDRAMCopyStore& snapshots, RAMUploadPool& uploads,
                         uint32_t usage, uint32_t imageFormat, uint32_t id, uint32_t firstRow, uint32_t rows,
                         const ShaderLibrary* shaderLibrary);
    /// The rows a RAM upload of this framebuffer takes: those RDRAM holds, at most a target's
    /// height; 0 when it has none.
    uint32_t ramUploadRows(uint64_t rdramSize) const;
    /// Uploads the first `rows` rows RDRAM holds of this framebuffer into `upload` (through
    /// `ramCopy`), compared with the storage's previous upload, and adds the changed bytes to
    /// `changedBytes`; returns the changed pixels. The worker's list may be submitted and begun again.
    uint32_t uploadRDRAM(vlarn::RenderWorker* worker, RAMUpload* upload, uint32_t rows, const uint8_t* rdram,
                         uint64_t rdramSize, const ShaderLibrary* shaderLibrary);
    /// Copies rows [firstRow, endRow) of the next read-back into RDRAM at this framebuffer, in
    /// host word order, clamped to RDRAM; false when nothing was copied.
    bool readbackRows(uint8_t* rdram, uint64_t rdramSize, uint32_t rowWidth, uint32_t firstRow, uint32_t endRow);
    /// The same into an image of RDRAM layout in which this framebuffer starts at `imageAddress`.
    bool readbackRowsTo(uint8_t* image, uint64_t imageSize, uint64_t imageAddress, uint32_t rowWidth, uint32_t firstRow,
                        uint32_t endRow);
};

/// A framebuffer operation queued by the renderer state and made and recorded by the workload side.
struct FramebufferOperation {
    enum Type : uint32_t { RAMChange = 1, TileCopyMake = 2, Reinterpretation = 3 };
    uint32_t type = 0;
    /// RAM change and tile copy.
    uint32_t address = 0;
    uint64_t uploadId = 0;
    uint64_t tileCopyId = 0;
    TileCopyRegion region;
    /// Reinterpretation: the source copy and the destination copy with their formats.
    uint64_t sourceId = 0;
    uint8_t sourceSiz = 0;
    uint8_t sourceFmt = 0;
    uint64_t destinationId = 0;
    uint8_t destinationSiz = 0;
    uint8_t destinationFmt = 0;
    uint8_t identificationFlag = 0;
    uint8_t identification[16] = {};
    uint64_t paletteHash = 0;
    int32_t paletteFormat = 0;
    /// Reinterpretation: the upper-left scale, texel shift and texel mask of S and T.
    uint8_t ulScaleS = 1;
    uint8_t ulScaleT = 1;
    uint32_t texelShift[2] = {0, 0};
    uint32_t texelMask[2] = {~0u, ~0u};
};

class FramebufferManager {
public:
    /// Rows [firstRow, endRow) of `framebuffer`'s GPU contents in RDRAM layout, into `image` where
    /// the framebuffer starts at `imageAddress`: from its read-back, or from `convertToRAM` when set.
    bool readbackRowsTo(Framebuffer& framebuffer, uint8_t* image, uint64_t imageSize, uint64_t imageAddress,
                        uint32_t firstRow, uint32_t endRow);
    /// Replaces the read-back where there is no device (the display-list tests): writes rows
    /// [firstRow, endRow) in RDRAM layout at `destination`.
    std::function<void(const Framebuffer&, uint8_t* destination, uint32_t firstRow, uint32_t endRow)> convertToRAM;

    std::unordered_map<uint32_t, Framebuffer> framebuffers;
    std::unordered_map<uint64_t, TileCopy> tileCopies;
    uint64_t nextTileCopyId = 0;
    std::unordered_map<uint64_t, uint64_t> frameTable;
    std::unique_ptr<vlarn::RenderTexture> dummyTLUT;
    std::vector<std::unique_ptr<FbReinterpretDescriptorSet>> reinterpretDescSets;
    uint32_t reinterpretDescSetsUsed = 0;
    std::list<TMEMRange> tmemRanges;
    RAMUploadPool ramUploads;
    uint64_t epoch = 0;
    uint64_t sequence = 0;

    /// The record at `address` (made when new) set to this pixel size, width and rows drawn.
    Framebuffer& get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height);
    Framebuffer* find(uint32_t address);
    /// The most recently drawn framebuffer meeting [start, end), or null.
    Framebuffer* findNewestContaining(uint32_t start, uint32_t end);
    /// Marks every other framebuffer meeting [start, end) as overwritten.
    void markOverlapped(const Framebuffer& framebuffer, uint32_t start, uint32_t end);
    void removeFramebuffers(const std::vector<uint32_t>& addresses);
    void newFrameCounters();
    void addDitherCounts(Framebuffer& framebuffer, const int32_t counts[4]);
    /// Frees the RAM uploads for the frame (and the storage slots set aside, whose list has
    /// executed by now), empties the frame table and starts a new epoch.
    void newFrame();
    uint64_t currentEpoch() const { return epoch; }
    uint64_t nextSequence() { return ++sequence; }
    void resetReinterpretSets() { reinterpretDescSetsUsed = 0; }

    /// Keeps a copy of every framebuffer's watched RDRAM bytes under frame `id`.
    void storeRAM(RDRAMCopyStore& snapshots, const uint8_t* rdram, uint64_t rdramSize, uint32_t id);
    /// Hashes the watched bytes of every framebuffer drawn this frame.
    void hashAtFrameEnd(const uint8_t* rdram, uint64_t rdramSize);
    /// The framebuffers whose watched bytes no longer match their hash; with `update` the hashes
    /// are taken over.
    void findChangedFramebuffers(const uint8_t* rdram, uint64_t rdramSize, std::vector<Framebuffer*>& changed,
                                 bool update);
    /// Uploads the CPU's pixels of each changed framebuffer and counts what changed: a framebuffer
    /// rewritten by a quarter or more (with `overwriteTest`) goes to `overwrittenAddresses`, the
    /// others become RAM-change operations. The worker's list may be submitted and begun again.
    void uploadChangedFramebuffers(vlarn::RenderWorker* worker, const std::vector<Framebuffer*>& changed,
                                   RAMUploadPool& uploads, const uint8_t* rdram, uint64_t rdramSize,
                                   bool overwriteTest, std::vector<FramebufferOperation>& operations,
                                   std::vector<uint32_t>& overwrittenAddresses, const ShaderLibrary* shaderLibrary);

    /// The framebuffer address the VI shows; its origin when it shows no picture.
    uint32_t resolveVIAddress(const VI& vi);
    /// The VI's picture size, its height taken from the framebuffer drawn when that is known;
    /// `size` is left alone when the VI shows no picture.
    void viFramebufferSize(VISize& size, const VI& vi);

    /// The region of `framebuffer` that a load of [loadStart, loadEnd) covers; false when it covers
    /// none or does not start on a pixel.
    static bool computeTileCopyRegion(const Framebuffer& framebuffer, uint32_t loadStart, uint32_t loadEnd,
                                      uint32_t rowWidth, uint32_t rows, TileCopyRegion& region);
    /// Records that TMEM words [tmem & mask, + length) (and 256 words higher with `bothHalves`) now
    /// hold the framebuffer's bytes; `newRanges` (emptied first) receives the new ranges.
    void forEachFramebufferLine(uint32_t address, uint32_t tmem, uint32_t length, uint32_t mask, bool bothHalves,
                                bool overlapsDrawn, std::vector<TMEMRange*>* newRanges);
    /// Forgets what a load into TMEM words [start & mask, + length) overwrites.
    void overwriteTMEMRange(uint32_t start, uint32_t length, uint32_t mask);
    /// The tile copy that holds TMEM words [tmemStart, tmemEnd) read with this line width and
    /// format; false when none does.
    bool findTMEMTileCopy(TMEMTileCopy& out, uint32_t tmemStart, uint32_t tmemEnd, uint32_t lineWidth, uint32_t siz,
                          uint32_t fmt, bool checkPalette, uint32_t palette);
    /// A tile copy of this 32-aligned size not used this epoch nor held by a TMEM range, or a new one.
    uint64_t findOrAddTileCopy(uint32_t width, uint32_t height);
    void clearOverlapFlags();
    void clearTileCopies() { tileCopies.clear(); }

    /// Sizes the tile copies of the operations (and grows their framebuffers' targets, adding
    /// those that grew to `resizedTargets`) at `scale`.
    void makeTileCopies(vlarn::RenderWorker* worker, const std::vector<FramebufferOperation>& operations,
                        ResolutionScale scale, RenderTargetManager& pool,
                        std::unordered_set<RenderTarget*>& resizedTargets);
    /// Records the operations in order: RAM changes drawn into their targets, tile copies from
    /// the targets (restored from snapshot `frameId` when they grew), then reinterpretations.
    void recordOperations(vlarn::RenderWorker* worker, const RDRAMCopyStore& snapshots, RAMUploadPool& uploads,
                          const ShaderLibrary* shaderLibrary, TextureCache* textureCache,
                          const std::vector<FramebufferOperation>& operations, RenderTargetManager& pool,
                          uint32_t frameId);
    /// `resetReinterpretSets`, `makeTileCopies`, then `recordOperations`.
    void resolveOperations(vlarn::RenderWorker* worker, const std::vector<FramebufferOperation>& operations,
                           ResolutionScale scale, RenderTargetManager& pool,
                           std::unordered_set<RenderTarget*>& resizedTargets, const RDRAMCopyStore& snapshots,
                           const ShaderLibrary* shaderLibrary, TextureCache* textureCache, uint32_t frameId);

private:
    void overwriteTMEMPart(uint32_t start, uint32_t end);
    void makeTileCopy(vlarn::RenderWorker* worker, const FramebufferOperation& operation, ResolutionScale scale,
                      RenderTargetManager& pool, std::unordered_set<RenderTarget*>& resizedTargets);
    void makeReinterpretation(vlarn::RenderWorker* worker, const FramebufferOperation& operation, bool usesHDR);
};

} // namespace QELD
