// Frame flag set: raising, closing a frame and the flags new in this frame.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Harness;

namespace {
// The word after this one, previous, holds the flags of the last closed frame, so one 8-byte range
// starting here covers both.
constexpr uint32_t raised = 0x801B9CB0;
constexpr uint32_t previous = 0x801B9CB4;

// The result is raised with the bits of previous masked out: 0xF0F0 against 0x00FF leaves 0xF000.
uint32_t new_flags(Harness& h) {
    h.sets({reg::v0}).call(func_80178200);
    return h.v0();
}
void raise(Harness& h, uint32_t bits) { h.args({bits}).call(func_80178254, {{raised, 4}}); }
void close_frame(Harness& h) { h.call(func_8017822C, {{raised, 8}}); }
} // namespace

TEST(Group11_102, AFlagRaisedInTwoFramesInARowIsNewOnlyInTheFirst) {
    Harness h;
    raise(h, 0x5);
    raise(h, 0x100);
    EXPECT_EQ(h.rdram.word(raised), 0x105u);
    EXPECT_EQ(new_flags(h), 0x105u);
    // Closing copies raised into previous and then clears raised. Of the next 0x1 and 0x2, only
    // 0x2 is new, because 0x105 already holds bit 0.
    close_frame(h);
    EXPECT_EQ(h.rdram.word(previous), 0x105u);
    EXPECT_EQ(h.rdram.word(raised), 0u);
    raise(h, 0x1);
    raise(h, 0x2);
    EXPECT_EQ(new_flags(h), 0x2u);
}

TEST(Group11_102, ReadingTheNewFlagsChangesNothing) {
    Harness h;
    h.rdram.write_words(raised, {0xF0F0, 0x00FF});
    EXPECT_EQ(new_flags(h), 0xF000u);
    EXPECT_EQ(new_flags(h), 0xF000u);
    EXPECT_EQ(h.rdram.word(raised), 0xF0F0u);
    EXPECT_EQ(h.rdram.word(previous), 0x00FFu);
}
