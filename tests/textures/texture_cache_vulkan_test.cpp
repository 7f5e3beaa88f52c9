// The texture cache on lavapipe with the validation layer: decoded TMEM textures equal the CPU
// decoder's, and DDS and PNG images read back byte for byte.
#include "pack_fixtures.h"
#include "shaderlib_vulkan_fixture.h"

#include <qeld/render_worker.h>
#include <qeld/textures/dds.h>
#include <qeld/textures/low_mip_cache.h>
#include <qeld/textures/texture_cache.h>
#include <qeld/textures/tmem_decoder.h>

namespace QELD::test {
namespace {

using vlarn::RenderFormat;
using vlarn::RenderTextureLayout;

// Runs the GPU texture cache against a real device and compares what it holds with bytes computed
// on the CPU. Each test loads textures through the cache, records copies into readback buffers on
// the inherited command list, submits and waits, and only then reads the buffers. The cache is
// handed raw pointers to the two workers and the shader library, so these have to be created
// before it and outlive it.
class TextureCacheVulkan : public ShaderLibraryVulkanTest {
protected:
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        makeLibrary();
        directWorker = std::make_unique<vlarn::RenderWorker>(device.get(), "Texture Direct",
                                                             vlarn::RenderCommandListType::DIRECT);
        copyWorker = std::make_unique<vlarn::RenderWorker>(device.get(), "Texture Copy",
                                                           vlarn::RenderCommandListType::COPY);
        cache = std::make_unique<TextureCache>(directWorker.get(), copyWorker.get(), 1, library.get());
    }
    // Reverse of SetUp: the cache goes first because it was given raw pointers to both workers,
    // and the workers go before the base class tears down the device they were created from.
    void TearDown() override {
        cache.reset();
        copyWorker.reset();
        directWorker.reset();
        ShaderLibraryVulkanTest::TearDown();
    }

    std::unique_ptr<vlarn::RenderWorker> directWorker;
    std::unique_ptr<vlarn::RenderWorker> copyWorker;
    std::unique_ptr<TextureCache> cache;
};

TEST_F(TextureCacheVulkan, DecodedTMEMTexturesEqualTheCPUDecoder) {
    Bytes tmem(kTMEMSize);
    // A fixed seed gives the same TMEM on every run. Each byte comes from the top of the
    // generator's state, because the low bits of such a generator repeat after short periods.
    uint32_t seed = 0x2468ACE1u;
    for (uint8_t& byte : tmem) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    struct Case {
        const char* name;
        uint64_t hash;
        uint8_t fmt, siz;
        uint32_t width, height;
        uint16_t line, tmem;
        uint32_t tlut;
        uint8_t palette;

        // Sets just the fields the cases vary; the rest keep the descriptor's defaults. The GPU
        // upload and the CPU decode both build their tile here, so they cannot differ in input.
        TileDescriptor tile() const {
            TileDescriptor t;
            t.fmt = fmt;
            t.siz = siz;
            t.line = line;
            t.tmem = this->tmem;
            t.palette = palette;
            return t;
        }
    };
    // The line field counts 8-byte TMEM words per row: 16 texels of 2 bytes take 4 words, 8 texels
    // of 1 byte take 1, and 16 texels of 4 bits take 1. The tmem field is a word offset too, so
    // the CI4 texels start at byte 80. The hashes 1 to 3 are plain keys, not computed from the
    // data.
    const Case cases[] = {
        {"RGBA16", 1, 0, 2, 16, 8, 4, 0, 0, 0},
        {"IA8", 2, 3, 1, 8, 8, 1, 3, 0, 0},
        {"CI4 with an RGBA16 palette", 3, 2, 0, 16, 16, 1, 10, 0x8000, 5},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cache->queueGPUUploadTMEM(c.hash, 1, tmem.data(), int32_t(tmem.size()), c.width, c.height, c.tlut,
                                              c.tile(), true));
    }
    // The lookups below use at(), which throws for a hash without a slot, so the uploads have to
    // finish first.
    cache->waitForGPUUploads();
    list->begin();
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> readbacks;
    for (const Case& c : cases) {
        // The raw pointer leaves the callback and is still used when the list executes, so the
        // texture must stay in the cache until submitAndWait returns.
        const vlarn::RenderTexture* decoded = cache->withTextureTable(
            [&](TextureTable& table) { return table.textures.at(table.hashToSlot.at(c.hash))->texture.get(); });
        readbacks.push_back(recordReadback(decoded, c.width, c.height, 4, RenderFormat::R8G8B8A8_UNORM));
    }
    submitAndWait();
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Bytes expected(size_t(c.width) * c.height * 4);
        // An assertion, so that a case the CPU decoder refuses stops the test instead of being
        // compared with a buffer that was never filled.
        ASSERT_EQ(decodeTMEM(tmem.data(), c.tile(), c.width, c.height, c.tlut, expected.data()), TMEMDecodeResult::Ok);
        EXPECT_EQ(contents<uint8_t>(readbacks[i].get(), expected.size()), expected);
    }
}

