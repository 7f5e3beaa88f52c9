// Object script commands: object fields.
#include "game_test_kit.h"
#include "layout_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t object = 0x80340000;
constexpr uint32_t parent = 0x80342000;
constexpr uint32_t script = 0x80240000;
constexpr uint32_t seed = 0x8038EEE0;
// A range is an address and a length in bytes, and a call lists the ranges the routine may change.
// This one is the word that holds P, the script position.
constexpr gvda::testing::Range script_pointer{0x80361164, 4};
constexpr gvda::testing::Range whole_object{object, 0x260};

uint32_t bits(float f) { return f32_to_bits(f); }
// Variables are consecutive words from offset 0x88, so V[5] is at object + 0x9C. The second byte
// of a command word gives the index: 0x0105FFFE addresses V[5] and carries 0xFFFE, read as -2
// where the constant is signed.
uint32_t var(uint32_t i) { return object + 0x88 + 4 * i; }

// The current object runs `words` from `script`; random floats come from `randoms` in turn.
struct Script {
    Harness h;
    std::vector<float> randoms;
    size_t drawn = 0;
    // Returns the planted floats in f0, in the order of `randoms`; once they run out it gives 0.0,
    // so a test that plants none still gets a fixed result. The list is read at the call, so it
    // can be filled after construction.
    Fake<fn::func_80383CB4> random{[this](uint8_t*, velkor_context* ctx) {
        set_f32(ctx, 0, drawn < randoms.size() ? randoms[drawn++] : 0.0f);
    }};
    explicit Script(std::initializer_list<uint32_t> words) {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361164, {script});
        h.rdram.write_words(script, words);
    }
    // Runs a handler: v0 = 0, and P moved by `advance`; it may change the object, its parent
    // and the random seed.
    void run(velkor_func_t* handler, uint32_t advance) {
        // P is set back to the first word before every run, so one Script can serve several
        // handlers in turn, as FixedFieldSetters does. Object fields carry over from run to run.
        h.rdram.write_words(0x80361164, {script});
        h.sets({reg::v0}).call(handler, {script_pointer, whole_object, {parent, 0x260}, {seed, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.word(0x80361164), script + advance);
    }
};

} // namespace

