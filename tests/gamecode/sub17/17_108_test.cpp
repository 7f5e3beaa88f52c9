// Scene-node header initialiser and the node constructors.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// A node can be placed in two ways: memory is a block handed in as a1, while pool is an allocator
// header whose nodes come from pool_space. Keeping the two apart lets a write to the wrong one
// show.
constexpr uint32_t memory = 0x80220000;
constexpr uint32_t pool = 0x80221000;
constexpr uint32_t pool_space = 0x80222000;
constexpr uint32_t s16_a = 0x80230000; // (1, -2, 3)
constexpr uint32_t s16_b = 0x80230010; // (7, 8, -9)
constexpr uint32_t f32_a = 0x80230020; // (1.5, 2.5, 3.5)
constexpr uint32_t f32_b = 0x80230030; // (-1, -2, -4)
constexpr uint32_t routine = 0x80231000;

// The collaborators as their service entries state them.
struct Services {
    // Models the pool allocator: the size is rounded up to a multiple of 4 (21 becomes 24), an
    // exact fit is accepted, and on success the old next address is returned while next and used
    // both grow by the rounded size. A request that does not fit returns 0 and leaves the header
    // as it was.
    Fake<fn::func_80278AB8> alloc{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0);
        const int32_t size = (gpr_s(ctx, reg::a1) + 3) & ~3;
        const int32_t total = lw_s(rdram, p);
        const int32_t used = lw_s(rdram, p + 4);
        if (size > 0 && used + size <= total) {
            const uint32_t next = lw(rdram, p + 12);
            set_gpr(ctx, reg::v0, next);
            sw(rdram, p + 12, next + static_cast<uint32_t>(size));
            sw(rdram, p + 4, static_cast<uint32_t>(used + size));
        } else {
            set_gpr(ctx, reg::v0, 0);
        }
    }};
    Fake<fn::func_80378800> copy_f32{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
        }
    }};
    // Copies six bytes by halfwords, because a destination such as +0x1A in the type 24 node is
    // not word-aligned and a second whole word would spill past the triple.
    Fake<fn::func_8037893C> copy_s16{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 6; i += 2) {
            sh(rdram, gpr(ctx, reg::a0) + i, lhu(rdram, gpr(ctx, reg::a1) + i));
        }
    }};
};

void plant_sources(Harness& h) {
    h.rdram.plant_table<int16_t>(s16_a, {1, -2, 3});
    h.rdram.plant_table<int16_t>(s16_b, {7, 8, -9});
    h.rdram.plant_table<float>(f32_a, {1.5f, 2.5f, 3.5f});
    h.rdram.plant_table<float>(f32_b, {-1.0f, -2.0f, -4.0f});
}
void plant_pool(Harness& h, int32_t total, int32_t used) {
    // The header words are total, used, and pool_space twice; the allocator fake takes the next
    // address from the last one. The used count does not move that address, so the first node
    // lands at pool_space whatever used is.
    h.rdram.write_words(pool, {static_cast<uint32_t>(total), static_cast<uint32_t>(used), pool_space, pool_space});
}

// Here type is the halfword expected at +0 and size the byte count asked of the allocator. The
// sizes in the table are all multiples of 4, so rounding leaves them as they are and used must
// grow by exactly size.
struct Constructor {
    const char* name;
    velkor_func_t* func;
    uint16_t type;
    uint32_t size;
};
const Constructor constructors[] = {
    {"type 1", func_8037B24C, 1, 36},      {"type 2", func_8037B30C, 2, 24},
    {"type 4", func_8037B4AC, 4, 84},      {"type 10", func_8037B448, 10, 20},
    {"type 11", func_8037B530, 11, 24},    {"type 21", func_8037B744, 21, 36},
    {"type 23", func_8037B89C, 23, 32},    {"type 24", func_8037B9E0, 24, 96},
    {"type 25", func_8037BB48, 25, 32},    {"type 27", func_8037BC90, 27, 24},
    {"type 41", func_8037BDB4, 41, 24},    {"type 268", func_8037B5B4, 268, 32},
    {"type 276", func_8037B670, 276, 60},  {"type 300", func_8037BECC, 300, 32},
    {"type 302", func_8037BF84, 302, 40},
};

