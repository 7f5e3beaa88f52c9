// What the other subsystems' callers expect of the pools, the object passes, the display
// nodes, the sound routines and the engine maths.
#include "game_test_kit.h"
#include "gvda/records.h"
#include "sub12_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;

namespace {

// Address of the word that holds the pointer to the object being processed. The list passes store
// each member here before running its script, and the single-object tests plant cur in it.
constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t cur = 0x80300000;

// Harness for functions that find their object through current_pointer. Tests then plant fields at
// offsets from cur, such as cur + 0x68, and the function under test reaches them through the
// pointer.
struct Current : Harness {
    Current() { rdram.write_words(current_pointer, {cur}); }
};

// Gives a fake its integer result; v0 is the register in which the MIPS calling convention returns
// one.
void returns_v0(velkor_context* ctx, uint32_t value) { set_gpr(ctx, reg::v0, value); }

// Three of the five pool words that start at pool_free. The two between pool_free and pool_low,
// from 0x8033B484, hold the pool's bounds, hence the 20-byte range in the release test.
constexpr uint32_t pool_free = 0x8033B480, pool_low = 0x8033B48C, pool_high = 0x8033B490;

} // namespace

// Three blocks of 0x40 bytes (header included) at the low end, two at the high end.
TEST(Contracts12, ReleasingABlockReleasesEveryLaterBlockOfItsEnd) {
    // Addresses here are block headers, 0x40 apart. The low end grows upward from a to low_head,
    // the high end downward from end, so y was taken after x.
    constexpr uint32_t a = 0x80100000, b = 0x80100040, c = 0x80100080, low_head = 0x801000C0;
    constexpr uint32_t end = 0x8010FFF0, x = 0x8010FFB0, y = 0x8010FF70;
    struct Row {
        uint32_t released;
        uint32_t low_after, high_after;
    };
    // Releasing b also drops c, so the low head returns to b and 0x80 bytes come back. Releasing x
    // also drops the later y and moves the high head up to end; releasing y alone moves it to x
    // and frees 0x40.
    for (const Row& row : {Row{b, b, y}, Row{a, a, y}, Row{x, low_head, end}, Row{y, low_head, x}}) {
        Harness h;
        // The first two header words link to the neighbours at the lower and the higher address,
        // at both ends of the pool. Zero ends a chain.
        h.rdram.write_words(a, {0, b});
        h.rdram.write_words(b, {a, c});
        h.rdram.write_words(c, {b, low_head});
        h.rdram.write_words(low_head, {c, 0});
        h.rdram.write_words(end, {x, 0});
        h.rdram.write_words(x, {y, end});
        h.rdram.write_words(y, {0, x});
        h.rdram.write_words(pool_free, {0x1000});
        h.rdram.write_words(0x8033B484, {a, end + 16});
        h.rdram.write_words(pool_low, {low_head, y});
        // Callers hold the address just past the 16-byte header, so the header address plus 16 is
        // what gets released.
        h.args({row.released + 16}).sets({reg::v0}).call(func_80278238, {{pool_free, 20}, {a, 0x100}, {y, 0x90}});
        // One of the two differences is zero in each row, because a release moves the head of one
        // end. For b the sum is 0x80 + 0, so the free count goes from 0x1000 to 0x1080.
        const uint32_t freed = (low_head - row.low_after) + (row.high_after - y);
        EXPECT_EQ(h.rdram.word(pool_free), 0x1000u + freed) << std::hex << row.released;
        EXPECT_EQ(h.v0(), 0x1000u + freed);
        EXPECT_EQ(h.rdram.word(pool_low), row.low_after);
        EXPECT_EQ(h.rdram.word(pool_high), row.high_after);
    }
}

