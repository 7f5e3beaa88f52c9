// Node-layout script interpreter and flow commands.
#include "game_test_kit.h"
#include "layout_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::LayoutServices;

namespace {

// Drives the node-layout script handlers and their run loop, func_8037E0B4, over a planted memory
// image and checks the state block from 0x8038BCA0 afterwards. The script word points at the
// current command; a handler reads its operands there, then steps past the command or jumps, and
// the run ends once that word is zero. New nodes pass through func_8037CC74, which hangs each one
// under the entry one level up in node_stack. A call saves its return address, node depth and
// frame base on return_stack, so a sub-script comes back to the level it was called from.
constexpr uint32_t handler_table = 0x8038B810;
constexpr uint32_t root = 0x8038BCA4;
constexpr uint32_t slots = 0x8038BCAC;
constexpr uint32_t slot_count = 0x8038BCB2;
// Holds words. The gap up to node_stack is 0x40 bytes, so 16 words fit before a push would land on
// the first node entry.
constexpr uint32_t return_stack = 0x8038BCB8;
// Entry n is the node last attached at depth n. The 0x80 bytes up to stack_depth leave room for 32
// entries.
constexpr uint32_t node_stack = 0x8038BCF8;
constexpr uint32_t stack_depth = 0x8038BD78;
constexpr uint32_t node_depth = 0x8038BD7A;
// Index in return_stack just past the two words saved by the current call; a return drops whatever
// was pushed above it.
constexpr uint32_t frame_base = 0x8038BD7C;
constexpr uint32_t script = 0x8038BD80;
constexpr uint32_t state_start = 0x8038BCA0;
// 0xE4 bytes from state_start end at 0x8038BD84, directly after the script word, so one range
// covers the script state from root to script.
constexpr uint32_t state_size = 0xE4;

// The opcodes of the hand-made script (the game's own numbering lives in its table); each
// handler address reaches the host function through a scoped indirect entry.
enum Op : uint8_t { call, ret, open, store, flags, skip8, node10, node1, jump, skip16 };
// A run needs both parts: plant writes the addresses into the table in memory, and a live object
// makes those addresses callable. The object has to stay in scope until the call is over.
struct Handlers {
    static void plant(Harness& h) {
        // The position in this list is the opcode, so it must keep the order of Op: entry 6 is
        // node10 at 0x8037D48C. A test that uses jump plants that entry itself.
        h.rdram.plant_table<uint32_t>(handler_table, {0x8037CD60, 0x8037CE24, 0x8037CFC0, 0x8037D050, 0x8037D0D0,
                                                      0x8037DEF8, 0x8037D48C, 0x8037D1D0});
    }
    gvda::testing::IndirectFake entries[8] = {
        gvda::testing::IndirectFake(0x8037CD60, func_8037CD60), gvda::testing::IndirectFake(0x8037CE24, func_8037CE24),
        gvda::testing::IndirectFake(0x8037CFC0, func_8037CFC0), gvda::testing::IndirectFake(0x8037D050, func_8037D050),
        gvda::testing::IndirectFake(0x8037D0D0, func_8037D0D0), gvda::testing::IndirectFake(0x8037DEF8, func_8037DEF8),
        gvda::testing::IndirectFake(0x8037D48C, func_8037D48C), gvda::testing::IndirectFake(0x8037D1D0, func_8037D1D0),
    };
};

int16_t s16(Harness& h, uint32_t a) { return static_cast<int16_t>(h.rdram.half(a)); }
void set_s16(Harness& h, uint32_t a, int16_t v) { h.rdram.plant_table<int16_t>(a, {v}); }

// Collects the children of a node in order: +0x10 names the first child and +8 the next one, with
// the last pointing back to the first. The limit of 8 ends the walk when a damaged ring never
// returns to its first node, so the comparison fails instead of hanging.
std::vector<uint32_t> ring(Harness& h, uint32_t parent) {
    std::vector<uint32_t> out;
    const uint32_t first = h.rdram.word(parent + 0x10);
    for (uint32_t n = first; n != 0 && out.size() < 8;) {
        out.push_back(n);
        n = h.rdram.word(n + 8);
        if (n == first) {
            break;
        }
    }
    return out;
}

} // namespace

