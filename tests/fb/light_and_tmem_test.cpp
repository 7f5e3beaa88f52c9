// The scene light summary and TMEM texture registration.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <xxhash.h>

#include "qeld/fb/light_summary.h"
#include "qeld/fb/tmem_texture_set.h"
#include "temp_folder.h"

namespace QELD {
namespace {

/// Writes a light in RDRAM word order.
void setLight(RSPLightArray& lights, uint32_t index, uint8_t r, uint8_t g, uint8_t b, int8_t x, int8_t y, int8_t z,
              uint8_t point = 0) {
    // The k ^ 3 below reverses the bytes inside each 32-bit word, so red (k = 0) lands at offset 3
    // and x (k = 8) at offset 11. Byte 3 carries the point value and bytes 8 to 10 the signed
    // direction. An entry needs room for 12 bytes, since offset 11 is written.
    const uint8_t bytes[11] = {r, g, b, point, 0, 0, 0, 0, uint8_t(x), uint8_t(y), uint8_t(z)};
    for (uint32_t k = 0; k < 11; k++) lights[index][k ^ 3] = bytes[k];
}

// Lights 0 and 1 share a direction, so three calls must leave two entries. The weight is the
// square of the lit channel: 51 / 255 = 0.2 gives 0.04 against 1 for full red. The dim grey light
// on z has to stay separate and lose to the merged weight of 1.04.
TEST(LightSummary, LightsOfOneDirectionMergeWeightedByBrightness) {
    RSPLightArray lights = {};
    setLight(lights, 0, 255, 0, 0, 127, 0, 0);
    setLight(lights, 1, 0, 0, 51, 127, 0, 0);
    setLight(lights, 2, 10, 10, 10, 0, 0, 127);
    LightSummary s;
    s.addDirectional(lights, 0, false);
    s.addDirectional(lights, 1, false);
    s.addDirectional(lights, 2, false);
    ASSERT_EQ(s.directions.size(), 2u);
    const float w0 = 1.0f, w1 = 0.2f * 0.2f;
    EXPECT_FLOAT_EQ(s.directions[0].weight, w0 + w1);
    // The arguments are a colour multiplier of 2 and a distance of 100. The colour is the weighted
    // mean times 2: red is 2 / 1.04, about 1.923, and blue 2 * 0.2 * 0.04 / 1.04, about 0.015.
    const SceneLight light = LightSummary::dominantLight(s, 2.0f, 100.0f);
    EXPECT_FLOAT_EQ(light.color[0], 2.0f * w0 / (w0 + w1));
    EXPECT_FLOAT_EQ(light.color[2], 2.0f * 0.2f * w1 / (w0 + w1));
    EXPECT_FLOAT_EQ(light.position[0], 100.0f);
    EXPECT_FLOAT_EQ(light.direction[0], 1.0f);
    EXPECT_FLOAT_EQ(light.specularColor[0], light.color[0] * 0.5f);
    EXPECT_EQ(std::bit_cast<uint32_t>(light.range), 0x51BA43B7u);
    EXPECT_FLOAT_EQ(light.size, 1.0f);
    EXPECT_EQ(light.one[0], 1.0f);
    EXPECT_EQ(light.zero, 0.0f);
    EXPECT_EQ(light.intensityOne, 1.0f);
    EXPECT_EQ(light.kind, 0u);
    EXPECT_EQ(light.count, 1u);
}

// The fallback has two separate parts. A summary with no usable light takes the default colour and
// direction, while a coloured light with a zero direction keeps its own colour and takes just the
// default direction.
TEST(LightSummary, DefaultsForNoLightABlackOneAndAZeroDirection) {
    RSPLightArray lights = {};
    setLight(lights, 0, 0, 0, 0, 10, 10, 10);
    setLight(lights, 1, 0, 0, 0, 20, 0, 0);
    setLight(lights, 2, 200, 100, 50, 0, 0, 0);
    setLight(lights, 3, 255, 255, 255, 127, 0, 0, 1);
    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        bool pointLighting;
        float color[3];
    };
    const Case cases[] = {
        {"no light", {}, false, {0.8f, 0.7f, 0.6f}},
        {"one black light", {0}, false, {0.8f, 0.7f, 0.6f}},
        {"two black lights", {0, 1}, false, {0.8f, 0.7f, 0.6f}},
        {"a zero direction", {2}, false, {200 / 255.0f, 100 / 255.0f, 50 / 255.0f}},
        {"a point light while point lighting is on", {3}, true, {0.8f, 0.7f, 0.6f}},
        {"index 8 and beyond", {8, 200}, false, {0.8f, 0.7f, 0.6f}},
    };
    // The default direction has x = 0.5 and y = 1, so its length is sqrt(0.25 + 1), about 1.118.
    // Position uses it normalised: at distance 10, x is about 4.47 and y about 8.94. The direction
    // field keeps the raw 1 for y.
    const float length = std::sqrt(1.25f);
    for (const Case& c : cases) {
        LightSummary s;
        for (uint32_t i : c.indices) s.addDirectional(lights, i, c.pointLighting);
        const SceneLight light = LightSummary::dominantLight(s, 1.0f, 10.0f);
        for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(light.color[i], c.color[i]) << c.name;
        EXPECT_FLOAT_EQ(light.position[0], 0.5f / length * 10.0f) << c.name;
        EXPECT_FLOAT_EQ(light.position[1], 1.0f / length * 10.0f) << c.name;
        EXPECT_EQ(light.direction[1], 1.0f) << c.name;
    }
    // The same point light counts when point lighting is off.
    LightSummary s;
    s.addDirectional(lights, 3, false);
    EXPECT_EQ(s.directions.size(), 1u);
}

// The two valid calls add 102 / 255 = 0.4 twice, so ambient holds a sum of 0.8, not a mean, and
// ambientCount says how many lights went into it. Index 9 must change neither.
TEST(LightSummary, AmbientAndReset) {
    RSPLightArray lights = {};
    setLight(lights, 2, 51, 102, 255, 0, 0, 0);
    LightSummary s;
    s.addAmbient(lights, 2);
    s.addAmbient(lights, 2);
    s.addAmbient(lights, 9);
    EXPECT_FLOAT_EQ(s.ambient[1], 0.8f);
    EXPECT_EQ(s.ambientCount, 2u);
    s.addDirectional(lights, 2, false);
    s.reset();
    EXPECT_TRUE(s.directions.empty());
    EXPECT_EQ(s.ambientCount, 0u);
    EXPECT_EQ(s.ambient[1], 0.0f);
}

// Records the calls a TMEMTextureSet makes. Lookups report each hash as found in slot 0, and an
// upload notes whether bytes were passed, not their content, so no pointer is kept after the call.
struct RecordingQueue : TMEMUploadQueue {
    struct Upload {
        uint64_t hash;
        bool hasBytes;
        int32_t count;
        uint32_t width, height, tlut;
        uint16_t line;
        bool decode;
    };
    std::vector<Upload> uploads;
    std::vector<uint64_t> lookups;
    bool lookupTexture(uint64_t hash, uint64_t, uint32_t& slot) override {
        lookups.push_back(hash);
        slot = 0;
        return true;
    }
    void queueGPUUploadTMEM(uint64_t hash, uint64_t, const uint8_t* bytes, int32_t byteCount, uint32_t width,
                            uint32_t height, uint32_t tlut, const TileDescriptor& tile, bool decode) override {
        uploads.push_back({hash, bytes != nullptr, byteCount, width, height, tlut, tile.line, decode});
    }
};

TEST(TMEMTextureSet, EachHashIsQueuedOnce) {
    std::vector<uint8_t> tmem(4096);
    for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 7);
    TMEMTextureSet set;
    RecordingQueue queue;
    // The third argument differs between the two calls (1, then 2) and must not enter the hash.
    // Both calls together make one upload and one lookup.
    const uint64_t a = set.registerTMEM(tmem.data(), queue, 1, 0, 4096, 32, 32, 64);
    const uint64_t b = set.registerTMEM(tmem.data(), queue, 2, 0, 4096, 32, 32, 64);
    EXPECT_EQ(a, b);
    ASSERT_EQ(queue.uploads.size(), 1u);
    EXPECT_EQ(queue.lookups, std::vector<uint64_t>{a});
    const RecordingQueue::Upload& u = queue.uploads[0];
    EXPECT_TRUE(u.hasBytes);
    EXPECT_EQ(u.count, 4096);
    EXPECT_EQ(u.width, 32u);
    EXPECT_EQ(u.tlut, 0u);
    EXPECT_EQ(u.line, 64);
    EXPECT_FALSE(u.decode);

