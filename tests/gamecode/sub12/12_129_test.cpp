// Object behaviour steps, second group.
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

constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
// The step of 0x400 is larger than the 0x260 bytes of an object, so neighbouring children do not
// overlap.
constexpr uint32_t children = 0x80310000; // child k at children + 0x400 k
constexpr uint32_t whole = 0x260;

// As long as a test does not overwrite them, the fields hold 0x01000000 plus their offset.
// Expected values such as 0x01000180 below therefore mean that the routine left the field alone.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        for (uint32_t off = 0x88; off < 0x1A0; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // Besides the object, the range list takes in the word at 0x8033CBC8, which the rising object
    // changes when it lands.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {0x8033CBC8, 4}}); }
};

// Spawns hand out the records children + 0x400 k in turn.
struct Spawner {
    // The count goes up with each call, so the order of the spawns tells which record each child
    // has.
    int n = 0;
    Fake<fn::func_8029EDCC> fake{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, children + 0x400u * n++); }};
};

} // namespace

// Bit 0x8000 alone decides here, and bit 0x800000 does not block it, unlike in func_802AB5C8. The
// surface call is made each time. The event word is cleared when the release happens and is
// otherwise kept.
TEST(Group12_129, EventReleasesTheRisingObject) {
    for (uint32_t events : {0x8000u, 0x7FFFu, 0x808000u}) {
        Object h;
        Fake<fn::func_802A34A4> surface;
        Fake<fn::func_802CA028> release;
        h.word(0x134, events);
        h.run(func_802AAFFC);
        ASSERT_EQ(surface.calls().size(), 1u);
        EXPECT_EQ(surface.calls()[0].a[0], cur);
        EXPECT_EQ(surface.calls()[0].a[1], 0x803301E4u);
        const bool event = (events & 0x8000) != 0;
        ASSERT_EQ(release.calls().size(), event ? 1u : 0u) << events;
        if (event) {
            EXPECT_EQ(release.calls()[0].a[0], cur);
        }
        EXPECT_EQ(h.word(0x134), event ? 0u : events);
    }
}

namespace {

// The harness for func_802AB1C8 replaces its callees with fakes, so the tests can compare the
// whole call order of a frame.
struct Rising : Object {
    Spawner spawn;
    Fake<fn::func_8029000C> camera;
    Fake<fn::func_802A4750> set_bits;
    Fake<fn::func_802A4774> clear_bits;
    Fake<fn::func_802AB158> here;
    Fake<fn::func_802AB060> above;
    Fake<fn::func_802A2748> home_heading{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xFFFFC000u); }};
    Fake<fn::func_802A37AC> shake;
    Fake<fn::func_802CA190> sound;
    Fake<fn::func_80322168> jingle;
    Fake<fn::func_802A34A4> surface;
    Fake<fn::func_802CA028> release;
    // func_802AB18C: above 1024 the angular speed loses 64.
    Fake<fn::func_802AB18C> slow{[](uint8_t* rdram, velkor_context*) {
        const uint32_t o = lw(rdram, 0x80361160);
        if (lw_s(rdram, o + 0x118) > 1024) {
            sw(rdram, o + 0x118, lw(rdram, o + 0x118) - 64);
        }
    }};
    Fake<fn::func_802A2644> motion;
    static constexpr uint32_t camera_record = 0x80320000;
    // The routine reaches the camera byte through this pointer, so it has to be planted before a
    // run. The byte lies 0x30 into the record.
    Rising() { rdram.write_words(0x8033CBD0, {camera_record}); }
};

} // namespace

