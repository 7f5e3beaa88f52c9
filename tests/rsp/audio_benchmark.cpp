// One audio frame of 24 voices (ADPCM, resample, envelope mix) per task, reported as a
// fraction of the 1/60 s frame the task must fit in.
#include <benchmark/benchmark.h>

#include "audio_fixture.h"

using namespace rsp_test;

static void BM_AudioFrame24Voices(benchmark::State& state) {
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
    ostrakern::rsp::set_ucode_lookup_callback(&gvda::get_rsp_microcode);
    ostrakern::OSTask task = f.task();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrakern::rsp::run_task(f.rdram.data(), &task));
    }
    state.counters["commands"] = double(f.list.size() / 2);
    state.counters["frame_fraction"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioFrame24Voices);

BENCHMARK_MAIN();
