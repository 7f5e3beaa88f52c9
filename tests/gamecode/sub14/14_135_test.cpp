// Camera update, mode dispatch and mode transitions.
#include "camera_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using namespace gvda::testing::cameras;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// The two flag halfwords are adjacent, so a range of 4 bytes from flags_a covers both.
constexpr uint32_t flags_a = 0x8033C848, flags_b = 0x8033C84A;
constexpr uint32_t pad = 0x80307000;

// Everything one camera frame calls, recorded; the menu choice and the input come from the case.
struct UpdateFakes {
    // Both values are read when the fakes run, not when they are built, so a test may set them at
    // any point before the call.
    int32_t choice = 0;
    uint32_t status_2 = 1;
    Copy copy;
    Fake<fn::func_80288E68> first;
    // The lambda holds a pointer to this object, so an UpdateFakes must stay where it was built; a
    // copy would still read the fields of the first one.
    Fake<fn::func_80288624> menu{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, static_cast<uint32_t>(choice)); }};
    Fake<fn::func_80288718> alt{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, status_2); }};
    Fake<fn::func_8028B954> idle;
    Fake<fn::func_8028724C> reset;
    Fake<fn::func_8028FC9C> status;
    Fake<fn::func_8028EEB0> before;
    Fake<fn::func_80287DD4> hook;
    // Returning the first argument with 0x10 added shows that the result is stored back: 0x100
    // going in leaves 0x110 in 0x8033C68C.
    Fake<fn::func_80288CE4> input{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, gpr(c, reg::a0) | 0x10); }};
    Fake<fn::func_802994E8> sequence;
    // The result is wider than a byte on purpose: the view step must receive 0x34, the low byte of
    // 0x1234.
    Fake<fn::func_8028C2C8> collide{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x1234); }};
    Fake<fn::func_8028C13C> view;
    Fake<fn::func_8028B8EC> refuse;
    Fake<fn::func_8028B920> mode_change;
    // The upper half is set so that the tests can see the angle stored as the halfword 0x8123.
    Fake<fn::func_8028AAD8> yaw{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0xFFFF8123); }};
    Fake<fn::func_80286420> last;
    Fake<fn::func_802839E4> m3;
    Fake<fn::func_80285D20> m6;
    Fake<fn::func_80283A34> m8;
    Fake<fn::func_80285F60> m10;
    Fake<fn::func_80284D38> alt_other;
    Fake<fn::func_8028146C> m1;
    Fake<fn::func_802817FC> m2;
    Fake<fn::func_80284CFC> m4;
    Fake<fn::func_802851DC> m9;
    Fake<fn::func_80282C3C> m11;
    Fake<fn::func_80282C7C> m12;
    Fake<fn::func_80282CE0> m13;
    Fake<fn::func_80281588> m14;
    Fake<fn::func_802850AC> m17;
};

// The mode and the view go into the saved block at 0x8033C6B0 and after, not into the camera
// record, because the frame loads the record from there. The sequence byte is the exception and is
// set in the record itself. The angles 0x1111 and 0x2222 differ so that swapped destinations would
// show.
void update_scene(Harness& h, uint8_t mode, uint8_t sequence = 0) {
    follow(h, 0, 0, 0);
    h.rdram.write_words(0x8032D5E4, {pad});
    h.rdram.write(0x8033C6D4, {mode, 5});
    h.rdram.write(cam + 0x30, {sequence});
    put_s16(h, 0x8033C714, 0x1111);
    put_s16(h, 0x8033C716, 0x2222);
    put_vec(h, 0x8033C6B0, 1, 2, 3);
    put_vec(h, 0x8033C6BC, 4, 5, 6);
}

// Finds the mode routine that ran and checks that it was given the camera. The result is fn::count
// when none ran, which callers use as the expected value for modes without a routine. A second
// logged call fails the test even if it is the same routine again.
fn::Id mode_routine() {
    const fn::Id routines[] = {fn::func_802839E4, fn::func_80285D20, fn::func_80283A34, fn::func_80285F60, fn::func_80284D38,
                               fn::func_8028146C, fn::func_802817FC, fn::func_80284CFC, fn::func_802851DC, fn::func_80282C3C,
                               fn::func_80282C7C, fn::func_80282CE0, fn::func_80281588, fn::func_802850AC};
    fn::Id found = fn::count;
    for (const auto& c : call_log()) {
        for (fn::Id r : routines) {
            if (c.callee == r) {
                EXPECT_EQ(found, fn::count) << "two mode routines";
                found = r;
                EXPECT_EQ(c.a[0], cam);
            }
        }
    }
    return found;
}

} // namespace

