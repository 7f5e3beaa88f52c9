// PNG and DDS replacement images become textures on the recording backend.
#include "fake_render.h"
#include "pack_fixtures.h"

#include <qeld/textures/dds.h>
#include <qeld/textures/texture_cache.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::FakeBuffer;
using QELD::test::FakeCommand;
using QELD::test::FakeCommandList;
using QELD::test::FakeDevice;
using vlarn::RenderFormat;
using vlarn::RenderTextureLayout;

// Runs the loader against a fake device that counts live objects and a fake list that records
// commands. Member order matters: the list takes the address of the device's log, and the slot,
// declared last, is destroyed first, while the device still exists.
class ImageUpload : public testing::Test {
protected:
    std::unique_ptr<Texture> load(const Bytes& bytes) {
        return TextureCache::loadTextureFromBytes(&device, &list, bytes, slot);
    }
    // Valid only after a load that succeeded, as it reads through the slot without checking it.
    const Bytes& staging() { return static_cast<FakeBuffer*>(slot.get())->storage; }
    // A refusal must leave no live texture or buffer, an empty slot and no recorded command. It
    // checks device-wide counts, so a test that calls it must not keep objects of its own alive.
    void expectNothingMade() {
        EXPECT_EQ(device.live.textures, 0);
        EXPECT_EQ(device.live.buffers, 0);
        EXPECT_EQ(slot, nullptr);
        EXPECT_TRUE(list.commands.empty());
    }

    FakeDevice device;
    FakeCommandList list{&device.log};
    std::unique_ptr<vlarn::RenderBuffer> slot;
};

// A small file that would decode to more pixels than an image may: refused from its header,
// before anything is decoded or made, with the reason for the caller to name.
TEST_F(ImageUpload, APNGPastThePixelBudgetIsRefusedUndecoded) {
    // One row past the budget: 8192 x 4096 is exactly 33554432 pixels, and 4097 rows make
    // 33562624.
    const Bytes png = test::makeBlankPNG(8192, 4097);
    // The file stays below 1 MiB, so its size alone gives no hint of how much it would decode to.
    ASSERT_LT(png.size(), size_t(1) << 20);
    std::string problem;
    testing::internal::CaptureStderr();
    EXPECT_EQ(TextureCache::loadTextureFromBytes(&device, &list, png, slot, nullptr, nullptr, &problem), nullptr);
    // With a place given for the reason, the loader prints nothing itself and leaves the reporting
    // to its caller.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(problem, "a PNG image of 8192x4097 pixels, more than the 33554432 an image may decode to");
    expectNothingMade();
}

TEST_F(ImageUpload, PNGRowsArePaddedTo256BytesAndCopiedInOneRegion) {
    struct Case {
        uint32_t width, height;
    };
    // A row of 64 texels is 256 bytes and needs no padding, while 10 texels are 40 bytes and get
    // 216 bytes of it. The buffers are therefore 256 x 3 = 768 and 256 x 5 = 1280 bytes.
    for (const Case c : {Case{64, 3}, Case{10, 5}}) {
        SCOPED_TRACE(c.width);
        const Bytes pixels = test::patternPixels(c.width, c.height);
        std::unique_ptr<Texture> texture = load(test::makePNG(c.width, c.height, pixels));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->format, uint32_t(RenderFormat::R8G8B8A8_UNORM));
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        EXPECT_EQ(texture->mipmaps, 1u);
        EXPECT_EQ(texture->memorySize, 256u * c.height);
        const auto* made = test::asFake(texture->texture.get());
        EXPECT_EQ(made->desc.width, c.width);
        EXPECT_EQ(made->desc.format, RenderFormat::R8G8B8A8_UNORM);
        ASSERT_EQ(staging().size(), 256u * c.height);
        for (uint32_t row = 0; row < c.height; row++) {
            // Compares just the texels of each row; the contents of the padding are left open.
            EXPECT_EQ(memcmp(staging().data() + row * 256, pixels.data() + row * c.width * 4, c.width * 4), 0) << row;
        }
        // The barrier has to come before the copy, since the texture must be in the COPY_DEST
        // layout when the copy writes to it.
        ASSERT_EQ(list.commands.size(), 2u);
        EXPECT_EQ(list.commands[0].stages, vlarn::RenderBarrierStage::COPY);
        ASSERT_EQ(list.commands[0].textureBarriers.size(), 1u);
        EXPECT_EQ(list.commands[0].textureBarriers[0].texture, texture->texture.get());
        EXPECT_EQ(list.commands[0].textureBarriers[0].layout, RenderTextureLayout::COPY_DEST);
        const FakeCommand& copy = list.commands[1];
        ASSERT_EQ(copy.kind, FakeCommand::Kind::CopyTextureRegion);
        EXPECT_EQ(copy.dst.texture, texture->texture.get());
        EXPECT_EQ(copy.src.buffer, slot.get());
        EXPECT_EQ(copy.src.placedFootprint.rowWidth, 64u) << "a 256-byte pitch of 4-byte texels";
        EXPECT_EQ(copy.src.placedFootprint.width, c.width);
        EXPECT_EQ(copy.src.placedFootprint.height, c.height);
        // Both cases share the list, so the first one's commands must go for index 0 to be the
        // second one's barrier.
        list.commands.clear();
    }
}

