// Scripted player sequences.
#include "object_test_kit.h"

#include <cmath>
#include <deque>
#include <algorithm>
#include <map>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Base address of the player's record. The cases use its action at +0x0C, sub-state and timer at
// +0x18, step index at +0x1C, angles from +0x2C, position from +0x3C and object pointer at +0x88.
// The range below stops at +0xC8, so cue_bits at +0xFA and the words after it lie outside it and
// need a range of their own in run.
constexpr uint32_t P = 0x8033B170;
constexpr Range player_state{P, 0xC8};
constexpr uint32_t PO = player;                 // the player's object
constexpr uint32_t floor_surface = 0x80302000;
constexpr uint32_t BODY = 0x80302300;
constexpr uint32_t AREA = 0x80302400;
constexpr uint32_t MODE_BYTE = 0x80302480;
constexpr uint32_t CAM = 0x80302500;            // the player's camera record
constexpr uint32_t ACTIVE = 0x80302600;         // the camera being updated
constexpr uint32_t TR = 0x80302700;             // the transition record
constexpr uint32_t S0 = 0x80345000;             // objects the spawns give, in order
// The spacing gives S1 = 0x80345260 and S2 = 0x803454C0. All three objects end at S0 + 0x720,
// which keeps them inside the 0x800 bytes that run lists from S0.
constexpr uint32_t S1 = S0 + 0x260, S2 = S1 + 0x260;
constexpr uint32_t viewport = 0x8032DB30;
// Two single bytes, four apart. They are read with u8, not as words, so a case can tell a write to
// one from a write to the other.
constexpr uint32_t flag_0 = 0x8032DB44, flag_1 = 0x8032DB48;
// Three halfwords. selector_0 is the upper half of its own word, while selector_1 and selector_2
// share the next one. Writing 0x0EEE0EEE at selector_1 therefore fills both of the latter.
constexpr uint32_t selector_0 = 0x8033B2B8, selector_1 = 0x8033B2BC, selector_2 = 0x8033B2BE;
// A halfword that is not word-aligned: it is the lower half of the word at 0x8033B268. Cases set
// it by writing that whole word, so 0x00005555 puts 0x5555 here.
constexpr uint32_t cue_bits = 0x8033B26A;
// trio is an array of three object pointers at 0x8033B2A4, 0x8033B2A8 and 0x8033B2AC, and spinner
// is the word right after it. A fourth entry written to trio would land in spinner.
constexpr uint32_t sequence_object = 0x8033B2A0, trio = 0x8033B2A4, spinner = 0x8033B2B0;
constexpr uint32_t object_link = 0x8032DF24;
constexpr uint32_t camera_flags_a = 0x8033C848;

// Gives the register image of a signed value, so negative arguments can be compared as words: -2
// becomes 0xFFFFFFFE.
uint32_t w(int32_t v) { return static_cast<uint32_t>(v); }
// Gives the bit pattern of a float that travels in an integer register or on the stack, such as
// 0x41200000 for 10.0f.
uint32_t fb(float v) { return f32_to_bits(v); }

// Every callee of the sequences, each giving the v0 the case asks for (0 by default).
struct Callees {
    // Looked up when a fake is called, not when it is built, so a case can fill it after
    // constructing Callees. An id with no entry answers 0.
    std::map<fn::Id, uint32_t> v0;
    // Each fake reaches the table through owner, and its lambda holds the address of this F.
    // Copying or moving a Callees would leave both pointing at the old one, so the cases construct
    // it in place and keep it there while the routine runs.
    template <fn::Id id>
    struct F {
        Callees* owner;
        Fake<id> fake{[this](uint8_t*, velkor_context* c) {
            const auto it = owner->v0.find(id);
            set_gpr(c, reg::v0, it == owner->v0.end() ? 0 : it->second);
        }};
    };
    F<fn::func_802509B8> animate{this};
    F<fn::func_80250940> ended{this};
    F<fn::func_8025097C> ended_b{this};
    F<fn::func_802559B0> to_object{this};
    F<fn::func_80251020> update{this};
    F<fn::func_80251708> speed{this};
    F<fn::func_80256B24> air_step{this};
    F<fn::func_80252CF4> set{this};
    F<fn::func_80253178> set_clean{this};
    F<fn::func_8031EB00> sound{this};
    F<fn::func_80251120> sound_once{this};
    F<fn::func_802514AC> sound_a{this};
    F<fn::func_80251310> sound_b{this};
    F<fn::func_802A0568> remove{this};
    F<fn::func_8024A9CC> transition{this};
    F<fn::func_802DAAE4> text{this};
    F<fn::func_8025BC80> effects{this};
    F<fn::func_8027A7D0> install{this};
    F<fn::func_8032180C> wave{this};
    F<fn::func_802492D0> music{this};
    F<fn::func_8037AFB8> path_start{this};
    F<fn::func_8029F404> scale{this};
    F<fn::func_8027B1A0> fade{this};
    F<fn::func_80250B04> animate_speed{this};
    F<fn::func_80263EE4> steps{this};
    F<fn::func_802574E8> gesture{this};
    F<fn::func_80320E3C> volume{this};
    F<fn::func_80257548> gesture_b{this};
    F<fn::func_80320EC4> volume_back{this};
    F<fn::func_802DA844> closing{this};
    F<fn::func_80286188> camera_mode{this};
    F<fn::func_802521A0> before_slide{this};
    F<fn::func_8025AEA8> bow_body{this};

    // What the services do where this group uses them.
    Fake<fn::func_80289B0C> approach{[](uint8_t*, velkor_context* c) {
        // The first two floats arrive in f12 and f14, the step as raw bits in a2. The value moves
        // toward the target by at most the step and stops on it: 245 toward 260 by 10 gives 255,
        // 262 gives 260 and not 252, and a value already on the target stays.
        const float v = get_f32(c, 12), t = get_f32(c, 14), s = bits_to_f32(gpr(c, reg::a2));
        set_f32(c, 0, v < t ? std::min(v + s, t) : std::max(v - s, t));
    }};
    Fake<fn::func_80323A50> root{[](uint8_t*, velkor_context* c) { set_f32(c, 0, std::sqrt(get_f32(c, 12))); }};
    // Answers for the angle routine, used up front to back. It starts empty, and at(0) throws
    // std::out_of_range on an empty queue, so a case that expects angle calls must supply one
    // value for each.
    std::deque<int16_t> angles;
    Fake<fn::func_8037A9A8> angle{[this](uint8_t*, velkor_context* c) {
        // Sign-extends the 16-bit angle into the full register: -0x1000 is returned as 0xFFFFF000.
        set_gpr(c, reg::v0, w(angles.at(0)));
        angles.pop_front();
    }};
    // Heights answered in order, one per call. Cases that check which object received which height
    // replace the list with values of their own.
    std::deque<float> floors{77.0f, 88.0f, 99.0f};
    Fake<fn::func_80381900> floor{[this](uint8_t* rdram, velkor_context* c) {
        // The floor routine has two results: the height in f0 and the surface, stored through the
        // pointer in a3. The fake supplies both, so a caller that goes on to read the surface
        // finds a valid address.
        sw(rdram, gpr(c, reg::a3), floor_surface);
        set_f32(c, 0, floors.at(0));
        floors.pop_front();
    }};
    // The middle value is deliberately large. A caller that added the y offset as well would be 99
    // too high, which the floor check on S1 would show.
    std::array<int16_t, 3> offset{-7, 99, 12};
    Fake<fn::func_80250E54> displacement{[this](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 3; ++i) sh(rdram, gpr(c, reg::a2) + 2 * i, static_cast<uint16_t>(offset[i]));
        set_gpr(c, reg::v0, 0x58);
    }};
    // Handed out in spawn order, so the order of the expected spawn calls also fixes which address
    // each stored pointer must hold. A fourth spawn in one case would throw.
    std::deque<uint32_t> spawned{S0, S1, S2};
    Fake<fn::func_8029E9AC> spawn{[this](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, spawned.at(0));
        spawned.pop_front();
    }};
    std::array<float, 3> point{13.0f, 24.0f, 35.0f};
    Fake<fn::func_8037AFE8> path_next{[this](uint8_t* rdram, velkor_context* c) {
        // The point is written even when the answer says the path has ended. The flight cases rely
        // on this: on the ending frame the player must keep the old position although a new point
        // was delivered.
        for (uint32_t i = 0; i < 3; ++i) swc1(rdram, gpr(c, reg::a0) + 4 * i, point[i]);
        const auto it = v0.find(fn::func_8037AFE8);
        set_gpr(c, reg::v0, it == v0.end() ? 0 : it->second);
    }};
};

std::vector<gvda::testing::Call> calls_of(fn::Id id) {
    std::vector<gvda::testing::Call> out;
    // Keeps the order of the log, so entry i is the i-th call of that callee even when other
    // callees were called in between.
    for (const auto& c : call_log()) {
        if (c.callee == id) out.push_back(c);
    }
    return out;
}

// The calls made to `id`, each with its arguments a0.. and then the stack words from +0x10.
void expect_calls(fn::Id id, const std::vector<std::vector<uint32_t>>& want) {
    const auto got = calls_of(id);
    // The number of calls must match exactly, and an empty list therefore demands that the callee
    // was not called. ASSERT_EQ returns only from this helper: it prevents indexing past the calls
    // found, but the calling test carries on.
    ASSERT_EQ(got.size(), want.size()) << "calls of " << id;
    for (size_t i = 0; i < want.size(); ++i) {
        // Only the arguments written in the case are compared, so a shorter row leaves the rest
        // unchecked.
        for (size_t j = 0; j < want[i].size(); ++j) {
            // The first four words are in a0 to a3, and word 4 is the first on the stack at sp +
            // 0x10. A spawn with ten arguments thus reads four registers and then stack[0] to
            // stack[5].
            const uint32_t seen = j < 4 ? got[i].a[j] : got[i].stack[j - 4];
            EXPECT_EQ(seen, want[i][j]) << "call " << i << " of " << id << ", argument " << j;
        }
    }
}

size_t count_of(fn::Id id) { return calls_of(id).size(); }

// Where in the call log `id` was first called.
size_t order_of(fn::Id id) {
    for (size_t i = 0; i < call_log().size(); ++i) {
        if (call_log()[i].callee == id) return i;
    }
    // A callee that was never called sorts after every call. An order check of A before B still
    // passes when only B is absent, so the call counts have to be checked as well.
    return call_log().size();
}