// Runs modes 0 to 18 with bit 0 of 0x8033C684 clear and set. When it is clear the table applies,
// and modes 0, 5, 7, 15 and 18 run no routine. Modes 4 and 16 share func_80284CFC.
TEST(Group14_135, ModeDispatch) {
    const fn::Id none = fn::count;
    const fn::Id table[19] = {none, fn::func_8028146C, fn::func_802817FC, fn::func_802839E4, fn::func_80284CFC, none,
                              fn::func_80285D20, none, fn::func_80283A34, fn::func_802851DC, fn::func_80285F60,
                              fn::func_80282C3C, fn::func_80282C7C, fn::func_80282CE0, fn::func_80281588, none,
                              fn::func_80284CFC, fn::func_802850AC, none};
    for (uint8_t mode = 0; mode <= 18; ++mode) {
        for (uint16_t alt : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << int(mode) << " alt " << alt);
            UpdateFakes fakes;
            Harness h;
            update_scene(h, mode);
            // Bit 1 is set in both passes, so the choice must depend on bit 0 and not on the whole
            // value being nonzero.
            put_s16(h, 0x8033C684, static_cast<int16_t>(alt | 2));
            h.args({cam}).call(func_802868F8, {{cam, 0x40}, {0x8033C5E8, 0x30}, {0x8032DF34, 2}, {0x80361180, 2},
                                               {0x8033C68C, 4}, {0x8033C750, 4}, {0x8033CBD0, 4}, {flags_b, 2}});
            fn::Id want = table[mode];
            // Modes 3, 6, 8 and 10 keep their own routines when the bit is set. The others go to
            // func_80284D38, including the modes that otherwise run nothing.
            if (alt) {
                want = mode == 3 ? fn::func_802839E4 : mode == 6 ? fn::func_80285D20 : mode == 8 ? fn::func_80283A34
                       : mode == 10 ? fn::func_80285F60 : fn::func_80284D38;
            }
            EXPECT_EQ(mode_routine(), want);
            EXPECT_EQ(h.rdram.half(0x8032DF34), 1024u);
            EXPECT_EQ(h.rdram.half(0x80361180), 0u);
        }
    }
}

