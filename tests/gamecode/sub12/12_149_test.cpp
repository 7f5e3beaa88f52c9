// Object behaviour routines between 0x802F31BC and 0x802F52C0.
#include "game_test_kit.h"
#include "object_steps.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <array>
#include <string>
#include <vector>

using namespace gvda;
using namespace object_steps;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The fixture stores cur at 0x80361160 and ref at 0x80361158, where the routines find the current
// and the reference object. The three records lie 0x1000 apart, so ranges of 0x260 bytes cannot
// overlap.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t counter = 0x80302000;
constexpr uint32_t whole = 0x260;

struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        // Each word from +0x88 up to +0x1B0 gets 0x01000000 plus its own offset, so a field the
        // routine left alone can be recognised: +0xB0 still holds 0x010000B0. FixedSetUp and
        // LaunchedTrailerStates compare against this pattern, so changing it changes their
        // expected values.
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // The list gives address and length pairs for the current object, the counter object and the
    // single byte that the swing routine writes at 0x803327A4. The reference object is planted by
    // tests but is not in the list.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {counter, whole}, {0x803327A4, 1}}); }
};

} // namespace

// Three conditions nest here: the touch result must be exactly 1, then the lookup must return an
// object, and only then are the count, the marker and the request checked. A touch result of 2 is
// treated like 0.
TEST(Group12_149, CollectCountsAndMarks) {
    struct Case {
        uint32_t touch, found, count;
        bool marker;
        // The request is 0x70302081 plus (n - 1) << 16, where n is the low byte of the new count.
        // A count of 3 becomes n = 4 and gives 0x70332081.
        uint32_t request;
    };
    const Case cases[] = {
        {1, counter, 0, true, 0x70302081}, {1, counter, 3, true, 0x70332081}, {1, counter, 4, false, 0x70342081},
        {1, counter, 0x1FF, true, 0x702F2081}, // the low byte of 0x200 is 0: n - 1 wraps
        {1, 0, 0, false, 0}, {0, counter, 0, false, 0}, {2, counter, 0, false, 0},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A1424> touch{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.touch); }};
        Fake<fn::func_8029F95C> find{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.found); }};
        Fake<fn::func_802E5C6C> marker;
        Fake<fn::func_8031EB00> note;
        h.rdram.write_words(counter + 0xF4, {c.count});
        // Starts at 1 so that clearing it is visible. A touch clears it even when the lookup finds
        // no counter object, which is why it is checked before the branch on found.
        h.rdram.plant_table<int16_t>(cur + 0x74, {1});
        h.run(func_802F31BC);
        const std::string tag = std::to_string(c.touch) + "/" + std::to_string(c.count);
        ASSERT_EQ(touch.calls().size(), 1u);
        EXPECT_EQ(touch.calls()[0].a[0], cur); // the touch of the current object with the reference object
        EXPECT_EQ(touch.calls()[0].a[1], ref);
        EXPECT_EQ(h.rdram.half(cur + 0x74), c.touch == 1 ? 0u : 1u) << tag;
        if (c.touch != 1) {
            EXPECT_TRUE(find.calls().empty());
            continue;
        }
        EXPECT_EQ(find.calls()[0].a[0], 0x13003EFCu);
        if (c.found == 0) {
            EXPECT_TRUE(note.calls().empty());
            continue;
        }
        // The count is kept as a full word: 0x1FF becomes 0x200, although the request for that
        // case is built from the low byte alone.
        EXPECT_EQ(h.rdram.word(counter + 0xF4), c.count + 1) << tag;
        ASSERT_EQ(marker.calls().size(), c.marker ? 1u : 0u) << tag;
        // The marker call gets the new count undivided, so the 0x1FF case passes 0x200. Going from
        // 4 to 5 is the case in which the marker is left out while the request is still sent.
        if (c.marker) {
            EXPECT_EQ(marker.calls()[0].a, (std::array<uint32_t, 4>{c.count + 1, 0, 0, 0}));
        }
        ASSERT_EQ(note.calls().size(), 1u);
        EXPECT_EQ(note.calls()[0].a[0], c.request) << tag;
        EXPECT_EQ(note.calls()[0].a[1], 0x803331F0u);
    }
}

