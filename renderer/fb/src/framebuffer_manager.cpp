/*
 * Tracks framebuffers by RDRAM start address and keeps their images in step with memory. Hashes
 * taken at frame end are compared with memory later, and images whose bytes differ are uploaded
 * again through pooled uploads; readback carries rows the other way. A second part follows
 * framebuffer data loaded into TMEM: a newest-first list of ranges, cut as later loads overwrite
 * them, tells whether a tile can sample a copy of a framebuffer. `newFrame` makes the pooled
 * uploads reusable and advances the epoch that keeps tile copies in use from being handed out
 * again.
 */
#include "qeld/fb/framebuffer_manager.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QELD {
namespace {

// Start of the upper half, in the units of `tmemStart` and `tmemEnd`; the whole of TMEM is 0 to
// 512.
constexpr uint32_t TMEMHalf = 256;

// A pixel takes half a byte at siz 0 and doubles with each step: 320 pixels at siz 2 are (320 <<
// 2) >> 1 = 640 bytes. An odd count at siz 0 rounds down.
uint32_t rowBytesOf(uint32_t pixels, uint32_t siz) { return (pixels << siz) >> 1; }

/// [address, address + bytes) cut to RDRAM; the length that remains.
uint64_t clampToRDRAM(uint64_t rdramSize, uint64_t address, uint64_t bytes) {
    // Tested first so that the subtraction below cannot wrap.
    if (address >= rdramSize) return 0;
    return std::min(bytes, rdramSize - address);
}

// Forgets which pixels a cut range came from, since they no longer match its TMEM extent. The
// range and its `tileCopyId` stay, so the palette test still sees it and its copy still counts as
// held.
void zeroRegion(TMEMRange& range) {
    const uint32_t ditherPattern = range.region.ditherPattern;
    range.region = TileCopyRegion();
    range.region.ditherPattern = ditherPattern;
}

// Ends are exclusive: 0 to 256 and 256 to 512 do not meet.
bool rangesMeet(uint32_t aStart, uint32_t aEnd, uint32_t bStart, uint32_t bEnd) {
    return aStart < bEnd && bStart < aEnd;
}

} // namespace

// RDRAM is kept as little-endian host words, so console byte a lies at a ^ 3: address 0 reads host
// byte 3. Output past the returned count is left untouched, and callers that need zeros there must
// clear it first.
uint64_t copyFromRDRAM(const uint8_t* rdram, uint64_t rdramSize, uint64_t address, uint8_t* out, uint64_t bytes) {
    const uint64_t count = clampToRDRAM(rdramSize, address, bytes);
    for (uint64_t i = 0; i < count; i++) {
        const uint64_t hostOffset = (address + i) ^ 3;
        // When the size is not a multiple of 4, the swapped offset can fall outside: with 6 bytes,
        // address 4 maps to 7.
        out[i] = hostOffset < rdramSize ? rdram[hostOffset] : 0;
    }
    return count;
}

uint64_t copyToRDRAM(uint8_t* rdram, uint64_t rdramSize, uint64_t address, const uint8_t* bytes, uint64_t count) {
    const uint64_t written = clampToRDRAM(rdramSize, address, count);
    for (uint64_t i = 0; i < written; i++) {
        const uint64_t hostOffset = (address + i) ^ 3;
        // A byte whose swapped offset falls outside is dropped but still counted in the result.
        if (hostOffset < rdramSize) rdram[hostOffset] = bytes[i];
    }
    return written;
}

void copyFromSnapshot(const RDRAMCopyStore& store, const RDRAMCopyStore::Entry& snapshot, uint64_t address,
                      uint8_t* out, uint64_t bytes) {
    const uint8_t* host = store.copyBytes(snapshot);
    for (uint64_t i = 0; i < bytes; i++) {
        // The swap works on the absolute address, before the snapshot's start is subtracted, so a
        // snapshot that starts inside a word still reads correctly. The first comparison below
        // also keeps that subtraction from wrapping.
        const uint64_t hostOffset = (address + i) ^ 3;
        const bool held = hostOffset >= snapshot.address && hostOffset - snapshot.address < snapshot.length;
        out[i] = held ? host[hostOffset - snapshot.address] : 0;
    }
}

