// x4 ArgbDirect, the font pack's use, on three kinds of 256x256 image. Reports source
// pixels per second (items) and output bytes per second.
#include "upscaler/pixel_art_upscaler.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// A pass at x4 reads 256 * 256 = 65,536 pixels and writes 1,048,576, which is 4 MiB of target.
constexpr int kSize = 256;
constexpr std::size_t kFactor = 4;
constexpr gvda::UpscaleSettings kFontSettings{30.0, 4.0, 3.6, 2.4};

std::vector<std::uint32_t> flat_image() { return std::vector<std::uint32_t>(kSize * kSize, 0xFFFFFFFF); }

// Glyph-like strokes: white letters with a dark outline on transparency, with a few
// half-transparent pixels along the strokes' edges.
std::vector<std::uint32_t> font_atlas() {
    std::vector<std::uint32_t> pixels(kSize * kSize, 0x00000000);
    // The fixed seed makes every run time the same atlas, so results stay comparable.
    std::mt19937 random(42);
    for (int cell_y = 0; cell_y < kSize; cell_y += 16) {
        for (int cell_x = 0; cell_x < kSize; cell_x += 16) {
            // The stem starts at column 3 to 10, so its two columns end at 11 at the latest,
            // inside the drawn area of 2 to 13.
            const int stem = 3 + static_cast<int>(random() % 8);
            const int bar = 3 + static_cast<int>(random() % 8);
            for (int y = 2; y < 14; ++y) {
                for (int x = 2; x < 14; ++x) {
                    // The random draw for a diagonal pixel happens only where neither stem nor bar
                    // covers it. Reordering these conditions would shift all later draws and
                    // change the atlas.
                    const bool stroke =
                        (x >= stem && x < stem + 2) || (y >= bar && y < bar + 2) || (x == y && random() % 2);
                    if (stroke) {
                        pixels[(cell_y + y) * kSize + cell_x + x] = 0xFFFFFFFF;
                    }
                }
            }
            // x and y stop at 14, so the looks to the right and below reach 15 at most and stay
            // inside the cell, even in the last one.
            for (int y = 1; y < 15; ++y) {
                for (int x = 1; x < 15; ++x) {
                    std::uint32_t& p = pixels[(cell_y + y) * kSize + cell_x + x];
                    if (p != 0) {
                        continue;
                    }
                    const bool next_to_stroke = pixels[(cell_y + y) * kSize + cell_x + x + 1] == 0xFFFFFFFF ||
                                                pixels[(cell_y + y + 1) * kSize + cell_x + x] == 0xFFFFFFFF;
                    if (next_to_stroke) {
                        p = random() % 3 == 0 ? 0x80202020 : 0xFF202020;
                    }
                }
            }
        }
    }
    return pixels;
}

// Each pixel picks its colour independently, so two neighbours match only about one time in four
// and long runs are rare.
std::vector<std::uint32_t> noise_image() {
    const std::uint32_t palette[] = {0xFF000000, 0xFFFFFFFF, 0xFFC04020, 0x00000000};
    std::vector<std::uint32_t> pixels(kSize * kSize);
    std::mt19937 random(7);
    for (std::uint32_t& p : pixels) {
        p = palette[random() % 4];
    }
    return pixels;
}

void run(benchmark::State& state, const std::vector<std::uint32_t>& source) {
    // Allocated before the loop, so neither this nor building the source is timed.
    std::vector<std::uint32_t> target(kFactor * kFactor * source.size());
    for (auto _ : state) {
        gvda::upscale_pixel_art(kFactor, source.data(), target.data(), kSize, kSize,
                                gvda::UpscaleColorFormat::ArgbDirect, kFontSettings, 0,
                                std::numeric_limits<std::int32_t>::max());
        // Together these two keep the compiler from dropping writes to a target that nothing
        // reads.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(target.size() * sizeof(std::uint32_t)));
}

void BM_UpscaleX4Flat(benchmark::State& state) { run(state, flat_image()); }
void BM_UpscaleX4FontAtlas(benchmark::State& state) { run(state, font_atlas()); }
void BM_UpscaleX4Noise(benchmark::State& state) { run(state, noise_image()); }

BENCHMARK(BM_UpscaleX4Flat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpscaleX4FontAtlas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpscaleX4Noise)->Unit(benchmark::kMicrosecond);

} // namespace

// Expands to main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
