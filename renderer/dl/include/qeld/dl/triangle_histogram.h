#pragma once
// Where the triangles of each framebuffer pair fall across the viewport: sixty bins, one line of
// "sides.tsv" per pair while the frame dump's seconds window is open.
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace QELD {

struct FramebufferPair;
class FrameDump;

class TriangleHistogram {
public:
    static constexpr uint32_t kBins = 60;

    /// Writes to `file` (not owned; null writes nothing) between `startSeconds` and `endSeconds`.
    TriangleHistogram(FILE* file, double startSeconds, double endSeconds);
    /// Writes to the dump's "sides.tsv" within its seconds window.
    explicit TriangleHistogram(const FrameDump& dump);

    /// Counts a triangle spanning [minX, maxX] on a viewport of `width` from `left`; a new pair
    /// first writes the last pair's line.
    void add(const FramebufferPair* pair, float minX, float maxX, float left, float width);
    const uint32_t* bins() const { return bins_; }
    uint64_t frameCounter() const { return frameCounter_; }

private:
    FILE* file_;
    double startSeconds_;
    double endSeconds_;
    std::chrono::steady_clock::time_point start_;
    const FramebufferPair* lastPair_ = nullptr;
    uint64_t frameCounter_ = 0;
    uint32_t bins_[kBins] = {};
};

} // namespace QELD
