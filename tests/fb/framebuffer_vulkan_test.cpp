// Framebuffer pixels through the GPU on lavapipe with the validation layer (any message fails):
// RDRAM images uploaded, drawn into render targets and read back byte for byte, change counts,
// CPU overwrites, and the multisampled paths with a 4-sample record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include "qeld/color_helpers.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fb/picture_upload.h"
#include "shaderlib_vulkan_fixture.h"

namespace QELD::test {
namespace {

// The image starts 64 KiB into RDRAM, so there are bytes in front of it that a stray write would
// hit. At 16 bits a row is 320 * 2 = 640 bytes, and the tests below write that 640 as a literal in
// their offsets, so a change of Width has to reach them too.
constexpr uint32_t Address = 0x10000;
constexpr uint32_t Width = 320;
constexpr uint32_t Height = 240;

// Each test calls makeFramebufferLibrary first, which leaves the worker's command list open.
// Uploads, draws and read-backs are then only recorded, and their results can be read on the CPU
// once submitAndWait has returned.
class FramebufferVulkanTest : public ShaderLibraryVulkanTest {
protected:
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // worker would be built on a device that may not exist.
        if (HasFatalFailure()) return;
        worker = std::make_unique<vlarn::RenderWorker>(device.get(), "Framebuffer test",
                                                       vlarn::RenderCommandListType::DIRECT);
    }
    // The objects that hold GPU resources go first and the base class, which owns the device they
    // were created from, goes last. Resetting a null pointer does nothing, so this also works when
    // SetUp stopped early.
    void TearDown() override {
        manager.reset();
        pool.reset();
        library.reset();
        worker.reset();
        ShaderLibraryVulkanTest::TearDown();
    }

    // Replaces library, pool and manager with fresh ones, so a test can call it once per case, and
    // opens the command list. The previous list must have been submitted by then.
    void makeFramebufferLibrary(uint32_t sampleCount = 1, bool hardwareResolve = false) {
        library = std::make_unique<ShaderLibrary>(false, hardwareResolve);
        ASSERT_TRUE(library->setup(renderInterface.get(), device.get()));
        ASSERT_TRUE(library->setupCommonShaders(renderInterface.get(), device.get(), samples(sampleCount)));
        pool = std::make_unique<RenderTargetManager>();
        // The pool needs the sample count that the shaders were set up with, because a Vulkan
        // pipeline can only draw into attachments of its own sample count.
        pool->setMultisampling(samples(sampleCount));
        manager = std::make_unique<FramebufferManager>();
        worker->commandList->begin();
    }

    // Blocks until the GPU has finished. The list is left closed, so a test that wants to record
    // more has to begin it again itself.
    void submitAndWait() {
        worker->commandList->end();
        worker->execute();
        worker->wait();
    }

    /// RDRAM with random bytes around a framebuffer of `siz` at `Address`.
    std::vector<uint8_t> randomRDRAM(uint32_t siz, uint32_t seed, uint16_t mask = 0xFFFF) {
        // A row is (Width << siz) >> 1 bytes: 640 for siz 2 and 1280 for siz 3. The extra 0x1000
        // bytes give the tests something to inspect after the image.
        std::vector<uint8_t> rdram(Address + ((Width << siz) >> 1) * Height + 0x1000);
        // The standard fixes the output of mt19937 for a given seed, so a failing pixel is the
        // same one in each run.
        std::mt19937 random(seed);
        for (uint8_t& byte : rdram) byte = uint8_t(random());
        // Only the low byte of the mask takes effect, and only on 16-bit pixels. 0xFFFC clears the
        // two low bits, turning 0x1237 into 0x1234.
        if (mask != 0xFFFF) {
            // 16-bit pixels sit in host-order words: console bytes 2k, 2k + 1 are host bytes (2k) ^ 3, (2k + 1) ^ 3.
            for (uint32_t p = 0; p < Width * Height; p++) {
                const uint32_t console = Address + 2 * p;
                // The low byte of a pixel is its second console byte. For pixel 0 that is 0x10001,
                // which lies at host byte 0x10002.
                rdram[(console + 1) ^ 3] &= uint8_t(mask & 0xFF);
            }
        }
        return rdram;
    }

    /// Uploads the changed framebuffers; returns the operations (every one must be a RAM change).
    std::vector<FramebufferOperation> uploadChanges(const std::vector<uint8_t>& rdram, bool overwriteTest,
                                                    std::vector<uint32_t>* dropped = nullptr) {
        std::vector<Framebuffer*> changed;
        // Comparing with what the manager saw before selects the framebuffers; a call with
        // unchanged RDRAM therefore returns no operations for them.
        manager->findChangedFramebuffers(rdram.data(), rdram.size(), changed, true);
        std::vector<FramebufferOperation> operations;
        std::vector<uint32_t> overwritten;
        // With overwriteTest set, a framebuffer that changed too much gives its address in
        // overwritten instead of an operation. Getting the count back from the GPU can run and
        // restart the worker's list inside this call.
        manager->uploadChangedFramebuffers(worker.get(), changed, manager->ramUploads, rdram.data(), rdram.size(),
                                           overwriteTest, operations, overwritten, library.get());
        // The caller's vector is replaced, not appended to, so it describes this call alone.
        if (dropped != nullptr) *dropped = overwritten;
        return operations;
    }

