// One audio frame of 24 voices (ADPCM, resample, envelope mix) per task, reported as a
// fraction of the 1/60 s frame the task must fit in, beside the per-sample reference microcode
// on the same list (the baseline of the same run).
#include <benchmark/benchmark.h>

#include "audio_fixture.h"
#include "benchmark_ratio.h"
#include "reference_asp_main.h"

using namespace rsp_test;

namespace {

ostrakern::rsp::ucode_func_t* g_microcode = nullptr;
ostrakern::rsp::ucode_func_t* lookup(const ostrakern::OSTask*) { return g_microcode; }

void audio_frame(benchmark::State& state, ostrakern::rsp::ucode_func_t* microcode) {
    AudioFixture f;
    for (uint32_t j = 0; j < 0x4000; j++) f.put8(0x600000 + j, uint8_t(j * 31 + 7));
    f.command(LOADADPCM, 0x100, 0x700000);
    for (uint32_t voice = 0; voice < 24; voice++) {
        const uint32_t state_base = 0x800000 + voice * 0x100;
        f.set_buffers(0x000, 0, 0x68);
        f.command(LOADBUFF, 0, 0x600000 + voice * 0x80);
        f.set_buffers(0x000, 0x100, 0x170);
        f.command(ADPCM, 0, state_base);
        f.set_buffers(0x120, 0x300, 0x170);
        f.command(RESAMPLE, 0x5000, state_base + 0x40);
        f.command(SETVOL, 0x060000 | 0x6000, 0);
        f.set_buffers(0x300, 0x480, 0x170);
        f.command(ENVMIXER, 0, state_base + 0x80);
    }
    f.set_buffers(0, 0x480, 0x170);
    f.command(SAVEBUFF, 0, 0x900000);
    g_microcode = microcode;
    ostrakern::rsp::set_ucode_lookup_callback(&lookup);
    ostrakern::OSTask task = f.task();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrakern::rsp::run_task(f.rdram.data(), &task));
    }
    state.counters["commands"] = double(f.list.size() / 2);
}

void BM_AudioFrame24Voices(benchmark::State& state) { audio_frame(state, &aspMain_run); }
void BM_AudioFrame24VoicesReference(benchmark::State& state) { audio_frame(state, &reference_aspMain_run); }

} // namespace

BENCHMARK(BM_AudioFrame24Voices);
BENCHMARK(BM_AudioFrame24VoicesReference);

int main(int argc, char** argv) {
    // Seconds a task x 6000 = percent of a 1/60 s frame.
    return velkor::bench::run_with_ratios(
        argc, argv, {{"24 voices", "BM_AudioFrame24Voices", "BM_AudioFrame24VoicesReference", 0}},
        {{"24 voices", "BM_AudioFrame24Voices", 6000, "% of a frame", 0.5, true}});
}
