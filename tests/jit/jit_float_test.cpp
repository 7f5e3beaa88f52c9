// Float operations emitted into tiny functions and checked against plain C++.
#include "jit_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace velkor::jit;
using jit_test::Generated;
using jit_test::in;
using jit_test::out;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// 8-byte slots; a single-precision value uses the first 4 bytes of its slot.
struct Slots {
    std::uint64_t v[4] = {0x5A5A5A5A5A5A5A5Aull, 0x5A5A5A5A5A5A5A5Aull, 0x5A5A5A5A5A5A5A5Aull,
                          0x5A5A5A5A5A5A5A5Aull};
    template <typename T>
    void set(int i, T x) { std::memcpy(&v[i], &x, sizeof x); }
    template <typename T>
    T get(int i) const { T x; std::memcpy(&x, &v[i], sizeof x); return x; }
    std::uint32_t high(int i) const { return static_cast<std::uint32_t>(v[i] >> 32); }
};

template <typename T>
bool same(T a, T b) {  // bitwise, so NaN and -0.0 compare as they are
    return std::memcmp(&a, &b, sizeof a) == 0;
}

enum class FForm { Memory, ResultInFR0, FR0IsSecond, FR0IsFirst };

template <typename T>
T run_fop2(Op op, FForm form, T a, T b) {
    Slots input, output;
    input.set(0, a);
    input.set(1, b);
    Generated g([&](Compiler& c) {
        switch (form) {
        case FForm::Memory: c.emit_fop2(op, out(0), in(0), in(1)); return;
        case FForm::ResultInFR0: c.emit_fop2(op, freg(FR0), in(0), in(1)); break;
        case FForm::FR0IsSecond:
            c.emit_fop1(sizeof(T) == 4 ? MOV_F32 : MOV_F64, freg(FR0), in(1));
            c.emit_fop2(op, freg(FR0), in(0), freg(FR0));
            break;
        case FForm::FR0IsFirst:
            c.emit_fop1(sizeof(T) == 4 ? MOV_F32 : MOV_F64, freg(FR0), in(0));
            c.emit_fop2(op, out(0), freg(FR0), in(1));
            return;
        }
        c.emit_fop1(sizeof(T) == 4 ? MOV_F32 : MOV_F64, out(0), freg(FR0));
    });
    g(&input, &output);
    if (sizeof(T) == 4) {
        EXPECT_EQ(output.high(0), 0x5A5A5A5Au) << "a single store wrote 8 bytes";
    }
    return output.get<T>(0);
}

const FForm kFForms[] = {FForm::Memory, FForm::ResultInFR0, FForm::FR0IsSecond, FForm::FR0IsFirst};
const double kValues[] = {1.5, -2.25, 0.0, -0.0, 1e300, 3.0, kInf};

}  // namespace

TEST(JitFloat, ArithmeticMatchesReferenceInBothPrecisions) {
    for (FForm form : kFForms)
        for (double a : kValues)
            for (double b : kValues) {
                EXPECT_TRUE(same(run_fop2(ADD_F64, form, a, b), a + b)) << a << "+" << b;
                EXPECT_TRUE(same(run_fop2(SUB_F64, form, a, b), a - b)) << a << "-" << b;
                EXPECT_TRUE(same(run_fop2(MUL_F64, form, a, b), a * b)) << a << "*" << b;
                EXPECT_TRUE(same(run_fop2(DIV_F64, form, a, b), a / b)) << a << "/" << b;
                float fa = static_cast<float>(a), fb = static_cast<float>(b);
                EXPECT_TRUE(same(run_fop2(ADD_F32, form, fa, fb), fa + fb)) << fa << "+" << fb;
                EXPECT_TRUE(same(run_fop2(SUB_F32, form, fa, fb), fa - fb)) << fa << "-" << fb;
                EXPECT_TRUE(same(run_fop2(MUL_F32, form, fa, fb), fa * fb)) << fa << "*" << fb;
                EXPECT_TRUE(same(run_fop2(DIV_F32, form, fa, fb), fa / fb)) << fa << "/" << fb;
            }
}