// Hands out the first free record that matches in every property, or adds one. The id is the
// record's index, which stays valid because these methods remove no records. The returned upload
// stays taken until `reset`.
RAMUpload* RAMUploadPool::get(vlarn::RenderWorker* worker, bool depth, uint32_t width, uint32_t height,
                              bool usesHDR, uint64_t* id) {
    width = std::max(1u, width);
    height = std::max(1u, height);
    for (size_t i = 0; i < records_.size(); i++) {
        Record& record = records_[i];
        if (record.taken || record.worker != worker || record.depth != depth || record.usesHDR != usesHDR ||
            record.upload->width != width || record.upload->height != height) {
            continue;
        }
        record.taken = true;
        if (id != nullptr) *id = i;
        return record.upload.get();
    }
    Record record;
    record.worker = worker;
    record.depth = depth;
    record.usesHDR = usesHDR;
    record.taken = true;
    record.upload = makeRAMUpload(worker->device, width, height, usesHDR);
    // Read before the push, when the size is still the new record's index.
    if (id != nullptr) *id = records_.size();
    records_.push_back(std::move(record));
    return records_.back().upload.get();
}

RAMUpload* RAMUploadPool::find(uint64_t id) const {
    if (id >= records_.size() || !records_[id].taken) return nullptr;
    return records_[id].upload.get();
}

// Keeps the uploads for reuse. Ids handed out earlier no longer resolve through `find`, and a
// later `get` may give the same upload to another framebuffer.
void RAMUploadPool::reset() {
    for (Record& record : records_) record.taken = false;
}

// Covers the raw bytes of the struct, so `ditherPattern` and any padding take part in the hash.
uint64_t TileCopyRegion::hash() const { return XXH3_64bits(this, sizeof(*this)); }

void Framebuffer::clearChanges() {
    changeType = 0;
    changeRect = FixedRect();
}

// The lowest index wins a tie: counts 3, 7, 7, 0 give pattern 1, and all zeros give pattern 0.
uint32_t Framebuffer::largestDitherPattern() const {
    uint32_t best = 0;
    for (uint32_t i = 1; i < 4; i++) {
        if (ditherPatternCounts[i] > ditherPatternCounts[best]) best = i;
    }
    return best;
}

// Uploads rows as they were when `storeRAM` recorded snapshot `id`, not as memory is now. Returns
// null when the rows are empty, the snapshot is absent or the width exceeds a target's limit; too
// many rows are cut instead of refused.
RAMUpload* Framebuffer::uploadRAM(vlarn::RenderWorker* worker, const RDRAMCopyStore& snapshots,
                                  RAMUploadPool& uploads, uint32_t usage, uint32_t imageFormat, uint32_t id,
                                  uint32_t firstRow, uint32_t rows, const ShaderLibrary* shaderLibrary) {
    const uint32_t rowSize = imageRowBytes(width);
    if (rowSize == 0 || rows == 0) return nullptr;
    const auto snapshot = snapshots.findCopy(id, addressStart);
    if (!snapshot.has_value() || width > RenderTarget::maxDimension) return nullptr;
    rows = std::min(rows, RenderTarget::maxDimension);
    // Rows past the snapshot's end are uploaded as zeros.
    std::vector<uint8_t> consoleBytes(uint64_t(rows) * rowSize);
    copyFromSnapshot(snapshots, *snapshot, uint64_t(addressStart) + uint64_t(firstRow) * rowSize, consoleBytes.data(),
                     consoleBytes.size());
    RAMUpload* upload = uploads.get(worker, usage == RenderTarget::Depth, width, rows, shaderLibrary->usesHDR, nullptr);
    storage.uploadRAM(worker, upload, width, rows, imageFormat, siz, consoleBytes.data(), true, shaderLibrary);
    return upload;
}

bool Framebuffer::readbackRows(uint8_t* rdram, uint64_t rdramSize, uint32_t rowWidth, uint32_t firstRow,
                               uint32_t endRow) {
    return readbackRowsTo(rdram, rdramSize, addressStart, rowWidth, firstRow, endRow);
}

// `imageAddress` is the address of row 0, not of `firstRow`, whose offset is added here. On false
// nothing has been written to `image`. Bytes past the end of the image are cut off by
// `copyToRDRAM`.
bool Framebuffer::readbackRowsTo(uint8_t* image, uint64_t imageSize, uint64_t imageAddress, uint32_t rowWidth,
                                 uint32_t firstRow, uint32_t endRow) {
    if (endRow <= firstRow) return false;
    const uint64_t rowSize = rowBytesOf(rowWidth, siz);
    std::vector<uint8_t> rows(size_t(rowSize * (endRow - firstRow)));
    if (!storage.readbackRows(firstRow, endRow, rowWidth, siz, rows.data())) return false;
    // Console byte order back into host words; a partial word is merged the same way.
    copyToRDRAM(image, imageSize, imageAddress + rowSize * firstRow, rows.data(), rows.size());
    return true;
}

