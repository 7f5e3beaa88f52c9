// Scene-graph walk and interpolation tags.
#include "patch_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;
using gvda::testing::SymbolFake;
using gvda::testing::ref_chain3;
using gvda::testing::ref_mix;
using gvda::testing::words;

namespace {

// The tests plant and read the walk's own state here. Between last_camera at 0x80812D5C and
// last_frame at 0x80812D78 lie the remembered camera position (three floats at 0x80812D60) and
// focus (three floats at 0x80812D6C), so all of it ends before 0x80812D7C.
constexpr uint32_t walked = 0x80812D50;
constexpr uint32_t projection_node = 0x80812D54;
constexpr uint32_t epoch = 0x80812D58;
constexpr uint32_t last_camera = 0x80812D5C;
constexpr uint32_t last_frame = 0x80812D78;
constexpr uint32_t master_list = 0x8032DEF4;
constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t dl_head = 0x8033B06C;
// A signed halfword, which is why the tests plant it in the upper half of a word: 0x00020000 means
// depth 2. It indexes both transform stacks.
constexpr uint32_t depth = 0x8033BAE0;
// One word per depth, the address of the fixed-point transform in use there; at depth 2 the entry
// is at fixed_table + 8.
constexpr uint32_t fixed_table = 0x8033C2E8;
// Float transforms are stored in place, 64 bytes per depth, so depth 3 is at float_stack + 3 * 64.
constexpr uint32_t float_stack = 0x8033BAE8;
constexpr uint32_t list = 0x80500000;
// Objects in the pool are 0x260 bytes apart. The index (object - pool) / 0x260 selects an object's
// slot in the per-object tables used below.
constexpr uint32_t pool = 0x8033D488;

// Lays out a node header: type and flags share the word at +0x00, next is at +0x08, parent at
// +0x0C and the first child at +0x10. Siblings form a ring, so a lone node must name itself as
// next. Flag bit 0 marks a node active, and the high byte of the flags is its layer.
void node(Harness& h, uint32_t at, uint16_t type, uint16_t flags, uint32_t next, uint32_t parent = 0, uint32_t child = 0) {
    h.rdram.write_words(at, {uint32_t{type} << 16 | flags, 0, next, parent, child});
}

} // namespace

// Three siblings in a ring show the order of handling, the end on returning to the first node, and
// the two ways a node reaches func_8027DE68: an unknown type, or flag bit 1, which wins over a
// known type.
TEST(Group10_102, WalkFollowsTheRingAndRestoresTheWalkedNode) {
    Harness h;
    constexpr uint32_t a = 0x80401000, b = 0x80401100, c = 0x80401200;
    node(h, a, 0x15, 1, b);
    node(h, b, 0x999, 1, c);
    node(h, c, 0x16, 3, a); // draw children only
    // A value that is none of the three nodes, so the last check tells restoring the old word
    // apart from clearing it or leaving the last node in it.
    h.rdram.write_words(walked, {0x80409999});
    std::vector<uint32_t> seen_walked;
    // walked has to be sampled inside the handlers, because the old value is back by the time the
    // walk returns.
    auto remember = [&](uint8_t* rdram, velkor_context*) { seen_walked.push_back(lw(rdram, walked)); };
    Fake<fn::func_8027C114> t15(remember);
    Fake<fn::func_8027DE68> other(remember);
    h.args({a}).call(func_8027DEA8);
    ASSERT_EQ(call_log().size(), 3u);
    EXPECT_EQ(call_log()[0].callee, fn::func_8027C114);
    EXPECT_EQ(call_log()[1].callee, fn::func_8027DE68); // unknown type
    EXPECT_EQ(call_log()[1].a[0], b);
    EXPECT_EQ(call_log()[2].callee, fn::func_8027DE68); // flags bit 1
    EXPECT_EQ(call_log()[2].a[0], c);
    EXPECT_EQ(seen_walked, (std::vector<uint32_t>{a, b, c}));
    EXPECT_EQ(h.rdram.word(walked), 0x80409999u);
}

// Both siblings are active and linked to each other, so a single call can only come from the
// parent's type 0x10C stopping the walk after the node it was given.
TEST(Group10_102, WalkUnderATypeTenCNodeHandlesOnlyTheFirst) {
    Harness h;
    constexpr uint32_t parent = 0x80401000, a = 0x80401100, b = 0x80401200;
    node(h, parent, 0x10C, 1, parent);
    node(h, a, 0x17, 1, b, parent);
    node(h, b, 0x17, 1, a, parent);
    Fake<fn::func_8027C35C> t17;
    h.args({a}).call(func_8027DEA8);
    ASSERT_EQ(t17.calls().size(), 1u);
    EXPECT_EQ(t17.calls()[0].a[0], a);
}

