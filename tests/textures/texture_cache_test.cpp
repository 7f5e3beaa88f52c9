// The texture cache's upload thread and lookups on the recording backend.
#include "cache_fixture.h"
#include "eventually.h"

#include <qeld/textures/tmem_hasher.h>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <stdexcept>

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::FakeCommand;
using QELD::test::FakeDevice;
using QELD::test::FakeSubmission;
using QELD::test::entry;
using QELD::test::MemoryFileSystem;
using QELD::test::TextureCacheTest;
using vlarn::RenderTextureLayout;

// Returns the number after the prefix, so "Texture Cache TMEM #12" gives 12. A name with no digits
// there makes stoull throw, which fails the test.
uint64_t nameNumber(const vlarn::RenderTexture* texture, const std::string& prefix) {
    const std::string name = test::asFake(texture)->getName();
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    return std::stoull(name.substr(prefix.size()));
}

// The last argument of queue asks for a decode. Uploads 1 and 2 may share a batch, while the wait
// between them and upload 3 puts that one in a later batch, so the numbering has to carry over.
TEST_F(TextureCacheTest, RawTexturesAreNumberedAcrossBatchesAndDecodedOnesApart) {
    ASSERT_TRUE(queue(1, 4, 4, Bytes(32, 1), true));
    ASSERT_TRUE(queue(2, 4, 4, Bytes(32, 2), false));
    cache->waitForGPUUploads();
    ASSERT_TRUE(queue(3, 4, 4, Bytes(32, 3), true));
    cache->waitForGPUUploads();
    const std::string raw = "Texture Cache TMEM #", rgba = "Texture Cache RGBA32 #";
    // Only differences from the first number are checked, so the test does not depend on where the
    // counting starts.
    const uint64_t first = slotTexture(1, [&](Texture& t) { return nameNumber(t.tmem.get(), raw); });
    EXPECT_EQ(slotTexture(2, [&](Texture& t) { return nameNumber(t.tmem.get(), raw); }), first + 1);
    EXPECT_EQ(slotTexture(3, [&](Texture& t) { return nameNumber(t.tmem.get(), raw); }), first + 2);
    const uint64_t firstRGBA = slotTexture(1, [&](Texture& t) { return nameNumber(t.texture.get(), rgba); });
    // Upload 2 is not decoded and uses up no RGBA32 number, so uploads 1 and 3 are neighbours here
    // although their raw numbers are two apart.
    EXPECT_EQ(slotTexture(3, [&](Texture& t) { return nameNumber(t.texture.get(), rgba); }), firstRGBA + 1);
    // Without a decode the slot has just its raw texture, and the format it reports is that of the
    // raw bytes.
    slotTexture(2, [](Texture& t) {
        EXPECT_EQ(t.texture, nullptr);
        EXPECT_EQ(t.format, uint32_t(vlarn::RenderFormat::R8_UINT));
        return 0;
    });
}

