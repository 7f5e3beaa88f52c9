// Object script interpreter and random numbers.
#include "game_test_kit.h"
#include "layout_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t object = 0x80340000;
constexpr uint32_t script = 0x80240000;
constexpr uint32_t seed = 0x8038EEE0;
constexpr gvda::testing::Range whole_object{object, 0x260};
constexpr gvda::testing::Range script_pointer{0x80361164, 4};

// Plants the seed before the draw, so each expectation stands alone and does not depend on earlier
// ones. Any routine that draws from the same seed can be passed as f.
uint32_t random_from(Harness& h, uint16_t s, velkor_func_t* f = func_80383BB0) {
    h.rdram.plant_table<uint16_t>(seed, {s});
    h.sets({reg::v0}).call(f, {{seed, 2}});
    return h.v0();
}

// A script of "go on" (opcode 1) and "end the frame" (opcode 2) commands; each advances 4.
struct Commands {
    // Holds the script position at which each command ran, in order.
    std::vector<uint32_t> run;
    // A handler's result steers the interpreter: 0 goes on to the next command, 1 ends the frame.
    // Both fakes capture this, so a Commands object must stay where it was built.
    IndirectFake go_on{0x80391000, [this](uint8_t* rdram, velkor_context* ctx) { step(rdram, ctx, 0); }};
    IndirectFake stop{0x80391100, [this](uint8_t* rdram, velkor_context* ctx) { step(rdram, ctx, 1); }};
    // Optional hook, run inside every command before the position moves; a test uses it to change
    // the object in the middle of a frame.
    std::function<void(uint8_t*)> during;
    // The command itself moves the script position, as the interpreter leaves that to its
    // handlers.
    void step(uint8_t* rdram, velkor_context* ctx, uint32_t result) {
        const uint32_t p = lw(rdram, 0x80361164);
        run.push_back(p);
        if (during) {
            during(rdram);
        }
        sw(rdram, 0x80361164, p + 4);
        set_gpr(ctx, reg::v0, result);
    }
    static void plant(Harness& h, std::initializer_list<uint32_t> words) {
        // The handler table has one word per opcode, so + 4 is the entry of opcode 1 and the next
        // word that of opcode 2. The opcode is the top byte of a command, which is why 0x01ABCDEF
        // runs like 0x01000000.
        h.rdram.write_words(0x8038B9B0 + 4, {0x80391000, 0x80391100});
        h.rdram.write_words(script, words);
    }
};

// Makes object the current one, with its script saved at + 0x1CC and all ones at + 0x1A0, the
// value for an object that is not held.
void plant_object(Harness& h, uint32_t flags) {
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(object + 0x8C, {flags});
    h.rdram.write_words(object + 0x1CC, {script});
    h.rdram.write_words(object + 0x1A0, {0xFFFFFFFF});
}

} // namespace

TEST(Group17_125, RandomValues) {
    Harness h;
    EXPECT_EQ(random_from(h, 0), 0xE074u); // t = 0, u = 0xFF80, then ^ 0x1FF4
    EXPECT_EQ(h.rdram.half(seed), 0xE074u);
    EXPECT_EQ(random_from(h, 0x560A), 0xE074u); // behaves as 0
    EXPECT_EQ(random_from(h, 0x0001), 0x7E81u); // odd t: u = 0xFF01, ^ 0x8180
    // 0xE074 is the result of seed 0, so this is the second value of the sequence that starts
    // there.
    EXPECT_EQ(random_from(h, 0xE074), 0xDA4Au);
    EXPECT_EQ(random_from(h, 0x54AA), 0u); // even t with u = 0xAA55 (unsigned): the seed starts again at 0
    // Turns a draw into a sign. Seed 0 draws 0xE074, which is not below 0x7FFF, so the result is
    // 1; seed 1 draws 0x7E81, which is below, so it is -1.
    EXPECT_EQ(random_from(h, 0, func_80383D1C), 1u);
    EXPECT_EQ(random_from(h, 1, func_80383D1C), 0xFFFFFFFFu);
    // Below 0x7FFF only: 0x7FFE gives -1, 0x7FFF gives +1.
    for (const uint32_t value : {0x7FFEu, 0x7FFFu}) {
        // Faking the generator puts the draw exactly on either side of the limit.
        Fake<fn::func_80383BB0> next([value](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, value); });
        h.sets({reg::v0}).call(func_80383D1C);
        EXPECT_EQ(h.v0(), value < 0x7FFF ? 0xFFFFFFFFu : 1u) << value;
    }
}

