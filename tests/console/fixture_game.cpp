// A small game made of host functions that starts up the way the console's games do,
// run through the program's own start-up path.
//   fixture_game FOLDER ROM
// FOLDER is the application folder, ROM a synthetic image (header word 0x80371240 and
// the internal name "FIXTURE" at 0x20), stored and started as game "fixture".
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <xxhash.h>

#include "app_callbacks.h"
#include "ostrakern/controller.h"
#include "ostrakern/threads.h"
#include "velkor/game.h"
#include "velkor/os_replacements.h"
#include "velkor/overlays.h"
#include "velkor/pi.h"
#include "velkor/platform/host.h"
#include "velkor/recomp.h"
#include "velkor/rom.h"
#include "velkor/runtime.h"
#include "velkorui/config_tabs.h"
#include "velkorui/renderer.h"
#include "velkorui/ui.h"

using namespace velkor;

namespace {

// The thread entry points are given as offsets from this address and have to agree with the
// function table below.
constexpr uint32_t entry_vram = 0x80246000;
constexpr uint32_t thread1 = 0x80300000;
constexpr uint32_t thread3 = 0x80300100;
constexpr uint32_t vi_queue = 0x80310000;
constexpr uint32_t task_queue = 0x80310100;
constexpr uint32_t park_queue = 0x80310200;
constexpr uint32_t messages = 0x80311000;
constexpr uint32_t graphics_task = 0x80320000;
constexpr uint32_t audio_task = 0x80320040;
constexpr uint32_t eeprom_buffer = 0x80320100;
constexpr uint32_t vi_frames = 120;

// Calls a host routine as game code would. The first arguments go into consecutive registers from
// a0, so args may hold at most four; the rest go on the stack from sp + 16, past the space the
// calling convention reserves for those four. Values are sign-extended, as the 64-bit registers
// hold 32-bit words. The result is left in v0 of the context.
void call(velkor_func_t* routine, uint8_t* rdram, velkor_context* ctx, std::initializer_list<uint32_t> args,
          std::initializer_list<uint32_t> stack_args = {}) {
    int reg_number = reg::a0;
    for (uint32_t a : args) ctx->gpr[reg_number++] = sign_extend(a);
    uint32_t slot = uint32_t(ctx->gpr[reg::sp]) + 16;
    for (uint32_t a : stack_args) {
        store_u32(rdram, slot, a);
        slot += 4;
    }
    routine(rdram, ctx);
}

void create_queue(uint8_t* rdram, velkor_context* ctx, uint32_t queue, uint32_t slots, uint32_t count) {
    call(osCreateMesgQueue_velkor, rdram, ctx, {queue, slots, count});
}

// Clears all 16 words before filling in three, because the same record is reused every frame and
// must not carry over old fields.
void write_task(uint8_t* rdram, uint32_t task, uint32_t type) {
    for (uint32_t offset = 0; offset < 64; offset += 4) store_u32(rdram, task + offset, 0);
    store_u32(rdram, task + 0x00, type);
    store_u32(rdram, task + 0x18, 0x80330000); // microcode data image (zeros)
    store_u32(rdram, task + 0x30, 0x80331000); // an empty command list
}

// Thread 3: takes the VI event, runs 120 frames of one graphics and one audio task,
// writes the EEPROM and quits.
void game_thread3(uint8_t* rdram, velkor_context* ctx) {
    create_queue(rdram, ctx, vi_queue, messages, 8);
    // The queues share one block of message storage at 4 bytes a slot: the 8 VI slots end at 0x20,
    // and these 16 fill 0x40 to 0x7F. Raising a slot count needs the offsets checked again.
    create_queue(rdram, ctx, task_queue, messages + 0x40, 16);
    create_queue(rdram, ctx, park_queue, messages + 0x100, 1);
    // A video mode record (NTSC-like low resolution); the VI takes over once a mode is set.
    const uint32_t mode = 0x80321000;
    const uint32_t mode_words[] = {2, 0x311E, 320, 0x03E52239, 0x20D, 0xC15, 0x0C150C15, 0x006C02EC, 0x200, 0};
    for (uint32_t i = 0; i < 10; i++) store_u32(rdram, mode + 4 * i, mode_words[i]);
    call(osViSetMode_velkor, rdram, ctx, {mode});
    // The final 1 asks for a message at every retrace.
    call(osViSetEvent_velkor, rdram, ctx, {vi_queue, 0x1234, 1});
    // Both completion events go to the same queue, so a single loop can empty it.
    call(osSetEventMesg_velkor, rdram, ctx, {4, task_queue, 0x55}); // SP
    call(osSetEventMesg_velkor, rdram, ctx, {9, task_queue, 0x66}); // DP
    uint32_t vi_messages = 0;
    while (vi_messages < vi_frames) {
        // The final 1 makes the receive block, so the loop runs once per VI message.
        call(osRecvMesg_velkor, rdram, ctx, {vi_queue, 0, 1});
        vi_messages++;
        write_task(rdram, graphics_task, 1);
        call(osSpTaskStartGo_velkor, rdram, ctx, {graphics_task});
        write_task(rdram, audio_task, 2);
        call(osSpTaskStartGo_velkor, rdram, ctx, {audio_task});
        // Takes messages without blocking while v0 is 0 and stops when the queue is empty. It does
        // not wait for this frame's tasks; late completions are picked up in a later frame.
        do {
            call(osRecvMesg_velkor, rdram, ctx, {task_queue, 0, 0});
        } while (ctx->gpr[reg::v0] == 0);
    }
    std::printf("VI messages: %u\n", vi_messages);
    // Flushed before the shutdown starts, since output to a pipe or file is buffered.
    std::fflush(stdout);
    for (uint32_t i = 0; i < 8; i++) store_u8(rdram, eeprom_buffer + i, uint8_t(0xA0 + i));
    // EEPROM blocks are 8 bytes long, so block 2 puts 0xA0 to 0xA7 at bytes 16 to 23.
    call(osEepromWrite_velkor, rdram, ctx, {park_queue, 2, eeprom_buffer});
    velkor::quit();
    // Blocks the thread here after the quit request, instead of letting its function return at
    // once.
    call(osRecvMesg_velkor, rdram, ctx, {park_queue, 0, 1});
}

// Thread 1: makes thread 3, then becomes the idle thread.
void game_thread1(uint8_t* rdram, velkor_context* ctx) {
    // The fifth and sixth arguments, stack top and priority, go on the stack. Thread 3 gets
    // priority 20 against 10 for thread 1.
    call(osCreateThread_velkor, rdram, ctx, {thread3, 3, entry_vram + 0x200, 0}, {0x80390000, 20});
    call(osStartThread_velkor, rdram, ctx, {thread3});
    // A null thread means the caller, which drops itself to the idle priority 0 before entering
    // the idle loop.
    call(osSetThreadPri_velkor, rdram, ctx, {0, 0});
    ostrakern::idle_loop(rdram);
}

void game_entry(uint8_t* rdram, velkor_context* ctx) {
    // The stack pointer has to be set before the first call, because call() writes the stack
    // arguments relative to it.
    ctx->gpr[reg::sp] = sign_extend(0x80370000);
    call(osCreateThread_velkor, rdram, ctx, {thread1, 1, entry_vram + 0x100, 0}, {0x80380000, 10});
    call(osStartThread_velkor, rdram, ctx, {thread1});
}

// The offsets 0x100 and 0x200 are the ones added to entry_vram when the threads are created;
// changing one side means changing the other.
FuncEntry functions[] = {{game_entry, 0x000, 0x100}, {game_thread1, 0x100, 0x100}, {game_thread3, 0x200, 0x100}};
// The 3 is the number of entries in functions and must grow with it.
SectionTableEntry sections[] = {{0x1000, entry_vram, 0x100000, 0, functions, 3, nullptr, 0, 0}};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fixture_game FOLDER ROM\n");
        return 2;
    }
    velkor::platform::install_quit_signal_handlers();
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), {});

    set_config_path(argv[1]);
    GameEntry game;
    // The hash is taken from the very file given on the command line, so the image can be
    // regenerated without editing a constant here.
    game.rom_hash = XXH3_64bits(rom.data(), rom.size());
    game.internal_name = "FIXTURE";
    game.display_name = "Fixture";
    game.game_id = "fixture";
    game.mod_game_id = "fixture";
    game.save_type = SaveType::Eep4k;
    game.entrypoint_address = sign_extend(entry_vram);
    game.entrypoint = game_entry;
    // The game has to be registered before select_rom, which is given its id.
    register_game(game);
    const RomValidationError stored = select_rom(argv[2], "fixture");
    if (stored != RomValidationError::Good) {
        std::fprintf(stderr, "the fixture ROM was refused: %s\n", std::string(rom_validation_message(stored)).c_str());
        return 1;
    }
    overlays::register_overlays({sections, 1, 1}, {});
    set_pi_hooks({nullptr, post_pi_completion});

    // The audio subsystem has to be up before the output is opened.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    gvda::open_audio_output();

    // The interface starts with the renderer, as in the program.
    velkorui::programconfig::set_program_name("Fixture");
    velkorui::register_primary_font("VelkorSans-Regular.ttf", "DejaVu Sans");
    velkorui::register_extra_font("VelkorSans-Bold.ttf");
    velkorui::config::finalize();

    // argv takes pointers to writable characters, so these are arrays and not string literals. The
    // null at the end of args is not counted in argc.
    char game_arg[] = "--game";
    char game_name[] = "fixture";
    char* args[] = {argv[0], game_arg, game_name, nullptr};
    StartConfig config;
    config.argc = 3;
    config.argv = args;
    Version::from_string("1.0.0", config.project_version);
    config.rsp_ucode_lookup = gvda::get_rsp_microcode;
    config.renderer_callbacks.create_render_context = velkorui::renderer::create_qeld_context;
    config.audio_callbacks = {gvda::queue_samples, gvda::get_frames_remaining, gvda::set_frequency};
    config.gfx_callbacks = {gvda::create_gfx, gvda::create_window, nullptr};
    config.event_retry_flags = {true, true, true, false, false, false, true};
    // The locals that config points to, args among them, stay alive for the whole call. The audio
    // output is closed only once start has returned, and its status becomes the exit code.
    const int status = start(config);
    gvda::close_audio_output();
    return status;
}
