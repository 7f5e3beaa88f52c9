// Condition test of the tracked script value.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Harness;

// Checks the relations func_8037E1A0 applies between the word r at 0x8038BE24 and the argument x.
// Code 0 returns r & x itself, so 6 and 3 give 2; code 1 returns 1 when that is zero. Codes 2 to 7
// are equal, unequal, less, at most, greater and at least, compared signed.
TEST(Group17_113, RelationsOfTheTrackedValue) {
    struct Case {
        uint32_t code;
        int32_t r, x, expected;
    };
    // Only the low byte of the code counts: 0x102 acts as 2, while 0x82 matches no relation and
    // gives 0.
    const Case cases[] = {
        {0, 6, 3, 2},      {1, 6, 3, 0},     {1, 4, 3, 1},      {2, 5, 5, 1},   {0x102, 5, 5, 1},
        {2, 5, 6, 0},      {3, 5, 6, 1},     {3, 5, 5, 0},      {4, -1, 0, 1},  {4, 0, 0, 0},
        {5, 0, 0, 1},      {5, 1, 0, 0},     {6, 0, -1, 1},     {6, -1, -1, 0}, {7, -1, -1, 1},
        {7, -2, -1, 0},    {5, -1, 0, 1},    {7, 0, -1, 1},     {6, -1, 0, 0},  {8, 1, 1, 0},     {0x108, 1, 1, 0},  {0x7F, 1, 1, 0}, {0x82, 5, 5, 0},
        {0xFFFFFF00, 7, 7, 7}, // low byte 0
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(0x8038BE24, {static_cast<uint32_t>(c.r)});
        h.args({c.code, static_cast<uint32_t>(c.x)}).sets({reg::v0, reg::a0});
        h.call(func_8037E1A0);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.expected) << std::hex << c.code;
        // The result is kept at sp+4 of the routine's 8-byte frame.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(gvda::testing::stack_top - 8 + 4)), c.expected);
        EXPECT_EQ(h.ctx->gpr[reg::a0], static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c.code))));
    }
}