// Uses the `convertToRAM` hook when one is set, else the path through storage.
bool FramebufferManager::readbackRowsTo(Framebuffer& framebuffer, uint8_t* image, uint64_t imageSize,
                                        uint64_t imageAddress, uint32_t firstRow, uint32_t endRow) {
    if (!convertToRAM) return framebuffer.readbackRowsTo(image, imageSize, imageAddress, framebuffer.width, firstRow, endRow);
    if (endRow <= firstRow) return false;
    const uint64_t start = imageAddress + framebuffer.imageBytes(framebuffer.width, firstRow);
    // The hook gets a bare pointer and no size, so the whole span has to fit; the other path would
    // write the part that fits.
    if (start + framebuffer.imageBytes(framebuffer.width, endRow - firstRow) > imageSize) return false;
    convertToRAM(framebuffer, image + start, firstRow, endRow);
    return true;
}

// Finds or creates the entry at `address` and gives it the requested shape. With the same width
// and siz, heights grow: `maxHeight` lasts across frames, while `frameHeight` restarts after
// `newFrameCounters`. With a `maxHeight` of 240, a first request of 100 rows in a new frame gives
// height 100 and leaves `maxHeight` at 240. A new width or siz restarts all three heights.
Framebuffer& FramebufferManager::get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height) {
    Framebuffer& framebuffer = framebuffers[address];
    // Compared before the fields are overwritten below; afterwards the change could not be seen.
    framebuffer.widthChanged = width != framebuffer.width;
    framebuffer.sizChanged = siz != framebuffer.siz;
    if (!framebuffer.widthChanged && !framebuffer.sizChanged) {
        framebuffer.frameHeight = std::max(framebuffer.frameHeight, height);
        framebuffer.maxHeight = std::max(framebuffer.maxHeight, height);
        framebuffer.height = framebuffer.frameHeight;
    } else {
        framebuffer.frameHeight = framebuffer.maxHeight = framebuffer.height = height;
        framebuffer.extraRows = 0;
    }
    framebuffer.siz = siz;
    framebuffer.width = width;
    framebuffer.addressStart = address;
    // In 64 bits: an extent past the 4 GiB address space ends at its top instead of wrapping.
    const uint64_t end = uint64_t(address) + framebuffer.imageBytes(width, framebuffer.height);
    framebuffer.addressEnd = uint32_t(std::min<uint64_t>(end, UINT32_MAX));
    framebuffer.ramSize = framebuffer.addressEnd - address;
    return framebuffer;
}

// Matches the exact start address; an address inside a framebuffer finds nothing.
Framebuffer* FramebufferManager::find(uint32_t address) {
    auto found = framebuffers.find(address);
    return found == framebuffers.end() ? nullptr : &found->second;
}

// Overlapping the range is enough; the framebuffer need not contain it. On equal counters the one
// visited last wins.
Framebuffer* FramebufferManager::findNewestContaining(uint32_t start, uint32_t end) {
    Framebuffer* newest = nullptr;
    for (auto& entry : framebuffers) {
        Framebuffer& framebuffer = entry.second;
        if (!framebuffer.overlaps(start, end)) continue;
        if (newest == nullptr || framebuffer.modifiedCounter >= newest->modifiedCounter) newest = &framebuffer;
    }
    return newest;
}

void FramebufferManager::markOverlapped(const Framebuffer& framebuffer, uint32_t start, uint32_t end) {
    for (auto& entry : framebuffers) {
        if (&entry.second != &framebuffer && entry.second.overlaps(start, end)) entry.second.overwritten = true;
    }
}

// References and pointers from `get` or `find` to these entries dangle afterwards.
void FramebufferManager::removeFramebuffers(const std::vector<uint32_t>& addresses) {
    for (uint32_t address : addresses) framebuffers.erase(address);
}

// The zero `frameHeight` also marks an entry as not requested this frame, which makes
// `hashAtFrameEnd` skip it.
void FramebufferManager::newFrameCounters() {
    for (auto& entry : framebuffers) {
        entry.second.frameHeight = 0;
        std::fill(std::begin(entry.second.ditherPatternCounts), std::end(entry.second.ditherPatternCounts), 0);
    }
}