// Each reader consumes three halfwords at the cursor and leaves the address after them, cursor +
// 6, in both v0 and a1.
TEST(Group17_111, ReadersConvertCopyAndTakeDegrees) {
    Harness h;
    constexpr uint32_t cursor = 0x80240000;
    constexpr uint32_t dest = 0x80241000;
    struct Case {
        velkor_func_t* func;
        std::array<int16_t, 3> in;
        std::array<uint32_t, 3> out; // words for floats, halfwords otherwise
        bool floats;
    };
    // Degrees become 16-bit angles as degrees * 32768 / 180, cut toward zero: 90 gives 16384, 1
    // gives 182 from 182.04, and -1 gives -182. 180 gives 32768, stored as 0x8000, and 360 gives
    // 65536, which wraps to 0 in a halfword.
    const Case cases[] = {
        {func_8037CB60, {-3, 0, 32767}, {0xC0400000, 0, 0x46FFFE00}, true},
        {func_8037CBC0, {-3, 0x1234, -32768}, {0xFFFD, 0x1234, 0x8000}, false},
        {func_8037CBFC, {90, -90, 180}, {16384, 0xC000, 0x8000}, false},
        {func_8037CBFC, {360, 1, -1}, {0, 182, static_cast<uint16_t>(-182)}, false},
    };
    for (const Case& c : cases) {
        h.rdram.plant_table<int16_t>(cursor, {c.in[0], c.in[1], c.in[2]});
        h.args({dest, cursor}).sets({reg::v0, reg::a1});
        // Twelve bytes is the size of the float result; the halfword readers fill the first six of
        // them.
        h.call(c.func, {{dest, 12}});
        EXPECT_EQ(h.v0(), cursor + 6);
        EXPECT_EQ(gpr(h.ctx.get(), reg::a1), cursor + 6);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(c.floats ? h.rdram.word(dest + 4 * i) : h.rdram.half(dest + 2 * i), c.out[i]) << i;
        }
    }
}

TEST(Group17_111, AttachRecordsTheRootOnceAndFillsATypeFortyOneSlot) {
    Harness h;
    constexpr uint32_t a = 0x80220000, b = 0x80220100, c = 0x80220200, d = 0x80220300;
    for (uint32_t n : {a, b, c, d}) {
        // Type 10 in the upper half, flags 1 in the lower. The words at +4 and +8 point at the
        // node itself, so each node starts as a ring of one without children.
        h.rdram.write_words(n, {0x000A0001, n, n, 0, 0, 0});
    }
    const auto attach = [&](uint32_t n) {
        h.args({n});
        h.call(func_8037CC74, {{state_start, state_size}, {0x80220000, 0x400}});
    };
    attach(0); // nothing
    EXPECT_EQ(h.rdram.word(root), 0u);
    attach(a);
    EXPECT_EQ(h.rdram.word(root), a);
    attach(b); // a second node at depth 0 is only recorded
    EXPECT_EQ(h.rdram.word(root), a);
    EXPECT_EQ(h.rdram.word(node_stack), b);

    // At depth 1 the parent is entry 0 of node_stack. It is set back to a because attaching b
    // replaced it, and the new nodes are recorded in entry 1.
    set_s16(h, node_depth, 1);
    h.rdram.write_words(node_stack, {a});
    attach(c);
    attach(d);
    EXPECT_EQ(ring(h, a), (std::vector<uint32_t>{c, d}));
    EXPECT_EQ(h.rdram.word(node_stack + 4), d);

    // Under a type-41 parent the node goes to +0x14, a later one replacing it.
    h.rdram.write_words(b, {0x00290001, b, b, 0, 0, 0});
    h.rdram.write_words(node_stack, {b});
    attach(c);
    attach(d);
    EXPECT_EQ(h.rdram.word(b + 0x14), d);
    EXPECT_EQ(h.rdram.word(b + 0x10), 0u);

    // Below depth 0 a node is never the root, even while none is recorded.
    h.rdram.write_words(root, {0});
    h.rdram.write_words(node_stack, {a});
    attach(c);
    EXPECT_EQ(h.rdram.word(root), 0u);
}