// Runs each type alone in a ring of one and checks which handler gets the node. Type 0x03 has the
// same handler as an unknown type.
TEST(Group10_102, WalkDispatchesEveryKnownType) {
    struct Case {
        uint16_t type;
        fn::Id handler;
    };
    const Case cases[] = {
        {0x0B, fn::func_8027BDF0},  {0x15, fn::func_8027C114}, {0x16, fn::func_8027C238}, {0x17, fn::func_8027C35C},
        {0x19, fn::func_8027CA70},  {0x1A, fn::func_8027C594}, {0x1B, fn::func_8027C73C}, {0x1C, fn::func_8027C474},
        {0x28, fn::func_8027D0B8},  {0x29, fn::func_8027DA10}, {0x103, fn::func_8027BC74}, {0x10C, fn::func_8027BE84},
        {0x114, fn::func_8027BF58}, {0x12A, fn::func_8027C7A4}, {0x12C, fn::func_8027C858}, {0x12E, fn::func_8027DA84},
        {0x02, fn::func_8027BA98},  {0x03, fn::func_8027DE68},
    };
    // All handlers are faked at once, so a wrong dispatch appears in the log under the id of the
    // handler that was really called.
    Fake<fn::func_8027BDF0> f0;
    Fake<fn::func_8027C114> f1;
    Fake<fn::func_8027C238> f2;
    Fake<fn::func_8027C35C> f3;
    Fake<fn::func_8027CA70> f4;
    Fake<fn::func_8027C594> f5;
    Fake<fn::func_8027C73C> f6;
    Fake<fn::func_8027C474> f7;
    Fake<fn::func_8027D0B8> f8;
    Fake<fn::func_8027DA10> f9;
    Fake<fn::func_8027BC74> f10;
    Fake<fn::func_8027BE84> f11;
    Fake<fn::func_8027BF58> f12;
    Fake<fn::func_8027C7A4> f13;
    Fake<fn::func_8027C858> f14;
    Fake<fn::func_8027DA84> f15;
    Fake<fn::func_8027BA98> f16;
    Fake<fn::func_8027DE68> f17;
    for (const Case& c : cases) {
        // Each case has its own Harness; the check for exactly one logged call depends on the log
        // starting empty for every case.
        Harness h;
        constexpr uint32_t n = 0x80401000;
        node(h, n, c.type, 1, n);
        h.args({n}).call(func_8027DEA8);
        ASSERT_EQ(call_log().size(), 1u) << std::hex << c.type;
        EXPECT_EQ(call_log()[0].callee, c.handler) << std::hex << c.type;
        EXPECT_EQ(call_log()[0].a[0], n);
    }
    // An inactive node of another type than 0x18 is skipped.
    Harness h;
    node(h, 0x80401000, 0x15, 0, 0x80401000);
    h.args({0x80401000}).call(func_8027DEA8);
    EXPECT_TRUE(call_log().empty());
}

// The node is remembered in projection_node only when master_list is nonzero, but its handler runs
// in both cases. With no list filling, the word stays 0.
TEST(Group10_102, TypeTwoNodeCarriesTheProjectionOnlyWhileAMasterListFills) {
    for (const uint32_t filling : {0x80402000u, 0u}) {
        Harness h;
        constexpr uint32_t n = 0x80401000;
        node(h, n, 0x02, 1, n);
        h.rdram.write_words(master_list, {filling});
        Fake<fn::func_8027BA98> handler;
        h.args({n}).call(func_8027DEA8, {{projection_node, 4}});
        EXPECT_EQ(h.rdram.word(projection_node), filling != 0 ? n : 0u);
        EXPECT_EQ(handler.calls().size(), 1u);
    }
}

// An active type 0x18 node in the pool has its position compared with the last sample, and a jump
// of more than 500 units raises its teleport counter. That counter goes into the identifiers made
// by func_8027B904, so a teleported object gets new ones.
TEST(Group10_102, ObjectNodesAreSampledAndTeleportsCounted) {
    struct Case {
        float moved;
        uint8_t before, teleports;
    };
    // Index 5 is used so that each table's stride shows in the addresses.
    constexpr uint32_t object = pool + 5 * 0x260;
    // The three tables have strides of 1, 4 and 12 bytes: counter byte 5, frame word 5 * 4 = 20
    // and last position 5 * 12 = 60.
    constexpr uint32_t counter = 0x80876E1C + 5, frame_word = 0x80876F0C + 20, last = 0x808772CC + 60;
    // 500 units exactly is no teleport; the counter byte wraps.
    for (const Case c : {Case{499.0f, 7, 7}, Case{500.0f, 7, 7}, Case{501.0f, 7, 8}, Case{501.0f, 255, 0}}) {
        Harness h;
        node(h, object, 0x18, 1, object);
        h.rdram.write(counter, {c.before});
        // Only z differs from the last sample, so the distance equals c.moved exactly: from -20 to
        // -20 + 501 = 481 is 501 units.
        h.rdram.write_f32(object + 0x20, 100.0f);
        h.rdram.write_f32(object + 0x24, 50.0f);
        h.rdram.write_f32(object + 0x28, -20.0f + c.moved);
        h.rdram.write_f32(last, 100.0f);
        h.rdram.write_f32(last + 4, 50.0f);
        h.rdram.write_f32(last + 8, -20.0f);
        h.rdram.write_words(frame_counter, {9});
        // The fake really copies the three words from a1 to a0, since the test reads the
        // remembered position afterwards. The distance has to be taken before this call, which
        // overwrites the old position.
        Fake<fn::func_80378800> copy([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 12; i += 4) {
                sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
            }
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
        });
        Fake<fn::func_8027D6FC> draw;
        Fake<fn::draw_distance_coins> coins;
        h.args({object}).call(func_8027DEA8, {{counter, 1}, {frame_word, 4}, {last, 12}});
        EXPECT_EQ(h.rdram.byte(counter), c.teleports) << c.moved;
        EXPECT_EQ(h.rdram.word(frame_word), 9u);
        EXPECT_EQ(h.rdram.f32(last + 8), -20.0f + c.moved);
        // The sample comes first, then the drawing, then the coins. An active node does not go
        // through func_80801000.
        ASSERT_EQ(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].callee, fn::func_80378800);
        EXPECT_EQ(call_log()[0].a[0], last);
        EXPECT_EQ(call_log()[0].a[1], object + 0x20);
        EXPECT_EQ(call_log()[1].callee, fn::func_8027D6FC);
        EXPECT_EQ(call_log()[2].callee, fn::draw_distance_coins);

        // A second walk in the same frame takes no new sample.
        h.rdram.write_f32(object + 0x28, 5000.0f);
        h.args({object}).call(func_8027DEA8, {{counter, 1}});
        EXPECT_EQ(h.rdram.byte(counter), c.teleports);
        EXPECT_EQ(copy.calls().size(), 1u);
    }
}