// While the reference stands on the object, the rate moves by 16 toward the side it is on and is
// held within -512 to 512: 510 + 16 = 526 becomes 512. Otherwise it moves by 16 toward a target, 0
// near home and 256 away from it. A step that ends less than 16 from the target lands on it: 31 -
// 16 = 15 becomes 0 and 250 + 16 = 266 becomes 256, but 288 - 16 = 272 stays.
TEST(Group12_149, TurnRateRegulator) {
    struct Case {
        std::string name;
        bool standing;
        // The rate before the call, signed. With the reference exactly on the line (s = 0) it
        // falls by 16, so zero belongs to the "behind" side.
        int32_t r;
        float rz, rx; // reference position (node +0x28, +0x20) relative terms
        int32_t r_after;
    };
    // Heading 0: a = 0, s = cos(0) * (rz - z) - sin(0) * (rx - x) = rz - z.
    const Case cases[] = {
        {"side ahead", true, 100, 5.0f, 0.0f, 116},
        {"side behind", true, 100, -5.0f, 0.0f, 84},
        {"on the line", true, 100, 0.0f, 0.0f, 84},
        {"capped", true, 510, 5.0f, 0.0f, 512},
        {"capped low", true, -500, -5.0f, 0.0f, -512},
        {"home, -20", false, -20, 0, 0, 0},
        {"home, 40", false, 40, 0, 0, 24},
        {"home, 31", false, 31, 0, 0, 0},
        {"home, 0", false, 0, 0, 0, 0},
        {"home, -32", false, -32, 0, 0, -16},
        {"away, 250", false, 250, 0, 0, 256},
        {"away, 300", false, 300, 0, 0, 284},
        {"away, 288", false, 288, 0, 0, 272},
        {"away, 256", false, 256, 0, 0, 256},
        {"away, 0", false, 0, 0, 0, 16},
    };
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        // The case name is also input: a name starting with "home" makes the faked range test
        // answer 1. Renaming a case can therefore change which target the rate moves to.
        const bool near_home = c.name.rfind("home", 0) == 0;
        Fake<fn::func_802E52B8> within{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, near_home ? 1 : 0); }};
        // A pointer to the current object at +0x214 of the reference object is what selects the
        // standing branch; zero selects the range test instead.
        h.rdram.write_words(ref + 0x214, {c.standing ? cur : 0u});
        h.word(0xC8, 0);
        h.f32(0xA0, 10.0f);
        h.f32(0xA8, 20.0f);
        h.rdram.write_f32(ref + 0x20, 10.0f + c.rx);
        h.rdram.write_f32(ref + 0x28, 20.0f + c.rz);
        h.word(0x114, static_cast<uint32_t>(c.r));
        // Three different values, so that a swapped or repeated argument to the range test would
        // show up below.
        h.f32(0x164, 1.0f);
        h.f32(0x168, 2.0f);
        h.f32(0x16C, 3.0f);
        h.run(func_802F341C);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x114)), c.r_after) << c.name;
        if (!c.standing) {
            ASSERT_EQ(within.calls().size(), 1u);
            EXPECT_EQ(within.calls()[0].a, (std::array<uint32_t, 4>{cur, f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}));
            // The fifth argument, the radius of 100, travels on the stack because the first four
            // fill a0 to a3.
            EXPECT_EQ(within.calls()[0].stack[0], 100u);
        } else {
            EXPECT_TRUE(within.calls().empty());
        }
    }
    // A turned heading: a = -0x4000 -> 0xC000, so s = cos(0xC000) dz - sin(0xC000) dx = dx.
    Object h;
    plant_sine_table(h);
    h.rdram.write_words(ref + 0x214, {cur});
    h.word(0xC8, 0x4000);
    h.rdram.write_f32(ref + 0x20, 3.0f); // dx = 3
    // The object's own position is still the fill pattern, which read as a float is about 2.4e-38,
    // so dx stays 3 and dz stays -100. A routine that ignored the heading would use dz, see a
    // negative side and end at -16 instead of 16.
    h.rdram.write_f32(ref + 0x28, -100.0f);
    h.word(0x114, 0);
    h.run(func_802F341C);
    EXPECT_EQ(static_cast<int32_t>(h.word(0x114)), 16);
}

