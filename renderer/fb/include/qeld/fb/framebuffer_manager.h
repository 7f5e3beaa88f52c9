#pragma once
// Stand-in for the framebuffer manager: records by address with their extent, CPU-write
// bookkeeping and RAM hash; its GPU-to-RAM conversion is a callback.
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace QELD {

class FramebufferManager;

/// Stand-in: whether the framebuffer's last read-back has finished.
struct FramebufferStorage {
    bool readbackPending = false;
    bool isReadbackReady() const { return !readbackPending; }
};

struct Framebuffer {
    uint32_t addressStart = 0;
    uint32_t addressEnd = 0;
    uint8_t siz = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameHeight = 0;
    uint32_t maxHeight = 0;
    uint32_t extraRows = 0;
    FramebufferStorage storage;
    uint8_t fmt = 0;
    uint64_t modifiedCounter = 0;
    uint32_t ramSize = 0;
    uint64_t ramHash = 0;
    uint32_t ramHashFresh = 0;
    /// Times the CPU kept what it wrote over a copied frame, and the count after which the
    /// framebuffer is no longer checked.
    uint32_t cpuWriteCount = 0;
    uint32_t cpuWriteLimit = 8;
    FramebufferManager* manager = nullptr;

    /// (pixels << siz) >> 1.
    uint32_t imageRowBytes(uint32_t pixels) const { return (pixels << siz) >> 1; }
    uint64_t imageBytes(uint32_t rows) const { return uint64_t(rows) * imageRowBytes(width); }
    /// Writes rows [firstRow, endRow) of the GPU contents in RDRAM layout to `destination`.
    void readbackRows(uint8_t* destination, uint32_t width, uint32_t firstRow, uint32_t endRow) const;
};

class FramebufferManager {
public:
    /// The record at `address`, created when new; the height bookkeeping follows width and size.
    Framebuffer& get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height);
    /// The record at `address`, or null.
    Framebuffer* find(uint32_t address);

    /// Stand-in for the GPU read-back: fills rows of a framebuffer in RDRAM layout.
    std::function<void(const Framebuffer&, uint8_t* destination, uint32_t firstRow, uint32_t endRow)> convertToRAM;
    std::unordered_map<uint32_t, Framebuffer> framebuffers;
};

} // namespace QELD
