// A test RDRAM and context, one-function programs built through the live generator, and a
// reference model of the operation tables' meanings on a byte model of memory.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "mipsdec/decoder.h"
#include "n64velkor/decoder_config.h"
#include "n64velkor/live_generator.h"
#include "n64velkor/operation_tables.h"
#include "velkor/fpu/fpu.h"

namespace live_test {

using namespace N64Velkor;

// 64 KiB, enough for nearly the whole range of signed 16-bit offsets around base_address.
inline constexpr std::uint32_t rdram_size = 0x10000;
inline constexpr std::uint32_t rdram_base = 0x80000000; ///< game address of host offset 0
inline constexpr std::uint32_t base_register = 29;     ///< holds a game address in the tests
// The middle of the test RDRAM, so that negative and positive offsets both stay inside. It is a
// multiple of 8, so the alignment of an access depends on its offset alone.
inline constexpr std::uint32_t base_address = 0x80008000;

// Looks at the low 32 bits and replaces the upper half with copies of bit 31: 0x180000000 becomes
// 0xFFFFFFFF80000000. Game addresses are put into registers in this form.
inline std::uint64_t sext32(std::uint64_t v) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v)));
}

/// A test RDRAM (game address 0x80000000 at offset 0) and a context.
struct Machine {
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(rdram_size);
    velkor_context ctx{};
    // Kept beside the context because copying needs the mode to rebuild odd_fpr.
    bool fr = false;

    Machine() { set_fr(false); }
    // ctx.odd_fpr points into the machine's own context. A member-wise copy would leave it
    // pointing into the other machine, and odd float writes would land there, so set_fr computes
    // it again.
    Machine(const Machine& other) : rdram(other.rdram), ctx(other.ctx) { set_fr(other.fr); }
    Machine& operator=(const Machine& other) {
        rdram = other.rdram;
        ctx = other.ctx;
        set_fr(other.fr);
        return *this;
    }

    /// Points the odd float registers as the status register's FR bit does.
    void set_fr(bool on) {
        fr = on;
        // The pointer goes to byte 260 of the context with FR off and to 264 with FR on: the upper
        // half of slot 0, or the low half of slot 1. low_word steps from there in whole slots.
        ctx.odd_fpr = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(&ctx) + 260 + 4 * on);
    }

    /// The console's byte at a game address.
    std::uint8_t& byte(std::uint32_t vram) { return rdram.at((vram - rdram_base) ^ 3); }
    /// Big-endian value of `size` bytes at a game address.
    std::uint64_t load(std::uint32_t vram, int size) {
        std::uint64_t v = 0;
        // Goes byte by byte from the lowest address, so unaligned addresses work too, and the
        // first byte ends up most significant.
        for (int i = 0; i < size; ++i) v = (v << 8) | byte(vram + i);
        return v;
    }
    void store(std::uint32_t vram, int size, std::uint64_t v) {
        // Starts at the highest address with the lowest byte of v. Bits of v above the given size
        // are dropped, so storing one byte of 0x1234 writes 0x34.
        for (int i = size - 1; i >= 0; --i, v >>= 8) byte(vram + i) = static_cast<std::uint8_t>(v);
    }

    /// The 32 raw bits of float register n as mtc1/mfc1 see them.
    std::uint32_t* low_word(std::uint32_t n) {
        // For odd n the step is n - 1 slots of two words each. f3 is thus at byte 260 + 16 with FR
        // off, the upper half of slot 2, and at 264 + 16 with FR on, the low half of slot 3.
        if (n & 1) return ctx.odd_fpr + 2 * (n - 1);
        return reinterpret_cast<std::uint32_t*>(&ctx.fpr[n]);
    }
    float f32(std::uint32_t n) const {
        float v;
        std::memcpy(&v, &ctx.fpr[n], 4);
        return v;
    }
    double f64(std::uint32_t n) const {
        double v;
        std::memcpy(&v, &ctx.fpr[n], 8);
        return v;
    }
    // Writes the low four bytes of slot n and keeps the upper four. It ignores FR, so for an odd n
    // with FR off it reaches a different place than low_word.
    void set_f32(std::uint32_t n, float v) { std::memcpy(&ctx.fpr[n], &v, 4); }
    void set_f64(std::uint32_t n, double v) { std::memcpy(&ctx.fpr[n], &v, 8); }

    // Compares bits, so equal NaN patterns match and 0.0 differs from -0.0. odd_fpr is left out
    // because it holds a different address in each machine. HI, LO and the FPU condition take part
    // only after they have been copied into registers, as differences does.
    bool same_state(const Machine& other) const {
        return std::memcmp(ctx.gpr, other.ctx.gpr, sizeof ctx.gpr) == 0 &&
               std::memcmp(ctx.fpr, other.ctx.fpr, sizeof ctx.fpr) == 0 && rdram == other.rdram;
    }
};

