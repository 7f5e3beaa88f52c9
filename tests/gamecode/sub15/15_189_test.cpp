// Formatted printing, matrix builders, string length and division.
#include "game_test_kit.h"

#include <cmath>
#include <string>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The areas do not overlap, but text starts only 0x100 bytes after format, so a planted format has
// to fit in 256 bytes with its terminator.
constexpr uint32_t buffer = 0x80300000;
constexpr uint32_t format = 0x80301000;
constexpr uint32_t text = 0x80301100;
constexpr uint32_t matrix = 0x80302000;
constexpr uint32_t fixed = 0x80303000;

void plant_text(Harness& h, uint32_t at, const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    h.rdram.write(at, bytes);
}

// Reads up to the first zero byte with no limit, so the text must be terminated. It takes the raw
// memory pointer so that both the fakes and the tests can call it.
std::string read_text(uint8_t* rdram, uint32_t at) {
    std::string s;
    for (uint8_t c; (c = lbu(rdram, at)) != 0; ++at) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// A formatter of %d and %s over the argument words from a3 on, writing into its destination
// a1; a format of "!" fails with -1.
void mini_formatter(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t destination = gpr(ctx, reg::a1);
    const std::string f = read_text(rdram, gpr(ctx, reg::a2));
    // Returns before anything is written, so the destination keeps its old bytes.
    if (f == "!") {
        set_gpr(ctx, reg::v0, 0xFFFFFFFF);
        return;
    }
    uint32_t arg = gpr(ctx, reg::a3);
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size()) {
            const char k = f[++i];
            // Any letter other than d is taken as %s, whose argument word is the address of a
            // text. Each conversion uses one word: for "%s=%d" the first gives "name" and the next
            // gives 42.
            out += k == 'd' ? std::to_string(lw_s(rdram, arg)) : read_text(rdram, lw(rdram, arg));
            arg += 4;
        } else {
            out.push_back(f[i]);
        }
    }
    // No terminator is written here. The zero that ends the text in the printing tests must
    // therefore come from the function under test.
    for (size_t i = 0; i < out.size(); ++i) {
        sb(rdram, destination + static_cast<uint32_t>(i), static_cast<uint8_t>(out[i]));
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(out.size()));
}

void identity(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t m = gpr(ctx, reg::a0);
    EXPECT_EQ(m % 4, 0u);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, hence the test for multiples
    // of 5.
    for (int i = 0; i < 16; ++i) {
        swc1(rdram, m + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    }
}

// Stands in for the fixed-point conversion: copies the f32 matrix so the test can read it.
void copy_matrix(uint8_t* rdram, velkor_context* ctx) {
    // Matrices are read by words: an unaligned one would fault on the console.
    EXPECT_EQ(gpr(ctx, reg::a0) % 4, 0u);
    EXPECT_EQ(gpr(ctx, reg::a1) % 4, 0u);
    // Words are copied unchanged, so after this fake the tests read the destination as f32 values,
    // not as fixed-point ones.
    for (uint32_t i = 0; i < 64; i += 4) {
        sw(rdram, gpr(ctx, reg::a1) + i, lw(rdram, gpr(ctx, reg::a0) + i));
    }
}

// Normalises three separate floats in place through the pointers in a0 to a2. All three are read
// before any is written, and a zero vector would divide by zero, so every axis in the tests has a
// length.
void normalise(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t p[3] = {gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)};
    float v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = lwc1(rdram, p[i]);
    }
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) {
        swc1(rdram, p[i], v[i] / length);
    }
}

} // namespace