TEST(Contracts12, SubPoolResizeRoundsToFourAndKeepsTheOldCapacityOnFailure) {
    constexpr uint32_t record = 0x80120000;
    // A block of 0 makes the faked resize fail. The caller must then see 0 in v0 and the capacity
    // word must still read 0x40.
    for (uint32_t block : {record, 0u}) {
        Fake<fn::func_80278358> resize([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, block); });
        Harness h;
        h.rdram.write_words(record, {0x40});
        h.args({record, 0x101}).sets({reg::v0}).call(func_80278B28, {{record, 4}});
        ASSERT_EQ(resize.calls().size(), 1u);
        EXPECT_EQ(resize.calls()[0].a[0], record);
        // 0x101 is rounded up to 0x104, and 16 bytes are added for the record that precedes the
        // usable space. The capacity word stores 0x104, without those 16.
        EXPECT_EQ(resize.calls()[0].a[1], 0x104u + 16);
        EXPECT_EQ(h.v0(), block);
        EXPECT_EQ(h.rdram.word(record), block != 0 ? 0x104u : 0x40u);
    }
}

namespace {

// A list of four objects after its head; each element's next word is at +0x60.
struct ObjectRun : Harness {
    static constexpr uint32_t head = 0x80340000;
    static constexpr std::array<uint32_t, 4> members{0x80341000, 0x80342000, 0x80343000, 0x80344000};
    ObjectRun() {
        for (size_t k = 0; k < members.size(); ++k) {
            // The last member links back to the head, not to zero, so a walk has to stop on
            // reaching the head's address.
            rdram.write_words(members[k] + 0x60, {k + 1 < members.size() ? members[k + 1] : head});
        }
    }
    // The memory a list pass is expected to write: the current pointer first, then the flag
    // halfword of each member.
    std::vector<Range> flags() const {
        std::vector<Range> ranges{{current_pointer, 4}};
        for (uint32_t m : members) ranges.push_back({m + 0x02, 2});
        return ranges;
    }
    // Runs a pass with the list head and the first member as its arguments. The indices r[0] to
    // r[4] match the one pointer plus four members in flags(), so a change in the number of
    // members must be carried over here.
    void call_with(velkor_func_t* func) {
        const std::vector<Range> r = flags();
        args({head, members[0]}).sets({reg::v0});
        call(func, {r[0], r[1], r[2], r[3], r[4]});
    }
};

} // namespace

TEST(Contracts12, FullListPassRunsEveryMemberAndCountsThem) {
    std::vector<uint32_t> seen;
    // The script fake reads the current pointer at the moment it is called, so the test also shows
    // that the pointer is set before each script runs.
    Fake<fn::func_80385C00> script([&](uint8_t* rdram, velkor_context*) { seen.push_back(lw(rdram, current_pointer)); });
    ObjectRun h;
    // Bits already set must survive: 0x0101 becomes 0x0121 because the pass adds 0x0020 to the
    // halfword and does not overwrite it.
    h.rdram.plant_table<uint16_t>(ObjectRun::members[1] + 0x02, {0x0101});
    h.call_with(func_8029CB34);
    EXPECT_EQ(h.v0(), 4u);
    EXPECT_EQ(seen, std::vector<uint32_t>(ObjectRun::members.begin(), ObjectRun::members.end()));
    EXPECT_EQ(h.rdram.half(ObjectRun::members[0] + 0x02), 0x0020);
    EXPECT_EQ(h.rdram.half(ObjectRun::members[1] + 0x02), 0x0121);
}

