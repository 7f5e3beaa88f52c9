// Player-object behaviour, view-facing fading object and placement flags.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The tests plant this address in the word at 0x80361160, where the code under test looks up the
// current object. Fields are then read as offsets from it.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t word = 0x80300400;
constexpr uint32_t table = 0x8032FECC;

// Address and byte-length pairs handed to Harness::call. The object's part runs to 0x260 because
// the highest field used here is the pointer word at object + 0x25C; the second pair is the single
// word that pointer refers to.
const std::initializer_list<Range> changes = {{object, 0x260}, {word, 4}};

// Writes the high byte first, since the memory is big-endian: 0x0101 becomes the bytes 01 01, and
// 0x0002 becomes 00 02.
void set16(Harness& h, uint32_t at, uint16_t v) { h.rdram.write({at}, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

} // namespace

TEST(Group16_140, TheFadingObjectsStates) {
    struct Case {
        int32_t state, timer;
        int16_t served;
        int32_t state_after;
        bool fades, asks, removes;
        float target, step;
    };
    // Rows sit on both sides of strict limits: state 1 moves on above 20, state 2 acts above 100
    // and state 3 removes above 60. In state 2 the move also needs an answer of -1, so timer 500
    // with answer 4 stays in 2. Removal leaves the state at 3, and state 4 calls nothing at all.
    const Case cases[] = {
        {1, 20, -1, 1, true, false, false, 0.0f, 0.0f},    {1, 21, -1, 2, true, false, false, 0.0f, 0.0f},
        {2, 100, -1, 2, true, false, false, 255.0f, 3.0f}, {2, 101, -1, 3, true, true, false, 255.0f, 3.0f},
        {2, 500, 4, 2, true, true, false, 255.0f, 3.0f},   {3, 60, -1, 3, true, false, false, 0.0f, 8.0f},
        {3, 61, -1, 3, true, false, true, 0.0f, 8.0f},     {4, 100, -1, 4, false, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.timer << " " << c.served);
        Harness h;
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(object + 0x14C, {static_cast<uint32_t>(c.state)});
        h.rdram.write_words(object + 0x154, {static_cast<uint32_t>(c.timer)});
        Fake<fn::func_8029AF98> fade;
        // The cast goes through int32_t so that -1 reaches v0 sign-extended as 0xFFFFFFFF, the
        // form a 16-bit signed result has in a register.
        Fake<fn::func_802D8C6C> served{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, static_cast<uint32_t>(static_cast<int32_t>(c.served))); }};
        Fake<fn::func_802A0568> remove;
        h.call(func_8029B08C, changes);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(object + 0x14C)), c.state_after);
        // ASSERT rather than EXPECT, because the lines below index calls()[0] and must not run
        // when the list is empty.
        ASSERT_EQ(fade.calls().size(), c.fades ? 1u : 0u);
        if (c.fades) {
            EXPECT_EQ(fade.calls()[0].a[0], object);
            EXPECT_EQ(fade.calls()[0].a[1], f32_to_bits(c.target));
            EXPECT_EQ(fade.calls()[0].a[2], f32_to_bits(c.step));
        }
        EXPECT_EQ(served.calls().size(), c.asks ? 1u : 0u);
        ASSERT_EQ(remove.calls().size(), c.removes ? 1u : 0u);
        if (c.removes) {
            EXPECT_EQ(remove.calls()[0].a[0], object);
        }
    }
}

TEST(Group16_140, TheFadingObjectIsReadAgainAfterEachCallee) {
    // A callee may change the current object; the steps after it work on the new one.
    constexpr uint32_t other = 0x80300800;
    struct Case {
        int32_t state, timer;
        bool removes;
    };
    // Each row picks a timer just over its state's limit. It is planted only on the second object,
    // so the step after the fade happens only if the pointer and the timer are both read again.
    for (const Case& c : {Case{1, 21, false}, Case{2, 101, false}, Case{3, 61, true}}) {
        SCOPED_TRACE(c.state);
        Harness h;
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(object + 0x14C, {static_cast<uint32_t>(c.state)});
        h.rdram.write_words(object + 0x154, {0});
        // State 7 differs from every state under test. Ending at 8 shows that the advance adds one
        // to the state found in the new object, rather than storing the old object's state plus
        // one.
        h.rdram.write_words(other + 0x14C, {7});
        h.rdram.write_words(other + 0x154, {static_cast<uint32_t>(c.timer)});
        // The fade is the first callee, so swapping the pointer here affects everything that
        // follows it, while the fade itself still receives the old object.
        Fake<fn::func_8029AF98> fade{[](uint8_t* r, velkor_context*) { sw(r, 0x80361160, other); }};
        Fake<fn::func_802D8C6C> served{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, static_cast<uint32_t>(-1)); }};
        Fake<fn::func_802A0568> remove;
        // The pointer word is listed as well, because the fake fade writes it during the call; the
        // shared ranges cover neither that word nor the second object.
        h.call(func_8029B08C, {{object, 0x260}, {other, 0x260}, {0x80361160, 4}});
        ASSERT_EQ(fade.calls().size(), 1u);
        EXPECT_EQ(fade.calls()[0].a[0], object);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(object + 0x14C)), c.state);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(other + 0x14C)), c.removes ? 7 : 8);
        ASSERT_EQ(remove.calls().size(), c.removes ? 1u : 0u);
        if (c.removes) {
            EXPECT_EQ(remove.calls()[0].a[0], other);
        }
    }
}