// The decode runs in groups of 8 x 8 texels, rounded up so that the edges are covered: 33 / 8
// gives 5 groups across and 17 / 8 gives 3 down.
TEST_F(TextureCacheTest, A33By17TextureIsDecodedWithFiveByThreeGroupsAfterItsCopy) {
    Bytes bytes(4096);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i);
    // Each field has a value of its own, so that two swapped push constants would show up in the
    // comparison below.
    TileDescriptor tile;
    tile.fmt = 3;
    tile.siz = 1;
    tile.line = 5;
    tile.tmem = 11;
    tile.palette = 2;
    ASSERT_TRUE(cache->queueGPUUploadTMEM(9, 5, bytes.data(), int32_t(bytes.size()), 33, 17, 0x8000, tile, true));
    cache->waitForGPUUploads();
    const std::vector<FakeSubmission> copies = submissionsOf(vlarn::RenderCommandListType::COPY);
    const std::vector<FakeSubmission> directs = submissionsOf(vlarn::RenderCommandListType::DIRECT);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(directs.size(), 1u);
    // The two queues run independently. The semaphore that the copy signals and the decode waits
    // on is what keeps the decode from reading the raw texture too early.
    ASSERT_EQ(copies[0].signalSemaphores.size(), 1u);
    EXPECT_EQ(directs[0].waitSemaphores, copies[0].signalSemaphores) << "the copy work goes before the decode";
    // The fence goes with the direct submission, which is the last of the batch, so its signal
    // covers the copy as well.
    EXPECT_EQ(directs[0].fence, direct.commandFence.get());

    const vlarn::RenderTexture* tmem = slotTexture(9, [](Texture& t) { return t.tmem.get(); });
    const vlarn::RenderTexture* rgba = slotTexture(9, [](Texture& t) { return t.texture.get(); });
    // The raw bytes are stored as a one-dimensional texture with one texel per byte, hence a width
    // of 4096 for 4096 bytes.
    EXPECT_EQ(test::asFake(tmem)->desc.dimension, vlarn::RenderTextureDimension::TEXTURE_1D);
    EXPECT_EQ(test::asFake(tmem)->desc.width, 4096u);
    EXPECT_EQ(test::asFake(rgba)->desc.flags, vlarn::RenderTextureFlag::STORAGE | vlarn::RenderTextureFlag::UNORDERED_ACCESS);
    const std::vector<FakeCommand> copied = copies[0].all(FakeCommand::Kind::CopyTextureRegion);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].dst.texture, tmem);
    EXPECT_EQ(copied[0].src.placedFootprint.width, 4096u);
    EXPECT_EQ(copied[0].src.placedFootprint.format, vlarn::RenderFormat::R8_UINT);
    // The move to the copy layout must be recorded ahead of the copy, so it is looked for in the
    // very first command.
    EXPECT_EQ(copies[0].commands[0].textureBarriers[0].layout, RenderTextureLayout::COPY_DEST);

    const std::vector<FakeCommand> dispatches = directs[0].all(FakeCommand::Kind::Dispatch);
    ASSERT_EQ(dispatches.size(), 1u);
    EXPECT_EQ(dispatches[0].x, 5u);
    EXPECT_EQ(dispatches[0].y, 3u);
    EXPECT_EQ(dispatches[0].z, 1u);
    const std::vector<FakeCommand> constants = directs[0].all(FakeCommand::Kind::SetComputePushConstants);
    ASSERT_EQ(constants.size(), 1u);
    // The order is width, height, fmt, siz, start, line stride, tlut and palette. The tile counts
    // its start and line in 8-byte words and the shader gets bytes: 11 * 8 = 88 and 5 * 8 = 40.
    EXPECT_EQ(constants[0].words, (std::vector<uint32_t>{33, 17, 3, 1, 88, 40, 0x8000, 2}));
    const std::vector<FakeCommand> sets = directs[0].all(FakeCommand::Kind::SetComputeDescriptorSet);
    ASSERT_EQ(sets.size(), 1u);
    // The recorded command keeps the set as an untyped const pointer, so it is cast back to the
    // fake's type before its bindings can be read.
    auto* set = static_cast<test::FakeDescriptorSet*>(const_cast<void*>(sets[0].object));
    EXPECT_EQ(set->binding(0).texture, tmem);
    EXPECT_EQ(set->binding(0).layout, RenderTextureLayout::SHADER_READ);
    EXPECT_EQ(set->binding(1).texture, rgba);
    EXPECT_EQ(set->binding(1).layout, RenderTextureLayout::GENERAL);
    const std::vector<FakeCommand> barriers = directs[0].all(FakeCommand::Kind::Barriers);
    ASSERT_EQ(barriers.size(), 2u);
    EXPECT_EQ(barriers[0].textureBarriers.size(), 2u); // raw to shader reads, output to general
    // After the dispatch only the output changes layout. The raw texture has been readable by
    // shaders since the first barrier.
    ASSERT_EQ(barriers[1].textureBarriers.size(), 1u);
    EXPECT_EQ(barriers[1].textureBarriers[0].texture, rgba);
    EXPECT_EQ(barriers[1].textureBarriers[0].layout, RenderTextureLayout::SHADER_READ);
}

