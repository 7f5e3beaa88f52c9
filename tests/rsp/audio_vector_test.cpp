// The vectorised audio microcode against the per-sample reference, over seeded command lists:
// random samples, codebooks, taps, volumes and rates, buffers that lie apart, coincide, overlap
// or wrap at the top of DMEM. DMEM and RDRAM must come out byte for byte the same.
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "reference_asp_main.h"

#include <random>

namespace {

using namespace rsp_test;

ostrakern::rsp::ucode_func_t* g_microcode = nullptr;
ostrakern::rsp::ucode_func_t* lookup(const ostrakern::OSTask*) { return g_microcode; }

// A buffer offset (from the buffer base): mostly 16-byte aligned and apart, sometimes odd,
// near the top of DMEM or on top of another.
uint16_t buffer_offset(std::mt19937& rng) {
    switch (rng() % 8) {
    case 0: return uint16_t(rng());                       // anywhere, wrapping
    case 1: return uint16_t(0xA30 + (rng() % 8) * 2);     // at the top of DMEM
    case 2: return uint16_t((rng() % 0x40) * 2);          // even, often overlapping
    default: return uint16_t((rng() % 0x50) * 16);
    }
}

uint16_t sample_count(std::mt19937& rng) {
    switch (rng() % 6) {
    case 0: return uint16_t(rng() % 0x900);
    case 1: return 0;
    default: return uint16_t(16 * (1 + rng() % 24));
    }
}

// One voice: load, decode, resample, set the envelope, mix, with random parameters.
void random_voice(AudioFixture& f, std::mt19937& rng, uint32_t voice) {
    const uint32_t state = 0x800000 + voice * 0x100;
    f.set_buffers(buffer_offset(rng), buffer_offset(rng), sample_count(rng));
    f.command(LOADBUFF, 0, 0x600000 + (rng() % 0x400) * 8);
    f.set_buffers(buffer_offset(rng), buffer_offset(rng), sample_count(rng));
    f.command(ADPCM, (rng() % 4) << 16, state);
    f.set_buffers(buffer_offset(rng), buffer_offset(rng), sample_count(rng));
    f.command(RESAMPLE, ((rng() % 4) << 16) | (rng() & 0xFFFF), state + 0x40);
    f.command(SETVOL, 0x060000 | (rng() & 0xFFFF), 0);
    f.command(SETVOL, 0x040000 | (rng() & 0xFFFF), 0);
    f.command(SETVOL, 0x020000 | (rng() & 0xFFFF), rng() % 3 == 0 ? rng() : 0x10000 + (rng() % 0x4000) - 0x2000);
    f.command(SETVOL, 0x000000 | (rng() & 0xFFFF), rng() % 3 == 0 ? rng() : 0x10000 + (rng() % 0x4000) - 0x2000);
    f.command(SETVOL, 0x080000 | (rng() & 0xFFFF), rng() & 0xFFFF);
    // The four outputs: often some of them one buffer, so that the order of their updates shows.
    uint16_t outputs[4];
    for (uint16_t& output : outputs) output = buffer_offset(rng);
    if (rng() % 2 == 0) {
        const uint16_t pool[2] = {outputs[0], outputs[1]};
        for (uint16_t& output : outputs) output = pool[rng() % 2];
    }
    f.command(SETBUFF, 0x080000 | outputs[1], (uint32_t(outputs[2]) << 16) | outputs[3]);
    f.set_buffers(buffer_offset(rng), outputs[0], sample_count(rng));
    f.command(ENVMIXER, (rng() % 2) << 16, state + 0x80);
}

TEST(AudioVector, MatchesThePerSampleReferenceOnRandomLists) {
    std::mt19937 rng(92);
    for (int round = 0; round < 120; round++) {
        AudioFixture f;
        for (uint32_t j = 0; j < 0x2000; j++) f.put8(0x600000 + j, uint8_t(rng()));
        for (uint32_t j = 0; j < 0x1000; j++) f.put8(0x800000 + j, uint8_t(rng()));
        // Codebooks of random values (the extremes included), loaded for all sixteen headers.
        // Half the rounds have books of the size games use (whose sums fit 32 bits), half any values.
        const bool small_books = round % 2 == 0;
        for (uint32_t j = 0; j < 0x200; j += 2) {
            uint16_t value = rng() % 8 == 0 ? uint16_t(0x8000 | (rng() & 1) * 0x7FFF) : uint16_t(rng());
            if (small_books) value = uint16_t(int16_t(int32_t(rng() % 0x1000) - 0x800));
            f.put16(0x700000 + j, value);
        }
        f.set_resample_taps([&](uint32_t, int16_t taps[4]) {
            for (int k = 0; k < 4; k++) taps[k] = rng() % 8 == 0 ? int16_t(-32768) : int16_t(rng());
        });
        f.command(LOADADPCM, 0x200, 0x700000);
        const uint32_t voices = 1 + rng() % 6;
        for (uint32_t voice = 0; voice < voices; voice++) random_voice(f, rng, voice);
        f.set_buffers(0, buffer_offset(rng), sample_count(rng));
        f.command(SAVEBUFF, 0, 0x900000);

        ostrakern::rsp::set_ucode_lookup_callback(&lookup);
        const ostrakern::OSTask task = f.task();
        uint8_t* const dmem = ostrakern::rsp::dmem();
        std::vector<uint8_t> dmem_before(dmem, dmem + ostrakern::rsp::dmem_size);
        for (size_t i = 0x5C0; i < dmem_before.size(); i++) dmem_before[i] = uint8_t(rng());
        const std::vector<uint8_t> rdram_before = f.rdram;

        std::copy(dmem_before.begin(), dmem_before.end(), dmem);
        g_microcode = &reference_aspMain_run;
        testing::internal::CaptureStdout();
        const bool reference_ran = ostrakern::rsp::run_task(f.rdram.data(), &task);
        const std::vector<uint8_t> reference_dmem(dmem, dmem + ostrakern::rsp::dmem_size);
        const std::vector<uint8_t> reference_rdram = f.rdram;

        std::copy(dmem_before.begin(), dmem_before.end(), dmem);
        f.rdram = rdram_before;
        g_microcode = &aspMain_run;
        const bool ran = ostrakern::rsp::run_task(f.rdram.data(), &task);
        testing::internal::GetCapturedStdout();

        ASSERT_EQ(ran, reference_ran) << "round " << round;
        ASSERT_EQ(std::vector<uint8_t>(dmem, dmem + ostrakern::rsp::dmem_size), reference_dmem) << "round " << round;
        ASSERT_TRUE(f.rdram == reference_rdram) << "round " << round;
    }
}

} // namespace