TEST(Group17_127, VariableArithmetic) {
    struct Case {
        const char* what;
        velkor_func_t* handler;
        std::initializer_list<uint32_t> words;
        uint32_t before; // V[5]
        float random;
        uint16_t seed_value;
        uint32_t after;
        uint32_t advance;
    };
    // The rows fix how halfwords are widened. Constants are signed: 0xFFFD is -3, and -3 +
    // trunc(10 * 0.75) = -3 + 7 = 4. Truncation goes toward zero: 0xFFF6 is -10, and -7.5 becomes
    // -7, 0xFFFFFFF9. The OR mask is not sign-extended, or 0x8100 would turn the upper half 0xABCD
    // into 0xFFFF. Integer random values are shifted first: 0xE074 >> 8 = 0xE0, and 0xE0 - 1 +
    // 0x10 = 0xEF. The set rows start from 7 to show that the old value plays no part.
    const Case cases[] = {
        {"set f32 k", func_803846D0, {0x0105FFFE}, 7, 0, 0, bits(-2.0f), 4},
        {"set s32 k", func_8038475C, {0x0105FFFE}, 7, 0, 0, 0xFFFFFFFE, 4},
        {"set lo(w1)", func_803847D4, {0x01050000, 0x1234FF00}, 7, 0, 0, 0xFFFFFF00, 8},
        {"k + hi * random f32", func_80384854, {0x0105000A, 0x00140000}, 7, 0.5f, 0, bits(20.0f), 8},
        {"k + trunc(hi * random)", func_80384928, {0x0105FFFD, 0x000A0000}, 7, 0.75f, 0, 4, 8},
        {"trunc toward zero", func_80384928, {0x01050000, 0xFFF60000}, 7, 0.75f, 0, 0xFFFFFFF9, 8},
        // From seed 0 the random value is 0xE074.
        {"k + random >> 4", func_803849F8, {0x01050001, 0x00040000}, 7, 0, 0, 0xE08, 8},
        {"shift 16 adds 0", func_803849F8, {0x01050001, 0x00100000}, 7, 0, 0, 1, 8},
        {"shift taken mod 32", func_803849F8, {0x01050001, 0x00240000}, 7, 0, 0, 0xE08, 8},
        {"k + V + hi * random f32", func_80384AB4, {0x01050002, 0x00040000}, bits(1.5f), 0.25f, 0, bits(4.5f), 8},
        // k + V rounds first: 1 + 2^24 is 2^24, and + 1 leaves it; (k + 1) + V gives 2^24 + 2.
        {"k + V first, then the random part", func_80384AB4, {0x01050001, 0x00040000}, bits(16777216.0f), 0.25f, 0,
         bits(16777216.0f), 8},
        {"random >> 8 + k + V", func_80384B90, {0x0105FFFF, 0x00080000}, 0x10, 0, 0, 0xEF, 8},
        {"V += (f32) k", func_80384C5C, {0x0105FFFE}, bits(1.5f), 0, 0, bits(-0.5f), 4},
        {"V += k", func_80384CF0, {0x0105FFF9}, 5, 0, 0, 0xFFFFFFFE, 4},
        {"float read as s32", func_80384CF0, {0x01050001}, bits(1.0f), 0, 0, 0x3F800001, 4},
        {"V |= m", func_80384D70, {0x01058100}, 0xABCD0001, 0, 0, 0xABCD8101, 4},
        {"V &= ~m clears the upper half", func_80384E04, {0x01050001}, 0xFFFF0003, 0, 0, 0x00000002, 4},
        {"V = w1", func_80384E9C, {0x01050000, 0xDEADBEEF}, 7, 0, 0, 0xDEADBEEF, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s(c.words);
        s.randoms = {c.random};
        s.h.rdram.plant_table<uint16_t>(seed, {c.seed_value});
        s.h.rdram.write_words(var(5), {c.before});
        // whole_object lets the handler write anywhere in the object, so a wrong index would pass
        // the range check. The patterns in V[4] and V[6] catch a store one word off.
        s.h.rdram.write_words(var(4), {0x44444444});
        s.h.rdram.write_words(var(6), {0x66666666});
        s.run(c.handler, c.advance);
        EXPECT_EQ(s.h.rdram.word(var(5)), c.after);
        EXPECT_EQ(s.h.rdram.word(var(4)), 0x44444444u);
        EXPECT_EQ(s.h.rdram.word(var(6)), 0x66666666u);
    }
}

TEST(Group17_127, ThreeVariableSums) {
    // The last three bytes are indices, target first: V[2] = V[3] + V[4], here 1.25 + -4.0 =
    // -2.75.
    Script f({0x01020304});
    f.h.rdram.write_words(var(3), {bits(1.25f)});
    f.h.rdram.write_words(var(4), {bits(-4.0f)});
    f.run(func_80385114, 4);
    EXPECT_EQ(f.h.rdram.f32(var(2)), -2.75f);

    Script i({0x01070304});
    i.h.rdram.write_words(var(3), {0x7FFFFFFF});
    i.h.rdram.write_words(var(4), {2});
    i.run(func_803851D0, 4);
    EXPECT_EQ(i.h.rdram.word(var(7)), 0x80000001u); // wraps without a trap
}

TEST(Group17_127, FixedFieldSetters) {
    // The halfwords are signed numbers: 0x0030 is 48, 0xFFF0 is -16, 0xFF9C is -100, 0x0032 is 50,
    // 0x00C8 is 200 and 0x0019 is 25. The handlers below reread the same words, some as whole
    // units and some as hundredths.
    Script s({0x01000000, 0x0030FFF0, 0xFF9C0032, 0x00C80019, 0x12345678});
    s.run(func_8038528C, 8);
    EXPECT_EQ(s.h.rdram.f32(object + 0x1F8), 48.0f);
    EXPECT_EQ(s.h.rdram.f32(object + 0x1FC), -16.0f);
    s.run(func_8038531C, 8);
    EXPECT_EQ(s.h.rdram.f32(object + 0x200), 48.0f);
    EXPECT_EQ(s.h.rdram.f32(object + 0x204), -16.0f);
    s.run(func_803853AC, 12);
    EXPECT_EQ(s.h.rdram.f32(object + 0x208), -100.0f);

    // The first halfword is taken as it is, 48.0; the other five are divided by 100, giving -0.16,
    // -1.0, 0.5, 2.0 and 0.25. The command is 20 bytes long, so P also passes the last word, on
    // which no check here depends.
    s.run(func_8038586C, 20);
    EXPECT_EQ(s.h.rdram.f32(object + 0x128), 48.0f);
    EXPECT_EQ(s.h.rdram.f32(object + 0xE4), -0.16f);
    EXPECT_EQ(s.h.rdram.f32(object + 0x158), -1.0f);
    EXPECT_EQ(s.h.rdram.f32(object + 0x12C), 0.5f);
    EXPECT_EQ(s.h.rdram.f32(object + 0x170), 2.0f);
    EXPECT_EQ(s.h.rdram.f32(object + 0x174), 0.25f);

    s.run(func_8038575C, 8);
    EXPECT_EQ(s.h.rdram.word(object + 0x130), 0x0030FFF0u);
    s.run(func_803857A0, 8);
    EXPECT_EQ(s.h.rdram.word(object + 0x190), 0x0030FFF0u);

    s.h.rdram.write_words(object + 0xA0, {bits(1.0f), bits(-2.0f), bits(3.0f)});
    s.run(func_80385700, 4);
    EXPECT_EQ(s.h.rdram.read(object + 0x164, 12), s.h.rdram.read(object + 0xA0, 12));
}

TEST(Group17_127, CommandsThatOnlyAdvance) {
    for (velkor_func_t* handler : {func_8038503C, func_80385084, func_803850CC, func_8038546C}) {
        Script s({0x01051234});
        // Called directly instead of through run, which would also permit changes to the object,
        // its parent and the seed.
        s.h.call(handler, {script_pointer}); // nothing but P changes
        EXPECT_EQ(s.h.rdram.word(0x80361164), script + 4);
        EXPECT_EQ(s.h.v0(), 0u);
    }
}

TEST(Group17_127, ParentVariableAndCollisionData) {
    // Index 3 with mask 0xF0: the bits are cleared in the parent's V[3], 0x123456FF becoming
    // 0x1234560F. The parent is found through the word at object + 0x68, and the object's own V[3]
    // has to stay 0.
    Script s({0x01030000, 0x000000F0});
    s.h.rdram.write_words(object + 0x68, {parent});
    s.h.rdram.write_words(parent + 0x88 + 12, {0x123456FF});
    s.run(func_80385A60, 8);
    EXPECT_EQ(s.h.rdram.word(parent + 0x88 + 12), 0x1234560Fu);
    EXPECT_EQ(s.h.rdram.word(var(3)), 0u);

    gvda::testing::LayoutServices segments;
    Script c({0x01000000, 0x07000200});
    // The top byte of 0x07000200 selects entry 7 of the segment table and the rest is an offset:
    // 0x00250000 + 0x200, moved to the 0x80000000 range, is 0x80250200.
    c.h.rdram.write_words(gvda::testing::segment_table + 4 * 7, {0x00250000});
    c.run(func_803856A0, 8);
    EXPECT_EQ(c.h.rdram.word(object + 0x218), 0x80250200u);
}

TEST(Group17_127, CommandsThatCallServices) {
    {
        Fake<fn::func_8037C658> animate;
        Script s({0x01020000});
        // The list address is passed on in segmented form: index 2 adds 8 bytes, so 0x05001000
        // becomes 0x05001008, with no translation before the call.
        s.h.rdram.write_words(object + 0x120, {0x05001000});
        s.run(func_80384F08, 4);
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(animate.calls()[0].a[0], object);
        EXPECT_EQ(animate.calls()[0].a[1], 0x05001008u);
    }
    {
        // The floor query stands on a point 200 above the object; no floor gives its constant.
        Fake<fn::func_80381794> floor([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -11000.0f); });
        Script s({0x01000000});
        s.h.rdram.write_words(object + 0xA0, {bits(5.0f), bits(-50.0f), bits(7.0f)});
        s.h.rdram.write_words(object + 0xEC, {0x81});
        s.run(func_80384F8C, 4);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 5.0f);
        EXPECT_EQ(floor.calls()[0].f14, 150.0f);
        EXPECT_EQ(floor.calls()[0].a[2], bits(7.0f));
        EXPECT_EQ(s.h.rdram.f32(object + 0xA4), -11000.0f);
        EXPECT_EQ(s.h.rdram.word(object + 0xEC), 0x83u);
    }
    {
        Fake<fn::func_8029F430> scale;
        Script s({0x01000096});
        s.run(func_803857E4, 4);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 1.5f);
    }
    {
        Fake<fn::func_8029EB04> apply;
        Script s({0x01000000, 0x80330010});
        s.run(func_80385AF0, 8);
        ASSERT_EQ(apply.calls().size(), 1u);
        EXPECT_EQ(apply.calls()[0].a[0], object);
        EXPECT_EQ(apply.calls()[0].a[1], 0x80330010u);
    }
}