void FramebufferManager::addDitherCounts(Framebuffer& framebuffer, const int32_t counts[4]) {
    for (int i = 0; i < 4; i++) framebuffer.ditherPatternCounts[i] += counts[i];
}

// Uploads have to be finished with before this call, because `reset` lets the next `get` hand them
// out again. Raising the epoch does the same for tile copies that no TMEM range holds.
void FramebufferManager::newFrame() {
    ramUploads.reset();
    for (auto& entry : framebuffers) entry.second.storage.releaseDeferred();
    frameTable.clear();
    epoch++;
}

void FramebufferManager::storeRAM(RDRAMCopyStore& snapshots, const uint8_t* rdram, uint64_t rdramSize,
                                  uint32_t id) {
    for (auto& entry : framebuffers) {
        const Framebuffer& framebuffer = entry.second;
        const uint64_t bytes = clampToRDRAM(rdramSize, framebuffer.addressStart, framebuffer.ramSize);
        // The pointer is held at the end of RDRAM, so a framebuffer that starts beyond it passes a
        // valid pointer and 0 bytes. The bytes stay in host order, which is why `copyFromSnapshot`
        // swaps them.
        snapshots.addCopy(id, framebuffer.addressStart, rdram + std::min<uint64_t>(framebuffer.addressStart, rdramSize),
                          uint32_t(bytes));
    }
}

// Hashes host-order bytes without swapping, since the hash is compared for equality alone. A
// framebuffer wholly outside RDRAM hashes an empty range and so never appears changed once that
// hash is stored.
uint64_t Framebuffer::hashRAM(const uint8_t* rdram, uint64_t rdramSize) const {
    const uint64_t bytes = clampToRDRAM(rdramSize, addressStart, ramSize);
    return XXH3_64bits(rdram + std::min<uint64_t>(addressStart, rdramSize), size_t(bytes));
}

void FramebufferManager::hashAtFrameEnd(const uint8_t* rdram, uint64_t rdramSize) {
    for (auto& entry : framebuffers) {
        Framebuffer& framebuffer = entry.second;
        if (framebuffer.frameHeight == 0 || framebuffer.ramSize == 0) continue;
        framebuffer.ramHash = framebuffer.hashRAM(rdram, rdramSize);
        framebuffer.ramHashFresh = 1;
    }
}

// Lists the framebuffers whose memory no longer matches the stored hash. Without `update` the
// stored hash stays, so the same change is reported again by the next call.
void FramebufferManager::findChangedFramebuffers(const uint8_t* rdram, uint64_t rdramSize,
                                                 std::vector<Framebuffer*>& changed, bool update) {
    changed.clear();
    for (auto& entry : framebuffers) {
        Framebuffer& framebuffer = entry.second;
        const uint64_t hash = framebuffer.hashRAM(rdram, rdramSize);
        if (hash == framebuffer.ramHash) continue;
        changed.push_back(&framebuffer);
        if (update) {
            framebuffer.ramHash = hash;
            // 1 marks a hash taken at frame end, 0 one taken here.
            framebuffer.ramHashFresh = 0;
        }
    }
}

uint32_t Framebuffer::ramUploadRows(uint64_t rdramSize) const {
    const uint32_t rowSize = imageRowBytes(width);
    if (rowSize == 0 || width > RenderTarget::maxDimension) return 0;
    // Only the rows that RDRAM holds (and a target can) are uploaded.
    const uint64_t available = clampToRDRAM(rdramSize, addressStart, imageBytes(width, height));
    // A partly available last row counts as a row: 1000 bytes at 640 a row give 2 rows.
    return uint32_t(std::min<uint64_t>({height, (available + rowSize - 1) / rowSize, RenderTarget::maxDimension}));
}

uint32_t Framebuffer::uploadRDRAM(vlarn::RenderWorker* worker, RAMUpload* upload, uint32_t rows, const uint8_t* rdram,
                                  uint64_t rdramSize, const ShaderLibrary* shaderLibrary) {
    const bool readbacksDone = storage.readbacksRecorded > 0 && storage.isReadbackReady();
    // Pending storage work is flushed ahead of this upload when recorded readbacks are ready or
    // the slots have run out.
    if (readbacksDone || storage.slotsUsed >= FramebufferStorage::maxSlots) storage.flushPending();
    const uint64_t bytes = imageBytes(width, rows);
    // Cleared first because the copy stops at the end of RDRAM; the rest of a partial row is then
    // uploaded as zeros.
    ramCopy.assign(size_t(bytes), 0);
    copyFromRDRAM(rdram, rdramSize, addressStart, ramCopy.data(), bytes);
    const uint32_t changedPixels =
        storage.uploadRAM(worker, upload, width, rows, fmt, siz, ramCopy.data(), false, shaderLibrary);
    // A running total over uploads, summed in 64 bits and held at INT32_MAX. At siz 2, 100 changed
    // pixels add (100 << 2) >> 1 = 200 bytes.
    const int64_t total = int64_t(changedBytes) + ((uint64_t(changedPixels) << siz) >> 1);
    changedBytes = int32_t(std::min<int64_t>(total, INT32_MAX));
    return changedPixels;
}

