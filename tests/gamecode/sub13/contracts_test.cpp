// What the other subsystems' callers expect of this stretch's routines.
#include "object_lists.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// The address the current-object tests plant as the current object; the fields they use are
// offsets from it.
constexpr uint32_t cur = 0x80300000;
// A second object 0x2000 bytes past cur, further than the field offsets used in these tests, so a
// routine that takes the wrong object cannot land on the right field by chance.
constexpr uint32_t other = 0x80302000;
// Address of the word that holds the pointer to the reference object; the tests plant cur, other
// or a third object there.
constexpr uint32_t reference_pointer = 0x80361158;

// Plants cur in the word at current_object, for routines that find their object through memory
// instead of an argument. The loops build it anew for each row, so a field changed by one row
// cannot help the next one pass.
struct Current : Harness {
    Current() { rdram.write_words(current_object, {cur}); }
};

// Fakes use this to hand back a callee's result, since the routine under test reads it from v0.
void returns_v0(velkor_context* ctx, uint32_t value) { set_gpr(ctx, reg::v0, value); }

} // namespace

// Numbers 0 and 3 are the first and last entries of the planted four-entry table. The number is
// stored as a whole word at +0x178; the table comes from the object's own field at +0x120. The
// entry address passed on to the callee is covered by the test that supplies its own table.
TEST(Contracts13, StartsAnAnimationOfTheTableAndKeepsItsNumber) {
    for (uint32_t animation : {0u, 3u}) {
        Fake<fn::func_8037C658> start;
        Current h;
        h.rdram.write_words(cur + 0x120, {0x80310000});
        h.rdram.write_words(0x80310000, {0x80311000, 0x80311100, 0x80311200, 0x80311300});
        h.args({animation}).call(func_8029F4B4, {{cur + 0x178, 4}});
        EXPECT_EQ(h.rdram.word(cur + 0x178), animation);
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], cur);
    }
}

// The routine takes no argument: the 60 is its own constant and must reach the callee in a0 as an
// integer.
TEST(Contracts13, CollisionStepPassesSixty) {
    Fake<fn::func_802A21D4> step;
    Current h;
    h.call(func_802A2320);
    ASSERT_EQ(step.calls().size(), 1u);
    EXPECT_EQ(step.calls()[0].a[0], 60u);
}

// Bit 0x10000 of the word at +0x04 records that the sound has been played. With 0x00000004 the
// sound plays and the word becomes 0x00010004; with 0x00010004 nothing plays and the word keeps
// its value. Bit 0x4 stands in for the unrelated flags, which must survive.
TEST(Contracts13, PlayerSoundPlaysOnceUntilItsFlagIsCleared) {
    constexpr uint32_t state = 0x8033B170;
    for (uint32_t flags : {0x00000004u, 0x00010004u}) {
        Fake<fn::func_80251310> play;
        Harness h;
        h.rdram.write_words(state + 0x04, {flags});
        h.args({state, 0x2410C081, 1}).call(func_80251444, {{state + 0x04, 4}});
        const bool plays = (flags & 0x10000) == 0;
        ASSERT_EQ(play.calls().size(), plays ? 1u : 0u);
        if (plays) {
            EXPECT_EQ(play.calls()[0].a[0], state);
            EXPECT_EQ(play.calls()[0].a[1], 0x2410C081u);
            EXPECT_EQ(play.calls()[0].a[2], 1u);
        }
        EXPECT_EQ(h.rdram.word(state + 0x04), flags | 0x10000);
    }
}

// The routines work on bit 0x10 of the half at +0x02: func_8029F694 clears it (0x0031 becomes
// 0x0021) and func_8029F6BC sets it (0x8001 becomes 0x8011).
TEST(Contracts13, HiddenBitOfTheDisplayFlags) {
    struct Row {
        velkor_func_t* func;
        uint16_t before, after;
    };
    // The second row of each routine starts in the state it should end in, so a routine that
    // toggled the bit would fail there.
    for (const Row& row : {Row{func_8029F694, 0x0031, 0x0021}, Row{func_8029F694, 0x0021, 0x0021},
                           Row{func_8029F6BC, 0x8001, 0x8011}, Row{func_8029F6BC, 0xFFFF, 0xFFFF}}) {
        Current h;
        h.rdram.plant_table<uint16_t>(cur + 0x02, {row.before});
        h.call(row.func, {{cur + 0x02, 2}});
        EXPECT_EQ(h.rdram.half(cur + 0x02), row.after) << row.before;
    }
}

// The list is a signed 16-bit count at +0x76 followed by object pointers from +0x78, and the
// search must stop at the count.
TEST(Contracts13, ContactListMembership) {
    struct Row {
        int16_t count;
        uint32_t asked, found;
    };
    // 0x80306000 is the third pointer: it is found with a count of 3 but not with a count of 2,
    // though it still lies in memory. A count of 0 finds nothing, not even the first pointer.
    for (const Row& row : {Row{3, 0x80304000, 1}, Row{3, 0x80306000, 1}, Row{2, 0x80306000, 0}, Row{0, 0x80302100, 0},
                           Row{3, 0x80308000, 0}}) {
        Harness h;
        h.rdram.plant_table<int16_t>(other + 0x76, {row.count});
        // All three pointers are planted whatever the count, so that reading past the count gives
        // a wrong answer instead of a harmless miss.
        h.rdram.write_words(other + 0x78, {0x80302100, 0x80304000, 0x80306000});
        h.args({other, row.asked}).sets({reg::v0}).call(func_802A1424);
        EXPECT_EQ(h.v0(), row.found) << row.count << " " << row.asked;
    }
}

// The state word at +0x14C is an index into a table of routine addresses: state 2 reads the word
// at table + 8 and calls 0x802F0200. The middle routine must stay uncalled for both states.
TEST(Contracts13, StateRoutineFromTheTableByTheObjectsState) {
    constexpr uint32_t table = 0x80330C98;
    for (uint32_t state : {0u, 2u}) {
        // These answer at the addresses planted in the table below, so the call through the
        // pointer ends in a fake that records it.
        IndirectFake zero(0x802F0000), one(0x802F0100), two(0x802F0200);
        Current h;
        h.rdram.write_words(table, {0x802F0000, 0x802F0100, 0x802F0200});
        h.rdram.write_words(cur + 0x14C, {state});
        h.args({table}).call(func_802A3E30);
        EXPECT_EQ(zero.calls().size(), state == 0 ? 1u : 0u);
        EXPECT_EQ(one.calls().size(), 0u);
        EXPECT_EQ(two.calls().size(), state == 2 ? 1u : 0u);
    }
}

// The result is 1 when the pointer at +0x214 of the reference object equals the current object.
// Another object and a null pointer both give 0.
TEST(Contracts13, StoodOnByTheReferenceObject) {
    constexpr uint32_t player_object = 0x80304000;
    for (uint32_t under : {cur, other, 0u}) {
        Current h;
        h.rdram.write_words(reference_pointer, {player_object});
        h.rdram.write_words(player_object + 0x214, {under});
        h.sets({reg::v0}).call(func_802A3CFC);
        EXPECT_EQ(h.v0(), under == cur ? 1u : 0u) << under;
    }
}

// The x part is speed times sine and the z part speed times cosine of the heading, where 0x4000 is
// a quarter turn. The low 16 bits of the heading word count: 0x0001C000 acts as 0xC000, three
// quarters of a turn, whose sine is -1, so a speed of 8 gives x = -8.
TEST(Contracts13, ForwardSpeedSplitAlongTheHeading) {
    struct Row {
        uint32_t heading_word;
        float x, z;
    };
    for (const Row& row : {Row{0x00000000, 0.0f, 8.0f}, Row{0x00004000, 8.0f, 0.0f}, Row{0x0001C000, -8.0f, 0.0f}}) {
        Current h;
        plant_sine_table(h);
        h.rdram.write_words(cur + 0xC8, {row.heading_word});
        h.rdram.write_f32(cur + 0xB8, 8.0f);
        // The word between the two ranges, at +0xB0, is the vertical speed and is no part of this
        // split.
        h.call(func_802A1308, {{cur + 0xAC, 4}, {cur + 0xB4, 4}});
        EXPECT_NEAR(h.rdram.f32(cur + 0xAC), row.x, 1e-4) << row.heading_word;
        EXPECT_NEAR(h.rdram.f32(cur + 0xB4), row.z, 1e-4) << row.heading_word;
    }
}