// An upload with no bytes still needs a valid texture for its slot, so the width becomes 1 instead
// of 0. The copy list is submitted all the same, with no copy in it.
TEST_F(TextureCacheTest, AnUploadWithoutBytesGetsAOneTexelTextureNoCopyAndASlot) {
    ASSERT_TRUE(queue(4, 8, 8, {}, false));
    cache->waitForGPUUploads();
    EXPECT_TRUE(has(4));
    EXPECT_EQ(slotTexture(4, [](Texture& t) { return test::asFake(t.tmem.get())->desc.width; }), 1u);
    const std::vector<FakeSubmission> copies = submissionsOf(vlarn::RenderCommandListType::COPY);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].all(FakeCommand::Kind::CopyTextureRegion).empty());
}

TEST_F(TextureCacheTest, AnUploadQueuedWhileABatchWaitsOnItsFenceGoesToTheNextBatch) {
    device.fenceGate.hold();
    ASSERT_TRUE(queue(1, 4, 4, Bytes(32, 1), false));
    // Once the fence wait is held, the first batch has been submitted and can take no more
    // uploads. Queuing the second upload before this point could put both in one batch.
    ASSERT_TRUE(device.fenceGate.waitForHeldWaits(1));
    EXPECT_FALSE(has(1)) << "nothing is published before the fence";
    ASSERT_TRUE(queue(2, 4, 4, Bytes(32, 2), false));
    std::atomic<bool> returned{false};
    // The wait covers both uploads and would block this thread, which has to work the gate, so it
    // gets its own thread.
    std::thread waiter([&] {
        cache->waitForGPUUploads();
        returned = true;
    });
    // release() lets one held wait through and leaves the gate shut, so the second batch stops at
    // its own fence and the state between the two can be checked.
    device.fenceGate.release();
    // The second batch holds only the second upload.
    ASSERT_TRUE(device.fenceGate.waitForHeldWaits(2));
    EXPECT_TRUE(has(1));
    EXPECT_FALSE(has(2));
    // The first upload is published by now, but the wait must also cover the second, which was
    // queued before the wait began.
    EXPECT_FALSE(returned);
    device.fenceGate.release();
    waiter.join();
    EXPECT_TRUE(has(2));
    const std::vector<FakeSubmission> copies = submissionsOf(vlarn::RenderCommandListType::COPY);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].all(FakeCommand::Kind::CopyTextureRegion).size(), 1u);
}

// A bad count is refused when it is queued, by the return value, and leaves no slot behind. The
// limit itself is allowed: 4096 bytes pass, 5000 and -1 do not.
TEST_F(TextureCacheTest, CountsAboveTheStagingBufferOrBelowZeroAreRefused) {
    const Bytes bytes(5000, 7);
    TileDescriptor tile;
    EXPECT_FALSE(cache->queueGPUUploadTMEM(1, 1, bytes.data(), 5000, 4, 4, 0, tile, false));
    EXPECT_FALSE(cache->queueGPUUploadTMEM(2, 1, bytes.data(), -1, 4, 4, 0, tile, false));
    EXPECT_TRUE(cache->queueGPUUploadTMEM(3, 1, bytes.data(), 4096, 4, 4, 0, tile, false));
    cache->waitForGPUUploads();
    EXPECT_FALSE(has(1));
    EXPECT_FALSE(has(2));
    EXPECT_TRUE(has(3));
}

