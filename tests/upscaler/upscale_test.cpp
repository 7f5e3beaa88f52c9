// The whole upscaler through its entry: dispatch, row ranges, the known images, and
// every pass instance against the plain reference on random images.
#include "reference_upscaler.h"
#include "upscaler/pixel_art_upscaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Off except while CallsAllocateNothing runs its calls, so allocations by googletest and the other
// tests are not counted. Both variables are atomic because operator new can run on any thread, and
// they are constant-initialized, so an allocation during static initialization already finds them
// ready.
std::atomic<bool> g_count_allocations{false};
std::atomic<int> g_allocations{0};

} // namespace

// Counts allocations while a test asks for it; everything else goes to malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough: the counter stands alone and publishes no other data.
    if (g_count_allocations.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which would look like a failed allocation here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    // This form of operator new must not return null; callers use the result unchecked.
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return ::operator new(size); }
// Every delete form below has to end in free, because the memory came from malloc. The sized forms
// ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using gvda::UpscaleColorFormat;
using gvda::UpscaleSettings;

constexpr UpscaleSettings kFontSettings{30.0, 4.0, 3.6, 2.4};
// Larger than any row count, so passing it as the last row relies on the upscaler clamping the
// range to the image height.
constexpr std::int32_t kAllRows = std::numeric_limits<std::int32_t>::max();
// Fills targets before a call. A pixel that still holds it afterwards is taken as not written.
constexpr std::uint32_t kCanary = 0xA5C3E1F7;
// Used both by loops inside tests and as the format parameter of UpscaleInstance, so a format
// added here is covered by both.
constexpr UpscaleColorFormat kFormats[] = {UpscaleColorFormat::Rgb, UpscaleColorFormat::Argb,
                                           UpscaleColorFormat::ArgbDirect};

// Maps the library's format to the reference's own enum, so both sides can be run on the same
// case. Whatever is not Rgb or Argb becomes ArgbDirect.
ref::Format ref_format(UpscaleColorFormat format) {
    switch (format) {
    case UpscaleColorFormat::Rgb: return ref::Format::Rgb;
    case UpscaleColorFormat::Argb: return ref::Format::Argb;
    default: return ref::Format::ArgbDirect;
    }
}

// The result becomes part of test names, where googletest accepts only letters, digits and
// underscores. A value outside the enum falls through to its number, such as Format3.
std::string format_name(UpscaleColorFormat format) {
    switch (format) {
    case UpscaleColorFormat::Rgb: return "Rgb";
    case UpscaleColorFormat::Argb: return "Argb";
    case UpscaleColorFormat::ArgbDirect: return "ArgbDirect";
    }
    return "Format" + std::to_string(static_cast<unsigned>(format));
}

// pixels is row by row and must hold width * height values; nothing here checks that.
ref::Image image_from_rows(int width, int height, std::vector<std::uint32_t> pixels) {
    return ref::Image{width, height, std::move(pixels)};
}

/// A target of (factor*w) x (factor*h) pixels with `guard` canary pixels on either side.
struct Target {
    // Pixels on each side, not bytes. A write that misses the target by up to 64 pixels lands in
    // memory the test owns and can inspect.
    static constexpr std::size_t kGuard = 64;
    std::size_t size;
    std::vector<std::uint32_t> buffer;
    // Guards and target alike start as canaries, so a target pixel no call wrote is as visible as
    // a damaged guard. Target(16) holds 16 + 128 = 144 words.
    Target(std::size_t pixels) : size(pixels), buffer(pixels + 2 * kGuard, kCanary) {}
    // Points past the front guard; this is the address to hand to the upscaler.
    std::uint32_t* data() { return buffer.data() + kGuard; }
    // Copies the target without its guards, so index 0 is the first target pixel.
    std::vector<std::uint32_t> pixels() const {
        return {buffer.begin() + kGuard, buffer.begin() + static_cast<std::ptrdiff_t>(kGuard + size)};
    }
    // Checks the whole buffer, so it covers the guards as well and needs no separate
    // guards_intact.
    bool untouched() const {
        return std::all_of(buffer.begin(), buffer.end(), [](std::uint32_t v) { return v == kCanary; });
    }
    bool guards_intact() const {
        return std::all_of(buffer.begin(), buffer.begin() + kGuard, [](std::uint32_t v) { return v == kCanary; }) &&
               std::all_of(buffer.end() - kGuard, buffer.end(), [](std::uint32_t v) { return v == kCanary; });
    }
};