TEST(Group17_125, ScriptStartCallStackAndDisplayCopies) {
    gvda::testing::LayoutServices segments;
    Harness h;
    h.rdram.write_words(gvda::testing::segment_table + 4 * 0x13, {0x00240000});
    plant_object(h, 0);
    // A depth of 5 is planted so that the start is seen to empty the call stack.
    h.rdram.write_words(object + 0x1D0, {5});
    // Segment 0x13 starts at 0x00240000, so offset 0x10 resolves to 0x80240010.
    h.args({0x13000010});
    h.call(func_80383B70, {script_pointer, whole_object});
    EXPECT_EQ(h.rdram.word(0x80361164), 0x80240010u);
    EXPECT_EQ(h.rdram.word(object + 0x1D0), 0u);

    for (uint32_t word : {0x11111111u, 0x22222222u}) {
        h.args({word});
        h.call(func_80383DBC, {whole_object});
    }
    // The depth at + 0x1D0 counts words, and entry i is at + 0x1D4 + 4 * i. A pop returns the
    // newest word and lowers the count.
    EXPECT_EQ(h.rdram.word(object + 0x1D0), 2u);
    EXPECT_EQ(h.rdram.word(object + 0x1D4), 0x11111111u);
    h.sets({reg::v0}).call(func_80383DF8, {whole_object});
    EXPECT_EQ(h.v0(), 0x22222222u);
    EXPECT_EQ(h.rdram.word(object + 0x1D0), 1u);

    h.rdram.plant_table<float>(object + 0xA0, {1.5f, 2.0f, -3.0f});
    // This offset is added to y alone on the way to the display position: 2.0 + 0.25 = 2.25.
    h.rdram.write_f32(object + 0xDC, 0.25f);
    // Only the low half of each angle word is copied, so 0x12348000 arrives as 0x8000.
    h.rdram.write_words(object + 0xD0, {0x12348000, 0x00004000, 0xFFFFFFFF});
    h.args({object});
    h.call(func_80383D68, {whole_object});
    EXPECT_EQ(h.rdram.f32(object + 0x20), 1.5f);
    EXPECT_EQ(h.rdram.f32(object + 0x24), 2.25f);
    EXPECT_EQ(h.rdram.f32(object + 0x28), -3.0f);
    EXPECT_EQ(h.rdram.half(object + 0x1A), 0x8000u);
    EXPECT_EQ(h.rdram.half(object + 0x1C), 0x4000u);
    EXPECT_EQ(h.rdram.half(object + 0x1E), 0xFFFFu);
    h.call(func_80385BF0);
}