TEST_F(TextureCacheTest, AFailedMapOrANullTextureDropsOnlyThatUpload) {
    // The raw texture of a 3-byte upload and the output of a 5 x 5 decode come back null.
    device.refuseTextures([](const vlarn::RenderTextureDescription& d) {
        return (d.format == vlarn::RenderFormat::R8_UINT && d.width == 3) || d.width == 5;
    });
    ASSERT_TRUE(queue(1, 4, 4, Bytes(3, 1), false));
    ASSERT_TRUE(queue(2, 5, 5, Bytes(16, 1), true));
    ASSERT_TRUE(queue(3, 4, 4, Bytes(16, 1), true));
    // The batch must be over before the device's behaviour changes, or the next settings could
    // affect these uploads too.
    cache->waitForGPUUploads();
    EXPECT_FALSE(has(1));
    EXPECT_FALSE(has(2));
    EXPECT_TRUE(has(3));
    device.refuseTextures(nullptr);
    // Upload 4 has bytes to place in a staging buffer and fails when that is mapped. Upload 5 has
    // none and never gets that far.
    device.mapFails = true;
    ASSERT_TRUE(queue(4, 4, 4, Bytes(16, 1), false));
    ASSERT_TRUE(queue(5, 4, 4, {}, false));
    cache->waitForGPUUploads();
    EXPECT_FALSE(has(4));
    EXPECT_TRUE(has(5)) << "without bytes nothing is mapped";
    device.mapFails = false;
    // The dropped uploads recorded nothing: one copy per batch, of the surviving upload.
    for (const FakeSubmission& s : submissionsOf(vlarn::RenderCommandListType::COPY)) {
        EXPECT_LE(s.all(FakeCommand::Kind::CopyTextureRegion).size(), 1u);
    }
}

TEST_F(TextureCacheTest, TheLastLockFreesTheDeleteList) {
    // The textures go straight into the delete list, so the lock count alone decides when they are
    // freed.
    cache->withTextureTable([&](TextureTable& table) {
        for (int i = 0; i < 2; i++) {
            auto texture = std::make_unique<Texture>();
            texture->texture = device.createTexture(vlarn::RenderTextureDescription::Texture2D(
                4, 4, 1, vlarn::RenderFormat::R8G8B8A8_UNORM));
            table.deleteList.push_back(std::move(texture));
        }
    });
    cache->incrementLock();
    cache->incrementLock();
    // The count falls from 2 to 1. One holder is left, so both textures have to stay alive.
    cache->decrementLock();
    EXPECT_EQ(cache->lockCount(), 1u);
    EXPECT_EQ(device.live.textures, 2) << "from 2 nothing is freed";
    // The step from 1 to 0 frees the device textures and also empties the list, which is checked
    // separately.
    cache->decrementLock();
    EXPECT_EQ(device.live.textures, 0);
    EXPECT_EQ(cache->withTextureTable([](TextureTable& table) { return table.deleteList.size(); }), 0u);
}

TEST_F(TextureCacheTest, FindReplacement) {
    // Varied bytes, so that the hash depends on real content. The step of 13 is odd, so each run
    // of 256 bytes holds every byte value once.
    Bytes tmem(4096);
    for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 13);
    TileDescriptor tile; // CI4 with an RGBA16 palette: versions 2 and 5 hash it differently
    tile.fmt = 2;
    tile.siz = 0;
    tile.line = 1;
    const uint32_t tlut = 0x8000;
    const uint64_t hash = TMEMHasher::hash(tmem.data(), tile, 4, 4, tlut, 5);
    const uint64_t hashV2 = TMEMHasher::hash(tmem.data(), tile, 4, 4, tlut, 2);
    // If the two versions agreed on this tile, the version-2 cases below could pass without the
    // version-2 hash ever being computed.
    ASSERT_NE(hash, hashV2);
    struct Case {
        const char* name;
        std::vector<uint32_t> layerVersions;
        std::vector<std::pair<uint32_t, uint64_t>> entries; // layer, hash the layer knows
        bool isTMEM;
        // 0 searches for every hash. Any other value limits the search to that hash, so hash + 1
        // finds nothing even though the layer knows hash.
        uint64_t onlyHash;
        int foundLayer; // -1: none
    };
    const Case cases[] = {
        {"the later of two layers wins", {5, 5}, {{0, hash}, {1, hash}}, true, 0, 1},
        {"a version-2 layer knows the texture by its version-2 hash", {5, 2}, {{1, hashV2}}, true, 0, 1},
        {"without TMEM bytes only version 5 answers", {5, 2}, {{1, hashV2}}, false, 0, -1},
        {"an unknown hash", {5}, {{0, hash + 1}}, true, 0, -1},
        {"another hash only", {5}, {{0, hash}}, true, hash + 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Layers of the previous case would otherwise stay installed and could answer for this
        // one.
        cache->clearReplacementDirectories();
        installLayers(c.layerVersions);
        for (const auto& [layer, known] : c.entries) addEntry(entry(layer, known, "x.png", ReplacementOperation::Stall), known);
        std::vector<ReplacementResolvedPath> found;
        cache->withTextureTable([&](TextureTable&) {
            // The version-5 hash is passed in, but an older layer's hash has to be computed from
            // the TMEM bytes. With none given, a version-2 layer cannot be matched.
            cache->findReplacement(hash, 4, 4, tlut, tile, c.isTMEM ? tmem : Bytes(), c.isTMEM, found, c.onlyHash);
            return 0;
        });
        if (c.foundLayer < 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].layerIndex, uint32_t(c.foundLayer));
        EXPECT_EQ(found[0].hash, hash) << "the slot's hash, whatever the layer knows it by";
        // This lookup goes by the hash the layer itself uses, so in the version-2 case it is asked
        // for hashV2 and not for the slot's hash.
        EXPECT_TRUE(cache->hasReplacement(c.entries.back().second));
    }
}

