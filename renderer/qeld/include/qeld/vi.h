#pragma once
// The console's video-interface registers as copied into each present, with the helpers that
// decide what the screen shows. The registers are written by the game, so every helper
// accepts any value: a zero scale or width means there is no picture.
#include <cstddef>
#include <cstdint>

namespace QELD {

struct VISize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const VISize&) const = default;
};

struct VI {
    uint32_t status = 0;          // bits 0-1 pixel type (2 16-bit, 3 32-bit), bit 3 gamma, bit 6 serrate
    uint32_t origin = 0;
    uint32_t width = 0;
    uint32_t verticalInterrupt = 0;
    uint32_t currentLine = 0;
    uint32_t burst = 0;
    uint32_t verticalSync = 0;    // lines; below 601 is NTSC
    uint32_t horizontalSync = 0;
    uint32_t leap = 0;
    uint32_t horizontalVideo = 0; // start in bits 16-25, end in bits 0-9
    uint32_t verticalVideo = 0;   // the same split
    uint32_t verticalBurst = 0;
    uint32_t xScaleRegister = 0;  // bits 0-11 scale in 2.10, bits 16-27 offset
    uint32_t yScaleRegister = 0;
    uint32_t heightLimit = 0;     // 0 = none

    /// Exponents the screen pass raises each channel to, without and with the VI's gamma.
    static constexpr float GammaOffFactor = 1.0f;
    static constexpr float GammaOnFactor = 0.5f;

    uint32_t pixelType() const { return status & 0x3; }
    bool serrate() const { return (status & 0x40) != 0; }
    uint32_t horizontalStart() const { return (horizontalVideo >> 16) & 0x3FF; }
    uint32_t horizontalEnd() const { return horizontalVideo & 0x3FF; }
    uint32_t verticalStart() const { return (verticalVideo >> 16) & 0x3FF; }
    uint32_t verticalEnd() const { return verticalVideo & 0x3FF; }

    bool isDisplaying() const { return horizontalStart() != 0 && pixelType() != 0; }
    /// 2 for 16-bit, 3 for 32-bit pictures, 0 otherwise.
    uint32_t pixelSize() const;
    /// The framebuffer that is shown: the origin less one line (two for the odd field of a
    /// serrate picture), never below 0.
    uint32_t framebufferAddress() const;
    /// Whole rows between `address` and the origin, at most 2.
    uint32_t rowOffset(uint32_t address) const;
    /// The picture's size in framebuffer pixels; (0, 0) when nothing is shown.
    VISize visibleSize() const;
    /// Framebuffer pixels per output pixel; 1.0 for a zero scale.
    float xScale() const;
    float yScale() const;
    /// Output pixels per framebuffer pixel; 1.0 for a zero scale.
    float xScaleFactor() const;
    float yScaleFactor() const;
    float gamma() const { return (status & 0x8) ? GammaOnFactor : GammaOffFactor; }
    bool sameGeometry(const VI& other) const;
    /// True when any of the fourteen registers differs (the height limit is not one).
    bool differs(const VI& other) const;
    /// The picture's aspect against 4:3 when it is far enough from it to matter, else 1.0.
    float aspectScale() const;
};
static_assert(sizeof(VI) == 60);
static_assert(offsetof(VI, yScaleRegister) == 52);

/// The last three VIs presented and the last three frame intervals.
struct VIHistory {
    struct Entry {
        VI vi;
        uint32_t word = 0;
    };
    static_assert(sizeof(Entry) == 64);

    Entry entries[3];
    uint32_t index = 0;
    uint32_t intervals[3] = {};
    uint32_t intervalIndex = 0;

    void push(const VI& vi, uint32_t word);
    void pushInterval(uint32_t interval);
    /// 60 / a when the last three intervals all equal a (not 0), else 0.
    uint32_t frameRateDivisor() const;
};

} // namespace QELD