/// Host functions of the inputs that record what the generated code passed.
struct HostLog {
    std::vector<std::string> calls;
    // Set by the break and event functions to the address or index they received; the other
    // functions leave it as it was.
    std::uint64_t last_value = 0;
};
// One log serves the whole process, and calls are appended to it. A test that checks the log has
// to clear it first, or it sees entries from earlier runs.
inline HostLog& host_log() {
    static HostLog log;
    return log;
}

// The lambdas capture nothing and reach the log through host_log().
inline LiveGeneratorInputs test_inputs() {
    LiveGeneratorInputs in;
    // Stores the value as well as logging it, so that a later status read returns what was
    // written.
    in.cop0_status_write = [](velkor_context* ctx, std::uint32_t v) {
        ctx->status = v;
        host_log().calls.push_back("status_write");
    };
    in.cop0_status_read = [](velkor_context* ctx) -> std::int64_t {
        host_log().calls.push_back("status_read");
        // The cast to a signed 32-bit value makes the result sign-extended to 64 bits.
        return static_cast<std::int32_t>(ctx->status);
    };
    in.switch_error = [](const char*, std::uint32_t, std::uint32_t) { host_log().calls.push_back("switch_error"); };
    in.do_break = [](std::uint32_t vram) {
        host_log().calls.push_back("break");
        host_log().last_value = vram;
    };
    in.idle_handler = [](std::uint8_t*) { host_log().calls.push_back("idle"); };
    in.trigger_event = [](std::uint8_t*, velkor_context*, std::uint32_t index) {
        host_log().calls.push_back("event");
        host_log().last_value = index;
    };
    in.run_hook = [](std::uint8_t*, velkor_context* ctx, std::int64_t slot) {
        // r2 is read from the context at the moment of the call, so the entry shows whether the
        // generated code had written it back by then. Slot 3 with r2 = 7 logs "hook 3 r2=7".
        host_log().calls.push_back("hook " + std::to_string(slot) + " r2=" + std::to_string(ctx->gpr[2]));
    };
    return in;
}

inline const SymbolContext& empty_context() {
    static const SymbolContext context;
    return context;
}

/// Generated code of one mod: functions built by `bodies`, each closed by a return.
struct Program {
    LiveGeneratorOutput output;

    // The generator needs the number of functions up front and then begin, body, return and end
    // for each index in turn, before one finish fills output. The bodies run during construction,
    // so lambdas that capture locals by reference are fine, but they must not keep the generator,
    // which is gone afterwards.
    Program(const std::vector<std::function<void(LiveGenerator&)>>& bodies,
            const LiveGeneratorInputs& inputs = test_inputs()) {
        LiveGenerator generator(bodies.size(), inputs);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            std::ostringstream text;
            generator.begin_function("func_" + std::to_string(i), i, text);
            bodies[i](generator);
            generator.return_from_function(empty_context(), i);
            generator.end_function();
        }
        generator.finish(output);
    }
    explicit Program(const std::function<void(LiveGenerator&)>& body, const LiveGeneratorInputs& inputs = test_inputs())
        : Program(std::vector<std::function<void(LiveGenerator&)>>{body}, inputs) {}

    // Check this before run, as the functions are meaningful only after a successful generation.
    bool good() const { return output.good; }
    // Changes m in place. An index beyond the number of bodies throws.
    void run(Machine& m, std::size_t function = 0) const { output.functions.at(function)(m.rdram.data(), &m.ctx); }
};

/// The fields of a decoded instruction (no relocation).
inline InstructionFields fields_of(const mipsdec::Instruction& i) {
    InstructionFields f;
    f.rd = i.rd();
    f.rs = i.rs();
    f.rt = i.rt();
    f.sa = i.sa();
    f.fd = i.fd();
    f.fs = i.fs();
    f.ft = i.ft();
    f.fpu_control_register = i.fpu_control_register();
    f.immediate = i.immediate();
    return f;
}

/// Fields of an immediate form (rt, rs, immediate).
inline InstructionFields i_form(std::uint32_t rt, std::uint32_t rs, std::int16_t imm) {
    InstructionFields f;
    f.rt = rt;
    f.rs = rs;
    // Keeps the 16 raw bits, so -4 becomes 0xFFFC. Whether they are extended with the sign or with
    // zeros is up to the row.
    f.immediate = static_cast<std::uint16_t>(imm);
    return f;
}
/// Fields of a register form (rd, rs, rt, sa).
inline InstructionFields r_form(std::uint32_t rd, std::uint32_t rs, std::uint32_t rt, std::uint32_t sa = 0) {
    InstructionFields f;
    f.rd = rd;
    f.rs = rs;
    f.rt = rt;
    f.sa = sa;
    return f;
}

/// One table instruction: its identity and fields.
struct TableInstruction {
    mipsdec::InstrId id;
    InstructionFields fields;
};

/// Emits a table instruction through the generator, as translation does.
inline void emit(Generator& g, const TableInstruction& in) {
    if (auto b = binary_table.find(in.id); b != binary_table.end()) return g.binary_operation(b->second, in.fields);
    if (auto u = unary_table.find(in.id); u != unary_table.end()) return g.unary_operation(u->second, in.fields);
    if (auto s = store_table.find(in.id); s != store_table.end()) return g.store_operation(s->second, in.fields);
}