// Starts each test with one version-5 layer and a 2 x 2 low-mip placeholder for "streamed.png".
// The layer has no file of that name, so a stream request for it yields no image, and a test can
// deliver one by hand.
class FoundReplacements : public TextureCacheTest {
protected:
    void SetUp() override {
        layer = installLayers({5})[0];
        cache->withTextureTable([&](TextureTable& table) {
            auto placeholder = std::make_unique<Texture>();
            placeholder->width = 2;
            placeholder->height = 2;
            placeholder->mipmaps = 1;
            placeholder->texture = device.createTexture(
                vlarn::RenderTextureDescription::Texture2D(2, 2, 1, vlarn::RenderFormat::R8G8B8A8_UNORM));
            table.replacementMap.lowMipTextures["streamed.png"].texture = std::move(placeholder);
        });
    }
    // The lookup would insert an empty entry for an unknown path, but SetUp has already added this
    // one.
    const Texture* placeholder() {
        return cache->withTextureTable(
            [](TextureTable& table) { return table.replacementMap.lowMipTextures["streamed.png"].texture.get(); });
    }

    MemoryFileSystem* layer = nullptr;
};

TEST_F(FoundReplacements, AStreamEntryShowsItsPlaceholderAtOnceAndIsRequestedOnce) {
    // Two hashes share one path, so two slots wait for the same image. Only the second entry is
    // shifted by half.
    addEntry(entry(0, 1, "streamed.png", ReplacementOperation::Stream), 1);
    addEntry(entry(0, 2, "streamed.png", ReplacementOperation::Stream, ReplacementShift::Half), 2);
    ASSERT_TRUE(queue(1, 4, 4, Bytes(32, 1), false));
    ASSERT_TRUE(queue(2, 8, 8, Bytes(32, 2), false));
    cache->waitForGPUUploads();
    EXPECT_EQ(replacementOf(1), placeholder());
    EXPECT_EQ(replacementOf(2), placeholder());
    // The placeholder is not pooled. That changes once the streamed image takes its place.
    EXPECT_FALSE(slotPooled(1));
    TextureUse use;
    ASSERT_TRUE(cache->useTexture(2, 1, use));
    EXPECT_TRUE(use.shiftedByHalf);
    // The scale is the replacement's size over the original's: the 2 x 2 placeholder on an 8 x 8
    // texture gives 2 / 8 = 0.25 on both axes.
    EXPECT_EQ(use.scale, (std::array<float, 2>{0.25f, 0.25f}));
    // One request, served by a stream thread (the file is absent: nothing comes of it).
    EXPECT_TRUE(velkor::test::eventually([&] { return !layer->queries().empty(); })) << "no stream request was served";
    // The thread must be idle before the queries are counted, or a second request for the same
    // path could still be on its way.
    cache->waitForStreamThreads(false);
    const auto queries = layer->queries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].first, "streamed.png");
    EXPECT_EQ(queries[0].second, "QELD Stream");
    // Both entries are noted as waiting although the file was requested once. Each needs its own
    // note to be given the image when it comes.
    EXPECT_EQ(cache->withTextureTable([](TextureTable& t) { return t.replacementMap.layerPendingStreams[0].size(); }),
              2u);
    EXPECT_EQ(layer->loads, 0);

    // The streamed image arrives: the waiting entries take it in the next batch, pooled.
    auto image = std::make_unique<Texture>();
    image->width = 16;
    image->height = 16;
    image->mipmaps = 1;
    image->memorySize = 4096;
    image->texture = device.createTexture(
        vlarn::RenderTextureDescription::Texture2D(16, 16, 1, vlarn::RenderFormat::R8G8B8A8_UNORM));
    // The address is taken before the result takes over ownership, and is used only for comparing.
    const Texture* streamed = image.get();
    cache->queueStreamResult({std::move(image), 0, "streamed.png", false});
    // No new upload is queued here, so the stream result by itself has to set off the batch that
    // applies it.
    EXPECT_TRUE(velkor::test::eventually([&] { return replacementOf(2) == streamed; }))
        << "the streamed image never reached the second slot";
    EXPECT_EQ(replacementOf(1), streamed);
    EXPECT_EQ(replacementOf(2), streamed);
    EXPECT_TRUE(slotPooled(1));
    // The image serves two slots, but its 4096 bytes count once.
    EXPECT_EQ(cache->withTextureTable([](TextureTable& t) { return t.replacementMap.usedBytes; }), 4096u);
}

