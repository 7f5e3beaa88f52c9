#pragma once
// The scene "Pelbo in a level": a command script that starts a level the way the game does (the
// level-start reset, a scene slot with its node graph, its collision stream and its camera, the
// player's placement and start position, then the level's init and per-frame update routine), a
// level of the test's own (a floor, a wall, a slope and a pool of water, in its collision stream),
// Pelbo's model, animation table and behaviour, and the input script that walks, runs, turns, jumps,
// slides, pushes against the wall, swims and leaves the water.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "boot_image.h"
#include "boot_scene.h"

namespace gvda::boot::pelbo {

/// The scene's block of ROM, loaded by the level script's start as segment `segment`, which the
/// graphics microcode reaches too (its display lists lie in it).
constexpr uint8_t segment = 7;
constexpr uint32_t rom_start = rom::scene + 0x10000;
constexpr uint32_t block_size = 0x4000;
/// The block of segment 0x13, where the extra objects' behaviour scripts lie.
constexpr uint8_t objects_segment = 0x13;
constexpr uint32_t objects_size = 0x8000;

/// Game routines the command script calls.
constexpr uint32_t level_start_reset = 0x8024BD5C; // (0, level number)
constexpr uint32_t level_routine = 0x8024BCD8;     // (0) starts the level, (1) runs one frame of it
/// The behaviour routine of the player's own object and the camera node's routine.
constexpr uint32_t player_behaviour_routine = 0x8029CA58;
constexpr uint32_t camera_node_routine = 0x80287D30;

constexpr int16_t level_number = 7;
constexpr uint8_t area = 1;
constexpr uint8_t pelbo_model = 1;
/// The area camera's first mode: the follow view behind the player.
constexpr uint8_t camera_mode = 16;

/// Pelbo's start, in the level's units: on the floor, facing +z (yaw 0).
constexpr int16_t start[3] = {2000, 0, 1000};
constexpr int16_t start_yaw_degrees = 0;

/// The frames the scene runs.
constexpr uint32_t frames = 1200;

/// The level's shape (see level() in the source): the floor at height 0 between x `floor_east`
/// and `floor_west`, z `near_edge` and `wall_z`, with the wall at `wall_z` across the level; west
/// of it the slope down to `lower_floor` at `slope_bottom_x`, and the lower floor on to
/// `lower_west`, which from `shore_start` towards the near edge rises to `shore` at `shore_end`
/// and stays there. The water, at `water_height`, lies over the foot of the slope and the lower
/// floor; the shore's top stands out of it.
namespace geometry {
constexpr int16_t floor_east = 3500, floor_west = 500, near_edge = -1000, wall_z = 4000, wall_top = 2000;
constexpr int16_t slope_bottom_x = -500, lower_floor = -1000, lower_west = -3000;
constexpr int16_t shore_start = 2000, shore_end = 0, shore = -300, water_height = -450;
} // namespace geometry

/// One scripted controller step: from controller read `poll` on, the buttons and the raw stick.
struct Step {
    uint32_t poll;
    uint16_t buttons;
    int8_t x, y;
};
/// The controller's buttons the actions read.
namespace button {
constexpr uint16_t a = 0x8000, b = 0x4000, z = 0x2000, start = 0x1000;
constexpr uint16_t c_up = 0x0008, c_down = 0x0004, c_left = 0x0002, c_right = 0x0001, r = 0x0010;
} // namespace button
/// The scene's input script.
std::vector<Step> input();

/// The image of the scripted scene.
Image image();
/// An object placed in the level: its behaviour script (words, in segment 0x13: at `at` when the
/// game names the script's address, else at the next free place), where it stands and faces, its
/// placement's parameter word (the object's +0x188: bits 16-23 its link number, the top byte a
/// kind some objects read) and its area (1 or 2).
struct Extra {
    std::vector<uint32_t> behaviour;
    int16_t position[3];
    uint32_t parameter = 0;
    int16_t yaw_degrees = 0;
    uint8_t area = 1;
    uint32_t at = 0;
};
/// A warp node of an area: its id and its destination's level, area and node.
struct WarpNode {
    uint8_t area, id, level, to_area, to_node;
};
/// Words a level puts into the main segment's data: tables the game image holds.
struct Data {
    uint32_t vram;
    std::vector<uint32_t> words;
};
/// Words a level puts into segment 0x13 beside the objects' scripts, at `at`: scripts that
/// objects call or spawn, tables their commands read.
struct ObjectWords {
    uint32_t at;
    std::vector<uint32_t> words;
};
/// A level of the test's: the Pelbo scene's area with `extra` objects in it, and, with
/// `second_area`, a second area (a floor of its own at `second_floor`, a patch of warp floor in
/// the first area); its warp nodes and data. Without the controller script (`scripted` false) the
/// harness's controller drives Pelbo: the level starts in the game's demonstration mode (the
/// controller script's word set, which starts Pelbo standing) and the command script then ends
/// that mode through the routine of the menu segment that ends a demonstration's input, before
/// the first frame. With `reenter`, a level exit (a warp to another level) runs the level's
/// set-up and start again, without the level's reset: the game's way into the next level.
/// With `next` (a level number not 0), a second level of its own, which a warp of the first
/// level's to that number leads into: the level script, once the first level exits, goes on with
/// the second's set-up (one area, the second area's floor and layout, with `next_extra` objects
/// and `next_nodes` warp nodes, all of area 1), its start (the level's start routine, then the
/// request of `next_music` as the level's music, when it is not -1) and its frames; when the
/// second level exits, its exit (the area's end and the scene's teardown) leads back into the
/// first level's set-up.
/// A square of floor the level's collision holds above its own (x and z from, to; its height).
struct Raised {
    int16_t x0, z0, x1, z1, height;
};
struct Level {
    std::vector<Extra> extra;
    std::vector<WarpNode> nodes;
    std::vector<Data> data;
    std::vector<ObjectWords> object_words;
    bool second_area = false;
    bool scripted = false;
    bool reenter = false;
    int16_t next = 0;
    std::vector<Extra> next_extra;
    std::vector<WarpNode> next_nodes;
    int16_t next_music = -1;
    /// The mode of the area camera's node (both areas).
    uint8_t camera_mode = pelbo::camera_mode;
    /// The routine of the area's perspective node (0: none).
    uint32_t perspective_routine = 0;
    /// Floors above the level's own (the first area's), and Pelbo's start in the level.
    std::vector<Raised> raised;
    std::array<int16_t, 3> start = {pelbo::start[0], pelbo::start[1], pelbo::start[2]};
    /// Where in segment 0x13 (among `object_words`) a node-layout sub-script of the level's lies
    /// that the first area's layout calls beside the level's surfaces, under the camera (0: none).
    uint32_t area_nodes_at = 0;
    /// Models of a scene's own, by their id in the model table: the segmented address of each
    /// one's node-layout script. An object takes one through its script's table command.
    std::vector<std::pair<uint8_t, uint32_t>> models;
    /// Words of a scene's own in segment 7 past the level's block, at offsets the game names: the
    /// segment then grows to hold them and loads from a ROM place of its own.
    std::vector<ObjectWords> segment_words;
    /// Words of a scene's own in segment 2, the shared data, at offsets the game names.
    std::vector<ObjectWords> shared_words;
    /// Segments of a scene's own that the level's set-up loads (a number the level leaves free
    /// and the words of it the game reads, at their offsets).
    struct Segment {
        uint8_t number;
        std::vector<ObjectWords> words;
    };
    std::vector<Segment> segments;
};
/// The level's image.
Image image(const Level& level);
/// An object's collision data (the stream its collision command names, as words of segment
/// 0x13): a square floor of surface kind `kind`, `half_x` and `half_z` about the object's place,
/// `top` above it, facing up.
std::vector<uint32_t> object_floor(int16_t half_x, int16_t half_z, int16_t top, int16_t kind = 0);
/// One quad of an object's collision data: its corners in order round it (about the object's
/// place), a direction it faces and its surface kind.
struct Quad {
    std::array<std::array<int16_t, 3>, 4> corners;
    std::array<int16_t, 3> towards;
    int16_t kind = 0;
};
/// An object's collision data of quads, each triangle wound so that the loader's normal faces
/// its quad's way.
std::vector<uint32_t> object_collision(const std::vector<Quad>& quads);
/// Pelbo's start in the second level (its arrival of a warp puts him elsewhere).
constexpr int16_t next_start[3] = {0, 0, 0};
/// The floor's height of the second area, and the warp floor's square in the first (x, z from, to).
constexpr int16_t second_floor = 0;
constexpr int16_t warp_floor[4] = {3000, -800, 3400, -400};
/// The surface kind of the warp floor (a warp of kind 19 to node 243 of the area).
constexpr int16_t warp_floor_kind = 50;

/// The power meter's times (the doubles at 0x803383C0 and 0x803383C8, in frames): how long a
/// lowered meter waits before it slides in, and how long a full one stays.
constexpr double meter_wait = 30.0, meter_stay = 45.0;

/// Pelbo's action when the level starts in its demonstration mode: standing.
constexpr uint32_t standing = 0x0C400201;

/// The scene's checks: `pass` at the end of every object pass, on the game's thread; `finish`
/// once the frames have run. Each broken relation is handed to the failure sink.
class Checks {
public:
    using Fail = std::function<void(const std::string&)>;
    explicit Checks(Fail fail);
    void pass(uint8_t* rdram);
    void finish();

private:
    void check_input(uint8_t* rdram);
    void check_jump(uint8_t* rdram, uint32_t action, uint32_t before);
    void check_follow_view(uint8_t* rdram, uint32_t cam, uint32_t action);
    void report(const char* format, ...);

    Fail fail_;
    uint32_t pass_ = 0;
    uint32_t action_ = 0;   // at the end of the pass before
    float y_ = 0, forward_ = 0;
    uint8_t mode_ = 0;      // the camera's mode
    std::vector<bool> step_shown_; // per scripted step: whether the controller has shown it
    bool follow_checked_ = false;
    uint16_t input_seen_ = 0; // Pelbo's input flags seen
    // The first jump: its take-off height, the forward speed before it, the initial vertical
    // speed, the highest point and whether A stayed held through the rise.
    bool jump_started_ = false, jump_done_ = false, jump_held_ = true;
    float takeoff_y_ = 0, takeoff_forward_ = 0, jump_speed_ = 0, jump_top_ = 0;
    // What the scene went through, by the first pass that showed it.
    struct Seen {
        const char* what;
        uint32_t pass = 0;
    };
    std::vector<Seen> seen_;
    void saw(size_t which);
};

} // namespace gvda::boot::pelbo