// The object rises in state 0, drops below home into state 1, lands into state 2, waits there for
// two bytes to clear, and spins down in state 3. Each row runs one frame from a given state.
TEST(Group12_129, RisingObjectStates) {
    struct Case {
        std::string name;
        int32_t state, timer, parameter;
        float vy, y, home;
        uint8_t camera_byte, flash;
        // after
        int32_t state_after;
        float vy_after, gravity_after;
        uint32_t flag_word; // 0x8033CBC8
        uint16_t active_after;
        std::vector<fn::Id> calls;
    };
    // These are the fill words of +0xE4 and +0xB0 read as floats. A row that expects them says
    // that gravity or vertical speed was not written.
    const float g0 = bits_to_f32(0x010000E4);
    const float vyq = bits_to_f32(0x010000B0);
    // Leaving state 0 needs a negative speed and a height strictly below home; the next two rows
    // each miss one of these. State 1 limits the fall to -4, and 80 against a home of 90 lands
    // with speed and gravity at zero, while 95 falls on.
    const Case cases[] = {
        {"first frame, no parameter", 0, 0, 0, 0.0f, 100.0f, 90.0f, 0, 0, 0, 50.0f, -4.0f, 7, 0x00A1,
         {fn::func_8029000C, fn::func_802A4750, fn::func_802AB060, fn::func_802A2748, fn::func_802A37AC,
          fn::func_802CA190, fn::func_8029EDCC, fn::func_802A2644}},
        {"first frame, a parameter", 0, 0, 2, 0.0f, 100.0f, 90.0f, 0, 0, 0, 50.0f, -4.0f, 7, 0x00A1,
         {fn::func_8029000C, fn::func_802A4750, fn::func_802AB158, fn::func_802A2748, fn::func_802A37AC,
          fn::func_802CA190, fn::func_8029EDCC, fn::func_802A2644}},
        {"falls below home", 0, 5, 0, -0.5f, 89.0f, 90.0f, 0, 0, 1, 20.0f, -1.0f, 7, 0x0081,
         {fn::func_802CA190, fn::func_8029EDCC, fn::func_80322168, fn::func_802A2644}},
        {"rising below home", 0, 5, 0, 0.0f, 89.0f, 90.0f, 0, 0, 0, 0.0f, g0, 7, 0x0081,
         {fn::func_802CA190, fn::func_8029EDCC, fn::func_802A2644}},
        {"falling at home", 0, 5, 0, -0.5f, 90.0f, 90.0f, 0, 0, 0, -0.5f, g0, 7, 0x0081,
         {fn::func_802CA190, fn::func_8029EDCC, fn::func_802A2644}},
        {"clamped and landed", 1, 5, 0, -10.0f, 80.0f, 90.0f, 0, 0, 2, 0.0f, 0.0f, 1, 0x0081,
         {fn::func_8029EDCC, fn::func_802A2644}},
        {"clamped above home", 1, 5, 0, -10.0f, 95.0f, 90.0f, 0, 0, 1, -4.0f, g0, 7, 0x0081,
         {fn::func_8029EDCC, fn::func_802A2644}},
        {"waits for the camera", 2, 5, 0, vyq, 0, 0, 1, 0, 2, vyq, g0, 7, 0x00A1, {fn::func_802A2644}},
        {"waits for the flash", 2, 5, 0, vyq, 0, 0, 0, 2, 2, vyq, g0, 7, 0x00A1, {fn::func_802A2644}},
        {"both clear", 2, 5, 0, vyq, 0, 0, 0, 0, 3, vyq, g0, 7, 0x0081, {fn::func_802A4774, fn::func_802A2644}},
        {"spins down", 3, 5, 0, vyq, 0, 0, 0, 0, 3, vyq, g0, 7, 0x00A1,
         {fn::func_802A34A4, fn::func_802AB18C, fn::func_802A2644}},
    };
    for (const Case& c : cases) {
        Rising h;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x144, static_cast<uint32_t>(c.parameter));
        h.f32(0xB0, c.vy);
        h.f32(0xA4, c.y);
        h.f32(0x168, c.home);
        h.rdram.write(Rising::camera_record + 0x30, {c.camera_byte});
        h.rdram.write(0x8032DF54, {c.flash});
        h.rdram.write_words(0x8033CBC8, {7});
        // The starting value depends on the state, so that a change of bit 0x20 can be seen: the
        // first frame sets it, 0x81 to 0xA1, and the step from state 2 to 3 clears it.
        h.rdram.plant_table<uint16_t>(cur + 0x74, {c.state >= 2 ? uint16_t{0x00A1} : uint16_t{0x0081}});
        // 0x300 is below the 1024 limit of the slowing fake, so the state 3 row expects the speed
        // unchanged.
        h.word(0x118, 0x300);
        h.word(0xD4, 0x10000);
        h.word(0x134, 0x7FFF); // no release event
        h.run(func_802AB1C8);
        EXPECT_EQ(callees(), c.calls) << c.name;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << c.name;
        // The values are compared as bits, which tells an untouched fill pattern from a rewritten
        // one and 0.0 from -0.0.
        EXPECT_EQ(f32_to_bits(h.f32(0xB0)), f32_to_bits(c.vy_after)) << c.name;
        EXPECT_EQ(f32_to_bits(h.f32(0xE4)), f32_to_bits(c.gravity_after)) << c.name;
        EXPECT_EQ(h.rdram.word(0x8033CBC8), c.flag_word) << c.name;
        EXPECT_EQ(h.rdram.half(cur + 0x74), c.active_after) << c.name;
        EXPECT_EQ(h.word(0x134), 0u) << c.name;
        // The first frame sets the speed to 2048 before it is added to the angle, so the angle
        // already moves by the new speed.
        const uint32_t spin = c.timer == 0 ? 2048u : 0x300u;
        EXPECT_EQ(h.word(0x118), spin) << c.name;
        EXPECT_EQ(h.word(0xD4), 0x10000u + spin) << c.name;
        if (c.timer == 0) {
            ASSERT_EQ(h.camera.calls().size(), 1u);
            EXPECT_EQ(h.camera.calls()[0].a[0], 173u);
            EXPECT_EQ(h.camera.calls()[0].a[1], cur);
            EXPECT_EQ(h.set_bits.calls()[0].a[0], 10u);
            EXPECT_EQ(h.word(0xC8), 0xFFFFC000u);
        }
        if (!h.sound.calls().empty()) {
            EXPECT_EQ(h.sound.calls()[0].a[0], 0x40140011u);
        }
        for (const auto& s : h.spawn.fake.calls()) {
            // The fourth word is compared with itself, which leaves it open; the first three are
            // fixed.
            EXPECT_EQ(s.a, (std::array<uint32_t, 4>{cur, 0, 0x13002AF0, s.a[3]}));
        }
        if (!h.jingle.calls().empty()) {
            EXPECT_EQ(h.jingle.calls()[0].a[0], 1u);
            EXPECT_EQ(h.f32(0xB8), 0.0f);
        }
        if (!h.clear_bits.calls().empty()) {
            EXPECT_EQ(h.clear_bits.calls()[0].a[0], 10u);
        }
    }
}