// Members: the reference object, one of interaction bit 0x004, one of +0x74 bit 0x20, one of none.
TEST(Contracts12, RestrictedListPassRunsOnlyTheQualifyingMembers) {
    const std::array<uint32_t, 4>& m = ObjectRun::members;
    struct Row {
        uint32_t pass_flags;
        std::vector<uint32_t> run;
    };
    // With no pass flags the first three members qualify and the last does not. Flag 0x08 leaves
    // just the member with +0x74 bit 0x20, and flag 0x10 stops them all.
    for (const Row& row : {Row{0, {m[0], m[1], m[2]}}, Row{0x08, {m[2]}}, Row{0x10, {}}}) {
        std::vector<uint32_t> seen;
        Fake<fn::func_80385C00> script(
            [&](uint8_t* rdram, velkor_context*) { seen.push_back(lw(rdram, current_pointer)); });
        ObjectRun h;
        h.rdram.write_words(records::global::object_update_flags, {row.pass_flags});
        h.rdram.write_words(0x80361158, {m[0]});
        h.rdram.write_words(m[1] + 0x130, {0x004});
        h.rdram.plant_table<uint16_t>(m[2] + 0x74, {0x0020});
        // Bit 0x20 starts out set on all four members, so the check below proves that the pass
        // clears it on a member it skips.
        for (uint32_t member : m) h.rdram.plant_table<uint16_t>(member + 0x02, {0x0020});
        h.call_with(func_8029CBC8);
        // The result counts the members walked, including skipped ones, so it stays 4 even in the
        // row where no script runs.
        EXPECT_EQ(h.v0(), 4u);
        EXPECT_EQ(seen, row.run) << row.pass_flags;
        for (uint32_t member : m) {
            const bool ran = std::find(row.run.begin(), row.run.end(), member) != row.run.end();
            EXPECT_EQ((h.rdram.half(member + 0x02) & 0x20) != 0, ran) << row.pass_flags << " " << std::hex << member;
        }
    }
}

TEST(Contracts12, ObjectStorageIsResetWithItsPoolBlockAndListHeads) {
    // The fakes f1 to f6 just take the place of callees; the test asserts nothing about their
    // calls. The reset and take fakes are the ones examined.
    Fake<fn::func_802CABAC> f1;
    Fake<fn::func_802C99B8> f2;
    Fake<fn::func_802C9A3C> f3;
    Fake<fn::func_80385BF0> f4;
    Fake<fn::func_8029D1D8> f5;
    std::vector<uint32_t> records_reset;
    Fake<fn::func_8037C3D0> reset([&](uint8_t*, velkor_context* ctx) { records_reset.push_back(gpr(ctx, reg::a0)); });
    Fake<fn::func_80278B98> take([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x80150000); });
    Fake<fn::func_803835A4> f6;
    Harness h;
    // These four fields start nonzero so that the zeros checked after the call can come from
    // nowhere but the reset.
    h.rdram.write_words(0x80361158, {0x80300000});
    h.rdram.write_words(0x8033D480, {0xFF});
    h.rdram.plant_table<int16_t>(0x80361250, {5});
    h.rdram.plant_table<int16_t>(0x80361256, {6});
    h.call(func_8029D1E8, {{0x80361158, 4}, {0x8033D480, 4}, {0x80361250, 2}, {0x80361256, 2},
                           {records::global::pair_table, 120}, {0x8033D488, 240 * 608},
                           {0x8036117C, 4}, {0x803610E8, 4}});
    EXPECT_EQ(h.rdram.word(0x80361158), 0u);
    EXPECT_EQ(h.rdram.word(0x8033D480), 0u);
    EXPECT_EQ(h.rdram.half(0x80361250), 0u);
    EXPECT_EQ(h.rdram.half(0x80361256), 0u);
    // The 240 records of 608 bytes are reset one by one; the first and last addresses pin both the
    // base and the stride.
    ASSERT_EQ(records_reset.size(), 240u);
    EXPECT_EQ(records_reset.front(), 0x8033D488u);
    EXPECT_EQ(records_reset.back(), 0x8033D488u + 239 * 608);
    ASSERT_EQ(take.calls().size(), 1u);
    // The pool block is asked for with a size of 2048, and the address the fake returns must end
    // up in 0x8036117C.
    EXPECT_EQ(take.calls()[0].a[0], 2048u);
    EXPECT_EQ(h.rdram.word(0x8036117C), 0x80150000u);
    EXPECT_EQ(h.rdram.word(0x803610E8), 0x8033CBE0u);
}