// Runs a whole script with the real handlers and a planted pool, so node creation, levels, the
// call and the slot array are checked together.
TEST(Group17_111, ARunBuildsATreeThroughACallAndEndsAtTheOutermostReturn) {
    LayoutServices s;
    Harness h;
    Handlers handlers;
    Handlers::plant(h);
    LayoutServices::plant_pool(h.rdram, 0x400);
    // Segment 0x0E now starts at physical 0x00240000, so the script address 0x0E000100 is read at
    // 0x80240100.
    h.rdram.write_words(gvda::testing::segment_table + 4 * 0x0E, {0x00240000});
    // Main script at 0x0E000000: a type-1 node with 1 + 2 slots, a level, a call, store slot 2.
    h.rdram.write(0x80240000, {node1, 0, 0, 1, 0, 7, 0, 8, 0, 9, 0, 10, //
                               open, 0, 0, 0,                              //
                               call, 0, 0, 0, 0x0E, 0, 1, 0,               //
                               store, 0, 0, 2,                             //
                               store, 0, 0, 3,                             // past the count: ignored
                               skip8, 0, 0, 0, 0, 0, 0, 0,                 //
                               ret, 0, 0, 0});
    // Sub-script at 0x0E000100: a node, a level, a node with flags | 0x0100, return.
    h.rdram.write(0x80240100, {node10, 0, 0, 0, open, 0, 0, 0, node10, 0, 0, 0, flags, 1, 0x01, 0x00, //
                               ret, 0, 0, 0});
    // A run before this one left words at the bottom of the return stack: the run clears them.
    h.rdram.write_words(return_stack, {0x80240010, 0x00050003});
    h.args({gvda::testing::layout_pool, 0x0E000000}).sets({reg::v0});
    h.call(func_8037E0B4, {{state_start, state_size}, {gvda::testing::layout_pool, 16},
                           {gvda::testing::layout_pool_space, 0x100}});

    // The pool hands out space in order, which fixes these addresses: 36 bytes for n0 put the
    // array at +0x24, its 12 bytes put n1 at +0x30, and 20 bytes more put n2 at +0x44.
    constexpr uint32_t n0 = 0x80260000;    // type 1, 36 bytes
    constexpr uint32_t array = 0x80260024; // 3 words
    constexpr uint32_t n1 = 0x80260030;    // type 10, 20 bytes
    constexpr uint32_t n2 = 0x80260044;
    EXPECT_EQ(h.v0(), n0);
    EXPECT_EQ(h.rdram.word(root), n0);
    EXPECT_EQ(h.rdram.half(n0), 1u);
    EXPECT_EQ(h.rdram.half(n0 + 0x16), 7u);
    EXPECT_EQ(h.rdram.word(n0 + 0x20), array);
    // The command asks for 1 slot and 2 more are added. Slot index 2 is therefore the last valid
    // one, and the store to index 3 changes nothing.
    EXPECT_EQ(h.rdram.half(n0 + 0x1E), 3u);
    EXPECT_EQ(h.rdram.word(slots), array);
    EXPECT_EQ(h.rdram.half(slot_count), 3u);
    EXPECT_EQ(ring(h, n0), (std::vector<uint32_t>{n1}));
    EXPECT_EQ(ring(h, n1), (std::vector<uint32_t>{n2}));
    // Flag operation 1 ORs its value in, so the starting flags 0x0001 become 0x0101. It acts on n2
    // because that is the node recorded at the current depth, 2.
    EXPECT_EQ(h.rdram.half(n2 + 2), 0x0101u);
    EXPECT_EQ(h.rdram.word(array), 0u);
    EXPECT_EQ(h.rdram.word(array + 4), 0u);
    // Had the return left the node depth at 2, the store would have put n2 here.
    EXPECT_EQ(h.rdram.word(array + 8), n1); // the node at depth 1 after the return
    EXPECT_EQ(s16(h, stack_depth), 0);
    EXPECT_EQ(s16(h, node_depth), 0);
    EXPECT_EQ(s16(h, frame_base), 0);
    EXPECT_EQ(h.rdram.word(script), 0u);
}

// A node script never waits: a jump to itself ends the program naming the command once it has
// run 65536 times where it stands, two jumps to each other after 1048576 commands.
TEST(Group17_111, ARunThatNeverEndsEndsTheProgramNamingIt) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"a jump to itself", {jump, 0, 0, 0, 0x0E, 0, 0, 0},
         "node script: the command at 0x80240000 \\(opcode 0x08\\) of the run from 0x80240000 has run 65536 times "
         "where it stands"},
        {"two jumps to each other", {jump, 0, 0, 0, 0x0E, 0, 0, 8, jump, 0, 0, 0, 0x0E, 0, 0, 0},
         "node script: the run from 0x80240000 has not ended after 1048576 commands \\(opcode 0x08 at "
         "0x80240000\\)"},
    };
    // Two jumps that alternate never repeat a command where it stands, so the total count has to
    // stop them. As 1048576 is even, the command named is again the first of the pair.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GAME_EXIT(
            {
                LayoutServices s;
                gvda::testing::IndirectFake entry(0x8037CEE8, func_8037CEE8);
                Harness h;
                h.rdram.plant_table<uint32_t>(handler_table + 4 * jump, {0x8037CEE8});
                h.rdram.write_words(gvda::testing::segment_table + 4 * 0x0E, {0x00240000});
                h.rdram.write(0x80240000, c.bytes);
                h.args({gvda::testing::layout_pool, 0x0E000000}).call(func_8037E0B4, {{state_start, state_size}});
            },
            c.message);
    }
}