struct FieldValue {
    uint32_t offset;
    int width;
    uint32_t value;
};
// A width other than 1 or 2 is read as a word.
uint32_t field(Harness& h, uint32_t n, const FieldValue& f) {
    return f.width == 1 ? h.rdram.byte(n + f.offset) : f.width == 2 ? h.rdram.half(n + f.offset) : h.rdram.word(n + f.offset);
}

} // namespace

TEST(Group17_108, HeaderMakesALoneNode) {
    Harness h;
    // Non-zero filler shows that the header's zeros are really written.
    h.rdram.write_words(memory, {0xFFFFFFFF, 1, 2, 3, 4});
    // Only the low half of a1 is the type: 0xABCD0018 stores 0x18. The node starts with flag bit 0
    // set, links to itself at +4 and +8, and has no parent (+0x0C) or first child (+0x10).
    h.args({memory, 0xABCD0018});
    h.call(func_8037B220, {{memory, 20}});
    EXPECT_EQ(h.rdram.half(memory), 0x18u);
    EXPECT_EQ(h.rdram.half(memory + 2), 1u);
    EXPECT_EQ(h.rdram.word(memory + 4), memory);
    EXPECT_EQ(h.rdram.word(memory + 8), memory);
    EXPECT_EQ(h.rdram.word(memory + 12), 0u);
    EXPECT_EQ(h.rdram.word(memory + 16), 0u);
}

TEST(Group17_108, EveryConstructorAllocatesItsSizeFromAGivenPoolAndIgnoresA1) {
    for (const Constructor& c : constructors) {
        Services s;
        Harness h;
        plant_pool(h, 1000, 8);
        // a1 points at memory although a pool is given; the pool must win, and the marker written
        // to memory must survive.
        h.args({pool, memory, 0, 0}).stack_args({0, 0, 0}).sets({reg::v0});
        h.rdram.write_words(memory, {0x11111111});
        // With null vector arguments the copies are faked; the callback word is 0.
        Fake<fn::func_80378800> no_f32;
        Fake<fn::func_8037893C> no_s16;
        // Besides the pool header, only the node's own bytes may change, so a store past the
        // requested size fails.
        h.call(c.func, {{pool, 16}, {pool_space, c.size}});
        EXPECT_EQ(h.v0(), pool_space) << c.name;
        ASSERT_EQ(s.alloc.calls().size(), 1u) << c.name;
        EXPECT_EQ(s.alloc.calls()[0].a[0], pool);
        EXPECT_EQ(s.alloc.calls()[0].a[1], c.size) << c.name;
        EXPECT_EQ(h.rdram.word(pool + 4), 8 + c.size);
        EXPECT_EQ(h.rdram.half(pool_space), c.type) << c.name;
        EXPECT_EQ(h.rdram.word(pool_space + 4), pool_space);
        EXPECT_EQ(h.rdram.word(pool_space + 8), pool_space);
        EXPECT_EQ(h.rdram.word(pool_space + 12), 0u);
        EXPECT_EQ(h.rdram.word(pool_space + 16), 0u);
        EXPECT_EQ(h.rdram.word(memory), 0x11111111u) << c.name;
    }
}

TEST(Group17_108, APoolWithoutRoomGivesZeroAndWritesNothing) {
    for (const Constructor& c : constructors) {
        Services s;
        Harness h;
        // Leaves size - 4 bytes free, one word too few. For size 36, used is 68, and 68 + 36 = 104
        // exceeds the total of 100.
        plant_pool(h, 100, 100 - static_cast<int32_t>(c.size) + 4);
        // Real vector addresses are passed on the stack, so a constructor that carried on after
        // the failed allocation would show up as a recorded copy.
        h.args({pool, memory, 1, 1}).stack_args({s16_a, s16_a, s16_a}).sets({reg::v0});
        h.call(c.func); // nothing outside the stack may change
        EXPECT_EQ(h.v0(), 0u) << c.name;
        EXPECT_TRUE(s.copy_f32.calls().empty() && s.copy_s16.calls().empty()) << c.name;
    }
}