void FramebufferManager::uploadChangedFramebuffers(vlarn::RenderWorker* worker,
                                                   const std::vector<Framebuffer*>& changed, RAMUploadPool& uploads,
                                                   const uint8_t* rdram, uint64_t rdramSize, bool overwriteTest,
                                                   std::vector<FramebufferOperation>& operations,
                                                   std::vector<uint32_t>& overwrittenAddresses,
                                                   const ShaderLibrary* shaderLibrary) {
    for (Framebuffer* framebuffer : changed) {
        const uint32_t rows = framebuffer->ramUploadRows(rdramSize);
        if (rows == 0) continue;
        uint64_t uploadId = 0;
        RAMUpload* upload = uploads.get(worker, framebuffer->fmt == DepthImageFormat, framebuffer->width, rows,
                                        shaderLibrary->usesHDR, &uploadId);
        framebuffer->uploadRDRAM(worker, upload, rows, rdram, rdramSize, shaderLibrary);
        // The total counts earlier uploads too, so small changes add up. For 320 x 240 at siz 2,
        // `ramSize` is 153600 and the limit 38400 bytes. At or above it the address is reported
        // and no operation is added, although the upload has already been made.
        if (overwriteTest && int64_t(framebuffer->changedBytes) >= int64_t(framebuffer->ramSize / 4)) {
            overwrittenAddresses.push_back(framebuffer->addressStart);
            continue;
        }
        FramebufferOperation operation;
        operation.type = FramebufferOperation::RAMChange;
        operation.address = framebuffer->addressStart;
        operation.uploadId = uploadId;
        operations.push_back(operation);
    }
}

// Finds the framebuffer start behind a VI origin, which often points one line into the image. With
// width 320 and type 2 a line is 640 bytes, so origin 0x100280 gives 0x100000. A framebuffer at
// that address wins; one at the origin itself is taken when its width and siz match; otherwise the
// subtracted address is returned.
uint32_t FramebufferManager::resolveVIAddress(const VI& vi) {
    const uint32_t type = vi.pixelType();
    // No picture: nothing to subtract and no framebuffer to match.
    if (type < 2 || vi.width == 0 || (vi.yScaleRegister & 0xFFF) == 0) return vi.origin;
    uint64_t line = uint64_t(vi.width) << (type - 1);
    // Interlaced output shows alternate lines, so the odd field starts two lines in.
    if (vi.serrate() && (vi.currentLine & 1)) line *= 2;
    // An origin smaller than one line is kept, as subtracting would wrap.
    const uint32_t candidate = line > vi.origin ? vi.origin : uint32_t(vi.origin - line);
    if (find(candidate) != nullptr) return candidate;
    const Framebuffer* atOrigin = find(vi.origin);
    if (atOrigin != nullptr && atOrigin->width == vi.width && atOrigin->siz == vi.pixelSize()) return vi.origin;
    return candidate;
}

// Starts from the visible size and then lowers the height where the VI's active lines cover fewer
// rows. The result never falls below the framebuffer's `maxHeight`, and no matching framebuffer
// leaves the visible size as it is.
void FramebufferManager::viFramebufferSize(VISize& size, const VI& vi) {
    // No picture: the size stays as it was.
    if (vi.pixelType() < 2 || vi.width == 0 || (vi.yScaleRegister & 0xFFF) == 0) return;
    size = vi.visibleSize();
    if (size.width == 0) return;
    const Framebuffer* framebuffer = find(resolveVIAddress(vi));
    if (framebuffer == nullptr || framebuffer->width != vi.width || framebuffer->siz != vi.pixelSize() ||
        framebuffer->maxHeight == 0 || size.height < framebuffer->maxHeight) {
        return;
    }
    // The register holds the end in its low bits and the start in its high bits, both in half
    // lines, hence the factor 2 below.
    const int64_t activeLines =
        int64_t(vi.verticalVideo & 0x3FF) - int64_t((vi.verticalVideo >> 16) & 0x3FF);
    const double yScale = 1024.0 / double(vi.yScaleRegister & 0xFFF);
    const double linesPerRow = double(size.width) / double(vi.width) * 2.0 * yScale;
    uint64_t fromLines = 0;
    // Start 37 and end 511 give 474 half lines; at scale 1.0 and equal widths that is 474 / 2 =
    // 237 rows. An empty span gives 0, which leaves `maxHeight`.
    if (activeLines > 0 && linesPerRow > 0.0) fromLines = uint64_t(std::ceil(double(activeLines) / linesPerRow));
    size.height = std::max<uint32_t>(framebuffer->maxHeight, uint32_t(std::min<uint64_t>(size.height, fromLines)));
}

