// Display-script command handlers on a hand-made script.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t script_pointer = 0x8038BD80;
constexpr uint32_t pool_pointer = 0x8038BCA0;
constexpr uint32_t nesting = 0x8038BD7A;     // the node depth
constexpr uint32_t stack_depth = 0x8038BD78; // the return stack's, beside it
// Holds the address of an array of node addresses, which the selector command indexes.
constexpr uint32_t node_table = 0x8038BCAC;
constexpr uint32_t script = 0x80300000;
constexpr uint32_t pool = 0x80310000;
constexpr uint32_t built = 0x80350000; // nodes returned by the faked constructors

// Takes word-rounded sizes from a header of capacity (+0), bytes used (+4) and next free address
// (+12). A refused request returns 0 and leaves the header as it was.
void bump_take(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t header = gpr(ctx, reg::a0), n = (gpr(ctx, reg::a1) + 3) & ~3u;
    const uint32_t used = lw(rdram, header + 4);
    if (gpr(ctx, reg::a1) < 1 || used + n > lw(rdram, header)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, lw(rdram, header + 12));
    sw(rdram, header + 12, lw(rdram, header + 12) + n);
    sw(rdram, header + 4, used + n);
}
// Gives the node its kind, a 1 at +2, ring links to itself and no parent or child.
void write_header(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t node = gpr(ctx, reg::a0);
    sh(rdram, node, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(rdram, node + 2, 1);
    sw(rdram, node + 4, node);
    sw(rdram, node + 8, node);
    sw(rdram, node + 12, 0);
    sw(rdram, node + 16, 0);
}
// A fixed address that the tests can look for in the attach call; no node is written there.
void returns_built(uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, built); }
// Copies the three halves and returns the source address just past them, s + 6.
void copy_three_halves(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t d = gpr(ctx, reg::a0), s = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 6; k += 2) sh(rdram, d + k, lhu(rdram, s + k));
    set_gpr(ctx, reg::v0, s + 6);
}

// The state a command handler works on, with its callees replaced. The constructors of kinds 259
// and 298 have no fake here, so they run for real on top of the faked pool and header routines,
// and their tests can read finished nodes from the pool.
struct Interpreter {
    Fake<fn::func_80278AB8> take{bump_take};
    Fake<fn::func_8037B220> header{write_header};
    Fake<fn::func_8037CC74> attach;
    Fake<fn::func_8037B4AC> kind4{returns_built};
    Fake<fn::func_8037B530> kind11{returns_built};
    Fake<fn::func_8037B5B4> kind268{returns_built};
    // The lambda keeps a pointer to this object, so an Interpreter must stay where it was made.
    Fake<fn::func_8037BB48> kind25{[this](uint8_t* rdram, velkor_context* ctx) {
        // The short vector is read through its address at the call.
        const uint32_t v = stack_arg(rdram, ctx, 0);
        vector_seen = {lh(rdram, v), lh(rdram, v + 2), lh(rdram, v + 4)};
        set_gpr(ctx, reg::v0, built);
    }};
    Fake<fn::func_8037BC90> kind27{returns_built};
    Fake<fn::func_8037BECC> kind300{returns_built};
    Fake<fn::func_8037BDB4> kind41{returns_built};
    Fake<fn::func_8037CBC0> copy{copy_three_halves};
    std::array<int16_t, 3> vector_seen{};
    Harness h;

    // Handlers find the pool and the script through global pointers rather than arguments, so both
    // must be planted before the first run.
    Interpreter() {
        h.rdram.write_words(pool_pointer, {pool});
        h.rdram.write_words(pool, {0x200, 0, pool + 16, pool + 16});
        h.rdram.write_words(script_pointer, {script});
    }
    void run(velkor_func_t* handler) {
        // The handler moves the script pointer itself, so repeated runs execute successive
        // commands. 0x210 is the 16-byte header plus 0x200 bytes of pool.
        h.call(handler, {{script_pointer, 4}, {nesting, 2}, {pool, 0x210}});
    }
    uint32_t pointer() { return h.rdram.word(script_pointer); }
};

} // namespace

