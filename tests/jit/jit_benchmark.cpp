// Emission speed: a synthetic function of 10,000 emitted instructions, generated and
// freed; reports emitted bytes and instructions per second, beside the emission alone (the
// baseline of the same run: what placing the code in executable memory adds).
#include "velkor/jit/jit.h"

#include <benchmark/benchmark.h>

#include "benchmark_ratio.h"

using namespace velkor::jit;

namespace {

constexpr int kOperations = 10000;

// A mix like recompiled code: slot loads and stores, 32-bit arithmetic with sign
// extension, shifts, compares with forward jumps and host calls.
void emit_synthetic(Compiler& c) {
    c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
    int n = 0;
    for (int i = 0; n < kOperations; ++i) {
        const int slot = 8 * (i % 32);
        switch (i % 8) {
        case 0: c.emit_op2(ADD | OP32, reg(R0), mem(S1, slot), imm(i)); ++n; break;
        case 1: c.emit_op1(MOV_S32, reg(R0), reg(R0)); c.emit_op1(MOV, mem(S1, slot), reg(R0)); n += 2; break;
        case 2: c.emit_op2(MSHL | OP32, reg(R1), mem(S1, slot), imm(3)); ++n; break;
        case 3: c.emit_op2(XOR, mem(S1, slot), mem(S1, slot + 8), reg(R1)); ++n; break;
        case 4: {
            Jump* skip = c.emit_cmp(SIG_LESS, mem(S1, slot), imm(0));
            c.emit_op1(MOV_S16, reg(R2), mem(S0, R0));
            set_label(skip, c.emit_label());
            n += 2;
            break;
        }
        case 5: c.emit_fop2(ADD_F32, mem(S1, slot), mem(S1, slot), freg(FR0)); ++n; break;
        case 6: c.emit_op2u(SUB | SET_LESS, reg(R0), reg(R1)); c.emit_op_flags(MOV, mem(S1, slot), LESS); n += 2; break;
        default:
            c.emit_op1(MOV, reg(R0), reg(S1));
            c.emit_icall(CALL, args_v(ARG_P), imm(0x1000));
            n += 2;
            break;
        }
    }
    c.emit_return_void();
}

void BM_EmitAndGenerate(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        Compiler c;
        emit_synthetic(c);
        void* code = c.generate_code();
        benchmark::DoNotOptimize(code);
        bytes += c.get_generated_code_size();
        free_code(code);
    }
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
    state.counters["instructions/s"] = benchmark::Counter(
        static_cast<double>(kOperations) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes/function"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_EmitAndGenerate)->Unit(benchmark::kMicrosecond);

// The same emission, the compiler freed without generating.
void BM_EmitOnly(benchmark::State& state) {
    for (auto _ : state) {
        Compiler c;
        emit_synthetic(c);
        benchmark::ClobberMemory();
    }
    state.counters["instructions/s"] = benchmark::Counter(
        static_cast<double>(kOperations) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmitOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return velkor::bench::run_with_ratios(
        argc, argv, {{"emit and generate", "BM_EmitAndGenerate", "BM_EmitOnly", 0}},
        {{"emit and generate", "BM_EmitAndGenerate", kOperations / 1e6, "M instructions/s", 20}});
}