TEST(JitFloat, NegateAndAbsoluteValueTouchOnlyTheSignBit) {
    const double values[] = {1.5, -1.5, 0.0, -0.0, kInf, -kNaN, kNaN};
    for (double v : values) {
        float f = static_cast<float>(v);
        Slots input, output;
        input.set(0, v);
        input.set(1, f);
        Generated g([&](Compiler& c) {
            c.emit_fop1(NEG_F64, out(0), in(0));          // memory to memory
            c.emit_fop1(ABS_F64, freg(FR0), in(0));       // memory to FR0
            c.emit_fop1(MOV_F64, out(1), freg(FR0));
            c.emit_fop1(MOV_F32, freg(FR0), in(1));
            c.emit_fop1(NEG_F32, freg(FR0), freg(FR0));   // in FR0
            c.emit_fop1(MOV_F32, out(2), freg(FR0));
            c.emit_fop1(ABS_F32, out(3), in(1));
        });
        g(&input, &output);
        EXPECT_TRUE(same(output.get<double>(0), -v)) << v;
        EXPECT_TRUE(same(output.get<double>(1), std::fabs(v))) << v;
        EXPECT_TRUE(same(output.get<float>(2), -f)) << f;
        EXPECT_TRUE(same(output.get<float>(3), std::fabs(f))) << f;
        EXPECT_EQ(output.high(2), 0x5A5A5A5Au);
        EXPECT_EQ(output.high(3), 0x5A5A5A5Au);
    }
}

TEST(JitFloat, ConversionsToIntegersTruncateTowardZero) {
    const double values[] = {2.7, -2.7, 0.5, -0.5, 3e9, -3e9, 123456789.9};
    for (double v : values) {
        float f = static_cast<float>(v);
        Slots input, output;
        input.set(0, v);
        input.set(1, f);
        Generated g([&](Compiler& c) {
            c.emit_fop1(CONV_SW_FROM_F64, out(0), in(0));
            c.emit_fop1(MOV_F32, freg(FR0), in(1));
            c.emit_fop1(CONV_SW_FROM_F32, reg(R2), freg(FR0));
            c.emit_op1(MOV, out(1), reg(R2));
            c.emit_fop1(CONV_S32_FROM_F64, out(2), in(0));  // a 32-bit result stores 4 bytes
            c.emit_fop1(CONV_S32_FROM_F32, reg(S3), in(1));
            c.emit_op1(MOV_S32, out(3), reg(S3));
        });
        g(&input, &output);
        EXPECT_EQ(output.get<std::int64_t>(0), static_cast<std::int64_t>(v)) << v;
        EXPECT_EQ(output.get<std::int64_t>(1), static_cast<std::int64_t>(f)) << f;
        if (std::fabs(v) < 2147483648.0) {
            EXPECT_EQ(output.get<std::int32_t>(2), static_cast<std::int32_t>(v)) << v;
            EXPECT_EQ(output.get<std::int32_t>(3), static_cast<std::int32_t>(f)) << f;
        }
        EXPECT_EQ(output.high(2), 0x5A5A5A5Au) << v;
    }
}