TEST(Group14_135, FrameBookkeeping) {
    UpdateFakes fakes;
    Harness h;
    update_scene(h, 1);
    // The source block is 0x18 bytes long, and its copy starts right after it at 0x8033C600. The
    // third and fifth words hold halfword fields in their upper halves, so 0x3333 is read at
    // offset 8 and 0x5555 at offset 0x10.
    h.rdram.write_words(0x8033C5E8, {0x11, 0x22, 0x33330000, 0x44, 0x55550000, 0x66});
    put_s16(h, flags_b, 0x0005);
    // Bit 0x0800 is the reset request and is gone after the frame, while bit 0x0001 must survive:
    // 0x0801 becomes 0x0001.
    put_s16(h, flags_a, 0x0801);
    h.rdram.write_words(0x8033C68C, {0x100});
    // The input step takes these two halfwords in the opposite order: the one at 0x12 is its
    // second argument and the one at 0x10 its third. Different values make a mix-up visible.
    put_s16(h, pad + 0x10, 0x0020);
    put_s16(h, pad + 0x12, 0x0040);
    h.rdram.write_words(target, {0x00C0FFEE});
    h.args({cam}).call(func_802868F8, {{cam, 0x40}, {0x8033C5E8, 0x30}, {0x8032DF34, 2}, {0x80361180, 2},
                                       {0x8033C68C, 4}, {0x8033C750, 4}, {0x8033CBD0, 4}, {flags_a, 4}});
    EXPECT_EQ(h.rdram.word(0x8033CBD0), cam);
    // The size is asserted first because the next checks index the log directly.
    ASSERT_GE(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_80288E68);
    EXPECT_EQ(call_log()[0].a[0], cam);
    EXPECT_EQ(fakes.idle.calls().size(), 1u);
    // The reset request: done once, and noted in flags b.
    ASSERT_EQ(fakes.reset.calls().size(), 1u);
    EXPECT_EQ(h.rdram.half(flags_a), 0x0001u);
    EXPECT_EQ(h.rdram.half(flags_b), 0x0005u);
    // The status copy with its two last fields swapped.
    EXPECT_EQ(h.rdram.word(0x8033C600), 0x11u);
    EXPECT_EQ(h.rdram.word(0x8033C604), 0x22u);
    EXPECT_EQ(h.rdram.half(0x8033C608), 0x3333u);
    EXPECT_EQ(h.rdram.word(0x8033C60C), 0x44u);
    EXPECT_EQ(h.rdram.half(0x8033C614), 0x5555u);
    EXPECT_EQ(h.rdram.word(0x8033C610), 0x66u);
    ASSERT_EQ(fakes.status.calls().size(), 1u);
    EXPECT_EQ(fakes.status.calls()[0].a[0], 0x8033C5E8u);
    // The record loaded from the saved view.
    expect_vec(h, cam + 0x04, 1, 2, 3);
    expect_vec(h, cam + 0x10, 4, 5, 6);
    EXPECT_EQ(h.rdram.half(cam + 0x02), 0x1111u);
    EXPECT_EQ(h.rdram.half(cam + 0x3A), 0x2222u);
    EXPECT_EQ(h.rdram.byte(cam + 0x00), 1u);
    EXPECT_EQ(h.rdram.byte(cam + 0x01), 5u);
    ASSERT_EQ(fakes.input.calls().size(), 1u);
    EXPECT_EQ(fakes.input.calls()[0].a[0], 0x100u);
    EXPECT_EQ(fakes.input.calls()[0].a[1], 0x40u);
    EXPECT_EQ(fakes.input.calls()[0].a[2], 0x20u);
    EXPECT_EQ(h.rdram.word(0x8033C68C), 0x110u);
    ASSERT_EQ(fakes.view.calls().size(), 1u);
    EXPECT_EQ(fakes.view.calls()[0].a[1], 0x34u); // the collision step's u8
    EXPECT_EQ(fakes.last.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(0x8033C750), 0x00C0FFEEu);
    // The order of the frame's steps.
    const fn::Id steps[] = {fn::func_80288E68, fn::func_8028B954, fn::func_8028724C, fn::func_8028FC9C, fn::func_8028EEB0,
                            fn::func_80287DD4, fn::func_80288CE4, fn::func_8028146C, fn::func_8028C2C8, fn::func_8028C13C,
                            fn::func_80286420};
    // Calls outside the list are dropped before comparing, so helper calls may fall between the
    // steps. A step that is missing, repeated or out of order still makes the lists differ.
    std::vector<fn::Id> seen;
    for (const auto& c : call_log()) {
        if (std::find(std::begin(steps), std::end(steps), c.callee) != std::end(steps)) seen.push_back(c.callee);
    }
    EXPECT_EQ(seen, std::vector<fn::Id>(std::begin(steps), std::end(steps)));
}

TEST(Group14_135, SequenceAndFlash) {
    struct Case {
        uint8_t sequence, flash, count;
        uint8_t want_flash, want_count;
        uint16_t want_angle;
    };
    // With a sequence running, the counter is zeroed and the flash byte stays. Otherwise a set
    // flash byte advances the counter: 3 becomes 4 and 6 becomes 7, but 7 would become 8, so both
    // bytes go to 0. A counter that already starts at 8 is left alone with the flash still set,
    // and a clear flash byte keeps the counter at 3.
    for (const Case& c : {Case{2, 1, 5, 1, 0, 0}, Case{0, 1, 3, 1, 4, 1024}, Case{0, 1, 7, 0, 0, 1024}, Case{0, 1, 8, 1, 8, 1024},
                          Case{0, 0, 3, 0, 3, 1024}, Case{0, 1, 6, 1, 7, 1024}}) { // 7 is not yet past 7
        SCOPED_TRACE(::testing::Message() << int(c.sequence) << " " << int(c.flash) << " " << int(c.count));
        UpdateFakes fakes;
        Harness h;
        update_scene(h, 1, c.sequence);
        h.rdram.write(0x8032DF54, {c.flash});
        h.rdram.write(0x8032DF58, {c.count});
        h.args({cam}).call(func_802868F8, {{cam, 0x40}, {0x8033C5E8, 0x30}, {0x8032DF34, 2}, {0x80361180, 2},
                                           {0x8033C68C, 4}, {0x8033C750, 4}, {0x8033CBD0, 4}, {0x8032DF54, 8}, {flags_b, 2}});
        EXPECT_EQ(h.rdram.byte(0x8032DF54), c.want_flash);
        EXPECT_EQ(h.rdram.byte(0x8032DF58), c.want_count);
        EXPECT_EQ(h.rdram.half(0x8032DF34), c.want_angle);
        EXPECT_EQ(fakes.sequence.calls().size(), c.sequence ? 1u : 0u);
        // A sequence takes the place of the mode routine and of the idle step, so exactly one of
        // the two paths may show up in the log.
        EXPECT_EQ(mode_routine(), c.sequence ? fn::count : fn::func_8028146C);
        EXPECT_EQ(fakes.idle.calls().size(), c.sequence ? 0u : 1u);
    }
}