TEST(Group17_111, AnOpcodeByteOf0x80OrMoreIndexesTheTableUnsigned) {
    LayoutServices s;
    gvda::testing::IndirectFake high(0x80123450, [](uint8_t* rdram, velkor_context*) { sw(rdram, script, 0); });
    Harness h;
    // Opcode 0x90 read unsigned selects the word 0x240 bytes into the table. Read as a signed byte
    // it would be -0x70 and select a word 0x1C0 bytes before it.
    h.rdram.plant_table<uint32_t>(handler_table + 4 * 0x90, {0x80123450});
    h.rdram.write_words(gvda::testing::segment_table + 4 * 0x0E, {0x00240000});
    h.rdram.write(0x80240000, {0x90, 0, 0, 0});
    h.args({gvda::testing::layout_pool, 0x0E000000}).call(func_8037E0B4, {{state_start, state_size}});
    EXPECT_EQ(high.calls().size(), 1u);
}

TEST(Group17_111, ReturnRestoresTheNodeDepthOfTheCall) {
    LayoutServices s;
    Harness h;
    h.rdram.write_words(gvda::testing::segment_table + 4 * 0x0E, {0x00240000});
    set_s16(h, stack_depth, 4);
    set_s16(h, frame_base, 3);
    set_s16(h, node_depth, 5);
    h.rdram.write_words(script, {0x80240040});
    // The command is 8 bytes long: the opcode word, then the segment address of the sub-script.
    // The saved return address is therefore 0x80240048.
    h.rdram.write_words(0x80240040, {0, 0x0E000200});
    h.call(func_8037CD60, {{state_start, state_size}});
    EXPECT_EQ(h.rdram.word(return_stack + 16), 0x80240048u);
    // The second saved word packs the node depth into the upper half and the old frame base into
    // the lower, here 0x00050003.
    EXPECT_EQ(h.rdram.word(return_stack + 20), (5u << 16) + 3u);
    EXPECT_EQ(s16(h, stack_depth), 6);
    EXPECT_EQ(s16(h, frame_base), 6);
    EXPECT_EQ(h.rdram.word(script), 0x80240200u);

    set_s16(h, node_depth, 9); // the sub-script opened levels and pushed
    // The return starts from the frame base, 6, and not from the current depth, 8. Taking two
    // words off 6 gives 4, so the sub-script's leftover pushes are dropped.
    set_s16(h, stack_depth, 8);
    h.call(func_8037CE24, {{state_start, state_size}});
    EXPECT_EQ(s16(h, node_depth), 5);
    EXPECT_EQ(s16(h, frame_base), 3);
    EXPECT_EQ(s16(h, stack_depth), 4);
    EXPECT_EQ(h.rdram.word(script), 0x80240048u);
}

// Unlike a call, a jump that pushes saves one word, the return address, so the depth rises by 1
// and func_8037CF70 takes just that word back.
TEST(Group17_111, JumpPushesOnlyWhenAskedAndItsReturnPops) {
    LayoutServices s;
    struct Case {
        uint8_t push;
        int16_t depth_after;
    };
    // The value 2 shows that the push byte is compared with 1, not merely tested for being
    // non-zero.
    for (const Case& c : {Case{1, 3}, Case{0, 2}, Case{2, 2}}) {
        Harness h;
        h.rdram.write_words(gvda::testing::segment_table + 4 * 0x0E, {0x00240000});
        set_s16(h, stack_depth, 2);
        h.rdram.write_words(script, {0x80240040});
        h.rdram.write(0x80240040, {jump, c.push, 0, 0, 0x0E, 0, 0x03, 0});
        h.call(func_8037CEE8, {{state_start, state_size}});
        EXPECT_EQ(s16(h, stack_depth), c.depth_after);
        EXPECT_EQ(h.rdram.word(script), 0x80240300u);
        if (c.push == 1) {
            EXPECT_EQ(h.rdram.word(return_stack + 8), 0x80240048u);
            h.call(func_8037CF70, {{state_start, state_size}});
            EXPECT_EQ(s16(h, stack_depth), 2);
            EXPECT_EQ(h.rdram.word(script), 0x80240048u);
        }
    }
}

