// Integer operations emitted into tiny functions and checked against plain C++.
#include "jit_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

using namespace velkor::jit;
using jit_test::Generated;
using jit_test::in;
using jit_test::out;

namespace {

struct Pair {
    std::int64_t a, b;
};

const std::vector<Pair> kPairs = {
    {0, 0},
    {1, 1},
    {-1, 1},
    {0x7FFFFFFF, 1},
    {0x80000000LL, -1},
    {static_cast<std::int64_t>(0xFFFFFFFF80000000ull), 0x7FFFFFFF},
    {0x123456789ABCDEF0LL, 33},
    {-0x123456789ABCDEFLL, 65},
    {0xFFFFFFFFLL, static_cast<std::int64_t>(0xFFFFFFFF00000000ull)},
    {5, 63},
    {-5, 32},
    {INT64_MIN, INT64_MAX},
    // The edges of a sign-extended 32-bit immediate: INT32_MIN fits, 2^31 does not.
    {3, INT32_MIN},
    {-3, 0x80000000LL},
};

std::int64_t sext32(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// Reference of a two-operand operation; 32-bit results come back sign-extended.
std::int64_t reference(Op op, std::int64_t a, std::int64_t b) {
    const bool is32 = (op & OP32) != 0;
    const std::uint64_t ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    if (is32) {
        const std::uint32_t x = static_cast<std::uint32_t>(ua), y = static_cast<std::uint32_t>(ub);
        const unsigned n = y & 31;
        switch (op & ~OP32) {
        case ADD: return sext32(x + y);
        case SUB: return sext32(x - y);
        case AND: return sext32(x & y);
        case OR: return sext32(x | y);
        case XOR: return sext32(x ^ y);
        case SHL:
        case MSHL: return sext32(x << n);
        case MLSHR: return sext32(x >> n);
        case MASHR: return static_cast<std::int32_t>(x) >> n;
        case ROTL: return sext32(std::rotl(x, static_cast<int>(n)));
        }
    }
    const unsigned n = ub & 63;
    switch (op) {
    case ADD: return static_cast<std::int64_t>(ua + ub);
    case SUB: return static_cast<std::int64_t>(ua - ub);
    case AND: return a & b;
    case OR: return a | b;
    case XOR: return a ^ b;
    case SHL:
    case MSHL: return static_cast<std::int64_t>(ua << n);
    case MLSHR: return static_cast<std::int64_t>(ua >> n);
    case MASHR: return a >> n;
    case ROTL: return static_cast<std::int64_t>(std::rotl(ua, static_cast<int>(n)));
    }
    ADD_FAILURE() << "no reference for op " << op;
    return 0;
}

enum class Form { Memory, Registers, DstIsFirst, DstIsSecond, ImmediateFirst, ImmediateSecond, Absolute, BaseIndex };
const Form kForms[] = {Form::Memory,         Form::Registers,       Form::DstIsFirst, Form::DstIsSecond,
                       Form::ImmediateFirst, Form::ImmediateSecond, Form::Absolute,   Form::BaseIndex};

// Runs `op` on a and b in the given operand form; the result comes back as 64 bits,
// sign-extended from 32 for 32-bit operations.
std::int64_t run_op2(Op op, Form form, std::int64_t a, std::int64_t b) {
    std::int64_t input[2] = {a, b};
    std::int64_t output[2] = {0x5A5A5A5A5A5A5A5ALL, 0};
    Generated g([&](Compiler& c) {
        Operand result = out(0);
        switch (form) {
        case Form::Memory: c.emit_op2(op, out(0), in(0), in(1)); break;
        case Form::Registers:
            c.emit_op1(MOV, reg(R0), in(0));
            c.emit_op1(MOV, reg(R1), in(1));
            c.emit_op2(op, reg(R2), reg(R0), reg(R1));
            result = reg(R2);
            break;
        case Form::DstIsFirst:
            c.emit_op1(MOV, reg(R0), in(0));
            c.emit_op1(MOV, reg(R3), in(1));
            c.emit_op2(op, reg(R0), reg(R0), reg(R3));
            result = reg(R0);
            break;
        case Form::DstIsSecond:
            c.emit_op1(MOV, reg(R0), in(0));
            c.emit_op1(MOV, reg(R1), in(1));
            c.emit_op2(op, reg(R1), reg(R0), reg(R1));
            result = reg(R1);
            break;
        case Form::ImmediateFirst: c.emit_op2(op, reg(S3), imm(a), in(1)); result = reg(S3); break;
        case Form::ImmediateSecond: c.emit_op2(op, reg(S2), in(0), imm(b)); result = reg(S2); break;
        case Form::Absolute:
            c.emit_op2(op, mem_abs(&output[0]), mem_abs(&input[0]), mem_abs(&input[1]));
            break;
        case Form::BaseIndex:
            c.emit_op1(MOV, reg(R0), imm(8));
            c.emit_op1(MOV, reg(R1), imm(0));
            c.emit_op2(op, mem(S1, R1), mem(S0, R1), mem(S0, R0));
            break;
        }
        if (op & OP32) {
            c.emit_op1(MOV_S32, reg(R3), result);
            c.emit_op1(MOV, out(0), reg(R3));
        } else if (result.kind == Operand::Kind::Reg) {
            c.emit_op1(MOV, out(0), result);
        }
    });
    g(input, output);
    EXPECT_EQ(input[0], a) << "an input was written";
    EXPECT_EQ(input[1], b) << "an input was written";
    return output[0];
}

struct NamedOp {
    const char* name;
    Op op;
};

const NamedOp kOps[] = {
    {"ADD", ADD},      {"SUB", SUB},          {"AND", AND},      {"OR", OR},          {"XOR", XOR},
    {"MSHL", MSHL},    {"MLSHR", MLSHR},      {"MASHR", MASHR},  {"ROTL", ROTL},      {"ADD32", ADD | OP32},
    {"SUB32", SUB | OP32}, {"AND32", AND | OP32}, {"OR32", OR | OP32}, {"XOR32", XOR | OP32},
    {"MSHL32", MSHL | OP32}, {"MLSHR32", MLSHR | OP32}, {"MASHR32", MASHR | OP32}, {"ROTL32", ROTL | OP32},
};

}  // namespace

TEST(JitInteger, TwoOperandOperationsMatchReferenceInEveryOperandForm) {
    for (const NamedOp& o : kOps)
        for (Form form : kForms)
            for (const Pair& p : kPairs)
                EXPECT_EQ(run_op2(o.op, form, p.a, p.b), reference(o.op, p.a, p.b))
                    << o.name << " form " << static_cast<int>(form) << " a=" << p.a << " b=" << p.b;
}

TEST(JitInteger, MaskedShiftsTakeTheCountModuloTheWidth) {
    // 33 shifts a 32-bit value by 1 and a 64-bit value by 33; 65 shifts a 64-bit value by 1.
    EXPECT_EQ(run_op2(MSHL | OP32, Form::Registers, 1, 33), 2);
    EXPECT_EQ(run_op2(MLSHR | OP32, Form::Memory, -2, 33), 0x7FFFFFFF);
    EXPECT_EQ(run_op2(MASHR | OP32, Form::ImmediateSecond, -4, 33), -2);
    EXPECT_EQ(run_op2(MSHL, Form::Registers, 1, 33), 1LL << 33);
    EXPECT_EQ(run_op2(MSHL, Form::Memory, 1, 65), 2);
    EXPECT_EQ(run_op2(MLSHR, Form::ImmediateSecond, -1, 65), INT64_MAX);
    EXPECT_EQ(run_op2(MASHR, Form::DstIsSecond, -4, 65), -2);
}

TEST(JitInteger, ThirtyTwoBitResultsAreSignExtendedByMovS32) {
    EXPECT_EQ(run_op2(ADD | OP32, Form::Memory, 0x7FFFFFFF, 1), INT32_MIN);
    EXPECT_EQ(run_op2(SUB | OP32, Form::Registers, 0, 1), -1);
    // The upper halves of 64-bit inputs do not reach a 32-bit result.
    EXPECT_EQ(run_op2(ADD | OP32, Form::Absolute, 0x1234567800000001LL, 0x0FFFFFFF00000001LL), 2);
}

TEST(JitInteger, ShiftLeftByImmediateCoversEveryCount) {
    for (Op op : {SHL, SHL | OP32})
        for (int n = 0; n < ((op & OP32) ? 32 : 64); ++n)
            for (std::int64_t a : {1LL, -1LL, 0x123456789ABCDEFLL})
                EXPECT_EQ(run_op2(op, Form::ImmediateSecond, a, n), reference(op, a, n)) << op << " " << n;
}

namespace {

struct NamedCond {
    const char* name;
    Cond cond;
};

const NamedCond kConds[] = {
    {"EQUAL", EQUAL}, {"NOT_EQUAL", NOT_EQUAL}, {"LESS", LESS}, {"GREATER_EQUAL", GREATER_EQUAL},
    {"GREATER", GREATER}, {"LESS_EQUAL", LESS_EQUAL}, {"SIG_LESS", SIG_LESS},
    {"SIG_GREATER_EQUAL", SIG_GREATER_EQUAL}, {"SIG_GREATER", SIG_GREATER}, {"SIG_LESS_EQUAL", SIG_LESS_EQUAL},
};

bool holds(Cond c, std::int64_t a, std::int64_t b, bool is32) {
    if (is32) {
        a = static_cast<std::int32_t>(a);
        b = static_cast<std::int32_t>(b);
    }
    std::uint64_t ua = is32 ? static_cast<std::uint32_t>(a) : static_cast<std::uint64_t>(a);
    std::uint64_t ub = is32 ? static_cast<std::uint32_t>(b) : static_cast<std::uint64_t>(b);
    switch (c) {
    case EQUAL: return a == b;
    case NOT_EQUAL: return a != b;
    case LESS: return ua < ub;
    case GREATER_EQUAL: return ua >= ub;
    case GREATER: return ua > ub;
    case LESS_EQUAL: return ua <= ub;
    case SIG_LESS: return a < b;
    case SIG_GREATER_EQUAL: return a >= b;
    case SIG_GREATER: return a > b;
    default: return a <= b;
    }
}

Op set_for(Cond c) { return c <= NOT_EQUAL ? SET_Z : set_flag(c); }

}  // namespace

TEST(JitInteger, FlagSettingSubtractStoresEveryConditionAsZeroOrOne) {
    for (const NamedCond& nc : kConds)
        for (const Pair& p : kPairs) {
            std::int64_t input[2] = {p.a, p.b};
            std::int64_t output[3] = {-1, -1, -1};
            Generated g([&](Compiler& c) {
                c.emit_op2u(SUB | set_for(nc.cond), in(0), in(1));
                c.emit_op_flags(MOV, out(0), nc.cond);
                c.emit_op1(MOV, reg(R1), in(1));
                c.emit_op2(SUB | set_for(nc.cond), reg(R0), in(0), reg(R1));
                c.emit_op_flags(MOV, reg(R2), nc.cond);
                c.emit_op1(MOV, out(1), reg(R2));
                c.emit_op2u(SUB | set_for(nc.cond), reg(R1), imm(0));
                c.emit_op_flags(MOV, out(2), nc.cond);
            });
            g(input, output);
            EXPECT_EQ(output[0], holds(nc.cond, p.a, p.b, false)) << nc.name << " " << p.a << " " << p.b;
            EXPECT_EQ(output[1], holds(nc.cond, p.a, p.b, false)) << nc.name << " " << p.a << " " << p.b;
            EXPECT_EQ(output[2], holds(nc.cond, p.b, 0, false)) << nc.name << " " << p.b;
        }
}

TEST(JitInteger, CompareAndJumpTakesTheBranchExactlyWhenTheConditionHolds) {
    for (const NamedCond& nc : kConds)
        for (bool is32 : {false, true})
            for (const Pair& p : kPairs) {
                std::int64_t input[2] = {p.a, p.b};
                std::int64_t output[3] = {};
                Generated g([&](Compiler& c) {
                    const std::uint32_t type = nc.cond | (is32 ? OP32 : 0);
                    // memory against memory, register against immediate, immediate first
                    Operand forms[3][2] = {{in(0), in(1)}, {reg(R2), imm(p.b)}, {imm(p.a), reg(R3)}};
                    c.emit_op1(MOV, reg(R2), in(0));
                    c.emit_op1(MOV, reg(R3), in(1));
                    for (int f = 0; f < 3; ++f) {
                        c.emit_op1(MOV, out(f), imm(1));
                        Jump* taken = c.emit_cmp(type, forms[f][0], forms[f][1]);
                        c.emit_op1(MOV, out(f), imm(0));
                        set_label(taken, c.emit_label());
                    }
                });
                g(input, output);
                for (int f = 0; f < 3; ++f)
                    EXPECT_EQ(output[f], holds(nc.cond, p.a, p.b, is32))
                        << nc.name << (is32 ? "32" : "") << " form " << f << " a=" << p.a << " b=" << p.b;
            }
}

TEST(JitInteger, OrSetsTheZeroFlagAndSelectPicksBySign) {
    // The overflow guard of a 64-bit signed division: R1 <- 1 when R0 is INT64_MIN and R1 is -1.
    auto guard = [](std::int64_t dividend, std::int64_t divisor) {
        std::int64_t input[2] = {dividend, divisor};
        std::int64_t output[2] = {};
        Generated g([&](Compiler& c) {
            c.emit_op1(MOV, reg(R0), in(0));
            c.emit_op1(MOV, reg(R1), in(1));
            c.emit_op2(XOR, reg(R2), reg(R0), imm(INT64_MIN));
            c.emit_op2(XOR, reg(R3), reg(R1), imm(-1));
            c.emit_op2(OR | SET_Z, reg(R2), reg(R2), reg(R3));
            c.emit_select(ZERO, R1, imm(1), R1);
            c.emit_op1(MOV, out(0), reg(R1));
            c.emit_op2u(SUB | SET_SIG_LESS, in(0), imm(0));
            c.emit_select(SIG_LESS, R2, in(1), R0);
            c.emit_op1(MOV, out(1), reg(R2));
        });
        g(input, output);
        return std::vector<std::int64_t>{output[0], output[1]};
    };
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(guard(INT64_MIN, -1), (V{1, -1}));
    EXPECT_EQ(guard(INT64_MIN, 3), (V{3, 3}));
    EXPECT_EQ(guard(5, -1), (V{-1, 5}));
    EXPECT_EQ(guard(-5, 7), (V{7, 7}));
}

TEST(JitInteger, WideningMultiplyFillsR1AndR0) {
    for (const Pair& p : kPairs) {
        std::int64_t input[2] = {p.a, p.b};
        std::int64_t output[4] = {};
        Generated g([&](Compiler& c) {
            for (int k = 0; k < 2; ++k) {
                c.emit_op1(MOV, reg(R0), in(0));
                c.emit_op1(MOV, reg(R1), in(1));
                c.emit_op0(k == 0 ? LMUL_SW : LMUL_UW);
                c.emit_op1(MOV, out(2 * k), reg(R0));
                c.emit_op1(MOV, out(2 * k + 1), reg(R1));
            }
        });
        g(input, output);
        __int128 s = static_cast<__int128>(p.a) * p.b;
        unsigned __int128 u = static_cast<unsigned __int128>(static_cast<std::uint64_t>(p.a)) *
                              static_cast<std::uint64_t>(p.b);
        EXPECT_EQ(output[0], static_cast<std::int64_t>(s)) << p.a << "*" << p.b;
        EXPECT_EQ(output[1], static_cast<std::int64_t>(s >> 64)) << p.a << "*" << p.b;
        EXPECT_EQ(static_cast<std::uint64_t>(output[2]), static_cast<std::uint64_t>(u)) << p.a << "*" << p.b;
        EXPECT_EQ(static_cast<std::uint64_t>(output[3]), static_cast<std::uint64_t>(u >> 64)) << p.a << "*" << p.b;
    }
}

TEST(JitInteger, DivideLeavesQuotientInR0AndRemainderInR1) {
    struct Case {
        Op op;
        std::int64_t a, b;
        std::int64_t quotient, remainder;
    };
    const Case cases[] = {
        {DIVMOD_SW, 7, 2, 3, 1},
        {DIVMOD_SW, -7, 2, -3, -1},
        {DIVMOD_SW, INT64_MIN, 3, INT64_MIN / 3, INT64_MIN % 3},
        {DIVMOD_UW, -1, 2, INT64_MAX, 1},
        {DIVMOD_UW, 100, 7, 14, 2},
        // 32-bit forms read the low halves and leave 32-bit results, upper half zero.
        {DIVMOD_SW | OP32, 0x1FFFFFFF9LL, 2, 0xFFFFFFFDLL, 0xFFFFFFFFLL},  // -7 / 2
        {DIVMOD_UW | OP32, 0x1FFFFFFFFLL, 0x100000010LL, 0x0FFFFFFFLL, 0xFLL},
        // The sign-extended 32-bit minimum divided by -1 does not overflow in 64 bits.
        {DIVMOD_SW, static_cast<std::int64_t>(0xFFFFFFFF80000000ull), -1, 0x80000000LL, 0},
    };
    for (const Case& k : cases) {
        std::int64_t input[2] = {k.a, k.b};
        std::int64_t output[2] = {};
        Generated g([&](Compiler& c) {
            c.emit_op1(MOV, reg(R0), in(0));
            c.emit_op1(MOV, reg(R1), in(1));
            c.emit_op0(k.op);
            c.emit_op1(MOV, out(0), reg(R0));
            c.emit_op1(MOV, out(1), reg(R1));
        });
        g(input, output);
        EXPECT_EQ(output[0], k.quotient) << k.op << " " << k.a << "/" << k.b;
        EXPECT_EQ(output[1], k.remainder) << k.op << " " << k.a << "%" << k.b;
    }
}

TEST(JitInteger, MovesOfEveryWidthExtendIntoRegistersAndStoreTheirWidth) {
    struct Case {
        Op op;
        unsigned width;
        bool sign;
    };
    const Case cases[] = {{MOV_U8, 1, false}, {MOV_S8, 1, true},  {MOV_U16, 2, false}, {MOV_S16, 2, true},
                          {MOV_U32, 4, false}, {MOV_S32, 4, true}, {MOV32, 4, false},   {MOV, 8, false},
                          {MOV_P, 8, false}};
    const std::int64_t values[] = {0x0123456789ABCDEFLL, static_cast<std::int64_t>(0xFEDCBA9876543210ull), 0x7F, 0x80};
    const std::int64_t kFill = 0x5A5A5A5A5A5A5A5ALL;
    for (const Case& k : cases)
        for (std::int64_t v : values) {
            std::int64_t extended = v;
            switch (k.width) {
            case 1: extended = k.sign ? std::int64_t{static_cast<std::int8_t>(v)} : std::int64_t{static_cast<std::uint8_t>(v)}; break;
            case 2: extended = k.sign ? std::int64_t{static_cast<std::int16_t>(v)} : std::int64_t{static_cast<std::uint16_t>(v)}; break;
            case 4: extended = k.sign ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{static_cast<std::uint32_t>(v)}; break;
            }
            std::int64_t stored = kFill;
            std::memcpy(&stored, &v, k.width);

            std::int64_t input[1] = {v};
            std::int64_t output[7];
            std::fill(std::begin(output), std::end(output), kFill);
            Generated g([&](Compiler& c) {
                c.emit_op1(k.op, reg(R0), in(0));    // from memory
                c.emit_op1(MOV, out(0), reg(R0));
                c.emit_op1(MOV, reg(R1), in(0));
                c.emit_op1(k.op, reg(S4), reg(R1));  // from a register
                c.emit_op1(MOV, out(1), reg(S4));
                c.emit_op1(k.op, reg(R2), imm(v));   // from an immediate
                c.emit_op1(MOV, out(2), reg(R2));
                c.emit_op1(k.op, out(3), reg(R1));   // register to memory
                c.emit_op1(k.op, out(4), in(0));     // memory to memory
                c.emit_op1(k.op, out(5), imm(v));    // immediate to memory
                c.emit_op1(k.op, mem_abs(&output[6]), mem_abs(&input[0]));
            });
            g(input, output);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(output[i], extended) << k.op << " load form " << i << " " << v;
            for (int i = 3; i < 7; ++i) EXPECT_EQ(output[i], stored) << k.op << " store form " << i << " " << v;
        }
}

TEST(JitInteger, MovesKeepTheFlagsForOpFlags) {
    std::int64_t input[2] = {3, 5};
    std::int64_t output[2] = {};
    Generated g([&](Compiler& c) {
        c.emit_op2u(SUB | SET_SIG_LESS, in(0), in(1));
        c.emit_op1(MOV, reg(R0), imm(0));
        c.emit_op1(MOV_S16, out(1), imm(0x1234567890LL));
        c.emit_op_flags(MOV, out(0), SIG_LESS);
    });
    g(input, output);
    EXPECT_EQ(output[0], 1);
    EXPECT_EQ(output[1] & 0xFFFF, 0x7890);
}