/// The meanings of the operation tables, on a Machine and its byte model of memory.
class Reference {
public:
    // Works directly on the given machine, which must outlive this object.
    explicit Reference(Machine& m) : m_(m) {}

    void execute(const TableInstruction& in) {
        if (auto b = binary_table.find(in.id); b != binary_table.end()) return binary(b->second, in.fields);
        if (auto u = unary_table.find(in.id); u != unary_table.end()) return unary(u->second, in.fields);
        if (auto s = store_table.find(in.id); s != store_table.end()) return store(s->second, in.fields);
    }

    // These live here and not in the Machine. They start at 0, so a sequence that reads HI before
    // writing it expects 0 from the generated code as well.
    std::uint64_t hi = 0, lo = 0, fpu_condition = 0;

private:
    using K = OperandKind;

    // The default case covers the ft kinds. It is also reached for kinds without a register, where
    // read and write ignore the number.
    static std::uint32_t reg_of(K kind, const InstructionFields& f) {
        switch (kind) {
        case K::rd: return f.rd;
        case K::rs: return f.rs;
        case K::rt: return f.rt;
        case K::fd_single: case K::fd_double: case K::fd_low_word: case K::fd_raw: return f.fd;
        case K::fs_single: case K::fs_double: case K::fs_low_word: case K::fs_raw: return f.fs;
        default: return f.ft;
        }
    }
    static bool single(K k) { return k == K::fd_single || k == K::fs_single || k == K::ft_single; }
    static bool low_word(K k) { return k == K::fd_low_word || k == K::fs_low_word || k == K::ft_low_word; }

    // Returns the raw bits of an operand, before any conversion of the row. r0 reads as 0 whatever
    // its slot holds.
    std::uint64_t read(K kind, const InstructionFields& f) {
        const std::uint32_t n = reg_of(kind, f);
        switch (kind) {
        case K::rd: case K::rs: case K::rt: return n == 0 ? 0 : m_.ctx.gpr[n];
        // Low-word kinds follow FR, while single kinds use the register's own slot. With FR off,
        // f3 as a low word is the upper half of slot 2, and as a single it is the low half of slot
        // 3.
        case K::fd_low_word: case K::fs_low_word: case K::ft_low_word: return *m_.low_word(n);
        case K::fd_single: case K::fs_single: case K::ft_single: return static_cast<std::uint32_t>(m_.ctx.fpr[n]);
        case K::fd_double: case K::fs_double: case K::ft_double:
        case K::fd_raw: case K::fs_raw: case K::ft_raw: return m_.ctx.fpr[n];
        case K::imm_zero_extended: return f.immediate;
        case K::imm_sign_extended: return static_cast<std::uint64_t>(std::int64_t{static_cast<std::int16_t>(f.immediate)});
        case K::shift_amount: return f.sa;
        // Gives 32 to 63, which the doubleword shifts of 32 and more need. The 5-bit field alone
        // stops at 31.
        case K::shift_amount_plus_32: return f.sa + 32;
        case K::fpu_condition: return fpu_condition;
        case K::hi: return hi;
        case K::lo: return lo;
        default: return 0;
        }
    }
    // Writes to r0 are dropped. Low-word and single writes replace 32 bits and keep the rest of
    // the slot; the default case, which takes the double and raw kinds, replaces all 64.
    void write(K kind, const InstructionFields& f, std::uint64_t v) {
        const std::uint32_t n = reg_of(kind, f);
        switch (kind) {
        case K::rd: case K::rs: case K::rt:
            if (n != 0) m_.ctx.gpr[n] = v;
            return;
        case K::fd_low_word: case K::fs_low_word: case K::ft_low_word: *m_.low_word(n) = static_cast<std::uint32_t>(v); return;
        case K::fd_single: case K::fs_single: case K::ft_single: {
            const std::uint32_t w = static_cast<std::uint32_t>(v);
            std::memcpy(&m_.ctx.fpr[n], &w, 4);
            return;
        }
        case K::fpu_condition: fpu_condition = v; return;
        case K::hi: hi = v; return;
        case K::lo: lo = v; return;
        default: m_.ctx.fpr[n] = v; return;
        }
    }
    // The four float helpers move bits with memcpy on top of read and write, so NaN patterns and
    // the sign of zero survive the trip and the register rules stay in one place.
    float rf(K kind, const InstructionFields& f) {
        const std::uint32_t w = static_cast<std::uint32_t>(read(kind, f));
        float v;
        std::memcpy(&v, &w, 4);
        return v;
    }
    double rd(K kind, const InstructionFields& f) {
        const std::uint64_t w = read(kind, f);
        double v;
        std::memcpy(&v, &w, 8);
        return v;
    }
    void wf(K kind, const InstructionFields& f, float v) {
        std::uint32_t w;
        std::memcpy(&w, &v, 4);
        write(kind, f, w);
    }
    void wd(K kind, const InstructionFields& f, double v) {
        std::uint64_t w;
        std::memcpy(&w, &v, 8);
        write(kind, f, w);
    }