    // The hash covers the bytes, then the offset and the count.
    uint8_t input[2048 + 4];
    // Builds the hashed message by hand: 2048 bytes of TMEM, then offset and count as 16-bit
    // values in host byte order, 2052 bytes in total. Changing this layout changes the hash a
    // texture is known by.
    std::memcpy(input, tmem.data() + 2048, 2048);
    const uint16_t offset = 2048, count = 2048;
    std::memcpy(input + 2048, &offset, 2);
    std::memcpy(input + 2050, &count, 2);
    const uint64_t palette = set.registerTMEM(tmem.data(), queue, 3, 2048, 2048, 16, 16, 32);
    EXPECT_EQ(palette, XXH3_64bits(input, sizeof(input)));

    // A hash registered directly has no TMEM bytes behind it, so the queue gets a null pointer.
    // The repeat must not add a fourth upload.
    set.registerHash(queue, 4, 8, 8, 0x1234);
    set.registerHash(queue, 5, 8, 8, 0x1234);
    ASSERT_EQ(queue.uploads.size(), 3u);
    EXPECT_FALSE(queue.uploads[2].hasBytes);
    EXPECT_EQ(queue.lookups.back(), 0x1234u);
}

TEST(TMEMTextureSet, OffsetAndLengthArePartOfTheHashAndTheRangeIsClamped) {
    std::vector<uint8_t> tmem(4096, 0xAB);
    TMEMTextureSet set;
    RecordingQueue queue;
    // Equal bytes at two offsets.
    const uint64_t first = set.registerTMEM(tmem.data(), queue, 1, 2048, 256, 16, 1, 32);
    // TMEM is filled with one value, so both ranges hold equal bytes and just the offsets, 2048
    // and 2176, can tell the hashes apart.
    const uint64_t second = set.registerTMEM(tmem.data(), queue, 1, 2048 + 128, 256, 16, 1, 32);
    EXPECT_NE(first, second);
    EXPECT_EQ(queue.uploads.size(), 2u);
    // Past the end: only the bytes inside TMEM are read (the rest would be out of bounds).
    const uint64_t clamped = set.registerTMEM(tmem.data(), queue, 1, 4000, 4096, 16, 1, 32);
    // From offset 4000 there are 4096 - 4000 = 96 bytes left. The hash takes those 96 but still
    // the requested count of 4096, not the clamped one. Offset 5000 further down has no bytes
    // left, yet registering it must still return a hash of its own.
    uint8_t input[96 + 4];
    std::memcpy(input, tmem.data() + 4000, 96);
    const uint16_t offset = 4000, count = 4096;
    std::memcpy(input + 96, &offset, 2);
    std::memcpy(input + 98, &count, 2);
    EXPECT_EQ(clamped, XXH3_64bits(input, sizeof(input)));
    const uint64_t beyond = set.registerTMEM(tmem.data(), queue, 1, 5000, 10, 16, 1, 32);
    EXPECT_NE(beyond, clamped);
}