// For an inactive type 0x18 node func_80801000 decides: nonzero draws the node and then calls
// func_80801278, zero skips both. The coins are drawn either way.
TEST(Group10_102, InactiveObjectNodeIsDrawnAtExtendedDistanceOrOnlyItsCoins) {
    for (const uint32_t decision : {1u, 0u}) {
        Harness h;
        constexpr uint32_t object = 0x80401000; // outside the pool: no sample
        node(h, object, 0x18, 0, object);
        h.rdram.write_words(object + 0x50, {0x80123456});
        Fake<fn::func_80801000> decide(SymbolFake::returns(decision));
        Fake<fn::func_8027D6FC> draw;
        Fake<fn::func_80801278> restore;
        Fake<fn::draw_distance_coins> coins;
        h.args({object}).call(func_8027DEA8, {{object + 0x50, 4}});
        // The log is reduced to callee ids so that the whole order is compared at once; each call
        // must also receive the object as its first argument.
        std::vector<fn::Id> order;
        for (const Call& c : call_log()) {
            order.push_back(c.callee);
            EXPECT_EQ(c.a[0], object);
        }
        if (decision != 0) {
            EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_80801000, fn::func_8027D6FC, fn::func_80801278,
                                                  fn::draw_distance_coins}));
        } else {
            EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_80801000, fn::draw_distance_coins}));
        }
        // The word at +0x50 is cleared on both paths, even when the object itself is not drawn.
        EXPECT_EQ(h.rdram.word(object + 0x50), 0u);
    }
}

// func_8027BA00 clears the layers, publishes the node in master_list, walks the children, emits
// the result and then resets master_list and projection_node. The fakes for the walk and the
// emission let each phase be observed separately.
TEST(Group10_102, MasterListNodeFillsItsLayersThenEmitsThem) {
    Harness h;
    constexpr uint32_t master = 0x80401000, child = 0x80401100;
    node(h, master, 0x04, 1, master, 0, child);
    // Eight layer heads at +0x14 are followed by eight tails at +0x34. Filling all 16 words with
    // nonzero values makes the clearing visible.
    for (uint32_t i = 0; i < 16; ++i) {
        h.rdram.write_words(master + 0x14 + 4 * i, {0x80AAAA00 + i});
    }
    h.rdram.write_words(projection_node, {0x80777777});
    // The starting values differ from the expected ones, so a walk that never runs fails the
    // checks.
    uint32_t master_during_walk = 0, projection_during_walk = 1, head_during_walk = 1;
    Fake<fn::func_8027DEA8> walk([&](uint8_t* rdram, velkor_context*) {
        master_during_walk = lw(rdram, master_list);
        projection_during_walk = lw(rdram, projection_node);
        // Head and tail of layer 7, the last one, are combined with OR: the result is 0 only if
        // both were cleared before the children are walked.
        head_during_walk = lw(rdram, master + 0x14 + 4 * 7) | lw(rdram, master + 0x34 + 4 * 7);
    });
    Fake<fn::func_8027B6C0> emit;
    h.args({master}).call(func_8027BA00, {{master + 0x14, 64}, {projection_node, 4}});
    EXPECT_EQ(walk.calls()[0].a[0], child);
    EXPECT_EQ(emit.calls()[0].a[0], master);
    EXPECT_EQ(master_during_walk, master);
    EXPECT_EQ(projection_during_walk, 0u);
    EXPECT_EQ(head_during_walk, 0u);
    EXPECT_EQ(h.rdram.word(master_list), 0u);
    EXPECT_EQ(h.rdram.word(projection_node), 0u);

    // While another master list fills, or without a child, nothing happens.
    h.rdram.write_words(master_list, {0x80405000});
    h.args({master}).call(func_8027BA00);
    node(h, master, 0x04, 1, master, 0, 0);
    h.rdram.write_words(master_list, {0});
    h.args({master}).call(func_8027BA00);
    EXPECT_EQ(walk.calls().size(), 1u);
}

// The child is walked when lower <= d / option < upper, with the division truncating toward zero;
// option 0 makes the distance count as 0. With option 4, z = -11999 gives 2999, which is inside 0
// to 3000, while -12003 gives 3000 and is outside.
TEST(Group10_102, LevelOfDetailScalesTheDistanceByTheOption) {
    struct Case {
        uint32_t option;
        int16_t z;        // halfword +0x1C of the fixed-point transform; d = -z
        int16_t lower, upper;
        bool shown;
    };
    const Case cases[] = {
        {0, -5000, 0, 1, true},       // always the nearest level
        {0, -5000, 1, 3000, false},
        {1, -2999, 0, 3000, true},
        {1, -3000, 0, 3000, false},   // upper bound excluded
        {4, -11999, 0, 3000, true},   // 11999 / 4 = 2999
        {4, -12000, 3000, 6000, true},
        {4, -12003, 0, 3000, false},  // 3000
        {4, 403, -100, 0, true},      // -403 / 4 = -100 (truncated)
        {1, -32768, -32768, -32767, true}, // d = 32768 is -32768 as s16
        {4, -32768, -8192, -8191, true},   // (s16)32768 / 4 = -8192
    };
    constexpr uint32_t n = 0x80401000, child = 0x80401100, fixed = 0x80402000;
    for (const Case& c : cases) {
        Harness h;
        node(h, n, 0x0B, 1, n, 0, child);
        // Both bounds share one word, lower in the upper half. The casts through uint16_t keep a
        // negative upper bound from spreading its sign bits over the lower one: -8191 becomes
        // 0xE001.
        h.rdram.write_words(n + 0x14, {uint32_t(uint16_t(c.lower)) << 16 | uint16_t(c.upper)});
        // Depth 2 selects the second word after the table's start, which is why the transform's
        // address is planted at fixed_table + 8.
        h.rdram.write_words(depth, {0x00020000});
        h.rdram.write_words(fixed_table + 8, {fixed});
        h.rdram.write_words(fixed + 0x1C, {uint32_t(uint16_t(c.z)) << 16});
        SymbolFake lod(patch::symbol::level_of_detail, SymbolFake::returns(c.option));
        Fake<fn::func_8027DEA8> walk;
        h.args({n}).call(func_8027BDF0);
        EXPECT_EQ(walk.calls().size(), c.shown ? 1u : 0u) << c.option << " " << c.z;
    }
}