    // Changes bits only where a conversion narrows the value. to_s64 passes through here, and
    // binary uses it to choose the signed comparison.
    static std::uint64_t convert(ValueConversion c, std::uint64_t v) {
        switch (c) {
        case ValueConversion::to_u32: return static_cast<std::uint32_t>(v);
        case ValueConversion::mask_5_bits: return v & 31;
        case ValueConversion::mask_6_bits: return v & 63;
        default: return v;
        }
    }

    // The unaligned loads merge the bytes from A toward the end (left) or the start (right) of
    // the unit into `old`.
    std::uint64_t unaligned_load(BinaryKind kind, std::uint32_t a, std::uint64_t old) {
        const bool word = kind == BinaryKind::do_lwl || kind == BinaryKind::do_lwr;
        const bool left = kind == BinaryKind::do_lwl || kind == BinaryKind::do_ldl;
        const int w = word ? 4 : 8;
        const int k = static_cast<int>(a & (w - 1));
        // A word form merges into the low half alone; the upper half is settled at the end.
        std::uint64_t v = word ? static_cast<std::uint32_t>(old) : old;
        auto set_byte = [&](int position, std::uint8_t b) {
            v = (v & ~(std::uint64_t{0xFF} << (8 * position))) | (std::uint64_t{b} << (8 * position));
        };
        if (left)
            for (int i = 0; i <= w - 1 - k; ++i) set_byte(w - 1 - i, m_.byte(a + i));
        else
            for (int i = 0; i <= k; ++i) set_byte(i, m_.byte(a - i));
        if (!word) return v;
        // lwl sign-extends at every offset, lwr only when it has loaded the whole word. With `old`
        // 0x0123456789ABCDEF, an lwr of the byte 0x55 at k = 0 gives 0x0123456789ABCD55.
        if (left || k == 3) return sext32(v);
        return (old & 0xFFFFFFFF00000000ull) | v; // a partial lwr keeps the upper half
    }
    // The mirror image of unaligned_load: the bytes written stay inside the unit and its other
    // bytes keep their content. swl of 0x11223344 at k = 2 writes 0x11 at a and 0x22 at a + 1. The
    // word forms take their bytes from the low half of v.
    void unaligned_store(StoreKind kind, std::uint32_t a, std::uint64_t v) {
        const bool word = kind == StoreKind::swl || kind == StoreKind::swr;
        const bool left = kind == StoreKind::swl || kind == StoreKind::sdl;
        const int w = word ? 4 : 8;
        const int k = static_cast<int>(a & (w - 1));
        auto byte_of = [&](int position) { return static_cast<std::uint8_t>(v >> (8 * position)); };
        if (left)
            for (int i = 0; i <= w - 1 - k; ++i) m_.byte(a + i) = byte_of(w - 1 - i);
        else
            for (int i = 0; i <= k; ++i) m_.byte(a - i) = byte_of(i);
    }

