// Node-layout script commands that create scene nodes.
#include "game_test_kit.h"
#include "layout_kit.h"

#include <functional>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::LayoutServices;

namespace {

// Runs one node-building script command at a time and checks the arguments its constructor gets,
// how far the script word moves and which node goes on to func_8037CC74. Builder stands in for the
// constructor: it records registers, stack words and the vectors they point at, then returns the
// fixed address built. Command plants the pool, the script word and the command bytes and stands
// in for the attach step. Both must be alive while the handler runs. The full-pool test uses no
// Builder, so that a null node passes through the handler.
constexpr uint32_t pool_global = 0x8038BCA0;
constexpr uint32_t slots = 0x8038BCAC;
constexpr uint32_t slot_count = 0x8038BCB2;
constexpr uint32_t script = 0x8038BD80;
constexpr uint32_t state_start = 0x8038BCA0;
constexpr uint32_t state_size = 0xE4;
constexpr uint32_t command = 0x80240000;
constexpr uint32_t built = 0x80270000;
// The three halfwords a translation or angle command passes for a triple that its form leaves out;
// Command fills them with 11, 12, 13 to make them recognizable.
constexpr uint32_t default_triple = 0x80385FDC;
constexpr uint32_t pool = gvda::testing::layout_pool;

// What a constructor saw: its registers, stack words and the vectors they point at.
struct Seen {
    std::array<uint32_t, 4> a{};
    std::array<uint32_t, 2> stack{};
    std::vector<int16_t> s16_at_a3, s16_at_arg5, s16_at_arg6;
    std::vector<float> f32_at_a2, f32_at_a3;
};

// Returns an empty vector when v lies outside the 8 MB from 0x80000000. An argument can be a plain
// number such as 10, and reading memory through it would be wrong; f32s applies the same limit.
std::vector<int16_t> s16s(uint8_t* rdram, uint32_t v) {
    if (v < 0x80000000u || v >= 0x80800000u) {
        return {};
    }
    return {lh(rdram, v), lh(rdram, v + 2), lh(rdram, v + 4)};
}
std::vector<float> f32s(uint8_t* rdram, uint32_t v) {
    if (v < 0x80000000u || v >= 0x80800000u) {
        return {};
    }
    return {lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)};
}

// Make one for the constructor that the command under test calls. The vectors are read during the
// call, so the tests compare what the constructor could see at that moment.
template <fn::Id id>
struct Builder {
    Seen seen;
    Fake<id> fake{[this](uint8_t* rdram, velkor_context* ctx) {
        for (int i = 0; i < 4; ++i) {
            seen.a[i] = gpr(ctx, reg::a0 + i);
        }
        const uint32_t sp = gpr(ctx, reg::sp);
        // Arguments five and six lie at sp + 16 and sp + 20, since the calling convention reserves
        // the first 16 bytes for the four register arguments.
        seen.stack = {lw(rdram, sp + 16), lw(rdram, sp + 20)};
        seen.s16_at_a3 = s16s(rdram, seen.a[3]);
        seen.s16_at_arg5 = s16s(rdram, seen.stack[0]);
        seen.s16_at_arg6 = s16s(rdram, seen.stack[1]);
        seen.f32_at_a2 = f32s(rdram, seen.a[2]);
        seen.f32_at_a3 = f32s(rdram, seen.a[3]);
        // A recognizable address lets run confirm that the constructor's result is the node handed
        // to the attach step.
        set_gpr(ctx, reg::v0, built);
    }};
};

struct Command {
    LayoutServices services;
    Fake<fn::func_8037CC74> attach;
    Harness h;
    explicit Command(std::initializer_list<uint8_t> bytes) {
        h.rdram.write_words(pool_global, {pool});
        h.rdram.write_words(script, {command});
        h.rdram.write(command, bytes);
        h.rdram.plant_table<int16_t>(default_triple, {11, 12, 13});
    }
    // Checks what these commands share: the script word moves by length and exactly one node,
    // built, is attached. The default for also lies inside the state block, so it permits nothing
    // extra; pass a range when the handler writes elsewhere.
    void run(velkor_func_t* handler, uint32_t length, gvda::testing::Range also = {state_start, 4}) {
        h.call(handler, {{state_start, state_size}, also});
        EXPECT_EQ(h.rdram.word(script), command + length);
        ASSERT_EQ(attach.calls().size(), 1u);
        EXPECT_EQ(attach.calls()[0].a[0], built);
    }
};