void scene(Harness& h) {
    // The kit's own setup comes first and the links below are written over it. A case adds its
    // values after scene, since what it writes earlier may be replaced.
    setup(h);
    h.rdram.write_words(P + 0x68, {floor_surface});
    h.rdram.write_words(P + 0x88, {PO});
    // Three pointers in a row: the area at +0x90, the camera at +0x94 and the body record at
    // +0x98. The area in turn leads to the mode byte through its +0x24.
    h.rdram.write_words(P + 0x90, {AREA, CAM, BODY});
    h.rdram.write_words(AREA + 0x24, {MODE_BYTE});
    h.rdram.write_words(0x8033CBD0, {ACTIVE});
    h.rdram.write_words(0x8032DDD0, {TR});
    // Fills the trio in advance, so the later steps can be run alone without the step that spawns
    // the three objects. Cases that test the spawning put child here first, to see the pointers
    // change.
    h.rdram.write_words(trio, {S0, S1, S2});
}

// sub-state, timer and step index.
void step_state(Harness& h, uint16_t sub, uint16_t timer, uint32_t index) {
    // The sub-state is the upper half and the timer the lower half of one word: sub-state 3 with
    // timer 0xFFFF is 0x0003FFFF. A timer increment must wrap within its half and leave the
    // sub-state alone.
    h.rdram.write_words(P + 0x18, {static_cast<uint32_t>(sub) << 16 | timer, index});
}
uint16_t sub_state(Harness& h) { return static_cast<uint16_t>(h.rdram.word(P + 0x18) >> 16); }
uint16_t timer(Harness& h) { return static_cast<uint16_t>(h.rdram.word(P + 0x18)); }
uint32_t index(Harness& h) { return h.rdram.word(P + 0x1C); }
int16_t s16(Harness& h, uint32_t at) { return static_cast<int16_t>(h.rdram.half(at)); }
uint8_t u8(Harness& h, uint32_t at) { return h.rdram.byte(at); }

// Runs one routine on the player; v0 is its result.
void run(Harness& h, velkor_func_t* f) {
    // The ranges are cut to fit the addresses the cases expect to change. cue_bits + 0x56 ends at
    // 0x8033B2C0, just after selector_2; viewport + 0x120 ends at 0x8032DC50, just after the
    // 20-byte table at 0x8032DC3C; and camera_flags_a takes two bytes because one halfword
    // changes. A routine that stores somewhere new needs its address added here.
    h.args({P}).sets({reg::v0}).call(f, {player_state, object_pool, {S0, 0x800}, {0x80302000, 0x1000},
                                         {viewport, 0x120}, {object_link, 4}, {0x80330F3C, 4},
                                         {cue_bits, 0x56}, {camera_flags_a, 2}});
}

} // namespace

TEST(Group14_120, NextStep) {
    Harness h;
    // Four words around the two that change. The call names just the eight bytes at +0x18, so the
    // words at +0x14 and +0x20 act as neighbours on both sides.
    h.rdram.write_words(P + 0x14, {0x11111111, 0x12345678, 0x0001FFFF, 0x22222222});
    h.args({P}).call(func_8025B0F8, {{P + 0x18, 8}});
    EXPECT_EQ(h.rdram.word(P + 0x18), 0u);
    // The step index counts as a full 32-bit word: 0x0001FFFF + 1 carries into the upper half. A
    // 16-bit increment would give 0x00010000.
    EXPECT_EQ(h.rdram.word(P + 0x1C), 0x00020000u);
}

TEST(Group14_120, BowsCallTheCommonBody) {
    struct Case {
        velkor_func_t* f;
        std::vector<uint32_t> want;
    };
    // Both routines forward fixed arguments to the shared body. The first four are in registers;
    // -2 and the action that follows are on the stack.
    const Case cases[] = {{func_8025B050, {P, 62, 127, 136, w(-2), 0x0080023C}},
                          {func_8025B0A4, {P, 85, 116, 129, w(-2), 0x0C400201}}};
    for (const Case& c : cases) {
        Callees callees;
        callees.v0[fn::func_8025AEA8] = 1; // the body's result is dropped
        Harness h;
        // No scene is set up, since all the work is behind the faked body and the wrappers need
        // just the player pointer in a0.
        run(h, c.f);
        EXPECT_EQ(h.v0(), 0u);
        expect_calls(fn::func_8025AEA8, {c.want});
    }
}

TEST(Group14_120, SlideFloorCheck) {
    struct Case {
        int16_t kind;
        uint32_t action;
        bool slides;
    };
    // Three conditions must hold together: the floor kind is exactly 35, with 34 and 36 tried on
    // either side; the action has 0x00020000, which 0x0001FFFF lacks; and the action is not
    // already 0x00021312, while its neighbour 0x00021313 still slides.
    const Case cases[] = {
        {35, 0x00020000, true}, {35, 0x0C4A0201, true}, {34, 0x00020000, false}, {36, 0x00020000, false},
        {35, 0x0001FFFF, false}, {35, 0x00021312, false}, {35, 0x00021313, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Callees callees;
        // An unusual answer, so that the check shows the callee's result being passed through and
        // not a constant 1.
        callees.v0[fn::func_80253178] = 7;
        Harness h;
        scene(h);
        put_s16(h, floor_surface, c.kind);
        h.rdram.write_words(P + 0x0C, {c.action});
        h.args({P}).sets({reg::v0}).call(func_8025D70C);
        EXPECT_EQ(h.v0(), c.slides ? 7u : 0u);
        if (c.slides) {
            expect_calls(fn::func_802521A0, {{P}});
            expect_calls(fn::func_80253178, {{P, 0x00021312, 0}});
            // Safe to compare here because the two checks above have established one call of each.
            // The preparation has to run while the old action is still in place.
            EXPECT_LT(order_of(fn::func_802521A0), order_of(fn::func_80253178));
        } else {
            // Not sliding must leave no trace at all: even the preparing call is skipped, and the
            // routine answers 0.
            EXPECT_TRUE(call_log().empty());
        }
    }
}

namespace {
// The step routines of the three stepped handlers, faked: each says it changed the action.
struct Steps {
    template <fn::Id id>
    struct S {
        // Answers 1 so that a handler passing on its step's result would be caught; the handlers
        // are expected to return 0 regardless.
        Fake<id> fake{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 1); }};
    };
    S<fn::func_8025B11C> a0;
    S<fn::func_8025B178> a1;
    S<fn::func_8025B234> a2;
    S<fn::func_8025B2EC> a3;
    S<fn::func_8025B404> a4;
    S<fn::func_8025B454> a5;
    S<fn::func_8025B520> a6;
    S<fn::func_8025B654> b0;
    S<fn::func_8025B760> b1;
    S<fn::func_8025B9A8> b2;
    S<fn::func_8025BF64> c0;
    S<fn::func_8025C014> c1;
    S<fn::func_8025C0C4> c2;
    S<fn::func_8025C1C0> c3;
    S<fn::func_8025C498> c4;
    S<fn::func_8025C600> c5;
    S<fn::func_8025C6F8> c6;
    S<fn::func_8025C904> c7;
    S<fn::func_8025CA48> c8;
    S<fn::func_8025CBDC> c9;
    S<fn::func_8025CD6C> c10;
    S<fn::func_8025CEF0> c11;
    S<fn::func_8025CFE4> c12;
};
} // namespace

TEST(Group14_120, HandlersRunTheStepOfTheirIndex) {
    const std::vector<fn::Id> first = {fn::func_8025B11C, fn::func_8025B178, fn::func_8025B234, fn::func_8025B2EC,
                                       fn::func_8025B404, fn::func_8025B454, fn::func_8025B520};
    const std::vector<fn::Id> second = {fn::func_8025B654, fn::func_8025B760, fn::func_8025B9A8};
    const std::vector<fn::Id> third = {fn::func_8025BF64, fn::func_8025C014, fn::func_8025C0C4, fn::func_8025C1C0,
                                       fn::func_8025C498, fn::func_8025C600, fn::func_8025C6F8, fn::func_8025C904,
                                       fn::func_8025CA48, fn::func_8025CBDC, fn::func_8025CD6C, fn::func_8025CEF0,
                                       fn::func_8025CFE4};
    struct Case {
        velkor_func_t* f;
        const std::vector<fn::Id>* steps;
        bool counts;
    };
    const Case cases[] = {{func_8025B58C, &first, false}, {func_8025BBEC, &second, false}, {func_8025D040, &third, true}};
    for (const Case& c : cases) {
        // Runs one index past the last step on purpose. There the handler must call no step, yet
        // the third one must still count its timer and set the viewport.
        for (uint32_t i = 0; i <= c.steps->size(); ++i) {
            SCOPED_TRACE(i);
            Steps steps;
            Callees callees;
            callees.v0[fn::func_8027A7D0] = 5;
            Harness h;
            scene(h);
            // The timer is at its largest value. The counting handler must wrap it to 0 without
            // carrying into sub-state 3, while the other two must leave 0xFFFF as it is.
            step_state(h, 3, 0xFFFF, i);
            run(h, c.f);
            EXPECT_EQ(h.v0(), 0u); // whatever the step answered
            size_t step_calls = 0;
            for (const auto& call : call_log()) {
                if (std::find(c.steps->begin(), c.steps->end(), call.callee) == c.steps->end()) continue;
                ++step_calls;
                EXPECT_EQ(call.callee, (*c.steps)[i]);
                EXPECT_EQ(call.a[0], P);
            }
            EXPECT_EQ(step_calls, i < c.steps->size() ? 1u : 0u);
            // The third handler counts the timer for its steps, whereas the steps of the first two
            // count for themselves where they need it. That is why the step tests for the third
            // expect an unchanged timer.
            EXPECT_EQ(timer(h), c.counts ? 0u : 0xFFFFu);
            EXPECT_EQ(sub_state(h), 3u);
            if (c.counts) {
                EXPECT_EQ(s16(h, viewport), 640);
                EXPECT_EQ(s16(h, viewport + 2), 360);
                EXPECT_EQ(s16(h, viewport + 8), 640);
                EXPECT_EQ(s16(h, viewport + 10), 480);
                // The viewport is the second argument here. The shrinking view passes it as the
                // first, so the two calls are not interchangeable.
                expect_calls(fn::func_8027A7D0, {{0, viewport, 0, 0, 0}});
            }
        }
    }
}