// Turns a load of RDRAM bytes into a pixel rectangle of the framebuffer. For a 320-wide image at
// siz 2, a start 1290 bytes in is row 2 with 10 bytes over, so left is 5; `rowWidth` 32 and `rows`
// 8 then give right 37 and bottom 10 before clipping. `region` is written on success alone.
bool FramebufferManager::computeTileCopyRegion(const Framebuffer& framebuffer, uint32_t loadStart, uint32_t loadEnd,
                                               uint32_t rowWidth, uint32_t rows, TileCopyRegion& region) {
    const uint64_t rowSize = framebuffer.imageRowBytes(framebuffer.width);
    if (rowSize == 0) return false;
    uint64_t start = loadStart;
    if (start < framebuffer.addressStart) {
        // Up by whole rows in one step.
        start += (framebuffer.addressStart - start + rowSize - 1) / rowSize * rowSize;
    }
    if (start >= framebuffer.addressEnd || loadEnd <= start) return false;
    const uint64_t bytes = start - framebuffer.addressStart;
    const uint32_t siz = framebuffer.siz;
    // At siz 0 a pixel is half a byte, so this is held at 1 and `nibbles` doubles the pixel counts
    // instead.
    const uint32_t bpp = std::max(1u, (1u << siz) >> 1);
    const uint32_t bppShift = bpp == 4 ? 2 : bpp == 2 ? 1 : 0;
    const uint32_t nibbles = siz == 0 ? 1 : 0;
    // A start in the middle of a pixel has no whole left column.
    if (bytes % bpp != 0) return false;
    const uint64_t rowsTouched =
        (std::min<uint64_t>(framebuffer.addressEnd, loadEnd) - framebuffer.addressStart + rowSize - 1) / rowSize;
    const uint64_t top = bytes / rowSize;
    const uint64_t inRow = bytes % rowSize;
    const uint64_t left = (inRow >> bppShift) << nibbles;
    // Without a row width the region reaches to the end of the row.
    uint64_t right = rowWidth != 0 ? left + rowWidth
                                   : (((rowSize - inRow) >> bppShift) + (inRow >> bppShift)) << nibbles;
    uint64_t bottom = 0;
    if (rows != 0) {
        bottom = top + rows;
    } else {
        const uint64_t count = std::max<uint64_t>(1, (loadEnd - start) / rowSize);
        // Several full rows that begin in mid-row wrap over the edge and are no rectangle.
        if (inRow != 0 && count > 1) return false;
        bottom = top + count;
    }
    right = std::min<uint64_t>(right, framebuffer.width);
    bottom = std::min<uint64_t>({bottom, framebuffer.height, rowsTouched});
    if (bottom <= top || right <= left) return false;
    region = TileCopyRegion();
    region.address = framebuffer.addressStart;
    region.siz = framebuffer.siz;
    region.fmt = framebuffer.fmt;
    region.left = uint32_t(left);
    region.top = uint32_t(top);
    region.right = uint32_t(right);
    region.bottom = uint32_t(bottom);
    // Holds the unclipped row width, because `findTMEMTileCopy` compares it with the tile's line
    // width.
    region.width = rowWidth != 0 ? rowWidth : uint32_t(right - left);
    region.ditherPattern = framebuffer.largestDitherPattern();
    return true;
}