namespace {

// A master list being filled, entries from a bump pool at `entries`.
constexpr uint32_t master = 0x80401000;
constexpr uint32_t entries = 0x80420000;

// Common setting for the append tests: depth 1 with its transform at 0x80430040, epoch 3, and a
// master list that is filling. Entries come out at known addresses 20 bytes apart: entries,
// entries + 20, entries + 40.
struct AppendWorld {
    Harness h;
    uint32_t next_entry = entries;
    // Stands in for the allocator and returns each block in v0. The step of 20 must match the size
    // func_8027B904 asks for, five words per entry.
    Fake<fn::func_80278AB8> take{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next_entry);
        next_entry += 20;
    }};

    AppendWorld() {
        h.rdram.write_words(master_list, {master});
        // The pool that func_8027B904 passes to the allocator as its first argument.
        h.rdram.write_words(0x8033C388, {0x80410000});
        h.rdram.write_words(depth, {0x00010000});
        h.rdram.write_words(fixed_table + 4, {0x80430040});
        h.rdram.write_words(epoch, {3});
    }
    // The ranges cover five entries of 20 bytes and the 16 head and tail words of the master node.
    void append(uint32_t dl, uint32_t layer) {
        h.args({dl, layer}).call(func_8027B904, {{entries, 100}, {master + 0x14, 64}});
    }
};

} // namespace

// An entry holds the transform, the display list, the next entry, the identifier and a flag. The
// identifier chains three values: the walked node as context, the object plus its teleport count
// as key, and the epoch.
TEST(Group10_102, AppendLinksEntriesWithTheirIdentifiers) {
    AppendWorld w;
    constexpr uint32_t walked_node = 0x80401500, object = pool + 7 * 0x260;
    node(w.h, walked_node, 0x28, 1, walked_node);
    w.h.rdram.write_words(walked, {walked_node});
    w.h.rdram.write_words(0x8032DF00, {object});
    w.h.rdram.write(0x80876E1C + 7, {2}); // two teleports
    w.append(0x06001000, 2);
    // With no walked node the context is 0 and so is the flag, while the object's key stays the
    // same. The first entry's flag of 1 came from walking a type 0x28 node.
    w.h.rdram.write_words(walked, {0});
    w.append(0x06002000, 2);

    EXPECT_EQ(w.take.calls()[0].a[0], 0x80410000u);
    EXPECT_EQ(w.take.calls()[0].a[1], 20u);
    EXPECT_EQ(w.h.rdram.word(master + 0x14 + 8), entries);      // head of layer 2
    EXPECT_EQ(w.h.rdram.word(master + 0x34 + 8), entries + 20); // tail
    // Ten words are both entries back to back. The second append has filled in the first one's
    // next word with entries + 20 and left its own at 0.
    EXPECT_EQ(words(w.h, entries, 10),
              (std::vector<uint32_t>{0x80430040, 0x06001000, entries + 20, ref_chain3(walked_node, object + 2, 3), 1,
                                     0x80430040, 0x06002000, 0, ref_chain3(0, object + 2, 3), 0}));
}

// Four appends in one world vary the key and the context. The order matters, as each later check
// reads the next entry 20 bytes further on.
TEST(Group10_102, AppendKeysAndContextOfTheIdentifier) {
    constexpr uint32_t parent = 0x80401600, child = 0x80401700, record = 0x80401800;
    AppendWorld w;
    node(w.h, parent, 0x10C, 1, parent);
    node(w.h, child, 0x15, 1, child, parent);
    w.h.rdram.write_words(walked, {child});
    // This address is not in the object pool, so no teleport count is added to it when it serves
    // as the key.
    w.h.rdram.write_words(0x8032DF00, {0x12345678});
    w.h.rdram.write_words(0x8032DF04, {record});
    // A nonzero word at +0x1C of the record replaces the object as the key.
    w.h.rdram.write_words(record + 0x1C, {0x0BADF00D});
    w.append(0x06003000, 0);
    // The walked node is the child, but its parent has type 0x10C, so the parent becomes the
    // context.
    EXPECT_EQ(w.h.rdram.word(entries + 0x0C), ref_chain3(parent, 0x0BADF00D, 3));

    // With the coin seed the identifier is mixed once more.
    w.h.rdram.write_words(0x80810A00, {0x39});
    w.append(0x06004000, 0);
    // The expected value is worked out independently of the tested code: the plain identifier is
    // mixed, combined with the seed by XOR and mixed again. Each product is masked to 32 bits, so
    // that the following shift sees what a 32-bit register would hold.
    uint64_t y = ref_mix(ref_chain3(parent, 0x0BADF00D, 3)) ^ 0x39;
    y ^= y >> 16;
    y = (y * 0x85EBCA6Bull) & 0xFFFFFFFF;
    y ^= y >> 13;
    y = (y * 0xD1CBA227ull) & 0xFFFFFFFF;
    y ^= y >> 13;
    y = (y * 0xC2B2AE35ull) & 0xFFFFFFFF;
    y ^= y >> 16;
    EXPECT_EQ(w.h.rdram.word(entries + 20 + 0x0C), static_cast<uint32_t>(y));

    // A record whose +0x1C is 0 leaves the key; under a parent of another type the walked node itself is the
    // context, and its type 0x15 leaves the entry's flag 0.
    w.h.rdram.write_words(0x80810A00, {0});
    w.h.rdram.write_words(record + 0x1C, {0});
    node(w.h, parent, 0x15, 1, parent);
    w.append(0x06004800, 0);
    EXPECT_EQ(w.h.rdram.word(entries + 40 + 0x0C), ref_chain3(child, 0x12345678, 3));
    EXPECT_EQ(w.h.rdram.word(entries + 40 + 0x10), 0u);

    // Without a master list nothing is taken.
    w.h.rdram.write_words(master_list, {0});
    w.append(0x06005000, 0);
    // Three appends took an entry; the fourth, with master_list at 0, returned before asking for
    // one.
    EXPECT_EQ(w.take.calls().size(), 3u);
}