    // a and b are the converted integer operands. The float cases ignore them and read the same
    // operands again as numbers.
    void binary(const BinaryOperation& op, const InstructionFields& f) {
        const std::uint64_t a = convert(op.input_conversions[0], read(op.inputs[0], f));
        const std::uint64_t b = convert(op.input_conversions[1], read(op.inputs[1], f));
        // The first input's conversion alone decides the signedness of a comparison. All ones
        // against 0 is less-than when signed (-1 < 0) and not when unsigned.
        const bool is_signed = op.input_conversions[0] == ValueConversion::to_s64;
        const auto sa = static_cast<std::int64_t>(a), sb = static_cast<std::int64_t>(b);
        auto cmp = [&](auto pred) -> std::uint64_t { return is_signed ? pred(sa, sb) : pred(a, b); };
        // The sum is cut to 32 bits, which removes the sign extension of the register:
        // 0xFFFFFFFF80008000 plus -4 addresses 0x80007FFC.
        const auto addr = static_cast<std::uint32_t>(a + b);
        const K o = op.output;
        const K x = op.inputs[0], y = op.inputs[1];
        using B = BinaryKind;
        switch (op.kind) {
        case B::ADD32: return write(o, f, sext32(a + b));
        case B::SUB32: return write(o, f, sext32(a - b));
        case B::ADD64: return write(o, f, a + b);
        case B::SUB64: return write(o, f, a - b);
        case B::ADD_S: return wf(o, f, rf(x, f) + rf(y, f));
        case B::SUB_S: return wf(o, f, rf(x, f) - rf(y, f));
        case B::MUL_S: return wf(o, f, rf(x, f) * rf(y, f));
        case B::DIV_S: return wf(o, f, rf(x, f) / rf(y, f));
        case B::ADD_D: return wd(o, f, rd(x, f) + rd(y, f));
        case B::SUB_D: return wd(o, f, rd(x, f) - rd(y, f));
        case B::MUL_D: return wd(o, f, rd(x, f) * rd(y, f));
        case B::DIV_D: return wd(o, f, rd(x, f) / rd(y, f));
        case B::AND64: return write(o, f, a & b);
        case B::OR64: return write(o, f, a | b);
        case B::NOR64: return write(o, f, ~(a | b));
        case B::XOR64: return write(o, f, a ^ b);
        // Shift counts must be below 64 here, or the C++ shift is undefined. The field forms give
        // at most 63, and the mask conversions limit counts taken from a register.
        case B::SLL32: return write(o, f, sext32(a << b));
        case B::SLL64: return write(o, f, a << b);
        // The shift works on 64 bits, so zeros enter at bit 31 only if the row's conversion has
        // cleared the upper half first.
        case B::SRL32: return write(o, f, sext32(a >> b));
        case B::SRL64: return write(o, f, a >> b);
        // Also a 64-bit shift, so for an unconverted input, bits of the upper half move down into
        // the result: 0x100000000 shifted by 4 gives 0x10000000.
        case B::SRA32: return write(o, f, sext32(static_cast<std::uint64_t>(sa >> b)));
        case B::SRA64: return write(o, f, static_cast<std::uint64_t>(sa >> b));
        case B::EQ: return write(o, f, a == b);
        case B::NE: return write(o, f, a != b);
        case B::LT: return write(o, f, cmp([](auto p, auto q) { return p < q; }));
        case B::LE: return write(o, f, cmp([](auto p, auto q) { return p <= q; }));
        case B::GT: return write(o, f, cmp([](auto p, auto q) { return p > q; }));
        case B::GE: return write(o, f, cmp([](auto p, auto q) { return p >= q; }));
        // The host's float comparisons give false when either side is NaN, which leaves the
        // condition at 0.
        case B::EQ_S: return write(o, f, rf(x, f) == rf(y, f));
        case B::LT_S: return write(o, f, rf(x, f) < rf(y, f));
        case B::LE_S: return write(o, f, rf(x, f) <= rf(y, f));
        case B::EQ_D: return write(o, f, rd(x, f) == rd(y, f));
        case B::LT_D: return write(o, f, rd(x, f) < rd(y, f));
        case B::LE_D: return write(o, f, rd(x, f) <= rd(y, f));
        case B::LD: return write(o, f, m_.load(addr, 8));
        case B::MEM_W: return write(o, f, sext32(m_.load(addr, 4)));
        case B::MEM_WU: return write(o, f, m_.load(addr, 4));
        case B::MEM_H: return write(o, f, static_cast<std::uint64_t>(std::int64_t{static_cast<std::int16_t>(m_.load(addr, 2))}));
        case B::MEM_HU: return write(o, f, m_.load(addr, 2));
        case B::MEM_B: return write(o, f, static_cast<std::uint64_t>(std::int64_t{static_cast<std::int8_t>(m_.load(addr, 1))}));
        case B::MEM_BU: return write(o, f, m_.load(addr, 1));
        case B::do_ldl: case B::do_ldr: case B::do_lwl: case B::do_lwr:
            // The destination is read first, because the bytes that the load does not cover come
            // from it.
            return write(o, f, unaligned_load(op.kind, addr, read(o, f)));
        case B::FALSE: return write(o, f, 0);
        default: return;
        }
    }