// The constructors checked here get the pool from pool_global first and zero as the second
// argument.
void expect_pool_call(const Seen& s) {
    EXPECT_EQ(s.a[0], pool);
    EXPECT_EQ(s.a[1], 0u);
}

} // namespace

TEST(Group17_112, SimpleCommands) {
    {
        Builder<fn::func_8037B30C> b;
        Command s({0, 0, 0, 150});
        s.run(func_8037D328, 4);
        expect_pool_call(b.seen);
        EXPECT_EQ(b.seen.a[2], 0x3FC00000u); // 150 / 100 = 1.5
    }
    {
        Builder<fn::func_8037B30C> b;
        Command s({0, 0, 0xFF, 0x6A});
        s.run(func_8037D328, 4);
        EXPECT_EQ(b.seen.a[2], 0xBFC00000u); // -150 is read signed: -1.5
    }
    {
        Builder<fn::func_8037B448> b;
        Command s({0, 0, 0, 0});
        s.run(func_8037D48C, 4);
        expect_pool_call(b.seen);
    }
    {
        Builder<fn::func_8037BDB4> b;
        Command s({0, 0, 0, 0});
        s.run(func_8037DDDC, 4);
        // The handler passes a fixed address, 4 bytes past the end of the state block, and takes
        // nothing from the command for it.
        EXPECT_EQ(b.seen.a[2], 0x8038BD88u);
    }
    {
        Builder<fn::func_8037BAD4> b;
        Command s({0, 0, 0xFF, 0xF9});
        s.run(func_8037E058, 4);
        expect_pool_call(b.seen);
        EXPECT_EQ(b.seen.a[2], 0xFFFFFFF9u); // -7
    }
    {
        Builder<fn::func_8037BD24> b;
        // The arguments go out in reverse order. x = 0x1234 and y = 0x0156 are cut to their low
        // bytes, while z keeps its full signed value, -3.
        Command s({0, 0, 0x12, 0x34, 0x01, 0x56, 0xFF, 0xFD});
        s.run(func_8037DD4C, 8);
        expect_pool_call(b.seen);
        EXPECT_EQ(b.seen.a[2], 0xFFFFFFFDu); // z
        EXPECT_EQ(b.seen.a[3], 0x56u);       // low byte of y
        EXPECT_EQ(b.seen.stack[0], 0x34u);   // low byte of x
    }
}

TEST(Group17_112, TripleCommandsWithAndWithoutTheOptionalWord) {
    struct Case {
        uint8_t params;
        std::vector<int16_t> expected;
        uint32_t small, word, length;
    };
    // Builds the opcode byte, the parameter byte, three big-endian halfwords and the word
    // 0xCAFEBABE. The word is there even when the parameter byte doesn't announce it, so a handler
    // that read it regardless would be noticed.
    const auto words = [](uint8_t params, std::array<int16_t, 3> t) {
        std::vector<uint8_t> out{0, params};
        for (int16_t v : t) {
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
            out.push_back(static_cast<uint8_t>(v));
        }
        for (uint8_t b : {0xCA, 0xFE, 0xBA, 0xBE}) {
            out.push_back(b);
        }
        return out;
    };
    // The top bit of the parameter byte says that a word follows the triple, and the low bits are
    // passed on: 0x83 gives 3, the word and length 2 + 6 + 4 = 12. With 0x00 the length is 8 and
    // the word argument is 0.
    for (const Case& c : {Case{0x00, {}, 0, 0, 8}, Case{0x83, {}, 3, 0xCAFEBABE, 12}}) {
        {
            Builder<fn::func_8037B7F8> b;
            Command s({});
            s.h.rdram.write(command, words(c.params, {1, -2, 3}));
            s.run(func_8037D8D4, c.length);
            expect_pool_call(b.seen);
            EXPECT_EQ(b.seen.a[2], c.small);
            EXPECT_EQ(b.seen.a[3], c.word);
            EXPECT_EQ(b.seen.s16_at_arg5, (std::vector<int16_t>{1, -2, 3}));
        }
        {
            Builder<fn::func_8037BBEC> b;
            Command s({});
            s.h.rdram.write(command, words(c.params, {-4, 5, 6}));
            s.run(func_8037DC10, c.length);
            EXPECT_EQ(b.seen.a[2], c.small);
            EXPECT_EQ(b.seen.a[3], c.word);
            EXPECT_EQ(b.seen.s16_at_arg5, (std::vector<int16_t>{-4, 5, 6}));
        }
        {
            Builder<fn::func_8037B89C> b;
            Command s({});
            // This command's triple is in degrees and arrives converted: 180 becomes 0x8000, which
            // reads as -32768 in a signed halfword.
            s.h.rdram.write(command, words(c.params, {90, 180, -90}));
            s.run(func_8037D998, c.length);
            EXPECT_EQ(b.seen.a[2], c.small);
            EXPECT_EQ(b.seen.a[3], c.word);
            EXPECT_EQ(b.seen.s16_at_arg5, (std::vector<int16_t>{16384, -32768, -16384}));
        }
    }
}