// The callee takes the z difference first and the x difference second: 50 - (-20) = 70 in f12 and
// 13 - 10 = 3 in f14. The heights 99 and -5 are planted so that using one by mistake would show.
TEST(Contracts13, AngleFromThePlayerToAnObject) {
    constexpr uint32_t state = 0x8033B170;
    // This is -0x4000 sign-extended to a full register; the routine must return it unchanged,
    // without cutting it to 16 bits.
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFFC000); });
    Harness h;
    h.rdram.plant_table<float>(state + 0x3C, {10.0f, 99.0f, -20.0f});
    h.rdram.plant_table<float>(other + 0xA0, {13.0f, -5.0f, 50.0f});
    h.args({state, other}).sets({reg::v0}).call(func_8024C16C);
    ASSERT_EQ(angle.calls().size(), 1u);
    EXPECT_EQ(angle.calls()[0].f12, 70.0f); // dz
    EXPECT_EQ(angle.calls()[0].f14, 3.0f);  // dx
    EXPECT_EQ(h.v0(), 0xFFFFC000u);
}

// A request is rounded up to a multiple of four, then taken if it still fits in the pool's 100
// bytes. On a refusal v0 is 0 and neither the used count nor the next free address moves.
TEST(Contracts13, BumpPoolTakesWholeWordsWhileThereIsRoom) {
    constexpr uint32_t pool = 0x80310000, start = 0x80320000;
    struct Row {
        uint32_t used, size;
        bool taken;
        uint32_t rounded;
    };
    // From 96 used bytes, 4 more fill the pool exactly and are granted, while 5 round up to 8 and
    // would reach 104, so they are refused. A size of 0 is refused even in an empty pool, as is
    // 0xFFFFFFFC, which is huge when read as unsigned and -4 when signed.
    for (const Row& row : {Row{0, 5, true, 8}, Row{16, 1, true, 4}, Row{96, 4, true, 4}, Row{96, 5, false, 0},
                           Row{0, 0, false, 0}, Row{0, 0xFFFFFFFC, false, 0}}) {
        Harness h;
        // The record is four words: capacity, bytes used, start, next free address. The second and
        // fourth move together, so next free equals start plus used before and after the call.
        h.rdram.write_words(pool, {100, row.used, start, start + row.used});
        h.args({pool, row.size}).sets({reg::v0}).call(func_80278AB8, {{pool + 4, 4}, {pool + 0xC, 4}});
        EXPECT_EQ(h.v0(), row.taken ? start + row.used : 0u) << row.used << " " << row.size;
        EXPECT_EQ(h.rdram.word(pool + 4), row.used + row.rounded);
        EXPECT_EQ(h.rdram.word(pool + 0xC), start + row.used + row.rounded);
        EXPECT_EQ(h.rdram.word(pool), 100u);
    }
}

// The value is narrowed to its low byte before it is compared with the list: 0x180 and 0xFFFFFF80
// both become 0x80 and match the second entry.
TEST(Contracts13, SignedByteInAListEndedByMinusOne) {
    constexpr uint32_t list = 0x80310000;
    struct Row {
        uint32_t value, found;
    };
    // The 5 stands behind the terminator and must not be found. Asking for -1 also gives 0,
    // because the terminator ends the search and is not an entry.
    for (const Row& row : {Row{7, 1}, Row{3, 1}, Row{0xFFFFFF80, 1}, Row{0x180, 1}, Row{5, 0}, Row{0xFFFFFFFF, 0}}) {
        Harness h;
        h.rdram.write(list, {3, 0x80, 7, 0xFF, 5});
        h.args({row.value, list}).sets({reg::v0}).call(func_802A40B8);
        EXPECT_EQ(h.v0(), row.found) << row.value;
    }
}

// The offset is turned in the horizontal plane by the heading of the given object, then added to
// its position. The height offset is added as it is: 50 + 5 = 55.
TEST(Contracts13, PlacesAtAnOffsetTurnedByTheReferenceHeading) {
    Current h;
    plant_sine_table(h);
    // Only the low half, 0x4000, sets the turn: a quarter, with sine 1 and cosine 0. The high half
    // is there to show that the heading is copied to the current object as a whole word.
    h.rdram.write_words(other + 0xC8, {0x00014000});
    h.rdram.plant_table<float>(other + 0xA0, {100.0f, 50.0f, -30.0f});
    // The object pointer comes first, so under the MIPS o32 calling convention the floats after it
    // travel in the integer registers a1 to a3 as raw bits.
    h.args({other, f32_to_bits(10.0f), f32_to_bits(5.0f), f32_to_bits(20.0f)});
    h.call(func_8029F6E0, {{cur + 0xA0, 12}, {cur + 0xC8, 4}});
    EXPECT_NEAR(h.rdram.f32(cur + 0xA0), 120.0f, 1e-3); // 100 + 10 cos + 20 sin
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 55.0f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA8), -40.0f, 1e-3); // -30 + 20 cos - 10 sin
    EXPECT_EQ(h.rdram.word(cur + 0xC8), 0x00014000u);
}

// The bit meant is the one with value 2: 7 becomes 5, and a word where it is already clear stays
// 5.
TEST(Contracts13, ClearsBitTwoOfTheObjectPassFlags) {
    for (uint32_t flags : {0x00000007u, 0x00000005u}) {
        Harness h;
        h.rdram.write_words(0x8033D480, {flags});
        h.call(func_802A4728, {{0x8033D480, 4}});
        EXPECT_EQ(h.rdram.word(0x8033D480), flags & ~2u);
    }
}

// The result must be as if the source had been read whole before the first byte was written,
// whichever way the ranges overlap.
TEST(Contracts13, ByteCopyHandlesOverlapInEitherDirection) {
    constexpr uint32_t base = 0x80310000;
    struct Row {
        uint32_t from, to, count;
        std::vector<uint8_t> after; // the 24 bytes from base on
    };
    std::vector<uint8_t> start(24);
    for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i + 1);
    // Builds the expected bytes from the untouched start pattern, so overlap cannot disturb them.
    // A negative shift works through unsigned wrap-around: for at = 3 and by = -3 the first index
    // is 0, and bytes 0 to 19 become the values 4 to 23.
    auto shifted = [&](int by, uint32_t count, uint32_t at) {
        std::vector<uint8_t> v = start;
        for (uint32_t i = 0; i < count; ++i) v[at + by + i] = start[at + i];
        return v;
    };
    // The first row would smear if copied forwards, the second if copied backwards. The others
    // cover separate ranges, a count of zero, and a copy onto itself.
    for (const Row& row : {Row{base, base + 1, 20, shifted(1, 20, 0)}, Row{base + 3, base, 20, shifted(-3, 20, 3)},
                           Row{base, base + 16, 4, shifted(16, 4, 0)}, Row{base, base + 1, 0, start},
                           Row{base + 2, base + 2, 8, start}}) {
        Harness h;
        h.rdram.write(base, std::span<const uint8_t>(start));
        // The source comes first and the destination second, the reverse of memcpy.
        h.args({row.from, row.to, row.count}).call(func_80324910, {{base, 24}});
        EXPECT_EQ(h.rdram.read(base, 24), row.after) << row.from - base << " -> " << row.to - base;
    }
}

// The order matters: the first callee works on the speeds, the second leaves the velocity in +0xAC
// to +0xB4, and only then is the velocity added to the position at +0xA0.
TEST(Contracts13, MovesByTheVelocityOfTheTransformedSpeeds) {
    Fake<fn::func_802A2930> transform;
    // The velocity is written inside the fake, not planted beforehand, so a routine that added it
    // before this call would miss these numbers.
    Fake<fn::func_802A3124> turn([](uint8_t* rdram, velkor_context*) {
        swc1(rdram, cur + 0xAC, 1.5f);
        swc1(rdram, cur + 0xB0, -2.0f);
        swc1(rdram, cur + 0xB4, 4.0f);
    });
    Current h;
    h.rdram.plant_table<float>(cur + 0xA0, {10.0f, 20.0f, 30.0f});
    h.call(func_802A31E0, {{cur + 0xA0, 24}});
    // The log is shared by the fakes, which is what lets the test check the order between two
    // different callees.
    const CallList& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::func_802A2930);
    EXPECT_EQ(log[0].a[0], cur);
    EXPECT_EQ(log[0].a[1], 44u);
    EXPECT_EQ(log[0].a[2], 15u);
    EXPECT_EQ(log[1].callee, fn::func_802A3124);
    EXPECT_EQ(log[1].a[0], cur);
    // Start position plus velocity: 10 + 1.5, 20 - 2 and 30 + 4.
    EXPECT_EQ(h.rdram.f32(cur + 0xA0), 11.5f);
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 18.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0xA8), 34.0f);
}

