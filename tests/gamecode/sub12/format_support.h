// A small formatted-output bench: the game data the engine reads, callees from their service
// texts, an output routine that collects the characters, and an argument builder.
#pragma once
#include "game_test_kit.h"

#include <cstring>
#include <string>
#include <vector>

namespace format_test {

using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

// The regions are spaced so that they do not meet: the format and the arguments have 0x10000 bytes
// each, and the strings can grow from 0x80320000 up to the tables the constructor plants from
// 0x80335950 on.
constexpr uint32_t output_routine = 0x80500000;
constexpr uint32_t format_at = 0x80300000;
constexpr uint32_t arguments_at = 0x80310000;
constexpr uint32_t strings_at = 0x80320000;

// A test adds arguments with word, dword, real and str in the order the format takes them, then
// calls run, which formats them through func_80326260 and rewinds both cursors for the next round.
// The fakes give their results back in registers or in game memory.
struct Bench : Harness {
    std::string text;
    std::vector<uint32_t> chunks;
    std::vector<uint32_t> handed; // the output argument each output call gets in a0
    // run does not reset this, so a test that sets it must restore -1 before a run that is to
    // succeed; -1 equals no call count.
    int fail_at = -1; // the output call that fails, counted from 0

    IndirectFake output{output_routine, [this](uint8_t* rdram, velkor_context* ctx) {
        using namespace gvda;
        handed.push_back(gpr(ctx, reg::a0));
        // The size is the number of earlier calls, so it is read before this call adds its entry.
        // A failing call adds 0 to keep the count going: with fail_at = 1 and a first chunk of 3,
        // chunks becomes {3, 0}.
        if (static_cast<int>(chunks.size()) == fail_at) {
            chunks.push_back(0);
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        const uint32_t from = gpr(ctx, reg::a1), n = gpr(ctx, reg::a2);
        for (uint32_t k = 0; k < n; ++k) text.push_back(static_cast<char>(lbu(rdram, from + k)));
        chunks.push_back(n);
        // Success returns the output argument moved on by n, such as 0x80600005 for 5 characters
        // at 0x80600000; zero means failure.
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + n);
    }};
    Fake<gvda::fn::func_8032741C> string_length{[](uint8_t* rdram, velkor_context* ctx) {
        uint32_t n = 0;
        while (gvda::lbu(rdram, gvda::gpr(ctx, gvda::reg::a0) + n) != 0) ++n;
        gvda::set_gpr(ctx, gvda::reg::v0, n);
    }};
    Fake<gvda::fn::func_803273F0> copy{[](uint8_t* rdram, velkor_context* ctx) {
        using namespace gvda;
        for (uint32_t k = 0; k < gpr(ctx, reg::a2); ++k) sb(rdram, gpr(ctx, reg::a0) + k, lbu(rdram, gpr(ctx, reg::a1) + k));
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
    }};
    Fake<gvda::fn::__ull_div_velkor> udiv{[](uint8_t*, velkor_context* ctx) { unsigned_op(ctx, true); }};
    Fake<gvda::fn::__ull_rem_velkor> urem{[](uint8_t*, velkor_context* ctx) { unsigned_op(ctx, false); }};
    Fake<gvda::fn::func_8032B060> sdiv{[](uint8_t* rdram, velkor_context* ctx) {
        using namespace gvda;
        // a0 holds the result address and a 64-bit value starts at an even register, so the
        // numerator takes a2 and a3, high word first, and the divisor comes from the stack. It
        // must not be zero.
        const int64_t n = static_cast<int64_t>(static_cast<uint64_t>(gpr(ctx, reg::a2)) << 32 | gpr(ctx, reg::a3));
        const int64_t d = static_cast<int64_t>(static_cast<uint64_t>(stack_arg(rdram, ctx, 0)) << 32 | stack_arg(rdram, ctx, 1));
        int64_t q = n / d, r = n - q * d;
        // Host division truncates toward zero, so this needs a positive n and a negative d. Moving
        // d from r into q keeps n = q * d + r.
        if (q < 0 && r > 0) {
            q += 1;
            r -= d;
        }
        sd(rdram, gpr(ctx, reg::a0), static_cast<uint64_t>(q));
        sd(rdram, gpr(ctx, reg::a0) + 8, static_cast<uint64_t>(r));
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
    }};
    Fake<gvda::fn::func_8032B160> div10{[](uint8_t* rdram, velkor_context* ctx) {
        using namespace gvda;
        // The divisor is whatever a2 holds. For -123 and 10, q is -12 and r is -3.
        const int32_t n = gpr_s(ctx, reg::a1), d = gpr_s(ctx, reg::a2);
        int32_t q = n / d, r = n - q * d;
        if (q < 0 && r > 0) {
            q += 1;
            r -= d;
        }
        sw(rdram, gpr(ctx, reg::a0), static_cast<uint32_t>(q));
        sw(rdram, gpr(ctx, reg::a0) + 4, static_cast<uint32_t>(r));
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
    }};