TEST_F(ImageUpload, BC1WithThreeMipsGetsOneBarrierAndACopyPerMip) {
    Bytes data;
    // BC1 stores 8 bytes per 4x4 block: the 8x8 mip has four blocks, 32 bytes, and the 4x4 mip
    // one. The 2x2 mip still takes a whole block of 8. Each mip is filled with its own byte, 0x10
    // to 0x12, so a copy from the wrong place shows.
    for (uint8_t mip = 0; mip < 3; mip++) data.insert(data.end(), mip == 0 ? 32 : 8, uint8_t(0x10 + mip));
    const Bytes file = test::makeDDS({.width = 8, .height = 8, .mipCount = 3, .data = data});
    // Planned separately from the load, to give the offsets and sizes that the recorded copies are
    // compared with.
    DDS::UploadPlan plan;
    ASSERT_EQ(DDS::planUpload(file.data(), file.size(), plan), DDS::Error::None);
    std::unique_ptr<Texture> texture = load(file);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, uint32_t(RenderFormat::BC1_UNORM));
    EXPECT_EQ(texture->mipmaps, 3u);
    EXPECT_EQ(texture->memorySize, plan.bufferSize);
    EXPECT_EQ(test::asFake(texture->texture.get())->desc.mipLevels, 3u);
    // One barrier covers all mips of the texture, followed by three copies.
    ASSERT_EQ(list.commands.size(), 4u);
    EXPECT_EQ(list.commands[0].kind, FakeCommand::Kind::Barriers);
    for (uint32_t mip = 0; mip < 3; mip++) {
        const FakeCommand& copy = list.commands[1 + mip];
        EXPECT_EQ(copy.dst.subresource.index, mip);
        EXPECT_EQ(copy.src.placedFootprint.offset, plan.mips[mip].bufferOffset);
        EXPECT_EQ(copy.src.placedFootprint.width, plan.mips[mip].width);
        EXPECT_EQ(staging()[plan.mips[mip].bufferOffset], 0x10 + mip);
    }
}

TEST_F(ImageUpload, ImagesThatAreRefusedMakeNothing) {
    Bytes garbagePNG = {0x89, 'P', 'N', 'G'};
    garbagePNG.insert(garbagePNG.end(), 40, 0x33);
    Bytes brokenDDS = test::makeDDS({});
    // 60 bytes end inside the DDS header, which takes 128 bytes with its magic.
    brokenDDS.resize(60);
    const Bytes wide = test::makePNG(16385, 1, test::patternPixels(16385, 1));
    // The cases fail at different points: some in the header, one by declared size, one for having
    // fewer than the four bytes of a magic, one for matching neither kind. The outcome must be the
    // same for all.
    const struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"0x89 PNG then garbage", garbagePNG},
        {"DDS with a broken header", brokenDDS},
        {"PNG declaring 30000 x 30000", test::pngHeaderOnly(30000, 30000)},
        {"PNG one texel wider than 16384", wide},
        {"three bytes", {0x89, 'P', 'N'}},
        {"neither image kind", {'G', 'I', 'F', '8', '9', 'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(c.bytes), nullptr);
        expectNothingMade();
    }
}

