// Heads-up display: the element root, the meter's value watcher, the icon row and the indicator mode.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <cstring>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Runs HUD routines on simulated memory and compares what they leave there. HudKit points the
// display-list head at an empty list and replaces the element routines with fakes that append a
// recognisable command pair, so the list itself shows which elements ran and in what order. The
// icon row and the value watcher run on a bare Harness with just their own fields planted. Test
// and routine meet at fixed addresses, so memory has to be planted before the call and read after
// it.
constexpr uint32_t list = 0x80310000;
constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t hud = 0x8033B260;
constexpr uint32_t meter = 0x803325F0;
constexpr uint32_t last = 0x80361440;
constexpr uint32_t force = 0x8033C520;
constexpr uint32_t area = 0x80300000;
constexpr uint32_t area_kind = 0x80300100;

// The meter's 0x10 bytes take in its state byte, the halfword at +4 and the frame count at +0x0C.
// The mode halfword 0x80332608 lies beyond them, at meter + 0x18, so it needs an entry of its own.
const std::initializer_list<Range> changes = {{list, 0x200}, {head, 4}, {meter, 0x10}, {last, 2}, {0x80332608, 2}};

// Writes at the current head, then moves the head eight bytes on, so successive calls stack up in
// call order: the first pair lands at 0x80310000, the second at 0x80310008.
void append(uint8_t* r, uint32_t a, uint32_t b) {
    const uint32_t at = lw(r, head);
    sw(r, at, a);
    sw(r, at + 4, b);
    sw(r, head, at + 8);
}

// Stores the high byte first: 200 goes in as 0x00, 0xC8.
void set16(Harness& h, uint32_t at, uint16_t v) { h.rdram.write({at}, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

// Each element appends a call of a display list named after it; the projection appends
// its two commands as its contract gives them.
struct HudKit {
    Harness h;
    Fake<fn::func_802D7384> projection{[](uint8_t* r, velkor_context*) {
        append(r, 0xB4000000, 0x0000FFFF);
        append(r, 0x01010040, 0x00380000);
    }};
    Fake<fn::func_802DB08C> overlay{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0DB08C); }};
    Fake<fn::func_802E3744> first{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0E3744); }};
    Fake<fn::func_802E37A8> second{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0E37A8); }};
    Fake<fn::func_802E380C> third{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0E380C); }};
    Fake<fn::func_802E38E4> icons{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0E38E4); }};
    Fake<fn::func_802E3654> meter_fake{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0E3654); }};
    Fake<fn::func_802E3B3C> indicator{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0E3B3C); }};
    Fake<fn::func_802E395C> timer{[](uint8_t* r, velkor_context*) { append(r, 0x06000000, 0x0E0E395C); }};
    // Plants non-zero meter fields so that a reset can be told from fields left alone. The kind
    // byte is reached through two pointers, 0x8032DDCC and then area + 0x24. The flags at hud +
    // 0x0A are left for the test to set.
    HudKit() {
        h.rdram.write_words(head, {list});
        h.rdram.write_words(0x8032DDCC, {area});
        h.rdram.write_words(area + 0x24, {area_kind});
        h.rdram.write({area_kind}, {3});
        h.rdram.write({meter}, {4});
        set16(h, meter + 4, 200);
        h.rdram.write_words(meter + 0x0C, {55});
        set16(h, last, 5);
    }
    // Stops at the head, so a head still equal to list gives an empty vector.
    std::vector<uint32_t> words() {
        std::vector<uint32_t> out;
        for (uint32_t at = list; at < h.rdram.word(head); at += 4) out.push_back(h.rdram.word(at));
        return out;
    }
};

} // namespace