TEST(Group17_112, ScaleCommandPassesTheUnsignedWordOver65536) {
    struct Case {
        std::initializer_list<uint8_t> bytes;
        uint32_t scale_bits, small, word, length;
    };
    // 0x80000000 / 65536 is 32768.0; a signed reading would give a negative scale. 0x00018000 is
    // 98304, and 98304 / 65536 is 1.5.
    const Case cases[] = {
        {{0, 0x00, 0, 0, 0x80, 0, 0, 0}, 0x47000000, 0, 0, 8},                   // 32768.0
        {{0, 0x8F, 0, 0, 0x00, 0x01, 0x80, 0x00, 0x12, 0x34, 0x56, 0x78}, 0x3FC00000, 15, 0x12345678, 12}, // 1.5
    };
    for (const Case& c : cases) {
        Builder<fn::func_8037B940> b;
        Command s(c.bytes);
        s.run(func_8037DA5C, c.length);
        expect_pool_call(b.seen);
        EXPECT_EQ(b.seen.a[2], c.small);
        EXPECT_EQ(b.seen.a[3], c.word);
        EXPECT_EQ(b.seen.stack[0], c.scale_bits);
    }
}

TEST(Group17_112, TranslationAndAngleCommandForms) {
    struct Case {
        std::initializer_list<uint8_t> bytes;
        std::vector<int16_t> a, b;
        uint32_t small, word, length;
    };
    // Bits 4 to 6 of the parameter byte choose the form: 0 carries both triples, 1 the
    // translation, 2 the three angles and 3 the middle angle alone. 0xB5 is the top bit plus form
    // 3 plus 5, so its word follows at offset 4 and the length is 8. Angles are converted from
    // degrees, but the default triple is passed as it is.
    const Case cases[] = {
        {{0, 0x30, 0, 90}, {11, 12, 13}, {0, 16384, 0}, 0, 0, 4},
        {{0, 0xB5, 0, 90, 0xDE, 0xAD, 0xBE, 0xEF}, {11, 12, 13}, {0, 16384, 0}, 5, 0xDEADBEEF, 8},
        {{0, 0x00, 0, 0, 0, 1, 0, 2, 0, 3, 0, 90, 0, 180, 0xFF, 0xA6}, {1, 2, 3}, {16384, -32768, -16384}, 0, 0, 16},
        {{0, 0x10, 0, 7, 0, 8, 0xFF, 0xFF}, {7, 8, -1}, {11, 12, 13}, 0, 0, 8},
        {{0, 0x20, 0, 90, 0, 0, 0, 45}, {11, 12, 13}, {16384, 0, 8192}, 0, 0, 8},
    };
    for (const Case& c : cases) {
        Builder<fn::func_8037B744> b;
        Command s(c.bytes);
        s.run(func_8037D6F0, c.length);
        expect_pool_call(b.seen);
        EXPECT_EQ(b.seen.a[2], c.small);
        EXPECT_EQ(b.seen.a[3], c.word);
        EXPECT_EQ(b.seen.s16_at_arg5, c.a);
        EXPECT_EQ(b.seen.s16_at_arg6, c.b);
    }
    // Forms 4 to 7 set neither triple and leave the cursor at the command.
    Builder<fn::func_8037B744> b;
    Command s({0, 0x40, 0, 90});
    // Length 0 means the script word must stay put. The node is still built and attached, as run
    // checks.
    s.run(func_8037D6F0, 0);
}