TEST(Contracts12, PlacementOffTheLinkedObjectHandsOnTheThreeFloats) {
    constexpr uint32_t linked = 0x80304000;
    Fake<fn::func_8029F6E0> place;
    Current h;
    h.rdram.write_words(cur + 0x68, {linked});
    // Under the MIPS convention two leading floats travel in f12 and f14 and use up the a0 and a1
    // slots, so the third float arrives as bits in a2. The callee takes an object first, which is
    // why it receives all three floats as bits in a1 to a3.
    h.float_args(12.5f, -3.0f).args({0, 0, f32_to_bits(321.577f)});
    h.call(func_8029F7D8);
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a,
              (std::array<uint32_t, 4>{linked, f32_to_bits(12.5f), f32_to_bits(-3.0f), f32_to_bits(321.577f)}));
}

TEST(Contracts12, NearestDistanceOrTheDefaultFromGameData) {
    constexpr uint32_t default_distance = 0x803377C0, found = 0x80304000;
    for (uint32_t nearest : {found, 0u}) {
        Fake<fn::func_8029F9EC> find([&](uint8_t* rdram, velkor_context* ctx) {
            // A failed search still writes a distance, 131072. Expecting 9000 in that case shows
            // that the choice depends on the returned object and not on the distance written.
            swc1(rdram, gpr(ctx, reg::a1), nearest != 0 ? 250.0f : 131072.0f);
            returns_v0(ctx, nearest);
        });
        Current h;
        h.rdram.write_f32(default_distance, 9000.0f);
        h.args({0x13001850}).sets_float({0}).call(func_8029F998);
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x13001850u);
        EXPECT_EQ(h.f0(), nearest != 0 ? 250.0f : 9000.0f);
    }
}