// State 0 waits for the range test, state 1 hands over to func_802F38B0, state 2 runs on the timer
// and state 3 hands over to func_802F39B4. State 4 does nothing, even with the reference in range.
TEST(Group12_149, TriggerStates) {
    struct Case {
        int32_t state, timer;
        uint32_t near;
        int32_t state_after;
        std::vector<fn::Id> calls;
        // Whether +0xA4 is rewritten. In state 2 this happens at timer 7 but no longer at 8, where
        // the height keeps its planted 7.0.
        bool bobs;
    };
    const Case cases[] = {
        {0, 0, 1, 1, {fn::func_802E5208, fn::func_802CA1E0}, false},
        {0, 0, 0, 0, {fn::func_802E5208}, false},
        {1, 0, 0, 1, {fn::func_802F38B0}, false},
        {2, 7, 0, 2, {}, true},
        {2, 8, 0, 2, {}, false},
        {2, 50, 0, 3, {fn::func_802CA1E0}, false},
        {3, 0, 0, 3, {fn::func_802F39B4}, false},
        {4, 0, 1, 4, {}, false},
    };
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        Fake<fn::func_802E5208> within{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.near); }};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802F38B0> s1;
        Fake<fn::func_802F39B4> s3;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0xA4, 7.0f);
        h.f32(0x168, 100.0f);
        h.run(func_802F3A30);
        // callees() gives the faked functions in the order they were called, across all fakes, so
        // this checks the sequence as well as the set.
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.timer;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after);
        // The timer advances the angle by 4096, a sixteenth of a turn, and the shift by 4 turns
        // the 16-bit angle into a table index. At timer 7 the index is 1792, or 157.5 degrees,
        // which puts the height about 3.8 above the base of 100 taken from +0x168.
        const float bob = 100.0f + table_sine(((static_cast<uint32_t>(c.timer) * 4096u) & 0xFFFF) >> 4) * 10.0f;
        EXPECT_EQ(h.f32(0xA4), c.bobs ? bob : 7.0f);
        if (!within.calls().empty()) {
            EXPECT_EQ(within.calls()[0].a[3], 1000u);
        }
        if (!sound.calls().empty()) {
            // Both state changes play a sound, but not the same one: leaving state 0 uses
            // 0x30430081 and leaving state 2 at timer 50 uses 0x30450081.
            EXPECT_EQ(sound.calls()[0].a[0], c.state == 0 ? 0x30430081u : 0x30450081u);
        }
    }
}

TEST(Group12_149, FixedSetUp) {
    Object h;
    h.run(func_802F3B98);
    EXPECT_EQ(h.f32(0xF8), 5120.0f);
    EXPECT_EQ(h.f32(0xFC), 6016.0f);
    EXPECT_EQ(h.f32(0xF4), 1048576.0f);
    EXPECT_EQ(h.word(0xC8), 0x3FFFu);
    // These words held the nonzero fill pattern, so reading 0 proves that the routine wrote them.
    for (uint32_t off : {0xB8u, 0xACu, 0xB4u, 0xD0u, 0x114u}) {
        EXPECT_EQ(h.word(off), 0u) << off;
    }
    // +0xB0 lies between +0xAC and +0xB4, which are both cleared, yet it must keep its pattern.
    // Replacing the separate writes with one block clear would break this.
    EXPECT_EQ(h.word(0xB0), 0x010000B0u);
}