// The argument is read as signed, so 0xFFFFFFFB is -5 and gives 5. Zero and the largest positive
// word come back unchanged.
TEST(Contracts13, AbsoluteValueOfAWord) {
    struct Row {
        uint32_t value, absolute;
    };
    for (const Row& row : {Row{5, 5}, Row{0xFFFFFFFB, 5}, Row{0, 0}, Row{0x7FFFFFFF, 0x7FFFFFFF}}) {
        Harness h;
        h.args({row.value}).sets({reg::v0}).call(func_802A3674);
        EXPECT_EQ(h.v0(), row.absolute) << row.value;
    }
}

// The second argument is stored as a half, so 0x0001FFFE leaves 0xFFFE. The word at 0x8032DF30
// receives the current object, not the first argument, which is why that argument is given a value
// different from cur.
TEST(Contracts13, KindAndCurrentObjectOfTheNextSpawn) {
    Current h;
    h.args({0x80301234, 0x0001FFFE}).call(func_802A1930, {{0x8033C53E, 2}, {0x8032DF30, 4}});
    EXPECT_EQ(h.rdram.half(0x8033C53E), 0xFFFE);
    EXPECT_EQ(h.rdram.word(0x8032DF30), cur);
}

// The state word changes when bit 0 of the flags is set, a surface is given, and the surface's
// first half is 1 or 10. Otherwise the planted 7 must remain.
TEST(Contracts13, FloorKindsOneAndTenStartStates100And101) {
    constexpr uint32_t floor = 0x80310000;
    struct Row {
        uint32_t flags, surface;
        int16_t kind;
        uint32_t state;
    };
    // Row two sets bit 3 beside bit 0 and must still count. The last three rows each break one
    // condition: another kind, bit 0 clear, and a null surface, which must not be read as a
    // record.
    for (const Row& row : {Row{0x0001, floor, 1, 100}, Row{0x0009, floor, 10, 101}, Row{0x0001, floor, 2, 7},
                           Row{0x0002, floor, 1, 7}, Row{0x0001, 0, 1, 7}}) {
        Current h;
        h.rdram.plant_table<int16_t>(floor, {row.kind});
        h.rdram.write_words(cur + 0x14C, {7});
        h.args({row.flags, row.surface}).call(func_802E5A80, {{cur + 0x14C, 4}});
        EXPECT_EQ(h.rdram.word(cur + 0x14C), row.state) << row.flags << " " << row.kind;
    }
}

// Both routines run the script address through func_80277F50 and store the answer, but they differ
// in object and field: func_802A148C writes +0x20C of the current object, func_802A44F4 writes
// +0x218 of the object passed in.
TEST(Contracts13, ScriptAddressesAreConvertedIntoTheirFields) {
    struct Row {
        bool own;
        uint32_t field;
    };
    for (const Row& row : {Row{true, 0x20C}, Row{false, 0x218}}) {
        Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* ctx) {
            // The answer is built from the argument: 0x80300000 plus the low half 0x1234 gives
            // 0x80301234. Storing the raw 0x13001234 would therefore fail the last check.
            returns_v0(ctx, 0x80400000u - 0x100000u + (gpr(ctx, reg::a0) & 0xFFFF));
        });
        Current h;
        const uint32_t obj = row.own ? cur : other;
        if (row.own) {
            h.args({0x13001234}).call(func_802A148C, {{obj + row.field, 4}});
        } else {
            h.args({other, 0x13001234}).call(func_802A44F4, {{obj + row.field, 4}});
        }
        ASSERT_EQ(convert.calls().size(), 1u);
        EXPECT_EQ(convert.calls()[0].a[0], 0x13001234u);
        EXPECT_EQ(h.rdram.word(obj + row.field), 0x80301234u);
    }
}

// 0xF0FF without the bits of 0x0C0F is 0xF0F0. The 0x0C00 part of the mask was already clear in
// the word and must stay so, which a routine that flipped the bits would get wrong.
TEST(Contracts13, ClearsTheGivenBitsOfTheObjectPassFlags) {
    Harness h;
    h.rdram.write_words(0x8033D480, {0x0000F0FF});
    h.args({0x00000C0F}).call(func_802A4774, {{0x8033D480, 4}});
    EXPECT_EQ(h.rdram.word(0x8033D480), 0x0000F0F0u);
}

// The result is 1 when the step's flags have bit 0 set and bit 3 clear, and the request is made in
// just those cases. The floor state routine, whose own rules are tested above, is called whatever
// the flags are.
TEST(Contracts13, MotionStepWithFloorStatesAndLandingRequest) {
    constexpr uint32_t out = 0x80310000, floor = 0x80312000;
    struct Row {
        uint32_t flags, result;
    };
    // 0x0009 has bit 0 but also bit 3, so it gives 0. The last row fills the upper half of the
    // register: out must receive 0x8001, and the upper bits must not change the result.
    for (const Row& row : {Row{0x0001, 1}, Row{0x0009, 0}, Row{0x0002, 0}, Row{0xFFFF8001, 1}}) {
        Fake<fn::func_802E4E90> step([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.flags); });
        Fake<fn::func_802E5A80> states;
        Fake<fn::func_802CA1E0> request;
        Current h;
        // The floor is taken from this global word after the step and handed to the state routine
        // as its second argument.
        h.rdram.write_words(0x80361450, {floor});
        h.args({out}).sets({reg::v0}).call(func_802E5DE8, {{out, 2}});
        EXPECT_EQ(h.v0(), row.result) << row.flags;
        EXPECT_EQ(h.rdram.half(out), row.flags & 0xFFFF);
        ASSERT_EQ(states.calls().size(), 1u);
        // The comparison is cut to 16 bits, so the test leaves open what the upper half of the
        // register holds.
        EXPECT_EQ(states.calls()[0].a[0] & 0xFFFF, row.flags & 0xFFFF);
        EXPECT_EQ(states.calls()[0].a[1], floor);
        ASSERT_EQ(request.calls().size(), row.result);
        if (row.result) {
            EXPECT_EQ(request.calls()[0].a[0], 0x30364081u);
        }
    }
}

// The step is added first and the sum compared with the limit afterwards. The sign of the step
// picks the side: a sum above the limit is cut for an upward step, a sum below it for a downward
// one, and v0 is 1 when it was cut.
TEST(Contracts13, StepWithClampInTheStepsDirection) {
    constexpr uint32_t value = 0x80310000;
    struct Row {
        float start, limit, step, after;
        uint32_t clamped;
    };
    // 9 + 2 = 11 is cut to 10, while 8 + 2 lands on 10 exactly and does not count as cut.
    // Downwards, -3 - 4 = -7 is cut to -5. A step of 0 follows the upward rule, so 20 is pulled
    // down to 10.
    for (const Row& row : {Row{1.0f, 10.0f, 2.0f, 3.0f, 0}, Row{9.0f, 10.0f, 2.0f, 10.0f, 1}, Row{8.0f, 10.0f, 2.0f, 10.0f, 0},
                           Row{1.0f, -5.0f, -4.0f, -3.0f, 0}, Row{-3.0f, -5.0f, -4.0f, -5.0f, 1},
                           Row{20.0f, 10.0f, 0.0f, 10.0f, 1}}) {
        Harness h;
        h.rdram.write_f32(value, row.start);
        h.args({value, f32_to_bits(row.limit), f32_to_bits(row.step)}).sets({reg::v0}).call(func_8029E3E8, {{value, 4}});
        EXPECT_EQ(h.rdram.f32(value), row.after) << row.start << " " << row.step;
        EXPECT_EQ(h.v0(), row.clamped) << row.start << " " << row.step;
    }
}