// Runs the library on a fresh guarded target and returns the pixels. The target is sized for the
// whole image even when first and last select fewer rows, and the rows outside the range come back
// as canaries.
std::vector<std::uint32_t> upscale(const ref::Image& image, std::size_t factor, UpscaleColorFormat format,
                                   const UpscaleSettings& settings = kFontSettings, std::int32_t first = 0,
                                   std::int32_t last = kAllRows) {
    Target target(factor * factor * image.pixels.size());
    gvda::upscale_pixel_art(factor, image.pixels.data(), target.data(), image.width, image.height, format, settings,
                            first, last);
    // EXPECT rather than ASSERT: ASSERT needs a function returning void, and the caller still gets
    // its pixels to compare.
    EXPECT_TRUE(target.guards_intact());
    return target.pixels();
}

/// Index of the first pixel where the two targets differ, or -1.
std::ptrdiff_t first_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Unequal sizes count as a difference at 0. This also keeps mismatch, which is given no end
    // for b, from reading past it.
    if (a.size() != b.size()) {
        return 0;
    }
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin());
    return mismatch.first == a.end() ? -1 : mismatch.first - a.begin();
}

// target_width only turns the index into coordinates for the message: with width 24, index 53 is
// reported as (5, 2).
testing::AssertionResult same_target(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                                     int target_width) {
    const std::ptrdiff_t at = first_difference(got, want);
    if (at < 0) {
        return testing::AssertionSuccess();
    }
    // Has to come before the message below, which indexes both vectors and would read out of
    // bounds if one were shorter.
    if (got.size() != want.size()) {
        return testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
    }
    return testing::AssertionFailure() << "first difference at target pixel (" << at % target_width << ", "
                                       << at / target_width << "): got 0x" << std::hex << got[at] << ", want 0x"
                                       << want[at];
}

// Draws a small image of 1 to 9 pixels each way from 2 to 4 colours. The same generator state
// gives the same image, so a test with a fixed seed can be repeated exactly. The two neighbour
// copies further down produce the runs and edges that pure noise rarely has.
ref::Image random_image(std::mt19937& random, bool rgb) {
    // Colours near each other (closer than the same-colour limit), transparent ones with
    // different colour bytes, and in Rgb words that differ only in the top byte.
    static const std::uint32_t pool[] = {0xFF202020, 0xFFE0E0E0, 0xFFE8E0E4, 0xFF2040C0, 0xFFC04020, 0x80FFFFFF,
                                         0x40E0E0E0, 0x00000000, 0x00FFFFFF, 0x7F2040C0, 0xFF28241E, 0xFFFFFFFF};
    const int width = 1 + static_cast<int>(random() % 9);
    const int height = 1 + static_cast<int>(random() % 9);
    // Only the first colours entries are set, and value draws stay within them. Two entries may
    // hold the same colour.
    std::uint32_t palette[4];
    const int colours = 2 + static_cast<int>(random() % 3);
    for (int c = 0; c < colours; ++c) {
        palette[c] = pool[random() % std::size(pool)];
        if (rgb && random() % 3 == 0) {
            // The XOR mask is 1 to 255 in the top byte, so that byte is sure to change while the
            // colour stays: 0xFF202020 with mask 0x0F becomes 0xF0202020.
            palette[c] ^= (random() % 255 + 1) << 24;
        }
    }
    ref::Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    const unsigned structure = random() % 3; // 0 noise, 1 runs, 2 long runs
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Value and roll are drawn for every pixel, even when a neighbour's colour replaces
            // the value, so each pixel uses two draws whatever the structure.
            std::uint32_t value = palette[random() % colours];
            const unsigned roll = random() % 10;
            // For runs (structure 1) rolls 0 to 4 copy the left pixel and 5 and 6 the one above.
            // For long runs (structure 2) 0 to 6 copy the left one and 7 the one above. In column
            // 0 the rolls meant for the left pixel copy from above instead, if there is a row
            // above.
            if (structure > 0 && x > 0 && roll < 3 + 2 * structure) {
                value = image.at(x - 1, y);
            } else if (structure > 0 && y > 0 && roll < 6 + structure) {
                value = image.at(x, y - 1);
            }
            image.pixels[static_cast<std::size_t>(y) * width + x] = value;
        }
    }
    return image;
}