// At 2000 the slowing takes effect and gives 1936. An angle of 0x10000 + 2000 would mean that the
// old speed was added before the slowing.
TEST(Group12_129, SpinDownSlowsBeforeTheTurnIsAdded) {
    Rising h;
    h.word(0x14C, 3);
    h.word(0x154, 5);
    h.word(0x134, 0);
    h.word(0x118, 2000);
    h.word(0xD4, 0x10000);
    h.run(func_802AB1C8);
    EXPECT_EQ(h.word(0x118), 1936u);
    EXPECT_EQ(h.word(0xD4), 0x10000u + 1936u);
}

// The low byte of the argument goes into the top byte of the child's word at +0x188 and the rest
// is dropped, so 0x1A5 gives 0xA5000000.
TEST(Group12_129, ChildWithAParameterByte) {
    Object h;
    Spawner spawn;
    Fake<fn::func_8029E96C> angles;
    h.args({0x1A5}).call(func_802AB558, {{children, 0x260}});
    ASSERT_EQ(spawn.fake.calls().size(), 1u);
    EXPECT_EQ(spawn.fake.calls()[0].a[0], cur);
    EXPECT_EQ(spawn.fake.calls()[0].a[1], 122u);
    EXPECT_EQ(spawn.fake.calls()[0].a[2], 0x1300080Cu);
    EXPECT_EQ(h.rdram.word(children + 0x188), 0xA5000000u);
    EXPECT_EQ(h.rdram.word(children + 0x190), 1024u);
    ASSERT_EQ(angles.calls().size(), 1u);
    EXPECT_EQ(angles.calls()[0].a, (std::array<uint32_t, 4>{children, 0, 0, 0}));
}