// No state is planted, so the call works on what a new Harness holds at object + 0x14C. The same
// call fills in angles, position, scale fields and state 1, and returns without fading.
TEST(Group16_140, TheFadingObjectsSetUp) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    Fake<fn::func_8029AF98> fade;
    h.call(func_8029B08C, changes);
    EXPECT_EQ(h.rdram.word(object + 0x14C), 1u);
    EXPECT_EQ(h.rdram.word(object + 0xD0), 1024u);
    EXPECT_EQ(h.rdram.word(object + 0xD4), 29952u);
    // The word is stored sign-extended, as 0xFFFFC900, hence the signed cast before comparing with
    // -14080.
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(object + 0xD8)), -14080);
    EXPECT_EQ(h.rdram.f32(object + 0x110), 186.0f);
    EXPECT_EQ(h.rdram.f32(object + 0x10C), -9984.0f);
    EXPECT_EQ(h.rdram.f32(object + 0x108), -768.0f);
    EXPECT_EQ(h.rdram.word(object + 0x17C), 255u);
    EXPECT_EQ(h.rdram.half(object + 0x40), 100u);
    EXPECT_TRUE(fade.calls().empty());
}

TEST(Group16_140, FacingAlongADirection) {
    Harness h;
    static constexpr uint32_t direction = 0x80300300;
    // The fake checks its inputs while the call is in progress, because a0 points to a vector
    // supplied by the caller. Measuring from (0, 0, 0) to the direction makes the resulting angles
    // those of the direction itself. The distance goes to a2, one angle to a3 and the other
    // through the fifth argument, which is an address on the stack.
    Fake<fn::func_8037A69C> measure{[](uint8_t* r, velkor_context* c) {
        EXPECT_EQ(gpr(c, reg::a0) % 4, 0u); // the console faults on a float load off its word alignment
        EXPECT_EQ(lwc1(r, gpr(c, reg::a0)), 0.0f);
        EXPECT_EQ(lwc1(r, gpr(c, reg::a0) + 4), 0.0f);
        EXPECT_EQ(lwc1(r, gpr(c, reg::a0) + 8), 0.0f);
        EXPECT_EQ(gpr(c, reg::a1), direction);
        swc1(r, gpr(c, reg::a2), 9.0f);
        sh(r, gpr(c, reg::a3), 0xF123);
        sh(r, stack_arg(r, c, 0), 0x4567);
    }};
    h.args({object, direction}).call(func_8029B358, changes);
    ASSERT_EQ(measure.calls().size(), 1u);
    // The 16-bit angles are widened with their sign into 32-bit fields: 0xF123 becomes 0xFFFFF123,
    // while 0x4567 has its top bit clear and stays 0x00004567.
    EXPECT_EQ(h.rdram.word(object + 0xD0), 0xFFFFF123u);
    EXPECT_EQ(h.rdram.word(object + 0xD4), 0x00004567u);
}

// The update's result is ANDed with the first word of each 16-byte table entry, and any common bit
// spawns it. With 0x80000101, mask 0x11 shares bit 0, 0x100 shares bit 8 and 0x80000000 shares the
// top bit. The fourth entry has mask 0 and ends the walk.
TEST(Group16_140, ThePlayersObjectSpawnsItsAttachedObjectsOnce) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    // three entries and the end
    h.rdram.write_words(table, {0x00000011, 0x00000001, 0x05000000, 0x13000100});
    h.rdram.write_words(table + 16, {0x00000100, 0x00000002, 0x07000000, 0x13000200});
    h.rdram.write_words(table + 32, {0x80000000, 0x00000004, 0x09000000, 0x13000300});
    h.rdram.write_words(table + 48, {0, 0x00000008, 0x0B000000, 0x13000400});
    Fake<fn::func_80254830> update{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, 0x80000101); }};
    Fake<fn::func_8029C780> mirror;
    // The fake marks each spawn by ORing its first argument into the word at object + 0xE0, so
    // entries 1, 2 and 4 add up to the 7 expected at the end.
    Fake<fn::func_8029C9CC> spawn{[](uint8_t* r, velkor_context* ctx) {
        const uint32_t o = lw(r, 0x80361160);
        sw(r, o + 0xE0, lw(r, o + 0xE0) | gpr(ctx, reg::a0));
    }};
    // Emptied so that the index used below counts from this call: entry 0 is the update and entry
    // 1 must be func_8029C780, ahead of the spawns.
    call_log().clear();
    h.call(func_8029CA58, changes);
    ASSERT_EQ(update.calls().size(), 1u);
    EXPECT_EQ(update.calls()[0].a[0], object);
    EXPECT_EQ(h.rdram.word(object + 0xF4), 0x80000101u);
    EXPECT_EQ(call_log()[1].callee, fn::func_8029C780);
    ASSERT_EQ(spawn.calls().size(), 3u);
    EXPECT_EQ(spawn.calls()[0].a[0], 1u);
    EXPECT_EQ(spawn.calls()[0].a[1] & 0xFFFF, 5u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x13000100u);
    EXPECT_EQ(spawn.calls()[1].a[0], 2u);
    EXPECT_EQ(spawn.calls()[1].a[1] & 0xFFFF, 7u);
    EXPECT_EQ(spawn.calls()[2].a[0], 4u);
    EXPECT_EQ(spawn.calls()[2].a[2], 0x13000300u);
    EXPECT_EQ(h.rdram.word(object + 0xE0), 7u);
}