TEST(Group14_135, MenuAndModeChangeRequests) {
    struct Case {
        const char* name;
        int16_t level;
        uint8_t sequence;
        uint16_t pressed_bits, flags;
        int32_t choice;
        uint32_t input_bits, target_flags, status_2;
        size_t want_alt_calls, want_refusals, want_changes;
        bool reset_yaw;
        uint32_t want_input_bits;
    };
    // Button 0x10 is needed before the menu choice has an effect. Choice 1 switches the
    // alternative modes; choice 2 asks for a mode change, which level 6 turns into a refusal. A
    // change sets bit 0x200000 in the input word, giving 0x200010 with the 0x10 from the input
    // fake. A frame that starts with that bit set calls the mode change routine once more and
    // clears the bit, without touching the yaw.
    const Case cases[] = {
        {"button on menu 1 switches the alternative modes", 1, 0, 0x10, 0, 1, 0, 0, 2, 2, 0, 0, false, 0x10},
        {"alternative already on", 1, 0, 0x10, 0, 1, 0, 0, 1, 2, 0, 0, false, 0x10},
        {"level 6 refuses", 6, 0, 0x10, 0, 2, 0, 0, 1, 0, 1, 0, false, 0x10},
        {"level 6 without the button", 6, 0, 0x00, 0, 2, 0, 0, 1, 0, 0, 0, false, 0x10},
        {"a mode change request", 1, 0, 0x10, 0, 2, 0, 0, 1, 0, 0, 1, true, 0x200010},
        {"flag 0x40 resets the yaw", 1, 0, 0x00, 0x40, 0, 0, 0, 1, 0, 0, 0, true, 0x10},
        {"the strong target resets the yaw", 1, 0, 0x00, 0, 0, 0, 0x010208B8, 1, 0, 0, 0, true, 0x10},
        {"a pending change is finished", 1, 0, 0x00, 0, 0, 0x200000, 0, 1, 0, 0, 1, false, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFakes fakes;
        fakes.choice = c.choice;
        fakes.status_2 = c.status_2;
        Harness h;
        update_scene(h, 1, c.sequence);
        put_s16(h, 0x8032DDF8, c.level);
        put_s16(h, pad + 0x12, static_cast<int16_t>(c.pressed_bits));
        put_s16(h, flags_a, static_cast<int16_t>(c.flags));
        h.rdram.write_words(0x8033C68C, {c.input_bits});
        h.rdram.write_words(target, {c.target_flags});
        // Nonzero seeds make the clearing by a yaw reset visible; without a reset the 7 must
        // remain.
        h.rdram.write_words(0x8033C744, {7, 8});
        h.args({cam}).call(func_802868F8, {{cam, 0x40}, {0x8033C5E8, 0x30}, {0x8032DF34, 2}, {0x80361180, 2}, {0x8033C68C, 4},
                                           {0x8033C744, 8}, {0x8033C750, 4}, {0x8033CBD0, 4}, {flags_a, 4}});
        ASSERT_EQ(fakes.alt.calls().size(), c.want_alt_calls);
        if (c.want_alt_calls == 2) {
            EXPECT_EQ(fakes.alt.calls()[0].a[0], 0u);
            // The first call, with argument 0, asks for the current state, and the second sets the
            // opposite one: 2 leads to 1, and 1 leads to 2.
            EXPECT_EQ(fakes.alt.calls()[1].a[0], c.status_2 == 2 ? 1u : 2u);
        }
        EXPECT_EQ(fakes.refuse.calls().size(), c.want_refusals);
        EXPECT_EQ(fakes.mode_change.calls().size(), c.want_changes);
        EXPECT_EQ(h.rdram.word(0x8033C68C), c.want_input_bits);
        if (c.reset_yaw) {
            ASSERT_EQ(fakes.yaw.calls().size(), 1u);
            EXPECT_EQ(fakes.yaw.calls()[0].a[0], 0x8033C718u);
            EXPECT_EQ(fakes.yaw.calls()[0].a[1], 0x8033C724u);
            EXPECT_EQ(h.rdram.half(cam + 0x3A), 0x8123u);
            // One computed yaw goes into both angle fields of the record, replacing the 0x1111 and
            // 0x2222 loaded from the saved view.
            EXPECT_EQ(h.rdram.half(cam + 0x02), 0x8123u);
            EXPECT_EQ(h.rdram.word(0x8033C744), 0u);
            EXPECT_EQ(h.rdram.word(0x8033C748), 0u);
            EXPECT_EQ(h.rdram.half(flags_a) & 0x40, 0u);
        } else {
            EXPECT_TRUE(fakes.yaw.calls().empty());
            EXPECT_EQ(h.rdram.word(0x8033C744), 7u);
        }
        // This step closes the frame in each case, including a refusal.
        EXPECT_EQ(call_log().back().callee, fn::func_80286420);
    }
}

namespace {

struct TransitionFakes {
    Copy copy;
    // Does the real subtraction in place, first vector minus second over three floats, because the
    // tests check the resulting points and not just the calls.
    Fake<fn::func_80287DE8> subtract{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) swc1(rdram, gpr(c, reg::a0) + i, lwc1(rdram, gpr(c, reg::a0) + i) - lwc1(rdram, gpr(c, reg::a1) + i));
    }};
    Measures measures;
};

} // namespace