TEST(JitFloat, ConversionsBetweenPrecisionsAndFromIntegers) {
    const std::int64_t ints[] = {0, 7, -7, 0x7FFFFFFF, static_cast<std::int64_t>(0x1FFFFFFFFull), INT64_MIN,
                                 (1LL << 53) + 1};
    for (std::int64_t n : ints) {
        Slots input, output;
        input.set(0, n);
        Generated g([&](Compiler& c) {
            c.emit_fop1(CONV_F64_FROM_SW, out(0), in(0));
            c.emit_fop1(CONV_F64_FROM_S32, out(1), in(0));  // the low word
            c.emit_op1(MOV, reg(R1), in(0));
            c.emit_fop1(CONV_F32_FROM_SW, freg(FR0), reg(R1));
            c.emit_fop1(MOV_F32, out(2), freg(FR0));
            c.emit_fop1(CONV_F32_FROM_S32, out(3), imm(n));
        });
        g(&input, &output);
        EXPECT_EQ(output.get<double>(0), static_cast<double>(n)) << n;
        EXPECT_EQ(output.get<double>(1), static_cast<double>(static_cast<std::int32_t>(n))) << n;
        EXPECT_EQ(output.get<float>(2), static_cast<float>(n)) << n;
        EXPECT_EQ(output.get<float>(3), static_cast<float>(static_cast<std::int32_t>(n))) << n;
    }
    for (double d : {0.1, -1e300, 1e-300, 16777217.0}) {
        Slots input, output;
        input.set(0, d);
        input.set(1, static_cast<float>(d));
        Generated g([&](Compiler& c) {
            c.emit_fop1(CONV_F32_FROM_F64, out(0), in(0));
            c.emit_fop1(CONV_F64_FROM_F32, freg(FR0), in(1));
            c.emit_fop1(MOV_F64, out(1), freg(FR0));
            c.emit_fop1(CONV_F64_FROM_F32, out(2), in(1));
        });
        g(&input, &output);
        EXPECT_TRUE(same(output.get<double>(2), static_cast<double>(static_cast<float>(d)))) << d;
        EXPECT_TRUE(same(output.get<float>(0), static_cast<float>(d))) << d;
        EXPECT_EQ(output.high(0), 0x5A5A5A5Au);
        EXPECT_TRUE(same(output.get<double>(1), static_cast<double>(static_cast<float>(d)))) << d;
    }
}

TEST(JitFloat, OrderedComparesAreFalseOnNaN) {
    struct Pair {
        double a, b;
    };
    const Pair pairs[] = {{1, 2}, {2, 1}, {2, 2}, {kNaN, 1}, {1, kNaN}, {kNaN, kNaN}, {-0.0, 0.0}, {kInf, kInf}};
    const Cond conds[] = {F_EQUAL, F_LESS, F_LESS_EQUAL};
    for (const Pair& p : pairs)
        for (Cond cond : conds)
            for (bool single : {false, true}) {
                Slots input, output;
                if (single) {
                    input.set(0, static_cast<float>(p.a));
                    input.set(1, static_cast<float>(p.b));
                } else {
                    input.set(0, p.a);
                    input.set(1, p.b);
                }
                const Op cmp = (single ? CMP_F32 : CMP_F64) | set_flag(cond);
                Generated g([&](Compiler& c) {
                    c.emit_fop1(cmp, in(0), in(1));
                    c.emit_op_flags(MOV, out(0), cond);
                    c.emit_fop1(single ? MOV_F32 : MOV_F64, freg(FR0), in(0));
                    c.emit_fop1(cmp, freg(FR0), in(1));
                    c.emit_op_flags(MOV, reg(R0), cond);
                    c.emit_op1(MOV, out(1), reg(R0));
                    c.emit_fop1(single ? MOV_F32 : MOV_F64, freg(FR0), in(1));
                    c.emit_fop1(cmp, in(0), freg(FR0));
                    c.emit_op_flags(MOV32, out(2), cond);
                });
                g(&input, &output);
                const bool expected = cond == F_EQUAL ? p.a == p.b : cond == F_LESS ? p.a < p.b : p.a <= p.b;
                EXPECT_EQ(output.get<std::int64_t>(0), expected) << p.a << " " << p.b << " cond " << cond;
                EXPECT_EQ(output.get<std::int64_t>(1), expected) << p.a << " " << p.b << " cond " << cond;
                EXPECT_EQ(output.get<std::int32_t>(2), expected) << p.a << " " << p.b << " cond " << cond;
                EXPECT_EQ(output.high(2), 0x5A5A5A5Au);
            }
}