// Motion runs first and the hide check last in every state, including the unhandled state 5. State
// 0 sends its request at timer 0, has no trail yet at 17, and at 37 spawns one, sets the speed to
// 2.0 and moves to state 1. State 1 lasts through timer 300 and leaves at 301.
TEST(Group12_149, LaunchedTrailerStates) {
    struct Case {
        int32_t state, timer;
        int32_t state_after;
        std::vector<fn::Id> calls;
        float speed;
    };
    // The fill pattern of +0xB8 read as a float. Cases that expect it require the routine to leave
    // the speed alone.
    const float keep = bits_to_f32(0x010000B8);
    const Case cases[] = {
        {0, 0, 0, {fn::func_802E4E90, fn::func_8031EB00, fn::func_802F3DD0, fn::func_802E5360}, keep},
        {0, 17, 0, {fn::func_802E4E90, fn::func_802F3DD0, fn::func_802E5360}, keep},
        {0, 37, 1,
         {fn::func_802E4E90, fn::func_8029EDCC, fn::func_802F3DD0, fn::func_802A05D4, fn::func_802E5360}, 2.0f},
        {1, 300, 1, {fn::func_802E4E90, fn::func_802F3C54, fn::func_802E5360}, keep},
        {1, 301, 2, {fn::func_802E4E90, fn::func_802F3C54, fn::func_802E5360}, keep},
        {2, 40, 2, {fn::func_802E4E90, fn::func_802E5824, fn::func_802F3C54, fn::func_802E5360}, keep},
        {5, 40, 5, {fn::func_802E4E90, fn::func_802E5360}, keep},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802E4E90> motion;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_8031EB00> note;
        Fake<fn::func_802F3DD0> launch;
        Fake<fn::func_802A05D4> in;
        Fake<fn::func_802F3C54> touched;
        // The blink test answers 1, and with that answer state 2 still goes on to call
        // func_802F3C54 and stays in state 2.
        Fake<fn::func_802E5824> blink{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 1); }};
        Fake<fn::func_802E5360> hide;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.run(func_802F40CC);
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.timer;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after);
        EXPECT_EQ(f32_to_bits(h.f32(0xB8)), f32_to_bits(c.speed));
        // Reading the first call without a size check relies on every case listing func_802E5360,
        // which the callees() comparison above covers.
        EXPECT_EQ(hide.calls()[0].a[1], 3000u);
        if (!note.calls().empty()) {
            EXPECT_EQ(note.calls()[0].a[0], 0x8063D081u);
            EXPECT_EQ(note.calls()[0].a[1], 0x803331F0u);
        }
        if (!spawn.calls().empty()) {
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13002AF0u);
        }
        if (!blink.calls().empty()) {
            EXPECT_EQ(blink.calls()[0].a[0], cur);
            EXPECT_EQ(blink.calls()[0].a[1], 30u);
        }
    }
}

