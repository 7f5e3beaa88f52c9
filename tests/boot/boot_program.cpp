// Boots the recompiled game on a synthetic ROM image, the whole program path: the ROM store, the
// runtime and the console OS runtime with their threads, the game's entry, the RSP task runner
// with the audio microcode, and the display-list interpreter on every graphics task. Prints one
// line per frame and ends with status 0 once the frames asked for have run; the game's own
// fatal paths end it with their message and status 1.
//
//   gvda_boot_run [--image scene|zero|overrun] [--frames N] [--input FRAME:BUTTONS:X:Y]... [--probe]
//
// --probe goes on past each unwritten game function (with 0 in v0) and names it once: the road
// from the entry that a run takes, while game units are still open. A probe run proves nothing
// about the frames.
#include <xxhash.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app_callbacks.h"
#include "boot_scene.h"
#include "game_code.h"
#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "ostrakern/controller.h"
#include "recording_context.h"
#include "temp_folder.h"
#include "velkor/game.h"
#include "velkor/os_replacements.h"
#include "velkor/platform/unchecked_reads.h"
#include "velkor/pi.h"
#include "velkor/recomp.h"
#include "velkor/rom.h"
#include "velkor/runtime.h"

namespace {

namespace fs = std::filesystem;
using namespace gvda::boot;

constexpr const char* game_id = "gvda.boot.synthetic";

// The checks sample the game's memory on the renderer's thread while the game thread goes on
// writing it, and allow for what they find (a counter one frame ahead): those reads race with the
// game by design.
using SampledGameMemory = velkor::platform::UncheckedReads;

constexpr uint32_t frame_counter = gvda::records::global::frame_counter;

struct InputStep {
    uint32_t frame; // from this controller poll on
    uint16_t buttons;
    float x, y;
};

struct Run {
    uint32_t frames_wanted = 600;
    std::vector<InputStep> input;
    std::atomic<uint8_t*> rdram{nullptr};
    std::atomic<uint32_t> polls{0};
    std::atomic<uint32_t> audio_tasks{0};
    std::atomic<uint32_t> peak{0};       // of every sample queued so far
    std::atomic<uint32_t> frame_peak{0}; // since the last frame took it
    bool probe = false;
    std::set<std::string> unwritten; // reached in a probe run
    std::mutex print;
};

Run& run() {
    static Run* instance = new Run(); // the game's threads outlive main
    return *instance;
}

void say(const char* format, auto... values) {
    std::lock_guard lock(run().print);
    std::printf(format, values...);
    std::fflush(stdout);
}

// --- probe: unwritten functions named, and passed --------------------------------------------

void probe_unwritten(uint8_t*, velkor_context* ctx, const char* name) {
    bool first = false;
    {
        std::lock_guard lock(run().print);
        first = run().unwritten.insert(name).second;
    }
    if (first) say("boot: unwritten %s reached\n", name);
    gvda::set_gpr(ctx, gvda::reg::v0, 0);
}

// --- input: the scripted steps, by controller poll --------------------------------------------

void poll_input() { run().polls.fetch_add(1); }

bool get_input(uint32_t port, uint16_t* buttons, float* x, float* y) {
    if (port != 0) return false;
    *buttons = 0;
    *x = *y = 0.0f;
    const uint32_t poll = run().polls.load();
    for (const InputStep& step : run().input) {
        if (step.frame <= poll) {
            *buttons = step.buttons;
            *x = step.x;
            *y = step.y;
        }
    }
    return true;
}

uint64_t connected(uint32_t port) { return port == 0 ? 1 : 0; }

// --- audio: the recompiled microcode, counted; the samples' peak -----------------------------

ostrakern::rsp::ucode_func_t* audio_microcode = nullptr;

int counted_audio(uint8_t* rdram, uint32_t ucode) {
    run().audio_tasks.fetch_add(1);
    return audio_microcode(rdram, ucode);
}

ostrakern::rsp::ucode_func_t* microcode_for(const ostrakern::OSTask* task) {
    audio_microcode = gvda::get_rsp_microcode(task);
    return audio_microcode != nullptr ? counted_audio : nullptr;
}

void raise_to(std::atomic<uint32_t>& value, uint32_t to) {
    uint32_t now = value.load();
    while (now < to && !value.compare_exchange_weak(now, to)) {
    }
}

void queue_samples(int16_t* samples, uint32_t count) {
    uint32_t peak = 0;
    for (uint32_t i = 0; i < count; ++i) peak = std::max<uint32_t>(peak, uint32_t(std::abs(int32_t(samples[i]))));
    raise_to(run().peak, peak);
    raise_to(run().frame_peak, peak);
}
uint32_t frames_remaining() { return 0; }
void set_frequency(uint32_t) {}

// --- frames ---------------------------------------------------------------------------------

// What the frames must show: every list walked without a fault, the game's frame counter one
// up on each frame, draw calls on every frame once the area is shown, an audio task for each
// frame, each scripted input step in controller 0's record, the scene's object turning while
// the stick is held and only then, and silence until the scene asks for its music, then its
// sound within `sound_within` frames and still in the run's last `sound_kept` frames. A run
// that breaks one ends with status 1 naming it, after the frames asked for.
struct FrameChecks {
    uint32_t last_counter = 0;
    int64_t counter_base = 0;         // the counter before the first frame
    uint32_t first_drawn = 0;         // the first frame with draw calls
    std::vector<uint32_t> input_seen; // per scripted step: the first frame whose controller showed it
    std::vector<int64_t> yaw;         // per frame: the scene object's movement yaw, or `no_object`
    std::vector<uint32_t> peak;       // per frame: the peak of the samples queued since the frame before
    uint32_t music_asked = 0;         // the first frame that saw the music's sequence on player 0
    uint32_t failures = 0;
};
constexpr int64_t no_object = INT64_MIN;

// The sound checks: a peak of an eighth of full scale is sound, 0 is silence. The request is
// seen when the game has begun to start the music on player 0 (the sequence number of player 0,
// set first), so the frames up to two before it must be silent: the frame before may already
// run while the music starts.
constexpr uint32_t audible_peak = 4096;
constexpr uint32_t sound_within = 60;
constexpr uint32_t sound_kept = 60;

// The object pool of the game's data; the scene's object is the one whose behaviour script
// starts with the scene behaviour's first word.
constexpr uint32_t object_pool = 0x8033D488;
constexpr uint32_t object_size = 0x260;
constexpr uint32_t object_count = 240;
constexpr uint32_t object_behaviour = 0x20C;

int64_t scene_object_yaw(uint8_t* rdram) {
    const uint32_t first = scene::behaviour().front();
    for (uint32_t i = 0; i < object_count; ++i) {
        const uint32_t object = object_pool + i * object_size;
        const uint32_t script = velkor::load_u32(rdram, object + object_behaviour);
        if (script < 0x80000000u || script - 0x80000000u > velkor::rdram_commit_size - 4) continue;
        if (velkor::load_u32(rdram, script) != first) continue;
        return int32_t(velkor::load_u32(rdram, object + scene::movement_yaw));
    }
    return no_object;
}

int sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Marks each scripted step that controller 0's record shows this frame: its held buttons, and
// the stick's direction on each axis. A step counts only once the controller has been polled for
// it and after the step before it was seen, so a step that repeats an earlier state (the idle
// stick) is not taken for that state's first frames.
void note_input(FrameChecks& checks, uint8_t* rdram, uint32_t frame) {
    namespace controller = gvda::records::controller;
    uint16_t held = 0;
    int16_t x = 0, y = 0;
    {
        const SampledGameMemory sampling;
        held = controller::buttons_held::load(rdram, controller::address);
        x = controller::stick_x::load(rdram, controller::address);
        y = controller::stick_y::load(rdram, controller::address);
    }
    checks.input_seen.resize(run().input.size(), 0);
    for (size_t i = 0; i < run().input.size(); ++i) {
        const InputStep& step = run().input[i];
        if (checks.input_seen[i] != 0 || run().polls.load() < step.frame) continue;
        if (i > 0 && (checks.input_seen[i - 1] == 0 || checks.input_seen[i - 1] == frame)) continue;
        if (held == step.buttons && sign(x) == sign(step.x) && sign(y) == sign(step.y)) {
            checks.input_seen[i] = frame;
        }
    }
}

void fail(FrameChecks& checks, const char* format, auto... values) {
    if (++checks.failures <= 20) say(format, values...);
}

// The stick's turn: over each span in which controller 0 showed one scripted step (two frames
// kept off each end, for the frame the input reaches the object), the scene object's yaw moves
// against the stick's x when the step holds the stick past the dead zone, and stays otherwise,
// also before the first step.
void check_turns(FrameChecks& checks, uint32_t last_frame) {
    struct Span {
        uint32_t from, to;
        float x;
        uint32_t poll;
    };
    std::vector<Span> spans;
    uint32_t start = 0;
    while (start <= last_frame && checks.yaw[start] == no_object) ++start;
    if (start > last_frame) {
        fail(checks, "boot: FAIL the scene's object never appeared in the object pool\n");
        return;
    }
    uint32_t from = start;
    float x = 0.0f;
    uint32_t poll = 0;
    for (size_t i = 0; i <= run().input.size(); ++i) {
        const uint32_t to = i < run().input.size() ? checks.input_seen[i] : last_frame + 1;
        if (to == 0) continue; // never shown: reported above
        spans.push_back({from, to, x, poll});
        if (i < run().input.size()) {
            from = to;
            x = run().input[i].x;
            poll = run().input[i].frame;
        }
    }
    for (const Span& span : spans) {
        const uint32_t a = std::max(span.from, start) + 2, b = span.to - 2;
        if (b <= a || b > last_frame) continue;
        const int64_t ya = checks.yaw[a], yb = checks.yaw[b];
        if (ya == no_object || yb == no_object) {
            fail(checks, "boot: FAIL the scene's object left the pool between frames %u and %u\n", a, b);
            continue;
        }
        // The pad's gate maps a stick x of 0.2 to a raw x of about 16, past the dead zone of 9.
        const bool held = std::fabs(span.x) >= 0.2f;
        if (held && !(span.x > 0 ? yb < ya : yb > ya)) {
            fail(checks, "boot: FAIL the stick x %g from poll %u did not turn the scene's object (yaw %lld at frame %u, %lld at frame %u)\n",
                 double(span.x), span.poll, (long long)ya, a, (long long)yb, b);
        } else if (!held && span.x == 0.0f && ya != yb) {
            fail(checks, "boot: FAIL the scene's object turned without stick input (yaw %lld at frame %u, %lld at frame %u)\n",
                 (long long)ya, a, (long long)yb, b);
        }
    }
}

// Silence up to two frames before the music was asked for, sound within `sound_within` frames
// of it and in the last `sound_kept` frames; gives the first frame with sound (0 for none).
uint32_t check_sound(FrameChecks& checks, uint32_t last_frame) {
    const uint32_t asked = checks.music_asked;
    if (asked == 0) {
        fail(checks, "boot: FAIL the scene never asked for its music\n");
        return 0;
    }
    if (asked <= 2) fail(checks, "boot: FAIL the music was asked for at frame %u, before any silent frame\n", asked);
    for (uint32_t f = 1; f + 2 <= asked; ++f) {
        if (checks.peak[f] != 0) {
            fail(checks, "boot: FAIL sound (peak %u) at frame %u, before the music was asked for at frame %u\n",
                 checks.peak[f], f, asked);
            break;
        }
    }
    uint32_t first = 0;
    for (uint32_t f = asked; f <= last_frame && first == 0; ++f) {
        if (checks.peak[f] >= audible_peak) first = f;
    }
    if (first == 0 || first > asked + sound_within) {
        fail(checks, "boot: FAIL no sound (peak %u or more) within %u frames of the music asked for at frame %u\n",
             audible_peak, sound_within, asked);
    }
    uint32_t kept = 0;
    for (uint32_t f = last_frame > sound_kept ? last_frame - sound_kept + 1 : 1; f <= last_frame; ++f) {
        kept = std::max(kept, checks.peak[f]);
    }
    if (first != 0 && kept < audible_peak) {
        fail(checks, "boot: FAIL the sound stopped: peak %u over the last %u frames\n", kept, sound_kept);
    }
    return first;
}

void on_frame(const FrameRecord& frame) {
    static FrameChecks checks;
    uint8_t* rdram = run().rdram.load();
    uint32_t counter = 0;
    int64_t yaw = no_object;
    bool music = false;
    if (rdram != nullptr) {
        const SampledGameMemory sampling;
        counter = velkor::load_u32(rdram, frame_counter);
        yaw = scene_object_yaw(rdram);
        music = velkor::load_u8(rdram, gvda::records::global::player_0_sequence) == sound::music;
    }
    const uint32_t peak = run().frame_peak.exchange(0);
    say("boot: frame %u list 0x%08X draw calls %u fault %d counter %u audio tasks %u peak %u yaw %s\n", frame.index,
        frame.list, frame.draw_calls, frame.fault ? 1 : 0, counter, run().audio_tasks.load(), peak,
        yaw == no_object ? "-" : std::to_string(yaw).c_str());
    checks.peak.resize(frame.index + 1, 0);
    checks.peak[frame.index] = peak;
    if (checks.music_asked == 0 && music) checks.music_asked = frame.index;
    if (frame.fault) fail(checks, "boot: FAIL frame %u: the display list 0x%08X faulted\n", frame.index, frame.list);
    if (!frame.microcode) fail(checks, "boot: FAIL frame %u: the task names no microcode\n", frame.index);
    // The counter is read when the renderer takes the frame's list, while the game thread goes on:
    // it may already count the next frame. So it must never go back and must stay within one of
    // the frame's own number counted from the first frame.
    if (frame.index == 1) checks.counter_base = int64_t(counter) - 1;
    const int64_t expected = checks.counter_base + frame.index;
    if (counter < checks.last_counter || std::llabs(int64_t(counter) - expected) > 1) {
        fail(checks, "boot: FAIL frame %u: frame counter %u after %u (%lld expected)\n", frame.index, counter,
             checks.last_counter, (long long)expected);
    }
    checks.last_counter = counter;
    if (rdram != nullptr) note_input(checks, rdram, frame.index);
    checks.yaw.resize(frame.index + 1, no_object);
    checks.yaw[frame.index] = yaw;
    if (checks.first_drawn == 0 && frame.draw_calls > 0) checks.first_drawn = frame.index;
    if (checks.first_drawn != 0 && frame.draw_calls == 0) {
        fail(checks, "boot: FAIL frame %u: no draw call once the area is shown (from frame %u)\n", frame.index,
             checks.first_drawn);
    }
    if (frame.index < run().frames_wanted) return;

    const uint32_t audio = run().audio_tasks.load();
    if (checks.first_drawn == 0) fail(checks, "boot: FAIL no frame drew anything\n");
    // A frame's audio task may still be on its way when its graphics task arrives.
    if (audio + 2 < frame.index) fail(checks, "boot: FAIL %u audio tasks for %u frames\n", audio, frame.index);
    checks.input_seen.resize(run().input.size(), 0);
    for (size_t i = 0; i < run().input.size(); ++i) {
        const InputStep& step = run().input[i];
        if (checks.input_seen[i] == 0) {
            fail(checks, "boot: FAIL the controller never showed the input from poll %u (buttons 0x%04X, stick %g %g)\n",
                 step.frame, unsigned(step.buttons), double(step.x), double(step.y));
        }
    }
    check_turns(checks, frame.index);
    const uint32_t first_sound = check_sound(checks, frame.index);
    say("boot: %s after %u frames (drawn from frame %u, %u audio tasks, music asked at frame %u, sound from frame %u, "
        "peak %u, %u failures)\n",
        checks.failures == 0 ? "done" : "FAILED", frame.index, checks.first_drawn, audio, checks.music_asked,
        first_sound, run().peak.load(), checks.failures);
    std::quick_exit(checks.failures == 0 ? 0 : 1); // the game's threads never end
}

std::unique_ptr<ostrakern::renderer::RendererContext> make_context(uint8_t* rdram, ostrakern::renderer::WindowHandle,
                                                                   bool) {
    run().rdram.store(rdram);
    return std::make_unique<RecordingContext>(rdram, uint32_t(velkor::rdram_commit_size), on_frame);
}

// --- set-up -----------------------------------------------------------------------------------

bool parse(int argc, char** argv, std::string& image) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--image" && i + 1 < argc) {
            image = argv[++i];
        } else if (arg == "--frames" && i + 1 < argc) {
            run().frames_wanted = uint32_t(std::stoul(argv[++i]));
        } else if (arg == "--probe") {
            run().probe = true;
        } else if (arg == "--input" && i + 1 < argc) {
            InputStep step{};
            unsigned buttons = 0;
            if (std::sscanf(argv[++i], "%u:%x:%f:%f", &step.frame, &buttons, &step.x, &step.y) != 4) return false;
            step.buttons = uint16_t(buttons);
            run().input.push_back(step);
        } else {
            return false;
        }
    }
    return image == "scene" || image == "zero" || image == "overrun";
}

} // namespace