    void unary(const UnaryOperation& op, const InstructionFields& f) {
        namespace fpu = velkor::fpu;
        const K o = op.output, x = op.input;
        // v holds raw bits. Float cases read the operand again as a number, while the
        // integer-to-float cases reinterpret v as signed.
        const std::uint64_t v = read(x, f);
        auto word = [](std::int32_t r) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(r)); };
        auto dword = [](std::int64_t r) { return static_cast<std::uint64_t>(r); };
        using V = ValueConversion;
        switch (op.kind) {
        case V::none: return write(o, f, v);
        case V::to_s32: case V::float_word_to_s32: return write(o, f, sext32(v));
        // The shifted immediate is a 32-bit result like any other: 0x8000 gives
        // 0xFFFFFFFF80000000.
        case V::lui: return write(o, f, sext32(v << 16));
        case V::neg_s: return wf(o, f, -rf(x, f));
        case V::neg_d: return wd(o, f, -rd(x, f));
        case V::abs_s: return wf(o, f, std::fabs(rf(x, f)));
        case V::abs_d: return wd(o, f, std::fabs(rd(x, f)));
        case V::sqrt_s: return wf(o, f, std::sqrt(rf(x, f)));
        case V::sqrt_d: return wd(o, f, std::sqrt(rd(x, f)));
        case V::cvt_s_w: return wf(o, f, static_cast<float>(static_cast<std::int32_t>(v)));
        case V::cvt_d_w: return wd(o, f, static_cast<double>(static_cast<std::int32_t>(v)));
        case V::cvt_s_l: return wf(o, f, static_cast<float>(static_cast<std::int64_t>(v)));
        case V::cvt_d_l: return wd(o, f, static_cast<double>(static_cast<std::int64_t>(v)));
        case V::cvt_d_s: return wd(o, f, static_cast<double>(rf(x, f)));
        case V::cvt_s_d: return wf(o, f, static_cast<float>(rd(x, f)));
        // From here on the expected values come from the velkor::fpu helpers. A mistake inside a
        // helper would not show as a difference if the generated code calls it too, so the
        // hand-written values in ConversionsAgreeWithTheStaticHelpers matter.
        case V::cvt_w_s: return write(o, f, word(fpu::cvt_w(rf(x, f))));
        case V::cvt_w_d: return write(o, f, word(fpu::cvt_w(rd(x, f))));
        case V::cvt_l_s: return write(o, f, dword(fpu::cvt_l(rf(x, f))));
        case V::cvt_l_d: return write(o, f, dword(fpu::cvt_l(rd(x, f))));
        case V::trunc_w_s: return write(o, f, word(fpu::trunc_w(rf(x, f))));
        case V::trunc_w_d: return write(o, f, word(fpu::trunc_w(rd(x, f))));
        case V::round_w_s: return write(o, f, word(fpu::round_w(rf(x, f))));
        case V::round_w_d: return write(o, f, word(fpu::round_w(rd(x, f))));
        case V::ceil_w_s: return write(o, f, word(fpu::ceil_w(rf(x, f))));
        case V::ceil_w_d: return write(o, f, word(fpu::ceil_w(rd(x, f))));
        case V::floor_w_s: return write(o, f, word(fpu::floor_w(rf(x, f))));
        case V::floor_w_d: return write(o, f, word(fpu::floor_w(rd(x, f))));
        default: return;
        }
    }

    void store(const StoreOperation& op, const InstructionFields& f) {
        // The address is built from rs and the signed immediate directly, since the row is
        // consulted only for the value operand and the kind.
        const auto addr = static_cast<std::uint32_t>(read(K::rs, f) + read(K::imm_sign_extended, f));
        const std::uint64_t v = read(op.value, f);
        switch (op.kind) {
        case StoreKind::sd: case StoreKind::sdc1: return m_.store(addr, 8, v);
        case StoreKind::sw: case StoreKind::swc1: return m_.store(addr, 4, v);
        case StoreKind::sh: return m_.store(addr, 2, v);
        case StoreKind::sb: return m_.store(addr, 1, v);
        // The remaining kinds are the unaligned stores, which pick their bytes by offset.
        default: return unaligned_store(op.kind, addr, v);
        }
    }

    Machine& m_;
};


/// A word of each table identity, found once by decoding the opcode, format and function
/// fields; operand fields of the record are then filled at random.
inline const std::map<mipsdec::InstrId, std::uint32_t>& skeletons() {
    static const std::map<mipsdec::InstrId, std::uint32_t> words = [] {
        // The decoder must be configured before the first decode_id call. Doing it inside the
        // static initializer ties it to the one time the search runs.
        velkor::mods::configure_mips_decoder();
        std::map<mipsdec::InstrId, std::uint32_t> found;
        for (std::uint32_t op = 0; op < 64; ++op)
            for (std::uint32_t rs = 0; rs < 32; ++rs)
                for (std::uint32_t rt = 0; rt < 32; ++rt)
                    for (std::uint32_t funct = 0; funct < 64; ++funct) {
                        // Tries 64 * 32 * 32 * 64 words, about four million. rs and rt are varied
                        // in full because some encodings use them to select the instruction. rd is
                        // 1 and bits 6 to 10 are 0.
                        const std::uint32_t word = (op << 26) | (rs << 21) | (rt << 16) | (1u << 11) | funct;
                        const mipsdec::InstrId id = mipsdec::decode_id(word);
                        if (binary_table.count(id) || unary_table.count(id) || store_table.count(id))
                            found.emplace(id, word);
                        // mthi and mtlo need rd 0.
                        const mipsdec::InstrId plain = mipsdec::decode_id(word & ~(31u << 11));
                        if (op == 0 && unary_table.count(plain)) found.emplace(plain, word & ~(31u << 11));
                    }
        // emplace keeps the first word found for an id, so later matches change nothing.
        return found;
    }();
    return words;
}

/// The operand kinds a table row reads or writes.
inline std::vector<OperandKind> operand_kinds(mipsdec::InstrId id) {
    if (auto b = binary_table.find(id); b != binary_table.end())
        return {b->second.output, b->second.inputs[0], b->second.inputs[1]};
    if (auto u = unary_table.find(id); u != unary_table.end()) return {u->second.output, u->second.input};
    if (auto s = store_table.find(id); s != store_table.end()) return {s->second.value, OperandKind::rs};
    return {};
}