TEST(Group17_112, CallbackNodeCommands) {
    {
        Builder<fn::func_8037B670> b;
        Command s({0, 0, 0xFF, 0xF9, 0, 1, 0, 2, 0, 3, 0xFF, 0xFC, 0, 5, 0xFF, 0xFA, 0x80, 0x27, 0x10, 0x00});
        // No slot count is planted: this command writes its node into slot 0 of the array without
        // needing one, unlike the store command, which compares its index with the count.
        s.h.rdram.write_words(slots, {0x80241000});
        s.run(func_8037D640, 20, {0x80241000, 4});
        expect_pool_call(b.seen);
        EXPECT_EQ(b.seen.f32_at_a2, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(b.seen.f32_at_a3, (std::vector<float>{-4, 5, -6}));
        EXPECT_EQ(b.seen.a[2] % 4, 0u); // float vectors lie on word boundaries
        EXPECT_EQ(b.seen.a[3] % 4, 0u);
        EXPECT_EQ(b.seen.stack[0], 0x80271000u);
        EXPECT_EQ(b.seen.stack[1], 0xFFFFFFF9u); // the s16 -7, widened signed
        EXPECT_EQ(s.h.rdram.word(0x80241000), built);
    }
    {
        Builder<fn::func_8037BF84> b;
        Command s({0, 0x9A, 0, 4, 0, 5, 0, 6, 0x80, 0x27, 0x20, 0x00});
        s.run(func_8037DFD4, 12);
        EXPECT_EQ(b.seen.a[2], 0u);
        EXPECT_EQ(b.seen.s16_at_a3, (std::vector<int16_t>{4, 5, 6}));
        EXPECT_EQ(b.seen.stack[0], 0x80272000u);
        // The parameter byte reaches the constructor whole, not split into a flag and a small
        // number.
        EXPECT_EQ(b.seen.stack[1], 0x9Au);
    }
}

TEST(Group17_112, TypeOneCommandAllocatesAndZeroesTheSlotArray) {
    Builder<fn::func_8037B24C> b;
    Command s({0, 0, 0, 2, 0, 10, 0, 20, 0xFF, 0xE2, 0, 40});
    LayoutServices::plant_pool(s.h.rdram, 0x100);
    // Non-zero words make the clearing visible. The fifth lies just behind the 4-word array and
    // must keep its value.
    s.h.rdram.write_words(gvda::testing::layout_pool_space, {1, 2, 3, 4, 5});
    // Called directly because run accepts one extra range, while this command also changes the
    // pool, the array and the node.
    s.h.call(func_8037D1D0, {{state_start, state_size}, {pool, 16}, {gvda::testing::layout_pool_space, 16}, {built, 0x24}});
    expect_pool_call(b.seen);
    EXPECT_EQ(b.seen.a[2], 0u);
    EXPECT_EQ(b.seen.a[3], 10u);
    EXPECT_EQ(b.seen.stack[0], 20u);
    EXPECT_EQ(b.seen.stack[1], 0xFFFFFFE2u); // -30
    ASSERT_EQ(s.services.alloc.calls().size(), 1u);
    // The constructor is replaced and takes no pool space, so the array is the single allocation
    // and starts at layout_pool_space.
    EXPECT_EQ(s.services.alloc.calls()[0].a[1], 16u); // (2 + 2) words
    EXPECT_EQ(s.h.rdram.half(slot_count), 4u);
    EXPECT_EQ(s.h.rdram.word(slots), gvda::testing::layout_pool_space);
    // The node receives the same array address and count as the global slot state, at +0x20 and
    // +0x1E.
    EXPECT_EQ(s.h.rdram.word(built + 0x20), gvda::testing::layout_pool_space);
    EXPECT_EQ(s.h.rdram.half(built + 0x1E), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.h.rdram.word(gvda::testing::layout_pool_space + 4 * i), 0u);
    }
    EXPECT_EQ(s.h.rdram.word(gvda::testing::layout_pool_space + 16), 5u);
    EXPECT_EQ(s.h.rdram.word(script), command + 12);
    ASSERT_EQ(s.attach.calls().size(), 1u);
    EXPECT_EQ(s.attach.calls()[0].a[0], built);
}

TEST(Group17_112, TypeOneCommandWithAFullPoolWritesNothingThroughNull) {
    LayoutServices services;
    Fake<fn::func_8037CC74> attach;
    Harness h;
    h.rdram.write_words(pool_global, {pool});
    h.rdram.write_words(script, {command});
    h.rdram.write(command, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    LayoutServices::plant_pool(h.rdram, 0); // no room for the node or the array
    // The range holds just the script state, so a write through the null node or the null array
    // would lie outside it. The null node still goes to the attach step, and the script still
    // moves on by 12.
    h.call(func_8037D1D0, {{state_start, state_size}});
    EXPECT_EQ(h.rdram.word(slots), 0u);
    ASSERT_EQ(attach.calls().size(), 1u);
    EXPECT_EQ(attach.calls()[0].a[0], 0u);
    EXPECT_EQ(h.rdram.word(script), command + 12);
}