// Layer 1 has two linked entries and layer 5 has one; the empty layers must write nothing at all.
// Each entry becomes a group of ten words, and the projection group opens before the first layer
// and closes after the last.
TEST(Group10_102, EmissionWritesLayersInTransformGroups) {
    Harness h;
    constexpr uint32_t e0 = 0x80420000, e1 = 0x80420014, e2 = 0x80420028, camera = 0x80401900;
    node(h, master, 0x04, 0x0009, master); // depth buffer
    h.rdram.write_words(master + 0x14 + 4 * 1, {e0});
    h.rdram.write_words(master + 0x14 + 4 * 5, {e2});
    h.rdram.write_words(e0, {0x80430040, 0x06001000, e1, 0xAAAA0001, 0});
    // This transform address starts with 0xA0 rather than 0x80. Both are reduced to the same
    // physical form in the output, 0x00430080 here. The flag of 1 turns the group's word
    // 0x02010AAD into 0x02012AAD.
    h.rdram.write_words(e1, {0xA0430080, 0x06001100, 0, 0xAAAA0002, 1});
    h.rdram.write_words(e2, {0x804300C0, 0x06001200, 0, 0xAAAA0003, 0});
    // Each table has 16 render mode halves, and distinct values show which one was picked. With
    // flag bit 3 set the index is layer + 8: layer 1 gives 0x00100000 * 9 | 0x10 + 9, that is
    // 0x00900000 | 0x19, and layer 5 uses entry 13.
    for (uint32_t i = 0; i < 16; ++i) {
        h.rdram.write_words(0x8032DEB0 + 4 * i, {0x00100000u * i});
        h.rdram.write_words(0x8032DE70 + 4 * i, {0x00000010u + i});
    }
    h.rdram.write_words(projection_node, {camera});
    h.rdram.write_words(epoch, {12});
    h.rdram.write_words(dl_head, {list});
    h.args({master}).call(func_8027B6C0, {{dl_head, 4}, {list, 0x200}});
    const std::vector<uint32_t> expected = {
        0x6400000C, ref_chain3(camera, 0x50524F4A, 12), 0x02010AAF, 0,
        0xE7000000, 0, 0xB7000000, 1,
        0xB900031D, 0x00900000 | 0x19,
        0x6400000C, 0xAAAA0001, 0x02010AAD, 0, 0x01020040, 0x00430040, 0x06000000, 0x06001000, 0x6400000D, 1,
        0x6400000C, 0xAAAA0002, 0x02012AAD, 0, 0x01020040, 0x00430080, 0x06000000, 0x06001100, 0x6400000D, 1,
        0xB900031D, 0x00D00000 | 0x1D,
        0x6400000C, 0xAAAA0003, 0x02010AAD, 0, 0x01020040, 0x004300C0, 0x06000000, 0x06001200, 0x6400000D, 1,
        0xE7000000, 0, 0xB6000000, 1,
        0x6400000D, 0x00000101,
    };
    EXPECT_EQ(words(h, list, static_cast<uint32_t>(expected.size())), expected);
    // The head moves past exactly what was written: 48 words, or 192 bytes.
    EXPECT_EQ(h.rdram.word(dl_head), list + 4 * static_cast<uint32_t>(expected.size()));
}

// With projection_node at 0 no outer group is opened or closed, and with flag bit 3 clear the
// words that bracket the layers for depth are left out. Layer 0 then uses entry 0 of the mode
// tables.
TEST(Group10_102, EmissionWithoutProjectionOrDepthWritesOnlyTheLayers) {
    Harness h;
    constexpr uint32_t e0 = 0x80420000;
    node(h, master, 0x04, 0x0001, master);
    h.rdram.write_words(master + 0x14, {e0});
    h.rdram.write_words(master + 0x34, {e0}); // its tail too, as an append leaves it: no ninth layer
    h.rdram.write_words(e0, {0x80430040, 0x06001000, 0, 0xBBBB0001, 0});
    h.rdram.write_words(0x8032DEB0, {0x00552078});
    // This bit is already set in the first half, so the two must be joined with OR: 0x00552078
    // stays 0x00552078, while a sum would give 0x00552080.
    h.rdram.write_words(0x8032DE70, {0x00000008});
    h.rdram.write_words(dl_head, {list});
    h.args({master}).call(func_8027B6C0, {{dl_head, 4}, {list, 0x100}});
    EXPECT_EQ(words(h, list, 12), (std::vector<uint32_t>{0xB900031D, 0x00552078, 0x6400000C, 0xBBBB0001, 0x02010AAD, 0,
                                                         0x01020040, 0x00430040, 0x06000000, 0x06001000, 0x6400000D,
                                                         1}));
    EXPECT_EQ(h.rdram.word(dl_head), list + 48);
}