TEST(UpscalePixelArt, UnsupportedFactorOrFormatWritesNothing) {
    const ref::Image image = image_from_rows(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000});
    struct Case {
        std::size_t factor;
        std::uint32_t format;
    };
    // The first three pair a bad factor with a format, the last three a supported factor with a
    // format value outside the enum, so each check is tested on its own.
    const Case cases[] = {{0, 2}, {7, 2}, {100, 0}, {2, 3}, {4, 3}, {6, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        // Room for the 2x2 image at factor 6, the largest supported one. Since nothing may be
        // written, factors 7 and 100 need no larger target.
        Target target(6 * 6 * 4);
        gvda::upscale_pixel_art(c.factor, image.pixels.data(), target.data(), 2, 2,
                                static_cast<UpscaleColorFormat>(c.format), kFontSettings, 0, kAllRows);
        EXPECT_TRUE(target.untouched())
            << "factor " << c.factor << " format " << c.format;
    }
}

// At factor 1 the chosen rows go to the start of the target, while at higher factors a range is
// written at its own place, as the band tests check. Callers that split an image into bands must
// allow for this.
TEST(UpscalePixelArt, FactorOneCopiesRowsToTheTargetStart) {
    const int w = 3, h = 7;
    ref::Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        // The index goes into the top byte, so all 21 pixels differ and a shifted or swapped row
        // cannot pass.
        image.pixels.push_back(0x01000000u * static_cast<std::uint32_t>(i) + 0x00102030u);
    }
    struct Case {
        std::int32_t first, last;
        std::uint32_t format;
        int copied_first, copied_end; // source rows expected at the target start
    };
    const Case cases[] = {
        {0, h, 2, 0, h},
        {0, h, 3, 0, h}, // the format does not matter at factor 1
        {2, 5, 0, 2, 5},
        {0, kAllRows, 1, 0, h},
        {-3, h + 4, 0, 0, h}, // clamped into the image
        {5, 2, 0, 0, 0},
        {h, kAllRows, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.first << " to " << c.last);
        Target target(static_cast<std::size_t>(w) * h);
        gvda::upscale_pixel_art(1, image.pixels.data(), target.data(), w, h, static_cast<UpscaleColorFormat>(c.format),
                                kFontSettings, c.first, c.last);
        const std::vector<std::uint32_t> got = target.pixels();
        const std::size_t copied = static_cast<std::size_t>(c.copied_end - c.copied_first) * w;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // For rows 2 to 5 of the 3 pixel wide image, 9 pixels are copied: target pixel 0 is
            // source pixel 6, and from target pixel 9 on the canary must remain.
            const std::uint32_t want = i < copied ? image.pixels[c.copied_first * w + i] : kCanary;
            ASSERT_EQ(got[i], want) << "target pixel " << i;
        }
        EXPECT_TRUE(target.guards_intact());
    }
}

TEST(UpscalePixelArt, FactorOneCopiesWithinOneBuffer) {
    std::vector<std::uint32_t> buffer(4 * 6);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // Every byte of a pixel holds its index, so no two pixels are equal.
        buffer[i] = static_cast<std::uint32_t>(i) * 0x01010101u;
    }
    // The call overwrites part of its own source, so the expected values need a copy taken
    // beforehand.
    const std::vector<std::uint32_t> original = buffer;
    // Rows 2 to 5 move to the start of the same buffer; the rows after them stay.
    gvda::upscale_pixel_art(1, buffer.data(), buffer.data(), 4, 6, UpscaleColorFormat::Rgb, kFontSettings, 2, 6);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // Source pixels 8 to 23 land on 0 to 15, so 8 to 15 are both read and written. A copy that
        // overwrote them before reading them would fail here.
        EXPECT_EQ(buffer[i], i < 16 ? original[i + 8] : original[i]) << "pixel " << i;
    }
}

