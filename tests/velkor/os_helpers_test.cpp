/*
 * Calls the replacement routines as game code does, with arguments in the registers of a fresh
 * context and results read back from them. The memory pointer is null throughout, so these
 * routines have to work from registers alone. A 64-bit value travels as two 32-bit words, high
 * word first, each sign-extended to the width of its register.
 */
#include "velkor/os_replacements.h"
#include "velkor/save.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The raw registers after a call, v0 with the high word and v1 with the low one, kept whole so
// that the sign extension can be checked.
struct Result {
    uint64_t v0;
    uint64_t v1;
};

Result call64(velkor_func_t* fn, uint64_t x, uint64_t y) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    // The words arrive sign-extended, as registers hold them.
    ctx.gpr[velkor::reg::a0] = velkor::sign_extend(static_cast<uint32_t>(x >> 32));
    ctx.gpr[velkor::reg::a1] = velkor::sign_extend(static_cast<uint32_t>(x));
    ctx.gpr[velkor::reg::a2] = velkor::sign_extend(static_cast<uint32_t>(y >> 32));
    ctx.gpr[velkor::reg::a3] = velkor::sign_extend(static_cast<uint32_t>(y));
    fn(nullptr, &ctx);
    return {ctx.gpr[velkor::reg::v0], ctx.gpr[velkor::reg::v1]};
}

// The shift pushes out the extension bits of v0, but those of v1 must be cut off by the cast, or
// they would overwrite the high word. For -3 the low word 0xFFFFFFFD joins a high word of
// 0xFFFFFFFF.
uint64_t joined(const Result& r) { return (r.v0 << 32) | static_cast<uint32_t>(r.v1); }

constexpr uint64_t all_ones = std::numeric_limits<uint64_t>::max();
constexpr uint64_t int64_min = 0x8000000000000000ull;

} // namespace

TEST(SixtyFourBitHelpers, Results) {
    struct Case {
        const char* name;
        velkor_func_t* fn;
        uint64_t x;
        uint64_t y;
        uint64_t expected;
    };
    const uint64_t minus7 = static_cast<uint64_t>(-7);
    // Division by zero has fixed answers here: all ones for unsigned values and for signed ones
    // from 0 up, 1 for negative ones, and the dividend as the remainder. A shift count keeps its
    // low six bits, so 65 shifts by 1. The product of 0x100000001 with itself loses its bit 64 and
    // leaves 0x200000001.
    const Case cases[] = {
        {"signed -7 / 2", __ll_div_velkor, minus7, 2, static_cast<uint64_t>(-3)},
        {"unsigned -7 / 2", __ull_div_velkor, minus7, 2, 0x7FFFFFFFFFFFFFFCull},
        {"unsigned rem", __ull_rem_velkor, 0x100000005ull, 0x100000000ull, 5},
        {"mul low 64 bits", __ll_mul_velkor, 0x100000001ull, 0x100000001ull, 0x200000001ull},
        {"mul negative", __ll_mul_velkor, minus7, 3, static_cast<uint64_t>(-21)},
        {"shift", __ll_lshift_velkor, 0x1, 40, 0x10000000000ull},
        {"shift count masked", __ll_lshift_velkor, 0x1, 65, 0x2},
        {"unsigned / 0", __ull_div_velkor, 1234, 0, all_ones},
        {"unsigned % 0", __ull_rem_velkor, 1234, 0, 1234},
        {"signed positive / 0", __ll_div_velkor, 1234, 0, all_ones},
        {"signed zero / 0", __ll_div_velkor, 0, 0, all_ones},
        {"signed negative / 0", __ll_div_velkor, minus7, 0, 1},
        {"INT64_MIN / -1", __ll_div_velkor, int64_min, all_ones, int64_min},
    };
    for (const Case& c : cases) {
        const Result r = call64(c.fn, c.x, c.y);
        EXPECT_EQ(joined(r), c.expected) << c.name;
        // Both halves come back sign-extended.
        EXPECT_EQ(r.v0, velkor::sign_extend(static_cast<uint32_t>(c.expected >> 32))) << c.name;
        EXPECT_EQ(r.v1, velkor::sign_extend(static_cast<uint32_t>(c.expected))) << c.name;
    }
    const Result r = call64(__ll_div_velkor, minus7, 2);
    EXPECT_EQ(static_cast<int64_t>(r.v0), -1);
    EXPECT_EQ(static_cast<int64_t>(r.v1), -3);
}

TEST(SixtyFourBitHelpers, UnsignedToFloatConversions) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[velkor::reg::a0] = velkor::sign_extend(0xFFFFFFFF);
    ctx.gpr[velkor::reg::a1] = velkor::sign_extend(0xFFFFFFFF);
    __ull_to_f_velkor(nullptr, &ctx);
    EXPECT_FLOAT_EQ(velkor::get_f32(&ctx, velkor::reg::f0), 1.8446744e19f);
    // Reads the same a0 and a1 again, so the conversion before it must have left them unchanged.
    __ull_to_d_velkor(nullptr, &ctx);
    EXPECT_DOUBLE_EQ(velkor::get_f64(&ctx, velkor::reg::f0), 18446744073709551615.0);

    ctx.gpr[velkor::reg::a0] = 0x1;
    // The extension of the low word must not leak into the value: 0x1 and 0x80000000 make
    // 4294967296 + 2147483648 = 6442450944.
    ctx.gpr[velkor::reg::a1] = velkor::sign_extend(0x80000000);
    __ull_to_d_velkor(nullptr, &ctx);
    EXPECT_DOUBLE_EQ(velkor::get_f64(&ctx, velkor::reg::f0), 6442450944.0);
}

TEST(OsReplacements, EepromProbeBySaveType) {
    const std::pair<velkor::SaveType, uint64_t> cases[] = {
        {velkor::SaveType::Eep4k, 1},    {velkor::SaveType::Eep16k, 2},   {velkor::SaveType::Sram, 0},
        {velkor::SaveType::Flashram, 0}, {velkor::SaveType::AllowAll, 2}, {velkor::SaveType::None, 0},
        {static_cast<velkor::SaveType>(9), 0},
    };
    for (const auto& [type, expected] : cases) {
        // The save type is shared state that the probe reads, so it is set anew for each case.
        // AllowAll answers like the 16k type, and a number outside the named types answers 0.
        velkor::set_save_type(type);
        velkor_context ctx;
        velkor::init_context(&ctx);
        // A value that no case expects, so a routine that leaves v0 alone cannot pass.
        ctx.gpr[velkor::reg::v0] = 77;
        osEepromProbe_velkor(nullptr, &ctx);
        EXPECT_EQ(ctx.gpr[velkor::reg::v0], expected) << static_cast<uint32_t>(type);
    }
}

TEST(OsReplacements, EmptyRoutinesThatAnswerGiveZero) {
    for (velkor_func_t* fn : {osSpTaskYielded_velkor, func_80328730_velkor}) {
        velkor_context ctx;
        velkor::init_context(&ctx);
        // Starts from a nonzero v0, so the 0 has to be written by the routine itself.
        ctx.gpr[velkor::reg::v0] = 77;
        fn(nullptr, &ctx);
        EXPECT_EQ(ctx.gpr[velkor::reg::v0], 0u);
    }
}