    /// Uploads `rdram`'s framebuffer, draws it into its target, reads it back into a zeroed RDRAM.
    std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& rdram, uint8_t siz, uint8_t fmt) {
        Framebuffer& framebuffer = manager->get(Address, siz, Width, Height);
        framebuffer.fmt = fmt;
        const std::vector<FramebufferOperation> operations = uploadChanges(rdram, false);
        EXPECT_EQ(operations.size(), 1u);
        if (operations.empty()) return {};
        // An operation carries the id of its upload, not a pointer, and the upload is looked up
        // when it is drawn.
        RAMUpload* upload = manager->ramUploads.find(operations[0].uploadId);
        EXPECT_NE(upload, nullptr);
        // The usage is part of the pool's key, so one address can have a colour and a depth target
        // side by side.
        const uint32_t usage = fmt == DepthImageFormat ? RenderTarget::Depth : RenderTarget::Color;
        RenderTarget* target = pool->get({Address, Width, siz, usage});
        EXPECT_TRUE(target->resize(worker.get(), Width, Height));
        // A new texture has undefined contents. Clearing it first means that a pixel the draw
        // misses reads back as the clear value and not as chance data.
        if (usage == RenderTarget::Depth) {
            target->clearDepthTarget(worker.get());
        } else {
            target->clearColorTarget(worker.get());
        }
        target->drawFromRAMUpload(worker.get(), upload, Width, Height, 0, library.get());
        // This records the copy out of the target. A multisampled target is resolved on the way,
        // without a call from the test.
        framebuffer.storage.readback(worker.get(), target, Width, 0, Height, siz, fmt, 3, 0, library.get());
        submitAndWait();
        // Starting from zeros makes a write outside the framebuffer visible to the caller.
        std::vector<uint8_t> back(rdram.size(), 0);
        // The finished list alone does not make the storage report ready; the flag turns true once
        // readbackRows has taken the rows.
        EXPECT_FALSE(framebuffer.storage.isReadbackReady());
        EXPECT_TRUE(framebuffer.readbackRows(back.data(), back.size(), Width, 0, Height));
        EXPECT_TRUE(framebuffer.storage.isReadbackReady());
        return back;
    }

    /// Records a copy of an RGBA8 texture's top-left width x height texels into a read-back buffer.
    std::unique_ptr<vlarn::RenderBuffer> recordTextureReadback(vlarn::RenderTexture* texture, uint32_t width,
                                                               uint32_t height) {
        // Four bytes per RGBA8 texel. The caller must keep the buffer until submitAndWait has
        // returned, since the recorded copy writes into it.
        auto buffer = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(uint64_t(width) * height * 4));
        const vlarn::RenderTextureBarrier toCopy = {texture, vlarn::RenderTextureLayout::COPY_SOURCE};
        // The texture stays in the copy source layout afterwards, so a later draw into it needs
        // its own transition.
        worker->commandList->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
        vlarn::RenderBox box;
        box.right = int32_t(width);
        box.bottom = int32_t(height);
        box.back = 1;
        // The footprint's row length equals the width, so the rows lie in the buffer without gaps
        // and texels can take them with a single memcpy.
        worker->commandList->copyTextureRegion(
            vlarn::RenderTextureCopyLocation::PlacedFootprint(buffer.get(), vlarn::RenderFormat::R8G8B8A8_UNORM, width,
                                                              height, 1, width),
            vlarn::RenderTextureCopyLocation::Subresource(texture), 0, 0, 0, &box);
        return buffer;
    }

    // Only meaningful after the list with the copy has run; count must not exceed the texels the
    // buffer was created for.
    static std::vector<uint32_t> texels(vlarn::RenderBuffer* buffer, size_t count) {
        std::vector<uint32_t> values(count);
        memcpy(values.data(), buffer->map(), count * 4);
        buffer->unmap();
        return values;
    }

    // The bytes stay in host order. Start and length are multiples of four, so the cut falls
    // between words and the swapped bytes of a pixel are not separated.
    static std::vector<uint8_t> framebufferBytes(const std::vector<uint8_t>& rdram, uint32_t siz) {
        const size_t bytes = ((Width << siz) >> 1) * Height;
        return std::vector<uint8_t>(rdram.begin() + Address, rdram.begin() + Address + bytes);
    }

    std::unique_ptr<vlarn::RenderWorker> worker;
    std::unique_ptr<RenderTargetManager> pool;
    std::unique_ptr<FramebufferManager> manager;
};

/// The RGBA8 texel (little-endian word) of a 16-bit RGBA pixel.
uint32_t rgba5551Texel(uint16_t v) {
    // Scales 0..31 to 0..255 with rounding: 31 gives 255, 16 gives 131.6 and so 132, 1 gives 8.
    const auto channel = [](uint32_t c) { return uint32_t(std::lround(double(c) * 255.0 / 31.0)); };
    // Red goes to the low byte and the lowest pixel bit becomes an alpha of 0 or 255. For 0xF820
    // red is 31, green 0, blue 16 and the alpha bit 0, which makes 0x008400FF.
    return channel((v >> 11) & 31) | channel((v >> 6) & 31) << 8 | channel((v >> 1) & 31) << 16 |
           ((v & 1) != 0 ? 0xFF000000u : 0u);
}

// Reads a pixel as the console sees it, high byte first. Pixel (0, 0) takes its high byte from
// host byte 0x10003 and its low byte from 0x10002.
uint16_t pixel16(const std::vector<uint8_t>& rdram, uint32_t x, uint32_t y) {
    const uint32_t console = Address + (y * Width + x) * 2;
    return uint16_t(rdram[console ^ 3] << 8 | rdram[(console + 1) ^ 3]);
}