TEST(UpscalePixelArt, EmptyRangesAndWidthsWriteNothing) {
    const ref::Image image = image_from_rows(2, 3, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0, 0xFF0000FF});
    struct Case {
        std::int32_t width, height, first, last;
    };
    // The first four have an empty range: first equal to last, first after last, first at the
    // height, and last at 0 once clamped. The other four have a width or height of zero or less,
    // which must not turn into a huge unsigned size.
    const Case cases[] = {{2, 3, 1, 1}, {2, 3, 2, 1}, {2, 3, 3, kAllRows}, {2, 3, -4, 0},
                          {0, 3, 0, 3}, {-1, 3, 0, 3}, {2, 0, 0, 3}, {2, -2, 0, 3}};
    for (std::size_t factor = 2; factor <= 6; ++factor) {
        for (UpscaleColorFormat format : kFormats) {
            for (const Case& c : cases) {
                // Sized for the full 2x3 image, so a call that wrongly paints it stays in the
                // buffer and shows up as changed canaries.
                Target target(factor * factor * 6);
                gvda::upscale_pixel_art(factor, image.pixels.data(), target.data(), c.width, c.height, format,
                                        kFontSettings, c.first, c.last);
                EXPECT_TRUE(target.untouched())
                    << "factor " << factor << " " << format_name(format) << " width " << c.width << " height "
                    << c.height << " rows " << c.first << " to " << c.last;
            }
        }
    }
}

TEST(UpscalePixelArt, RowRangeOutsideTheImageIsClamped) {
    std::mt19937 random(5);
    for (UpscaleColorFormat format : kFormats) {
        const ref::Image image = random_image(random, format == UpscaleColorFormat::Rgb);
        EXPECT_EQ(upscale(image, 4, format, kFontSettings, -5, kAllRows),
                  upscale(image, 4, format, kFontSettings, 0, image.height))
            << format_name(format);
    }
}

// Calls for rows 0-3, 3-8 and 8-h each write exactly their own target rows, and
// together the target of one call.
class UpscaleInstance : public testing::TestWithParam<std::tuple<int, UpscaleColorFormat>> {};

// Bands must read source rows beyond their own edges, because the blending next to a border
// depends on the neighbouring band's pixels. The test therefore compares each band with the same
// rows of a single call over the whole image.
TEST_P(UpscaleInstance, BandsWriteOnlyTheirRowsAndAddUpToOneCall) {
    const auto [factor, format] = GetParam();
    const std::size_t n = static_cast<std::size_t>(factor);
    std::mt19937 random(21 + factor);
    for (int attempt = 0; attempt < 12; ++attempt) {
        ref::Image image = random_image(random, format == UpscaleColorFormat::Rgb);
        // Tall enough for three bands, with edges everywhere.
        image.height = 11;
        // random_image gives at most 9 rows, so this always grows the image. The rows are stored
        // one after another, so the old ones stay in place and the new pixels start as 0.
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            // About half of the zero pixels, old or new, become one of two opaque greys, so the
            // added rows are not one empty area.
            if (image.pixels[i] == 0 && random() % 2) {
                image.pixels[i] = (i * 7 + attempt) % 3 == 0 ? 0xFFE0E0E0 : 0xFF202020;
            }
        }
        const std::vector<std::uint32_t> whole = upscale(image, n, format);
        // At factor 4 and width 5 this is 80, so rows 3 to 8 cover target pixels 240 up to, but
        // not including, 640.
        const std::size_t row_pixels = n * n * static_cast<std::size_t>(image.width); // target pixels per source row
        Target banded(whole.size());
        const std::int32_t bands[][2] = {{0, 3}, {3, 8}, {8, kAllRows}};
        for (const auto& band : bands) {
            // A target per band shows writes outside the band's rows. In the shared target a later
            // band could cover them up.
            Target alone(whole.size());
            gvda::upscale_pixel_art(n, image.pixels.data(), alone.data(), image.width, image.height, format,
                                    kFontSettings, band[0], band[1]);
            gvda::upscale_pixel_art(n, image.pixels.data(), banded.data(), image.width, image.height, format,
                                    kFontSettings, band[0], band[1]);
            ASSERT_TRUE(alone.guards_intact());
            const std::vector<std::uint32_t> got = alone.pixels();
            const std::size_t begin = row_pixels * static_cast<std::size_t>(band[0]);
            // The last band ends at kAllRows, so the end is cut to the image height before it is
            // multiplied.
            const std::size_t end = row_pixels * static_cast<std::size_t>(std::min(band[1], image.height));
            for (std::size_t i = 0; i < got.size(); ++i) {
                // Inside the band the pixels must equal the single call's; outside it the canary
                // must have survived.
                const std::uint32_t want = i >= begin && i < end ? whole[i] : kCanary;
                ASSERT_EQ(got[i], want) << "rows " << band[0] << " to " << band[1] << ", target pixel ("
                                        << i % (n * image.width) << ", " << i / (n * image.width) << ")";
            }
        }
        ASSERT_TRUE(banded.guards_intact());
        ASSERT_TRUE(same_target(banded.pixels(), whole, factor * image.width));
    }
}