TEST(Group17_127, BehaviourDependentSetUp) {
    struct Case {
        uint32_t behaviour;
        size_t room_lookups;
        bool value_150;
    };
    for (const Case& c : {Case{0x13004FD4, 1, false}, Case{0x13005024, 1, false}, Case{0x130032E0, 0, true},
                          Case{0x13000000, 0, false}}) {
        Fake<fn::func_802A14FC> runs([&c](uint8_t*, velkor_context* ctx) {
            // Answers yes for one address per row, so the row decides which branch runs; the last
            // row's address matches none of the three queries.
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == c.behaviour ? 1 : 0);
        });
        Fake<fn::func_802A4120> room;
        Script s({0x01000000});
        s.h.rdram.write_words(object + 0x194, {bits(3.0f)});
        s.run(func_803854CC, 4);
        // The three queries are made in a fixed order and none is skipped, even when the first has
        // already matched.
        ASSERT_EQ(runs.calls().size(), 3u);
        EXPECT_EQ(runs.calls()[0].a[0], 0x13004FD4u);
        EXPECT_EQ(runs.calls()[1].a[0], 0x13005024u);
        EXPECT_EQ(runs.calls()[2].a[0], 0x130032E0u);
        EXPECT_EQ(room.calls().size(), c.room_lookups);
        EXPECT_EQ(s.h.rdram.f32(object + 0x194), c.value_150 ? 150.0f : 3.0f);
    }
}