// The byte at 0x80332610 must be 0 while the step runs and 1 afterwards. The starting values 0 and
// 7 show that it is set to 1 and not put back to what it was.
TEST(Contracts13, PlainMotionStepGivesTheStepsFlags) {
    for (uint8_t before : {uint8_t{1}, uint8_t{0}, uint8_t{7}}) {
        // Neither 0 nor 1, so the check below fails if the step is never called.
        uint8_t during = 0xEE;
        Fake<fn::func_802E4E90> step([&](uint8_t* rdram, velkor_context* ctx) {
            during = lbu(rdram, 0x80332610);
            returns_v0(ctx, 0x00018009);
        });
        Harness h;
        h.rdram.write(0x80332610, {before});
        h.sets({reg::v0}).call(func_802E5114, {{0x80332610, 1}});
        EXPECT_EQ(during, 0);
        EXPECT_EQ(h.rdram.byte(0x80332610), 1);
        EXPECT_EQ(h.v0() & 0xFFFF, 0x8009u);
    }
}

// The first sound needs an argument of 0 and a speed whose size is at least 28. The sign does not
// matter, the bound itself counts, 27.5 falls short, and an argument of 1 gives the second sound
// even at 40.
TEST(Contracts13, SlideSoundByTheArgumentAndTheSpeed) {
    constexpr uint32_t state = 0x8033B170;
    struct Row {
        uint32_t argument;
        float speed;
        uint32_t sound;
    };
    for (const Row& row : {Row{0, 28.0f, 0x24308081}, Row{0, -28.0f, 0x24308081}, Row{0, 27.5f, 0x24058081},
                           Row{1, 40.0f, 0x24058081}}) {
        Fake<fn::func_80251120> play;
        Harness h;
        h.rdram.write_words(state + 0x1C, {row.argument});
        h.rdram.write_f32(state + 0x54, row.speed);
        h.args({state}).call(func_8026A090);
        ASSERT_EQ(play.calls().size(), 1u);
        EXPECT_EQ(play.calls()[0].a[0], state);
        EXPECT_EQ(play.calls()[0].a[1], row.sound) << row.speed;
        EXPECT_EQ(play.calls()[0].a[2], 0x20000u);
    }
}

// The angle argument is added to the facing half at +0x2E: 0x1000 + 0x3000 = 0x4000, a quarter
// turn. The point 50 ahead is then x = 10 + 50 = 60 with z still 30, and the search starts at
// height 20 + 100 = 120.
TEST(Contracts13, GroundAheadIsSearchedAHundredAboveThePointInFront) {
    constexpr uint32_t state = 0x8033B170;
    Fake<fn::func_80381900> floor([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -42.5f); });
    Harness h;
    plant_sine_table(h);
    h.rdram.plant_table<float>(state + 0x3C, {10.0f, 20.0f, 30.0f});
    h.rdram.plant_table<int16_t>(state + 0x2E, {0x3000});
    h.args({state, 0x1000, f32_to_bits(50.0f)}).sets_float({0}).call(func_80251F24);
    ASSERT_EQ(floor.calls().size(), 1u);
    EXPECT_NEAR(floor.calls()[0].f12, 60.0f, 1e-3);  // 10 + 50 sin(quarter turn)
    EXPECT_EQ(floor.calls()[0].f14, 120.0f);
    // The third float argument travels in a2 as bits, since only the first two use float registers
    // here.
    EXPECT_NEAR(bits_to_f32(floor.calls()[0].a[2]), 30.0f, 1e-3);
    // The height found by the search comes back unchanged in f0.
    EXPECT_EQ(h.f0(), -42.5f);
}

// The word at +0x68 receives the current object for every script, while the held state at +0x124
// depends on which script address is passed.
TEST(Contracts13, NewObjectIsLinkedToTheCurrentOneAndItsHeldState) {
    struct Row {
        uint32_t flags, script, held;
    };
    // The three addresses with a held state of their own give 1, 2 and 3, in an order that does
    // not follow the addresses. The last row is a script outside them, and the planted 9 must
    // stay.
    for (const Row& row : {Row{0x400, 0x13003464, 1}, Row{0x400, 0x13003474, 2}, Row{0x400, 0x1300346C, 3},
                           Row{0x400, 0x13000708, 9}}) {
        Fake<fn::func_80277F50> convert;
        Current h;
        h.rdram.write_words(other + 0x8C, {row.flags});
        h.rdram.write_words(other + 0x124, {9});
        h.args({other, row.script}).call(func_8029E1B0, {{other + 0x68, 4}, {other + 0x124, 4}});
        EXPECT_EQ(h.rdram.word(other + 0x68), cur);
        EXPECT_EQ(h.rdram.word(other + 0x124), row.held) << row.script;
    }
}

// Each result is the dot product of the vector with a column of the matrix as laid out in memory,
// so the first is 1*1 + 4*(-1) + 7*2 = 11. The 100s and the last row of the matrix are there to
// spoil the result if they were used. Small whole numbers are exact in floats, so equality is a
// fair check.
TEST(Contracts13, VectorTurnedByTheUpperThreeByThree) {
    constexpr uint32_t matrix = 0x80310000, out = 0x80310100, in = 0x80310200;
    Harness h;
    h.rdram.plant_table<float>(matrix, {1, 2, 3, 100, 4, 5, 6, 100, 7, 8, 9, 100, 50, 60, 70, 1});
    h.rdram.plant_table<float>(in, {1.0f, -1.0f, 2.0f});
    h.args({matrix, out, in}).call(func_8029F200, {{out, 12}});
    EXPECT_EQ(h.rdram.f32(out + 0), 1.0f - 4.0f + 14.0f);
    EXPECT_EQ(h.rdram.f32(out + 4), 2.0f - 5.0f + 16.0f);
    EXPECT_EQ(h.rdram.f32(out + 8), 3.0f - 6.0f + 18.0f);
}

// Bit 0x200 of the word at +0xEC decides. When it is set the whole word at +0x1B4 is copied, with
// its upper half; with another bit set alone the heading keeps 0x1000.
TEST(Contracts13, WallContactTurnsTheHeadingToTheStoredOne) {
    for (uint32_t flags : {0x0201u, 0x0001u}) {
        Current h;
        h.rdram.write_words(cur + 0xEC, {flags});
        h.rdram.write_words(cur + 0xC8, {0x1000});
        h.rdram.write_words(cur + 0x1B4, {0x00017000});
        h.call(func_802A452C, {{cur + 0xC8, 4}});
        EXPECT_EQ(h.rdram.word(cur + 0xC8), flags & 0x200 ? 0x00017000u : 0x1000u);
    }
}

// The number goes to the callee as its second argument, between two zeros, and is also kept as a
// half at 0x8032D608.
TEST(Contracts13, MusicRequestIsStartedAndRemembered) {
    Fake<fn::func_803219AC> start;
    Harness h;
    h.args({3871}).call(func_802492D0, {{0x8032D608, 2}});
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[0], 0u);
    EXPECT_EQ(start.calls()[0].a[1], 3871u);
    EXPECT_EQ(start.calls()[0].a[2], 0u);
    EXPECT_EQ(h.rdram.half(0x8032D608), 3871);
}

// With no integer argument in front, the two floats arrive in f12 and f14. They go to neighbouring
// words, the radius at +0x1F8 and the height at +0x1FC.
TEST(Contracts13, HitboxRadiusAndHeight) {
    Current h;
    h.float_args(37.5f, 120.0f).call(func_802A19C8, {{cur + 0x1F8, 8}});
    EXPECT_EQ(h.rdram.f32(cur + 0x1F8), 37.5f);
    EXPECT_EQ(h.rdram.f32(cur + 0x1FC), 120.0f);
}

// Angles and speeds are added as full 32-bit words, not as 16-bit angles: 0xFFFF + 2 carries into
// the upper half as 0x10001, and 0x7FFFFFFF + 1 wraps to 0x80000000.
TEST(Contracts13, FaceAnglesAdvanceByTheirSpeeds) {
    Current h;
    h.rdram.write_words(cur + 0xD0, {0x100, 0xFFFF, 0x7FFFFFFF});
    h.rdram.write_words(cur + 0x114, {0x20, 2, 1});
    h.call(func_802A2BC4, {{cur + 0xD0, 12}});
    EXPECT_EQ(h.rdram.word(cur + 0xD0), 0x120u);
    EXPECT_EQ(h.rdram.word(cur + 0xD4), 0x10001u);
    EXPECT_EQ(h.rdram.word(cur + 0xD8), 0x80000000u);
}