TEST_F(ImageUpload, TheDeviceLimitBoundsImages) {
    device.capabilities.maxTextureSize = 8;
    EXPECT_EQ(load(test::makePNG(9, 1, test::patternPixels(9, 1))), nullptr);
    // At BC1's 8 bytes per block, 12x4 is three blocks, so the 24 bytes are complete and only the
    // width can be the reason for the refusal.
    EXPECT_EQ(load(test::makeDDS({.width = 12, .height = 4, .data = Bytes(24)})), nullptr);
    expectNothingMade();
    // The limit is inclusive: 8 passes where 9 did not.
    EXPECT_NE(load(test::makePNG(8, 8, test::patternPixels(8, 8))), nullptr);
}

TEST_F(ImageUpload, ABrokenDDSHeaderLeavesTheSlotAlone) {
    // The slot may hold a staging buffer from earlier work. A DDS header that cannot be read is
    // refused before the slot is touched, unlike the later failures in the next test, which empty
    // it.
    slot = device.createBuffer(vlarn::RenderBufferDescription::UploadBuffer(16));
    const vlarn::RenderBuffer* before = slot.get();
    Bytes broken = test::makeDDS({});
    broken.resize(100);
    EXPECT_EQ(load(broken), nullptr);
    EXPECT_EQ(slot.get(), before);
}

TEST_F(ImageUpload, AFailedMapOrANullObjectGivesNoneAndReleasesWhatWasMade) {
    const Bytes png = test::makePNG(4, 4, test::patternPixels(4, 4));
    const Bytes dds = test::makeDDS({.width = 4, .height = 4, .data = Bytes(8, 1)});
    enum class Failure { Map, NullTexture, NullBuffer };
    // Each image kind meets each failure, because a failure can strike after other objects exist,
    // and those have to be released too.
    for (const Bytes* image : {&png, &dds}) {
        for (const Failure failure : {Failure::Map, Failure::NullTexture, Failure::NullBuffer}) {
            SCOPED_TRACE(std::string(image == &png ? "PNG" : "DDS") + " failure " + std::to_string(int(failure)));
            device.mapFails = failure == Failure::Map;
            device.refuseTextures([&](const auto&) { return failure == Failure::NullTexture; });
            device.refuseBuffers([&](const auto&) { return failure == Failure::NullBuffer; });
            // The count of live buffers must reach 0 below, so the failing load has to release
            // this older buffer along with its own.
            slot = device.createBuffer(vlarn::RenderBufferDescription::UploadBuffer(16)); // replaced by the upload
            EXPECT_EQ(load(*image), nullptr);
            expectNothingMade();
        }
    }
    device.mapFails = false;
    // The refusal callbacks hold a reference to the loop variable, which no longer exists here.
    // They must be removed before the device makes anything again.
    device.refuseTextures(nullptr);
    device.refuseBuffers(nullptr);
    // The same device, list and slot work once the failures stop, so a failed load leaves nothing
    // behind that blocks the next.
    EXPECT_NE(load(png), nullptr);
}

TEST_F(ImageUpload, StagingComesFromAGivenPoolUnderItsLock) {
    std::unique_ptr<vlarn::RenderPool> pool = device.createPool({vlarn::RenderHeapType::UPLOAD, 0, 0, true});
    PoolMutex poolLock;
    std::unique_ptr<Texture> texture = TextureCache::loadTextureFromBytes(
        &device, &list, test::makePNG(2, 2, test::patternPixels(2, 2)), slot, pool.get(), &poolLock);
    ASSERT_NE(texture, nullptr);
    // With a pool given, the staging buffer has to come from that pool and not straight from the
    // device.
    EXPECT_EQ(static_cast<FakeBuffer*>(slot.get())->pool, pool.get());
    EXPECT_EQ(static_cast<FakeBuffer*>(slot.get())->desc.heapType, vlarn::RenderHeapType::UPLOAD);
}

} // namespace