// Two routines are tested in turn: func_802F44C0 in the inner block and func_802F496C with the
// second table. The block keeps the two sets of Case and cases names apart.
TEST(Group12_149, ChaserAndHiddenLauncherStates) {
    {
        struct Case {
            int32_t state;
            uint32_t near;
            int32_t state_after;
            std::vector<fn::Id> calls;
        };
        // The last two calls, func_802F3C54 and the spawn, happen in every state, even the
        // unhandled state 3. The range answer changes the state alone: both state 0 rows make the
        // same calls.
        const Case cases[] = {
            {0, 1, 1, {fn::func_802E5360, fn::func_802E5208, fn::func_802F3C54, fn::func_8029EDCC}},
            {0, 0, 0, {fn::func_802E5360, fn::func_802E5208, fn::func_802F3C54, fn::func_8029EDCC}},
            {1, 0, 1, {fn::func_802F43B8, fn::func_802F3C54, fn::func_8029EDCC}},
            {2, 0, 2, {fn::func_802E5824, fn::func_802F3C54, fn::func_802F3C54, fn::func_8029EDCC}},
            {3, 0, 3, {fn::func_802F3C54, fn::func_8029EDCC}},
        };
        for (const Case& c : cases) {
            Object h;
            Fake<fn::func_802E5360> hide;
            Fake<fn::func_802E5208> within{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.near); }};
            Fake<fn::func_802F43B8> chase;
            Fake<fn::func_802E5824> blink;
            Fake<fn::func_802F3C54> touched;
            Fake<fn::func_8029EDCC> spawn;
            h.word(0x14C, static_cast<uint32_t>(c.state));
            h.run(func_802F44C0);
            EXPECT_EQ(callees(), c.calls) << c.state;
            EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after);
            // The spawn is the last step in each row, so its newest call is the one to look at.
            EXPECT_EQ(spawn.calls().back().a[2], 0x13002AF0u);
        }
    }
    struct Case {
        // parameter goes to +0x144 and number to +0xF4. With 3 against 2 the object stays in state
        // 0 and gains flag 0x10; with 3 against 3 it sends a request and enters state 3.
        int32_t state, parameter, number, timer;
        int32_t state_after;
        uint16_t flags_after;
        std::vector<fn::Id> calls;
    };
    const Case cases[] = {
        {0, 3, 2, 0, 0, 0x0031, {}},
        {0, 3, 3, 0, 3, 0x0021, {fn::func_8031EB00}},
        {1, 0, 0, 0, 1, 0x0021, {fn::func_802F3EA8, fn::func_802E4E90}},
        {3, 0, 0, 18, 3, 0x0021, {fn::func_802E4E90, fn::func_8029EDCC, fn::func_802F3DD0}},
        {3, 0, 0, 17, 3, 0x0021, {fn::func_802E4E90, fn::func_802F3DD0}}, // no trail yet at 17
        {3, 0, 0, 37, 1, 0x0021, {fn::func_802E4E90, fn::func_8029EDCC, fn::func_802F3DD0, fn::func_802A05D4}},
        {2, 0, 0, 37, 2, 0x0021, {}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8031EB00> note;
        Fake<fn::func_802F3EA8> aim;
        Fake<fn::func_802E4E90> motion;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802F3DD0> launch;
        Fake<fn::func_802A05D4> in;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x144, static_cast<uint32_t>(c.parameter));
        h.word(0xF4, static_cast<uint32_t>(c.number));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        // A known start value, because entering state 3 from state 0 must raise +0xB0 to 40.0 and
        // the other rows must leave it at 1.0.
        h.f32(0xB0, 1.0f);
        // Flag 0x10 starts clear, so 0x0031 in the first row shows that the routine set it and
        // kept the other bits.
        h.rdram.plant_table<uint16_t>(cur + 0x02, {0x0021});
        h.run(func_802F496C);
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.timer;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after);
        EXPECT_EQ(h.rdram.half(cur + 0x02), c.flags_after);
        EXPECT_EQ(h.f32(0xB0), c.state_after == 3 && c.state == 0 ? 40.0f : 1.0f);
        // Returning from state 3 to state 1 at timer 37 also sets the speed at +0xB8 to 10.0,
        // compared with 2.0 in the launched trailer's matching step.
        if (c.state_after == 1 && c.state == 3) {
            EXPECT_EQ(h.f32(0xB8), 10.0f);
        }
    }
}

