#pragma once
// The GPU side of moving one framebuffer's pixels between RDRAM and its render targets: uploads
// of RDRAM bytes (console byte order) converted into the colour and depth images of a RAM upload,
// with an optional count of the pixels that changed since the previous upload, and read-backs of
// a target converted into the console's pixel format. Everything is recorded into the worker's
// list; only the change count submits it and waits (and begins the list again).
#include <cstdint>
#include <memory>
#include <vector>

#include "qeld/render_target.h"
#include "qeld/render_worker.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD {

/// The formatted-view format of a pixel size: 8, 16 or 32-bit unsigned; UNKNOWN otherwise.
vlarn::RenderFormat framebufferViewFormat(uint32_t siz);

class FramebufferStorage {
public:
    /// The image format of a read-back in the 16-bit depth encoding.
    static constexpr uint32_t DepthFormat = 5;
    struct Slot {
        std::unique_ptr<vlarn::RenderBuffer> buffer;
        std::unique_ptr<vlarn::RenderBuffer> uploadBuffer;
        std::unique_ptr<vlarn::RenderBufferFormattedView> uploadView;
        uint32_t uploadViewSiz = 0;
        std::unique_ptr<vlarn::RenderBufferFormattedView> compareView;
        uint32_t compareViewSiz = 0;
        std::unique_ptr<vlarn::RenderBufferFormattedView> outputView;
        uint32_t outputViewSiz = 0;
        std::unique_ptr<FbChangesDescriptorSet> descSet;
        std::unique_ptr<FbWriteOutputDescriptorSet> writeDescSet;
        uint32_t size = 0;
    };
    struct Readback {
        std::unique_ptr<vlarn::RenderBuffer> buffer;
        uint64_t size = 0;
        /// The target row that starts the buffer.
        uint32_t firstRow = 0;
    };

    std::unique_ptr<vlarn::RenderBuffer> outputCountBuffer;
    std::unique_ptr<vlarn::RenderBuffer> outputCountReadback;
    std::unique_ptr<OutputCountDescriptorSet> outputCountDescSet;
    std::vector<Slot> slots;
    std::vector<Readback> readbacks;
    uint32_t slotsUsed = 0;
    uint32_t readbacksRecorded = 0;
    uint32_t readbacksConsumed = 0;

    /// Uploads rows x width pixels of console-order bytes `words` into the upload's images; returns
    /// the pixels that differ from the previous upload, or rows x width when not compared.
    uint32_t uploadRAM(vlarn::RenderWorker* worker, RAMUpload* upload, uint32_t width, uint32_t rows, uint32_t fmt,
                       uint32_t siz, const uint8_t* words, bool skipCompare, const ShaderLibrary* shaderLibrary);
    /// Records the conversion of the target's rows [firstRow, endRow) into console pixels and
    /// their copy into a read-back buffer.
    void readback(vlarn::RenderWorker* worker, RenderTarget* target, uint32_t width, uint32_t firstRow,
                  uint32_t endRow, uint32_t siz, uint32_t fmt, uint32_t ditherPattern, uint32_t ditherSeed,
                  const ShaderLibrary* shaderLibrary);
    /// Copies rows [firstRow, endRow) of the next recorded read-back (executed by now) to
    /// `destination`; false when none is left or the rows lie outside it.
    bool readbackRows(uint32_t firstRow, uint32_t endRow, uint32_t width, uint32_t siz, uint8_t* destination);
    /// True when every recorded read-back was copied out.
    bool isReadbackReady() const { return readbacksConsumed >= readbacksRecorded; }
    /// Keeps only the last slot (as the first); the others wait in the deferred list until the
    /// list that used them has executed (`releaseDeferred`).
    void flushPending();
    /// Frees the slots `flushPending` set aside; call once the worker's list has executed.
    void releaseDeferred() { deferred_.clear(); }
    size_t deferredCount() const { return deferred_.size(); }
    /// Uploads a storage takes before it must be flushed.
    static constexpr uint32_t maxSlots = 16;

private:
    Slot& takeSlot(vlarn::RenderWorker* worker, uint32_t index, uint32_t size);

    std::vector<Slot> deferred_;
    /// Uploads since the last flush; the first one has nothing to compare with.
    uint32_t uploadsSinceFlush_ = 0;
    /// The slot of the last upload, whose contents the next comparison reads.
    int32_t lastUploadSlot_ = -1;
};

} // namespace QELD