// The table is first made the object's own at +0x120, then the number is stored. The callee
// receives the address of the entry, table + 2 * 4, and not the entry's contents, so the table
// needs no planted words here.
TEST(Contracts13, AnimationOfAGivenObjectFromAGivenTable) {
    constexpr uint32_t table = 0x80310000;
    Fake<fn::func_8037C658> start;
    Current h;
    h.args({other, table, 2}).call(func_8029F59C, {{other + 0x120, 4}, {other + 0x178, 4}});
    EXPECT_EQ(h.rdram.word(other + 0x120), table);
    EXPECT_EQ(h.rdram.word(other + 0x178), 2u);
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[0], other);
    EXPECT_EQ(start.calls()[0].a[1], table + 8);
}

// The start address need not be on a word boundary, and a count of zero must leave memory alone.
TEST(Contracts13, ZeroFillOfAnyAlignmentAndLength) {
    constexpr uint32_t base = 0x80310000;
    struct Row {
        uint32_t offset, count;
    };
    // The rows cover whole blocks from an aligned start, an unaligned start running over bytes 3
    // to 43, a single byte inside a word, and nothing.
    for (const Row& row : {Row{0, 64}, Row{3, 41}, Row{5, 1}, Row{2, 0}}) {
        Harness h;
        std::vector<uint8_t> ones(80, 0xAB);
        h.rdram.write(base, std::span<const uint8_t>(ones));
        // The range given covers all 80 bytes, so the loop below has to check for itself that the
        // bytes around the fill keep 0xAB.
        h.args({base + row.offset, row.count}).call(func_80324570, {{base, 80}});
        const std::vector<uint8_t> after = h.rdram.read(base, 80);
        for (uint32_t i = 0; i < 80; ++i) {
            const bool inside = i >= row.offset && i < row.offset + row.count;
            EXPECT_EQ(after[i], inside ? 0 : 0xAB) << row.offset << "+" << row.count << " at " << i;
        }
    }
}

// The velocity is speed times sine for x and speed times cosine for z; a negative speed at the
// same heading reverses it, from 10 to -10.
TEST(Contracts13, BodyRecordFromPositionSpeedAndHeading) {
    constexpr uint32_t body = 0x80310000;
    struct Row {
        float speed;
        uint32_t heading;
        float vx, vz;
    };
    for (const Row& row : {Row{10.0f, 0x4000, 10.0f, 0.0f}, Row{-10.0f, 0x4000, -10.0f, 0.0f}, Row{4.0f, 0, 0.0f, 4.0f}}) {
        Harness h;
        plant_sine_table(h);
        h.args({body, f32_to_bits(1.5f), f32_to_bits(-2.5f), f32_to_bits(row.speed)});
        // The first four arguments fill a0 to a3 and the rest go on the stack. The record has
        // another order than the call: the last two arguments become its first two words.
        h.stack_args({row.heading, f32_to_bits(0.75f), f32_to_bits(30.0f)}).call(func_80255238, {{body, 24}});
        EXPECT_EQ(h.rdram.f32(body + 0x00), 0.75f);
        EXPECT_EQ(h.rdram.f32(body + 0x04), 30.0f);
        EXPECT_EQ(h.rdram.f32(body + 0x08), 1.5f);
        EXPECT_EQ(h.rdram.f32(body + 0x0C), -2.5f);
        EXPECT_NEAR(h.rdram.f32(body + 0x10), row.vx, 1e-4) << row.speed;
        EXPECT_NEAR(h.rdram.f32(body + 0x14), row.vz, 1e-4) << row.speed;
    }
}

// The contact list has the layout of the membership test, count at +0x76 and pointers from +0x78,
// reached through the pointer at +0x88. Each contact's own kind is the word at +0x130.
TEST(Contracts13, FirstContactOfAnInteractionKind) {
    constexpr uint32_t state = 0x8033B170, body = 0x80308000;
    constexpr uint32_t a = 0x80304000, b = 0x80304400, c = 0x80304800;
    struct Row {
        uint32_t kind, found;
    };
    // Both b and c have kind 0x40, and the earlier one must win. No contact has kind 0x2, which
    // gives a null pointer.
    for (const Row& row : {Row{0x40, b}, Row{0x8, a}, Row{0x2, 0}}) {
        Harness h;
        h.rdram.write_words(state + 0x88, {body});
        h.rdram.plant_table<int16_t>(body + 0x76, {3});
        h.rdram.write_words(body + 0x78, {a, b, c});
        h.rdram.write_words(a + 0x130, {0x8});
        h.rdram.write_words(b + 0x130, {0x40});
        h.rdram.write_words(c + 0x130, {0x40});
        h.args({state, row.kind}).sets({reg::v0}).call(func_8024CBFC);
        EXPECT_EQ(h.v0(), row.found) << row.kind;
    }
}

// The destination comes first and the source second. The destination starts at 1 so that a swapped
// copy is noticed.
TEST(Contracts13, CopiesTheHeightOffsetOfAnotherObject) {
    Harness h;
    h.rdram.write_f32(other + 0xDC, 42.0f);
    h.rdram.write_f32(cur + 0xDC, 1.0f);
    h.args({cur, other}).call(func_8029F0C8, {{cur + 0xDC, 4}});
    EXPECT_EQ(h.rdram.f32(cur + 0xDC), 42.0f);
}

// The result is compared with zero and nothing more, so the routine may return the bit as 0x10 or
// as 1. The other set bits of the half must not make it nonzero.
TEST(Contracts13, HiddenBitOfAnObject) {
    for (uint16_t flags : {uint16_t{0x8011}, uint16_t{0x8001}}) {
        Harness h;
        h.rdram.plant_table<uint16_t>(other + 0x02, {flags});
        h.args({other}).sets({reg::v0}).call(func_802A46CC);
        EXPECT_EQ(h.v0() != 0, (flags & 0x10) != 0) << flags;
    }
}

// Each of the 240 records of 0x260 bytes points at +0x60 to the record behind it in memory, so the
// first links to 0x8033D6E8. The last holds 0, which ends the chain, and the word at 0x80361150
// holds its head.
TEST(Contracts13, ObjectPoolBecomesOneFreeChain) {
    constexpr uint32_t pool = 0x8033D488, record = 0x260;
    Harness h;
    h.call(func_802C99B8, {{pool, 240 * record}, {0x80361150, 4}});
    EXPECT_EQ(h.rdram.word(0x80361150), pool);
    for (uint32_t n = 0; n < 240; ++n) {
        EXPECT_EQ(h.rdram.word(pool + n * record + 0x60), n == 239 ? 0u : pool + (n + 1) * record) << n;
    }
}

// Quotient times divisor plus remainder still equals the dividend, but the fix-up changes both for
// a positive remainder with a negative divisor. Truncating 7 / -2 gives -3 and 1; the routine adds
// 1 to the quotient and subtracts the divisor from the remainder, giving -2 and 3. For -7 / 2 the
// truncated -3 and -1 stand.
TEST(Contracts13, SignedDivisionWithTheRemainderFixUp) {
    constexpr uint32_t out = 0x80310000;
    struct Row {
        int64_t dividend, divisor, q, r;
    };
    for (const Row& row : {Row{7, -2, -2, 3}, Row{-7, 2, -3, -1}, Row{0x100000005LL, 2, 0x80000002LL, 1}}) {
        Harness h;
        // 64-bit values are passed and stored as two words with the high one first.
        const auto hi = [](int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32); };
        const auto lo = [](int64_t v) { return static_cast<uint32_t>(v); };
        // The zero is padding: a 64-bit argument must start at an even register, so the dividend
        // goes in a2 and a3 and the divisor moves to the stack.
        h.args({out, 0, hi(row.dividend), lo(row.dividend)}).stack_args({hi(row.divisor), lo(row.divisor)});
        h.call(func_8032B060, {{out, 16}});
        EXPECT_EQ(h.rdram.word(out), hi(row.q));
        EXPECT_EQ(h.rdram.word(out + 4), lo(row.q));
        EXPECT_EQ(h.rdram.word(out + 8), hi(row.r));
        EXPECT_EQ(h.rdram.word(out + 12), lo(row.r));
    }
}