TEST(Group17_125, AFrameRunsCommandsUntilOneEndsItAndCountsFrames) {
    Commands c;
    Harness h;
    // The third command ends the frame, so the fourth must not run, and the position saved for the
    // next frame is script + 12.
    Commands::plant(h, {0x01000000, 0x01ABCDEF, 0x02000000, 0x01000000});
    plant_object(h, 0);
    h.rdram.write_words(object + 0x14C, {3});
    h.rdram.write_words(object + 0x150, {7, 9});
    // The state at + 0x14C is 3 but the remembered one here is 2. The mismatch clears both
    // counters before the commands run, and the frame is then counted, so + 0x154 ends at 1.
    h.rdram.write_words(object + 0x18C, {2});
    h.call(func_80385C00, {script_pointer, whole_object});
    EXPECT_EQ(c.run, (std::vector<uint32_t>{script, script + 4, script + 8}));
    EXPECT_EQ(h.rdram.word(object + 0x1CC), script + 12);
    EXPECT_EQ(h.rdram.word(object + 0x18C), 3u);
    EXPECT_EQ(h.rdram.word(object + 0x150), 0u);
    EXPECT_EQ(h.rdram.word(object + 0x154), 1u);

    // A command that changes the state: the counters start again at 0 at once.
    c.during = [](uint8_t* rdram) { sw(rdram, object + 0x14C, 4); };
    // Puts the position back on the ending command; from script + 12 the run would go past the
    // planted words.
    h.rdram.write_words(object + 0x1CC, {script + 8});
    h.call(func_80385C00, {script_pointer, whole_object});
    // Here the change happens during the frame, so the reset comes after the counting and leaves
    // 0, not 1.
    EXPECT_EQ(h.rdram.word(object + 0x154), 0u);
    EXPECT_EQ(h.rdram.word(object + 0x18C), 4u);

    // The frame counter saturates.
    c.during = nullptr;
    h.rdram.write_words(object + 0x154, {0x3FFFFFFF});
    h.rdram.write_words(object + 0x1CC, {script + 8});
    h.call(func_80385C00, {script_pointer, whole_object});
    EXPECT_EQ(h.rdram.word(object + 0x154), 0x3FFFFFFFu);
}

// A run that never ends is bad script data: a jump to itself ends the program once it has run
// 65536 times where it stands; two jumps to each other end it after 1048576 commands.
TEST(Group17_125, ARunThatNeverEndsEndsTheProgramNamingIt) {
    // Segment 0x13 starts at the script, so 0x13000000 targets the first command and 0x13000008
    // the third word. The messages are patterns, hence the escaped parentheses. The pair of jumps
    // is reported at 0x80240000 because an even number of commands leads back to the first.
    const struct {
        const char* what;
        std::vector<uint32_t> words;
        const char* message;
    } cases[] = {
        {"a jump to itself", {0x0F000000, 0x13000000},
         "object script: the command at 0x80240000 \\(opcode 0x0F\\) of the run from 0x80240000 has run 65536 times "
         "where it stands"},
        {"two jumps to each other", {0x0F000000, 0x13000008, 0x0F000000, 0x13000000},
         "object script: the run from 0x80240000 has not ended after 1048576 commands \\(opcode 0x0F at "
         "0x80240000\\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GAME_EXIT(
            {
                gvda::testing::LayoutServices segments;
                IndirectFake jump(0x8038438C, func_8038438C);
                Harness h;
                h.rdram.write_words(gvda::testing::segment_table + 4 * 0x13, {0x00240000});
                h.rdram.write_words(0x8038B9B0 + 4 * 0x0F, {0x8038438C});
                h.rdram.plant_table<uint32_t>(script, std::span<const uint32_t>(c.words));
                plant_object(h, 0);
                h.call(func_80385C00, {script_pointer, whole_object});
            },
            c.message);
    }
}