TEST(TMEMTextureSet, WhileDumpingEachTextureOfUsableSizeIsDumpedOnce) {
    std::vector<uint8_t> tmem(4096);
    for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 3);
    std::vector<LoadOperation> history(kLoadHistorySize);
    std::vector<uint8_t> rdram(4096);
    velkor::test::TempFolder folder("tmem_dumps");
    TextureDumpView view{tmem.data(), history.data(), rdram.data(), rdram.size(), folder.path()};
    TextureHashSets dumps;
    TMEMTextureSet set;
    RecordingQueue queue;
    // Counts files whose name starts with the hash as 16 hex digits and a dot. One texture may
    // give several files, so the test compares counts before and after instead of expecting one.
    const auto dumpedFiles = [&](uint64_t hash) {
        char prefix[32];
        std::snprintf(prefix, sizeof(prefix), "%016llx.", static_cast<unsigned long long>(hash));
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) count++;
        }
        return count;
    };

    const uint64_t a = set.registerTMEM(tmem.data(), queue, 1, 0, 4096, 32, 32, 64, &dumps, &view);
    EXPECT_GT(dumpedFiles(a), 0);
    EXPECT_EQ(dumps.dumped.count(a), 1u);
    const int files = dumpedFiles(a);
    set.registerTMEM(tmem.data(), queue, 2, 0, 4096, 32, 32, 64, &dumps, &view);
    EXPECT_EQ(dumpedFiles(a), files);

    // No texels, or more than 4096 in a direction: registered, not dumped.
    const uint64_t empty = set.registerTMEM(tmem.data(), queue, 3, 0, 2048, 0, 8, 64, &dumps, &view);
    const uint64_t wide = set.registerTMEM(tmem.data(), queue, 3, 0, 1024, 4097, 1, 64, &dumps, &view);
    // The widths 0 and 4097 lie just outside the dumped range. Both textures are still uploaded,
    // which makes three uploads together with the first one.
    EXPECT_EQ(dumps.dumped.count(empty) + dumps.dumped.count(wide), 0u);
    EXPECT_EQ(queue.uploads.size(), 3u);

    // Without a dump folder nothing is dumped.
    view.dumpFolder.clear();
    const uint64_t off = set.registerTMEM(tmem.data(), queue, 4, 0, 512, 8, 8, 8, &dumps, &view);
    EXPECT_EQ(dumps.dumped.count(off), 0u);
}

} // namespace
} // namespace QELD