TEST(Group17_127, CountEveryNthFrame) {
    struct Case {
        uint32_t frame;
        uint16_t n;
        uint32_t after;
    };
    // The remainder is unsigned: n = -1 divides by 0xFFFFFFFF.
    for (const Case& c : {Case{30, 10, 8}, Case{31, 10, 7}, Case{0, 3, 8}, Case{30, 0xFFFF, 7}, Case{0xFFFFFFFF, 0xFFFF, 8}}) {
        // n sits in the low half of the command and is widened signed, so 0xFFFF divides as
        // 0xFFFFFFFF: 30 leaves 30 and V[5] stays 7, while frame 0xFFFFFFFF leaves 0 and V[5]
        // becomes 8. Frame 0 counts too, as 0 % 3 is 0.
        Script s({0x01050000u | c.n});
        s.h.rdram.write_words(0x8032D5D4, {c.frame});
        s.h.rdram.write_words(var(5), {7});
        s.run(func_80385B4C, 4);
        EXPECT_EQ(s.h.rdram.word(var(5)), c.after) << c.frame << " " << c.n;
    }
    // n = 0 ends in the divide trap rather than a skipped count, which is why this case stays
    // outside the loop and does not use run.
    Script s({0x01050000});
    EXPECT_GAME_EXIT(s.h.call(func_80385B4C, {script_pointer, whole_object}), "Encountered break at original vram 0x80385B98");
}