TEST_F(FramebufferVulkanTest, TargetsOnlyGrowAndASingleSampleTargetIsItsOwnResolve) {
    makeFramebufferLibrary();
    RenderTarget* target = pool->get({Address, 16, 2, RenderTarget::Color});
    EXPECT_TRUE(target->resize(worker.get(), 16, 8));
    // The texture pointer and the revision together show whether a later resize made a new
    // texture.
    const vlarn::RenderTexture* first = target->texture.get();
    const uint64_t firstRevision = target->textureRevision;
    EXPECT_FALSE(target->resize(worker.get(), 8, 8));
    EXPECT_FALSE(target->resize(worker.get(), 16, 8));
    EXPECT_EQ(target->texture.get(), first);
    EXPECT_EQ(target->textureRevision, firstRevision);
    // Each axis keeps its maximum: asking for 10 x 20 on a 16 x 8 target grows only the height and
    // gives 16 x 20. The texture is replaced, so the revision must rise.
    EXPECT_TRUE(target->resize(worker.get(), 10, 20));
    EXPECT_EQ(target->width, 16u);
    EXPECT_EQ(target->height, 20u);
    EXPECT_GT(target->textureRevision, firstRevision);
    {
        // Another target's first texture never takes a revision a cached framebuffer may hold.
        RenderTarget other(Address, RenderTarget::Color, vlarn::RenderMultisampling(), false);
        EXPECT_TRUE(other.resize(worker.get(), 16, 8));
        // Revisions are distinct across targets. With a counter per target both first textures
        // would carry the same number, and a cached framebuffer could take one for the other.
        EXPECT_NE(other.textureRevision, firstRevision);
        EXPECT_NE(other.textureRevision, target->textureRevision);
    }
    // With one sample there is nothing to resolve, so no second texture is made and
    // getResolvedTexture hands out the target's own.
    EXPECT_EQ(target->resolvedTexture, nullptr);
    EXPECT_EQ(target->getResolvedTexture(), target->texture.get());

    // A multiplier above the width: a one-texel image from one thread group.
    target->clearColorTarget(worker.get());
    // 16 / 32 and 20 / 32 both round down to zero, so the downsampled size has to be held at one
    // texel or more.
    target->downsampleMultiplier = 32;
    target->downsample(worker.get(), library.get());
    ASSERT_NE(target->downsampledTexture, nullptr);
    EXPECT_EQ(target->downsampledMultiplier, 32u);
    auto read = recordTextureReadback(target->downsampledTexture.get(), 1, 1);
    submitAndWait();
    EXPECT_EQ(texels(read.get(), 1)[0] & 0xFFFFFFu, 0u) << "the black of the clear";
}

TEST_F(FramebufferVulkanTest, SixteenAndThirtyTwoBitImagesComeBackByteForByte) {
    // siz 2 covers rows of 640 bytes, siz 3 rows of 1280.
    for (uint8_t siz : {uint8_t(2), uint8_t(3)}) {
        makeFramebufferLibrary();
        const std::vector<uint8_t> rdram = randomRDRAM(siz, 11 + siz);
        const std::vector<uint8_t> back = roundTrip(rdram, siz, 0);
        ASSERT_FALSE(back.empty());
        EXPECT_TRUE(framebufferBytes(back, siz) == framebufferBytes(rdram, siz)) << "siz " << int(siz);
        // The returned RDRAM began as zeros, so a nonzero byte here could only come from a
        // read-back that started too early.
        EXPECT_EQ(back[Address - 1], 0) << "nothing written before the framebuffer";
        EXPECT_EQ(back[Address + ((Width << siz) >> 1) * Height], 0) << "nor after it";
        // The next pass replaces the library before the pool and the manager, so these are
        // released here in the order that TearDown uses.
        manager.reset();
        pool.reset();
        library.reset();
    }
}

TEST_F(FramebufferVulkanTest, ADepthImageComesBackWithinItsSixteenBitEncoding) {
    makeFramebufferLibrary();
    // The two low bits of each 16-bit depth value are not kept.
    const std::vector<uint8_t> rdram = randomRDRAM(2, 5, 0xFFFC);
    // The mask has already cleared the bits that the encoding loses, so the comparison below can
    // ask for exact equality.
    const std::vector<uint8_t> back = roundTrip(rdram, 2, DepthImageFormat);
    ASSERT_FALSE(back.empty());
    // Counting mismatches gives one failure with a total instead of up to 76,800 separate
    // messages.
    size_t wrong = 0;
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) wrong += pixel16(rdram, x, y) != pixel16(back, x, y);
    }
    EXPECT_EQ(wrong, 0u);
}

