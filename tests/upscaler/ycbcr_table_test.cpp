// The difference table is process-wide state, so each check runs in a fresh child
// process of its own (re-executed, not forked).
#include "color_math.h"
#include "upscaler/pixel_art_upscaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

using gvda::UpscaleColorFormat;
using gvda::upscaler::ycbcr_difference_table_build_count;

constexpr gvda::UpscaleSettings kFontSettings{30.0, 4.0, 3.6, 2.4};
constexpr std::int32_t kAllRows = std::numeric_limits<std::int32_t>::max();

class YcbcrDifferenceTable : public testing::Test {
protected:
    // In this style the child starts the test program anew and runs only the one test, so it
    // begins without a table whatever ran before in the parent. The flag is set for each test
    // because googletest restores flags afterwards.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The result depends only on the size and seed, so a re-executed child works on the same image.
std::vector<std::uint32_t> noise(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::uint32_t palette[] = {0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0x00000000};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t& p : pixels) {
        p = palette[random() % 4];
    }
    return pixels;
}

// The child collects its checks in ok and reports them through the exit code, the only result the
// parent tests. The count must still be 0 after all direct and flat calls, and 1 after the first
// Argb pass on a busy image.
TEST_F(YcbcrDifferenceTable, IsNeverBuiltByDirectPassesOrFlatImages) {
    EXPECT_EXIT(
        {
            const std::vector<std::uint32_t> busy = noise(9, 7, 1);
            const std::vector<std::uint32_t> flat(9 * 7, 0x7F336699);
            std::vector<std::uint32_t> target(36 * busy.size());
            bool ok = true;
            for (std::size_t factor = 2; factor <= 6; ++factor) {
                gvda::upscale_pixel_art(factor, busy.data(), target.data(), 9, 7, UpscaleColorFormat::ArgbDirect,
                                        kFontSettings, 0, kAllRows);
                // All pixels are equal, so this Rgb pass must finish without needing a table
                // distance.
                gvda::upscale_pixel_art(factor, flat.data(), target.data(), 9, 7, UpscaleColorFormat::Rgb,
                                        kFontSettings, 0, kAllRows);
                // Shows that the flat call really painted, so a count of 0 cannot come from calls
                // that did nothing.
                ok = ok && target[0] == 0x7F336699;
            }
            gvda::color_distance_direct(0xFF000000, 0xFFFFFFFF);
            ok = ok && ycbcr_difference_table_build_count() == 0;
            // The first table distance of a pass does build it.
            gvda::upscale_pixel_art(2, busy.data(), target.data(), 9, 7, UpscaleColorFormat::Argb, kFontSettings, 0,
                                    kAllRows);
            ok = ok && ycbcr_difference_table_build_count() == 1;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(YcbcrDifferenceTable, EightConcurrentFirstUsersBuildItOnce) {
    EXPECT_EXIT(
        {
            const std::vector<std::uint32_t> image = noise(16, 16, 2);
            std::vector<std::vector<std::uint32_t>> targets(8, std::vector<std::uint32_t>(16 * image.size()));
            std::vector<double> distances(8);
            std::vector<std::thread> threads;
            for (int t = 0; t < 8; ++t) {
                // t is captured by value because the loop changes it. Each thread writes only its
                // own slots, so no lock is needed.
                threads.emplace_back([&, t] {
                    // Half start with a plain distance, half inside a pass.
                    if (t % 2 == 0) {
                        distances[t] = gvda::color_distance_argb(0x80FFFFFF, 0xFF000000);
                    }
                    // Threads 0, 1, 4 and 5 use Rgb, the others Argb, so both formats meet both
                    // ways of starting.
                    gvda::upscale_pixel_art(4, image.data(), targets[t].data(), 16, 16,
                                            t % 4 < 2 ? UpscaleColorFormat::Rgb : UpscaleColorFormat::Argb,
                                            kFontSettings, 0, kAllRows);
                });
            }
            for (std::thread& thread : threads) {
                // All threads must be done before the count and results are read.
                thread.join();
            }
            bool ok = ycbcr_difference_table_build_count() == 1;
            for (int t = 0; t < 8; ++t) {
                // Thread t + 4 did the same work as thread t, so 4 is compared with 0, 5 with 1
                // and so on. A thread that read a half-built table could give a different target.
                ok = ok && targets[t] == targets[t % 4];
                // Only even threads stored a distance. The comparison is exact, since each of them
                // must read the same finished table.
                ok = ok && (t % 2 != 0 || distances[t] == 254.49803921568628);
            }
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
