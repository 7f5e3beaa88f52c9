// Screen icon rectangle and overlay dispatcher.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks two screen routines by the words they leave in emulated memory and the calls they make.
// The word at head is the address where the next display command goes; the icon routine writes
// there and moves head past its commands, so list must be stored in it first. The dispatcher reads
// a mode byte and a signed halfword argument, chooses its callees by the mode and counts the
// frames it draws.
constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t list = 0x80310000;
constexpr uint32_t mode_byte = 0x803325F0;
constexpr uint32_t argument = 0x8033B266;
constexpr uint32_t frames = 0x803325FC;

} // namespace

TEST(Group14_171, IconRectangleCommands) {
    struct Case {
        int32_t x, y;
        uint32_t rect0, rect1;
    };
    // Corners in 10.2 fixed point: (4x + 28, 4y + 28) and (4x, 4y), masked to 0xFFC.
    const Case cases[] = {
        {0, 0, 0xE401C01C, 0x00000000},
        {10, 20, 0xE404406C, 0x00028050},
        {1023, 1, 0xE4018020, 0x00FFC004},  // 4 x 1023 + 28 wraps past 0xFFC
        {-1, -2, 0xE4018014, 0x00FFCFF8},   // negative corners keep their low bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
        Harness h;
        h.rdram.write_words(head, {list});
        h.args({static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), 0x0A001234})
            .call(func_802E2E58, {{head, 4}, {list, 11 * 8}});
        // For x = 10 and y = 20 the far corner is 68 and 108, or 0x44 and 0x6C, and the near one
        // 40 and 80, or 0x28 and 0x50. The third argument goes in unchanged.
        const std::vector<uint32_t> want = {
            0xF5100000, 0x07000000, 0xE8000000, 0,          0xF5100400, 0x0008C230, 0xF2000000, 0x0001C01C,
            0xE7000000, 0,          0xFD100000, 0x0A001234, 0xE6000000, 0,          0xF3000000, 0x0703F400,
            c.rect0,    c.rect1,    0xB3000000, 0,          0xB2000000, 0x10000400,
        };
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(h.rdram.word(list + 4 * static_cast<uint32_t>(i)), want[i]) << "word " << i;
        }
        EXPECT_EQ(h.rdram.word(head), list + 88);
    }
}

TEST(Group14_171, OverlayDispatch) {
    struct Case {
        uint8_t mode;
        bool step;
        int routine; // 1, 2, 3 or 0 for none
        bool draws;
    };
    // Mode 0 runs the step alone and neither draws nor counts a frame. Mode 3 is the one tested
    // mode that skips the step, and modes past 3 still draw without a routine of their own.
    const Case cases[] = {{0, true, 0, false}, {1, true, 1, true}, {2, true, 2, true}, {3, false, 3, true}, {4, true, 0, true}, {255, true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Fake<fn::func_802E352C> step;
        Fake<fn::func_802E33B8> one;
        Fake<fn::func_802E3430> two;
        Fake<fn::func_802E34E4> three;
        Fake<fn::func_802E3214> draw;
        Harness h;
        h.rdram.write(mode_byte, {c.mode});
        h.rdram.write(argument, {0xFF, 0xFE}); // -2
        h.rdram.write_words(frames, {41});
        h.call(func_802E3654, {{frames, 4}});
        ASSERT_EQ(step.calls().size(), c.step ? 1u : 0u);
        if (c.step) {
            EXPECT_EQ(step.calls()[0].a[0], 0xFFFFFFFEu);
        }
        EXPECT_EQ(one.calls().size(), c.routine == 1 ? 1u : 0u);
        EXPECT_EQ(two.calls().size(), c.routine == 2 ? 1u : 0u);
        EXPECT_EQ(three.calls().size(), c.routine == 3 ? 1u : 0u);
        ASSERT_EQ(draw.calls().size(), c.draws ? 1u : 0u);
        if (c.draws) {
            EXPECT_EQ(draw.calls()[0].a[0], 0xFFFFFFFEu);
            // The draw must come last, after the mode's routine has run.
            EXPECT_EQ(call_log().back().callee, fn::func_802E3214);
        }
        EXPECT_EQ(h.rdram.word(frames), c.draws ? 42u : 41u);
    }
}