// Bit 0x8000 counts only while bit 0x800000 is clear. When it fires, the routine returns 1 and
// keeps the event word; otherwise it returns 0 and clears the word.
TEST(Group12_129, ReleaseOnAnUnguardedEvent) {
    struct Case {
        uint32_t events;
        uint32_t v0, events_after;
    };
    // 0xFF7FFFFF has every bit but the guard and still fires, so the other bits have no say.
    const Case cases[] = {{0x8000, 1, 0x8000}, {0xFF7FFFFF, 1, 0xFF7FFFFF}, {0x808000, 0, 0}, {0x7FFF, 0, 0}};
    for (const Case& c : cases) {
        Object h;
        Spawner spawn;
        Fake<fn::func_802A0568> release;
        h.word(0x134, c.events);
        h.sets({reg::v0}).call(func_802AB5C8, {{cur, whole}});
        EXPECT_EQ(h.v0(), c.v0) << c.events;
        EXPECT_EQ(h.word(0x134), c.events_after) << c.events;
        // The return value is 0 or 1, so it also serves as the expected number of spawns and
        // releases.
        ASSERT_EQ(spawn.fake.calls().size(), c.v0) << c.events;
        ASSERT_EQ(release.calls().size(), c.v0);
        if (c.v0 != 0) {
            EXPECT_EQ(spawn.fake.calls()[0].a[1], 149u);
            EXPECT_EQ(spawn.fake.calls()[0].a[2], 0x13000A14u);
            EXPECT_EQ(release.calls()[0].a[0], cur);
        }
    }
}

// The end comes when the timer is above 90 or contact bit 0x1 is set: frame 90 goes on and 91
// ends. The checks after it run in either case.
TEST(Group12_129, TimedObjectEndsAfterNinetyFramesOrAFloorContact) {
    struct Case {
        int32_t timer;
        uint32_t contact;
        uint32_t model_match, blink;
        bool ended, sound;
        uint32_t value_180;
        size_t releases; // by the blink (no event here)
    };
    // Bit 0x2000 plays the sound without ending the object, and 0xDFFE, which lacks just that bit
    // and bit 0x1, does neither. A blink result of exactly 1 releases the object; 2 does not.
    const Case cases[] = {
        {90, 0x0, 0, 0, false, false, 0x01000180, 0},
        {91, 0x0, 0, 0, true, false, 0x01000180, 0},
        {3, 0x1, 1, 1, true, false, 5, 1},
        {3, 0x2000, 0, 2, false, true, 0x01000180, 0},
        {3, 0xDFFE, 1, 0, false, false, 5, 0},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A452C> turn;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A34A4> surface;
        Fake<fn::func_802A05D4> in;
        Fake<fn::func_802A148C> script;
        Fake<fn::func_802A2348> ground;
        // The event check reports nothing here, so a release in the call list can come from the
        // blink alone.
        Fake<fn::func_802AB5C8> event{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0); }};
        Fake<fn::func_802A4F04> model{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.model_match); }};
        Fake<fn::func_802A36A4> blink{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.blink); }};
        Fake<fn::func_802A0568> release;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0xEC, c.contact);
        h.run(func_802AC068);
        const std::string tag = std::to_string(c.timer) + "/" + std::to_string(c.contact);
        // The list is built in call order: two calls made in every case, the sound, the ending
        // calls, the four closing checks, then the release.
        std::vector<fn::Id> expected = {fn::func_802A2320, fn::func_802A452C};
        if (c.sound) {
            expected.push_back(fn::func_802CA1E0);
        }
        if (c.ended) {
            expected.insert(expected.end(), {fn::func_802A34A4, fn::func_802A05D4, fn::func_802A148C});
        }
        expected.insert(expected.end(), {fn::func_802A2348, fn::func_802AB5C8, fn::func_802A4F04, fn::func_802A36A4});
        if (c.releases != 0) {
            expected.push_back(fn::func_802A0568);
        }
        EXPECT_EQ(callees(), expected) << tag;
        EXPECT_EQ(h.word(0x180), c.value_180) << tag;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30364081u);
        }
        if (c.ended) {
            EXPECT_EQ(surface.calls()[0].a[0], cur);
            EXPECT_EQ(surface.calls()[0].a[1], 0x803301F4u);
            EXPECT_EQ(script.calls()[0].a[0], 0x1300091Cu);
        }
        ASSERT_EQ(ground.calls().size(), 1u);
        // 0xFFFFFFE2 is -30 passed as a signed word.
        EXPECT_EQ(ground.calls()[0].a[0], 0xFFFFFFE2u);
        EXPECT_EQ(model.calls()[0].a[0], 118u);
        EXPECT_EQ(blink.calls()[0].a[0], 400u);
        EXPECT_EQ(blink.calls()[0].a[1], 20u);
        if (c.releases != 0) {
            EXPECT_EQ(release.calls()[0].a[0], cur);
        }
    }
}