TEST(Group16_140, NoMatchingMaskSpawnsNothing) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(table, {0x00000010, 0x00000001, 0x05000000, 0x13000100});
    // 0x0F and the entry's mask 0x10 have no bit in common, so the entry is passed over although
    // its mask is not zero.
    Fake<fn::func_80254830> update{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, 0x0000000F); }};
    Fake<fn::func_8029C780> mirror;
    Fake<fn::func_8029C9CC> spawn;
    h.call(func_8029CA58, changes);
    EXPECT_TRUE(spawn.calls().empty());
}

TEST(Group16_140, TheSpawnTableEndsAtTheFirstZeroMaskAndItsModelIsUnsigned) {
    Harness h;
    h.rdram.write_words(0x80361160, {object});
    // The model is the top byte of the third word. 0x85 has its high bit set, so a signed byte
    // read would pass 0xFFFFFF85 instead of 0x85.
    h.rdram.write_words(table, {0x00000001, 0x00000001, 0x85000000, 0x13000100});
    h.rdram.write_words(table + 16, {0, 0x00000002, 0x07000000, 0x13000200});
    // This entry would match the update's result. It stays unspawned because a zero mask stops the
    // walk instead of being skipped.
    h.rdram.write_words(table + 32, {0x00000001, 0x00000004, 0x09000000, 0x13000300});
    Fake<fn::func_80254830> update{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, 0x00000001); }};
    Fake<fn::func_8029C780> mirror;
    Fake<fn::func_8029C9CC> spawn;
    h.call(func_8029CA58, changes);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[1], 0x85u);
}

// Swaps the signs of the earlier facing test, so that between them both fields are seen widening a
// positive and a negative angle.
TEST(Group16_140, FacingTakesANegativeYaw) {
    Harness h;
    Fake<fn::func_8037A69C> measure{[](uint8_t* r, velkor_context* c) {
        swc1(r, gpr(c, reg::a2), 9.0f);
        sh(r, gpr(c, reg::a3), 0x1234);
        sh(r, stack_arg(r, c, 0), 0xC567);
    }};
    h.args({object, 0x80300300}).call(func_8029B358, changes);
    EXPECT_EQ(h.rdram.word(object + 0xD0), 0x00001234u);
    EXPECT_EQ(h.rdram.word(object + 0xD4), 0xFFFFC567u);
}

TEST(Group16_140, PlacementFlagsByKind) {
    struct Case {
        int16_t kind;
        uint32_t b;
        uint32_t word_after;
    };
    // Kind 1 ORs the low byte of b into bits 8 to 15 and kind 2 into bits 24 to 31: 0x21 | 0x81 =
    // 0xA1, and 0x12 | 0x81 = 0x93. For 0x1FF05 only 05 counts, giving 0x17. Kind 0x101 changes
    // nothing, so the whole halfword is compared and not just its low byte.
    for (const Case& c : {Case{1, 0x81, 0x1234A134u}, Case{2, 0x81, 0x93342134u}, Case{2, 0x1FF05, 0x17342134u}, Case{0, 0x81, 0x12342134u},
                          Case{3, 0x81, 0x12342134u}, Case{0x101, 0x81, 0x12342134u}}) {
        SCOPED_TRACE(c.kind);
        Harness h;
        set16(h, object + 0x1F6, static_cast<uint16_t>(c.kind));
        h.rdram.write_words(object + 0x25C, {word});
        h.rdram.write_words(word, {0x12342134});
        h.args({object, c.b}).call(func_8029CE58, changes);
        EXPECT_EQ(h.rdram.word(word), c.word_after);
    }
}