// The transform's rotation rows turn +x into +z, +y into -x and keep z (a planted quarter turn).
TEST(Contracts12, OffsetTurnedByTheTransformMovesThePosition) {
    Current h;
    h.rdram.plant_table<float>(cur + 0x21C, {0, 0, 1, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // Fields are addressed as +0x88 + 4 * index: index 44 is the offset at +0x138 and index 6 the
    // position at +0xA0. The two indices are the last arguments of the call.
    h.rdram.plant_table<float>(cur + 0x88 + 4 * 44, {10.0f, 2.0f, -3.0f});
    h.rdram.plant_table<float>(cur + 0x88 + 4 * 6, {100.0f, 200.0f, 300.0f});
    h.args({cur, 6, 44}).call(func_802A2804, {{cur + 0xA0, 12}});
    // The offset (10, 2, -3) turns into (-2, 0, 10 - 3), which is added to (100, 200, 300) and
    // gives (98, 200, 307).
    EXPECT_EQ(h.rdram.f32(cur + 0xA0), 100.0f - 2.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 200.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0xA8), 300.0f + 10.0f - 3.0f);
}

TEST(Contracts12, SlideFactorIsZeroOnlyBelowBothGameLimits) {
    constexpr uint32_t out = 0x80310000;
    struct Row {
        float normal_y, value, stored;
    };
    // In the first row 0.25 is below 0.5 and 1.0 below 2.0, so zero is stored. In each other row
    // one of the two limits is exceeded and the value from +0x170 is stored unchanged.
    for (const Row& row : {Row{0.25f, 1.0f, 0.0f}, Row{0.75f, 1.0f, 1.0f}, Row{0.25f, 3.0f, 3.0f}}) {
        Current h;
        h.rdram.write_f64(0x803383D8, 0.5);
        h.rdram.write_f64(0x803383E0, 2.0);
        h.rdram.write_f32(cur + 0x170, row.value);
        h.args({out, f32_to_bits(row.normal_y)}).call(func_802E43E4, {{out, 4}});
        EXPECT_EQ(h.rdram.f32(out), row.stored) << row.normal_y << " " << row.value;
    }
}

TEST(Contracts12, SoundModeGoesToTheUpperNibbleAndTheByteCopy) {
    struct Row {
        uint8_t before;
        uint32_t mode;
        uint8_t after;
    };
    // The old upper nibble is replaced, not combined: 0xF3 with mode 0 becomes 0x03. The lower
    // nibble is kept, so 0x0A with mode 2 becomes 0x2A.
    for (const Row& row : {Row{0x0A, 2, 0x2A}, Row{0xF3, 0, 0x03}, Row{0x15, 1, 0x15}}) {
        Harness h;
        h.rdram.write(0x80333218, {row.before});
        h.args({row.mode}).call(func_8032231C, {{0x80333218, 1}, {0x80226B7F, 1}});
        EXPECT_EQ(h.rdram.byte(0x80333218), row.after) << row.mode;
        EXPECT_EQ(h.rdram.byte(0x80226B7F), row.mode);
    }
}

TEST(Contracts12, SoundEngineStepBeforeTheModeChange) {
    Fake<fn::func_8031BE44> step;
    Harness h;
    h.call(func_803217A8);
    // Requires at least one engine step and leaves the number of steps open.
    EXPECT_FALSE(step.calls().empty());
}

// Row vectors; a quarter turn about x takes +y to +z, about y +z to +x, about z +x to +y.
TEST(Contracts12, RotationOfTheOtherOrderTurnsAboutXThenYThenZ) {
    constexpr uint32_t matrix = 0x80310000, translation = 0x80310100, angles = 0x80310200;
    using M3 = std::array<std::array<double, 3>, 3>;
    // With row vectors the left factor acts first, so multiply(multiply(rx, ry), rz) turns about
    // x, then y, then z.
    auto multiply = [](const M3& a, const M3& b) {
        M3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
        return r;
    };
    for (const std::array<uint16_t, 3>& a : {std::array<uint16_t, 3>{0x1000, 0x2000, 0x3000},
                                             std::array<uint16_t, 3>{0xC000, 0x0800, 0x4000},
                                             std::array<uint16_t, 3>{0x0000, 0x4000, 0x0000}}) {
        std::array<double, 3> s{}, c{};
        for (int k = 0; k < 3; ++k) {
            // A full turn is 65536 units: 0x1000 is 22.5 degrees, 0x4000 is 90 and 0xC000 is 270.
            const double t = 2.0 * std::numbers::pi * a[k] / 65536.0;
            s[k] = std::sin(t);
            c[k] = std::cos(t);
        }
        const M3 rx{{{1, 0, 0}, {0, c[0], s[0]}, {0, -s[0], c[0]}}};
        const M3 ry{{{c[1], 0, -s[1]}, {0, 1, 0}, {s[1], 0, c[1]}}};
        const M3 rz{{{c[2], s[2], 0}, {-s[2], c[2], 0}, {0, 0, 1}}};
        const M3 expected = multiply(multiply(rx, ry), rz);
        Harness h;
        // The routine takes its sines from a table in memory, so each new harness needs the table
        // planted before the call.
        sub12::plant_sine_table(h);
        h.rdram.plant_table<float>(translation, {5.0f, -6.0f, 7.0f});
        h.rdram.plant_table<uint16_t>(angles, {a[0], a[1], a[2]});
        h.args({matrix, translation, angles}).call(func_803795F0, {{matrix, 64}});
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(h.rdram.f32(matrix + 16 * i + 4 * j), expected[i][j], 1e-5) << i << j << " " << a[0];
            }
            EXPECT_EQ(h.rdram.f32(matrix + 16 * i + 12), 0.0f);
        }
        // The translation fills the fourth row, at bytes 48 to 56, as the row-vector layout
        // requires. It is compared exactly because it is copied without arithmetic.
        EXPECT_EQ(h.rdram.f32(matrix + 48), 5.0f);
        EXPECT_EQ(h.rdram.f32(matrix + 52), -6.0f);
        EXPECT_EQ(h.rdram.f32(matrix + 56), 7.0f);
        EXPECT_EQ(h.rdram.f32(matrix + 60), 1.0f);
    }
}

