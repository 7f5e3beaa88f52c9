#pragma once
// What the window run of the boot scene records at each end of the program's path, and the checks
// made on it from the scene's own data: the presented pictures, the device's samples, the scene
// object's turn.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "boot_scene.h"

namespace gvda::boot {

/// A vertex of the scene's triangle: position, colour (RGBA).
struct Vertex {
    int16_t x, y, z;
    uint32_t rgba;
    void write(Script& to) const;
};
/// The scene's triangle, as its area's display list draws it.
inline constexpr Vertex scene_triangle[3] = {{-100, -100, 0, 0xFF8040FF}, {100, -100, 0, 0xFF8040FF}, {0, 100, 0, 0xFF8040FF}};

/// A 2-D element the area's display list draws ahead of its triangle: a fill rectangle in console
/// pixels (right and bottom exclusive), its horizontal edges anchored by `origin` (0 the left edge of
/// the screen, `no_origin` none: drawn as the console draws it), its colour (RGBA).
struct Element {
    int16_t left, top, right, bottom;
    uint16_t origin;
    uint32_t rgba;
};
inline constexpr uint16_t no_origin = 2048;
inline constexpr Element scene_elements[2] = {{8, 8, 40, 40, 0, 0x00FF00FF}, {280, 8, 312, 40, no_origin, 0x0000FFFF}};

/// The scene's image as the window run draws it: the name of the graphics microcode in the
/// microcode's data image that the game's graphics tasks name (the renderer picks the display-list
/// family by it), and the area with a master list, its triangle's list in a segment the microcode
/// reaches. With `moving_object` the area shows the scene's object, which moves 2.0 along x a frame,
/// in place of its own triangle and elements, over the game's screen clear unless `clear_screen` is
/// false.
Image window_scene_image(bool moving_object, bool clear_screen = true);

/// The game's state at one controller read (on the game thread).
struct GameFrame {
    uint32_t task = 0;    // graphics tasks the renderer had taken by then
    uint32_t counter = 0; // the game's frame counter
    int64_t yaw = 0;      // the scene object's movement yaw, `no_scene_object` without it
    int64_t tick = 0;     // the VI tick of the read on the runtime's clock
    int64_t task_tick = -1; // the VI tick of the first graphics task the game submitted after it
    bool music = false;   // the scene's music was the sequence player's by then
};
constexpr int64_t no_scene_object = INT64_MIN;

/// A word (as a signed value) of the scene's object record, found by its behaviour script's first
/// word; `no_scene_object` while the pool holds no such object.
int64_t scene_object_value(uint8_t* rdram, uint32_t offset);

/// One picture of the frame dump: RGB rows, its place in its present.
struct DumpedPicture {
    uint32_t width = 0, height = 0;
    int32_t frame_index = 0, frame_count = 0;
    uint64_t present_id = 0;
    uint32_t dropped = 0; // pictures the dump left out before this one
    std::vector<uint8_t> rgb;
};
/// The whole records of a frame dump's "frames.bin" (a record still being written is left out).
std::vector<DumpedPicture> read_frame_dump(const std::filesystem::path& file);
/// The 32-bit float samples of SDL's disk driver's file.
std::vector<float> read_float_samples(const std::filesystem::path& file);

/// A thread of the process: its name and the nanoseconds it ran on a CPU.
struct ThreadTime {
    std::string name;
    uint64_t ns = 0;
};
/// The stages a frame's CPU time is split into, by thread.
inline constexpr const char* stage_names[] = {
    "game threads", "display lists and workload building (Gfx Thread)", "audio tasks (SP Task Thread)",
    "present (QELD Present)", "workload drawing (QELD Workload)", "graphics device (lavapipe threads)", "the rest"};
inline constexpr const char* graphics_device_stage = stage_names[5];
/// The stage of a thread: by its name, the Gfx Thread by its id `gfx_thread` (the graphics driver's
/// threads that it starts take its name too).
const char* stage_of(int tid, const std::string& name, int gfx_thread);

struct Report {
    uint32_t failures = 0;
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

/// The scale the renderer draws at for a resolution setting in a window `window_height` high.
float resolution_scale_of(const std::string& resolution, uint32_t window_height);

/// Where the renderer puts the console's 320x240 picture: `scale` target pixels a console pixel,
/// `width` target pixels wide (wider than 320 x `scale` when the aspect is widened), `weight` how far
/// an anchored edge moves from the centre towards its screen edge (the HUD placement).
struct Placement {
    float scale = 1.0f;
    uint32_t width = 320;
    float weight = 0.0f;
    /// The target x of console x `x` of an edge anchored by `origin`: it keeps its distance in
    /// console pixels from its anchor, which moves with the widened picture (`no_origin`: the centre).
    double x(double x, uint16_t origin) const;
};
/// The placement for a resolution setting, aspect ("Original" or "Expand", with the HUD placement
/// as wide) and window size.
Placement placement_of(const std::string& resolution, const std::string& aspect, uint32_t window_width,
                       uint32_t window_height);
/// The scene's triangle where the area's viewport and orthographic projection put it (a projection
/// over the whole screen widened with the picture, so the triangle keeps its size round the centre),
/// and its 2-D elements where their anchors put them, keeping their size.
void check_pictures(Report& report, const std::vector<DumpedPicture>& pictures, const Placement& placement);
/// The first picture presented that is not black is the scene's (as `check_pictures` holds the last
/// one): the game's start shows nothing else, such as memory the VI shows before the game's first swap.
void check_first_picture(Report& report, const std::vector<DumpedPicture>& pictures, const Placement& placement);
/// The scene's object in the pictures (the `moving_object` image): the left edge of its triangle moves
/// on from one present to the next as the object's 2.0 a frame, or stands still where a present shows
/// the workload of the one before again (counted), never back; and an interpolated picture shows it
/// halfway between the pictures of its present and the present before. `events` gives the workload
/// each present names.
struct GfxEvent;
void check_motion(Report& report, const std::vector<DumpedPicture>& pictures, const std::vector<GfxEvent>& events,
                  float scale);
/// What the Gfx Thread handed the renderer, in its order: a screen update (whether the VI displays
/// and whether its registers differ from the last ones), a workload, a present (and the workload it
/// names).
struct GfxEvent {
    enum Kind : uint8_t { ScreenUpdate, Workload, Present } kind = ScreenUpdate;
    bool displaying = false, changed = false;
    uint64_t workload = 0, present = 0;
};
/// Pictures presented at twice the game's rate: every present of a workload the game made at its
/// rate of two VI ticks a frame (the last three changes of the picture two ticks apart when it was
/// handed over) shows two pictures, the interpolated one first; every other one its one picture.
void check_interpolation(Report& report, const std::vector<DumpedPicture>& pictures,
                         const std::vector<GfxEvent>& events);
/// A swap the game asked for, at a VI tick of the runtime's clock.
struct SwapRequest {
    int64_t tick = 0;
    uint32_t framebuffer = 0; // game address
};
/// A present the renderer committed, at a VI tick: the framebuffer its VI shows (physical address),
/// its id and the workload it waits for.
struct Commit {
    int64_t tick = 0;
    uint32_t framebuffer = 0;
    uint64_t present = 0, workload = 0;
};
/// Each swap to another framebuffer than the one before, after the first second, reaches the screen
/// at the next retrace: the first present committed after it that shows its framebuffer is
/// committed one VI tick after the request, as on the console.
void check_swap_ticks(Report& report, const std::vector<SwapRequest>& swaps, const std::vector<Commit>& commits);
/// With the runtime's clock moved one tick at a time: the frame that asks for the music (the last
/// read before the music's sequence is the player's) submits its graphics task 7 VI ticks after its
/// controller read, the game's own wait (its sound reset waits for 1, 3 and 3 audio frames, one a VI
/// tick, as on the console), and each other frame around it in the tick of its read.
void check_music_wait(Report& report, const std::vector<GameFrame>& frames);
/// Silence on the device up to `music_offset` bytes of its file, the scene's tone after it.
void check_sound(Report& report, const std::vector<float>& samples, int64_t music_offset);
/// The object's yaw stays before the key is pressed (graphics task `from`) and, once it turns, steps
/// by `step` every frame up to the release (task `to`).
void check_turn(Report& report, const std::vector<GameFrame>& frames, uint32_t from, uint32_t to, int32_t step);

} // namespace gvda::boot
