// The render target's size rules and the render-target pool and framebuffer cache, without a device.
#include <gtest/gtest.h>

#include "qeld/fb/render_target_manager.h"

namespace QELD::test {
namespace {

struct ScaledSizeCase {
    uint32_t width, height;
    float scaleX, scaleY;
    uint32_t scaledWidth, scaledHeight;
    int32_t misalignX;
};

TEST(RenderTargetTest, ScaledSizeIsNeverZeroNorAboveTheLargestAndKeepsItsMisalignment) {
    // The product of size and scale is held between 1 and 16384: 10 x 0.01 would otherwise fall to
    // 0 and 1000 x 100 would reach 100000. In the last row 203 against 300 halves to 48, already a
    // multiple of 3, so no misalignment is left.
    const ScaledSizeCase cases[] = {
        {320, 240, 1.0f, 1.0f, 320, 240, 0},
        {320, 240, 2.0f, 2.0f, 640, 480, 0},
        {0, 0, 1.0f, 1.0f, 1, 1, 0},
        {10, 10, 0.01f, 0.01f, 1, 1, 0},
        {20000, 10, 1.0f, 1.0f, 16384, 10, 0},
        {1000, 1000, 100.0f, 100.0f, 16384, 16384, 0},
        // 205 against 300 at y: |205 - 300| / 2 = 47, 47 mod 3 = 2, so 1 pixel to the next multiple.
        {100, 100, 2.05f, 3.0f, 205, 300, 1},
        {100, 100, 2.03f, 3.0f, 203, 300, 0},
    };
    for (const ScaledSizeCase& c : cases) {
        const ScaledSize size = RenderTarget::computeScaledSize(c.width, c.height, {c.scaleX, c.scaleY});
        EXPECT_EQ(size.width, c.scaledWidth) << c.width << " x " << c.scaleX;
        EXPECT_EQ(size.height, c.scaledHeight) << c.height << " x " << c.scaleY;
        EXPECT_EQ(size.misalignX, c.misalignX) << c.width << " x " << c.scaleX << ", " << c.scaleY;
    }
}

TEST(RenderTargetTest, EvenWidthScaleMakesTheScaledWidthEvenAndLeavesWidthZeroAlone) {
    struct Case {
        uint32_t width;
        float scaleX, expectedX;
    };
    // An odd product moves up to the next even width and the scale is derived back from it: 5 x
    // 2.2 = 11 becomes 12, hence 12 / 5. A width of 0 allows no such quotient, so its scale comes
    // back as given.
    const Case cases[] = {{4, 1.0f, 1.0f}, {3, 1.0f, 4.0f / 3.0f}, {5, 2.2f, 12.0f / 5.0f}, {0, 1.5f, 1.5f}};
    for (const Case& c : cases) {
        const ResolutionScale scale = RenderTarget::evenWidthScale(c.width, {c.scaleX, 2.0f});
        EXPECT_FLOAT_EQ(scale.x, c.expectedX) << c.width;
        EXPECT_EQ(scale.y, 2.0f);
    }
}

TEST(RenderTargetTest, TheDownsampledCopyHoldsEveryTexelOfTheSide) {
    struct Case {
        uint32_t size, multiplier, expected;
    };
    // 853 by 2: 426 whole blocks and one of the last texel; by 4, 213 and one of one texel.
    const Case cases[] = {{853, 2, 427}, {853, 4, 214}, {480, 2, 240}, {16, 32, 1}, {0, 2, 1}, {7, 0, 7}, {7, 1, 7}};
    // The division rounds up, so a partial block at the edge still gets its texel. The result is
    // at least 1 (16 by 32, 0 by 2), and multipliers 0 and 1 leave the size alone.
    for (const Case& c : cases) {
        EXPECT_EQ(RenderTarget::downsampledSize(c.size, c.multiplier), c.expected) << c.size << " by " << c.multiplier;
    }
}

TEST(RenderTargetPoolTest, KeysTellTargetsApartAndOverridesHideThemUntilRemoved) {
    RenderTargetManager pool;
    pool.setUsesHDR(true);
    // The two keys differ in their last member alone, so a shared address is not enough to share a
    // target.
    const RenderTargetKey colour = {0x100000, 320, 2, RenderTarget::Color};
    const RenderTargetKey depth = {0x100000, 320, 2, RenderTarget::Depth};
    RenderTarget* first = pool.get(colour);
    EXPECT_EQ(pool.get(colour), first);
    EXPECT_NE(pool.get(depth), first);
    EXPECT_EQ(first->address, 0x100000u);
    EXPECT_EQ(pool.get(depth)->usage, uint32_t(RenderTarget::Depth));
    EXPECT_TRUE(first->usesHDR);
    EXPECT_TRUE(first->isEmpty());

    RenderTarget borrowed(0x100000, RenderTarget::Color, vlarn::RenderMultisampling(), false);
    pool.setOverride(colour, &borrowed);
    EXPECT_EQ(pool.get(colour), &borrowed);
    // With true as second argument the lookup goes past the override, which covers the pool's own
    // target without replacing it.
    EXPECT_EQ(pool.get(colour, true), first);
    pool.removeOverride(colour);
    EXPECT_EQ(pool.get(colour), first);
    pool.destroyAll();
    EXPECT_TRUE(pool.targets.empty());
}

TEST(RenderTargetPoolTest, ARetiredTargetComesBackWithin128FramesAndIsFreedAt128) {
    TargetFramebufferCache cache(nullptr);
    RenderTargetManager pool;
    pool.freeSpares(1000, 128, cache);
    const RenderTargetKey key = {0x200000, 320, 2, RenderTarget::Color};
    const RenderTargetKey other = {0x300000, 320, 2, RenderTarget::Color};
    RenderTarget* target = pool.get(key);
    // The revision serves as a marker: reading 42 later means the same object came back, reading 0
    // means a new one was made.
    target->textureRevision = 42;
    pool.get(other);

    // Only the target at the listed address moves from targets to spares; the one at 0x300000
    // stays in use.
    pool.retire({0x200000}, 10);
    EXPECT_EQ(pool.spares.size(), 1u);
    EXPECT_EQ(pool.targets.size(), 1u);
    // The spare's age is 137 - 10 = 127 frames, one short of the limit, so it survives and the
    // next get takes it out of spares.
    pool.freeSpares(10 + 127, 128, cache);
    ASSERT_EQ(pool.spares.size(), 1u);
    EXPECT_EQ(pool.get(key)->textureRevision, 42u);
    EXPECT_TRUE(pool.spares.empty());

    pool.retire({0x200000}, 20);
    // The entry is built over the spare's raw pointer, so freeing the spare has to drop the entry
    // as well.
    cache.get({key, {}, 0}, pool.spares.begin()->second.target.get(), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    // Here the age is 148 - 20 = 128, which reaches the limit.
    pool.freeSpares(20 + 128, 128, cache);
    EXPECT_TRUE(pool.spares.empty());
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(pool.get(key)->textureRevision, 0u);
}

TEST(RenderTargetPoolTest, TheCacheRebuildsAnEntryOverTexturesMadeAgain) {
    TargetFramebufferCache cache(nullptr);
    RenderTarget colour(0x100000, RenderTarget::Color, vlarn::RenderMultisampling(), false);
    RenderTarget depth(0x180000, RenderTarget::Depth, vlarn::RenderMultisampling(), false);
    colour.textureRevision = 1;
    depth.textureRevision = 3;
    const TargetFramebufferKey key = {{0x100000, 320, 2, 1}, {0x180000, 320, 2, 2}, 0};
    // The reference is read before the next get, since that call rebuilds the entry under the same
    // key.
    TargetFramebuffer& entry = cache.get(key, &colour, &depth);
    EXPECT_EQ(entry.colorRevision, 1u);
    EXPECT_EQ(entry.depthRevision, 3u);
    colour.textureRevision = 2;
    // No removeTarget call: the revision alone marks the entry stale.
    EXPECT_EQ(cache.get(key, &colour, &depth).colorRevision, 2u);
    EXPECT_EQ(cache.size(), 1u);
    // The entry goes when either of its targets is removed, here the depth side alone.
    cache.removeTarget(&depth);
    EXPECT_EQ(cache.size(), 0u);
}

} // namespace
} // namespace QELD::test