TEST(Group16_177, NoElementFlagsResetTheMeterAndDrawNothing) {
    HudKit k;
    set16(k.h, hud + 0x0A, 0);
    k.h.call(func_802E3D2C, changes);
    EXPECT_TRUE(k.words().empty());
    EXPECT_EQ(k.h.rdram.byte(meter), 0u);
    EXPECT_EQ(k.h.rdram.half(last), 8u);
    EXPECT_EQ(k.h.rdram.word(meter + 0x0C), 0u);
    EXPECT_EQ(k.h.rdram.half(meter + 4), 200u);
}

TEST(Group16_177, TheRootDrawsTheEnabledElementsInItsOrder) {
    const std::vector<uint32_t> projection = {0xB4000000, 0x0000FFFF, 0x01010040, 0x00380000};
    auto call = [](uint32_t a) { return std::vector<uint32_t>{0x06000000, a}; };
    struct Case {
        uint16_t flags;
        uint8_t kind;
        std::vector<uint32_t> elements;
    };
    // Flag 0x0008 draws two elements, and the 0x007F row shows that the order is not bit order,
    // since 0x0010 draws before 0x0008. Flags 0x0020 and 0x8000 select no element but, being
    // non-zero, still give the projection. Kind 10 puts the overlay first, so its row ends at 4 +
    // 4 * 2 = 12 words.
    const std::vector<Case> cases = {
        {0x0001, 3, {0x0E0E3744}},
        {0x0002, 3, {0x0E0E37A8}},
        {0x0004, 3, {0x0E0E380C}},
        {0x0008, 3, {0x0E0E3654, 0x0E0E3B3C}},
        {0x0010, 3, {0x0E0E38E4}},
        {0x0040, 3, {0x0E0E395C}},
        {0x0020, 3, {}},
        {0x8000, 3, {}},
        {0x007F, 3, {0x0E0E3744, 0x0E0E37A8, 0x0E0E380C, 0x0E0E38E4, 0x0E0E3654, 0x0E0E3B3C, 0x0E0E395C}},
        {0x0018, 10, {0x0E0DB08C, 0x0E0E38E4, 0x0E0E3654, 0x0E0E3B3C}},
        {0x0001, 11, {0x0E0E3744}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.flags << " " << int(c.kind));
        HudKit k;
        set16(k.h, hud + 0x0A, c.flags);
        k.h.rdram.write({area_kind}, {c.kind});
        k.h.call(func_802E3D2C, changes);
        std::vector<uint32_t> want = projection;
        for (uint32_t e : c.elements) {
            const auto w = call(e);
            want.insert(want.end(), w.begin(), w.end());
        }
        EXPECT_EQ(k.words(), want);
        EXPECT_EQ(k.h.rdram.byte(meter), 4u);
    }
}

TEST(Group16_177, NoAreaRecordDrawsNoOverlay) {
    HudKit k;
    set16(k.h, hud + 0x0A, 0x0001);
    k.h.rdram.write_words(0x8032DDCC, {0});
    k.h.call(func_802E3D2C, changes);
    EXPECT_TRUE(k.overlay.calls().empty());
    EXPECT_EQ(k.first.calls().size(), 1u);
}

TEST(Group16_177, TheIconRowQueuesOneIconTextPerIcon) {
    struct Case {
        int16_t count;
        std::vector<uint32_t> xs;
    };
    // x starts at 220 and steps by 16. The count is signed: -1 is stored as 0xFFFF and must queue
    // nothing, not 65535 icons.
    for (const Case& c : {Case{3, {220, 236, 252}}, Case{1, {220}}, Case{0, {}}, Case{-1, {}}}) {
        SCOPED_TRACE(c.count);
        Harness h;
        set16(h, hud + 8, static_cast<uint16_t>(c.count));
        Fake<fn::func_802D6554> queue;
        h.call(func_802E38E4);
        ASSERT_EQ(queue.calls().size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(queue.calls()[i].a[0], c.xs[i]);
            EXPECT_EQ(queue.calls()[i].a[1], 142u);
            EXPECT_EQ(queue.calls()[i].a[2], 0x803383A4u);
        }
    }
    // the count is read again before each icon
    Harness h;
    set16(h, hud + 8, 3);
    // The first queued icon cuts the count from 3 to 1, so a loop that kept the old 3 would queue
    // three icons instead of one.
    Fake<fn::func_802D6554> queue{[](uint8_t* r, velkor_context*) { sh(r, hud + 8, 1); }};
    h.call(func_802E38E4, {{hud + 8, 2}});
    EXPECT_EQ(queue.calls().size(), 1u);
}