TEST_F(FoundReplacements, ALoadedImageIsAppliedInTheSameBatchWithoutFileAccess) {
    // The image is in the map before anything is queued, so the batch finds it by its path. The
    // layer has no "loaded.png", and a load count of 0 shows that it was not needed.
    const Texture* loaded = cache->withTextureTable([&](TextureTable& table) {
        auto image = std::make_unique<Texture>();
        image->width = 8;
        image->height = 8;
        return table.replacementMap.addLoadedTexture(std::move(image), 0, "loaded.png", true, table.deleteList);
    });
    addEntry(entry(0, 3, "loaded.png", ReplacementOperation::Stall), 3);
    ASSERT_TRUE(queue(3, 4, 4, Bytes(32, 3), false));
    cache->waitForGPUUploads();
    EXPECT_EQ(replacementOf(3), loaded);
    EXPECT_TRUE(slotPooled(3));
    EXPECT_EQ(layer->loads, 0);
}

TEST_F(FoundReplacements, AStallEntryLoadsItsPNGFromThePackFolder) {
    test::TempDir dir;
    dir.write("pack/tex/stone.png", test::makePNG(12, 6, test::patternPixels(12, 6)));
    // A real directory takes the place of the in-memory layer 0, so from here on this test reads
    // nothing through layer.
    cache->withTextureTable([&](TextureTable& table) {
        table.replacementMap.fileSystems[0] = std::make_unique<FileSystemDirectory>(dir.path() / "pack");
    });
    addEntry(entry(0, 5, "tex/stone.png", ReplacementOperation::Stall), 5);
    addEntry(entry(0, 6, "tex/stone.png", ReplacementOperation::Preload), 6);
    ASSERT_TRUE(queue(5, 4, 2, Bytes(32, 5), false));
    ASSERT_TRUE(queue(6, 4, 2, Bytes(32, 6), false));
    cache->waitForGPUUploads();
    const Texture* stone = replacementOf(5);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(replacementOf(6), stone) << "loaded once, applied to both";
    EXPECT_EQ(stone->width, 12u);
    // Rows are padded to 256 bytes: 12 texels of 4 bytes are 48, which becomes 256, and 6 rows
    // make 1536.
    EXPECT_EQ(stone->memorySize, 256u * 6);
    // The stall entry is queued first, so it is the one that loads the image and makes it pooled.
    // The preload entry joins the same record and shares its flag.
    EXPECT_TRUE(slotPooled(5));
    EXPECT_TRUE(slotPooled(6)) << "the record and its slots share one pooled flag";
    // The two uploads may come in one batch or two: three copies in all, the image's once.
    size_t copied = 0;
    for (const FakeSubmission& s : submissionsOf(vlarn::RenderCommandListType::COPY)) {
        copied += s.all(FakeCommand::Kind::CopyTextureRegion).size();
    }
    EXPECT_EQ(copied, 3u);
    // An image loaded by a batch is moved to shader reads by the last barrier of that batch's
    // direct list. A total of 1 shows that the second slot did not upload or move it again.
    size_t movedToShaderReads = 0;
    for (const FakeSubmission& s : submissionsOf(vlarn::RenderCommandListType::DIRECT)) {
        const FakeCommand& last = s.commands.back();
        ASSERT_EQ(last.kind, FakeCommand::Kind::Barriers);
        movedToShaderReads += last.textureBarriers.back().texture == stone->texture.get() &&
                              last.textureBarriers.back().layout == RenderTextureLayout::SHADER_READ;
    }
    EXPECT_EQ(movedToShaderReads, 1u);
}