// A type 0x12C node without a callback at +0x14 generates a screen clear. Coordinates are stored
// times 4: the bottom row 231 becomes 924 = 0x39C, 239 becomes 0x3BC, and the top row 8 becomes
// 0x20.
TEST(Group10_102, GeneratedListClearsTheRowsBetweenTheBorders) {
    struct Case {
        uint32_t border;
        uint32_t rect0, rect1;
    };
    // Border 8: rows 8 to 231 (lry 0x39C); border 0: rows 0 to 239.
    for (const Case c : {Case{8, 0xF64FC39C, 0x20}, Case{0, 0xF64FC3BC, 0}}) {
        Harness h;
        constexpr uint32_t n = 0x80401000, block = 0x80480000;
        node(h, n, 0x12C, 0x0501, n); // layer byte 5: the clear goes to layer 0 all the same
        // The fill colour word, which must turn up unchanged after 0xF7000000 in the list.
        h.rdram.write_words(n + 0x1C, {0x00010001});
        h.rdram.write_words(master_list, {master});
        SymbolFake border(patch::symbol::screen_border_size, SymbolFake::returns(c.border));
        Fake<fn::func_80278F2C> take(SymbolFake::returns(block));
        Fake<fn::func_8027B904> append;
        h.args({n}).call(func_8027C858, {{block, 0x38}});
        // The border function is handed the default of 8, and what it returns sets the rows:
        // returning 0 clears the full height.
        EXPECT_EQ(border.calls()[0].a[0], 8u);
        // 0x38 bytes are the 14 words compared below.
        EXPECT_EQ(take.calls()[0].a[0], 0x38u);
        EXPECT_EQ(words(h, block, 14),
                  (std::vector<uint32_t>{0xE7000000, 0, 0xBA001402, 0x00300000, 0xF7000000, 0x00010001, c.rect0,
                                         c.rect1, 0xE7000000, 0, 0xBA001402, 0, 0xB8000000, 0}));
        ASSERT_EQ(append.calls().size(), 1u);
        EXPECT_EQ(append.calls()[0].a[0], block);
        EXPECT_EQ(append.calls()[0].a[1], 0u);
    }
}

// With a callback at +0x14 the node appends whatever list that returns instead of a clear.
TEST(Group10_102, GeneratedListAppendsTheCallbacksListToItsLayer) {
    Harness h;
    constexpr uint32_t n = 0x80401000, child = 0x80401100;
    node(h, n, 0x12C, 0x0501, n, 0, child); // layer byte 5
    h.rdram.write_words(n + 0x14, {0x80290000});
    h.rdram.write_words(depth, {0x00030000});
    h.rdram.write_words(master_list, {0x80405000}); // filling: a list of the callback's goes on to the children
    IndirectFake callback(0x80290000, SymbolFake::returns(0x80460000));
    Fake<fn::func_8027B904> append;
    Fake<fn::func_8027DEA8> walk;
    Fake<fn::func_80278F2C> take;
    h.args({n}).call(func_8027C858);
    ASSERT_EQ(callback.calls().size(), 1u);
    EXPECT_EQ(callback.calls()[0].a[0], 1u);
    EXPECT_EQ(callback.calls()[0].a[1], n);
    // The third argument is the float transform of the current depth, 3 here.
    EXPECT_EQ(callback.calls()[0].a[2], float_stack + 3 * 64);
    ASSERT_EQ(append.calls().size(), 1u);
    // The list is appended by its physical address, 0x80460000 without the top bits, and goes to
    // layer 5 from the high byte of the flags 0x0501.
    EXPECT_EQ(append.calls()[0].a[0], 0x00460000u);
    EXPECT_EQ(append.calls()[0].a[1], 5u);
    // No frame memory is taken, because no clear is generated when a callback exists.
    EXPECT_TRUE(take.calls().empty());
    EXPECT_EQ(walk.calls()[0].a[0], child);
}

// With the frame memory used up (func_80278F2C returns 0) the clear is neither written nor appended; the
// children are walked all the same.
TEST(Group10_102, GeneratedListWithoutFrameMemoryWritesAndAppendsNothing) {
    Harness h;
    constexpr uint32_t n = 0x80401000, child = 0x80401100;
    node(h, n, 0x12C, 1, n, 0, child);
    h.rdram.write_words(master_list, {0x80405000});
    SymbolFake border(patch::symbol::screen_border_size, SymbolFake::returns(8));
    Fake<fn::func_80278F2C> take(SymbolFake::returns(0));
    Fake<fn::func_8027B904> append;
    Fake<fn::func_8027DEA8> walk;
    h.args({n}).call(func_8027C858);
    // The memory is asked for once and the failure is accepted, with no second attempt.
    EXPECT_EQ(take.calls().size(), 1u);
    EXPECT_TRUE(append.calls().empty());
    ASSERT_EQ(walk.calls().size(), 1u);
    EXPECT_EQ(walk.calls()[0].a[0], child);
}

namespace {

// The defaults describe a camera at rest on the next frame, which is no cut. Each case then
// changes what it names, so the result can be put down to one condition.
struct CameraCase {
    const char* what;
    bool same_camera = true;
    // Only the frame right after the remembered one continues the motion; 100 and 102 both count
    // as a cut.
    uint32_t frame = 101; // the remembered frame is 100
    float move = 0.0f;    // of the position along +z
    float focus_move = 0.0f; // along -z, the view
    float turn_degrees = 0.0f;
    double focus_distance = 300.0; // of the focus from the position
    bool cut = false;
};

// The position is three floats at +0x1C and the focus three floats at +0x28 of the camera node.
void plant_camera(Harness& h, uint32_t node_at, const float position[3], const float focus[3]) {
    for (int i = 0; i < 3; ++i) {
        h.rdram.write_f32(node_at + 0x1C + 4 * i, position[i]);
        h.rdram.write_f32(node_at + 0x28 + 4 * i, focus[i]);
    }
}

} // namespace

