// Fuzz entry for display lists. Each input runs on a state and interpreter of its own over a
// 1 MiB RDRAM with a guard page after it, then a full sync closes the workload the list filled.
// Whatever the list does (loops, branches past RDRAM, deep calls, commands cut by the end), the
// task ends with no return addresses left and the next task runs normally.
#include "dl_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dl_kit.h"
#include "qeld/dl/gbi.h"

namespace {

using QELD::test::ListBuilder;
using QELD::test::Rig;

constexpr uint32_t rdramSize = 1u << 20;
constexpr uint32_t listAddress = 0x10000;
constexpr uint32_t afterAddress = 0x8000; // the follow-up task, below the input
constexpr uint32_t ucodeText = 0x1000, ucodeData = 0x3000; // where the rig writes the microcode

uint64_t replayedLoadBytes = 0;

void require(bool condition, const char* what, uint8_t microcode) {
    if (!condition) {
        std::fprintf(stderr, "display-list fuzz (microcode choice %u): %s\n", unsigned(microcode), what);
        std::abort();
    }
}

} // namespace

int velkorFuzzDisplayList(const uint8_t* data, size_t size) {
    replayedLoadBytes = 0;
    if (size == 0) {
        return 0;
    }
    const std::vector<QELD::GBIDescriptor>& descriptors = QELD::builtInGBIDescriptors();
    // 255: a raw RDP list; 254: the F3D family detected by its version text; else a descriptor.
    const bool raw = data[0] == 255;
    const bool byVersionText = data[0] == 254;
    const size_t choice = data[0] % descriptors.size();
    Rig rig(rdramSize);
    if (raw || byVersionText) {
        rig.useF3D();
    } else {
        rig.useDescriptor(descriptors[choice].name);
    }
    const size_t length = std::min<size_t>(size - 1, rdramSize - listAddress);
    rig.rdram.writeConsoleBytes(listAddress, std::string(reinterpret_cast<const char*>(data + 1), length));

    if (raw) {
        rig.runRaw(listAddress, 0, uint32_t(length));
    } else {
        rig.runAt(listAddress);
    }
    require(rig.state->returnStack.empty(), "return addresses were left after the task", data[0]);

    // The next task runs normally: its RDPHALF_1 reaches the state and its full sync closes the
    // workload the fuzzed list filled.
    const uint32_t family = raw || byVersionText ? 2 : descriptors[choice].family;
    if (family == 0) {
        return 0; // a build without a command table of its own
    }
    const bool secondGeneration = family == 7 || family == 8 || family == 10 || family == 11;
    // A task brings its microcode: the list may have loaded another.
    rig.loadUCode(ucodeText, ucodeData);
    ListBuilder after;
    const uint32_t half1 = secondGeneration ? 0xE1000000 : family == 5 ? 0xB3000000 : 0xB4000000; // RDPHALF_1
    after.raw(half1, 77).fullSync();
    if (secondGeneration) {
        after.ex2End();
    } else {
        after.end();
    }
    rig.run(afterAddress, after);
    require(rig.state->returnStack.empty(), "the follow-up task left return addresses", data[0]);
    require(rig.state->rdpHalf1 == 77, "the follow-up task did not run", data[0]);
    replayedLoadBytes = rig.state->replayedLoadBytes;
    return 0;
}

uint64_t velkorFuzzDisplayListReplayedLoadBytes() { return replayedLoadBytes; }