// The swing is (amplitude x sine) x 10.0 in that order: with sine(entry 768) = 0x3F6C835E and this amplitude it
// is 0.9999999999999999 and truncates to 0 (amplitude x (sine x 10.0) is 1.0 exactly), on either axis.
TEST(Group12_149, SwingMultipliesInOrder) {
    // Kind 1 swings the angle at +0xD0 and kind 3 the one at +0xD8. Each has its own amplitude
    // constant, so both constants are planted with the same value.
    for (const int32_t kind : {1, 3}) {
        Object h;
        plant_sine_table(h);
        h.rdram.write_f64(0x80338830, 0x1.bb590d46a0179p-4);
        h.rdram.write_f64(0x80338838, 0x1.bb590d46a0179p-4);
        h.word(0xF8, static_cast<uint32_t>(kind));
        // Timer 3 gives the angle 3 * 4096 = 12288, and 12288 >> 4 is sine entry 768.
        h.word(0x154, 3);
        // Nonzero start values, since the expected result is 0 and an unwritten field must not
        // pass for it.
        h.word(0xD0, 0x5555);
        h.word(0xD8, 0x5555);
        h.run(func_802F52C0);
        EXPECT_EQ(h.word(kind == 1 ? 0xD0 : 0xD8), 0u) << kind;
    }
}

// Before timer 32, kinds 1 and 2 swing +0xD0 with the first amplitude, while kinds 3 and 0 swing
// +0xD8 with the second. At 32 both angles become zero, the height returns to its base and the
// kind is stored as a byte, for kind 7 as well.
TEST(Group12_149, SwingSettlesAtThirtyTwo) {
    struct Case {
        int32_t kind, timer;
    };
    const Case cases[] = {{1, 3}, {2, 5}, {3, 3}, {0, 11}, {1, 32}, {7, 32}};
    const double a = 1.1000000000000001, b = -2.3000000000000003;
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        h.rdram.write_f64(0x80338830, a);
        h.rdram.write_f64(0x80338838, b);
        h.word(0xF8, static_cast<uint32_t>(c.kind));
        h.f32(0xFC, 640.0f);
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0xD0, 0x5555);
        h.word(0xD8, 0x6666);
        // 0xEE is none of the kinds used, so the byte shows whether the routine has stored one;
        // before timer 32 it must still be there.
        h.rdram.write(0x803327A4, {0xEE});
        h.run(func_802F52C0);
        const uint32_t t = static_cast<uint32_t>(c.timer);
        // The sine is widened to double before multiplying, and the product keeps the order
        // amplitude, sine, 10.0, since regrouping can change the truncated result.
        const double s = table_sine(((t * 4096u) & 0xFFFF) >> 4);
        const bool first_axis = c.kind == 1 || c.kind == 2;
        const std::string tag = std::to_string(c.kind) + "/" + std::to_string(c.timer);
        if (c.timer == 32) {
            EXPECT_EQ(h.word(0xD0), 0u);
            // The axis that was not swinging must be cleared too: kind 1 at timer 32 has to
            // replace the 0x6666 planted at +0xD8.
            EXPECT_EQ(h.word(0xD8), 0u);
            EXPECT_EQ(h.f32(0xA4), 640.0f);
            EXPECT_EQ(h.rdram.byte(0x803327A4), static_cast<uint8_t>(c.kind)) << tag;
            continue;
        }
        // The cast truncates toward zero. Kind 1 at timer 3 gives about 10.16 and stores 10; kind
        // 3 at the same timer gives about -21.25 and stores -21 on the other axis.
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD0)), first_axis ? static_cast<int32_t>(a * s * 10.0) : 0x5555) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD8)), first_axis ? 0x6666 : static_cast<int32_t>(b * s * 10.0)) << tag;
        // The height runs at twice the swing's angular rate. At timer 11, 11 * 8192 wraps to
        // 24576, entry 1536 or 135 degrees, so the height is about 14.1 above 640.
        EXPECT_EQ(h.f32(0xA4), 640.0f + table_sine(((t * 8192u) & 0xFFFF) >> 4) * 20.0f) << tag;
        EXPECT_EQ(h.rdram.byte(0x803327A4), 0xEEu);
    }
}