/// Width of the memory access of a table row: 0 for none, 1 for unaligned forms.
inline int access_size(mipsdec::InstrId id) {
    if (auto s = store_table.find(id); s != store_table.end()) {
        switch (s->second.kind) {
        case StoreKind::sd: case StoreKind::sdc1: return 8;
        case StoreKind::sw: case StoreKind::swc1: return 4;
        case StoreKind::sh: return 2;
        default: return 1;
        }
    }
    if (auto b = binary_table.find(id); b != binary_table.end()) {
        switch (b->second.kind) {
        case BinaryKind::LD: return 8;
        case BinaryKind::MEM_W: case BinaryKind::MEM_WU: return 4;
        case BinaryKind::MEM_H: case BinaryKind::MEM_HU: return 2;
        case BinaryKind::MEM_B: case BinaryKind::MEM_BU: case BinaryKind::do_ldl: case BinaryKind::do_ldr:
        case BinaryKind::do_lwl: case BinaryKind::do_lwr: return 1;
        default: return 0;
        }
    }
    return 0;
}

/// A random instance of a table identity, decoded from its word: memory accesses go through the
/// base register inside the test RDRAM, aligned to their width, and nothing writes r28 to r31.
inline TableInstruction random_instance(mipsdec::InstrId wanted, std::mt19937_64& rng) {
    using K = OperandKind;
    // Random operands can turn the word into another instruction, since some encodings have a
    // special meaning for certain register numbers. The word is therefore decoded again, and a new
    // one is drawn until the id is the wanted one.
    for (;;) {
        std::uint32_t word = skeletons().at(wanted);
        // Replaces one bit field and masks the value to its width, so a whole random number can be
        // passed in.
        auto field = [&](int shift, int bits, std::uint32_t value) {
            const std::uint32_t mask = ((1u << bits) - 1) << shift;
            word = (word & ~mask) | ((value << shift) & mask);
        };
        const std::vector<K> kinds = operand_kinds(wanted);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            // General registers written (the first kind of a binary or unary row) stay below 28.
            const bool written = i == 0 && store_table.count(wanted) == 0;
            // A written register is 0 to 27. This includes r0, whose writes must vanish, and
            // spares r28, r30 and r31 for emit_observation and r29 for the base address.
            const std::uint32_t g = static_cast<std::uint32_t>(rng() % (written ? 28 : 32));
            const std::uint32_t fr = static_cast<std::uint32_t>(rng() % 32);
            switch (kinds[i]) {
            case K::rd: field(11, 5, g); break;
            case K::rs: field(21, 5, g); break;
            case K::rt: field(16, 5, g); break;
            case K::fd_single: case K::fd_double: case K::fd_low_word: case K::fd_raw: field(6, 5, fr); break;
            case K::fs_single: case K::fs_double: case K::fs_low_word: case K::fs_raw: field(11, 5, fr); break;
            case K::ft_single: case K::ft_double: case K::ft_low_word: case K::ft_raw: field(16, 5, fr); break;
            case K::imm_zero_extended: case K::imm_sign_extended: field(0, 16, static_cast<std::uint32_t>(rng())); break;
            case K::shift_amount: case K::shift_amount_plus_32: field(6, 5, static_cast<std::uint32_t>(rng())); break;
            default: break;
            }
        }
        if (const int size = access_size(wanted)) {
            // Comes after the loop, as it has to replace the random rs and immediate chosen there.
            field(21, 5, base_register);
            // The offset runs from -0x7FF0 to 0x7FEF, so addresses run from 0x80000010 to
            // 0x8000FFEF. Clearing the low bits rounds down, which cannot leave that range:
            // -0x7FEF becomes -0x7FF0 for a doubleword.
            const std::int32_t offset = static_cast<std::int32_t>(rng() % 0xFFE0) - 0x7FF0;
            field(0, 16, static_cast<std::uint32_t>(offset & ~(size - 1)));
        }
        const mipsdec::Instruction decoded(word, 0x80001000);
        if (decoded.id() != wanted) continue;
        return {decoded.id(), fields_of(decoded)};
    }
}