TEST_F(FoundReplacements, APreloadImageLoadedLateIsNeverPooled) {
    // The file is there, but nothing loads it ahead of time, so the batch has to load it when the
    // texture turns up.
    layer->files["late.png"] = test::makePNG(4, 4, test::patternPixels(4, 4));
    addEntry(entry(0, 7, "late.png", ReplacementOperation::Preload), 7);
    ASSERT_TRUE(queue(7, 4, 4, Bytes(32, 7), false));
    cache->waitForGPUUploads();
    ASSERT_NE(replacementOf(7), nullptr);
    // A preload entry on its own keeps its image out of the pool, even when the load happens as
    // late as a stall entry's would.
    EXPECT_FALSE(slotPooled(7));
    EXPECT_TRUE(cache->withTextureTable([](TextureTable& t) { return t.replacementMap.unreferencedList.empty(); }));
}

// The images that one batch loads itself wait in staging buffers for its fence: past the
// batch's budget, the other entries go to the next batch, and every one is applied.
TEST_F(FoundReplacements, ImagesPastTheBatchBudgetWaitForTheNextBatch) {
    // Every image is larger than this budget of one byte, yet all three arrive. So a batch takes
    // its first image whatever the size and puts off the rest, which means one image per batch
    // here.
    cache->batchReplacementBytes = 1;
    for (uint64_t hash = 1; hash <= 3; hash++) {
        const std::string path = "image" + std::to_string(hash) + ".png";
        layer->files[path] = test::makePNG(4, 4, test::patternPixels(4, 4, uint32_t(hash)));
        addEntry(entry(0, hash, path, ReplacementOperation::Stall), hash);
    }
    for (uint64_t hash = 1; hash <= 3; hash++) ASSERT_TRUE(queue(hash, 4, 4, Bytes(32, 1), false));
    cache->waitForGPUUploads();
    // The uploads can be finished while some images are still put off to later batches, so the
    // replacements are polled.
    EXPECT_TRUE(velkor::test::eventually([&] {
        return replacementOf(1) != nullptr && replacementOf(2) != nullptr && replacementOf(3) != nullptr;
    })) << "a deferred image never arrived";
    size_t images = 0;
    for (const FakeSubmission& s : submissionsOf(vlarn::RenderCommandListType::COPY)) {
        size_t inThisBatch = 0;
        for (const FakeCommand& copy : s.all(FakeCommand::Kind::CopyTextureRegion)) {
            // Raw textures are copied as R8_UINT and images as R8G8B8A8_UNORM, so the format tells
            // them apart. A batch may hold raw copies only, which is why the limit below is at
            // most 1.
            inThisBatch += copy.src.placedFootprint.format == vlarn::RenderFormat::R8G8B8A8_UNORM;
        }
        EXPECT_LE(inThisBatch, 1u);
        images += inThisBatch;
    }
    EXPECT_EQ(images, 3u);
}