TEST_P(UpscaleInstance, BandsOnSeveralThreadsShareOneTarget) {
    const auto [factor, format] = GetParam();
    std::mt19937 random(40 + factor);
    ref::Image image = random_image(random, format == UpscaleColorFormat::Rgb);
    image.width = 7;
    image.height = 12;
    image.pixels.resize(7 * 12);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Sets all 84 pixels by a formula, so every factor and format works on the same two-grey
        // image.
        image.pixels[i] = (i * i + i / 7) % 5 < 2 ? 0xFFE0E0E0 : 0xFF202020;
    }
    const std::vector<std::uint32_t> whole = upscale(image, static_cast<std::size_t>(factor), format);
    Target target(whole.size());
    std::vector<std::thread> threads;
    // Four threads take rows 0, 3, 6 and 9 onwards, three rows each.
    for (std::int32_t first = 0; first < 12; first += 3) {
        // first is captured by value because the loop changes it while threads run. The objects
        // captured by reference outlive the threads, which are joined below.
        threads.emplace_back([&, first] {
            // The threads share the source for reading and write separate target rows, so they
            // need no lock.
            gvda::upscale_pixel_art(static_cast<std::size_t>(factor), image.pixels.data(), target.data(), 7, 12,
                                    format, kFontSettings, first, first + 3);
        });
    }
    for (std::thread& thread : threads) {
        // The target may be read only after every thread has ended.
        thread.join();
    }
    EXPECT_TRUE(target.guards_intact());
    EXPECT_TRUE(same_target(target.pixels(), whole, factor * 7));
}

// Compares the library with the reference on 4 settings times 120 images, 480 for each factor and
// format. The first mismatch ends the test, and its message names the image and limit.
TEST_P(UpscaleInstance, MatchesTheReferenceOnRandomImages) {
    const auto [factor, format] = GetParam();
    const UpscaleSettings settings[] = {
        kFontSettings,
        {0.0, 4.0, 3.6, 2.4},  // nothing is the same colour
        {60.0, 1.0, 1.5, 1.0}, // generous limits, weak centre
        {30.0, 6.0, 2.0, 2.4}, // border corners become strong
    };
    // Depends on both parameters, so the passes do not all see one sequence, yet a failure comes
    // back on the next run.
    std::mt19937 random(1000 + factor * 10 + static_cast<int>(format));
    int decisions = 0;
    for (const UpscaleSettings& s : settings) {
        for (int n = 0; n < 120; ++n) {
            const ref::Image image = random_image(random, format == UpscaleColorFormat::Rgb);
            const ref::Result want = ref::upscale(image, factor, ref_format(format), s);
            // Adds up the reference's decisions. Without this count the test could pass on images
            // where nothing is blended at all.
            decisions += static_cast<int>(want.decisions.size());
            const std::vector<std::uint32_t> got = upscale(image, static_cast<std::size_t>(factor), format, s);
            ASSERT_TRUE(same_target(got, want.target, factor * image.width))
                << image.width << "x" << image.height << " image " << n << ", limit " << s.same_color_limit;
        }
    }
    // The images are meant to exercise the kernels, not just the fill.
    EXPECT_GT(decisions, 1000);
}