// Adds a TMEM range for a load, or one in each half when `bothHalves` is set: tmem 300 with mask
// 255 gives starts 44 and 300. New ranges go to the front so that searches meet the latest load
// first. Region extents and `tileCopyId` keep their defaults here. Pointers in `newRanges` dangle
// once `overwriteTMEMPart` erases their range.
void FramebufferManager::forEachFramebufferLine(uint32_t address, uint32_t tmem, uint32_t length, uint32_t mask,
                                                bool bothHalves, bool overlapsDrawn,
                                                std::vector<TMEMRange*>* newRanges) {
    if (newRanges != nullptr) newRanges->clear();
    for (uint32_t pass = 0; pass < (bothHalves ? 2u : 1u); pass++) {
        TMEMRange range;
        range.tmemStart = TMEMHalf * pass + (tmem & mask);
        range.tmemEnd = range.tmemStart + length;
        range.region.address = address;
        range.overlapsDrawn = overlapsDrawn ? 1 : 0;
        tmemRanges.push_front(range);
        if (newRanges != nullptr) newRanges->push_back(&tmemRanges.front());
    }
}

// Removes a span from the tracked ranges: covered ones go, others are trimmed or split. Writing 40
// to 60 into a range of 0 to 100 leaves 0 to 40 and 60 to 100. A range that loses any part also
// loses its region, so it can no longer serve as a tile copy.
void FramebufferManager::overwriteTMEMPart(uint32_t start, uint32_t end) {
    if (end <= start) return;
    for (auto it = tmemRanges.begin(); it != tmemRanges.end();) {
        TMEMRange& range = *it;
        if (!rangesMeet(range.tmemStart, range.tmemEnd, start, end)) {
            ++it;
            continue;
        }
        if (start <= range.tmemStart && range.tmemEnd <= end) {
            it = tmemRanges.erase(it);
            continue;
        }
        if (range.tmemStart < start && range.tmemEnd > end) {
            // Copied before the range is shortened, since the tail needs the old end.
            TMEMRange tail = range;
            tail.tmemStart = end;
            zeroRegion(tail);
            range.tmemEnd = start;
            zeroRegion(range);
            // Advancing first puts the tail right behind its head and outside the rest of this
            // walk.
            ++it;
            tmemRanges.insert(it, tail);
            continue;
        }
        if (range.tmemStart < start) {
            range.tmemEnd = start;
        } else {
            range.tmemStart = end;
        }
        zeroRegion(range);
        if (range.tmemStart >= range.tmemEnd) {
            it = tmemRanges.erase(it);
        } else {
            ++it;
        }
    }
}

// Overwrites a span that wraps at mask + 1. With mask 511, start 500 and length 20, it clears 500
// to 512 and then 0 to 8.
void FramebufferManager::overwriteTMEMRange(uint32_t start, uint32_t length, uint32_t mask) {
    const uint64_t size = uint64_t(mask) + 1;
    uint64_t first = start & mask;
    uint64_t end = first + length;
    if (end > size) {
        overwriteTMEMPart(uint32_t(first), uint32_t(size));
        const uint64_t wrapped = first + length - size;
        if (wrapped > size) {
            overwriteTMEMPart(0, uint32_t(size));
            // Everything has been cleared, so the last call gets an empty span and returns at
            // once.
            end = 0;
        } else {
            // Stops at the start of the part already cleared.
            end = std::min(wrapped, first);
        }
        first = 0;
    }
    overwriteTMEMPart(uint32_t(first), uint32_t(end));
}

