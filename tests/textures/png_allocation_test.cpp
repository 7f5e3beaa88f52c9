// PNG decoding asks for no more memory than the image's header needs, whatever its image data
// inflates to. The C allocator of this program records the largest block asked for while
// `watching` is set and refuses any above 256 MiB, so that a decoder that would ask for
// gigabytes fails here at once instead of taking them.
#include "pack_fixtures.h"

#include <qeld/textures/png.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void __libc_free(void* memory);
}

namespace {

constexpr size_t kCeiling = size_t(256) << 20;
thread_local bool watching = false;
thread_local size_t largestRequest = 0;

// False when the request is to be refused.
bool note(size_t size) {
    if (!watching) return true;
    if (size > largestRequest) largestRequest = size;
    return size <= kCeiling;
}

} // namespace

extern "C" void* malloc(size_t size) { return note(size) ? __libc_malloc(size) : nullptr; }
extern "C" void* calloc(size_t count, size_t size) {
    const size_t total = size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
    return note(total) ? __libc_calloc(count, size) : nullptr;
}
extern "C" void* realloc(void* memory, size_t size) { return note(size) ? __libc_realloc(memory, size) : nullptr; }
extern "C" void free(void* memory) { __libc_free(memory); }

namespace {

using namespace QELD;
using QELD::test::Bytes;

Bytes readSeed(const char* name) {
    std::ifstream in(std::string(TEXTURE_FUZZ_SEEDS) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PNGDecodeAllocations, StayWithinWhatTheHeaderNeeds) {
    // A 4x2 palette image whose deflate stream never ends: past the end of its data the
    // decoder reads zero bits, and zero bits are a 258-byte copy over and over.
    const Bytes endless = readSeed("png_refused/inflates_past_its_end_4x2.png");
    ASSERT_EQ(endless.size(), 120u);
    const Bytes large = test::makePNG(256, 256, test::patternPixels(256, 256));
    struct Case {
        const char* what;
        Bytes png;
        bool decodes;
        size_t fewest, most; // bounds of the largest block the decode asks for
    } cases[] = {
        {"image data that inflates past its end", endless, false, 0, size_t(1) << 20},
        // The counter sees the decoder's blocks: the pixels of a 256x256 image take 256 KiB.
        {"a 256x256 RGBA image", large, true, 256 * 256 * 4, size_t(4) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PNG::Image image;
        largestRequest = 0;
        watching = true;
        const std::string problem = PNG::decode(c.png.data(), c.png.size(), 16384, image);
        watching = false;
        EXPECT_GE(largestRequest, c.fewest);
        EXPECT_LE(largestRequest, c.most) << "the decoder asked for " << largestRequest << " bytes at once";
        if (c.decodes) {
            EXPECT_EQ(problem, "");
            EXPECT_NE(image.pixels, nullptr);
        } else {
            EXPECT_EQ(problem.rfind("its image data asks the decoder for more than the ", 0), 0u) << problem;
            EXPECT_TRUE(problem.ends_with(" bytes a 4x2 image needs")) << problem;
            EXPECT_EQ(image.pixels, nullptr);
        }
    }
}

} // namespace
