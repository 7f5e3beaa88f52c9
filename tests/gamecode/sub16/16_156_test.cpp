// Collectible piece, timed shape sound and room visibility.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
constexpr uint32_t parent = 0x80300400;

// The last range is the halfword at 0x80361254 that the room test expects to be counted up.
const std::initializer_list<Range> changes = {{object, 0x260}, {parent, 0x260}, {0x80361254, 2}};

// Each fake stays installed for the kit's lifetime, and the floor fake reads the member when
// called, so a test can set floor after construction. Because of the captured this, a kit must not
// be copied.
struct PieceKit {
    Harness h;
    float floor = 50.0f;
    Fake<fn::func_802A148C> script;
    Fake<fn::func_802A34A4> hitbox;
    Fake<fn::func_802A4120> room;
    // The floor height is delivered through memory, at 0xE8 of whatever object is current at the
    // time of the call, and not as a return value.
    Fake<fn::func_802A0604> find_floor{[this](uint8_t* r, velkor_context*) { swc1(r, lw(r, 0x80361160) + 0xE8, floor); }};
    Fake<fn::func_802A3634> absolute{[](uint8_t*, velkor_context* c) { set_f32(c, 0, std::fabs(get_f32(c, 12))); }};
    Fake<fn::func_802A04C0> model;
    Fake<fn::func_802A0568> remove;
    // The defaults describe a piece at height 100 whose parent is in state 1, so it is not removed
    // by the state 2 rule. The parent's word at 0xF4 already has bit 16 set, which shows whether a
    // collected bit is merged in or replaces the word.
    PieceKit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(object + 0x68, {parent});
        h.rdram.write_f32(object + 0xA4, 100.0f);
        h.rdram.write_f32(0x80337970, -10000.0f);
        h.rdram.write_words(parent + 0x14C, {1});
        h.rdram.write_words(parent + 0xF4, {0x00010000});
    }
    void w(uint32_t at, int32_t v) { h.rdram.write_words(at, {static_cast<uint32_t>(v)}); }
    void run() { h.call(func_802ABA40, changes); }
};

} // namespace

TEST(Group16_156, APieceIsPlacedOnItsFirstFrame) {
    PieceKit k;
    // 0 at 0xF8 marks a piece that is not raised, so it keeps its height of 100 and only its
    // distance to the floor is measured: 100 - 60 = 40, too little for the other model.
    k.w(object + 0xF8, 0);
    k.floor = 60.0f;
    k.run();
    ASSERT_EQ(k.script.calls().size(), 1u);
    EXPECT_EQ(k.script.calls()[0].a[0], 0x1300091Cu);
    ASSERT_EQ(k.hitbox.calls().size(), 1u);
    EXPECT_EQ(k.hitbox.calls()[0].a[0], object);
    EXPECT_EQ(k.hitbox.calls()[0].a[1], 0x803301F4u);
    EXPECT_EQ(k.room.calls().size(), 1u);
    ASSERT_EQ(k.absolute.calls().size(), 1u);
    EXPECT_EQ(k.absolute.calls()[0].f12, 40.0f);
    EXPECT_TRUE(k.model.calls().empty());
    EXPECT_EQ(k.h.rdram.f32(object + 0xA4), 100.0f);
}

TEST(Group16_156, APieceFarAboveItsFloorTakesModel117) {
    // The distance must exceed 250: a floor at -150 is exactly 250 away and changes nothing, while
    // -150.5 does. As the absolute value is used, a floor at 350.5, above the piece, counts too.
    for (float floor : {-150.5f, -150.0f, 350.5f}) {
        SCOPED_TRACE(floor);
        PieceKit k;
        k.floor = floor;
        k.run();
        const bool far = std::fabs(100.0f - floor) > 250.0f;
        ASSERT_EQ(k.model.calls().size(), far ? 1u : 0u);
        if (far) {
            EXPECT_EQ(k.model.calls()[0].a[0], 117u);
        }
    }
}

// A raised piece starts 300 above its own height and drops straight to the floor found from there.
// It removes itself if that floor is above 400 or below the limit of -10000 stored at 0x80337970;
// both limits themselves are accepted. A removed piece stays at 400.
TEST(Group16_156, ARaisedPieceLandsOnItsFloorOrRemovesItself) {
    struct Case {
        float floor;
        bool removed;
        float y;
    };
    // the raised start is 400
    for (const Case& c : {Case{80.0f, false, 80.0f}, Case{400.0f, false, 400.0f}, Case{400.5f, true, 400.0f}, Case{-10000.5f, true, 400.0f},
                          Case{-10000.0f, false, -10000.0f}}) {
        SCOPED_TRACE(c.floor);
        PieceKit k;
        k.w(object + 0xF8, 1);
        k.floor = c.floor;
        k.run();
        EXPECT_EQ(k.remove.calls().size(), c.removed ? 1u : 0u);
        for (const auto& call : k.remove.calls()) EXPECT_EQ(call.a[0], object); // the piece, not its parent
        EXPECT_EQ(k.h.rdram.f32(object + 0xA4), c.y);
        EXPECT_TRUE(k.absolute.calls().empty());
    }
}