// The bits are compared, not the value, because -0.0 equals 0.0 as a float but has its sign bit
// set.
TEST(Contracts13, ZeroInFloatResult) {
    Harness h;
    h.sets_float({0}).call(func_80255080);
    EXPECT_EQ(f32_to_bits(h.f0()), 0u);
}

// No memory ranges are given to the call, and the empty log shows that no faked callee was
// entered.
TEST(Contracts13, EmptyRoutineChangesNothing) {
    Harness h;
    h.call(func_802461CC);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

// The result turns against the difference a - b: 10 - 0 gives -5 and 0 - 10 gives 5. A difference
// of 3 lies inside the zone and gives 0, while one of exactly 5 already counts as outside.
TEST(Contracts13, DeadZoneGivesZeroInsideAndTheSignedSpeedOutside) {
    // the dead zone and the speed are equal here: callers name their registers differently
    struct Row {
        float a, b, result;
    };
    for (const Row& row : {Row{10.0f, 0.0f, -5.0f}, Row{3.0f, 0.0f, 0.0f}, Row{0.0f, 10.0f, 5.0f}, Row{-3.0f, 0.0f, 0.0f},
                           Row{5.0f, 0.0f, -5.0f}, Row{0.0f, 5.0f, 5.0f}}) {
        Harness h;
        // The two zeros fill a0 and a1, whose places are taken by the floats in f12 and f14, so
        // the dead zone and the speed arrive in a2 and a3.
        h.float_args(row.a, row.b).args({0, 0, f32_to_bits(5.0f), f32_to_bits(5.0f)}).sets_float({0});
        h.call(func_802A1370);
        EXPECT_EQ(h.f0(), row.result) << row.a << " " << row.b;
    }
}

// The record is number 0 when the current object is the reference object and number 1 otherwise.
// The two are planted with values that differ by k, so reading the wrong one shows.
TEST(Contracts13, RestoresMotionFromThePlayerRecordOfTheObject) {
    // The first record begins 0x30 bytes into the block at 0x8033B170 that other tests call state,
    // so its position at +0x0C is the same memory as their state + 0x3C.
    constexpr uint32_t records = 0x8033B1A0, size = 200; // the two save records
    for (bool is_reference : {true, false}) {
        Current h;
        h.rdram.write_words(reference_pointer, {is_reference ? cur : other});
        for (uint32_t k = 0; k < 2; ++k) {
            const uint32_t r = records + k * size;
            // These three halves must be sign-extended into the words at +0x114 of the object: -20
            // becomes 0xFFFFFFEC there.
            h.rdram.plant_table<int16_t>(r + 0x02, {static_cast<int16_t>(10 + k), static_cast<int16_t>(-20 - k), 30});
            // Six floats in a row: the first three are restored as the position at +0xA0, the next
            // three as the velocity at +0xAC.
            h.rdram.plant_table<float>(r + 0x0C, {1.0f + k, 2.0f, 3.0f, 4.0f + k, 5.0f, 6.0f});
        }
        h.call(func_8029C780, {{cur + 0xA0, 0x24}, {cur + 0xC4, 0x18}, {cur + 0x114, 12}});
        const uint32_t k = is_reference ? 0 : 1;
        EXPECT_EQ(h.rdram.f32(cur + 0xAC), 4.0f + k);
        EXPECT_EQ(h.rdram.f32(cur + 0xB0), 5.0f);
        EXPECT_EQ(h.rdram.f32(cur + 0xB4), 6.0f);
        EXPECT_EQ(h.rdram.f32(cur + 0xA0), 1.0f + k);
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), 2.0f);
        EXPECT_EQ(h.rdram.f32(cur + 0xA8), 3.0f);
        EXPECT_EQ(h.rdram.word(cur + 0x114), 10 + k);
        EXPECT_EQ(h.rdram.word(cur + 0x118), static_cast<uint32_t>(-20 - static_cast<int32_t>(k)));
        EXPECT_EQ(h.rdram.word(cur + 0x11C), 30u);
    }
}

// The height difference here is 30. When it reaches the threshold, v0 is 1 and func_8029F6BC,
// which sets bit 0x10 of the display flags, is called; below the threshold v0 is 0 and
// func_8029F694 clears the bit. An exact match, 30 against 30, counts as reached.
TEST(Contracts13, ShownOrHiddenByTheVerticalDistance) {
    constexpr uint32_t reference = 0x80304000;
    struct Row {
        float threshold;
        uint32_t shown;
    };
    for (const Row& row : {Row{50.0f, 0}, Row{30.0f, 1}, Row{10.0f, 1}}) {
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_8029F694> show;
        Fake<fn::func_8029F6BC> hide;
        Current h;
        h.rdram.write_words(reference_pointer, {reference});
        h.rdram.write_f32(cur + 0xA4, 70.0f);
        h.rdram.write_f32(reference + 0xA4, 100.0f);
        h.float_args(row.threshold).sets({reg::v0}).call(func_802A4564);
        EXPECT_EQ(h.v0(), row.shown) << row.threshold;
        ASSERT_EQ(absolute.calls().size(), 1u);
        // The sign is dropped so that the test accepts the subtraction in either order.
        EXPECT_EQ(std::fabs(absolute.calls()[0].f12), 30.0f);
        EXPECT_EQ(show.calls().size(), row.shown ? 0u : 1u);
        EXPECT_EQ(hide.calls().size(), row.shown ? 1u : 0u);
    }
}

// A speed below -70 is raised to -70 before it is added to the height, so -100 takes 1000 to 930
// and not to 900. Upward speeds are not limited by this routine.
TEST(Contracts13, FallSpeedIsLimitedThenApplied) {
    struct Row {
        float speed, after;
    };
    for (const Row& row : {Row{-100.0f, -70.0f}, Row{-70.0f, -70.0f}, Row{-10.0f, -10.0f}, Row{25.0f, 25.0f}}) {
        Current h;
        h.rdram.write_f32(cur + 0xB0, row.speed);
        h.rdram.write_f32(cur + 0xA4, 1000.0f);
        h.call(func_802A12A4, {{cur + 0xA4, 4}, {cur + 0xB0, 4}});
        EXPECT_EQ(h.rdram.f32(cur + 0xB0), row.after) << row.speed;
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), 1000.0f + row.after) << row.speed;
    }
}

// Three words and three halves make 12 + 6 = 0x12 bytes, which ends in the middle of the fifth
// word. Clearing by whole words to the end would destroy the half behind the record.
TEST(Contracts13, ClearsThePointAndTheThreeHalvesOfARecord) {
    constexpr uint32_t record = 0x80310000;
    Harness h;
    h.rdram.write_words(record, {1, 2, 3, 4, 5, 6});
    h.args({record}).call(func_802A2ED4, {{record, 0x12}});
    EXPECT_EQ(h.rdram.read(record, 0x12), std::vector<uint8_t>(0x12, 0));
    EXPECT_EQ(h.rdram.half(record + 0x12), 0x0005); // the low half of the fifth word stays
}

// The same matrix and vector as in the untransposed test, but each result now uses a row: 1*1 +
// 2*(-1) + 3*2 = 5 where the other routine gives 11.
TEST(Contracts13, VectorTurnedByTheTransposedUpperThreeByThree) {
    constexpr uint32_t matrix = 0x80310000, out = 0x80310100, in = 0x80310200;
    Harness h;
    h.rdram.plant_table<float>(matrix, {1, 2, 3, 100, 4, 5, 6, 100, 7, 8, 9, 100, 50, 60, 70, 1});
    h.rdram.plant_table<float>(in, {1.0f, -1.0f, 2.0f});
    h.args({matrix, out, in}).call(func_8029F274, {{out, 12}});
    EXPECT_EQ(h.rdram.f32(out + 0), 1.0f - 2.0f + 6.0f);
    EXPECT_EQ(h.rdram.f32(out + 4), 4.0f - 5.0f + 12.0f);
    EXPECT_EQ(h.rdram.f32(out + 8), 7.0f - 8.0f + 18.0f);
}