// Each child takes one four-byte table row: a signed heading offset, then an unsigned angle that
// splits a speed of 25 into +0xB0 by sine and +0xB8 by cosine.
TEST(Group12_129, SevenChildrenInAFan) {
    Object h;
    plant_sine_table(h);
    Spawner spawn;
    const int16_t offsets[7] = {-0x3000, -0x2000, -0x1000, 0, 0x1000, 0x2000, 0x7FFF};
    // The angle must be read unsigned, since 0xC000 would otherwise become a negative table index.
    // Its cosine index is 0xC00 + 0x400 = 0x1000, which is not wrapped back to 0.
    const uint16_t angles[7] = {0x0000, 0x1000, 0x2000, 0x0800, 0xC000, 0x8010, 0x4000};
    for (uint32_t i = 0; i < 7; ++i) {
        h.rdram.plant_table<int16_t>(0x80330244 + 4 * i, {offsets[i]});
        h.rdram.plant_table<uint16_t>(0x80330246 + 4 * i, {angles[i]});
    }
    // The upper half is set to show that the whole word takes part in the sum.
    h.rdram.write_words(ref + 0xC8, {0x00019000});
    h.call(func_802AC678, {{children, 0x2000}});
    ASSERT_EQ(spawn.fake.calls().size(), 7u);
    for (uint32_t i = 0; i < 7; ++i) {
        const uint32_t n = children + 0x400 * i;
        EXPECT_EQ(spawn.fake.calls()[i].a[0], cur);
        EXPECT_EQ(spawn.fake.calls()[i].a[1], 139u);
        EXPECT_EQ(spawn.fake.calls()[i].a[2], 0x13000A34u);
        // The heading is summed in 32 bits and not cut: the last child gets 0x7FFF + 0x19000 +
        // 0x8000 = 0x28FFF.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(n + 0xC8)), offsets[i] + 0x19000 + 0x8000) << i;
        EXPECT_EQ(h.rdram.f32(n + 0xB0), 25.0f * table_sine(angles[i] >> 4)) << i;
        EXPECT_EQ(h.rdram.f32(n + 0xB8), 25.0f * table_sine((angles[i] >> 4) + 1024)) << i;
    }
}

// The kind is 6 when the object's script at +0x20C equals the address returned for 0x13000B0C, and
// 5 for any other script. The pointer to the object is recorded in both cases.
TEST(Group12_129, RecordsTheObjectAndItsKind) {
    for (uint32_t script : {0x80410B0Cu, 0x80410B10u}) {
        Object h;
        Fake<fn::func_80277F50> address{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x80410B0C); }};
        h.rdram.write_words(0x8033C53C, {0xEEEEEEEE});
        h.word(0x20C, script);
        h.call(func_802AC958, {{0x8033C53E, 6}});
        ASSERT_EQ(address.calls().size(), 1u);
        EXPECT_EQ(address.calls()[0].a[0], 0x13000B0Cu);
        EXPECT_EQ(h.rdram.half(0x8033C53E), script == 0x80410B0C ? 6u : 5u);
        // The halfword just before the kind shares its word and must keep the planted pattern, so
        // the kind has to be written as a halfword.
        EXPECT_EQ(h.rdram.half(0x8033C53C), 0xEEEEu);
        EXPECT_EQ(h.rdram.word(0x8033C540), cur);
    }
}

