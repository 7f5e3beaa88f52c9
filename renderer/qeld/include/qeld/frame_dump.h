#pragma once
// A diagnostic recorder of presented pictures, switched on by "QELD_FRAME_DUMP". Pictures are
// read back from the present's source texture, scaled down to at most 640 pixels wide and
// written by a writer thread of its own, so that presenting never waits for the disk.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "vlarn/render_interface.h"

namespace QELD {

struct ScreenPassParams;

struct FrameDumpSettings {
    std::filesystem::path folder;
    double startSeconds = 0.0;
    double endSeconds = 1e30;
    /// Pictures per second the display is paced to; 0 when not given.
    int32_t rate = 0;
};

/// The settings of the three variables (each may be null); nothing when the folder is unset or
/// empty. A rate of 0 or less is 0; unparsable seconds keep their defaults.
std::optional<FrameDumpSettings> parseFrameDumpSettings(const char* folder, const char* seconds, const char* rate);

/// The 40-byte header of a record in "frames.bin"; the RGB rows follow it.
struct FrameDumpHeader {
    char magic[4] = {'Q', 'E', 'F', 'D'};
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    uint32_t droppedFrames = 0;
    uint64_t presentId = 0;
    uint64_t wallClockMs = 0;
};
static_assert(sizeof(FrameDumpHeader) == 40);

struct FrameDumpRecord {
    FrameDumpHeader header;
    std::vector<uint8_t> pixels;
};

/// A picture scaled down by n = (width + 639) / 640: each output pixel is the integer average of
/// its n x n block, R, G, B from bytes 0, 1, 2 of 4-byte pixels or 1, 3, 5 of 8-byte pixels.
void downsampleFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch, bool wide,
                     uint32_t* outWidth, uint32_t* outHeight, std::vector<uint8_t>& rgb);

class FrameDump {
public:
    static constexpr size_t MaxQueuedRecords = 8;

    /// The dump the environment asks for, or null. A folder that cannot be written prints
    /// "QELD_FRAME_DUMP: can't write to %s\n" and gives null.
    static std::unique_ptr<FrameDump> create();
    static std::unique_ptr<FrameDump> create(const FrameDumpSettings& settings);
    /// Stops the writer after it wrote every queued record.
    ~FrameDump();
    FrameDump(const FrameDump&) = delete;
    FrameDump& operator=(const FrameDump&) = delete;

    const FrameDumpSettings& settings() const { return settings_; }
    /// "sides.tsv", for the state's notes.
    FILE* sidesFile() const { return sides_; }

    /// Queues a record for the writer; with eight already queued it is dropped and counted in
    /// the next record that is queued.
    void push(FrameDumpRecord record);
    /// Reads the pending readback (if any), then records the readback of this picture's source
    /// into the present's command list. Sources other than RGBA8 and RGBA16 are not dumped.
    void capture(vlarn::RenderDevice* device, vlarn::RenderCommandList* commandList, const ScreenPassParams& params,
                 uint64_t presentId, int32_t frameIndex, int32_t frameCount);
    /// Queues the pending readback; call once the GPU finished the last captured picture.
    void flushPending();
    /// Turns a picture into a record inside the capture window and queues it.
    void queueFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch, bool wide,
                    uint64_t presentId, int32_t frameIndex, int32_t frameCount);

    /// Records queued and not yet written, and pictures dropped since the last queued record.
    size_t queuedRecords();
    uint32_t droppedFrames();
    /// Blocks the writer until `resume` (tests fill the queue this way).
    void pauseWriter();
    void resumeWriter();

private:
    FrameDump(const FrameDumpSettings& settings, FILE* frames, FILE* sides);
    void writerLoop();

    FrameDumpSettings settings_;
    FILE* frames_ = nullptr;
    FILE* sides_ = nullptr;

    bool started_ = false;
    uint64_t startNs_ = 0;
    std::unique_ptr<vlarn::RenderBuffer> readbackBuffer_;
    uint64_t readbackSize_ = 0;
    struct Pending {
        bool active = false;
        uint64_t presentId = 0;
        int32_t frameIndex = 0;
        int32_t frameCount = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t rowPitch = 0;
        bool wide = false;
    } pending_;

    std::mutex queueMutex_;
    std::condition_variable queueCondition_;
    std::deque<FrameDumpRecord> queue_;
    uint32_t dropped_ = 0;
    bool stopping_ = false;
    bool paused_ = false;
    std::thread writer_;
};

} // namespace QELD