TEST(Group12_168, NodeCommandsCallTheirConstructorAttachAndAdvance) {
    struct Case {
        const char* name;
        velkor_func_t* handler;
        // The command as big-endian words: the byte at +1 is bits 16 to 23 of the first word, and
        // the half at +2 is its low half.
        std::initializer_list<uint32_t> words;
        uint32_t length;
        fn::Id constructor;
        std::array<uint32_t, 4> a; // a0 is always the pool and a1 0
        std::array<uint32_t, 3> stack;
    };
    // Operands of half size are sign extended and byte operands are not: 0xFFFE at +4 arrives as
    // 0xFFFFFFFE, while the byte 0x90 arrives as 0x90. The top byte differs from case to case but
    // has no effect, as each handler is called directly. Index 0xFFFF is -1, for which the
    // selector gets 0.
    const Case cases[] = {
        {"kind 4", func_8037D500, {0x01FF0000}, 4, fn::func_8037B4AC, {pool, 0, 0xFF, 0}, {}},
        {"kind 11", func_8037D55C, {0x02000000, 0xFFFE0040}, 8, fn::func_8037B530,
         {pool, 0, 0xFFFFFFFE, 0x40}, {}},
        {"kind 268", func_8037D5D4, {0x0300FFF0, 0x80402000}, 8, fn::func_8037B5B4,
         {pool, 0, 0xFFFFFFF0, 0}, {0x80402000, 0, 0}},
        {"kind 11, negative +6", func_8037D55C, {0x02000000, 0x0040FFC0}, 8, fn::func_8037B530,
         {pool, 0, 0x40, 0xFFFFFFC0}, {}},
        {"kind 27", func_8037DCD4, {0x04090000, 0x0E001234}, 8, fn::func_8037BC90, {pool, 0, 9, 0x0E001234}, {}},
        {"kind 27, byte above 127", func_8037DCD4, {0x04900000, 0x0E001234}, 8, fn::func_8037BC90,
         {pool, 0, 0x90, 0x0E001234}, {}},
        {"kind 300", func_8037DE94, {0x05008003, 0x80402000}, 8, fn::func_8037BECC,
         {pool, 0, 0xFFFF8003, 0x80402000}, {0, 0, 0}},
        {"kind 41, negative index", func_8037DF1C, {0x0600FFFF}, 4, fn::func_8037BDB4, {pool, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        Interpreter in;
        in.h.rdram.write_words(script, c.words);
        in.run(c.handler);
        EXPECT_EQ(in.pointer(), script + c.length) << c.name;
        const auto& log = gvda::testing::call_log();
        // Two calls in a fixed order: the constructor first, then the attach routine, which needs
        // its result.
        ASSERT_EQ(log.size(), 2u) << c.name;
        EXPECT_EQ(log[0].callee, c.constructor) << c.name;
        EXPECT_EQ(log[0].a[0], c.a[0]) << c.name;
        EXPECT_EQ(log[0].a[1], 0u) << c.name;
        EXPECT_EQ(log[0].a[2], c.a[2]) << c.name;
        // For these two constructors just the first three arguments are compared.
        if (c.constructor != fn::func_8037B4AC && c.constructor != fn::func_8037BDB4) {
            EXPECT_EQ(log[0].a[3], c.a[3]) << c.name;
        }
        // Here the callback word goes on the stack, because a3 is taken by a 0.
        if (c.constructor == fn::func_8037B5B4) {
            EXPECT_EQ(log[0].stack[0], c.stack[0]);
            EXPECT_EQ(log[0].stack[1], 0u);
        }
        if (c.constructor == fn::func_8037BECC) {
            EXPECT_EQ(log[0].stack[0], 0u);
        }
        EXPECT_EQ(log[1].callee, fn::func_8037CC74) << c.name;
        EXPECT_EQ(log[1].a[0], built) << c.name;
    }
}

TEST(Group12_168, SelectorNodeSharesTheWordOfAKind41TableEntry) {
    constexpr uint32_t table = 0x80320000, selector = 0x80321000, other = 0x80322000;
    for (uint32_t index : {0u, 1u}) {
        Interpreter in;
        in.h.rdram.write_words(node_table, {table});
        // Both entries have a non-zero word at +0x14, so the result depends on the kind alone:
        // entry 0 is of kind 41 and its word is passed on, entry 1 is of kind 40 and gives 0.
        in.h.rdram.write_words(table, {selector, other});
        in.h.rdram.plant_table<int16_t>(selector, {41});
        in.h.rdram.write_words(selector + 0x14, {0x80333333});
        in.h.rdram.plant_table<int16_t>(other, {40});
        in.h.rdram.write_words(other + 0x14, {0x80444444});
        in.h.rdram.write_words(script, {0x06000000 | index});
        in.run(func_8037DF1C);
        ASSERT_EQ(in.kind41.calls().size(), 1u);
        EXPECT_EQ(in.kind41.calls()[0].a[2], index == 0 ? 0x80333333u : 0u);
    }
}

TEST(Group12_168, ShortVectorIsCopiedToTheFrameFirst) {
    for (uint32_t byte : {0x05u, 0xF0u}) { // the byte operand is unsigned
        Interpreter in;
        // The shift binds tighter than the or, so byte 0xF0 makes the first word 0x07F08001. The
        // vector starts in its low half: 0x8001 (-32767), then 2 and 3 from the second word.
        in.h.rdram.write_words(script, {0x07008001 | byte << 16, 0x00020003, 0x0E000040});
        in.run(func_8037DB74);
        EXPECT_EQ(in.pointer(), script + 12);
        ASSERT_EQ(in.copy.calls().size(), 1u);
        // The source begins at +2, in the middle of the first word.
        EXPECT_EQ(in.copy.calls()[0].a[1], script + 2);
        const uint32_t local = in.copy.calls()[0].a[0];
        ASSERT_EQ(in.kind25.calls().size(), 1u);
        const Call& c = in.kind25.calls()[0];
        EXPECT_EQ(c.a, (std::array<uint32_t, 4>{pool, 0, byte, 0x0E000040}));
        // The constructor is given the address of the local copy, not of the script.
        EXPECT_EQ(c.stack[0], local);
        EXPECT_LT(local, gvda::testing::stack_top); // on the handler's frame
        EXPECT_EQ(in.vector_seen, (std::array<int16_t, 3>{-32767, 2, 3}));
        EXPECT_EQ(in.attach.calls()[0].a[0], built);
    }
}

TEST(Group12_168, Kind259CommandIsEightOrTwelveBytes) {
    constexpr uint32_t callback = 0x80402000;
    IndirectFake routine(callback);
    Interpreter in;
    // Three commands of 8, 12 and 12 bytes. The byte at +1 decides the length: 0 ends the command
    // after two words, 1 and 0x80 add a callback word. The third one's callback is 0.
    in.h.rdram.write_words(script, {0x08000064, 0xFFFB0007, 0x09010020, 0x00000000, callback,
                                    0x0980FFFD, 0x00010002, 0}); // any non-zero byte: 12 bytes
    in.run(func_8037D3A4);
    EXPECT_EQ(in.pointer(), script + 8);
    in.run(func_8037D3A4);
    EXPECT_EQ(in.pointer(), script + 20);
    in.run(func_8037D3A4);
    EXPECT_EQ(in.pointer(), script + 32);
    ASSERT_EQ(in.attach.calls().size(), 3u);
    // 0xFFFD is -3 as a signed half.
    EXPECT_EQ(in.h.rdram.f32(in.attach.calls()[2].a[0] + 0x1C), -3.0f); // the s16 converted with its sign
    const uint32_t first = in.attach.calls()[0].a[0], second = in.attach.calls()[1].a[0];
    EXPECT_EQ(first, pool + 16);
    // The second node follows the first by 36 bytes, the size of a kind 259 node.
    EXPECT_EQ(second, pool + 16 + 36);
    EXPECT_EQ(in.h.rdram.half(first), 259u);
    EXPECT_EQ(in.h.rdram.f32(first + 0x1C), 100.0f);
    EXPECT_EQ(in.h.rdram.half(first + 0x20), 0xFFFBu);
    EXPECT_EQ(in.h.rdram.half(first + 0x22), 7u);
    EXPECT_EQ(in.h.rdram.word(first + 0x14), 0u);
    EXPECT_EQ(in.h.rdram.f32(second + 0x1C), 32.0f);
    EXPECT_EQ(in.h.rdram.word(second + 0x14), callback);
    // Of the three nodes, just the second has a callback to run.
    ASSERT_EQ(routine.calls().size(), 1u);
    EXPECT_EQ(routine.calls()[0].a[0], 0u);
    EXPECT_EQ(routine.calls()[0].a[1], second);
    EXPECT_EQ(routine.calls()[0].a[2], pool);
}

TEST(Group12_168, Kind298CommandBuildsAFunctionNode) {
    constexpr uint32_t callback = 0x80402000;
    IndirectFake routine(callback);
    Interpreter in;
    // The half 0xFFFE is sign extended on its way to the word at +0x18.
    in.h.rdram.write_words(script, {0x0A00FFFE, callback});
    in.run(func_8037DE34);
    EXPECT_EQ(in.pointer(), script + 8);
    const uint32_t node = in.attach.calls().at(0).a[0];
    EXPECT_EQ(in.h.rdram.half(node), 298u);
    EXPECT_EQ(in.h.rdram.word(node + 0x14), callback);
    EXPECT_EQ(in.h.rdram.word(node + 0x18), 0xFFFFFFFEu);
    EXPECT_EQ(routine.calls().size(), 1u);
}

TEST(Group12_168, AFullPoolStillAdvancesAndAttachesNothing) {
    Interpreter in;
    // Capacity and use are both 0x20, so any request is refused.
    in.h.rdram.write_words(pool, {0x20, 0x20, pool + 16, pool + 0x30});
    in.h.rdram.write_words(script, {0x09010020, 0, 0x80402000});
    in.run(func_8037D3A4);
    EXPECT_EQ(in.pointer(), script + 12);
    // The handler passes the constructor's 0 on to the attach routine without a check of its own,
    // so that routine has to accept 0.
    ASSERT_EQ(in.attach.calls().size(), 1u);
    EXPECT_EQ(in.attach.calls()[0].a[0], 0u);
    EXPECT_TRUE(in.header.calls().empty());
}

TEST(Group12_168, LevelAndSkipCommands) {
    Interpreter in;
    // The return stack's depth (6) comes first and the nesting (3) second. Two runs lower the
    // nesting to 1 and must leave the 6 alone.
    in.h.rdram.plant_table<int16_t>(stack_depth, {6, 3});
    in.run(func_8037D018);
    in.run(func_8037D018);
    EXPECT_EQ(in.h.rdram.half(nesting), 1u);
    EXPECT_EQ(in.h.rdram.half(stack_depth), 6u);
    EXPECT_EQ(in.pointer(), script + 8);
    // This command does nothing but skip its own 8 bytes, from script + 8 to + 16.
    in.run(func_8037DB50);
    EXPECT_EQ(in.pointer(), script + 16);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}