// Covers how a request becomes a mode: 3 is used as given, 0 means mode 4, -1 means the previous
// mode (9 here), and 0x10008 is cut to its low half, 8. The mode's routine is then called through
// the table at 0x8032DFA8, and the old and new views are stored relative to the target and
// measured.
TEST(Group14_135, TransitionStart) {
    struct Case {
        int32_t request;
        uint8_t old_mode;
        int16_t prev;
        int32_t want_mode;
    };
    for (const Case& c : {Case{3, 1, 9, 3}, Case{0, 1, 9, 4}, Case{-1, 1, 9, 9}, Case{0x10008, 1, 9, 8}}) {
        SCOPED_TRACE(c.request);
        TransitionFakes fakes;
        // Two distinct results, one for each measurement: the old view comes first and the new
        // view second, so 100 must end up at 0x8033C7A8 and the last angle, 4, at 0x8033C7CE.
        fakes.measures.results = {{100.0f, 1, 2}, {200.0f, 3, 4}};
        IndirectFake routine(0x80287000, [](uint8_t* rdram, velkor_context* ctx) {
            // The new mode writes absolute focus and position.
            swc1(rdram, gpr(ctx, reg::a1), 110.0f);
            swc1(rdram, gpr(ctx, reg::a2), 120.0f);
            set_gpr(ctx, reg::v0, 0x4567);
        });
        Harness h;
        follow(h, 10.0f, 20.0f, 30.0f);
        h.rdram.write_words(0x8032DFA8 + 4 * static_cast<uint32_t>(c.want_mode), {0x80287000});
        h.rdram.write(cam, {c.old_mode});
        put_vec(h, cam + 0x04, 11, 22, 33);
        put_vec(h, cam + 0x10, 44, 55, 66);
        put_vec(h, 0x8033C698, 15, 25, 35);
        put_vec(h, 0x8033C6A4, 16, 26, 36);
        put_s16(h, 0x8033C78A, c.prev);
        put_s16(h, flags_a, 0x12F7);
        // These angles start nonzero so that their clearing at the start of a transition can be
        // seen.
        put_s16_rows<2>(h, 0x8033C75C, {{1, 2}});
        put_s16(h, 0x8033C760, 3);
        put_s16(h, 0x8033C772, 4);
        h.args({cam, static_cast<uint32_t>(c.request), 25}).call(func_80286188, {{cam, 0x40}, {0x8033C6D4, 1}, {0x8033C75A, 0x20}, {0x8033C788, 0x50}, {flags_a, 2}});
        // The low byte loses all but bit 1, and then 0x100 is set: 0x12F7 becomes 0x1202 and then
        // 0x1302.
        EXPECT_EQ(h.rdram.half(flags_a), (0x12F7 & 0xFF02) | 0x100);
        EXPECT_EQ(h.rdram.half(0x8033C75C), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C75E), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C760), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C772), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C788)), c.want_mode);
        // The outgoing mode replaces the stored previous mode. For request -1 the stored 9 must
        // therefore be read before this write, or the camera would go back to mode 1.
        EXPECT_EQ(h.rdram.half(0x8033C78A), c.old_mode);
        EXPECT_EQ(h.rdram.half(0x8033C78C), 25u);
        EXPECT_EQ(h.rdram.half(0x8033C78E), 1u);
        EXPECT_EQ(h.rdram.byte(cam), c.want_mode);
        EXPECT_EQ(h.rdram.byte(0x8033C6D4), c.want_mode);
        ASSERT_EQ(routine.calls().size(), 1u);
        EXPECT_EQ(routine.calls()[0].a[0], cam);
        EXPECT_EQ(routine.calls()[0].a[1], 0x8033C7B0u);
        EXPECT_EQ(routine.calls()[0].a[2], 0x8033C7BCu);
        EXPECT_EQ(h.rdram.half(0x8033C75A), 0x4567u);
        // The new mode's points, relative to the target.
        expect_vec(h, 0x8033C7B0, 100, 22 - 20 - 20, 33 - 30 - 30);
        expect_vec(h, 0x8033C7BC, 110, 55 - 20 - 20, 66 - 30 - 30);
        expect_vec(h, 0x8033C790, 5, 5, 5);
        expect_vec(h, 0x8033C79C, 6, 6, 6);
        ASSERT_EQ(fakes.measures.fake.calls().size(), 2u);
        EXPECT_EQ(fakes.measures.fake.calls()[0].a, (std::array<uint32_t, 4>{0x8033C790, 0x8033C79C, 0x8033C7A8, 0x8033C7AC}));
        EXPECT_EQ(fakes.measures.fake.calls()[0].stack_words<1>()[0], 0x8033C7AEu);
        EXPECT_EQ(fakes.measures.fake.calls()[1].a, (std::array<uint32_t, 4>{0x8033C7B0, 0x8033C7BC, 0x8033C7C8, 0x8033C7CC}));
        EXPECT_EQ(h.rdram.f32(0x8033C7A8), 100.0f);
        EXPECT_EQ(h.rdram.half(0x8033C7CE), 4u);
    }
}