TEST(Group17_108, KindSpecificFieldsFollowTheArguments) {
    // The stack vector holds the arguments from the fifth on. The fields are the offsets, widths
    // and values that the case checks, not the whole node.
    struct Case {
        velkor_func_t* func;
        uint32_t a2, a3;
        std::vector<uint32_t> stack;
        std::vector<FieldValue> fields;
    };
    // Several arguments carry excess high bits to show the narrowing. Type 1 keeps 0x34 of 0x1234
    // as a byte and 0x8001 of 0xFFFF8001 as a halfword; type 21 puts the low byte of 0x1AB above
    // flag 1, giving 0xAB01; type 300 stores the low half of 0x12345678 twice. Type 4 gains bit 3
    // only when the low half of a2 is non-zero. In type 24, the fields from +0x38 have the layout
    // of the animation state in 17_110_test.cpp, with a starting step of 0x10000, one whole frame.
    const Case cases[] = {
        {func_8037B24C, 0x1234, 0xFFFF8001, {0x00010005, 0xFFFFFFFA, 0x7FFF}, {{0x02, 2, 1}, {0x14, 1, 0x34}, {0x15, 1, 0}, {0x16, 2, 0x8001}, {0x18, 2, 5}, {0x1A, 2, 0xFFFA}, {0x1C, 2, 0x7FFF}, {0x1E, 2, 0}, {0x20, 4, 0}}},
        {func_8037B30C, 0xCAFEF00D, 0, {}, {{0x02, 2, 1}, {0x14, 4, 0xCAFEF00D}}},
        {func_8037B4AC, 0x10000, 0, {}, {{0x02, 2, 1}}}, // low half 0: no bit 3
        {func_8037B4AC, 0x2, 0, {}, {{0x02, 2, 9}}},
        {func_8037B530, 0x00050006, 0xFFFFFFFF, {}, {{0x14, 2, 6}, {0x16, 2, 0xFFFF}}},
        {func_8037B744, 0x1AB, 0x80400000, {s16_a, s16_b}, {{0x02, 2, 0xAB01}, {0x14, 4, 0x80400000}, {0x18, 2, 1}, {0x1A, 2, 0xFFFE}, {0x1C, 2, 3}, {0x1E, 2, 7}, {0x20, 2, 8}, {0x22, 2, 0xFFF7}}},
        {func_8037B89C, 0x07, 0x1234, {s16_b}, {{0x02, 2, 0x0701}, {0x14, 4, 0x1234}, {0x18, 2, 7}, {0x1A, 2, 8}, {0x1C, 2, 0xFFF7}}},
        {func_8037BB48, 0xFF, 0x5678, {s16_a}, {{0x02, 2, 0xFF01}, {0x14, 4, 0x5678}, {0x18, 2, 1}, {0x1C, 2, 3}}},
        {func_8037B9E0, 0x9ABC, f32_a, {s16_b, f32_b}, {{0x02, 2, 0x21}, {0x14, 4, 0x9ABC}, {0x1A, 2, 7}, {0x1C, 2, 8}, {0x1E, 2, 0xFFF7}, {0x20, 4, 0x3FC00000}, {0x24, 4, 0x40200000}, {0x28, 4, 0x40600000}, {0x2C, 4, 0xBF800000}, {0x30, 4, 0xC0000000}, {0x34, 4, 0xC0800000}, {0x38, 2, 0}, {0x3C, 4, 0}, {0x40, 2, 0}, {0x42, 2, 0}, {0x44, 4, 0}, {0x48, 4, 0x10000}, {0x50, 4, 0}}},
        {func_8037BC90, 0x3C, 0x77, {}, {{0x02, 2, 0x3C01}, {0x14, 4, 0x77}}},
        {func_8037BDB4, 0x80251000, 0, {}, {{0x14, 4, 0x80251000}}},
        {func_8037B5B4, 0x11, 0x22, {0, 0x33}, {{0x1C, 2, 0x11}, {0x1E, 2, 0x22}, {0x14, 4, 0}, {0x18, 4, 0x33}}},
        {func_8037B670, f32_b, f32_a, {0, 0x44}, {{0x1C, 4, 0xBF800000}, {0x24, 4, 0xC0800000}, {0x28, 4, 0x3FC00000}, {0x30, 4, 0x40600000}, {0x14, 4, 0}, {0x18, 4, 0x44}, {0x38, 2, 0}, {0x3A, 2, 0}}},
        {func_8037BECC, 0x12345678, 0, {0x55}, {{0x1C, 4, 0x56785678}, {0x14, 4, 0}, {0x18, 4, 0x55}}},
        {func_8037BF84, 0xDEAD, s16_a, {0, 0x66}, {{0x1C, 4, 0xDEAD}, {0x20, 2, 1}, {0x22, 2, 0xFFFE}, {0x24, 2, 3}, {0x14, 4, 0}, {0x18, 4, 0x66}}},
    };
    for (const Case& c : cases) {
        Services s;
        Harness h;
        plant_sources(h);
        // Filling with 0xEE makes an expected 0 prove a store instead of untouched memory.
        h.rdram.write(memory, std::vector<uint8_t>(96, 0xEE));
        // A null pool selects the block in a1, and the allocator must not be called.
        h.args({0, memory, c.a2, c.a3}).sets({reg::v0});
        if (!c.stack.empty()) {
            h.stack_args({c.stack.size() > 0 ? c.stack[0] : 0, c.stack.size() > 1 ? c.stack[1] : 0,
                          c.stack.size() > 2 ? c.stack[2] : 0});
        }
        // The largest node is 96 bytes, so one range serves every case.
        h.call(c.func, {{memory, 96}});
        EXPECT_EQ(h.v0(), memory);
        EXPECT_TRUE(s.alloc.calls().empty());
        for (const FieldValue& f : c.fields) {
            EXPECT_EQ(field(h, memory, f), f.value) << "type " << h.rdram.half(memory) << " +0x" << std::hex << f.offset;
        }
        EXPECT_EQ(h.rdram.word(memory + 4), memory);
        EXPECT_EQ(h.rdram.word(memory + 12), 0u);
    }
}