    // Operands and result are register pairs, high word first: 0x100000000 / 16 leaves 0 in v0 and
    // 0x10000000 in v1.
    static void unsigned_op(velkor_context* ctx, bool quotient) {
        using namespace gvda;
        const uint64_t n = static_cast<uint64_t>(gpr(ctx, reg::a0)) << 32 | gpr(ctx, reg::a1);
        const uint64_t d = static_cast<uint64_t>(gpr(ctx, reg::a2)) << 32 | gpr(ctx, reg::a3);
        const uint64_t r = quotient ? n / d : n % d;
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(r >> 32));
        set_gpr(ctx, reg::v1, static_cast<uint32_t>(r));
    }

    uint32_t next_arg = arguments_at;
    uint32_t next_string = strings_at;

    Bench() {
        // Two strings lie back to back; the second starts at 0x80339884 and has five characters,
        // as many as the words planted next.
        rdram.write(0x80339880, {'h', 'l', 'L', 0, ' ', '+', '-', '#', '0', 0});
        rdram.write_words(0x8033988C, {1, 2, 4, 8, 16});
        for (uint32_t k = 0; k < 32; ++k) {
            rdram.write(0x80335950 + k, {' '});
            rdram.write(0x80335974 + k, {'0'});
        }
        put_string(0x80335A70, "0123456789abcdef");
        put_string(0x80335A84, "0123456789ABCDEF");
        double power = 10.0;
        // Squaring gives 10, 1e2, 1e4 and so on up to 1e256. The ninth entry ends at 0x80339A28,
        // where "NaN" starts, so a tenth would collide with it.
        for (uint32_t k = 0; k < 9; ++k, power = power * power) rdram.write_f64(0x803399E0 + 8 * k, power);
        rdram.write_f64(0x80339A38, 1e8);
        put_string(0x80339A28, "NaN");
        put_string(0x80339A2C, "Inf");
        put_string(0x80339A30, "0");
    }
    void put_string(uint32_t at, const std::string& s) {
        std::vector<uint8_t> bytes(s.begin(), s.end());
        bytes.push_back(0);
        rdram.write(at, bytes);
    }
    // Variadic arguments in the console's layout.
    void word(uint32_t v) {
        next_arg = (next_arg + 3) & ~3u;
        rdram.write_words(next_arg, {v});
        next_arg += 4;
    }
    void dword(uint64_t v) {
        // After a single word the cursor stands at 0x80310004 and moves to 0x80310008, leaving a
        // four-byte gap.
        next_arg = (next_arg + 7) & ~7u;
        rdram.write_words(next_arg, {static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)});
        next_arg += 8;
    }
    void real(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        dword(bits);
    }
    void str(const std::string& s) {
        put_string(next_string, s);
        word(next_string);
        next_string += static_cast<uint32_t>(s.size()) + 1;
    }
    // Formats `format`; the text passed to the output routine without the final NUL.
    std::string run(const std::string& format, std::initializer_list<gvda::testing::Range> may_change = {}) {
        put_string(format_at, format);
        text.clear();
        chunks.clear();
        handed.clear();
        args({output_routine, 0x80600000, format_at, arguments_at}).sets({gvda::reg::v0}).call(func_80326260, may_change);
        next_arg = arguments_at;
        next_string = strings_at;
        std::string shown = text;
        // One NUL at most is dropped, so an earlier one stays visible to the test; after a failed
        // output call there may be none.
        if (!shown.empty() && shown.back() == '\0') shown.pop_back();
        return shown;
    }
};

} // namespace format_test
