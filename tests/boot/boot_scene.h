#pragma once
// The hand-made scene of the boot harness: the handler tables of the three script interpreters
// (which opcode runs which handler is the test's choice: the tables are game data), a command
// script that sets up one area with two objects and then loops, the area's node-layout script and
// the objects' behaviour scripts, the engine's angle tables, the segment-2 display lists, and the
// synthetic images the boot runs start from.
#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "boot_image.h"

namespace gvda::boot {

/// Where the handler tables lie in the engine segment.
constexpr uint32_t layout_table = 0x8038B810;  // node-layout script, up to 0x8038B8A0
constexpr uint32_t command_table = 0x8038B8B8; // level and command script, up to the object script's
constexpr uint32_t object_table = 0x8038B9B0;  // object script

/// The test's opcodes of the command script. Opcode 0 has no handler, so a script that runs into
/// zeros ends in the function lookup's fatal error; the conditional skips name opcodes 15 and 16
/// themselves, and those are the two skips.
namespace command {
enum : uint8_t {
    frame_call = 1, frame_jump, frame_return, wait, wait_b, jump, call, ret, loop_start, loop_end,
    open_loop_start, cond_loop_end, cond_jump, cond_call,
    cond_skip = 15, skip = 16,
    no_op, callback, callback_until_true, set_value, mark_pool, release_pool, load_to_address, load_to_segment,
    load_compressed, menu_memory, load_compressed_fixed, scene_setup, scene_teardown, open_subpool,
    close_subpool, black_video, video_features, activate_slot, select_slot, end_selection, node_by_id,
    node_graph_by_id, node_by_id_b, single_placement, placement, twelve_byte, eight_byte, slot_flags,
    four_byte, five_s16, four_s16, slot_address_1, slot_address_2, slot_address_3,
    area_call, area_select, area_b038, area_b164, transition, advance_only, slot_byte, slot_halves,
    sequence, music, value_variable,
    count
};
} // namespace command

/// The test's opcodes of the node-layout script (0 has no handler).
namespace layout {
enum : uint8_t {
    call = 1, ret, jump, jump_return, open, store_node, node_flags, skip16, skip8,
    root, ortho, plain, camera, transform, translation, rotation, node26, scale, node40, selector,
    callback_node, node47,
    close, node259, node4, node11, node268, skip8b, node25, node27, node298, node300, selector_of,
    count
};
} // namespace layout

/// The test's opcodes of the object script. Opcode 0 names the behaviour's object list: the
/// spawner reads the list from bits 16-23 of a first word below 0x01000000. The table ends before
/// the double at 0x8038BA90 (the arctangent's unit), so it holds 56 of the 57 handlers: the
/// second of the three that drop a byte operand is left out.
namespace object {
enum : uint8_t {
    object_list = 0, idle, hide_flag, clear_flag, set_flag, table_word, spawn, spawn_child, spawn_kept, deactivate,
    end_frame, end_frame_b, call, ret, wait, wait_variable, jump, loop_byte, loop, loop_end, loop_end_now,
    forever, forever_end, native, set_float,
    set_int, add_float, add_int, set_word, or_int,
    set_short, random_float, random_int, random_bits, add_random_float, add_random_bits, clear_bits, animation,
    to_floor, skip_byte, sum_float, sum_int, hit_size, hurt_size, hit_box, skip_pair, script_marks, collision,
    home, interaction_kind, interaction_flags, scale, physics, parent_clear, spawn_described, count_every,
    count
};
} // namespace object

/// Game addresses of each table's handlers, in opcode order from opcode 0 (whose entry is 0 in
/// the command and node-layout tables).
std::vector<uint32_t> command_handlers();
std::vector<uint32_t> layout_handlers();
std::vector<uint32_t> object_handlers();

/// Bytes of a script in the console's order.
class Script {
public:
    Script& u8(uint8_t v);
    Script& s16(int16_t v);
    Script& u32(uint32_t v);
    /// A command of the command script: opcode, length, then `operands` (which start at +2).
    Script& command(uint8_t opcode, std::initializer_list<uint8_t> operands = {});
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

/// Command-script commands (18.220-18.222 and the level script's own), each its full length.
namespace commands {
Script frame_call(int16_t segment, uint32_t rom_start, uint32_t rom_end, uint32_t target);
Script wait(uint16_t runs);
Script jump(uint32_t target);
Script open_loop_start();
Script cond_loop_end(uint8_t kind, uint32_t operand);
Script set_value(int16_t value);
Script callback(int16_t argument, uint32_t function);
Script plain(uint8_t opcode); // any command with no operand
Script black_video(uint8_t black);
Script select_slot(uint8_t slot, uint32_t node_script);
Script node_graph_by_id(int16_t id, uint32_t node_script);
Script placement(uint8_t filter, uint8_t node_id, const int16_t (&position)[3], const int16_t (&angles)[3],
                 uint32_t parameter, uint32_t behaviour);
Script activate_slot(uint8_t slot);
Script loop_start(int16_t count);
/// Asks for a sequence as the level's music (the game's level-music start with mode 0).
Script sequence(int16_t number);
} // namespace commands

/// The scene: its command script in segment 0x14 (ROM `rom::scene`), the area's node-layout
/// script and the object's model script, and the behaviour scripts of its two objects: the
/// scene's object, drawn with the model, and the ender, which has no model and ends itself.
namespace scene {
constexpr int16_t segment = 0x14;
constexpr uint32_t script_offset = 0x000;
constexpr uint32_t area_layout_offset = 0x100;
constexpr uint32_t model_layout_offset = 0x200;
constexpr uint32_t behaviour_offset = 0x300;
constexpr uint32_t ender_behaviour_offset = 0x380;
constexpr uint32_t display_list_offset = 0x400;
constexpr uint32_t end_offset = 0x800;
constexpr uint8_t slot = 1;
constexpr uint8_t model_id = 1;
/// The script runs `quiet_runs` frames (one object pass a frame) before it asks for the music
/// (`sound::music`), and then one run per frame for ever.
constexpr int16_t quiet_runs = 60;
/// The game routine that lets the scheduler run audio tasks (no static caller: scripts call it).
constexpr uint32_t audio_tasks_on = 0x80246C9C;
/// The game's counted update pass, which runs every object of the object lists once.
constexpr uint32_t object_update = 0x8027B164;
/// Both objects' behaviours name object list 2, whose objects the overlap pass tests against
/// each other; the list-order table names it for the update walk and the release walk.
constexpr uint8_t object_list = 2;
constexpr int16_t object_position[3] = {0, 0, -400};
/// The ender stands 30 units beside the scene's object: their hit cylinders (radius 50 each, the
/// spawner's default) overlap in every frame until it ends, the scene's object moving 2.0 a
/// frame along x.
constexpr int16_t ender_position[3] = {30, 0, -400};
/// The ender waits `ender_wait` frames, then makes itself inactive in its next frame's object
/// pass (`ender_end_pass`, counted from the first pass), whose release walk frees its record.
constexpr int16_t ender_wait = 30;
constexpr uint32_t ender_end_pass = ender_wait + 1;
/// The game routine that lets the current object take part in the overlap pass (+0x9C = 0).
constexpr uint32_t overlap_on = 0x802A05D4;

Script command_script();
/// The area: a root with one slot, an orthographic node, a camera node holding a
/// translation node with the area's display list, a sibling translation node after a closed
/// level, and a plain node back at the root's level.
Script area_layout();
Script model_layout();
/// Names list 2, takes part in the overlap pass, stores 5 in variable 0 once, then each frame
/// adds 2.0 to the x position (variable 6) and 1 to variable 0, turns the movement yaw (+0xC8)
/// by the stick (`stick_turn`) and ends the frame. (Variable 1 is the object's flag word, which
/// asks for services.)
std::vector<uint32_t> behaviour();
/// Names list 2, takes part in the overlap pass, waits `ender_wait` frames and makes itself
/// inactive.
std::vector<uint32_t> ender_behaviour();
/// The game routine the behaviour calls each frame: it subtracts 5 x the stick's raw x from the
/// current object's movement yaw, a raw x within -9..9 counting as 0.
constexpr uint32_t stick_turn = 0x802E9CF4;
constexpr uint32_t movement_yaw = 0xC8;
constexpr int32_t stick_dead_zone = 9;
/// The area's display list: the F3D state prologue of the game's frame start and one triangle.
std::vector<uint32_t> display_list(uint32_t vertices_segmented);
/// The game address of `offset` of the scene's segment where the game loaded it (the segment table
/// in `rdram`), and the record of the object pool that runs the behaviour at `offset`, or 0.
uint32_t address(uint8_t* rdram, uint32_t offset);
uint32_t object_record(uint8_t* rdram, uint32_t behaviour_offset);
} // namespace scene

/// The scene's sound data, in the ROM tables the sound driver's start-up reads: sequence 0 ends
/// at once (the driver's mode change starts it on player 2), sequence 1 (`music`) strikes one
/// note on channel 0 again and again; both use bank 0, whose one instrument plays a looping
/// ADPCM tone of sample bank 0 through its own envelope.
namespace sound {
constexpr uint8_t music = 1;
constexpr uint8_t note = 39;      // a short-format note of the layer: 0x00-0x3F
/// Each note lasts a quarter of a second (60 ticks, one a sound update, four updates a frame).
/// A voice's volumes are set up in its first audio frame only, and the game's scheduler drops an
/// audio task when the signal processor falls behind: a note held for ever would stay silent for
/// good after losing that one frame, a new note sets its voice up again.
constexpr uint16_t note_ticks = 60;
/// The tone: `tone_frames` ADPCM frames of 16 samples, each eight samples of +7 and eight of -7
/// shifted by 12 (a square wave of 2 kHz at 32 kHz), decoded with a codebook of zeros.
constexpr uint32_t tone_frames = 4;
constexpr int16_t tone_peak = 7 << 12;
constexpr int16_t envelope_level = 32000;

std::vector<uint8_t> sequence_script(uint8_t number);
std::vector<uint8_t> bank();
std::vector<uint8_t> tone();
/// The four ROM tables with what they point at, as {ROM address, bytes}.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> rom_blocks();
} // namespace sound

/// Segment 2, the game's shared data (HUD, text, shadow and mesh display lists, font tables),
/// loaded by the start-up from the compressed block at `rom::shared_data`. The image's block is
/// the test's own: the display lists the game code calls in the segment, each ending at once,
/// with zeros around them, so that a node whose list calls one (a shadow, a text) draws nothing
/// instead of running on through the segment's memory.
namespace shared {
constexpr uint8_t segment = 2;
/// The segmented addresses of the lists, in address order; the last one ends the segment.
std::vector<uint32_t> display_lists();
/// The segment as the start-up expands it, and the compressed block of it.
std::vector<uint8_t> expanded();
std::vector<uint8_t> block();
/// Adds to the segment's bytes the text tables the pause screen's pages read (the names of the
/// course entries and of their items), each entry naming a short glyph text of the test's.
void add_pause_texts(std::vector<uint8_t>& segment);
} // namespace shared

/// Writes the three handler tables into an engine-segment image.
void write_handler_tables(Image& image);
/// Writes the engine's angle tables, which its data brings into RDRAM with its code, into an
/// engine-segment image: 5120 f32 sines from 0x80386000, entry k the sine of the angle 16k (65536
/// a turn; the cosine reads the same table 1024 entries on, from 0x80387000), and 1025 s16
/// arctangents from 0x8038B000, entry k the angle whose tangent is k / 1024. The values are the
/// functions themselves, each rounded to the nearest value of its width.
void write_angle_tables(Image& image);
/// Writes the math data of the main segment that drawn objects' paths read (the engine's angle
/// tables come with every scene image): the doubles of the sine and cosine routines and of the
/// perspective projection.
void write_math_data(Image& image);
/// Writes the pause screen's short texts, which the game image holds in the main segment's data:
/// without them the screen draws its texts from zeros, thousands of glyphs a frame past the end
/// of its display list's pool.
void write_pause_strings(Image& image);
/// The pause screen of a level: its short texts, and segment 2 with the pages' text tables and
/// `extra`, words of a scene's own at their offsets in the segment.
void write_pause_screen(Image& image, const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& extra = {});
/// A double of the main segment's data at game address `vram`, upper word first.
void put_double(Image& image, uint32_t vram, double value);
/// The image of the hand-made scene; `first_script` replaces the 48-byte level-script start.
Image scene_image();
Image scene_image(const Script& first_script);
/// A valid header and nothing else: every byte after it is 0.
Image zero_image();
/// The scene whose level-script start ends with a command that claims more bytes than its data
/// holds: it runs past the loaded segment.
Image overrun_image();

/// The scene segment's bytes as one block, for tests that place it themselves.
std::vector<uint8_t> scene_segment();

/// printf-style text of a check's message, whole however long.
std::string vformatted(const char* format, va_list values);

} // namespace gvda::boot