TEST_F(FoundReplacements, AnExceptionOrAFailedFileDropsOnlyItsEntry) {
    layer->throwingPath = "throws.png";
    layer->hugePath = "huge.png";
    layer->files["good.png"] = test::makePNG(4, 4, test::patternPixels(4, 4));
    layer->files["bad.png"] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // Hashes 1 to 4 fail in four ways: a read that throws, a size that is too large, a broken
    // signature and an absent file. The good image is queued last, so it gets through only if the
    // failures before it did not stop the work.
    addEntry(entry(0, 1, "throws.png", ReplacementOperation::Stall), 1);
    addEntry(entry(0, 2, "huge.png", ReplacementOperation::Stall), 2);
    addEntry(entry(0, 3, "bad.png", ReplacementOperation::Stall), 3);
    addEntry(entry(0, 4, "missing.png", ReplacementOperation::Stall), 4);
    addEntry(entry(0, 5, "good.png", ReplacementOperation::Stall), 5);
    testing::internal::CaptureStderr();
    for (uint64_t hash = 1; hash <= 5; hash++) ASSERT_TRUE(queue(hash, 4, 4, Bytes(32, 1), false));
    cache->waitForGPUUploads();
    const std::string err = testing::internal::GetCapturedStderr();
    for (uint64_t hash = 1; hash <= 4; hash++) {
        // Only the replacement is lost. The game's own texture is still published in its slot.
        EXPECT_TRUE(has(hash)) << hash;
        EXPECT_EQ(replacementOf(hash), nullptr) << hash;
    }
    EXPECT_NE(replacementOf(5), nullptr);
    // Each dropped image is named once, with the reason.
    for (const char* line : {"Image throws.png is not used: unreadable.\n",
                             "Image huge.png is not used: it declares 18446744073709551615 bytes, more than a 4x4 "
                             "image needs.\n",
                             "Image bad.png is not used: missing PNG signature.\n",
                             "Image missing.png is not used: the file is empty or not in the pack.\n"}) {
        EXPECT_NE(err.find(line), std::string::npos) << line << err;
    }
    // Each line is looked for by itself, so their order is free. Four line ends in all mean that
    // none is repeated and good.png adds none.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
    // The thread goes on.
    ASSERT_TRUE(queue(6, 4, 4, Bytes(32, 1), false));
    cache->waitForGPUUploads();
    EXPECT_TRUE(has(6));
}

TEST_F(FoundReplacements, PacksLoadAsLayersAndUnloadingClearsEveryReplacement) {
    test::TempDir dir;
    // The hash is written as 16 hexadecimal digits and equals 9, the hash queued below. The path
    // "a" has no extension and is matched to a.png.
    dir.write("one/qeld.json", std::string(R"({"configuration": {"hashVersion": 5},
        "textures": [{"path": "a", "hashes": {"qeld": "0000000000000009"}, "operation": "stall"}]})"));
    dir.write("one/a.png", test::makePNG(4, 4, test::patternPixels(4, 4)));
    // The texture is cached before any pack is loaded, so it can get its replacement only if
    // loading a pack searches the existing slots again.
    ASSERT_TRUE(queue(9, 4, 4, Bytes(32, 9), false));
    cache->waitForGPUUploads();
    EXPECT_EQ(replacementOf(9), nullptr);
    ASSERT_TRUE(cache->loadReplacementDirectories({{dir.path() / "one", "one"}}));
    // The pack's entries are known as soon as the load returns. The image follows from the upload
    // thread, so it is polled.
    EXPECT_TRUE(cache->hasReplacement(9));
    EXPECT_TRUE(velkor::test::eventually([&] { return replacementOf(9) != nullptr; }))
        << "cached textures are searched again";
    // Unloading takes effect before the call returns: the slot, the entries and the directory list
    // are checked right after it with no wait.
    cache->clearReplacementDirectories();
    EXPECT_EQ(replacementOf(9), nullptr);
    EXPECT_FALSE(cache->hasReplacement(9));
    EXPECT_TRUE(cache->loadedDirectories().empty());
}

} // namespace