int main(int argc, char** argv) {
    std::string which = "scene";
    if (!parse(argc, argv, which)) {
        std::fprintf(stderr, "usage: gvda_boot_run [--image scene|zero|overrun] [--frames N] "
                             "[--input FRAME:BUTTONS:X:Y]... [--probe]\n");
        return 2;
    }
    const Image image = which == "zero" ? zero_image() : which == "overrun" ? overrun_image() : scene_image();

    // The application folder holds the stored ROM and the saves; it stays (the process ends
    // without unwinding) and is made under the test's temporary folder.
    static velkor::test::TempFolder* folder = new velkor::test::TempFolder("gvda_boot");
    velkor::set_config_path(folder->path());

    velkor::GameEntry entry;
    entry.rom_hash = XXH3_64bits(image.data().data(), image.data().size());
    entry.internal_name = "VELKOR BOOT SCENE";
    entry.display_name = "Boot scene";
    entry.game_id = game_id;
    entry.save_type = velkor::SaveType::Eep4k;
    entry.entrypoint_address = 0xFFFFFFFF80246000ull;
    entry.entrypoint = func_80246000;
    velkor::register_game(entry);
    const fs::path rom_file = folder->path() / "synthetic.z64";
    std::ofstream(rom_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data().data()), std::streamsize(image.data().size()));
    if (velkor::select_rom(rom_file, game_id) != velkor::RomValidationError::Good) {
        std::fprintf(stderr, "boot: the ROM store refused the synthetic image\n");
        return 2;
    }

    gvda::register_overlays();
    gvda::register_patches();
    velkor::set_pi_hooks({nullptr, velkor::post_pi_completion});
    // Every game access must lie inside the committed RDRAM: one outside is named and fatal.
    gvda::set_checked_rdram_size(velkor::rdram_commit_size);
    if (run().probe) gvda::set_unwritten_hook(probe_unwritten);

    velkor::StartConfig config;
    config.argc = 1;
    config.argv = argv;
    (void)velkor::Version::from_string("0.0.0-boot", config.project_version);
    config.rsp_ucode_lookup = microcode_for;
    config.renderer_callbacks.create_render_context = make_context;
    config.audio_callbacks = {queue_samples, frames_remaining, set_frequency};
    config.input_callbacks = {poll_input, get_input, nullptr, connected};
    ostrakern::set_input_callbacks(config.input_callbacks);
    config.threads_callbacks.get_game_thread_name = gvda::get_game_thread_name;

    say("boot: starting the %s image\n", which.c_str());
    velkor::start_game(game_id, "");
    return velkor::start(config);
}