// n1 (kind 4) holds the child c1 (a function node); n2 is a function node of kind 259.
TEST(Contracts12, RingWalkCallsBackEachFunctionNodeWithItsAncestorKnown) {
    constexpr uint32_t n1 = 0x80310000, n2 = 0x80310100, c1 = 0x80310200;
    constexpr uint32_t r1 = 0x80400100, r2 = 0x80400200, argument = 0x1234;
    struct Seen {
        uint32_t a0, a1, a2, ancestor;
    };
    std::vector<Seen> seen;
    auto record = [&](uint8_t* rdram, velkor_context* ctx) {
        // The ancestor word has to be read inside the callback, since the walk has cleared it by
        // the time the call returns.
        seen.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), lw(rdram, 0x8032DEF4)});
    };
    IndirectFake f1(r1, record), f2(r2, record);
    Harness h;
    h.rdram.plant_table<int16_t>(n1, {4});
    h.rdram.write_words(n1 + 0x08, {n2});
    // The word at +0x08 is the next node of a ring and +0x10 is the first child. n1 and n2 point
    // at each other, while c1 is a ring of one that points at itself.
    h.rdram.write_words(n1 + 0x10, {c1});
    h.rdram.plant_table<int16_t>(n2, {259});
    h.rdram.write_words(n2 + 0x08, {n1});
    h.rdram.write_words(n2 + 0x14, {r2});
    // Bit 0x100 marks a function node, whose callback is at +0x14. Kind 259 is 0x103 and carries
    // the bit too, whereas kind 4 does not, so n1 gets no callback.
    h.rdram.plant_table<int16_t>(c1, {0x100 | 0x2A});
    h.rdram.write_words(c1 + 0x08, {c1});
    h.rdram.write_words(c1 + 0x14, {r1});
    // A leftover value that must be replaced by n1 before c1's callback and be 0 once the walk is
    // over.
    h.rdram.write_words(0x8032DEF4, {0x5555});
    h.args({n1, argument}).call(func_8037C1E4, {{0x8032DEF4, 16}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].a0, argument);
    // Children are visited before the next node of the ring, so c1 comes ahead of n2.
    EXPECT_EQ(seen[0].a1, c1);
    EXPECT_EQ(seen[0].a2, 0u);
    EXPECT_EQ(seen[0].ancestor, n1);
    EXPECT_EQ(seen[1].a1, n2);
    EXPECT_EQ(seen[1].a2, 0u);
    EXPECT_EQ(h.rdram.word(0x8032DEF4), 0u);
}

TEST(Contracts12, ObjectNodeFromAWordATranslationAndARotation) {
    constexpr uint32_t node = 0x80310000, translation = 0x80385FD0, rotation = 0x80385FDC;
    Harness h;
    h.rdram.plant_table<float>(translation, {1.5f, -2.0f, 300.0f});
    h.rdram.plant_table<int16_t>(rotation, {0x100, -0x200, 0x7FFF});
    h.args({node, 0x80345678, translation, rotation}).call(func_8037C448, {{node, 0x54}});
    EXPECT_EQ(h.rdram.word(node + 0x14), 0x80345678u);
    for (uint32_t k = 0; k < 3; ++k) {
        // Neither source supplies a scale, so all three factors must be set to 1.
        EXPECT_EQ(h.rdram.f32(node + 0x2C + 4 * k), 1.0f);
    }
    EXPECT_EQ(h.rdram.f32(node + 0x20), 1.5f);
    EXPECT_EQ(h.rdram.f32(node + 0x24), -2.0f);
    EXPECT_EQ(h.rdram.f32(node + 0x28), 300.0f);
    EXPECT_EQ(h.rdram.half(node + 0x1A), 0x100);
    // half() reads the angle unsigned, so -0x200 shows up as 0xFE00.
    EXPECT_EQ(h.rdram.half(node + 0x1C), 0xFE00);
    EXPECT_EQ(h.rdram.half(node + 0x1E), 0x7FFF);
}