TEST(Group16_156, ACollectedPieceReportsItsBit) {
    for (uint32_t collected : {0u, 1u}) {
        PieceKit k;
        // A nonzero timer skips the first-frame placing, which is why the script fake must stay
        // unused.
        k.w(object + 0x154, 3);
        k.w(object + 0xF0, 9);
        k.w(object + 0x144, 2);
        Fake<fn::func_802AB5C8> collect{[&](uint8_t*, velkor_context* c) { sub16::returns_v0(c, collected); }};
        Fake<fn::func_802A3F24> bit{[](uint8_t*, velkor_context* c) { sub16::returns_v0(c, 1u << gpr(c, reg::a0)); }};
        k.run();
        // The index at 0x144 is 2, so the reported bit is 1 << 2 = 4 and it joins the bit already
        // there. The counter at 0xF0 goes up whether or not the piece was collected.
        EXPECT_EQ(k.h.rdram.word(parent + 0xF4), collected ? 0x00010004u : 0x00010000u);
        EXPECT_EQ(k.h.rdram.word(object + 0xF0), 10u);
        EXPECT_EQ(bit.calls().size(), collected);
        EXPECT_TRUE(k.script.calls().empty());
    }
}

TEST(Group16_156, APieceGoesWhenItsParentReachesState2) {
    // Only state 2 itself removes the piece; state 3 does not, so the check is for equality.
    // Timers 0 and 5 show that the rule holds on the first frame and later.
    for (int32_t state : {1, 2, 3}) {
        for (int32_t timer : {0, 5}) {
            PieceKit k;
            k.w(parent + 0x14C, state);
            k.w(object + 0x154, timer);
            Fake<fn::func_802AB5C8> collect{[](uint8_t*, velkor_context* c) { sub16::returns_v0(c, 0); }};
            k.run();
            EXPECT_EQ(k.remove.calls().size(), state == 2 ? 1u : 0u);
            for (const auto& call : k.remove.calls()) EXPECT_EQ(call.a[0], object); // the piece, not its parent
        }
    }
}

TEST(Group16_156, ScaleAndShapeSound) {
    {
        Harness h;
        h.rdram.write_f32(0x80337998, 1.75f);
        Fake<fn::func_8029F430> scale;
        h.call(func_802AC2C0);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 1.75f);
    }
    struct Case {
        uint32_t is31;
        int32_t timer;
        uint32_t sound; // 0: none
    };
    // Any nonzero answer selects the second sound word; the 5 shows that the answer is not used as
    // an index. The sound plays on frame 30 alone, neither at 29 nor at 31.
    for (const Case& c : {Case{0, 30, 0x1111}, Case{1, 30, 0x2222}, Case{5, 30, 0x2222}, Case{1, 29, 0}, Case{0, 31, 0}}) {
        Harness h;
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(object + 0x154, {static_cast<uint32_t>(c.timer)});
        h.rdram.write_words(0x80330290, {0x1111, 0x2222});
        Fake<fn::func_802A4F04> shape{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.is31); }};
        Fake<fn::func_802CA1E0> sound;
        h.call(func_802ACA6C);
        EXPECT_EQ(shape.calls()[0].a[0], 31u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        }
    }
}

// Room 0 always counts as inside, and so does a room equal to one of the object's three words from
// 0xF8 on. Otherwise the room's two link bytes decide.
TEST(Group16_156, RoomVisibility) {
    struct Case {
        int16_t room;
        int32_t a, b, c;
        int8_t link0, link1;
        bool inside;
    };
    // A link helps only if it meets the second or third word: 6 or 7 does, but 5, the first word,
    // does not. In the last row the link byte 0xFF must be read as signed to equal the word -1.
    const Case cases[] = {
        {0, 5, 6, 7, -1, -1, true},  {5, 5, 6, 7, -1, -1, true},  {6, 5, 6, 7, -1, -1, true},  {7, 5, 6, 7, -1, -1, true},
        {3, 5, 6, 7, 6, -1, true},   {3, 5, 6, 7, -1, 7, true},   {3, 5, 6, 7, 5, 5, false},   {3, 5, 6, 7, 2, 4, false},
        {3, 5, -1, 7, -1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.room << " " << int(c.link0) << " " << int(c.link1));
        Harness h;
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write({0x80361250}, {static_cast<uint8_t>(static_cast<uint16_t>(c.room) >> 8), static_cast<uint8_t>(c.room)});
        h.rdram.write({0x80361254}, {0, 4});
        h.rdram.write_words(object + 0xF8, {static_cast<uint32_t>(c.a), static_cast<uint32_t>(c.b), static_cast<uint32_t>(c.c)});
        // The table has two bytes for each room, so room 3 starts at offset 6; the rows decided by
        // links all use that room.
        h.rdram.write(0x803611D8 + 2 * 3, {static_cast<uint8_t>(c.link0), static_cast<uint8_t>(c.link1)});
        // The lowest bit starts as the opposite of the expected result, so both setting and
        // clearing it are visible, while the other bits must survive.
        h.rdram.write({object + 2}, {0x12, c.inside ? uint8_t{0x30} : uint8_t{0x31}});
        h.call(func_802ACE80, changes);
        EXPECT_EQ(h.rdram.half(object + 2), c.inside ? 0x1231u : 0x1230u);
        EXPECT_EQ(h.rdram.half(0x80361254), c.inside ? 5u : 4u);
        EXPECT_EQ(h.rdram.word(object + 0x88), c.inside ? 1u : 0u);
    }
}