TEST(Group17_127, RandomPickFromTheFollowingValues) {
    struct Case {
        int32_t n;
        float random;
        uint32_t picked;
    };
    // The entries of the words after the command, hi then lo: 10, 20, 30, -40, 50, 60, ..., 150,
    // 150, 170 (entry 16).
    const Case cases[] = {
        {3, 0.0f, 10}, {3, 0.7f, 30}, {4, 0.99f, 0xFFFFFFD8}, {5, 0.9f, 50},
        {20, 0.8f, 170},   // entry 16: hi of the ninth word, the last that fits
        {40, 0.5f, 0},     // entry 20 lies past the local list
    };
    // The index is n * random, truncated: 4 * 0.99 = 3.96 picks entry 3, -40. With n = 40 and 0.5
    // the index is 20; in the script that halfword would be 0x1234, so the expected 0 shows the
    // pick comes from the local list.
    for (const Case& c : cases) {
        Script s({0x01050000, 0x000A0014, 0x001EFFD8, 0x0032003C, 0x00460050, 0x005A0064, 0x006E0078,
                  0x00820082, 0x00960096, 0x00AA00AA, 0x12345678, 0x12345678, 0x12345678});
        s.randoms = {c.random};
        s.h.rdram.write_words(var(5), {7});
        s.h.args({static_cast<uint32_t>(c.n)}).call(func_8038556C, {whole_object});
        EXPECT_EQ(s.h.rdram.word(var(5)), c.picked) << c.n << " " << c.random;
        EXPECT_EQ(s.h.rdram.word(0x80361164), script); // P stays
    }
}

TEST(Group17_127, InterpreterRunsFieldCommandsFromAPlantedTable) {
    // The game's function lookup, reduced to the four handlers of the table.
    using gvda::testing::IndirectFake;
    IndirectFake set_f32_k(0x803846D0, [](uint8_t* rdram, velkor_context* ctx) { func_803846D0(rdram, ctx); });
    IndirectFake random_add(0x803849F8, [](uint8_t* rdram, velkor_context* ctx) { func_803849F8(rdram, ctx); });
    IndirectFake add_k(0x80384CF0, [](uint8_t* rdram, velkor_context* ctx) { func_80384CF0(rdram, ctx); });
    IndirectFake stop(0x80384188, [](uint8_t* rdram, velkor_context* ctx) { func_80384188(rdram, ctx); });
    Harness h;
    // Opcodes 1-4: set f32, random add, add s32, end the frame.
    h.rdram.write_words(0x8038B9B0 + 4, {0x803846D0, 0x803849F8, 0x80384CF0, 0x80384188});
    // The top byte picks the handler. The random add takes two words, so the commands start at
    // byte offsets 0, 4, 12 and 16, and the run ends on the stop command at 16.
    h.rdram.write_words(script, {0x01050003, 0x02060002, 0x00080000, 0x03070005, 0x04000000});
    h.rdram.write_words(0x80361160, {object});
    h.rdram.write_words(object + 0x1CC, {script});
    h.rdram.write_words(object + 0x1A0, {0xFFFFFFFF});
    h.rdram.write_words(var(7), {10});
    h.rdram.plant_table<uint16_t>(seed, {0});
    h.call(func_80385C00, {script_pointer, whole_object, {seed, 2}});
    EXPECT_EQ(h.rdram.f32(var(5)), 3.0f);
    EXPECT_EQ(h.rdram.word(var(6)), 2u + (0xE074u >> 8));
    EXPECT_EQ(h.rdram.word(var(7)), 15u);
    EXPECT_EQ(h.rdram.word(object + 0x1CC), script + 16); // stays on the stop command
    EXPECT_EQ(h.rdram.half(seed), 0xE074u);
}