// Looks for the newest range that contains the whole tile and still has a region. On false, `out`
// can still report through `paletteFromFramebuffer` that framebuffer data lies in the TMEM
// concerned.
bool FramebufferManager::findTMEMTileCopy(TMEMTileCopy& out, uint32_t tmemStart, uint32_t tmemEnd,
                                          uint32_t lineWidth, uint32_t siz, uint32_t fmt, bool checkPalette,
                                          uint32_t palette) {
    out = TMEMTileCopy();
    const bool rgba32 = siz == 3 && fmt == 0;
    for (const TMEMRange& range : tmemRanges) {
        if (range.overlapsDrawn != 0 && rangesMeet(range.tmemStart, range.tmemEnd, tmemStart, tmemEnd)) {
            out.paletteFromFramebuffer = true;
        }
    }
    for (const TMEMRange& range : tmemRanges) {
        const TileCopyRegion& region = range.region;
        if (region.isEmpty() || range.tmemStart > tmemStart || tmemEnd > range.tmemEnd) continue;
        uint32_t texelOffset = region.right - region.left;
        bool reinterpret = false;
        if (lineWidth != region.width || siz != region.siz) {
            // Only whole power-of-two relations between the two pixel sizes are read.
            const uint32_t shift = region.siz >= siz ? region.siz - siz : siz - region.siz;
            const bool larger = region.siz >= siz;
            const uint64_t line = lineWidth;
            const uint64_t regionWidth = region.width;
            // A 64-wide region at siz 2 read as a 128-wide tile at siz 1 has shift 1, and 64 << 1
            // = 128 fits. Equal sizes with different widths fail. Failing ends the search: an
            // older range is not tried, as the newer load lies over it.
            if (!((line << shift) == regionWidth || (regionWidth << shift) == line)) return false;
            texelOffset = larger ? texelOffset << shift : texelOffset >> shift;
            reinterpret = true;
        }
        if (siz == 2 && region.siz == 2) {
            if (fmt != region.fmt) reinterpret = true;
        } else if (region.siz == 1 || fmt != region.fmt) {
            reinterpret = true;
        }
        if (rgba32) {
            // 32-bit texels are split over both TMEM halves, so the same copy must also be present
            // 256 higher; otherwise half of each texel comes from elsewhere.
            const bool upperHalf = std::any_of(tmemRanges.begin(), tmemRanges.end(), [&](const TMEMRange& other) {
                return other.tileCopyId == range.tileCopyId && other.tmemStart == range.tmemStart + TMEMHalf;
            });
            if (!upperHalf) return false;
        }
        out.tileCopyId = range.tileCopyId;
        // Read in this epoch, the copy keeps its contents: its id is not handed out again until the next.
        auto copy = tileCopies.find(range.tileCopyId);
        if (copy != tileCopies.end()) copy->second.lastUsedEpoch = epoch;
        out.texelOffset = texelOffset;
        out.lineWidth = lineWidth;
        out.height = region.bottom - region.top;
        out.fmt = region.fmt;
        out.siz = region.siz;
        out.needsReinterpretation = reinterpret;
        return true;
    }
    // With no tile copy found, a range in the palette's part of TMEM also counts. At siz 0 a
    // palette spans 16 units, so palette 3 is 304 to 320; other sizes test the upper half, and
    // 32-bit tiles test their own span in it.
    if (checkPalette && !out.paletteFromFramebuffer) {
        uint32_t paletteStart = 0;
        uint32_t paletteEnd = 0;
        if (rgba32) {
            paletteStart = tmemStart + TMEMHalf;
            paletteEnd = tmemEnd + TMEMHalf;
        } else if (siz != 0) {
            paletteStart = TMEMHalf;
            paletteEnd = 2 * TMEMHalf;
        } else {
            paletteStart = TMEMHalf + 16 * palette;
            paletteEnd = TMEMHalf + 16 + 16 * palette;
        }
        out.paletteFromFramebuffer =
            std::any_of(tmemRanges.begin(), tmemRanges.end(), [&](const TMEMRange& range) {
                return rangesMeet(range.tmemStart, range.tmemEnd, paletteStart, paletteEnd);
            });
    }
    return false;
}

// Picks the record of a tile copy, reusing one of the same allocated size or adding a new one.
// Sizes round up to multiples of 32, so widths 321 and 350 both allocate 352 and can share a
// record.
uint64_t FramebufferManager::findOrAddTileCopy(uint32_t width, uint32_t height) {
    const uint32_t alignedWidth = uint32_t((uint64_t(width) + 31) & ~uint64_t(31));
    const uint32_t alignedHeight = uint32_t((uint64_t(height) + 31) & ~uint64_t(31));
    std::unordered_set<uint64_t> held;
    // A copy that a TMEM range still names may be sampled by a later draw, even if it was last
    // used in an earlier epoch.
    for (const TMEMRange& range : tmemRanges) held.insert(range.tileCopyId);
    for (auto& entry : tileCopies) {
        TileCopy& copy = entry.second;
        if (copy.lastUsedEpoch == epoch || copy.allocatedWidth != alignedWidth ||
            copy.allocatedHeight != alignedHeight || held.count(copy.id) != 0) {
            continue;
        }
        copy.width = width;
        copy.height = height;
        copy.lastUsedEpoch = epoch;
        return copy.id;
    }
    const uint64_t id = ++nextTileCopyId;
    TileCopy& copy = tileCopies[id];
    copy.id = id;
    copy.allocatedWidth = alignedWidth;
    copy.allocatedHeight = alignedHeight;
    copy.width = width;
    copy.height = height;
    copy.lastUsedEpoch = epoch;
    return id;
}

// The ranges themselves stay, so they can still match as tile copies and still count in the
// palette test.
void FramebufferManager::clearOverlapFlags() {
    for (TMEMRange& range : tmemRanges) range.overlapsDrawn = 0;
}

} // namespace QELD