TEST(Group15_189, FormattedPrintingTable) {
    struct Case {
        std::string format;
        std::vector<uint32_t> args; // a2, a3, then stack words
        std::string expected;
        int32_t count;
    };
    const Case cases[] = {
        {"plain", {}, "plain", 5},
        {"%d", {0xFFFFFFF9}, "-7", 2},
        {"%d %d %d %d", {1, 22, 333, 4444}, "1 22 333 4444", 13},
        {"%s=%d", {text, 42}, "name=42", 7},
        {"", {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Fake<fn::func_80326260> formatter(mini_formatter);
        Harness h;
        plant_text(h, format, c.format);
        plant_text(h, text, "name");
        // The filler leaves no zero byte in the buffer, so a missing terminator would show up as
        // extra X characters in the text read back.
        h.rdram.write(buffer, std::vector<uint8_t>(32, 'X'));
        // Registers the format does not use get a recognisable filler, which would appear in the
        // output if it were printed by mistake.
        const uint32_t a2 = c.args.size() > 0 ? c.args[0] : 0x5A5A5A5A;
        const uint32_t a3 = c.args.size() > 1 ? c.args[1] : 0x5A5A5A5A;
        // Both remaining words are read together, so a row with more than two arguments must have
        // at least four.
        if (c.args.size() > 2) {
            h.stack_args({c.args[2], c.args[3]});
        }
        h.sets({reg::v0}).args({buffer, format, a2, a3}).call(
            func_803224F0, {{buffer, 32}, {gvda::testing::stack_top, 16}});
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.count);
        EXPECT_EQ(read_text(h.rdram.data(), buffer), c.expected);
        ASSERT_EQ(formatter.calls().size(), 1u);
        EXPECT_EQ(formatter.calls()[0].a[0], 0x8032255Cu);
        EXPECT_EQ(formatter.calls()[0].a[1], buffer);
        EXPECT_EQ(formatter.calls()[0].a[2], format);
        // In the o32 calling convention the caller reserves stack slots for a0 to a3. The slot of
        // a2 is at +8, a3 follows at +12 and the stack words start at +16, so from here the
        // formatter can walk all the arguments as one array.
        EXPECT_EQ(formatter.calls()[0].a[3], gvda::testing::stack_top + 8);
    }
}

TEST(Group15_189, AFailedFormatWritesNoTerminator) {
    Fake<fn::func_80326260> formatter(mini_formatter);
    Harness h;
    plant_text(h, format, "!");
    h.rdram.write(buffer, {'X', 'X'});
    // The formatter's -1 must come back unchanged in v0, and the buffer's first byte must still be
    // the planted X.
    h.sets({reg::v0}).args({buffer, format, 1, 2}).call(func_803224F0, {{gvda::testing::stack_top, 16}});
    EXPECT_EQ(h.v0(), 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.byte(buffer), 'X');
}

// The rotation matrix against a double-precision reference of the same formula.
TEST(Group15_189, RotationAboutAnAxisAgainstAReference) {
    struct Case {
        float angle;
        float x, y, z;
    };
    // The second and third axes are not of unit length, so they depend on the normalising step. An
    // angle of 0 must give the identity.
    const Case cases[] = {{90.0f, 0, 0, 1}, {30.0f, 1, 2, 3}, {-135.0f, 0.5f, -4, 2}, {0.0f, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Fake<fn::func_803296C0> norm(normalise);
        Fake<fn::func_80325480> sine([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sin(get_f32(ctx, 12))); });
        Fake<fn::func_80325310> cosine([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::cos(get_f32(ctx, 12))); });
        Fake<fn::func_80329550> ident(identity);
        Fake<fn::func_80329450> convert(copy_matrix);
        Harness h;
        // This is pi / 180, the factor from degrees to radians. The function reads it here and is
        // expected to leave a copy at 0x803670E0.
        h.rdram.write_f32(0x80338D70, 0.017453292f);
        // z is the fifth argument and so goes on the stack. The angle, x and y travel as raw float
        // bits in a1 to a3.
        h.stack_args({f32_to_bits(c.z)});
        h.args({fixed, f32_to_bits(c.angle), f32_to_bits(c.x), f32_to_bits(c.y)});
        h.call(func_80325874, {{fixed, 64}, {0x803670E0, 4}});
        EXPECT_EQ(h.rdram.f32(0x803670E0), 0.017453292f);
        ASSERT_EQ(sine.calls().size(), 1u);
        EXPECT_FLOAT_EQ(sine.calls()[0].f12, c.angle * 0.017453292f);
        ASSERT_EQ(convert.calls().size(), 1u);
        EXPECT_EQ(convert.calls()[0].a[1], fixed);

        const double length = std::sqrt(double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z);
        const double x = c.x / length, y = c.y / length, z = c.z / length;
        const double a = c.angle * 3.14159265358979 / 180.0, s = std::sin(a), co = std::cos(a), t = 1 - co;
        // For 90 degrees about z, s is 1, co is 0 and t is 1, so the first row is {0, 1, 0, 0} and
        // the second {-1, 0, 0, 0}. The positive sine sits above the diagonal, as suits row
        // vectors.
        const double want[4][4] = {{x * x + (1 - x * x) * co, x * y * t + z * s, x * z * t - y * s, 0},
                                   {x * y * t - z * s, y * y + (1 - y * y) * co, y * z * t + x * s, 0},
                                   {x * z * t + y * s, y * z * t - x * s, z * z + (1 - z * z) * co, 0},
                                   {0, 0, 0, 1}};
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                // The tolerance covers the gap between single and double precision. Exact bits are
                // compared in RotationElementsInTheWrittenGrouping.
                EXPECT_NEAR(h.rdram.f32(fixed + 16 * r + 4 * k), want[r][k], 1e-5) << r << k;
            }
        }
    }
}