TEST(Group17_108, CallbacksGetTheNodeAndThePool) {
    struct Case {
        velkor_func_t* func;
        uint32_t a2, a3;
        std::array<uint32_t, 3> stack;
    };
    // func_8037BECC takes its routine in a3 and the routine's word as the first stack argument;
    // the other three take the routine first on the stack and the word second. Either way they end
    // up at +0x14 and +0x18.
    const Case cases[] = {
        {func_8037B5B4, 1, 2, {routine, 0x99, 0}},
        {func_8037B670, f32_a, f32_b, {routine, 0x99, 0}},
        {func_8037BECC, 3, routine, {0x99, 0, 0}},
        {func_8037BF84, 4, s16_a, {routine, 0x99, 0}},
    };
    for (const Case& c : cases) {
        Services s;
        // The callback runs on the finished node; what it leaves in v0 is not the result.
        uint32_t seen_word = 0, seen_kind = 0;
        IndirectFake callback(routine, [&](uint8_t* rdram, velkor_context* ctx) {
            // Reading the node from inside the callback proves that its word and type were stored
            // before the call.
            seen_word = lw(rdram, gpr(ctx, reg::a1) + 0x18);
            seen_kind = lhu(rdram, gpr(ctx, reg::a1));
            set_gpr(ctx, reg::v0, 0x80777770);
        });
        Harness h;
        plant_sources(h);
        plant_pool(h, 1000, 0);
        h.args({pool, 0, c.a2, c.a3}).stack_args({c.stack[0], c.stack[1], c.stack[2]}).sets({reg::v0});
        // The largest of these four nodes is 60 bytes, so 64 covers them.
        h.call(c.func, {{pool, 16}, {pool_space, 64}});
        ASSERT_EQ(callback.calls().size(), 1u);
        // The callback receives 0, the node and the pool, in that order.
        EXPECT_EQ(callback.calls()[0].a[0], 0u);
        EXPECT_EQ(callback.calls()[0].a[1], pool_space);
        EXPECT_EQ(callback.calls()[0].a[2], pool);
        EXPECT_EQ(h.v0(), pool_space); // the callback's registers do not change the result
        EXPECT_EQ(seen_word, 0x99u);
        EXPECT_EQ(seen_kind, h.rdram.half(pool_space));
        EXPECT_EQ(h.rdram.word(pool_space + 0x14), routine);
        EXPECT_EQ(h.rdram.word(pool_space + 0x18), 0x99u);
    }
}