// Entering mode 8 while the word at 0x8032DF38 is 577 returns before any call and before the flags
// change. The second half repeats the request with 578 to show that the place, and not the mode,
// blocks it.
TEST(Group14_135, TransitionToMode8AtPlace577ChangesNothing) {
    TransitionFakes fakes;
    Harness h;
    h.rdram.write_words(0x8032DF38, {577});
    put_s16(h, flags_a, 0x12F7);
    h.args({cam, 8, 25}).call(func_80286188);
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(h.rdram.half(flags_a), 0x12F7u);
    h.rdram.write_words(0x8032DF38, {578});
    IndirectFake routine(0x80287000);
    // Offset 32 is the table entry for mode 8, at four bytes an entry.
    h.rdram.write_words(0x8032DFA8 + 32, {0x80287000});
    follow(h, 0, 0, 0);
    h.args({cam, 8, 25}).call(func_80286188, {{cam, 0x40}, {0x8033C6D4, 1}, {0x8033C75A, 0x20}, {0x8033C788, 0x50}, {flags_a, 2}});
    EXPECT_EQ(routine.calls().size(), 1u);
}

// The current and previous modes trade places on each request of -1: 3 and 5 become 5 and 3, then
// 3 and 5 again. Both modes need a table entry because both are entered.
TEST(Group14_135, BackToThePreviousModeTwiceSwaps) {
    TransitionFakes fakes;
    IndirectFake routine(0x80287000);
    Harness h;
    follow(h, 0, 0, 0);
    for (uint32_t m : {3u, 5u}) h.rdram.write_words(0x8032DFA8 + 4 * m, {0x80287000});
    h.rdram.write(cam, {3});
    put_s16(h, 0x8033C78A, 5);
    h.args({cam, static_cast<uint32_t>(-1), 10}).call(func_80286188, {{cam, 0x40}, {0x8033C6D4, 1}, {0x8033C75A, 0x20}, {0x8033C788, 0x50}, {flags_a, 2}});
    EXPECT_EQ(h.rdram.byte(cam), 5u);
    EXPECT_EQ(h.rdram.half(0x8033C78A), 3u);
    h.args({cam, static_cast<uint32_t>(-1), 10}).call(func_80286188, {{cam, 0x40}, {0x8033C6D4, 1}, {0x8033C75A, 0x20}, {0x8033C788, 0x50}, {flags_a, 2}});
    EXPECT_EQ(h.rdram.byte(cam), 3u);
    EXPECT_EQ(h.rdram.half(0x8033C78A), 5u);
}