// Each element in single precision in the written grouping, on values where a regrouped sum
// or product rounds differently; the angle's sine and cosine come from the fakes.
TEST(Group15_189, RotationElementsInTheWrittenGrouping) {
    Fake<fn::func_803296C0> norm(normalise);
    Fake<fn::func_80325480> sine([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sin(get_f32(ctx, 12))); });
    Fake<fn::func_80325310> cosine([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::cos(get_f32(ctx, 12))); });
    Fake<fn::func_80329550> ident(identity);
    // At 140.7 degrees each off-diagonal product a · b · t rounds apart from a · (b · t).
    for (const float angle : {67.3f, 140.7f}) {
        SCOPED_TRACE(angle);
        Harness h;
        const float factor = 0.017453292f;
        h.rdram.write_f32(0x80338D70, factor);
        h.stack_args({f32_to_bits(-0.9f)});
        h.args({matrix, f32_to_bits(angle), f32_to_bits(1.3f), f32_to_bits(2.7f)});
        // The fakes live outside the loop and their call lists keep growing, so each angle is
        // checked against the sizes noted here.
        const auto sines = sine.calls().size(), cosines = cosine.calls().size();
        // This builder writes f32 values straight to the destination, so no conversion is faked.
        // The twelve bytes from stack_top + 8 are the argument slots of x, y and z.
        h.call(func_803256E0, {{matrix, 64}, {0x803670E0, 4}, {gvda::testing::stack_top + 8, 12}});
        ASSERT_EQ(sine.calls().size(), sines + 1);
        ASSERT_EQ(cosine.calls().size(), cosines + 1);
        const float a = angle * factor;
        EXPECT_EQ(f32_to_bits(sine.calls().back().f12), f32_to_bits(a));
        EXPECT_EQ(f32_to_bits(cosine.calls().back().f12), f32_to_bits(a));
        const float s = std::sin(a), c = std::cos(a), t = 1.0f - c;
        // The sum and the divisions follow the same order as normalise, because a differently
        // rounded axis would break the bit comparison below.
        const float length = std::sqrt(1.3f * 1.3f + 2.7f * 2.7f + -0.9f * -0.9f);
        const float x = 1.3f / length, y = 2.7f / length, z = -0.9f / length;
        // C++ groups x * y * t as (x * y) * t. Do not factor out shared products such as y * t:
        // that can change the last bit and fail the exact comparison.
        const float want[3][3] = {{x * x + (1.0f - x * x) * c, x * y * t + z * s, x * z * t - y * s},
                                  {x * y * t - z * s, y * y + (1.0f - y * y) * c, y * z * t + x * s},
                                  {x * z * t + y * s, y * z * t - x * s, z * z + (1.0f - z * z) * c}};
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(h.rdram.word(matrix + 16 * r + 4 * k), f32_to_bits(want[r][k])) << r << k;
            }
        }
        EXPECT_EQ(h.rdram.f32(matrix + 0x3C), 1.0f);
    }
}