TEST_F(TextureCacheVulkan, DDSAndPNGImagesReadBackByteForByte) {
    // BC1 8 x 8 with three mips: 4, 1 and 1 blocks.
    Bytes blocks;
    // Six BC1 blocks of 8 bytes. Since 29 is odd, all 48 byte values differ, so a swapped or
    // shifted block cannot compare equal.
    for (uint32_t i = 0; i < 6 * 8; i++) blocks.push_back(uint8_t(i * 29 + 3));
    const Bytes dds = makeDDS({.width = 8, .height = 8, .mipCount = 3, .data = blocks});
    const Bytes pixels = patternPixels(10, 3);
    const Bytes png = makePNG(10, 3, pixels);

    // Passed by reference to the loader while the list is still recording. They are declared at
    // test scope so that whatever it stores in them lives until the submitted work has finished.
    std::unique_ptr<vlarn::RenderBuffer> ddsSlot, pngSlot;
    list->begin();
    std::unique_ptr<Texture> ddsTexture = TextureCache::loadTextureFromBytes(device.get(), list.get(), dds, ddsSlot);
    std::unique_ptr<Texture> pngTexture = TextureCache::loadTextureFromBytes(device.get(), list.get(), png, pngSlot);
    // Both textures are dereferenced for the barriers just below, so a failed load has to end the
    // test here.
    ASSERT_NE(ddsTexture, nullptr);
    ASSERT_NE(pngTexture, nullptr);
    // The copies read both textures, so both must be in the copy source layout before the first
    // one is recorded.
    const vlarn::RenderTextureBarrier toCopySource[] = {{ddsTexture->texture.get(), RenderTextureLayout::COPY_SOURCE},
                                                        {pngTexture->texture.get(), RenderTextureLayout::COPY_SOURCE}};
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, toCopySource, 2);
    // Each mip of blocks into a buffer of 256-byte rows, as the copy requires.
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> mipReadbacks;
    // The last mip is 2 x 2 texels but is still stored as one whole 4 x 4 block.
    const uint32_t mipWidths[] = {8, 4, 2};
    for (uint32_t mip = 0; mip < 3; mip++) {
        // A row of 128 texels is 32 blocks of 8 bytes, which makes 256 bytes. Mip 0 has two rows
        // of blocks and so needs 512 bytes; the smaller mips fill just the first 8.
        mipReadbacks.push_back(device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(512)));
        list->copyTextureRegion(
            vlarn::RenderTextureCopyLocation::PlacedFootprint(mipReadbacks.back().get(), RenderFormat::BC1_UNORM,
                                                              mipWidths[mip], mipWidths[mip], 1, 128),
            vlarn::RenderTextureCopyLocation::Subresource(ddsTexture->texture.get(), mip), 0, 0, 0, nullptr);
    }
    // Rows are packed here, 10 pixels of 4 bytes each, so the 120 bytes can be compared with the
    // source pixels in one piece.
    auto pngReadback = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(10 * 3 * 4));
    list->copyTextureRegion(
        vlarn::RenderTextureCopyLocation::PlacedFootprint(pngReadback.get(), RenderFormat::R8G8B8A8_UNORM, 10, 3, 1, 10),
        vlarn::RenderTextureCopyLocation::Subresource(pngTexture->texture.get()), 0, 0, 0, nullptr);
    submitAndWait();

    // Mip 0's second row of blocks starts at byte 256 and holds 16 bytes, so the read ends at 272.
    // The padding between the rows, bytes 16 to 255, is left out of the comparison.
    const Bytes mip0 = contents<uint8_t>(mipReadbacks[0].get(), 256 + 16);
    EXPECT_EQ(Bytes(mip0.begin(), mip0.begin() + 16), Bytes(blocks.begin(), blocks.begin() + 16));
    EXPECT_EQ(Bytes(mip0.begin() + 256, mip0.end()), Bytes(blocks.begin() + 16, blocks.begin() + 32));
    // The mips follow each other in the DDS data: mip 0 takes bytes 0 to 31, mip 1 bytes 32 to 39
    // and mip 2 bytes 40 to 47.
    EXPECT_EQ(contents<uint8_t>(mipReadbacks[1].get(), 8), Bytes(blocks.begin() + 32, blocks.begin() + 40));
    EXPECT_EQ(contents<uint8_t>(mipReadbacks[2].get(), 8), Bytes(blocks.begin() + 40, blocks.begin() + 48));
    EXPECT_EQ(contents<uint8_t>(pngReadback.get(), pixels.size()), pixels);
}

