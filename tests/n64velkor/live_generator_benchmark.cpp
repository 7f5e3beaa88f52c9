// Generated code against the same loops compiled natively, in time per MIPS instruction: a
// memcpy-like word copy and an integer mix, each built directly through the live generator.
#include <benchmark/benchmark.h>

#include "live_test_support.h"

namespace {

using namespace live_test;
using mipsdec::InstrId;

// Loop count that prepare puts in a2, and the number of words moved by the copy. 4096 words are
// 0x4000 bytes, so the source ends at 0x80005000, below the destination at 0x80006000. Raising it
// past 0x1400 would make the two ranges overlap.
constexpr std::uint32_t words = 4096;
constexpr std::uint32_t source = 0x80001000, destination = 0x80006000;
constexpr std::uint32_t a0 = 4, a1 = 5, a2 = 6, t0 = 8, t1 = 9, t2 = 10, t3 = 11;

// Closes a loop with bne counter, zero. The jump is emitted between open_branch and close_branch,
// so it runs while the counter is nonzero and control falls through at zero. The label name is
// fixed: the caller must have placed L_80001000 at the loop head.
void loop_back_while_nonzero(Generator& g, std::uint32_t counter) {
    g.open_branch(branch_table.at(InstrId::bne), r_form(0, counter, 0));
    g.jump_to_label("L_80001000");
    g.close_branch();
}

// lw t0, 0(a0); sw t0, 0(a1); addiu a0, 4; addiu a1, 4; addiu a2, -1; bne a2, zero: 6 instructions.
constexpr int copy_instructions = 6;
void emit_copy(LiveGenerator& g) {
    g.place_label("L_80001000");
    g.binary_operation(binary_table.at(InstrId::lw), i_form(t0, a0, 0));
    g.store_operation(store_table.at(InstrId::sw), i_form(t0, a1, 0));
    g.binary_operation(binary_table.at(InstrId::addiu), i_form(a0, a0, 4));
    g.binary_operation(binary_table.at(InstrId::addiu), i_form(a1, a1, 4));
    g.binary_operation(binary_table.at(InstrId::addiu), i_form(a2, a2, -1));
    loop_back_while_nonzero(g, a2);
}

// The same loop as statically recompiled code writes it.
void native_copy(std::uint8_t* rdram, velkor_context* ctx) {
    // The test sits at the bottom, as in the generated loop, so a2 must be nonzero on entry.
    // Starting from 0, the first decrement gives -1 and the loop goes on for 2^32 passes.
    do {
        ctx->gpr[t0] = velkor::sign_extend(velkor::load_u32(rdram, ctx->gpr[a0]));
        velkor::store_u32(rdram, ctx->gpr[a1], static_cast<std::uint32_t>(ctx->gpr[t0]));
        ctx->gpr[a0] = velkor::sign_extend(static_cast<std::uint32_t>(ctx->gpr[a0] + 4));
        ctx->gpr[a1] = velkor::sign_extend(static_cast<std::uint32_t>(ctx->gpr[a1] + 4));
        ctx->gpr[a2] = velkor::sign_extend(static_cast<std::uint32_t>(ctx->gpr[a2] - 1));
    } while (ctx->gpr[a2] != 0);
}

// addu, xor, sll, srl, and, or, slt, subu, addiu, bne: 10 instructions.
constexpr int mix_instructions = 10;
void emit_mix(LiveGenerator& g) {
    g.place_label("L_80001000");
    g.binary_operation(binary_table.at(InstrId::addu), r_form(t0, t0, t1));
    g.binary_operation(binary_table.at(InstrId::xor_), r_form(t1, t1, t0));
    g.binary_operation(binary_table.at(InstrId::sll), r_form(t2, 0, t0, 3));
    g.binary_operation(binary_table.at(InstrId::srl), r_form(t3, 0, t1, 5));
    g.binary_operation(binary_table.at(InstrId::and_), r_form(t2, t2, t3));
    g.binary_operation(binary_table.at(InstrId::or_), r_form(t0, t0, t2));
    g.binary_operation(binary_table.at(InstrId::slt), r_form(t3, t0, t1));
    g.binary_operation(binary_table.at(InstrId::subu), r_form(t1, t1, t3));
    g.binary_operation(binary_table.at(InstrId::addiu), i_form(a2, a2, -1));
    loop_back_while_nonzero(g, a2);
}

// The statements follow emit_mix one for one. Keep both in step with mix_instructions, or the two
// timings stop describing the same work.
void native_mix(std::uint8_t*, velkor_context* ctx) {
    std::uint64_t* r = ctx->gpr;
    do {
        r[t0] = sext32(r[t0] + r[t1]);
        r[t1] = r[t1] ^ r[t0];
        r[t2] = sext32(static_cast<std::uint32_t>(r[t0]) << 3);
        r[t3] = sext32(static_cast<std::uint32_t>(r[t1]) >> 5);
        r[t2] = r[t2] & r[t3];
        r[t0] = r[t0] | r[t2];
        // slt compares the full 64-bit registers as signed values, hence the casts from the
        // unsigned register type.
        r[t3] = static_cast<std::int64_t>(r[t0]) < static_cast<std::int64_t>(r[t1]);
        r[t1] = sext32(r[t1] - r[t3]);
        r[a2] = sext32(r[a2] - 1);
    } while (r[a2] != 0);
}

// Runs before each timed call because the loops use up their inputs: a2 ends at 0 and the copy
// advances both pointers by 0x4000. Its five stores are timed too, but are spread over 4096
// passes.
void prepare(Machine& m) {
    m.ctx.gpr[a0] = sext32(source);
    m.ctx.gpr[a1] = sext32(destination);
    m.ctx.gpr[a2] = words;
    m.ctx.gpr[t0] = 0x12345;
    m.ctx.gpr[t1] = 0x6789;
}

// The counter is a rate of executed instructions, inverted into seconds per instruction. One call
// of the copy counts as 6 * 4096 = 24576 instructions.
void run(benchmark::State& state, velkor_func_t* function, int instructions_per_iteration) {
    Machine m;
    for (auto _ : state) {
        prepare(m);
        function(m.rdram.data(), &m.ctx);
        benchmark::DoNotOptimize(m.ctx.gpr[t0]);
    }
    // Seconds per MIPS instruction, printed with an SI prefix (n for ns).
    state.counters["time/instruction"] = benchmark::Counter(
        static_cast<double>(instructions_per_iteration) * words * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The program is built before run enters its timed loop, so the cost of generating code stays out
// of the result.
void BM_CopyGenerated(benchmark::State& state) {
    Program program(emit_copy);
    run(state, program.output.functions[0], copy_instructions);
}
void BM_CopyNative(benchmark::State& state) { run(state, &native_copy, copy_instructions); }
void BM_MixGenerated(benchmark::State& state) {
    Program program(emit_mix);
    run(state, program.output.functions[0], mix_instructions);
}
void BM_MixNative(benchmark::State& state) { run(state, &native_mix, mix_instructions); }

BENCHMARK(BM_CopyGenerated);
BENCHMARK(BM_CopyNative);
BENCHMARK(BM_MixGenerated);
BENCHMARK(BM_MixNative);

} // namespace

BENCHMARK_MAIN();