TEST(Group17_125, FlagServicesRunInTheirOrder) {
    Commands c;
    Fake<fn::func_8029E2F8> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 500.0f); });
    Fake<fn::func_8029E694> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1234); });
    Fake<fn::func_8029F8EC> s10;
    Fake<fn::func_802A120C> s02;
    Fake<fn::func_802A12A4> s04;
    Fake<fn::func_802A2A84> s200;
    Fake<fn::func_802A2A18> s800;
    Fake<fn::func_80383D68> s01;
    Fake<fn::func_802A4210> held;
    Harness h;
    Commands::plant(h, {0x02000000});
    // The low half 0x2A5F is 0x2000 + 0x800 + 0x200 + 0x40 + 0x1F. The upper half is all ones and
    // must bring no further calls, since the order below is compared in full.
    plant_object(h, 0xFFFF2A5F);
    h.rdram.write_words(0x80361158, {0x80341000});
    // This word is copied to + 0xD4 without a call, so it cannot show in the log and is checked by
    // value.
    h.rdram.write_words(object + 0xC8, {0x5555});
    h.call(func_80385C00, {script_pointer, whole_object});
    EXPECT_EQ(h.rdram.f32(object + 0x15C), 500.0f);
    EXPECT_EQ(h.rdram.word(object + 0x160), 0x1234u);
    EXPECT_EQ(h.rdram.word(object + 0xD4), 0x5555u);
    // One log shared by the fakes, which gives the order between different functions; each fake's
    // own list could not.
    const auto& log = gvda::testing::call_log();
    std::vector<fn::Id> order;
    for (const auto& call : log) {
        // Entries marked fn::count carry no function id; leaving them out keeps the comparison to
        // the named functions.
        if (call.callee != fn::count) {
            order.push_back(call.callee);
        }
    }
    EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8029E2F8, fn::func_8029E694, fn::func_8029F8EC, fn::func_802A120C,
                                          fn::func_802A12A4, fn::func_802A2A84, fn::func_802A2A18, fn::func_80383D68}));
    EXPECT_EQ(distance.calls()[0].a[0], object);
    EXPECT_EQ(distance.calls()[0].a[1], 0x80341000u);
    EXPECT_EQ(angle.calls()[0].a[0], object);
    EXPECT_EQ(angle.calls()[0].a[1], 0x80341000u);
    EXPECT_EQ(s01.calls()[0].a[0], object);
    EXPECT_TRUE(held.calls().empty());
}

TEST(Group17_125, DistanceHidesAndShowsTheObject) {
    // The distance is fixed at 500, so limit alone decides near or far. Rows start with 0x0000 at
    // + 0x02 and 0x0003 at + 0x74; showing the object sets bit 0 of the first and clears bit 1 of
    // the second.
    struct Case {
        float limit;
        uint32_t flags, collision, state124, holder;
        uint16_t node_flags, active;
        bool holder_called;
    };
    const Case cases[] = {
        {400, 0x40, 0, 0, 0xFFFFFFFF, 0x0000, 0x0003, false}, // 500 > 400: hidden
        {600, 0x40, 0, 0, 0xFFFFFFFF, 0x0001, 0x0001, false}, // within: shown
        {600, 0x40, 0, 1, 0xFFFFFFFF, 0x0000, 0x0003, false}, // within, +0x124 set: unchanged
        {400, 0xC0, 0, 0, 0xFFFFFFFF, 0x0000, 0x0003, false}, // 0x80: unchanged
        {400, 0x40, 0x80250000, 0, 0xFFFFFFFF, 0x0000, 0x0003, false},
        {400, 0x40, 0, 0, 0x80342000, 0x0000, 0x0003, true},  // held
    };
    for (const Case& k : cases) {
        Commands c;
        Fake<fn::func_8029E2F8> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 500.0f); });
        Fake<fn::func_802A4210> held;
        Harness h;
        Commands::plant(h, {0x02000000});
        plant_object(h, k.flags);
        h.rdram.write_words(object + 0x1A0, {k.holder});
        h.rdram.write_f32(object + 0x19C, k.limit);
        h.rdram.write_words(object + 0x218, {k.collision});
        h.rdram.write_words(object + 0x124, {k.state124});
        h.rdram.plant_table<uint16_t>(object + 0x02, {0x0000});
        h.rdram.plant_table<uint16_t>(object + 0x74, {0x0003});
        h.call(func_80385C00, {script_pointer, whole_object});
        EXPECT_EQ(h.rdram.half(object + 0x02), k.node_flags);
        EXPECT_EQ(h.rdram.half(object + 0x74), k.active);
        // The function for held objects runs only when + 0x1A0 differs from all ones.
        EXPECT_EQ(held.calls().size(), k.holder_called ? 1u : 0u);
    }
}