TEST_F(TextureCacheVulkan, LowMipPlaceholdersReadBackAsTheFileHoldsThem) {
    // BC1 4 x 4 with its 2 x 2 and 1 x 1 levels (one block each), and RGBA8 4 x 2.
    Bytes file;
    appendLowMipRecord(file, {.width = 4, .height = 4, .format = 71, .mipSizes = {8, 8, 8}, .rowPitches = {8, 8, 8},
                              .path = "bc.dds", .fill = 0x11, .pattern = true});
    // Four pixels of 4 bytes give the 16-byte pitch, and two such rows the 32-byte size.
    appendLowMipRecord(file, {.width = 4, .height = 2, .format = 28, .mipSizes = {32}, .rowPitches = {16},
                              .path = "rgba.png", .fill = 0x40, .pattern = true});
    LowMipMap records;
    uint64_t bytes = 0;
    // This load supplies the offsets and sizes for the expected bytes. The cache gets the same
    // bytes by way of the directory written below.
    ASSERT_TRUE(LowMipCache::load(file.data(), file.size(), records, bytes));
    TempDir dir;
    dir.write("pack/qeld-low-mip-cache.bin", file);
    ASSERT_TRUE(cache->loadReplacementDirectory({dir.path() / "pack", "pack", {}}));
    // Looks a placeholder up by the path stored in its record; at() throws if the cache did not
    // create one. The texture still belongs to the cache, so the pointer is good only while the
    // cache keeps it.
    const auto placeholder = [&](const std::string& path) {
        return cache->withTextureTable(
            [&](TextureTable& table) { return table.replacementMap.lowMipTextures.at(path).texture->texture.get(); });
    };
    const vlarn::RenderTexture* bc = placeholder("bc.dds");
    const vlarn::RenderTexture* rgba = placeholder("rgba.png");

    list->begin();
    const vlarn::RenderTextureBarrier toCopySource[] = {{bc, RenderTextureLayout::COPY_SOURCE},
                                                        {rgba, RenderTextureLayout::COPY_SOURCE}};
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, toCopySource, 2);
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> mipReadbacks;
    for (uint32_t mip = 0; mip < 3; mip++) {
        // Gives 4, 2 and 1. Each level is a single block, so one 256-byte row per buffer is
        // enough.
        const uint32_t side = 4 >> mip;
        mipReadbacks.push_back(device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(256)));
        list->copyTextureRegion(
            vlarn::RenderTextureCopyLocation::PlacedFootprint(mipReadbacks.back().get(), RenderFormat::BC1_UNORM, side,
                                                              side, 1, 128),
            vlarn::RenderTextureCopyLocation::Subresource(bc, mip), 0, 0, 0, nullptr);
    }
    auto rgbaReadback = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(32));
    list->copyTextureRegion(
        vlarn::RenderTextureCopyLocation::PlacedFootprint(rgbaReadback.get(), RenderFormat::R8G8B8A8_UNORM, 4, 2, 1, 4),
        vlarn::RenderTextureCopyLocation::Subresource(rgba), 0, 0, 0, nullptr);
    submitAndWait();

    // Cuts a level's bytes out of the file at the place the loader recorded, so the test does not
    // have to repeat the record layout.
    const auto fileBytes = [&](const LowMipCopy& copy) {
        return Bytes(file.begin() + ptrdiff_t(copy.fileOffset), file.begin() + ptrdiff_t(copy.fileOffset + copy.size));
    };
    for (uint32_t mip = 0; mip < 3; mip++) {
        SCOPED_TRACE(mip);
        // Vectors compare by length as well, so this also requires the recorded size of each level
        // to be 8 bytes.
        EXPECT_EQ(contents<uint8_t>(mipReadbacks[mip].get(), 8), fileBytes(records.at("bc.dds").copies[mip]));
    }
    EXPECT_EQ(contents<uint8_t>(rgbaReadback.get(), 32), fileBytes(records.at("rgba.png").copies[0]));
}

} // namespace
} // namespace QELD::test