/// A random machine: RDRAM bytes, registers of many shapes, floats with edge values, FR mode.
inline Machine random_machine(std::mt19937_64& rng) {
    Machine m;
    for (auto& b : m.rdram) b = static_cast<std::uint8_t>(rng());
    // Holds ties such as 2.5 and 3.5, values beyond 32 bits, infinities, NaN and the denormal
    // 1e-40. 16777217 is 2^24 + 1, which a float cannot hold, so it becomes 16777216.
    static const float singles[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -2.5f, 3.5f, -2.7f, 0.5f, 1e10f, 3e10f,
                                    -3e10f, INFINITY, -INFINITY, NAN, 1e-40f, 123.456f, 16777217.0f};
    // 6e9 is too large for 32 bits and 9.3e18 too large for 64. -2147483648.4 lies just below the
    // 32-bit range but truncates into it.
    static const double doubles[] = {0.0, -1.0, 2.5, -3.5, 2.7, 1e300, 6e9, -2147483648.4, 9.3e18, NAN,
                                     -INFINITY, 1e-310, 0.1, 4503599627370497.0};
    // Starts at 1, so r0 keeps the 0 it got from the context's initialization.
    for (std::uint32_t r = 1; r < 32; ++r) {
        // Sign-extended words, full 64-bit values, 0 to 69 and 0 to -69. The small positive ones
        // go past 31 and 63, so they exercise the masking of shift counts.
        switch (rng() % 4) {
        case 0: m.ctx.gpr[r] = sext32(rng()); break;
        case 1: m.ctx.gpr[r] = rng(); break;
        case 2: m.ctx.gpr[r] = rng() % 70; break;
        default: m.ctx.gpr[r] = static_cast<std::uint64_t>(-static_cast<std::int64_t>(rng() % 70)); break;
        }
    }
    // Has to follow the loop, which gave r29 a random value.
    m.ctx.gpr[base_register] = sext32(base_address);
    for (std::uint32_t n = 0; n < 32; ++n) {
        switch (rng() % 3) {
        case 0: {
            // Two singles fill one slot, so with FR off an odd register also finds a meaningful
            // number in the upper half.
            const float lo = singles[rng() % std::size(singles)], hi = singles[rng() % std::size(singles)];
            std::memcpy(reinterpret_cast<std::uint8_t*>(&m.ctx.fpr[n]), &lo, 4);
            std::memcpy(reinterpret_cast<std::uint8_t*>(&m.ctx.fpr[n]) + 4, &hi, 4);
            break;
        }
        case 1: m.set_f64(n, doubles[rng() % std::size(doubles)]); break;
        default: m.ctx.fpr[n] = rng(); break;
        }
    }
    m.set_fr(rng() % 2 == 1);
    return m;
}

/// Emits mfhi r30, mflo r31 and r28 <- 1 when the FPU condition is set, making them visible.
inline void emit_observation(Generator& g) {
    InstructionFields hi_fields, lo_fields, set_fields;
    hi_fields.rd = 30;
    lo_fields.rd = 31;
    set_fields.rt = 28;
    set_fields.immediate = 1;
    g.unary_operation(unary_table.at(mipsdec::InstrId::mfhi), hi_fields);
    g.unary_operation(unary_table.at(mipsdec::InstrId::mflo), lo_fields);
    // The ori sits inside the branch body and runs only when the condition is true. Its rs is left
    // at the default, r0, so it yields exactly 1.
    g.open_branch(branch_table.at(mipsdec::InstrId::bc1t), {});
    g.binary_operation(binary_table.at(mipsdec::InstrId::ori), set_fields);
    g.close_branch();
}

/// Runs `sequence` as generated code and in the reference from `start`; empty when both end
/// alike, else what differs.
inline std::string differences(const Machine& start, const std::vector<TableInstruction>& sequence) {
    // One program holds the whole sequence, so state kept between instructions is tested as well.
    // A failed generation is reported as text, before anything runs.
    Program program([&](LiveGenerator& g) {
        for (const TableInstruction& in : sequence) emit(g, in);
        emit_observation(g);
    });
    if (!program.good()) return "generation failed";
    // Both sides work on copies, so `start` stays as it was and the two runs cannot affect each
    // other.
    Machine generated = start;
    program.run(generated);
    Machine expected = start;
    Reference reference(expected);
    for (const TableInstruction& in : sequence) reference.execute(in);
    // Repeats for the reference what emit_observation did in generated code. r28 is set only on a
    // true condition, matching the branch there.
    expected.ctx.gpr[30] = reference.hi;
    expected.ctx.gpr[31] = reference.lo;
    if (reference.fpu_condition) expected.ctx.gpr[28] = 1;
    if (generated.same_state(expected)) return {};
    std::ostringstream out;
    auto registers = [&](const char* prefix, const std::uint64_t* got, const std::uint64_t* want) {
        for (int r = 0; r < 32; ++r)
            if (got[r] != want[r])
                out << " " << prefix << r << " 0x" << std::hex << got[r] << " expected 0x" << want[r] << std::dec;
    };
    registers("r", generated.ctx.gpr, expected.ctx.gpr);
    // These are raw 64-bit slots: with FR off, a wrong write to f3 is listed under f2.
    registers("f", generated.ctx.fpr, expected.ctx.fpr);
    for (std::size_t i = 0; i < rdram_size; ++i)
        if (generated.rdram[i] != expected.rdram[i]) {
            // Reports the first differing byte and stops. The number is a host offset i; the game
            // address is 0x80000000 + (i ^ 3).
            out << " rdram offset 0x" << std::hex << i << std::dec;
            break;
        }
    return out.str();
}

/// A readable line per instruction of a sequence.
inline std::string describe(const std::vector<TableInstruction>& sequence) {
    std::ostringstream out;
    for (const TableInstruction& in : sequence) {
        const InstructionFields& f = in.fields;
        out << mipsdec::instr_name(in.id) << " rd=" << f.rd << " rs=" << f.rs << " rt=" << f.rt << " sa=" << f.sa
            << " fd=" << f.fd << " fs=" << f.fs << " ft=" << f.ft << " imm=0x" << std::hex << f.immediate << std::dec
            << "; ";
    }
    return out.str();
}

} // namespace live_test