TEST(Group14_135, SmallRoutinesAndModes) {
    Harness h;
    h.args({cam}).call(func_80287DC0);
    // Each word is cut to its low halfword, so 0x00011234 gives 0x1234, and the three results are
    // packed into 6 bytes.
    h.rdram.write_words(child + 0xC4, {0x00011234, 0xFFFF8000, 0x00007FFF});
    h.args({0x80307100, child}).call(func_80287E78, {{0x80307100, 6}});
    EXPECT_EQ(h.rdram.half(0x80307100), 0x1234u);
    EXPECT_EQ(h.rdram.half(0x80307102), 0x8000u);
    EXPECT_EQ(h.rdram.half(0x80307104), 0x7FFFu);

    for (int16_t level : {4, 5}) {
        SCOPED_TRACE(level);
        Fake<fn::func_8029AB94> preset;
        Fake<fn::func_80282280> free_mode{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0xFFFFA000); }};
        Fake<fn::func_802804F4> finish;
        Fake<fn::func_80378840> set;
        Harness g;
        put_s16(g, 0x8032DDF8, level);
        g.args({cam}).call(func_80282CE0, {{cam, 0x40}});
        // Level 4 selects preset 7, and level 5 selects preset 4.
        EXPECT_EQ(preset.calls()[0].a[0], level == 4 ? 7u : 4u);
        // The fourth register is compared with itself, which leaves it unchecked while the first
        // three must match.
        EXPECT_EQ(free_mode.calls()[0].a, (std::array<uint32_t, 4>{cam, cam + 4, cam + 0x10, free_mode.calls()[0].a[3]}));
        EXPECT_EQ(g.rdram.half(cam + 0x3A), 0xA000u);
        EXPECT_EQ(g.rdram.half(cam + 0x02), 0xA000u);
        EXPECT_EQ(finish.calls()[0].a[0], cam);
        ASSERT_EQ(set.calls().size(), 1u);
        EXPECT_EQ(set.calls()[0].a, (std::array<uint32_t, 4>{0x8033C7D0, 0, 0, 0}));
        EXPECT_EQ(call_log().back().callee, fn::func_80378840);
    }

    struct Nine {
        int16_t kind;
        uint16_t pressed_bits;
        bool fixed;
        uint16_t want_flags;
    };
    // Kinds 11 and 121 go to the fixed routine, which leaves the angle at 0x77 and ignores the
    // button. Other kinds run the mode 9 routine and store its result, and there button 0x8 sets
    // 0x2000 in flags a while 0x4 and 0x1 do not.
    for (const Nine& c : {Nine{11, 0x8, true, 0}, Nine{121, 0x8, true, 0}, Nine{12, 0x8, false, 0x2000}, Nine{12, 0x4, false, 0}, Nine{12, 0x1, false, 0}}) {
        SCOPED_TRACE(c.kind);
        Fake<fn::func_80284CFC> fixed;
        Fake<fn::func_80283578> mode_9{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x3333); }};
        Harness g;
        g.rdram.write_words(0x8032D5E4, {pad});
        put_s16(g, pad + 0x12, static_cast<int16_t>(c.pressed_bits));
        // This is the halfword at offset 8 of the status block at 0x8033C5E8, one of the fields
        // that the camera frame copies.
        put_s16(g, 0x8033C5F0, c.kind);
        put_s16(g, cam + 0x3A, 0x77);
        g.args({cam}).call(func_802851DC, {{cam, 0x40}, {flags_a, 2}});
        EXPECT_EQ(fixed.calls().size(), c.fixed ? 1u : 0u);
        if (c.fixed) {
            EXPECT_EQ(fixed.calls()[0].a[0], cam);
        }
        EXPECT_EQ(mode_9.calls().size(), c.fixed ? 0u : 1u);
        EXPECT_EQ(g.rdram.half(cam + 0x3A), c.fixed ? 0x77u : 0x3333u);
        EXPECT_EQ(g.rdram.half(flags_a), c.want_flags);
    }
}