TEST(Group16_177, TheMeterWatcher) {
    struct Case {
        const char* what;
        int16_t value, last;
        uint8_t state;
        int32_t frames;
        uint32_t force;
        double wait;
        uint8_t state_after;
        int16_t y_after;
        int32_t frames_after;
    };
    // "Just full" zeroes the count before the wait is tested, so 50 against a wait of 30 does not
    // slide the meter out. In the last row the drop gives state 1 and the force then turns that
    // into 2. A float cannot hold 16777217 and would round it to 16777216, missing the wait of
    // 16777216.5. The force zeroes the count in all five states but moves only 0 and 1.
    const Case cases[] = {
        {"a drop from full shows", 7, 8, 0, 9, 0, 30.0, 1, 166, 9},
        {"a drop while shown", 7, 8, 4, 9, 0, 30.0, 4, 200, 9},
        {"a drop from 7", 6, 7, 0, 9, 0, 30.0, 0, 200, 9},
        {"just full restarts the count", 8, 7, 4, 50, 0, 30.0, 4, 200, 0},
        {"full past the wait", 8, 8, 4, 31, 0, 30.0, 3, 200, 31},
        {"full at the wait", 8, 8, 4, 30, 0, 30.0, 4, 200, 30},
        {"the wait compares as double", 8, 8, 4, 16777217, 0, 16777216.5, 3, 200, 16777217},
        {"the wait compares as double, below", 8, 8, 4, 16777216, 0, 16777216.5, 4, 200, 16777216},
        {"full while hidden past the wait", 8, 8, 0, 31, 0, 30.0, 3, 200, 31},
        {"forced while hidden", 8, 8, 0, 9, 0x2000, 30.0, 2, 166, 0},
        {"forced while waiting", 5, 5, 1, 9, 0xFFFFFFFF, 30.0, 2, 166, 0},
        {"forced while shown", 5, 5, 4, 9, 0x2000, 30.0, 4, 200, 0},
        {"forced while sliding in", 5, 5, 2, 9, 0x2000, 30.0, 2, 200, 0},
        {"forced while sliding out", 5, 5, 3, 9, 0x2000, 30.0, 3, 200, 0},
        {"not forced by other bits", 8, 8, 0, 9, 0xFFFFDFFF, 30.0, 0, 200, 9},
        {"a drop and the force together", 7, 8, 0, 9, 0x2000, 30.0, 2, 166, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.rdram.write({meter}, {c.state});
        set16(h, meter + 4, 200);
        h.rdram.write_words(meter + 0x0C, {static_cast<uint32_t>(c.frames)});
        set16(h, last, static_cast<uint16_t>(c.last));
        h.rdram.write_words(force, {c.force});
        h.rdram.write_f64(0x803383C8, c.wait);
        // The upper half is filler: the value is the signed low 16 bits, so 0xABCD0007 must act as
        // 7.
        h.args({0xABCD0000u | static_cast<uint16_t>(c.value)}).call(func_802E352C, changes);
        EXPECT_EQ(h.rdram.byte(meter), c.state_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(meter + 4)), c.y_after);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(meter + 0x0C)), c.frames_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(last)), c.value);
    }
}

TEST(Group16_177, TheIndicatorModeIsStored) {
    for (uint32_t v : {0x00000010u, 0x12340003u, 0xFFFFFFFFu}) {
        Harness h;
        h.args({v}).call(func_802E3B1C, changes);
        EXPECT_EQ(h.rdram.half(0x80332608), v & 0xFFFF);
    }
}