// The epoch goes up by one when the camera is another node, the frame is not the next one, the
// position or the focus moved more than 500 units, or the view turned too far (46 degrees does, 44
// does not). The epoch is part of the identifiers, so after a cut none of them match the old ones.
TEST(Group10_102, CameraEpochChangesAtEveryCut) {
    const CameraCase cases[] = {
        {.what = "still"},
        {.what = "moved 499", .move = 499.0f},
        {.what = "moved 500", .move = 500.0f},
        {.what = "moved 501", .move = 501.0f, .cut = true},
        {.what = "focus moved 500", .focus_move = 500.0f},
        {.what = "focus moved 501", .focus_move = 501.0f, .cut = true},
        {.what = "turned 44 degrees", .turn_degrees = 44.0f},
        {.what = "turned 46 degrees", .turn_degrees = 46.0f, .cut = true},
        {.what = "turned 90 degrees", .turn_degrees = 90.0f, .cut = true},
        {.what = "turned 180 degrees", .turn_degrees = 180.0f, .focus_distance = 100.0, .cut = true}, // dot < 0
        {.what = "focus on the position", .focus_distance = 0.0}, // dot 0, no length: no cut
        {.what = "skipped frame", .frame = 102, .cut = true},
        {.what = "same frame", .frame = 100, .cut = true},
        {.what = "other camera", .same_camera = false, .cut = true},
    };
    constexpr uint32_t camera = 0x80401000, child = 0x80401100;
    constexpr uint32_t rotation = 0x80480000, fixed = 0x80480040;
    for (const CameraCase& c : cases) {
        Harness h;
        node(h, camera, 0x114, 1, camera, 0, child);
        const float old_position[3] = {1000.0f, 200.0f, -300.0f};
        const float old_focus[3] = {1000.0f, 200.0f, -600.0f}; // looking along -z, 300 units
        const double angle = c.turn_degrees * 3.14159265358979323846 / 180.0;
        // The position moves back from the focus and the focus on along the view: only the distance each moved,
        // not the direction, tells.
        const float position[3] = {old_position[0], old_position[1], old_position[2] + c.move};
        const float focus[3] = {static_cast<float>(old_position[0] - c.focus_distance * std::sin(angle)),
                                old_position[1],
                                static_cast<float>(old_position[2] - c.focus_distance * std::cos(angle)) - c.focus_move};
        plant_camera(h, camera, position, focus);
        h.rdram.write_words(camera + 0x38, {0x0123F000}); // roll 0x0123, angle -0x1000
        h.rdram.write_words(last_camera, {c.same_camera ? camera : 0x80409000});
        // The remembered pair is planted directly, as if the previous frame had left it there.
        for (int i = 0; i < 3; ++i) {
            h.rdram.write_f32(0x80812D60 + 4 * i, old_position[i]);
            h.rdram.write_f32(0x80812D6C + 4 * i, old_focus[i]);
        }
        h.rdram.write_words(last_frame, {100});
        h.rdram.write_words(frame_counter, {c.frame});
        h.rdram.write_words(epoch, {40});
        h.rdram.write_words(depth, {0x00020000});
        h.rdram.write_words(dl_head, {list});
        // Two 64-byte blocks are handed out in order: the first must be used for the rotation, the
        // second for the fixed-point transform.
        uint32_t next_block = rotation;
        Fake<fn::func_80278F2C> take([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, next_block);
            next_block += 64;
        });
        Fake<fn::func_8037A4B8> rotate;
        Fake<fn::func_80378F84> look_at;
        Fake<fn::func_80379F60> multiply;
        Fake<fn::func_8037A434> convert;
        // 0x8032DEFC names the camera only while its children are walked, so it has to be read
        // from inside the walk and is 0 afterwards.
        uint32_t camera_during_walk = 0;
        Fake<fn::func_8027DEA8> walk(
            [&](uint8_t* rdram, velkor_context*) { camera_during_walk = lw(rdram, 0x8032DEFC); });
        h.args({camera}).call(func_8027BF58, {{0x80812D54, 0x28}, {dl_head, 4}, {list, 8}, {depth, 2},
                                              {fixed_table + 12, 4}, {camera + 0x34, 4}});
        EXPECT_EQ(h.rdram.word(epoch), c.cut ? 41u : 40u) << c.what;
        EXPECT_EQ(h.rdram.word(last_camera), camera);
        EXPECT_EQ(h.rdram.word(last_frame), c.frame);
        EXPECT_EQ(h.rdram.f32(0x80812D60 + 8), position[2]);
        EXPECT_EQ(h.rdram.f32(0x80812D6C + 8), focus[2]);
        EXPECT_EQ(h.rdram.word(projection_node), camera);

        // The game's projection and look-at steps.
        EXPECT_EQ(rotate.calls()[0].a[0], rotation);
        // The angle is the signed lower half of the word at +0x38, so 0xF000 arrives
        // sign-extended, while the roll 0x0123 from the upper half goes to the look-at call.
        EXPECT_EQ(rotate.calls()[0].a[1], 0xFFFFF000u);
        EXPECT_EQ(h.rdram.word(list), 0x01010040u);
        EXPECT_EQ(h.rdram.word(list + 4), rotation & 0x1FFFFFFF);
        const Call& l = look_at.calls()[0];
        EXPECT_EQ(l.a[1], camera + 0x1C);
        EXPECT_EQ(l.a[2], camera + 0x28);
        EXPECT_EQ(l.a[3], 0x0123u);
        // The look-at result is multiplied with the transform at depth 2 into the slot for depth
        // 3. That slot is then converted to fixed point, entered in the table for depth 3 and
        // stored at +0x34 of the camera.
        const Call& m = multiply.calls()[0];
        EXPECT_EQ(m.a[0], float_stack + 3 * 64);
        EXPECT_EQ(m.a[1], l.a[0]);
        EXPECT_EQ(m.a[2], float_stack + 2 * 64);
        EXPECT_EQ(convert.calls()[0].a[0], fixed);
        EXPECT_EQ(convert.calls()[0].a[1], float_stack + 3 * 64);
        EXPECT_EQ(h.rdram.word(fixed_table + 12), fixed);
        EXPECT_EQ(h.rdram.word(camera + 0x34), float_stack + 3 * 64);
        EXPECT_EQ(walk.calls()[0].a[0], child);
        EXPECT_EQ(camera_during_walk, camera);
        EXPECT_EQ(h.rdram.word(0x8032DEFC), 0u);
        // The depth is 3 while the children are walked and must be back at 2 afterwards.
        EXPECT_EQ(h.rdram.half(depth), 2u);
    }
}