INSTANTIATE_TEST_SUITE_P(AllPasses, UpscaleInstance,
                         testing::Combine(testing::Range(2, 7), testing::ValuesIn(kFormats)),
                         [](const testing::TestParamInfo<UpscaleInstance::ParamType>& info) {
                             // Gives names such as x4_ArgbDirect, which have to be unique within
                             // the suite.
                             return "x" + std::to_string(std::get<0>(info.param)) + "_" +
                                    format_name(std::get<1>(info.param));
                         });

TEST(UpscalePixelArt, OpaqueWhiteImageFadesOnlyItsOuterCorners) {
    const ref::Image white = image_from_rows(4, 3, std::vector<std::uint32_t>(12, 0xFFFFFFFF));
    struct Case {
        std::size_t factor;
        std::uint32_t corner;
    };
    // Only alpha drops at a corner, to 0x8C at factor 3 and 0xC9 at factor 2; the colour bytes
    // stay white instead of darkening.
    for (const Case& c : {Case{3, 0x8CFFFFFF}, Case{2, 0xC9FFFFFF}}) {
        for (UpscaleColorFormat format : {UpscaleColorFormat::Argb, UpscaleColorFormat::ArgbDirect}) {
            const std::vector<std::uint32_t> got = upscale(white, c.factor, format);
            const int tw = static_cast<int>(c.factor) * 4, th = static_cast<int>(c.factor) * 3;
            for (int y = 0; y < th; ++y) {
                for (int x = 0; x < tw; ++x) {
                    // At factor 3 the target is 12x9, so just (0, 0), (11, 0), (0, 8) and (11, 8)
                    // may differ from the source.
                    const bool corner = (x == 0 || x == tw - 1) && (y == 0 || y == th - 1);
                    EXPECT_EQ(got[static_cast<std::size_t>(y) * tw + x], corner ? c.corner : 0xFFFFFFFFu)
                        << "factor " << c.factor << " " << format_name(format) << " (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// Unlike the alpha formats, Rgb does not fade the image's outer corners. The varied top bytes in
// both images must also reach the target unchanged.
TEST(UpscalePixelArt, FlatAndSingleColumnRgbImagesAreReplicated) {
    const ref::Image flat = image_from_rows(3, 2, std::vector<std::uint32_t>(6, 0x7F336699));
    const ref::Image column = image_from_rows(1, 5, {0xFF000000, 0x00FFFFFF, 0xFF000000, 0x12345678, 0xFFFFFFFF});
    for (int factor = 2; factor <= 6; ++factor) {
        for (const ref::Image* image : {&flat, &column}) {
            const std::vector<std::uint32_t> got =
                upscale(*image, static_cast<std::size_t>(factor), UpscaleColorFormat::Rgb);
            const int tw = factor * image->width;
            for (std::size_t i = 0; i < got.size(); ++i) {
                const int x = static_cast<int>(i % tw), y = static_cast<int>(i / tw);
                // Integer division finds the source pixel: at factor 4, target row 9 comes from
                // source row 2.
                ASSERT_EQ(got[i], image->at(x / factor, y / factor))
                    << "factor " << factor << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(UpscalePixelArt, LoneWhitePixelGetsFourFadedCorners) {
    std::vector<std::uint32_t> pixels(9, 0);
    // Index 4 is the centre of the 3x3 image, so its block covers target columns and rows 4 to 7.
    pixels[4] = 0xFFFFFFFF;
    const std::vector<std::uint32_t> got = upscale(image_from_rows(3, 3, pixels), 4, UpscaleColorFormat::ArgbDirect);
    // Alpha alone carries the fade: 0x52 at the four corners, 0xE8 on the rest of the edge, and
    // full in the middle. The colour stays white although the neighbours are 0x00000000.
    const std::uint32_t block[4][4] = {{0x52FFFFFF, 0xE8FFFFFF, 0xE8FFFFFF, 0x52FFFFFF},
                                       {0xE8FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xE8FFFFFF},
                                       {0xE8FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xE8FFFFFF},
                                       {0x52FFFFFF, 0xE8FFFFFF, 0xE8FFFFFF, 0x52FFFFFF}};
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 4 && x < 8 && y >= 4 && y < 8;
            // The transparent pixels around the block must stay exactly 0, so the blend may change
            // only the white pixel's own block.
            EXPECT_EQ(got[static_cast<std::size_t>(y) * 12 + x], inside ? block[y - 4][x - 4] : 0u)
                << "(" << x << ", " << y << ")";
        }
    }
}

TEST(UpscalePixelArt, TwoToneSlopeGetsTheKnownDecisions) {
    constexpr std::uint32_t A = 0xFF202020, B = 0xFFE0E0E0;
    const ref::Image image = image_from_rows(6, 4, {A, A, A, A, A, A, //
                                                    A, A, A, A, B, B, //
                                                    A, A, B, B, B, B, //
                                                    B, B, B, B, B, B});
    using K = ref::Kind;
    // Each entry gives x, y, rotation, kind and colour, row by row; the loop below compares by
    // position, so the order matters. The image's own corners show the rotations: 0 is bottom
    // right (5, 3), 1 top right (5, 0), 2 top left (0, 0) and 3 bottom left (0, 3).
    const std::vector<ref::Decision> known = {
        {0, 0, 2, K::Corner, 0},   {5, 0, 1, K::Corner, 0},   {3, 1, 0, K::Shallow, B},  {4, 1, 2, K::Shallow, A},
        {5, 1, 1, K::Diagonal, A}, {0, 2, 3, K::Diagonal, B}, {1, 2, 0, K::Shallow, B},  {2, 2, 2, K::Shallow, A},
        {0, 3, 3, K::Corner, 0},   {5, 3, 0, K::Corner, 0},
    };
    // One byte per source pixel, row by row, so index 9 belongs to pixel (3, 1).
    const std::uint8_t known_info[24] = {0x01, 0, 0, 0, 0, 0x04, 0, 0,    0, 0x20, 0x01, 0x04,
                                         0x40, 0x10, 0x02, 0, 0, 0, 0x40, 0, 0, 0,    0,    0x10};

    // The reference itself reaches the known classes and decisions.
    const ref::Result reference = ref::upscale(image, 4, ref::Format::ArgbDirect, kFontSettings);
    ASSERT_EQ(reference.info, std::vector<std::uint8_t>(std::begin(known_info), std::end(known_info)));
    // Must stop the test on a mismatch, since the loop indexes both lists up to known.size().
    ASSERT_EQ(reference.decisions.size(), known.size());
    for (std::size_t i = 0; i < known.size(); ++i) {
        EXPECT_EQ(reference.decisions[i].x, known[i].x);
        EXPECT_EQ(reference.decisions[i].y, known[i].y);
        EXPECT_EQ(reference.decisions[i].rotation, known[i].rotation);
        EXPECT_EQ(reference.decisions[i].kind, known[i].kind) << "decision " << i;
        EXPECT_EQ(reference.decisions[i].color, known[i].color) << "decision " << i;
    }
    // The library paints exactly those decisions.
    EXPECT_TRUE(same_target(upscale(image, 4, UpscaleColorFormat::ArgbDirect), ref::paint(image, 4, false, known), 24));
}

// Turns an image a quarter turn clockwise.
std::vector<std::uint32_t> rotate90(const std::vector<std::uint32_t>& pixels, int width, int height) {
    std::vector<std::uint32_t> out(pixels.size());
    // Walks the output, whose width is the input's height and whose height is the input's width.
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < height; ++x) {
            // Output (x, y) reads input (y, height - 1 - x). In a 6x4 image the top left pixel
            // lands at (3, 0), the top right of the 4x6 result.
            out[static_cast<std::size_t>(y) * height + x] =
                pixels[static_cast<std::size_t>(height - 1 - x) * width + y];
        }
    }
    return out;
}

TEST(UpscalePixelArt, TurningCommutesWhereNoPixelHasTwoBlendedCorners) {
    constexpr std::uint32_t A = 0xFF302418, B = 0xFFD0E0F0;
    // Builds a two-colour image from a predicate, B where it holds and A elsewhere. Pixels are
    // appended, so the loops must run row by row.
    const auto shape = [&](int width, int height, auto inside) {
        ref::Image image{width, height, {}};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                image.pixels.push_back(inside(x, y) ? B : A);
            }
        }
        return image;
    };
    const ref::Image images[] = {
        shape(16, 8, [](int x, int y) { return x >= 2 * y; }),                      // staircases, steps 2 to 4 wide
        shape(16, 8, [](int x, int y) { return x >= 3 * y - 4; }),
        shape(13, 8, [](int x, int y) { return x >= 4 * y - 1; }),
        shape(8, 13, [](int x, int y) { return y >= 3 * x - 1; }),                  // a steep one
        shape(12, 8, [](int x, int y) { return y >= 3 && y < 5 && x > 1 && x < 10; }), // a thick line
        shape(20, 14, [](int x, int y) { return y >= 2 && y < 12 && x / 4 == y / 2; }), // a stepped thick line
    };
    for (int factor = 2; factor <= 6; ++factor) {
        for (UpscaleColorFormat format : kFormats) {
            for (std::size_t k = 0; k < std::size(images); ++k) {
                const ref::Image& image = images[k];
                SCOPED_TRACE(testing::Message()
                             << "image " << k << ", factor " << factor << ", " << format_name(format));
                // Width and height swap along with the pixels.
                const ref::Image turned{image.height, image.width, rotate90(image.pixels, image.width, image.height)};
                // The property holds only when every pixel has at most one blended corner.
                for (const ref::Image* candidate : {&image, &turned}) {
                    const ref::Result result = ref::upscale(*candidate, factor, ref_format(format), kFontSettings);
                    // Makes sure that there is something to blend; on an image without decisions
                    // the comparison would prove little.
                    ASSERT_GE(result.decisions.size(), 2u);
                    for (std::size_t i = 1; i < result.decisions.size(); ++i) {
                        // Looking at adjacent entries is enough as long as the list keeps the
                        // decisions of one pixel side by side, as a row by row order does.
                        const ref::Decision& a = result.decisions[i - 1];
                        const ref::Decision& b = result.decisions[i];
                        ASSERT_FALSE(a.x == b.x && a.y == b.y) << "pixel (" << a.x << ", " << a.y << ") has two";
                    }
                }
                const std::vector<std::uint32_t> up = upscale(image, static_cast<std::size_t>(factor), format);
                const std::vector<std::uint32_t> up_turned = upscale(turned, static_cast<std::size_t>(factor), format);
                // Upscaling the turned image must equal turning the upscaled one. A 16x8 image at
                // factor 4 gives 64x32, which turns into 32x64, hence factor * image.height as the
                // width.
                EXPECT_TRUE(same_target(up_turned, rotate90(up, factor * image.width, factor * image.height),
                                        factor * image.height));
            }
        }
    }
}

TEST(UpscalePixelArt, CallsAllocateNothing) {
    std::mt19937 random(3);
    std::vector<ref::Image> images;
    for (int n = 0; n < 8; ++n) {
        images.push_back(random_image(random, n % 2 == 0));
    }
    // Fits the largest case, a 9x9 image at factor 6. It is allocated before counting starts, like
    // the images.
    std::vector<std::uint32_t> target(36 * 81);
    // The first table distance builds the process-wide table; that is the one allocation.
    gvda::color_distance_rgb(0, 0x00FFFFFF);
    g_allocations = 0;
    g_count_allocations = true;
    for (const ref::Image& image : images) {
        for (std::size_t factor = 1; factor <= 6; ++factor) {
            for (UpscaleColorFormat format : kFormats) {
                gvda::upscale_pixel_art(factor, image.pixels.data(), target.data(), image.width, image.height, format,
                                        kFontSettings, 0, kAllRows);
            }
        }
    }
    // Switched off before the check, because googletest may allocate while it evaluates or reports
    // it.
    g_count_allocations = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

} // namespace