// The mode is cut to its low half and used as an index if it is below 3, so 0x10001 acts as mode 1
// and applies -1. The table has a fourth value planted to show that mode 3 is refused by the range
// check and not for lack of data.
TEST(Contracts13, SoundOutputModeFromItsTable) {
    for (uint32_t mode : {0u, 2u, 3u, 0x10001u}) {
        Fake<fn::func_8032231C> apply;
        Harness h;
        h.rdram.plant_table<int16_t>(0x8032D628, {7, -1, 0x33, 0x44});
        h.args({mode}).call(func_80248E08);
        const uint32_t n = mode & 0xFFFF;
        ASSERT_EQ(apply.calls().size(), n < 3 ? 1u : 0u) << mode;
        if (n < 3) {
            EXPECT_EQ(static_cast<int16_t>(apply.calls()[0].a[0]), (std::array<int16_t, 3>{7, -1, 0x33})[n]);
        }
    }
}

// The height offset at +0xDC is added to y alone: 2 + 40 = 42. The three angle words are cut to
// their low halves and packed from out + 0x1A, so 0x00011234 is stored as 0x1234.
TEST(Contracts13, DrawnPlaceOfAnObjectRaisedByItsHeightOffset) {
    constexpr uint32_t out = 0x80310000;
    Harness h;
    h.rdram.plant_table<float>(other + 0xA0, {1.0f, 2.0f, 3.0f});
    h.rdram.write_f32(other + 0xDC, 40.0f);
    h.rdram.write_words(other + 0xC4, {0x00011234, 0xFFFF8000, 0x00000007});
    h.args({out, other}).call(func_802A27B0, {{out + 0x1A, 6}, {out + 0x20, 12}});
    EXPECT_EQ(h.rdram.f32(out + 0x20), 1.0f);
    EXPECT_EQ(h.rdram.f32(out + 0x24), 42.0f);
    EXPECT_EQ(h.rdram.f32(out + 0x28), 3.0f);
    EXPECT_EQ(h.rdram.half(out + 0x1A), 0x1234);
    EXPECT_EQ(h.rdram.half(out + 0x1C), 0x8000);
    EXPECT_EQ(h.rdram.half(out + 0x1E), 0x0007);
}

// The forward speed is quartered, 40 to 10, and the vertical speed halved, -12 to -6. The height
// becomes the surface height less 100, here -300 - 100 = -400. The result of the action change is
// returned in v0.
TEST(Contracts13, EnteringTheSurfaceActionSlowsAndPlacesBelowTheSurface) {
    constexpr uint32_t state = 0x8033B170, area = 0x80310000, camera = 0x80310100;
    struct Row {
        uint32_t action;
        uint8_t camera_mode;
    };
    // The rows differ in two independent ways: bit 0x80000 of the action decides whether the half
    // at +0x2C is kept, and a camera mode that is already 8 must not be set again.
    for (const Row& row : {Row{0x0C400201, 3}, Row{0x00080000, 8}}) {
        Fake<fn::func_8037897C> clear;
        Fake<fn::func_80286188> mode;
        Fake<fn::func_80252CF4> change([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 1); });
        Harness h;
        h.rdram.write_words(state + 0x0C, {row.action});
        h.rdram.write_words(state + 0x90, {area});
        h.rdram.write_words(area + 0x24, {camera});
        h.rdram.write(camera, {row.camera_mode});
        h.rdram.write_f32(state + 0x54, 40.0f);
        h.rdram.write_f32(state + 0x4C, -12.0f);
        h.rdram.plant_table<int16_t>(state + 0x76, {-300});
        // The second value lands at +0x2E, between the two halves that may be cleared, and is
        // outside the ranges given to the call.
        h.rdram.plant_table<int16_t>(state + 0x2C, {0x1234, 0x0777});
        h.args({state}).sets({reg::v0});
        h.call(func_80253488, {{state + 0x2C, 2}, {state + 0x30, 2}, {state + 0x40, 4}, {state + 0x4C, 4}, {state + 0x54, 4}});
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.f32(state + 0x54), 10.0f);
        EXPECT_EQ(h.rdram.f32(state + 0x4C), -6.0f);
        EXPECT_EQ(h.rdram.f32(state + 0x40), -400.0f);
        EXPECT_EQ(h.rdram.half(state + 0x30), 0);
        EXPECT_EQ(h.rdram.half(state + 0x2C), row.action & 0x80000 ? 0x1234 : 0);
        ASSERT_EQ(clear.calls().size(), 1u);
        EXPECT_EQ(clear.calls()[0].a, (std::array<uint32_t, 4>{state + 0x32, 0, 0, 0}));
        ASSERT_EQ(mode.calls().size(), row.camera_mode == 8 ? 0u : 1u);
        if (row.camera_mode != 8) {
            EXPECT_EQ(mode.calls()[0].a[0], camera);
            EXPECT_EQ(mode.calls()[0].a[1], 8u);
            EXPECT_EQ(mode.calls()[0].a[2], 1u);
        }
        ASSERT_EQ(change.calls().size(), 1u);
        EXPECT_EQ(change.calls()[0].a[0], state);
        EXPECT_EQ(change.calls()[0].a[1], 0x300022E2u);
        EXPECT_EQ(change.calls()[0].a[2], 0u);
    }
}

// x and z come from the record that +0x98 points to, the height from the character's own position
// at +0x40. The 0 planted as the record's height must not be used. The facing half is
// sign-extended into the heading word: -0x4000 becomes 0xFFFFC000.
TEST(Contracts13, HeldObjectIsPutDownInFront) {
    constexpr uint32_t state = 0x8033B170, held = 0x80304000, place = 0x80310000;
    // The first value equals what the faked conversion returns, so the object counts as that kind
    // and the extra routine is called; the second does not match. The rest of the work is the same
    // for both.
    for (uint32_t script : {0x80401000u, 0x80402000u}) {
        Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x80401000); });
        Fake<fn::func_8024934C> special;
        Fake<fn::func_8029E1B0> link;
        Harness h;
        h.rdram.write_words(state + 0x7C, {held});
        h.rdram.write_words(state + 0x98, {place});
        h.rdram.plant_table<float>(place + 0x18, {11.0f, 0.0f, 33.0f});
        h.rdram.write_f32(state + 0x40, 22.0f);
        h.rdram.plant_table<int16_t>(state + 0x2E, {-0x4000});
        h.rdram.write_words(held + 0x20C, {script});
        h.args({state}).call(func_8024C6C0, {{state + 0x7C, 4}, {held + 0xA0, 12}, {held + 0xC8, 4}});
        EXPECT_EQ(special.calls().size(), script == 0x80401000u ? 1u : 0u);
        ASSERT_EQ(link.calls().size(), 1u);
        EXPECT_EQ(link.calls()[0].a[0], held);
        // This is the script address for which the link test above expects a held state of 3.
        EXPECT_EQ(link.calls()[0].a[1], 0x1300346Cu);
        EXPECT_EQ(h.rdram.f32(held + 0xA0), 11.0f);
        EXPECT_EQ(h.rdram.f32(held + 0xA4), 22.0f);
        EXPECT_EQ(h.rdram.f32(held + 0xA8), 33.0f);
        EXPECT_EQ(h.rdram.word(held + 0xC8), 0xFFFFC000u);
        EXPECT_EQ(h.rdram.word(state + 0x7C), 0u);
    }
    // With a null pointer at +0x7C the routine must do nothing, so it gets no memory ranges and
    // the link routine stays uncalled. The fakes of the loop are gone by now, so a new one is
    // needed.
    Fake<fn::func_8029E1B0> link;
    Harness none;
    none.rdram.write_words(state + 0x7C, {0});
    none.args({state}).call(func_8024C6C0);
    EXPECT_TRUE(link.calls().empty());
}