// A camera whose two frame blocks cannot both be taken still detects the cut and is remembered, but builds,
// appends and walks nothing: no block of 0 is written or handed to the fixed-transform table.
TEST(Group10_102, CameraWithoutFrameMemoryDrawsNothing) {
    constexpr uint32_t camera = 0x80401000, child = 0x80401100;
    // Either of the two requests may be the one that fails; both have to end the same way.
    for (const bool first_fails : {true, false}) {
        Harness h;
        node(h, camera, 0x114, 1, camera, 0, child);
        h.rdram.write_words(last_camera, {0x80409000}); // another camera: a cut
        h.rdram.write_words(frame_counter, {101});
        h.rdram.write_words(epoch, {40});
        h.rdram.write_words(depth, {0x00020000});
        h.rdram.write_words(dl_head, {list});
        int taken = 0;
        Fake<fn::func_80278F2C> take([&](uint8_t*, velkor_context* ctx) {
            // Yields 0 on the first request when first_fails is true, on the second when it is
            // false, and a usable block on the other one.
            set_gpr(ctx, reg::v0, (taken++ == 0) == first_fails ? 0 : 0x80480000);
        });
        Fake<fn::func_8037A4B8> rotate;
        Fake<fn::func_80378F84> look_at;
        Fake<fn::func_80379F60> multiply;
        Fake<fn::func_8037A434> convert;
        Fake<fn::func_8027DEA8> walk;
        // The only range given is the projection node, the epoch and the remembered camera, 0x28
        // bytes.
        h.args({camera}).call(func_8027BF58, {{0x80812D54, 0x28}});
        // Both blocks are requested even when the first request has already failed.
        EXPECT_EQ(taken, 2);
        EXPECT_EQ(h.rdram.word(epoch), 41u);
        EXPECT_EQ(h.rdram.word(last_camera), camera);
        EXPECT_EQ(h.rdram.word(projection_node), camera);
        EXPECT_TRUE(rotate.calls().empty());
        EXPECT_TRUE(look_at.calls().empty());
        EXPECT_TRUE(multiply.calls().empty());
        EXPECT_TRUE(convert.calls().empty());
        EXPECT_TRUE(walk.calls().empty());
        EXPECT_EQ(h.rdram.word(dl_head), list);
        EXPECT_EQ(h.rdram.half(depth), 2u);
    }
}

// Callers of the walk rely on the transform depth at 0x8033BAE0 being unchanged by it.
TEST(Group10_102, WalkLeavesTheTransformDepthAsItFoundIt) {
    // The camera's handler func_8027BF58 is not faked here, so the real one raises the depth and
    // calls the walk again for its child.
    Harness h;
    constexpr uint32_t camera = 0x80401000, child = 0x80401100, sibling = 0x80401200;
    node(h, camera, 0x114, 1, sibling, 0, child);
    node(h, sibling, 0x15, 1, camera);
    node(h, child, 0x16, 1, child, camera);
    h.rdram.write_words(depth, {0x00040000});
    h.rdram.write_words(dl_head, {list});
    gvda::testing::FramePool frame(0x80480000);
    Fake<fn::func_8037A4B8> rotate;
    Fake<fn::func_80378F84> look_at;
    Fake<fn::func_80379F60> multiply;
    Fake<fn::func_8037A434> convert;
    int16_t depth_in_child = 0;
    Fake<fn::func_8027C238> inner([&](uint8_t* rdram, velkor_context*) { depth_in_child = lh(rdram, depth); });
    Fake<fn::func_8027C114> after;
    h.args({camera}).call(func_8027DEA8, {{0x80812D50, 0x2C}, {dl_head, 4}, {list, 8}, {depth, 2},
                                          {fixed_table + 20, 4}, {camera + 0x34, 4}, {0x80480000, 128}});
    // The child sees depth 4 + 1 = 5, and the sibling after the camera is still reached once the
    // depth is back at 4.
    EXPECT_EQ(depth_in_child, 5);
    EXPECT_EQ(h.rdram.half(depth), 4u);
    EXPECT_EQ(after.calls().size(), 1u);
}

// Broken links end at the walks' bounds.
TEST(Group10_102, BrokenRingAndEntryListEndAtTheirBounds) {
    {
        Harness h;
        constexpr uint32_t a = 0x80401000, b = 0x80401100;
        node(h, a, 0x15, 0, b);
        node(h, b, 0x15, 0, b); // never back to a; inactive nodes are skipped
        // The return to the first node never happens here, so this call returns only because the
        // walk limits its number of steps.
        h.args({a}).call(func_8027DEA8);
        EXPECT_EQ(h.rdram.word(walked), 0u);
    }
    Harness h;
    constexpr uint32_t e0 = 0x80420000;
    node(h, master, 0x04, 0x0001, master);
    h.rdram.write_words(master + 0x14, {e0});
    h.rdram.write_words(e0, {0x80430040, 0x06001000, e0, 0xBBBB0001, 0}); // linked to itself
    h.rdram.write_words(dl_head, {list});
    // The range of 0x40000 bytes has room beyond the expected 8 + 5120 * 40 = 204808 bytes, so the
    // final head shows the bound of the emission itself.
    h.args({master}).call(func_8027B6C0, {{dl_head, 4}, {list, 0x40000}});
    // The render mode, then 0x32000 / 40 = 5120 entries of 40 bytes.
    EXPECT_EQ(h.rdram.word(dl_head), list + 8 + 5120 * 40);
}