TEST(Group15_189, ScaleAndIdentityMatrices) {
    Fake<fn::func_80329550> ident(identity);
    Fake<fn::func_80329450> convert(copy_matrix);
    Harness h;
    // Old bytes of 0x77 make sure that the zeros checked below were really written.
    h.rdram.write(matrix, std::vector<uint8_t>(64, 0x77));
    h.args({matrix, f32_to_bits(1.0f), f32_to_bits(1.0f), f32_to_bits(1.0f)}).call(func_803258D0, {{matrix, 64}});
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(h.rdram.f32(matrix + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    // The factors land on the diagonal, at byte offsets 0x00, 0x14 and 0x28, and the corner at
    // 0x3C stays 1.
    h.args({fixed, f32_to_bits(2.0f), f32_to_bits(-3.0f), f32_to_bits(0.5f)}).call(func_80325924, {{fixed, 64}});
    EXPECT_EQ(h.rdram.f32(fixed + 0x00), 2.0f);
    EXPECT_EQ(h.rdram.f32(fixed + 0x14), -3.0f);
    EXPECT_EQ(h.rdram.f32(fixed + 0x28), 0.5f);
    EXPECT_EQ(h.rdram.f32(fixed + 0x3C), 1.0f);
    EXPECT_EQ(h.rdram.f32(fixed + 0x04), 0.0f);
    // The area still holds the scale matrix, whose zeros and corner would pass as part of an
    // identity.
    h.rdram.write(fixed, std::vector<uint8_t>(64, 0x77));
    h.args({fixed}).call(func_803295D8, {{fixed, 64}});
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(h.rdram.f32(fixed + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    // One conversion for each of the two calls that write to fixed. The f32 scale matrix is built
    // without one.
    EXPECT_EQ(convert.calls().size(), 2u);
}

TEST(Group15_189, StringLength) {
    for (const std::string& s : std::vector<std::string>{"", "a", "abcdefgh", std::string(300, 'q')}) {
        Harness h;
        // The text starts at an odd address, so the count may not rely on word alignment. The
        // 300-character text needs a length that does not fit in a byte.
        plant_text(h, text + 1, s);
        h.sets({reg::v0}).args({text + 1}).call(func_8032741C);
        EXPECT_EQ(h.v0(), s.size());
    }
}

TEST(Group15_189, ATextWithoutItsEndStopsAtTheSizeOfRDRAM) {
    Harness h;
    // The run has no zero byte and goes on 64 bytes beyond the 0x800000 limit, so it is the limit
    // that ends the count and not the end of the text.
    h.rdram.write(text, std::vector<uint8_t>(0x800000 + 64, 'a'));
    ::testing::internal::CaptureStderr();
    h.sets({reg::v0}).args({text}).call(func_8032741C);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.v0(), 0x800000u);
    EXPECT_NE(report.find("text length"), std::string::npos) << report;
}

TEST(Group15_189, DivisionWithRemainder) {
    struct Case {
        int32_t n, d, q, r;
    };
    // Each row satisfies n = q * d + r. For 7 / -2, C gives -3 remainder 1. A negative quotient
    // with a positive remainder is then adjusted: the quotient goes up by one to -2, and the
    // divisor is subtracted from the remainder, giving 3. For -7 / 2 the remainder is already
    // negative, so -3 and -1 stay.
    const Case cases[] = {{7, -2, -2, 3}, {-7, 2, -3, -1}, {7, 2, 3, 1}, {-7, -2, 3, -1},
                          {6, -2, -3, 0}, {0, 5, 0, 0},    {INT32_MAX, -1, -INT32_MAX, 0},
                          {1, -2, 0, 1}}; // a quotient of 0 is not corrected
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.d));
        constexpr uint32_t record = 0x80304000;
        Harness h;
        h.sets({reg::v0}).args({record, static_cast<uint32_t>(c.n), static_cast<uint32_t>(c.d)});
        h.call(func_8032B160, {{record, 8}});
        // The result is returned through the record in a0, quotient first and remainder at +4, and
        // v0 hands back the record's address.
        EXPECT_EQ(h.v0(), record);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(record)), c.q);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(record + 4)), c.r);
    }
}

TEST(Group15_189, CheckedDivisionBreaks) {
    Harness h;
    // The two addresses tell the checks apart: a zero divisor stops at the first, and 0x80000000 /
    // -1, whose quotient of 2^31 does not fit in 32 signed bits, stops at the second. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_GAME_EXIT((h.args({0x80304000, 5, 0}).call(func_8032B160)), "break at original vram 0x8032B160");
    EXPECT_GAME_EXIT((h.args({0x80304000, 0x80000000, 0xFFFFFFFF}).call(func_8032B160)), "break at original vram 0x8032B178");
}