// The slot index and the count are unsigned halves: an index of 0x8000 is stored below a count
// of 0x8001 and not at a count of 0x8000.
TEST(Group17_111, StoreComparesTheIndexWithTheCountUnsigned) {
    constexpr uint32_t node = 0x80220000;
    constexpr uint32_t array = 0x80200000;
    constexpr uint32_t command = 0x80240000;
    struct Case {
        uint16_t count;
        uint16_t index;
        bool stored;
    };
    // The pair 0x8000 and 0x7FFF tells the two readings apart: signed, the count would be -32768
    // and the index 32767 would be refused.
    for (const Case& c : {Case{0x8001, 0x8000, true}, Case{0x8000, 0x8000, false}, Case{0x8000, 0x7FFF, true},
                          Case{0xFFFF, 0xFFFE, true}}) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << ", index " << c.index);
        Harness h;
        h.rdram.write_words(slots, {array});
        h.rdram.plant_table<uint16_t>(slot_count, {c.count});
        h.rdram.write_words(node_stack, {node});
        h.rdram.write_words(script, {command});
        h.rdram.write(command, {store, 0, static_cast<uint8_t>(c.index >> 8), static_cast<uint8_t>(c.index)});
        // The widest index, 0xFFFE, gives 0x80200000 + 0x3FFF8 = 0x8023FFF8, which still ends
        // below the command at 0x80240000. An index taken as signed would write before the array,
        // outside the range given to the call.
        const uint32_t slot = array + 4 * uint32_t(c.index);
        h.call(func_8037D050, {{script, 4}, {slot, 4}});
        EXPECT_EQ(h.rdram.word(slot), c.stored ? node : 0u);
        EXPECT_EQ(h.rdram.word(script), command + 4);
    }
}

TEST(Group17_111, BookkeepingCommands) {
    constexpr uint32_t n = 0x80220000;
    constexpr uint32_t command = 0x80240000;
    struct Case {
        uint8_t op;
        uint16_t value;
        uint16_t flags_after;
    };
    // Starting from 0x3333, operation 0 replaces the flags, 1 sets the bits of the value and 2
    // clears them: 0x3333 without 0x0F0F is 0x3030. Operation 3 leaves them alone, yet the script
    // still moves on by 4.
    for (const Case& c : {Case{0, 0x0F0F, 0x0F0F}, Case{1, 0x0F0F, 0x3F3F}, Case{2, 0x0F0F, 0x3030}, Case{3, 0x0F0F, 0x3333}}) {
        Harness h;
        h.rdram.write_words(n, {0x00003333});
        set_s16(h, node_depth, 2);
        h.rdram.write_words(node_stack + 8, {n});
        h.rdram.write_words(script, {command});
        h.rdram.write(command, {flags, c.op, static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value)});
        h.call(func_8037D0D0, {{state_start, state_size}, {n, 4}});
        EXPECT_EQ(h.rdram.half(n + 2), c.flags_after) << int(c.op);
        EXPECT_EQ(h.rdram.word(script), command + 4);
    }
    Harness h;
    set_s16(h, node_depth, 1);
    // Opening a level copies the current entry, number 1, into entry 2 before anything is attached
    // there, so entry 2 starts out naming the parent.
    h.rdram.write_words(node_stack, {0x11111111, 0x80220000});
    h.rdram.write_words(script, {command});
    h.call(func_8037CFC0, {{state_start, state_size}});
    EXPECT_EQ(h.rdram.word(node_stack + 8), 0x80220000u);
    EXPECT_EQ(s16(h, node_depth), 2);
    // Both handlers merely step over their command. The range allows a change to the script word
    // and nothing else.
    for (auto [func, length] : {std::pair<velkor_func_t*, uint32_t>{func_8037D4DC, 16u}, std::pair<velkor_func_t*, uint32_t>{func_8037DEF8, 8u}}) {
        h.rdram.write_words(script, {command});
        h.call(func, {{script, 4}});
        EXPECT_EQ(h.rdram.word(script), command + length);
    }
}