// The routine samples the floor at the object, 200 ahead and 200 behind along the heading. The
// signed zone byte at +5 of each surface goes to +0xF8, +0xFC and +0x100, and a zone below of 1 to
// 59 also selects the pair that gets the other two.
TEST(Group12_129, ZoneSamplerFillsThePairTableForZonesOneToFiftyNine) {
    struct Case {
        int8_t below, ahead, behind;
        bool found_ahead;
        int32_t entry; // -1: none written
    };
    // 59 and 1 are the ends of the valid range, and 0, 60 and -5 must write no pair. Entry 59
    // takes up the last two bytes of the 120-byte table.
    const Case cases[] = {
        {59, 7, -3, true, 59}, {1, 7, 9, true, 1}, {0, 7, 9, true, -1}, {60, 7, 9, true, -1},
        {-5, 7, 9, true, -1},  {12, 7, 9, false, 12},
    };
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        constexpr uint32_t surfaces = 0x80320000;
        h.rdram.write(surfaces + 0x05, {static_cast<uint8_t>(c.below)});
        h.rdram.write(surfaces + 0x35, {static_cast<uint8_t>(c.ahead)});
        h.rdram.write(surfaces + 0x65, {static_cast<uint8_t>(c.behind)});
        std::vector<std::array<float, 3>> points;
        int k = 0;
        Fake<fn::func_80381900> floor{[&](uint8_t* rdram, velkor_context* ctx) {
            points.push_back({get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2))});
            // Sample k gets the surface at +0x30 * k, which is why the zone bytes are planted at
            // 0x05, 0x35 and 0x65. The second sample, the one ahead, can come back as null.
            const uint32_t found = (k == 1 && !c.found_ahead) ? 0u : surfaces + 0x30u * k;
            sw(rdram, gpr(ctx, reg::a3), found);
            set_f32(ctx, 0, 0.0f);
            ++k;
        }};
        h.f32(0xA0, 100.0f);
        h.f32(0xA4, 50.0f);
        h.f32(0xA8, -300.0f);
        h.word(0xC8, 0x00010800); // heading u16 0x0800: 1/32 turn
        std::vector<uint8_t> table(120, 0xEE);
        h.rdram.write(0x803611D8, table);
        h.call(func_802ACC3C, {{cur, whole}, {0x803611D8, 120}});
        ASSERT_EQ(floor.calls().size(), 3u);
        const float s = table_sine(0x80), co = table_sine(0x80 + 1024);
        EXPECT_EQ(points[0], (std::array<float, 3>{100.0f, 50.0f, -300.0f}));
        EXPECT_EQ(points[1], (std::array<float, 3>{100.0f + 200.0f * s, 50.0f, -300.0f + 200.0f * co}));
        EXPECT_EQ(points[2], (std::array<float, 3>{100.0f + s * -200.0f, 50.0f, -300.0f + co * -200.0f}));
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF8)), c.below);
        // A missing surface ahead leaves +0xFC as it was. The pair is then filled from the old
        // word, so its first byte is 0xFC, the low byte of the fill.
        EXPECT_EQ(h.word(0xFC), c.found_ahead ? static_cast<uint32_t>(static_cast<int32_t>(c.ahead)) : 0x010000FCu);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x100)), c.behind);
        for (int e = 0; e < 60; ++e) {
            const bool written = e == c.entry;
            // Pairs that were not selected must still hold the 0xEE fill, which catches a write to
            // a wrong index.
            EXPECT_EQ(h.rdram.byte(0x803611D8 + 2 * e), written ? static_cast<uint8_t>(c.found_ahead ? c.ahead : 0xFC) : 0xEE)
                << int{c.below} << " entry " << e;
            EXPECT_EQ(h.rdram.byte(0x803611D9 + 2 * e), written ? static_cast<uint8_t>(c.behind) : 0xEE) << e;
        }
    }
}