TEST(Group14_120, RideStart) {
    Callees callees;
    Harness h;
    scene(h);
    h.rdram.write_words(cue_bits & ~3u, {0x00005555});
    put_s16(h, CAM + 0x1E, 3);
    h.rdram.write_words(PO, {0x0000FFFF});
    // Sub-state 4 and timer 9 are leftovers that moving to the next step must clear, along with
    // raising the index from 0 to 1.
    step_state(h, 4, 9, 0);
    run(h, func_8025B11C);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(s16(h, cue_bits), 0);
    EXPECT_EQ(s16(h, CAM + 0x1E), 9);
    // Clears bit 0 of the object's first word and keeps the others. The flying part of the air
    // step sets the same bit again.
    EXPECT_EQ(h.rdram.word(PO), 0x0000FFFEu);
    EXPECT_EQ(index(h), 1u);
    EXPECT_EQ(timer(h), 0u);
}

TEST(Group14_120, RideObjectComes) {
    struct Case {
        int16_t mode;
        uint16_t timer;
        uint16_t want_timer;
        bool spawns;
    };
    // While the camera mode is 9 the timer stands still, even at the spawning value. In other
    // modes it counts, and the value before the increment decides: 36 only becomes 37, 37 spawns,
    // and 38 is too late because the test is for equality.
    const Case cases[] = {{9, 37, 37, false}, {8, 36, 37, false}, {8, 37, 0, true}, {10, 38, 39, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        Harness h;
        scene(h);
        put_s16(h, CAM + 0x1E, c.mode);
        step_state(h, 0, c.timer, 1);
        run(h, func_8025B178);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(timer(h), c.want_timer);
        EXPECT_EQ(index(h), c.spawns ? 2u : 1u);
        if (c.spawns) {
            expect_calls(fn::func_8029E9AC, {{O, 0, 22, 0x13002A48, w(-1328), 60, 4664, 0, 180, 0}});
            // The later steps find the object through this word, so it has to be stored before the
            // index moves on.
            EXPECT_EQ(h.rdram.word(sequence_object), S0);
        } else {
            EXPECT_EQ(count_of(fn::func_8029E9AC), 0u);
        }
    }
}

TEST(Group14_120, RideObjectRises) {
    struct Case {
        uint16_t timer;
        float y, want_y;
        bool sound, throws;
    };
    // The height moves by at most 10 per frame and stops on 260, from either side: 255 becomes
    // 260, and so does 262. The sound belongs to timer 0 alone and the throw to timer 38 alone; at
    // 39 the step merely keeps counting.
    const Case cases[] = {{0, 245.0f, 255.0f, true, false}, {37, 255.0f, 260.0f, false, false},
                          {38, 262.0f, 260.0f, false, true}, {39, 260.0f, 260.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        Harness h;
        scene(h);
        // S1 and not S0, because S0 is also trio[0]. A step that took its object from the wrong
        // pointer would leave S1's height unchanged.
        h.rdram.write_words(sequence_object, {S1});
        h.rdram.write_f32(S1 + 0xA4, c.y);
        h.rdram.write_f32(P + 0x4C, -3.0f);
        step_state(h, 0, c.timer, 2);
        run(h, func_8025B234);
        ASSERT_EQ(callees.approach.calls().size(), 1u);
        EXPECT_EQ(callees.approach.calls()[0].f12, c.y);
        EXPECT_EQ(callees.approach.calls()[0].f14, 260.0f);
        EXPECT_EQ(callees.approach.calls()[0].a[2], fb(10.0f));
        EXPECT_EQ(h.rdram.f32(S1 + 0xA4), c.want_y);
        expect_calls(fn::func_8031EB00, c.sound ? std::vector<std::vector<uint32_t>>{{0x7017A081, S1 + 0x54}}
                                                : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(h.rdram.f32(P + 0x4C), c.throws ? 60.0f : -3.0f);
        EXPECT_EQ(index(h), c.throws ? 3u : 2u);
        // Throwing moves to the next step, which resets the timer to 0; otherwise the frame adds
        // one.
        EXPECT_EQ(timer(h), c.throws ? 0 : c.timer + 1);
    }
}

TEST(Group14_120, RideInTheAir) {
    struct Case {
        uint16_t timer;
        uint32_t air;
        bool cue, flies, lands;
    };
    // Up to timer 117 nothing flies and the air step's answer is not even asked for, as the 117
    // row with answer 1 shows. From 118 on, only the answer 1 lands; 0 and 2 leave the player in
    // the air.
    const Case cases[] = {{25, 0, true, false, false}, {24, 0, false, false, false}, {117, 1, false, false, false},
                          {118, 0, false, true, false}, {200, 2, false, true, false}, {300, 1, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        callees.v0[fn::func_80256B24] = c.air;
        Harness h;
        scene(h);
        h.rdram.write_words(cue_bits & ~3u, {0x00000005});
        h.rdram.write_words(PO, {0x0000FFFE});
        step_state(h, 0, c.timer, 3);
        run(h, func_8025B2EC);
        EXPECT_EQ(s16(h, cue_bits), c.cue ? 63 : 5);
        // Restores bit 0, which the first step of the ride cleared. It happens with the flight at
        // timer 118, not with the cue at timer 25.
        EXPECT_EQ(h.rdram.word(PO), c.flies ? 0x0000FFFFu : 0x0000FFFEu);
        if (c.flies) {
            expect_calls(fn::func_80251120, {{P, 0x24048081, 0x20000}, {P, 0x0444A081, 0x10000}});
            expect_calls(fn::func_802509B8, {{P, 77}});
            expect_calls(fn::func_80251708, {{P, fb(10.0f)}});
            expect_calls(fn::func_80256B24, {{P, 0}});
        } else {
            // Before the flight starts the step touches memory at most. Even the frame that sets
            // the cue makes no calls.
            EXPECT_TRUE(call_log().empty());
        }
        if (c.lands) {
            expect_calls(fn::func_8032180C, {{2, 816}});
            expect_calls(fn::func_802514AC, {{P, 0x04088081}});
            expect_calls(fn::func_8031EB00, {{0x24118081, PO + 0x54}});
        } else {
            EXPECT_EQ(count_of(fn::func_8032180C) + count_of(fn::func_802514AC) + count_of(fn::func_8031EB00), 0u);
        }
        EXPECT_EQ(index(h), c.lands ? 4u : 3u);
        EXPECT_EQ(timer(h), c.lands ? 0 : c.timer + 1);
    }
}

TEST(Group14_120, RideLandingAndSinking) {
    for (uint32_t ended : {0u, 1u}) {
        Callees callees;
        callees.v0[fn::func_80250940] = ended;
        Harness h;
        scene(h);
        step_state(h, 0, 7, 4);
        run(h, func_8025B404);
        expect_calls(fn::func_802509B8, {{P, 78}});
        expect_calls(fn::func_802559B0, {{P}});
        // The index advances by exactly the answer of the animation check, 0 or 1, so the landing
        // animation must finish before the object starts to sink.
        EXPECT_EQ(index(h), 4u + ended);
    }
    struct Case {
        uint16_t timer;
        float y, want_y;
        bool first, removed;
    };
    // The object drops 5 per frame and is removed once the new height is 50 or less: 55 gives 50
    // and goes, 55.25 gives 50.25 and stays. The last row starts below the limit, so the
    // first-frame sound and the removal happen in the same frame.
    const Case cases[] = {{0, 60.0f, 55.0f, true, false}, {3, 55.0f, 50.0f, false, true},
                          {3, 55.25f, 50.25f, false, false}, {0, 54.0f, 49.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Callees callees;
        Harness h;
        scene(h);
        h.rdram.write_words(sequence_object, {S2});
        h.rdram.write_f32(S2 + 0xA4, c.y);
        step_state(h, 0, c.timer, 5);
        run(h, func_8025B454);
        EXPECT_EQ(h.rdram.f32(S2 + 0xA4), c.want_y);
        if (c.first) {
            expect_calls(fn::func_8031EB00, {{0x7016A081, S2 + 0x54}});
            expect_calls(fn::func_802509B8, {{P, 194}});
        } else {
            EXPECT_EQ(count_of(fn::func_8031EB00) + count_of(fn::func_802509B8), 0u);
        }
        expect_calls(fn::func_802A0568, c.removed ? std::vector<std::vector<uint32_t>>{{S2}}
                                                   : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(index(h), c.removed ? 6u : 5u);
        EXPECT_EQ(timer(h), c.removed ? 0 : c.timer + 1);
        // The player is placed on its object on every frame of this step, including the one that
        // removes the sequence object.
        expect_calls(fn::func_802559B0, {{P}});
    }
}

TEST(Group14_120, RideEndsWhenTheCameraIsFree) {
    for (uint8_t busy : {0, 1}) {
        Callees callees;
        callees.v0[fn::func_80252CF4] = 1;
        Harness h;
        scene(h);
        h.rdram.write(ACTIVE + 0x30, {busy});
        // The flags are the upper half of this word. Ending the ride clears 0x2000, turning 0xFFFF
        // into 0xDFFF, and the zero lower half must stay as it is.
        h.rdram.write_words(camera_flags_a, {0xFFFF0000});
        run(h, func_8025B520);
        EXPECT_EQ(h.v0(), busy ? 0u : 1u);
        EXPECT_EQ(h.rdram.word(camera_flags_a), busy ? 0xFFFF0000u : 0xDFFF0000u);
        // The action change is the one thing that makes this step answer 1. With the camera still
        // busy the action, the flags and the answer all stay as they were.
        expect_calls(fn::func_80252CF4, busy ? std::vector<std::vector<uint32_t>>{}
                                             : std::vector<std::vector<uint32_t>>{{P, 0x0C400201, 0}});
        expect_calls(fn::func_802559B0, {{P}});
    }
}

TEST(Group14_120, FallIntoTheScene) {
    struct Case {
        uint16_t sub;
        uint32_t air, ended;
        uint16_t want_sub;
        bool next;
    };
    // In sub-state 0 only the air answer 1 counts; an ended animation is ignored there, as the
    // first two rows show. Sub-state 1 is the reverse: it waits for the animation and does not run
    // the air step.
    const Case cases[] = {{0, 0, 1, 0, false}, {0, 2, 1, 0, false}, {0, 1, 0, 1, false},
                          {1, 1, 0, 1, false}, {1, 0, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub * 10 + c.air);
        Callees callees;
        callees.v0[fn::func_80256B24] = c.air;
        callees.v0[fn::func_80250940] = c.ended;
        Harness h;
        scene(h);
        h.rdram.write_words(P, {0x12340101, 0x00000101});
        put_s16(h, P + 0x2E, 0x1234);
        h.rdram.write_f32(P + 0x3C, 5.0f);
        h.rdram.write_f32(P + 0x40, 6.0f);
        h.rdram.write_f32(P + 0x44, 7.0f);
        put_s16(h, CAM + 0x1E, 2);
        step_state(h, c.sub, 4, 0);
        run(h, func_8025B654);
        EXPECT_EQ(h.v0(), 0u);
        if (c.sub == 0) {
            // Bits are added, not assigned: 0x0101 gains 0x0080 to become 0x0181, and the next
            // word gains 0x0018. The bits already set must survive.
            EXPECT_EQ(h.rdram.word(P), 0x12340181u);
            EXPECT_EQ(h.rdram.word(P + 4), 0x00000119u);
            EXPECT_EQ(s16(h, P + 0x2E), static_cast<int16_t>(0x8000));
            EXPECT_EQ(h.rdram.f32(P + 0x3C), 0.0f);
            // Only x and z are forced to 0 before the fall. The height is left alone, since the
            // air step is what brings the player down.
            EXPECT_EQ(h.rdram.f32(P + 0x40), 6.0f);
            EXPECT_EQ(h.rdram.f32(P + 0x44), 0.0f);
            expect_calls(fn::func_80251708, {{P, fb(0.0f)}});
            expect_calls(fn::func_802509B8, {{P, 86}});
            expect_calls(fn::func_80256B24, {{P, 1}});
            const bool landed = c.air == 1;
            expect_calls(fn::func_802492D0, landed ? std::vector<std::vector<uint32_t>>{{3871}}
                                                   : std::vector<std::vector<uint32_t>>{});
            expect_calls(fn::func_802514AC, landed ? std::vector<std::vector<uint32_t>>{{P, 0x04088081}}
                                                   : std::vector<std::vector<uint32_t>>{});
        } else {
            EXPECT_EQ(h.rdram.word(P), 0x12340101u);
            expect_calls(fn::func_802509B8, {{P, 87}});
            EXPECT_EQ(count_of(fn::func_80256B24), 0u);
        }
        EXPECT_EQ(s16(h, CAM + 0x1E), c.next ? 10 : 2);
        EXPECT_EQ(index(h), c.next ? 1u : 0u);
        // Moving to the next step resets the sub-state, which is why the last row expects 0 after
        // starting in 1.
        EXPECT_EQ(sub_state(h), c.next ? 0 : c.want_sub);
    }
}

TEST(Group14_120, SlideBack) {
    struct Case {
        uint16_t sub;
        int16_t frame;
        uint32_t ended_b, ended;
        uint32_t sound; // 0: none
        float want_slide;
        uint16_t want_sub;
        bool next;
    };
    // The variation counter is 5: 5 mod 3 = 2.
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0.0f, 0, false},          {0, 0, 1, 0, 0, 0.0f, 1, false},
        {1, 3, 0, 0, 0x24028081, 68.0f, 1, false}, {1, 28, 0, 0, 0x24038081, 68.0f, 1, false},
        {1, 60, 0, 0, 0x24048081, 68.0f, 1, false}, {1, 2, 0, 0, 0, 100.0f, 1, false},
        {1, 10, 0, 0, 0, 68.0f, 1, false},         {1, 61, 1, 1, 0, 68.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Callees callees;
        callees.v0[fn::func_802509B8] = w(c.frame);
        callees.v0[fn::func_8025097C] = c.ended_b;
        callees.v0[fn::func_80250940] = c.ended;
        Harness h;
        scene(h);
        // The expected sound words in the table hold for this counter value. Changing it means
        // recalculating them.
        h.rdram.write_words(0x80226CB8, {5});
        // Seeds the slide distance. Sub-state 0 resets it to 0, while sub-state 1 takes off 32 per
        // frame from animation frame 3 on: 100 becomes 68 at frame 3 but stays 100 at frame 2.
        h.rdram.write_f32(PO + 0x110, 100.0f);
        h.rdram.write_words(P + 0x08, {0x00000401});
        put_s16(h, P + 0x2E, 0x2345);
        // Nonzero angles, to prove that all three are overwritten. Pitch and roll become 0, and
        // yaw is taken from the player's 0x2345.
        put_s16_rows<3>(h, PO + 0x1A, {{11, 12, 13}});
        step_state(h, c.sub, 4, 1);
        run(h, func_8025B760);
        EXPECT_EQ(h.v0(), 0u);
        // The sub-state at entry picks the animation. A frame that ends sub-state 0 has still
        // played 37, and 38 follows on the next one.
        expect_calls(fn::func_802509B8, {{P, c.sub == 0 ? 37u : 38u}});
        if (c.sound != 0) {
            expect_calls(fn::func_80251310, {{P, 0x04008081, 1}});
            expect_calls(fn::func_8031EB00, {{c.sound, PO + 0x54}});
        } else {
            EXPECT_EQ(count_of(fn::func_80251310) + count_of(fn::func_8031EB00), 0u);
        }
        if (c.sub == 0) {
            expect_calls(fn::func_802514AC, c.ended_b ? std::vector<std::vector<uint32_t>>{{P, 0x04088081}}
                                                      : std::vector<std::vector<uint32_t>>{});
        }
        EXPECT_EQ(h.rdram.word(P + 0x08), c.sub == 1 ? 0x00000409u : 0x00000401u);
        EXPECT_EQ(h.rdram.f32(PO + 0x110), c.want_slide);
        EXPECT_EQ(h.rdram.f32(P + 0x3C), 0.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x40), 307.0f);
        // The slide distance itself is the player's z, and the object's z below must match it in
        // the same frame.
        EXPECT_EQ(h.rdram.f32(P + 0x44), c.want_slide);
        expect_calls(fn::func_80251020, {{P}});
        EXPECT_EQ(h.rdram.f32(PO + 0x20), 0.0f);
        EXPECT_EQ(h.rdram.f32(PO + 0x24), 307.0f);
        EXPECT_EQ(h.rdram.f32(PO + 0x28), c.want_slide);
        EXPECT_EQ(s16(h, PO + 0x1A), 0);
        EXPECT_EQ(s16(h, PO + 0x1C), 0x2345);
        EXPECT_EQ(s16(h, PO + 0x1E), 0);
        EXPECT_EQ(sub_state(h), c.want_sub);
        EXPECT_EQ(index(h), c.next ? 2u : 1u);
    }
}

TEST(Group14_120, FlightAlongThePath) {
    struct Case {
        uint16_t sub, timer;
        uint32_t path_end;
        bool moves;
        uint16_t want_sub;
        bool transition;
    };
    // The sub-state is raised to 1 within the starting frame, so the first point is already used
    // there. If the path ends, the action change follows in that same frame, even from sub-state
    // 0. In sub-state 2 the path is no longer asked, and the action change is tried again.
    const Case cases[] = {{0, 0, 0, true, 1, false},   {1, 499, 0, true, 1, false}, {1, 500, 0, true, 1, true},
                          {1, 20, 1, false, 2, false}, {0, 20, 1, false, 2, false}, {2, 30, 0, false, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub * 1000 + c.timer);
        Callees callees;
        callees.v0[fn::func_8037AFE8] = c.path_end;
        callees.v0[fn::func_80252CF4] = 1;
        // Two answers in call order: first the yaw, then the pitch. Cases that do not move use
        // neither of them.
        callees.angles = {-0x1000, 0x0800};
        Harness h;
        scene(h);
        h.rdram.write_f32(P + 0x3C, 10.0f);
        h.rdram.write_f32(P + 0x40, 20.0f);
        h.rdram.write_f32(P + 0x44, 30.0f);
        put_s16(h, P + 0x2E, 0x2000);
        put_s16_rows<3>(h, PO + 0x1A, {{11, 12, 13}});
        h.rdram.write_words(P + 0x08, {0x00000100});
        step_state(h, c.sub, c.timer, 2);
        run(h, func_8025B9A8);
        if (c.sub == 0) {
            expect_calls(fn::func_802509B8, {{P, 42}});
            expect_calls(fn::func_8037AFB8, {{0x8032DB5C}});
        } else {
            EXPECT_EQ(count_of(fn::func_802509B8) + count_of(fn::func_8037AFB8), 0u);
        }
        EXPECT_EQ(count_of(fn::func_8037AFE8), c.sub <= 1 ? 1u : 0u);
        const bool sets = c.path_end != 0 || c.sub == 2;
        expect_calls(fn::func_80252CF4, sets ? std::vector<std::vector<uint32_t>>{{P, 0x0100088C, 0}}
                                             : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(h.v0(), sets ? 1u : 0u);
        if (c.moves) {
            // D = (3, 4, 5): yaw of (5, 3), pitch of (sqrt 34, 4).
            ASSERT_EQ(callees.angle.calls().size(), 2u);
            EXPECT_EQ(callees.angle.calls()[0].f12, 5.0f);
            EXPECT_EQ(callees.angle.calls()[0].f14, 3.0f);
            ASSERT_EQ(callees.root.calls().size(), 1u);
            EXPECT_EQ(callees.root.calls()[0].f12, 34.0f);
            EXPECT_EQ(callees.angle.calls()[1].f12, std::sqrt(34.0f));
            EXPECT_EQ(callees.angle.calls()[1].f14, 4.0f);
            EXPECT_EQ(h.rdram.f32(P + 0x3C), 13.0f);
            EXPECT_EQ(h.rdram.f32(P + 0x40), 24.0f);
            EXPECT_EQ(h.rdram.f32(P + 0x44), 35.0f);
            // The pitch is stored with its sign turned round: the angle routine answers 0x0800 and
            // the object receives -0x0800. The yaw is stored as answered.
            EXPECT_EQ(s16(h, PO + 0x1A), -0x0800);
            EXPECT_EQ(s16(h, PO + 0x1C), -0x1000);
            // The factor is the old yaw minus the new one, 0x2000 - (-0x1000) = 0x3000. Times 20
            // this is 0x3C000, and the low 16 bits are kept. The old yaw must be read before the
            // player's yaw is overwritten, or the roll would come out as 0.
            EXPECT_EQ(s16(h, PO + 0x1E), static_cast<int16_t>(0xC000)); // 0x3000 x 20, as an s16
            EXPECT_EQ(s16(h, P + 0x2E), -0x1000);
        } else {
            EXPECT_EQ(callees.angle.calls().size(), 0u);
            // The path routine did deliver a point on an ending frame, so an unchanged position
            // shows that its answer is tested before the point is used.
            EXPECT_EQ(h.rdram.f32(P + 0x3C), 10.0f);
            EXPECT_EQ(s16(h, PO + 0x1C), 12);
            EXPECT_EQ(s16(h, P + 0x2E), 0x2000);
        }
        EXPECT_EQ(sub_state(h), c.want_sub);
        EXPECT_EQ(u8(h, BODY + 6), 5);
        EXPECT_EQ(h.rdram.f32(PO + 0x20), h.rdram.f32(P + 0x3C));
        EXPECT_EQ(h.rdram.f32(PO + 0x24), h.rdram.f32(P + 0x40));
        EXPECT_EQ(h.rdram.f32(PO + 0x28), h.rdram.f32(P + 0x44));
        EXPECT_EQ(h.rdram.word(P + 0x08), 0x00000108u);
        EXPECT_EQ(timer(h), c.timer + 1);
        // The transition starts at timer 500 as read before the increment. It does not end the
        // step, and the player keeps moving in that frame.
        expect_calls(fn::func_8024A9CC, c.transition ? std::vector<std::vector<uint32_t>>{{P, 23}}
                                                     : std::vector<std::vector<uint32_t>>{});
    }
}

TEST(Group14_120, FloorAheadOfAnObject) {
    Callees callees;
    callees.floors = {-42.5f};
    // Both horizontal offsets are negative, so reading them as unsigned halfwords would be
    // noticed: -7 would add 65529.
    callees.offset = {-7, 99, -12};
    Harness h;
    put_s16(h, S1 + 0x1C, -0x1234);
    h.rdram.write_f32(S1 + 0x20, 100.25f);
    h.rdram.write_f32(S1 + 0x24, 200.0f);
    h.rdram.write_f32(S1 + 0x28, 300.0f);
    h.args({S1}).sets_float({0}).call(func_8025BEB8);
    EXPECT_EQ(h.f0(), -42.5f);
    ASSERT_EQ(callees.displacement.calls().size(), 1u);
    EXPECT_EQ(callees.displacement.calls()[0].a[0], S1);
    EXPECT_EQ(callees.displacement.calls()[0].a[1], w(-0x1234));
    ASSERT_EQ(callees.floor.calls().size(), 1u);
    EXPECT_EQ(callees.floor.calls()[0].f12, 93.25f);
    // 10 is added to the object's height of 200 before the floor is searched. The displacement's y
    // of 99 must not be added.
    EXPECT_EQ(callees.floor.calls()[0].f14, 210.0f);
    EXPECT_EQ(callees.floor.calls()[0].a[2], fb(288.0f)); // both offsets read as s16
}

TEST(Group14_120, ArrivalLandingAndSpinner) {
    struct Case {
        uint16_t timer;
        uint32_t air;
        int16_t want_mode;
        bool next;
    };
    // The camera mode is written at timer 1 only; at 0 and 2 the old mode stays. The air answer is
    // separate from that, and 1 is the only one that completes the landing.
    const Case cases[] = {{1, 0, 11, false}, {0, 0, 2, false}, {2, 2, 2, false}, {5, 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        callees.v0[fn::func_80256B24] = c.air;
        Harness h;
        scene(h);
        put_s16(h, CAM + 0x1E, 2);
        h.rdram.write_words(P, {0x00000100, 0x00000101});
        step_state(h, 0, c.timer, 0);
        run(h, func_8025BF64);
        EXPECT_EQ(s16(h, CAM + 0x1E), c.want_mode);
        EXPECT_EQ(h.rdram.word(P), 0x00000180u);
        EXPECT_EQ(h.rdram.word(P + 4), 0x00000119u);
        expect_calls(fn::func_802509B8, {{P, 86}});
        expect_calls(fn::func_80251708, {{P, fb(0.0f)}});
        expect_calls(fn::func_80256B24, {{P, 0}});
        EXPECT_EQ(count_of(fn::func_802514AC), c.next ? 1u : 0u);
        EXPECT_EQ(index(h), c.next ? 1u : 0u);
        // The timer stays as it was because the handler does the counting, and the step is called
        // directly here. Only moving to the next step changes it, by resetting it.
        EXPECT_EQ(timer(h), c.next ? 0 : c.timer);
    }
    for (uint32_t ended : {0u, 1u}) {
        Callees callees;
        callees.v0[fn::func_80250940] = ended;
        Harness h;
        scene(h);
        h.rdram.write_words(P + 0xB4, {0x11112222});
        step_state(h, 0, 8, 1);
        run(h, func_8025C014);
        expect_calls(fn::func_802509B8, {{P, 87}});
        expect_calls(fn::func_802559B0, {{P}});
        // Only the lower half becomes 0x3C; the 0x1111 above it belongs to a neighbouring field.
        // The write happens on the frame the animation ends, together with the spawn.
        EXPECT_EQ(h.rdram.word(P + 0xB4), ended ? 0x1111003Cu : 0x11112222u);
        if (ended) {
            expect_calls(fn::func_8029E9AC, {{O, 0, 122, 0x13002A48, 0, 2528, w(-1800), 0, 0, 0}});
            expect_calls(fn::func_8029F404, {{S0, fb(3.0f)}});
            EXPECT_EQ(h.rdram.word(spinner), S0);
        } else {
            EXPECT_EQ(count_of(fn::func_8029E9AC), 0u);
        }
        EXPECT_EQ(index(h), 1u + ended);
    }
}

TEST(Group14_120, LookingUpAtTheSpinner) {
    struct Case {
        uint16_t sub, timer;
        uint32_t ended;
        uint32_t want_animation;
        uint16_t want_sub;
        bool music, next;
    };
    // Two things run independently. The ended animation raises the sub-state and changes the
    // animation from 32 to 33, while the timer starts the music at 90 and leaves the step at 255,
    // whichever sub-state has been reached.
    const Case cases[] = {{0, 89, 0, 32, 0, false, false},  {0, 90, 1, 32, 1, true, false},
                          {1, 91, 1, 33, 1, false, false},  {1, 255, 0, 33, 0, false, true},
                          {0, 254, 0, 32, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        callees.v0[fn::func_80250940] = c.ended;
        Harness h;
        scene(h);
        h.rdram.write_words(spinner, {S1});
        h.rdram.write_words(S1 + 0xD4, {w(-100)});
        step_state(h, c.sub, c.timer, 2);
        run(h, func_8025C0C4);
        expect_calls(fn::func_802509B8, {{P, c.want_animation}});
        EXPECT_EQ(count_of(fn::func_80250940), c.sub == 0 ? 1u : 0u);
        expect_calls(fn::func_802492D0, c.music ? std::vector<std::vector<uint32_t>>{{32}}
                                                : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(sub_state(h), c.want_sub);
        EXPECT_EQ(index(h), c.next ? 3u : 2u);
        // The spinner's angle grows by 1024 per frame: -100 + 1024 = 924. It starts negative so
        // that the sum passes through zero as a signed word.
        EXPECT_EQ(h.rdram.word(S1 + 0xD4), 924u);
        expect_calls(fn::func_8025BC80, {{0, 2528, w(-1800), fb(250.0f)}});
        expect_calls(fn::func_8031EB00, {{0x600B4001, S1 + 0x54}});
    }
}

TEST(Group14_120, FlashAndTheTrio) {
    struct Case {
        uint16_t timer;
        std::vector<std::vector<uint32_t>> fades;
        bool fixed_sound, trio_comes, glows, effects, next;
    };
    // Rows sit on both sides of the thresholds. The effects start at 40 with the trio, the glow
    // runs from 276 and not at 275, and 355 still does its glow and effects before the index moves
    // on.
    const Case cases[] = {
        {1, {{1, 14, 255, 255, 255}}, false, false, false, false, false},
        {2, {}, true, false, false, false, false},
        {39, {}, false, false, false, false, false},
        {40, {}, false, true, false, true, false},
        {44, {{0, 192, 255, 255, 255}}, false, false, false, true, false},
        {275, {}, false, false, false, true, false},
        {276, {}, false, false, true, true, false},
        {355, {}, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        Harness h;
        scene(h);
        // An object that is none of the spawned ones, so the removal at timer 40 can be told from
        // a mistaken removal of a new object.
        h.rdram.write_words(spinner, {child});
        h.rdram.write_words(S0 + 0x17C, {100});
        h.rdram.write(flag_0, {9});
        step_state(h, 0, c.timer, 3);
        run(h, func_8025C1C0);
        expect_calls(fn::func_8027B1A0, c.fades);
        expect_calls(fn::func_8031EB00, [&] {
            std::vector<std::vector<uint32_t>> want;
            if (c.fixed_sound) want.push_back({0x701EFF81, 0x803331F0});
            // On the frame that spawns the trio this sound already comes from S0, the first object
            // just spawned. The spawn must therefore precede the effects within the frame.
            if (c.effects) want.push_back({0x600B4001, S0 + 0x54});
            return want;
        }());
        if (c.trio_comes) {
            expect_calls(fn::func_802A0568, {{child}});
            expect_calls(fn::func_8029E9AC, {{O, 0, 222, 0x13000EAC, 0, 2428, w(-1300), 0, 0, 0},
                                             {O, 0, 221, 0x13000E88, 200, 906, w(-1290), 0, 0, 0},
                                             {O, 0, 221, 0x13000E88, w(-200), 906, w(-1290), 0, 0, 0}});
            EXPECT_EQ(h.rdram.word(object_link), S0);
            // The first object starts at half opacity, 127, and the glow later raises it by 2 per
            // frame toward 255. The other two start fully opaque.
            EXPECT_EQ(h.rdram.word(S0 + 0x17C), 127u);
            EXPECT_EQ(h.rdram.word(S1 + 0x17C), 255u);
            EXPECT_EQ(h.rdram.word(S2 + 0x17C), 255u);
            EXPECT_EQ(u8(h, flag_0), 4);
            EXPECT_EQ(s16(h, selector_0), 4);
            EXPECT_EQ(s16(h, selector_1), 4);
            EXPECT_EQ(s16(h, selector_2), 5);
        } else {
            EXPECT_EQ(count_of(fn::func_8029E9AC) + count_of(fn::func_802A0568), 0u);
            EXPECT_EQ(u8(h, flag_0), 9);
            EXPECT_EQ(h.rdram.word(S0 + 0x17C), c.glows ? 102u : 100u);
        }
        if (c.glows) {
            ASSERT_EQ(callees.approach.calls().size(), 1u);
            EXPECT_EQ(callees.approach.calls()[0].f12, 100.0f);
            EXPECT_EQ(callees.approach.calls()[0].f14, 255.0f);
            EXPECT_EQ(callees.approach.calls()[0].a[2], fb(2.0f));
        } else {
            EXPECT_EQ(callees.approach.calls().size(), 0u);
        }
        expect_calls(fn::func_8025BC80, c.effects ? std::vector<std::vector<uint32_t>>{{0, 2628, w(-1300), fb(150.0f)}}
                                                  : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(index(h), c.next ? 4u : 3u);
    }
}

TEST(Group14_120, GlowTruncatesTowardZero) {
    // func_80289B0C answers -1.75: the opacity becomes -1.
    Callees callees;
    // Declared after Callees, which already holds a fake for the same routine. The answer of this
    // later one is what the step must see, so the order of the two declarations matters.
    Fake<fn::func_80289B0C> approach{[](uint8_t*, velkor_context* c) { set_f32(c, 0, -1.75f); }};
    Harness h;
    scene(h);
    h.rdram.write_words(S0 + 0x17C, {100});
    step_state(h, 0, 300, 3);
    run(h, func_8025C1C0);
    // Converting with a floor would give -2 instead. The result is stored as a full word, so -1
    // reads back as 0xFFFFFFFF, with no clamping to 0.
    EXPECT_EQ(h.rdram.word(S0 + 0x17C), w(-1));
}

TEST(Group14_120, FirstOfTheTrioDescends) {
    struct Case {
        float y;
        uint16_t sub, timer;
        uint16_t want_sub;
        bool animation;
        float want_y;
        int32_t effect_y;
        bool next;
    };
    // Constants: at least -100.0 is high, -600.0 the floor, 800.0 the height it is set back to.
    const Case cases[] = {
        {-100.0f, 55, 10, 60, false, -106.0f, -100, false},  {-100.0f, 60, 10, 60, false, -106.0f, -100, false},
        {-100.5f, 27, 10, 25, true, -102.5f, -100, false},   {-100.5f, 26, 10, 26, true, -102.5f, -100, false},
        {-597.5f, 30, 10, 28, true, -599.5f, -597, false},   {-598.0f, 30, 10, 28, true, 800.0f, -598, false},
        {0.0f, 59, 583, 64, false, -6.0f, 0, false},         {0.0f, 9, 584, 14, false, -1.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Callees callees;
        Harness h;
        scene(h);
        // The step reads its limits from memory, so the test has to supply them; left unset they
        // would not separate the high and low rows.
        h.rdram.write_f32(0x80336708, -100.0f);
        h.rdram.write_f32(0x8033670C, -600.0f);
        h.rdram.write_f32(0x80336710, 800.0f);
        h.rdram.write_f32(S0 + 0xA4, c.y);
        step_state(h, c.sub, c.timer, 4);
        run(h, func_8025C498);
        // The effect uses the height before the move, cut toward zero: the row at -597.5 passes
        // -597 although the object ends at -599.5.
        expect_calls(fn::func_8025BC80, {{0, w(c.effect_y), w(-1300), fb(150.0f)}});
        expect_calls(fn::func_802509B8, c.animation ? std::vector<std::vector<uint32_t>>{{P, 31}}
                                                    : std::vector<std::vector<uint32_t>>{});
        // The floor is tested on the new height and includes equality: -598 - 2 = -600 is put back
        // to 800, while -597.5 - 2 = -599.5 stays.
        EXPECT_EQ(h.rdram.f32(S0 + 0xA4), c.want_y);
        expect_calls(fn::func_8031EB00, {{0x600B4001, S0 + 0x54}});
        EXPECT_EQ(index(h), c.next ? 5u : 4u);
        // The speed lives in the sub-state, so leaving the step at timer 584 also discards it.
        // That row's expected 14 is seen only through the drop of 1.
        EXPECT_EQ(sub_state(h), c.next ? 0 : c.want_sub);
    }
}

TEST(Group14_120, WalkIn) {
    struct Case {
        uint16_t timer;
        float z, want_z;
        bool selector, next;
    };
    // Constants: -500.0 is the limit, -520.0 where the walk ends.
    const Case cases[] = {{22, -400.0f, -420.0f, true, false}, {21, -479.5f, -499.5f, false, false},
                          {23, -480.0f, -520.0f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        Callees callees;
        callees.floors = {-33.0f};
        Harness h;
        scene(h);
        h.rdram.write_f32(0x80336714, -500.0f);
        h.rdram.write_f32(0x80336718, -520.0f);
        h.rdram.write_f32(P + 0x3C, 5.5f);
        h.rdram.write_f32(P + 0x40, 6.5f);
        h.rdram.write_f32(P + 0x44, c.z);
        h.rdram.write_words(P + 0x08, {0x00000100});
        h.rdram.write_words(selector_0, {0x00030000});
        step_state(h, 0, c.timer, 5);
        run(h, func_8025C600);
        EXPECT_EQ(s16(h, selector_0), c.selector ? 5 : 3);
        ASSERT_EQ(callees.floor.calls().size(), 1u);
        EXPECT_EQ(callees.floor.calls()[0].f12, 5.5f);
        EXPECT_EQ(callees.floor.calls()[0].f14, 6.5f);
        // The floor is searched at the z after the move, including the jump to -520, so the height
        // and the position stored belong together.
        EXPECT_EQ(callees.floor.calls()[0].a[2], fb(c.want_z));
        EXPECT_EQ(h.rdram.f32(P + 0x40), -33.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x44), c.want_z);
        expect_calls(fn::func_80250B04, {{P, 114, 0x80000}});
        expect_calls(fn::func_80263EE4, {{P, 9, 45}});
        // The object receives the position after the floor height has been put in. Copying earlier
        // would leave it at 6.5 instead of -33.
        EXPECT_EQ(h.rdram.f32(PO + 0x20), 5.5f);
        EXPECT_EQ(h.rdram.f32(PO + 0x24), -33.0f);
        EXPECT_EQ(h.rdram.f32(PO + 0x28), c.want_z);
        EXPECT_EQ(h.rdram.word(P + 0x08), 0x00000101u);
        EXPECT_EQ(index(h), c.next ? 6u : 5u);
    }
}

namespace {
// The cue bytes, selectors and lines of one frame of the talking steps.
struct Cues {
    using Rows = std::vector<std::vector<uint32_t>>;
    // Every part has a default, so {} in a table means that the frame changes nothing and makes no
    // text or sound calls. Inside this struct flag_0, flag_1 and selector_0 are the members and
    // hide the address constants of the same names.
    Cues(int f0 = -1, int f1 = -1, int s0 = -1, Rows l = {}, Rows s = {})
        : flag_0(f0), flag_1(f1), selector_0(s0), lines(std::move(l)), sounds(std::move(s)) {}
    int flag_0, flag_1; // -1: untouched
    int selector_0;
    Rows lines;  // line, duration
    Rows sounds; // sound words at trio[0]
};

void expect_cues(Harness& h, const Cues& want) {
    // The markers 0xEE and 0x0EEE come from cue_scene and differ from every value the tables
    // expect, so an unwanted write shows up. A test that uses this helper must start from
    // cue_scene and not from plain scene.
    EXPECT_EQ(u8(h, flag_0), want.flag_0 < 0 ? 0xEE : want.flag_0);
    EXPECT_EQ(u8(h, flag_1), want.flag_1 < 0 ? 0xEE : want.flag_1);
    EXPECT_EQ(s16(h, selector_0), want.selector_0 < 0 ? 0x0EEE : want.selector_0);
    std::vector<std::vector<uint32_t>> lines;
    // Text is always expected at the same place, 160 and 227, so the tables hold just the line and
    // its duration.
    for (const auto& l : want.lines) lines.push_back({160, 227, l[0], l[1]});
    expect_calls(fn::func_802DAAE4, lines);
    std::vector<std::vector<uint32_t>> sounds;
    // Speech is placed at the first of the trio. Steps whose sounds come from the player's object
    // cannot use this helper and check their cues by hand.
    for (const auto& s : want.sounds) sounds.push_back({s[0], S0 + 0x54});
    expect_calls(fn::func_8031EB00, sounds);
}

void cue_scene(Harness& h) {
    scene(h);
    h.rdram.write(flag_0, {0xEE});
    h.rdram.write(flag_1, {0xEE});
    h.rdram.write_words(selector_0, {0x0EEE0000});
}
} // namespace

TEST(Group14_120, FirstLines) {
    struct Case {
        uint16_t timer;
        Cues cues;
        bool volume, next;
    };
    const Case cases[] = {
        {79, {}, false, false},
        {80, {-1, -1, 6}, false, false},
        {81, {3, -1}, false, false},
        {145, {2, -1}, false, false},
        {228, {1, 1}, false, false},
        {230, {-1, -1, -1, {{0, 30}}, {{0x2438FF81}}}, true, false},
        {275, {0, 0}, false, false},
        {290, {-1, -1, -1, {{1, 60}}, {{0x2439FF81}}}, false, false},
        {480, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        Harness h;
        cue_scene(h);
        // Sub-state 1 for the whole table: the timed lines are checked here, and the animation
        // that leads from sub-state 0 to 1 is checked in the second half.
        step_state(h, 1, c.timer, 6);
        run(h, func_8025C6F8);
        expect_calls(fn::func_802509B8, {{P, 34}});
        expect_cues(h, c.cues);
        // Lowering the volume goes with the first line at timer 230, and the step that starts the
        // later music brings it back.
        expect_calls(fn::func_80320E3C, c.volume ? std::vector<std::vector<uint32_t>>{{0, 60, 40}}
                                                 : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(index(h), c.next ? 7u : 6u);
    }
    struct Gesture {
        int16_t frame;
        uint32_t ended;
        bool gesture;
        uint16_t want_sub;
    };
    // The gesture needs the animation frame to be exactly 8. Frame 7 with an ended animation
    // raises the sub-state without a gesture, so the two do not depend on each other.
    for (const Gesture& g : {Gesture{8, 0, true, 0}, Gesture{7, 1, false, 1}, Gesture{9, 0, false, 0}}) {
        SCOPED_TRACE(g.frame);
        Callees callees;
        callees.v0[fn::func_802509B8] = w(g.frame);
        callees.v0[fn::func_80250940] = g.ended;
        Harness h;
        cue_scene(h);
        step_state(h, 0, 10, 6);
        run(h, func_8025C6F8);
        expect_calls(fn::func_802509B8, {{P, 30}});
        expect_calls(fn::func_802574E8, g.gesture ? std::vector<std::vector<uint32_t>>{{P}}
                                                  : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(sub_state(h), g.want_sub);
    }
}

TEST(Group14_120, MoreLines) {
    struct Case {
        uint16_t timer;
        Cues cues;
        bool next;
    };
    // The 9 in selector_0 appears in every row, including those with no other cue, because this
    // step writes it on each frame and not at one timer value.
    const Case cases[] = {
        {28, {-1, -1, 9}, false},
        {29, {-1, -1, 9, {{2, 30}}, {{0x243AFF81}}}, false},
        {45, {-1, 1, 9}, false},
        {75, {-1, -1, 9, {{3, 30}}, {{0x243BFF81}}}, false},
        {130, {-1, -1, 9, {{4, 40}}, {{0x243CFF81}}}, false},
        {200, {-1, -1, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        Harness h;
        cue_scene(h);
        step_state(h, 0, c.timer, 7);
        run(h, func_8025C904);
        // Lines and sounds are matched by their exact timer; the rows between 28 and 29 show that
        // one frame decides.
        expect_cues(h, c.cues);
        EXPECT_EQ(index(h), c.next ? 8u : 7u);
    }
}

TEST(Group14_120, FaceFollowsTheTable) {
    struct Case {
        uint16_t timer;
        Cues cues;
        int body; // byte +0x05, -1 untouched
        bool next;
    };
    // The body byte has several sources. 75 and 76 set fixed values, 90 to 109 read the table at
    // index timer - 90, so 100 takes entry 10 = 0x4A and 109 takes the last, 0x53. From 110 the
    // fixed 2 returns; at 89 the byte is untouched.
    const Case cases[] = {
        {8, {-1, 0}, -1, false},    {10, {3}, -1, false},     {50, {4}, -1, false},      {75, {}, 2, false},
        {76, {}, 3, false},         {89, {}, -1, false},      {90, {}, 0x40, false},     {100, {3}, 0x4A, false},
        {109, {}, 0x53, false},     {110, {}, 2, false},      {136, {0}, 2, false},      {140, {}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        Harness h;
        cue_scene(h);
        std::vector<uint8_t> table;
        // Each entry is 0x40 plus its index, so the byte that arrives names the entry used and an
        // index off by one is visible.
        for (uint8_t i = 0; i < 20; ++i) table.push_back(0x40 + i);
        h.rdram.write(0x8032DC3C, std::span<const uint8_t>(table));
        h.rdram.write(BODY + 5, {0xEE});
        step_state(h, 0, c.timer, 8);
        run(h, func_8025CA48);
        expect_cues(h, c.cues);
        EXPECT_EQ(u8(h, BODY + 5), c.body < 0 ? 0xEE : c.body);
        EXPECT_EQ(index(h), c.next ? 9u : 8u);
    }
}

TEST(Group14_120, GestureAndMusic) {
    struct Case {
        int16_t frame;
        uint16_t timer;
        Cues cues;
        bool gesture, sound;
        int body_6, body_5;
        bool music, next;
    };
    // The first two rows hold the timer at 60 and change the frame, so the gesture and the sound
    // follow the animation frame. The rows from timer 70 on hold the frame at 0 and follow the
    // timer instead.
    const Case cases[] = {
        {77, 60, {}, true, false, -1, -1, false, false},  {88, 60, {}, false, true, -1, -1, false, false},
        {97, 51, {}, false, false, -1, 2, false, false},  {98, 52, {}, false, false, 2, -1, false, false},
        {0, 70, {1}, false, false, -1, -1, false, false}, {0, 86, {2}, false, false, -1, -1, false, false},
        {0, 90, {3}, false, false, -1, -1, false, false}, {0, 120, {0}, false, false, -1, -1, false, false},
        {0, 140, {}, false, false, -1, -1, true, false},  {0, 142, {}, false, false, -1, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        callees.v0[fn::func_802509B8] = w(c.frame);
        Harness h;
        cue_scene(h);
        // Fills +0x05 and +0x06 together, so a write to one of these neighbouring bytes cannot
        // pass for a write to the other.
        h.rdram.write(BODY + 5, {0xEE, 0xEE});
        step_state(h, 0, c.timer, 9);
        run(h, func_8025CBDC);
        expect_calls(fn::func_802509B8, {{P, 39}});
        EXPECT_EQ(u8(h, flag_0), c.cues.flag_0 < 0 ? 0xEE : c.cues.flag_0);
        expect_calls(fn::func_80257548, c.gesture ? std::vector<std::vector<uint32_t>>{{P}}
                                                  : std::vector<std::vector<uint32_t>>{});
        expect_calls(fn::func_8031EB00, c.sound ? std::vector<std::vector<uint32_t>>{{0x240C8081, PO + 0x54}}
                                                : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(u8(h, BODY + 6), c.body_6 < 0 ? 0xEE : c.body_6);
        EXPECT_EQ(u8(h, BODY + 5), c.body_5 < 0 ? 0xEE : c.body_5);
        // The volume is restored and the new music started on the same frame, timer 140. The index
        // moves on two frames later.
        expect_calls(fn::func_80320EC4, c.music ? std::vector<std::vector<uint32_t>>{{0, 60}}
                                                : std::vector<std::vector<uint32_t>>{});
        expect_calls(fn::func_802492D0, c.music ? std::vector<std::vector<uint32_t>>{{3866}}
                                                : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(index(h), c.next ? 10u : 9u);
    }
}

TEST(Group14_120, TrioOnTheFloor) {
    struct Case {
        uint16_t timer;
        Cues cues;
        int selector_1, selector_2;
        bool next;
    };
    const Case cases[] = {
        {1, {-1, 1, 0, {{5, 30}}, {{0x243DFF81}}}, 0, 2, false},
        {55, {-1, -1, -1, {{6, 40}}, {}}, -1, -1, false},
        {130, {-1, -1, -1, {{7, 50}}, {{0x243EFF81}}}, -1, -1, false},
        {350, {}, -1, -1, true},
        {2, {}, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        // One height for each of the trio, all different, so an object given another one's floor
        // would be noticed.
        callees.floors = {11.0f, 22.0f, 33.0f};
        Harness h;
        cue_scene(h);
        // One word fills both selector_1 and selector_2. cue_scene has set only selector_0 and the
        // two flags.
        h.rdram.write_words(selector_1, {0x0EEE0EEE});
        step_state(h, 0, c.timer, 10);
        run(h, func_8025CD6C);
        expect_calls(fn::func_802509B8, {{P, 194}});
        // All three objects are put on the floor on every frame, whatever the timer, and in the
        // order of the trio.
        ASSERT_EQ(callees.displacement.calls().size(), 3u);
        EXPECT_EQ(callees.displacement.calls()[0].a[0], S0);
        EXPECT_EQ(callees.displacement.calls()[1].a[0], S1);
        EXPECT_EQ(callees.displacement.calls()[2].a[0], S2);
        EXPECT_EQ(h.rdram.f32(S0 + 0xA4), 11.0f);
        EXPECT_EQ(h.rdram.f32(S1 + 0xA4), 22.0f);
        EXPECT_EQ(h.rdram.f32(S2 + 0xA4), 33.0f);
        expect_cues(h, c.cues);
        EXPECT_EQ(s16(h, selector_1), c.selector_1 < 0 ? 0x0EEE : c.selector_1);
        EXPECT_EQ(s16(h, selector_2), c.selector_2 < 0 ? 0x0EEE : c.selector_2);
        EXPECT_EQ(index(h), c.next ? 11u : 10u);
    }
}

TEST(Group14_120, LastLineAndExit) {
    struct Case {
        uint16_t sub, timer;
        uint32_t ended;
        uint32_t want_animation;
        uint16_t want_sub;
        Cues cues;
        bool next;
    };
    // The ended animation matters only in sub-state 0: the third row has it ended in sub-state 1
    // and stays there. The last row returns to 0 because the step itself ends at timer 389.
    const Case cases[] = {
        {0, 10, 0, 35, 0, {}, false},
        {0, 10, 1, 35, 1, {}, false},
        {1, 95, 1, 36, 1, {-1, -1, -1, {{0, 40}}, {{0x243FFF81}}}, false},
        {1, 389, 0, 36, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        callees.v0[fn::func_80250940] = c.ended;
        callees.floors = {-12.5f};
        Harness h;
        cue_scene(h);
        step_state(h, c.sub, c.timer, 11);
        run(h, func_8025CEF0);
        expect_calls(fn::func_802509B8, {{P, c.want_animation}});
        ASSERT_EQ(callees.displacement.calls().size(), 1u);
        // Here the floor is searched ahead of the player's own object and not of one of the trio,
        // and only the object's height is set.
        EXPECT_EQ(callees.displacement.calls()[0].a[0], PO);
        EXPECT_EQ(h.rdram.f32(PO + 0x24), -12.5f);
        EXPECT_EQ(sub_state(h), c.want_sub);
        expect_cues(h, c.cues);
        EXPECT_EQ(index(h), c.next ? 12u : 11u);
    }
    for (uint16_t sub : {0, 1}) {
        Callees callees;
        Harness h;
        scene(h);
        h.rdram.write_words(0x8033671C, {0xCAFE1234});
        // The word is copied bit for bit from 0x8033671C, so an arbitrary pattern works as a
        // value.
        h.rdram.write_words(0x80330F3C, {0x11111111});
        step_state(h, sub, 5, 12);
        run(h, func_8025CFE4);
        expect_calls(fn::func_8024A9CC, sub == 0 ? std::vector<std::vector<uint32_t>>{{P, 24}}
                                                 : std::vector<std::vector<uint32_t>>{});
        EXPECT_EQ(h.rdram.word(0x80330F3C), sub == 0 ? 0xCAFE1234u : 0x11111111u);
        // The first frame raises the sub-state, and that is what keeps the transition and the copy
        // from being repeated while the step goes on being called.
        EXPECT_EQ(sub_state(h), 1u);
    }
}

TEST(Group14_120, ViewShrinksTowardACorner) {
    struct Case {
        const char* name;
        float y;
        uint8_t mode_byte;
        uint16_t sub, timer;
        uint8_t bits;
        bool below;
        int viewport_words; // 0: no viewport
        int16_t sx, sy, tx, ty;
        // Before shrinking, a sub-state below 40 gains 2, so 38 becomes 40, 39 becomes 41 and 40
        // stays. It is a percentage: at 40, the width lost is 640 * 40 / 100 = 256 and the height
        // lost 480 * 40 / 100 = 192.
        uint16_t want_sub;
        // The two top bits of the transition record's byte, shifted left by 8, are added to the
        // object's yaw: 0x5000 + 0x4000 = 0x9000. With 0xC0 the sum is 0x11000, which wraps to
        // 0x1000.
        int16_t want_yaw;
    };
    // +0x76 is 111: below means y < 11.0.
    const Case cases[] = {
        {"below, mode byte 2", 10.5f, 2, 0, 0, 0x00, true, 0, 0, 0, 0, 0, 0, 0x5000},
        {"below, mode byte 3", 10.5f, 3, 0, 5, 0x40, true, 0, 0, 0, 0, 0, 0, static_cast<int16_t>(0x9000)},
        {"level, timer 0", 11.0f, 2, 0, 0, 0x80, false, 0, 0, 0, 0, 0, 0, static_cast<int16_t>(0xD000)},
        {"level, timer 60", 11.0f, 2, 7, 60, 0xC0, false, 0, 0, 0, 0, 0, 7, 0x1000},
        {"shrinks, y negated", 11.0f, 2, 38, 61, 0x10, false, 1, 384, 288, 783, 354, 40, 0x5000},
        {"shrinks, x negated", 11.0f, 2, 40, 70, 0x20, false, 1, 384, 288, 497, 606, 40, 0x5000},
        {"y negated, low bits set", 11.0f, 2, 38, 61, 0x11, false, 1, 384, 288, 783, 354, 40, 0x5000},
        {"x negated, low bits set", 11.0f, 2, 40, 70, 0x2F, false, 1, 384, 288, 497, 606, 40, 0x5000},
        {"early, neither negated", 11.0f, 2, 3, 90, 0x30, false, 1, 608, 456, 657, 495, 5, 0x5000},
        {"at 39, both negated", 11.0f, 2, 39, 91, 0x00, false, 1, 378, 284, 494, 351, 41, 0x5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees callees;
        Harness h;
        scene(h);
        h.rdram.write_f32(P + 0x40, c.y);
        put_s16(h, P + 0x76, 111);
        h.rdram.write(MODE_BYTE, {c.mode_byte});
        // Bits 0x10 and 0x20 choose the direction on x and y: set moves the centre up in value,
        // clear moves it down. The low four bits change nothing, as the rows with 0x11 and 0x2F
        // show.
        h.rdram.write(TR + 2, {c.bits});
        h.rdram.write_f32(PO + 0x20, 1.5f);
        h.rdram.write_f32(PO + 0x24, 2.5f);
        h.rdram.write_f32(PO + 0x28, 3.5f);
        put_s16_rows<3>(h, PO + 0x1A, {{0x0100, 0x5000, 0x0300}});
        h.rdram.write_words(P + 0x08, {0x00000400});
        h.rdram.write_words(0x8032DB40, {0x77777777});
        step_state(h, c.sub, c.timer, 0);
        run(h, func_8025D1D4);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(s16(h, CAM + 0x1E), 13);
        if (c.below) {
            expect_calls(fn::func_80286188, c.mode_byte != 3 ? std::vector<std::vector<uint32_t>>{{MODE_BYTE, 3, 1}}
                                                             : std::vector<std::vector<uint32_t>>{});
            expect_calls(fn::func_802509B8, {{P, 178}});
            // Below the level the copying runs from the object to the player, for position and
            // angles alike. On the level side the player's height is kept, and the object is
            // placed from the player instead.
            EXPECT_EQ(h.rdram.f32(P + 0x3C), 1.5f);
            EXPECT_EQ(h.rdram.f32(P + 0x40), 2.5f);
            EXPECT_EQ(h.rdram.f32(P + 0x44), 3.5f);
            EXPECT_EQ(s16(h, P + 0x2C), 0x0100);
            EXPECT_EQ(s16(h, P + 0x2E), 0x5000);
            EXPECT_EQ(s16(h, P + 0x30), 0x0300);
            EXPECT_EQ(h.rdram.word(P + 0x08), 0x00000420u);
            EXPECT_EQ(count_of(fn::func_802559B0), 0u);
        } else {
            EXPECT_EQ(count_of(fn::func_80286188), 0u);
            expect_calls(fn::func_802509B8, {{P, 194}});
            EXPECT_EQ(h.rdram.f32(P + 0x40), c.y);
            EXPECT_EQ(h.rdram.word(P + 0x08), 0x00000400u);
            // Timer 0 is left out: the object is not yet placed from the player on the first level
            // frame.
            EXPECT_EQ(count_of(fn::func_802559B0), c.timer != 0 ? 1u : 0u);
        }
        if (c.viewport_words) {
            // The scale is what remains, 640 - 256 = 384 and 480 - 192 = 288. The centre moves by
            // 56 percent of the lost width and 66 percent of the lost height, cut to whole
            // numbers: 143 and 126. That gives 783 or 497 for x, and 606 or 354 for y.
            EXPECT_EQ(s16(h, viewport), c.sx);
            EXPECT_EQ(s16(h, viewport + 2), c.sy);
            EXPECT_EQ(s16(h, viewport + 8), c.tx);
            EXPECT_EQ(s16(h, viewport + 10), c.ty);
            expect_calls(fn::func_8027A7D0, {{viewport, 0, 0, 0, 0}});
        } else {
            EXPECT_EQ(count_of(fn::func_8027A7D0), 0u);
        }
        EXPECT_EQ(sub_state(h), c.want_sub);
        // The closing call is made once, on the frame where the timer is exactly 90, while the
        // transition record is stored on every frame from 90 on.
        EXPECT_EQ(count_of(fn::func_802DA844), c.timer == 90 ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(0x8032DB40), c.timer >= 90 ? TR : 0x77777777u);
        EXPECT_EQ(timer(h), c.timer + 1);
        EXPECT_EQ(s16(h, PO + 0x1C), c.want_yaw);
        EXPECT_EQ(count_of(fn::func_8024A9CC), 0u);
    }
    for (uint16_t t : {199, 200}) { // the timer's value before the increment counts
        Callees callees;
        Harness h;
        scene(h);
        // Puts the level far below the player's height, so these two frames take the level branch
        // and the transition is reached.
        put_s16(h, P + 0x76, -1000);
        step_state(h, 40, t, 0);
        run(h, func_8025D1D4);
        expect_calls(fn::func_8024A9CC, t == 200 ? std::vector<std::vector<uint32_t>>{{P, 24}}
                                                 : std::vector<std::vector<uint32_t>>{});
    }
}

TEST(Group14_120, TrioAppearsRoundThePlayer) {
    struct Case {
        uint16_t sub, timer;
        bool spawns, transition;
    };
    const Case cases[] = {{0, 0, true, false}, {1, 5, false, false}, {1, 299, false, false}, {1, 300, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Callees callees;
        Harness h;
        scene(h);
        // child stands in all three places, so the rows that do not spawn can show that the
        // pointers were left alone.
        h.rdram.write_words(trio, {child, child, child});
        put_s16(h, CAM + 0x1E, 4);
        put_s16(h, PO + 0x1C, 0x1000);
        h.rdram.write_f32(PO + 0x20, 100.5f);
        step_state(h, c.sub, c.timer, 0);
        run(h, func_8025D4F0);
        EXPECT_EQ(h.v0(), 0u);
        if (c.spawns) {
            EXPECT_EQ(s16(h, CAM + 0x1E), 12);
            expect_calls(fn::func_8029E9AC, {{O, 0, 222, 0x13000EAC, 60, 906, w(-1180), 0, 0, 0},
                                             {O, 0, 221, 0x13000E88, 180, 906, w(-1170), 0, 0, 0},
                                             {O, 0, 221, 0x13000E88, w(-180), 906, w(-1170), 0, 0, 0}});
            EXPECT_EQ(h.rdram.word(trio), S0);
            EXPECT_EQ(h.rdram.word(trio + 4), S1);
            EXPECT_EQ(h.rdram.word(trio + 8), S2);
            for (uint32_t o : {S0, S1, S2}) EXPECT_EQ(h.rdram.word(o + 0x17C), 255u);
            EXPECT_EQ(s16(h, selector_0), 11);
            EXPECT_EQ(s16(h, selector_1), 6);
            EXPECT_EQ(s16(h, selector_2), 7);
        } else {
            EXPECT_EQ(s16(h, CAM + 0x1E), 4);
            EXPECT_EQ(count_of(fn::func_8029E9AC), 0u);
            EXPECT_EQ(h.rdram.word(trio), child);
        }
        // The first frame raises the sub-state from 0 to 1, which is what limits the spawning and
        // the camera mode to a single frame.
        EXPECT_EQ(sub_state(h), 1u);
        expect_calls(fn::func_802509B8, {{P, 29}});
        expect_calls(fn::func_802559B0, {{P}});
        // Half a turn is added: 0x1000 + 0x8000. Together with the 60 taken off x, it applies to
        // whatever the object holds after the placing call, which is faked and leaves the test's
        // values in place.
        EXPECT_EQ(s16(h, PO + 0x1C), static_cast<int16_t>(0x9000));
        EXPECT_EQ(h.rdram.f32(PO + 0x20), 40.5f);
        EXPECT_EQ(u8(h, BODY + 6), 5);
        EXPECT_EQ(timer(h), c.timer + 1);
        // Timer 300 is compared before the increment, so the row at 299 ends on 300 without a
        // transition.
        expect_calls(fn::func_8024A9CC, c.transition ? std::vector<std::vector<uint32_t>>{{P, 21}}
                                                     : std::vector<std::vector<uint32_t>>{});
    }
}

// What the routines of other groups read of these routines.
TEST(Group14_120, WhatOtherGroupsReadOfTheseRoutines) {
    // The group's common check: v0 = 1 on a kind-35 floor with a 0x20000 action, after
    // func_802521A0 and func_80253178(player, 0x00021312, 0).
    {
        Callees callees;
        // With the callee answering 1, the check's own answer is 1, which tells its caller that
        // the action has changed.
        callees.v0[fn::func_80253178] = 1;
        Harness h;
        scene(h);
        put_s16(h, floor_surface, 35);
        h.rdram.write_words(P + 0x0C, {0x00020001});
        h.args({P}).sets({reg::v0}).call(func_8025D70C);
        EXPECT_EQ(h.v0(), 1u);
        expect_calls(fn::func_80253178, {{P, 0x00021312, 0}});
    }
    // The group-4 step routines: v0 = 0 while the action continues.
    for (velkor_func_t* f : {func_8025B050, func_8025B0A4, func_8025B58C, func_8025BBEC, func_8025D040, func_8025D1D4,
                             func_8025D4F0}) {
        Callees callees;
        Harness h;
        scene(h);
        // Index 99 is beyond the last step of each stepped handler, so those run no step here.
        // What remains is each routine's own result, which must be 0 with no action change.
        step_state(h, 1, 10, 99);
        run(h, f);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(count_of(fn::func_80252CF4) + count_of(fn::func_80253178), 0u);
    }
}