// A depth image drawn into a scaled depth target (4 samples or 1) and sampled back at each console
// pixel's centre into a single-sampled target of the console size comes back byte for byte.
TEST_F(FramebufferVulkanTest, AScaledDepthTargetSampledAtEachConsolePixelGivesBackItsImage) {
    struct Case {
        uint32_t samples;
        float scale;
    };
    // At scale 2 the centre of console pixel 0 falls at 1.0, between texels 0 and 1, which both
    // belong to that pixel. At 1.5 the centre of pixel 1 falls at 2.25, inside texel 2, so the
    // mapping also has to hold where pixels cover uneven numbers of texels.
    for (const Case c : {Case{1, 2.0f}, Case{1, 1.5f}, Case{4, 2.0f}, Case{4, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples at scale " << c.scale);
        makeFramebufferLibrary(c.samples);
        const std::vector<uint8_t> rdram = randomRDRAM(2, 7, 0xFFFC);
        Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
        framebuffer.fmt = DepthImageFormat;
        const std::vector<FramebufferOperation> operations = uploadChanges(rdram, false);
        ASSERT_EQ(operations.size(), 1u);
        RenderTarget* depth = pool->get({Address, Width, 2, RenderTarget::Depth});
        // The scale is stored on the target because the later calls are given console sizes only.
        // The texture itself is 640 x 480 at scale 2 and 480 x 360 at 1.5.
        depth->resolutionScale[0] = depth->resolutionScale[1] = c.scale;
        depth->resize(worker.get(), uint32_t(Width * c.scale), uint32_t(Height * c.scale));
        // Makes sure the case really runs with its sample count before its result is taken as
        // evidence.
        ASSERT_EQ(depth->multisampling.sampleCount, c.samples);
        depth->clearDepthTarget(worker.get());
        depth->drawFromRAMUpload(worker.get(), manager->ramUploads.find(operations[0].uploadId), Width, Height, 0,
                                 library.get());
        // This target is outside the pool and is sized by sampleConsoleDepth itself. The recorded
        // list refers to its texture, so it has to live until submitAndWait has returned.
        RenderTarget native(Address, RenderTarget::Depth, vlarn::RenderMultisampling{}, false);
        native.sampleConsoleDepth(worker.get(), depth, Width, Height, library.get());
        ASSERT_FALSE(native.isEmpty());
        EXPECT_EQ(native.width, Width);
        framebuffer.storage.readback(worker.get(), &native, Width, 0, Height, 2, DepthImageFormat, 0, 0, library.get());
        submitAndWait();
        std::vector<uint8_t> back(rdram.size(), 0);
        ASSERT_TRUE(framebuffer.readbackRows(back.data(), back.size(), Width, 0, Height));
        size_t wrong = 0;
        for (uint32_t y = 0; y < Height; y++) {
            for (uint32_t x = 0; x < Width; x++) wrong += pixel16(rdram, x, y) != pixel16(back, x, y);
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(FramebufferVulkanTest, ChangeCountsComeFromTheComparisonWithThePreviousUpload) {
    makeFramebufferLibrary();
    std::vector<uint8_t> rdram = randomRDRAM(2, 3);
    Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
    EXPECT_EQ(uploadChanges(rdram, false).size(), 1u);
    // There is no earlier upload to compare with, so the count is the whole image: 320 * 240 * 2 =
    // 153,600 bytes.
    EXPECT_EQ(framebuffer.changedBytes, int32_t(Width * Height * 2)) << "the first upload counts every pixel";

    // 37 pixels in different words; the count round trip restarts the list.
    framebuffer.changedBytes = 0;
    // Steps of 614 pixels are 1228 bytes, or 307 words, and the last one, pixel 36 * 614 = 22,104,
    // is still inside the image. One flipped bit counts its whole pixel, so 37 pixels give 74
    // bytes, far below the quarter of 38,400.
    for (uint32_t p = 0; p < 37; p++) rdram[(Address + p * 614 * 2) ^ 3] ^= 0x80;
    std::vector<uint32_t> dropped;
    EXPECT_EQ(uploadChanges(rdram, true, &dropped).size(), 1u) << "less than a quarter: drawn into the target";
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(framebuffer.changedBytes, 37 * 2);

    // A quarter of the bytes or more: the CPU replaced the picture.
    framebuffer.changedBytes = 0;
    // 19,200 pixels of two bytes are 38,400 bytes, exactly a quarter, so this pins the limit as
    // inclusive.
    for (uint32_t p = 0; p < Width * Height / 4; p++) rdram[(Address + p * 2) ^ 3] ^= 0x01;
    EXPECT_TRUE(uploadChanges(rdram, true, &dropped).empty());
    // The framebuffer is reported by address and yields no operation, so its old contents are not
    // patched.
    EXPECT_EQ(dropped, std::vector<uint32_t>{Address});

    framebuffer.storage.flushPending();
    // One slot survives the flush, but it no longer serves as the previous image.
    EXPECT_EQ(framebuffer.storage.slotsUsed, 1u);
    framebuffer.changedBytes = 0;
    // A single changed byte is enough to have the framebuffer uploaded again, yet the count is the
    // full 153,600 because the flush left nothing to compare with.
    rdram[Address ^ 3] ^= 0x40;
    EXPECT_EQ(uploadChanges(rdram, false).size(), 1u);
    EXPECT_EQ(framebuffer.changedBytes, int32_t(Width * Height * 2)) << "the first upload after a flush";
    submitAndWait();
}

TEST_F(FramebufferVulkanTest, AFewPixelsWrittenByTheCPUAreDrawnIntoTheTargetAndOnlyThose) {
    makeFramebufferLibrary();
    std::vector<uint8_t> rdram = randomRDRAM(2, 13);
    Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
    framebuffer.fmt = 0;
    // This upload only sets the image that the next one is compared with. Its operation is never
    // recorded into the target, so the pixels found there come from the second upload.
    ASSERT_EQ(uploadChanges(rdram, false).size(), 1u);
    framebuffer.changedBytes = 0;
    std::vector<std::pair<uint32_t, uint32_t>> written;
    for (uint32_t p = 0; p < 37; p++) {
        // 97 shares no factor with 320, so the 37 x values are all different; p = 4 gives (68, 4).
        // A repeated position would flip its bit back and leave the pixel unchanged.
        const uint32_t x = (p * 97) % Width, y = (p * 61) % Height;
        rdram[(Address + (y * Width + x) * 2) ^ 3] ^= 0x08;
        written.push_back({x, y});
    }
    // 37 pixels are 74 changed bytes, below the quarter, so the overwrite test lets the operation
    // through.
    const std::vector<FramebufferOperation> operations = uploadChanges(rdram, true);
    ASSERT_EQ(operations.size(), 1u);
    RenderTarget* target = pool->get({Address, Width, 2, RenderTarget::Color});
    target->resize(worker.get(), Width, Height);
    target->clearColorTarget(worker.get());
    framebuffer.changeType = RenderTarget::Color;
    // The target is reached through the pool under the key used above, so these pixels land in the
    // texture that was just sized and cleared.
    manager->recordOperations(worker.get(), RDRAMCopyStore(), manager->ramUploads, library.get(), nullptr, operations,
                              *pool, 1);
    auto read = recordTextureReadback(target->texture.get(), Width, Height);
    submitAndWait();
    const std::vector<uint32_t> got = texels(read.get(), size_t(Width) * Height);
    size_t drawn = 0;
    // A drawn pixel that was itself opaque black would be missed by this count; the fixed seed
    // keeps the total the same in each run.
    for (uint32_t texel : got) drawn += texel != 0xFF000000u;
    EXPECT_EQ(drawn, written.size()) << "the rest keeps the clear colour";
    for (const auto& [x, y] : written) {
        EXPECT_EQ(got[y * Width + x], rgba5551Texel(pixel16(rdram, x, y))) << x << ", " << y;
    }
}

TEST_F(FramebufferVulkanTest, AFlushKeepsTheSlotsItDropsUntilTheListHasRun) {
    makeFramebufferLibrary();
    const std::vector<uint8_t> rdram = randomRDRAM(2, 9);
    Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
    framebuffer.fmt = 0;
    // The upload is taken directly and not through uploadChanges, so that the same bytes can be
    // uploaded twice into one list without the change test stepping in.
    RAMUpload* upload = manager->ramUploads.get(worker.get(), false, Width, Height, false, nullptr);
    std::vector<uint8_t> bytes(Width * Height * 2);
    copyFromRDRAM(rdram.data(), rdram.size(), Address, bytes.data(), bytes.size());
    framebuffer.storage.uploadRAM(worker.get(), upload, Width, Height, 0, 2, bytes.data(), true, library.get());
    // The second upload takes another slot while the list still refers to the first, which is the
    // state the flush has to cope with.
    framebuffer.storage.uploadRAM(worker.get(), upload, Width, Height, 0, 2, bytes.data(), true, library.get());
    framebuffer.storage.flushPending();
    // The first slot's buffers are still in the recorded list.
    EXPECT_EQ(framebuffer.storage.deferredCount(), 1u);
    submitAndWait();
    // Deferred slots are released here, which is why the wait comes first: until then the GPU may
    // still read their buffers.
    manager->newFrame();
    EXPECT_EQ(framebuffer.storage.deferredCount(), 0u);
}

TEST_F(FramebufferVulkanTest, FourSampleTargetsResolveByHardwareAndByShaderBeforeTheReadBack) {
    // Both ways of resolving must give the same bytes. Each pixel is drawn whole, so its four
    // samples are equal and their average is the value itself.
    for (bool hardwareResolve : {true, false}) {
        makeFramebufferLibrary(4, hardwareResolve);
        const std::vector<uint8_t> rdram = randomRDRAM(2, 21);
        const std::vector<uint8_t> back = roundTrip(rdram, 2, 0);
        ASSERT_FALSE(back.empty());
        EXPECT_TRUE(framebufferBytes(back, 2) == framebufferBytes(rdram, 2)) << "hardware resolve " << hardwareResolve;
        RenderTarget* target = pool->get({Address, Width, 2, RenderTarget::Color});
        EXPECT_NE(target->resolvedTexture, nullptr);
        // The flag means that there are samples not yet resolved; the read-back inside roundTrip
        // cleared it.
        EXPECT_FALSE(target->used) << "resolved";
        manager.reset();
        pool.reset();
        library.reset();
    }
}

TEST_F(FramebufferVulkanTest, AFourSampleDepthTargetCopiesIntoItsColourTargetSampleBySample) {
    makeFramebufferLibrary(4, false);
    const std::vector<uint8_t> rdram = randomRDRAM(2, 51, 0xFFFC);
    manager->get(Address, 2, Width, Height).fmt = DepthImageFormat;
    const std::vector<FramebufferOperation> operations = uploadChanges(rdram, false);
    ASSERT_EQ(operations.size(), 1u);
    RenderTarget* depth = pool->get({Address, Width, 2, RenderTarget::Depth});
    RenderTarget* colour = pool->get({Address, Width, 2, RenderTarget::Color});
    depth->resize(worker.get(), Width, Height);
    colour->resize(worker.get(), Width, Height);
    depth->clearDepthTarget(worker.get());
    depth->drawFromRAMUpload(worker.get(), manager->ramUploads.find(operations[0].uploadId), Width, Height, 0,
                             library.get());
    colour->clearColorTarget(worker.get());
    // Resolving right after the clear brings used back to false, so the checks below see only the
    // effect of the copies.
    colour->resolveTarget(worker.get(), library.get());
    // Wholly outside: nothing is drawn, so nothing waits to be resolved.
    colour->copyFromTarget(worker.get(), depth, int32_t(Width) + 5, 0, 10, 10, library.get());
    EXPECT_FALSE(colour->used);
    // The rectangle runs from -10 to 330 across and from -10 to 250 down, past the target on all
    // four sides, and must be clipped to it while the pixels keep their positions.
    colour->copyFromTarget(worker.get(), depth, -10, -10, int32_t(Width) + 20, int32_t(Height) + 20, library.get());
    EXPECT_TRUE(colour->used);
    colour->resolveTarget(worker.get(), library.get());
    auto read = recordTextureReadback(colour->getResolvedTexture(), Width, Height);
    submitAndWait();
    const std::vector<uint32_t> got = texels(read.get(), size_t(Width) * Height);
    size_t wrong = 0;
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            // The depth arrives in the colour target as a grey level, so its decoded value is
            // scaled to 0..255. A difference of one is allowed for rounding on the GPU.
            const long expected = std::lround(decodeDepth16(pixel16(rdram, x, y)) * 255.0);
            const uint32_t texel = got[y * Width + x];
            const long red = long(texel & 0xFF);
            // Green must equal red and alpha must be full.
            wrong += std::labs(red - expected) > 1 || ((texel >> 8) & 0xFF) != (texel & 0xFF) || (texel >> 24) != 0xFF;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(FramebufferVulkanTest, AFramebufferAtTheEndOfRDRAMReadsNothingPastIt) {
    makeFramebufferLibrary();
    // Half the framebuffer lies past the end; ASan sees any read beyond.
    std::vector<uint8_t> rdram(Address + Width * 2 * (Height / 2));
    // A pattern without long runs of zeros, so the image differs from an empty one.
    for (size_t i = 0; i < rdram.size(); i++) rdram[i] = uint8_t(i * 7);
    manager->get(Address, 2, Width, Height).fmt = 0;
    EXPECT_EQ(uploadChanges(rdram, false).size(), 1u);
    // 640 bytes times the 120 rows that fit are 76,800 bytes.
    EXPECT_EQ(manager->find(Address)->ramCopy.size(), Width * 2 * (Height / 2)) << "the rows inside RDRAM";
    manager->get(Address + 0x100, 2, 0, 65535);
    // RDRAM has not changed since the last call, so the first framebuffer adds nothing and an
    // empty result speaks for the new one.
    EXPECT_TRUE(uploadChanges(rdram, false).empty()) << "width 0 has no rows to upload";
    // It starts one row further in, so 119 of its claimed 65,535 rows fit: 640 * 119 = 76,160
    // bytes.
    manager->get(Address + 640, 2, Width, 65535);
    EXPECT_EQ(uploadChanges(rdram, false).size(), 1u);
    EXPECT_EQ(manager->find(Address + 640)->ramCopy.size(), Width * 2 * (Height / 2 - 1));
    submitAndWait();
}

TEST_F(FramebufferVulkanTest, ATileCopyAtScaleTwoHoldsTheTargetsPixelsOfItsRegion) {
    makeFramebufferLibrary();
    const std::vector<uint8_t> rdram = randomRDRAM(2, 31);
    Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
    framebuffer.fmt = 0;
    RDRAMCopyStore snapshots;
    // The target is filled from this snapshot, not from an upload. The 1 stored with it is the
    // same number that resolveOperations is given last.
    manager->storeRAM(snapshots, rdram.data(), rdram.size(), 1);
    FramebufferOperation operation;
    operation.type = FramebufferOperation::TileCopyMake;
    operation.address = Address;
    // 64 pixels of 32 rows from (32, 16).
    ASSERT_TRUE(FramebufferManager::computeTileCopyRegion(framebuffer, Address + 16 * 640 + 64, Address + 48 * 640,
                                                          64, 32, operation.region));
    operation.tileCopyId = manager->findOrAddTileCopy(64, 32);
    std::unordered_set<RenderTarget*> resized;
    // The target does not exist yet. Resolving creates it at twice the console size, reports it in
    // resized, fills it and only then takes the tile copy from it.
    manager->resolveOperations(worker.get(), {operation}, {2.0f, 2.0f}, *pool, resized, snapshots, library.get(),
                               nullptr, 1);
    RenderTarget* target = pool->get({Address, Width, 2, RenderTarget::Color});
    EXPECT_EQ(resized.count(target), 1u);
    EXPECT_EQ(target->width, 640u);
    const TileCopy& copy = manager->tileCopies[operation.tileCopyId];
    // Size and position are in target texels: 64 x 32 pixels from (32, 16) become 128 x 64 texels
    // from (64, 32).
    EXPECT_EQ(copy.width, 128u);
    EXPECT_EQ(copy.height, 64u);
    EXPECT_EQ(copy.left, 64u);
    EXPECT_EQ(copy.top, 32u);
    auto copied = recordTextureReadback(copy.texture.get(), 128, 64);
    auto drawn = recordTextureReadback(target->texture.get(), 640, 480);
    submitAndWait();
    const std::vector<uint32_t> copyTexels = texels(copied.get(), 128 * 64);
    const std::vector<uint32_t> targetTexels = texels(drawn.get(), 640 * 480);
    size_t differ = 0, wrongSource = 0;
    for (uint32_t y = 0; y < 64; y++) {
        for (uint32_t x = 0; x < 128; x++) {
            // The first texel of the copy is compared with index 32 * 640 + 64 = 20,544 of the
            // target.
            const uint32_t there = targetTexels[(32 + y) * 640 + 64 + x];
            differ += copyTexels[y * 128 + x] != there;
            // Each console pixel covers 2 x 2 texels, so x = 2 and x = 3 both expect pixel 33.
            wrongSource += there != rgba5551Texel(pixel16(rdram, 32 + x / 2, 16 + y / 2));
        }
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(wrongSource, 0u) << "the grown target was filled from the frame's RDRAM";
}

TEST_F(FramebufferVulkanTest, ASixteenBitCopyReadAsEightBitColourIndexLooksUpItsPalette) {
    makeFramebufferLibrary();
    // The cache has workers of its own, so the palette upload does not mix with the fixture's open
    // list. They are declared before the cache and so outlive it.
    vlarn::RenderWorker cacheDirect(device.get(), "Cache Direct", vlarn::RenderCommandListType::DIRECT);
    vlarn::RenderWorker cacheCopy(device.get(), "Cache Copy", vlarn::RenderCommandListType::COPY);
    TextureCache cache(&cacheDirect, &cacheCopy, 1, library.get());
    // 256 RGBA16 entries in console byte order.
    std::vector<uint8_t> palette(512);
    for (uint32_t i = 0; i < 256; i++) {
        // An odd multiplier gives 256 different entries, so a wrong index shows as a wrong colour.
        // Entry 1 is 0x9E37 + 0x1234 = 0xB06B, stored as 0xB0, 0x6B.
        const uint16_t entry = uint16_t(i * 0x9E37u + 0x1234u);
        palette[2 * i] = uint8_t(entry >> 8);
        palette[2 * i + 1] = uint8_t(entry);
    }
    // 0xABCD is the key under which the reinterpretation asks for this palette, through
    // paletteHash.
    ASSERT_TRUE(cache.queueGPUUploadTMEM(0xABCD, 1, palette.data(), int32_t(palette.size()), 256, 1, 0x8000,
                                         TileDescriptor(), false));
    // The palette has to be in the cache before resolveOperations looks it up.
    cache.waitForGPUUploads();

    const std::vector<uint8_t> rdram = randomRDRAM(2, 41);
    Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
    framebuffer.fmt = 0;
    framebuffer.ditherPatternCounts[3] = 1;
    RDRAMCopyStore snapshots;
    manager->storeRAM(snapshots, rdram.data(), rdram.size(), 1);
    FramebufferOperation copyOperation;
    copyOperation.type = FramebufferOperation::TileCopyMake;
    copyOperation.address = Address;
    ASSERT_TRUE(FramebufferManager::computeTileCopyRegion(framebuffer, Address, Address + 8 * 640, 16, 8,
                                                          copyOperation.region));
    copyOperation.tileCopyId = manager->findOrAddTileCopy(16, 8);
    FramebufferOperation reinterpret;
    reinterpret.type = FramebufferOperation::Reinterpretation;
    reinterpret.sourceId = copyOperation.tileCopyId;
    reinterpret.sourceSiz = 2;
    reinterpret.sourceFmt = 0;
    // Sixteen 16-bit pixels hold 32 eight-bit indices, so the result is twice as wide with the
    // same height.
    reinterpret.destinationId = manager->findOrAddTileCopy(32, 8);
    reinterpret.destinationSiz = 1;
    reinterpret.destinationFmt = 2;
    reinterpret.paletteHash = 0xABCD;
    reinterpret.paletteFormat = 2;
    reinterpret.ulScaleT = 0;
    reinterpret.texelShift[0] = 2;
    reinterpret.texelShift[1] = 3;
    reinterpret.texelMask[0] = 0x1F;
    reinterpret.texelMask[1] = 0x3F;
    // Records are reused: what they held before gives way to the plain copy's and the operation's values.
    manager->tileCopies[reinterpret.destinationId].texelShift[0] = 9;
    TileCopy& reused = manager->tileCopies[copyOperation.tileCopyId];
    reused.ulScaleS = false;
    reused.texelShift[1] = 7;
    reused.texelMask[0] = 0xF;
    std::unordered_set<RenderTarget*> resized;
    // The order of the operations matters: the reinterpretation reads the texture that the copy
    // before it has made.
    manager->resolveOperations(worker.get(), {copyOperation, reinterpret}, {1.0f, 1.0f}, *pool, resized, snapshots,
                               library.get(), &cache, 1);
    const TileCopy& result = manager->tileCopies[reinterpret.destinationId];
    EXPECT_EQ(result.width, 32u);
    // 16 source texels over 32 result texels.
    EXPECT_EQ(result.sampleScale, 0.5f);
    EXPECT_TRUE(result.ulScaleS);
    EXPECT_FALSE(result.ulScaleT);
    EXPECT_EQ(result.texelShift[0], 2u);
    EXPECT_EQ(result.texelShift[1], 3u);
    EXPECT_EQ(result.texelMask[0], 0x1Fu);
    EXPECT_EQ(result.texelMask[1], 0x3Fu);
    const TileCopy& source = manager->tileCopies[copyOperation.tileCopyId];
    EXPECT_TRUE(source.ulScaleS && source.ulScaleT);
    // Joining the shifts with OR and the masks with AND checks both axes at once: no shift at all,
    // and every mask bit set.
    EXPECT_EQ(source.texelShift[0] | source.texelShift[1], 0u);
    EXPECT_EQ(source.texelMask[0] & source.texelMask[1], ~0u);
    auto read = recordTextureReadback(result.texture.get(), 32, 8);
    submitAndWait();
    const std::vector<uint32_t> got = texels(read.get(), 32 * 8);
    size_t wrong = 0;
    for (uint32_t y = 0; y < 8; y++) {
        for (uint32_t x = 0; x < 32; x++) {
            // Each 16-bit pixel is two indices, its high byte first.
            const uint16_t pixel = pixel16(rdram, x / 2, y);
            // A pixel of 0x1234 gives index 0x12 at even x and 0x34 at odd x; index 0x12 then
            // reads palette bytes 0x24 and 0x25.
            const uint8_t index = (x & 1) == 0 ? uint8_t(pixel >> 8) : uint8_t(pixel);
            const uint16_t entry = uint16_t(palette[2 * index] << 8 | palette[2 * index + 1]);
            wrong += got[y * 32 + x] != rgba5551Texel(entry);
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(FramebufferVulkanTest, ATileCopyOfAFramebufferThatWentIsFailedAndItsReinterpretationSkipped) {
    makeFramebufferLibrary();
    // No framebuffer was ever requested from this manager, so the copy finds nothing at its
    // address.
    FramebufferOperation copyOperation;
    copyOperation.type = FramebufferOperation::TileCopyMake;
    copyOperation.address = Address;
    copyOperation.tileCopyId = manager->findOrAddTileCopy(16, 8);
    FramebufferOperation reinterpret;
    reinterpret.type = FramebufferOperation::Reinterpretation;
    reinterpret.sourceId = copyOperation.tileCopyId;
    reinterpret.destinationId = manager->findOrAddTileCopy(32, 8);
    std::unordered_set<RenderTarget*> resized;
    RDRAMCopyStore snapshots;
    manager->resolveOperations(worker.get(), {copyOperation, reinterpret}, {1.0f, 1.0f}, *pool, resized, snapshots,
                               library.get(), nullptr, 1);
    submitAndWait();
    EXPECT_TRUE(manager->tileCopies[copyOperation.tileCopyId].failed);
    // A failed source stops the reinterpretation before it makes a texture or takes a descriptor
    // set.
    EXPECT_EQ(manager->tileCopies[reinterpret.destinationId].texture, nullptr);
    EXPECT_EQ(manager->reinterpretDescSetsUsed, 0u);
}

// The present's picture of a framebuffer no workload drew: its RDRAM rows converted on the GPU
// into a RAM upload and drawn into a target of the picture's size, picture after picture.
TEST_F(FramebufferVulkanTest, ARawPictureIsConvertedIntoItsTargetThroughTheRAMUpload) {
    makeFramebufferLibrary();
    // Closes the list that makeFramebufferLibrary opened, since each case below begins and submits
    // its own.
    submitAndWait();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t width, rows, siz;
        /// The target's texels; red in the low byte, alpha left out for 32-bit pictures.
        std::vector<uint32_t> texels;
    } cases[] = {
        {"16-bit", {0xF8, 0x20, 0x00, 0x01}, 2, 1, 2, {rgba5551Texel(0xF820), rgba5551Texel(0x0001)}},
        {"16-bit, two rows", {0x07, 0xC1, 0x00, 0x3F, 0xFF, 0xFF, 0x00, 0x00}, 2, 2, 2,
         {rgba5551Texel(0x07C1), rgba5551Texel(0x003F), rgba5551Texel(0xFFFF), rgba5551Texel(0x0000)}},
        {"32-bit", {10, 20, 30, 0, 40, 50, 60, 7}, 2, 1, 3, {0x1E140Au, 0x3C3228u}},
    };
    // One object serves all the cases, so sizes and formats change between its uses.
    FramebufferPictureUpload pictures(library.get());
    for (const Case& c : cases) {
        // Target and upload belong to one case and are referred to by its list, so they must stay
        // until the submitAndWait at the end of the pass.
        RenderTarget target(Address, RenderTarget::Color, vlarn::RenderMultisampling{}, false);
        std::unique_ptr<RAMUpload> upload = makeRAMUpload(device.get(), c.width, c.rows, false);
        worker->commandList->begin();
        target.resize(worker.get(), c.width, c.rows);
        target.clearColorTarget(worker.get());
        // The conversion is recorded ahead of the draw because the draw reads what it writes into
        // the upload.
        ASSERT_TRUE(pictures.record(worker.get(), *upload, c.bytes.data(), c.width, c.rows, c.siz)) << c.what;
        target.drawFromRAMUpload(worker.get(), upload.get(), c.width, c.rows, 0, library.get());
        auto read = recordTextureReadback(target.texture.get(), c.width, c.rows);
        submitAndWait();
        std::vector<uint32_t> got = texels(read.get(), c.texels.size());
        // The fourth byte of a 32-bit pixel is not compared. The first three keep their order from
        // the low byte up: 10, 20, 30 become 0x1E140A.
        if (c.siz == 3) {
            for (uint32_t& texel : got) texel &= 0xFFFFFFu;
        }
        EXPECT_EQ(got, c.texels) << c.what;
    }
    std::unique_ptr<RAMUpload> upload = makeRAMUpload(device.get(), 4, 1, false);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // The list is closed at this point, so the size has to be refused before anything is recorded.
    EXPECT_FALSE(pictures.record(worker.get(), *upload, bytes, 4, 1, 1)) << "an 8-bit picture is not shown";
}

} // namespace
} // namespace QELD::test