TEST(Group12_129, FallRiseAndWaitSteps) {
    {   // falls by 4 a frame and lands on the home height
        struct Case {
            float y, vy, home;
            float y_after, vy_after;
            int32_t state;
        };
        // The speed changes before the height: -1 becomes -5 and 100 becomes 95. From -7 the
        // height would be 89, so it is set to 90 and the fall ends. Reaching 90 exactly in the
        // last row is not a landing yet.
        const Case cases[] = {{100.0f, -1.0f, 90.0f, 95.0f, -5.0f, 0x0100014C}, {100.0f, -7.0f, 90.0f, 90.0f, 0.0f, 3},
                              {94.0f, 0.0f, 90.0f, 90.0f, -4.0f, 0x0100014C}};
        for (const Case& c : cases) {
            Object h;
            h.f32(0xA4, c.y);
            h.f32(0xB0, c.vy);
            h.f32(0x168, c.home);
            h.run(func_802AD10C);
            EXPECT_EQ(h.f32(0xA4), c.y_after) << c.y << " " << c.vy;
            EXPECT_EQ(h.f32(0xB0), c.vy_after) << c.y << " " << c.vy;
            EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state);
        }
    }
    {   // rises by 10 through parameter + 40 frames
        struct Case {
            int32_t parameter, timer;
            float y_after;
            int32_t state;
        };
        // The limit is strict and signed: with a parameter of 5, frame 45 still rises by 10 and
        // frame 46 changes the state. With -50 the limit is -10, so -9 is already past it. The
        // frame that changes the state gains 5 instead of 10.
        const Case cases[] = {{5, 45, 110.0f, 0x0100014C}, {5, 46, 105.0f, 1}, {-50, -9, 105.0f, 1}, {-50, -10, 110.0f, 0x0100014C}};
        for (const Case& c : cases) {
            Object h;
            h.word(0x144, static_cast<uint32_t>(c.parameter));
            h.word(0x154, static_cast<uint32_t>(c.timer));
            h.f32(0xA4, 100.0f);
            h.run(func_802AD2D0);
            EXPECT_EQ(h.f32(0xA4), c.y_after) << c.timer;
            EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.timer;
        }
    }
    {   // wakes for the script or a near reference object
        struct Case {
            uint32_t runs;
            float distance;
            int32_t state;
        };
        // Either condition is enough, and the distance must be strictly below 1000. The script is
        // queried once in each case, even when the distance would decide alone.
        const Case cases[] = {{1, 5000.0f, 1}, {0, 999.9f, 1}, {0, 1000.0f, 0x0100014C}};
        for (const Case& c : cases) {
            Object h;
            Fake<fn::func_802A14FC> is{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.runs); }};
            h.f32(0x15C, c.distance);
            h.run(func_802AD828);
            ASSERT_EQ(is.calls().size(), 1u);
            EXPECT_EQ(is.calls()[0].a[0], 0x13000C64u);
            EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.distance;
        }
    }
}

// The first frame adds the shake and the sound but still runs the wake tests. The state becomes 1
// when the action bit is clear and nobody stands on the object.
TEST(Group12_129, ShakesOnTheFirstFrameAndWakesWhenThePlayerLeaves) {
    struct Case {
        int32_t timer;
        uint32_t action_bit, standing;
        int32_t state;
        std::vector<fn::Id> calls;
    };
    // With the action bit set the standing test is not called at all, as the shorter call list of
    // the second row shows.
    const Case cases[] = {
        {0, 0, 0, 1, {fn::func_802A50FC, fn::func_802CA1E0, fn::func_802A0114, fn::func_802A3CFC}},
        {4, 1, 0, 0x0100014C, {fn::func_802A0114}},
        {4, 0, 1, 0x0100014C, {fn::func_802A0114, fn::func_802A3CFC}},
        {4, 0, 0, 1, {fn::func_802A0114, fn::func_802A3CFC}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A50FC> shake;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A0114> action{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.action_bit); }};
        Fake<fn::func_802A3CFC> stands{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.standing); }};
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0xB0, 3.0f);
        h.run(func_802ADCE4);
        EXPECT_EQ(callees(), c.calls) << c.timer << c.action_bit << c.standing;
        // The vertical speed is zeroed on each frame, also on those where the state stays.
        EXPECT_EQ(h.f32(0xB0), 0.0f);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state);
        if (c.timer == 0) {
            EXPECT_EQ(shake.calls()[0].a[0], 1u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x306B8081u);
        }
    }
}