// The child from the spawn call is passed on to the place and angle routines and returned in v0.
// Bit 0x200 is added to its flag word at +0x8C, which keeps the bit it had: 0x1 becomes 0x201.
TEST(Contracts13, ChildAtAGivenPlaceIsMarkedAndPlaced) {
    constexpr uint32_t parent = 0x80304000, child = 0x80306000;
    Fake<fn::func_8029ED20> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, child); });
    Fake<fn::func_8029E8BC> place;
    Fake<fn::func_8029E96C> angles;
    Harness h;
    h.rdram.write_words(child + 0x8C, {0x00000001});
    // The fourth argument, -100, is the x of the place. The stack carries on with y and z, then
    // the first two angles.
    h.args({parent, 0x6B, 0x13004321, 0xFFFFFF9C}).stack_args({50, 0x7FFF, 0x1000, 0xFFFFC000});
    h.sets({reg::v0}).call(func_8029EA24, {{child + 0x8C, 4}});
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{parent, 0, 0x6B, 0x13004321}));
    EXPECT_EQ(h.rdram.word(child + 0x8C), 0x00000201u);
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a[0], child);
    // The callee arguments are compared as signed halves, so the upper register bits are left
    // open.
    EXPECT_EQ(static_cast<int16_t>(place.calls()[0].a[1]), -100);
    EXPECT_EQ(static_cast<int16_t>(place.calls()[0].a[2]), 50);
    EXPECT_EQ(static_cast<int16_t>(place.calls()[0].a[3]), 0x7FFF);
    ASSERT_EQ(angles.calls().size(), 1u);
    EXPECT_EQ(angles.calls()[0].a[0], child);
    EXPECT_EQ(static_cast<int16_t>(angles.calls()[0].a[1]), 0x1000);
    EXPECT_EQ(static_cast<int16_t>(angles.calls()[0].a[2]), -0x4000);
}

// Slot 0 opens a new record: it flips the current index between 0 and 1 and clears the new
// record's half at +0x02. Other slots write into the record that is already current.
TEST(Contracts13, GraphicsTimeStampIntoTheCurrentRecord) {
    constexpr uint32_t records = 0x8033C390;
    struct Row {
        uint32_t slot;
        uint16_t current_before, current_after;
    };
    for (const Row& row : {Row{0, 0, 1}, Row{0, 1, 0}, Row{2, 1, 1}}) {
        // The 64-bit time comes back in two registers, high word in v0 and low word in v1, and
        // must be stored in that order.
        Fake<fn::osGetTime_velkor> clock([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, 0x00000012);
            set_gpr(ctx, reg::v1, 0x3456789A);
        });
        Harness h;
        h.rdram.plant_table<uint16_t>(0x8032DF18, {row.current_before});
        h.rdram.plant_table<uint16_t>(records + 2, {5});
        h.rdram.plant_table<uint16_t>(records + 200 + 2, {6});
        const uint32_t record = records + 200 * row.current_after;
        // Stamps are 8 bytes each from +0x30, so slot 2 of record 1 is written at 0x8033C390 + 200
        // + 0x30 + 16 = 0x8033C498.
        const uint32_t stamp = record + 0x30 + 8 * row.slot;
        h.args({row.slot}).call(func_8027E520, {{0x8032DF18, 2}, {record + 2, 2}, {stamp, 8}});
        EXPECT_EQ(h.rdram.half(0x8032DF18), row.current_after);
        EXPECT_EQ(h.rdram.word(stamp), 0x00000012u);
        EXPECT_EQ(h.rdram.word(stamp + 4), 0x3456789Au);
        // The planted counts are 5 for record 0 and 6 for record 1, hence 5 plus the index when
        // the count must survive.
        EXPECT_EQ(h.rdram.half(record + 2), row.slot == 0 ? 0 : 5 + row.current_after);
    }
}

// In action 0x20001306 the routine polls the running sequence; in another action it tries to start
// one.
TEST(Contracts13, ScriptedSequenceIsStartedOrPolled) {
    constexpr uint32_t state = 0x8033B170;
    struct Row {
        uint32_t action;
        uint16_t stage;
        uint32_t request, allowed, result;
        uint16_t stage_after;
        bool starts;
    };
    // At stage 8 a request of 2 is answered with 2 and the stage stays, while a request of 0 moves
    // it on to 9 and returns 0. Outside the sequence a start needs both a nonzero request and
    // permission from func_802575A8, and the last two rows take away one of them each.
    for (const Row& row : {Row{0x20001306, 3, 1, 1, 1, 3, false}, Row{0x20001306, 8, 2, 1, 2, 8, false},
                           Row{0x20001306, 8, 0, 1, 0, 9, false}, Row{0x0C400201, 0, 2, 1, 1, 0, true},
                           Row{0x0C400201, 0, 2, 0, 0, 0, false}, Row{0x0C400201, 0, 0, 1, 0, 0, false}}) {
        Fake<fn::func_802575A8> allow([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.allowed); });
        Fake<fn::func_80252CF4> change([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 1); });
        Current h;
        h.rdram.write_words(0x8032D93C, {state});
        h.rdram.write_words(state + 0x0C, {row.action});
        h.rdram.plant_table<uint16_t>(state + 0x18, {row.stage});
        h.rdram.write_words(state + 0x80, {0x80301000});
        h.args({row.request}).sets({reg::v0}).call(func_80257640, {{state + 0x18, 2}, {state + 0x80, 4}});
        EXPECT_EQ(h.v0(), row.result) << row.action << " " << row.stage << " " << row.request;
        EXPECT_EQ(h.rdram.half(state + 0x18), row.stage_after);
        // The current object is recorded at +0x80 when a sequence starts; while polling, or when
        // the start is refused, the object recorded earlier must stay.
        EXPECT_EQ(h.rdram.word(state + 0x80), row.starts ? cur : 0x80301000u);
        ASSERT_EQ(change.calls().size(), row.starts ? 1u : 0u);
        if (row.starts) {
            EXPECT_EQ(change.calls()[0].a[0], state);
            EXPECT_EQ(change.calls()[0].a[1], 0x20001306u);
            // The request itself becomes the argument of the new action.
            EXPECT_EQ(change.calls()[0].a[2], row.request);
        }
    }
}

// The search walks a circular list, linked at +0x60, until it is back at the head, and keeps the
// smallest distance among the candidates. Without a match v0 is 0 and out holds the starting
// distance of 131072.
TEST(Contracts13, NearestOtherActiveObjectOfABehaviour) {
    // List heads are 0x68 bytes apart, so the head of list 3 is at 0x80320000 + 0x138.
    constexpr uint32_t heads = 0x80320000, list = 3, head = heads + 0x68 * list, b = 0x80401000, out = 0x80310000;
    constexpr uint32_t o1 = 0x80304000, o2 = 0x80304400, o3 = 0x80304800;
    for (bool any : {true, false}) {
        Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, b); });
        Fake<fn::func_8029F914> which([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, list); });
        // The distance is read from the candidate's own x field, so the members array can give
        // each object its distance directly.
        Fake<fn::func_8029E2F8> distance([](uint8_t* rdram, velkor_context* ctx) {
            set_f32(ctx, 0, lwc1(rdram, gpr(ctx, reg::a1) + 0xA0)); // each object's planted distance
        });
        Current h;
        h.rdram.write_words(0x803610E8, {heads});
        h.rdram.write_words(head + 0x60, {o1});
        // Each entry is object, next object, distance. o2 at 10 is nearer than o3 but its word at
        // +0x74 is zero, which rules it out, and cur at 1 is skipped as the searcher itself. That
        // leaves o1 at 50 and o3 at 30, so o3 wins; it also links back to the head, which ends the
        // walk.
        const std::array<std::array<uint32_t, 3>, 4> members{{{o1, o2, 50}, {o2, cur, 10}, {cur, o3, 1}, {o3, head, 30}}};
        for (const auto& [o, next, d] : members) {
            h.rdram.write_words(o + 0x60, {next});
            // In the second pass the behaviour word of every member is off by 4, so the list is
            // full but holds no match.
            h.rdram.write_words(o + 0x20C, {any ? b : b + 4});
            h.rdram.write_words(o + 0x74, {o == o2 ? 0u : 0x01010000u});
            h.rdram.write_f32(o + 0xA0, static_cast<float>(d));
        }
        h.args({0x13001234, out}).sets({reg::v0}).call(func_8029F9EC, {{out, 4}});
        EXPECT_EQ(convert.calls()[0].a[0], 0x13001234u);
        EXPECT_EQ(h.v0(), any ? o3 : 0u);
        EXPECT_EQ(h.rdram.f32(out), any ? 30.0f : 131072.0f);
    }
}