TEST(Contracts12, SpawnedObjectNodeTakesItsSpawnRecordsPlace) {
    constexpr uint32_t node = 0x80310000, spawn = 0x80320000;
    Harness h;
    // Six signed halfwords: the position, which is converted to floats in the node, then the
    // angles, which stay 16-bit.
    h.rdram.plant_table<int16_t>(spawn, {-100, 25, 4000, 0x1000, -0x2000, 0x3000});
    h.args({node, spawn}).call(func_8037C51C, {{node, 0x54}});
    EXPECT_EQ(h.rdram.f32(node + 0x20), -100.0f);
    EXPECT_EQ(h.rdram.f32(node + 0x24), 25.0f);
    EXPECT_EQ(h.rdram.f32(node + 0x28), 4000.0f);
    EXPECT_EQ(h.rdram.half(node + 0x1A), 0x1000);
    EXPECT_EQ(h.rdram.half(node + 0x1C), 0xE000);
    EXPECT_EQ(h.rdram.half(node + 0x1E), 0x3000);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(h.rdram.f32(node + 0x2C + 4 * k), 1.0f);
    }
}

TEST(Contracts12, NearPlayerTestForwardsBothRangesWithTheAngleRange4096) {
    for (uint32_t answer : {0u, 1u}) {
        Fake<fn::func_802A47A0> test([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, answer); });
        Current h;
        h.float_args(300.0f, 120.0f).sets({reg::v0}).call(func_802A48BC);
        ASSERT_EQ(test.calls().size(), 1u);
        EXPECT_EQ(test.calls()[0].f12, 300.0f);
        EXPECT_EQ(test.calls()[0].f14, 120.0f);
        // The two floats occupy the first two argument slots, so the angle range is passed in a2.
        EXPECT_EQ(test.calls()[0].a[2], 4096u);
        EXPECT_EQ(h.v0(), answer);
    }
}

// Entries of 8 bytes {s16 on, s8 frame, s8 frame, sound word}, picked by the animation index
// +0x178; the current frame is 7.
TEST(Contracts12, AnimationSoundEntryOfTheCurrentAnimation) {
    constexpr uint32_t record = 0x80320000;
    struct Row {
        int32_t index;
        size_t sounds;
        uint32_t sound;
    };
    // Entry 0 names frame 7 but is switched off. Entry 1 matches with its first frame, entry 2
    // with both and so plays twice, and entry 3 names frames 9 and 8 and stays silent.
    for (const Row& row : {Row{0, 0, 0}, Row{1, 1, 0x24118081}, Row{2, 2, 0x24128081}, Row{3, 0, 0}}) {
        Fake<fn::func_802A0008> at_frame([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, gpr(ctx, reg::a0) == 7 ? 1 : 0); });
        Fake<fn::func_802CA1E0> play;
        Current h;
        // Each pair of words is one entry. 0x000107FF reads as on = 1, frame 7 and frame -1,
        // followed by its sound word.
        h.rdram.write_words(record, {0x00000700, 0x24108081, 0x000107FF, 0x24118081, 0x00010707, 0x24128081,
                                     0x00010908, 0x24138081});
        h.rdram.write_words(cur + 0x178, {static_cast<uint32_t>(row.index)});
        h.args({record}).call(func_802CA040);
        ASSERT_EQ(play.calls().size(), row.sounds) << row.index;
        for (const Call& call : play.calls()) EXPECT_EQ(call.a[0], row.sound);
    }
}
