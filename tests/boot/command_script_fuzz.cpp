#include "command_script_fuzz.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "boot_engine.h"
#include "boot_scene.h"
#include "gvda/functions.h"
#include "gvda/game.h"
#include "ostrakern/error_handling.h"
#include "velkor/overlays.h"

namespace {

constexpr uint32_t rdram_size = 8u << 20;
constexpr uint32_t segment_table = 0x8033B400;
constexpr uint32_t script_address = 0x80240000;
constexpr size_t max_script = 0x10000;
constexpr uint32_t stack_top = 0x80400000;

struct FatalExit {
    int status;
};
// The game thread would stay in the OS runtime's idle loop for good: the input ends there.
struct Parked {};

// The table's terminal command parks its thread in the idle loop; the fuzzer's thread is no
// game thread, so the input ends where the game's thread would stay.
constexpr uint32_t idle_command = 0x80383E44;
void park(uint8_t*, velkor_context*) { throw Parked{}; }

size_t fatal_exits = 0;

struct Setup {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(rdram_size);
    gvda::boot::EngineFunctions engine;
    const std::vector<std::pair<uint32_t, uint32_t>> tables = gvda::boot::handler_table_words();
    Setup() {
        ostrakern::set_fatal_exit_hook([](int status) { throw FatalExit{status}; });
        gvda::set_checked_rdram_size(rdram_size);
        velkor::overlays::exchange_loaded_function(static_cast<int32_t>(idle_command), park);
    }
};

} // namespace

int gvdaFuzzCommandScript(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup(); // lives as long as the fuzzer's process
    uint8_t* rdram = setup->rdram.data();
    std::memset(rdram, 0, rdram_size);
    for (const auto& [vram, word] : setup->tables) velkor::store_u32(rdram, vram, word);
    gvda::sw(rdram, segment_table + 4 * uint32_t(gvda::boot::scene::segment), script_address & 0x1FFFFFFF);
    const size_t length = std::min(size, max_script);
    for (size_t i = 0; i < length; ++i) gvda::sb(rdram, script_address + uint32_t(i), data[i]);

    velkor_context ctx{};
    velkor::init_context(&ctx);
    gvda::set_gpr(&ctx, gvda::reg::sp, stack_top);
    gvda::set_gpr(&ctx, gvda::reg::a0, script_address);
    try {
        func_803805C8(rdram, &ctx);
    } catch (const FatalExit& e) {
        if (e.status != 1) __builtin_trap(); // every fatal path of the game ends with status 1
        ++fatal_exits;
    } catch (const Parked&) {
    }
    return 0;
}

size_t gvdaFuzzCommandScriptFatalExits() { return fatal_exits; }
