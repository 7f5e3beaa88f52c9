/*
 * Counts triangles by horizontal position and writes one tab-separated row per framebuffer pair: a
 * counter, wall-clock milliseconds, then the bins. A row goes out when add sees a different pair,
 * so the newest pair's counts stay in memory until then.
 */
#include "qeld/dl/triangle_histogram.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

#include "qeld/frame_dump.h"

namespace QELD {

TriangleHistogram::TriangleHistogram(FILE* file, double startSeconds, double endSeconds)
    : file_(file), startSeconds_(startSeconds), endSeconds_(endSeconds), start_(std::chrono::steady_clock::now()) {}

TriangleHistogram::TriangleHistogram(const FrameDump& dump)
    : TriangleHistogram(dump.sidesFile(), dump.settings().startSeconds, dump.settings().endSeconds) {}

void TriangleHistogram::add(const FramebufferPair* pair, float minX, float maxX, float left, float width) {
    if (pair != lastPair_) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (lastPair_ != nullptr && file_ != nullptr && seconds >= startSeconds_ && seconds <= endSeconds_) {
            const uint64_t ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
            fprintf(file_, "%" PRIu64 "\t%" PRIu64, frameCounter_, ms);
            for (uint32_t count : bins_) fprintf(file_, "\t%u", count);
            fputc('\n', file_);
            fflush(file_);
        }
        std::memset(bins_, 0, sizeof(bins_));
        lastPair_ = pair;
        frameCounter_++;
    }
    if (!(width > 0.0f)) return;
    // A bin is a twentieth of the width and bin 20 starts at the left edge: with left 0, width 320
    // and x from 150 to 170, the centre 160 gives (0.5 + 1) * 20 = 30. Centres outside the bins
    // are dropped.
    const double bin = std::floor((((double(minX) + maxX) / 2.0 - left) / width + 1.0) * 20.0);
    if (bin >= 0.0 && bin < kBins) bins_[uint32_t(bin)]++;
}

} // namespace QELD
