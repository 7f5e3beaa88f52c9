#include "boot_scene.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "audio_data_image.h"
#include "gvda/records.h"
#include "sub16/block_compressor.h"
#include "velkor/recomp.h"

namespace gvda::boot {

namespace {

uint32_t segmented(uint32_t offset) { return uint32_t(scene::segment) << 24 | offset; }

// OSViMode words of a 320 x 240 16-bit mode, for both of the game's mode records (the runtime
// reads the control, the timing and the scale words).
constexpr uint32_t video_mode_words[] = {
    0x02000000, 0x311E, 320, 0x03E52239, 0x20D, 0xC15, 0x0C150C15, 0x006C02EC, 0x200, 0,
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,
};
constexpr uint32_t video_mode_records[] = {0x803350B0, 0x80335510};

// The controller record the game logic reads (port 0's of the two at 0x8033AF90) and the record
// that receives its copy each frame: the test's, in the free bytes after the two.
constexpr uint32_t main_controller_word = 0x8032D5E4;
constexpr uint32_t controller_copy_word = 0x8032D5EC;
constexpr uint32_t controller_records = 0x8033AF90;
constexpr uint32_t controller_copy_record = 0x8033AFC8; // up to the status array at 0x8033AFE8
// The stick record of the views' free look (the word 0x8032D5E8, a value of the game image): the
// second controller record, port 1's, which no pad of the harness fills (its stick at rest).
constexpr uint32_t stick_record_word = 0x8032D5E8;
constexpr uint32_t second_controller_record = controller_records + 28;

// Records of the test's that the game's data words point at lie in the main segment's code range,
// which no host function reads as data: from 0x80300000 (up to 0x80300800).
constexpr uint32_t test_records = 0x80300000;
// The area-select record (0x8032DDC0 points at it): the level script's area commands fill it.
constexpr uint32_t area_select_word = 0x8032DDC0;
constexpr uint32_t area_select_record = test_records;
// The area table (0x8032DDC8 points at it): the eight 60-byte scene-slot records at 0x8033B8D0,
// which the scene set-up clears and the slot commands fill.
constexpr uint32_t area_table_word = 0x8032DDC8;
constexpr uint32_t scene_slot_records = 0x8033B8D0;
// The model table (0x8032DDC4 points at it): 256 words, one per model id.
constexpr uint32_t model_table_word = 0x8032DDC4;
constexpr uint32_t model_table = test_records + 0x100;

// The player state pointer (0x8032D93C) names the player state record at 0x8033B170.
constexpr uint32_t player_state_word = 0x8032D93C;
constexpr uint32_t player_state_record = 0x8033B170;

// Halfwords of the game's data whose value -1 means "none": the dialog open (0x80331484), the menu
// screen drawn (0x803314F8) and the caption shown (0x80331610).
constexpr uint32_t none_halves[] = {0x80331484, 0x803314F8, 0x80331610};

// The object-list order table (0x8032FEC0, signed bytes): the per-frame pass updates the objects
// of the lists it names from index 2 up to a -1, then releases the ended objects of the lists it
// names from index 0 up to a -1. Indexes 0 and 1 name the two lists the pass updates on its own
// (11 and 9), so that the release walk covers every list the pass updates; the scene's objects
// are in list 2.
constexpr uint32_t list_order_table = 0x8032FEC0;
constexpr uint8_t list_order[] = {11, 9, scene::object_list, 0xFF};

// The sound driver's start-up reads its heap's size and its first pool's, a configuration record
// and three tempo constants from the main segment's data: the test's values (a heap of 192 KiB
// at 0x801CE000 whose first 16 KiB hold the sample buffers and tables, 16 voices at 32 kHz, no
// reverb, a dry gain of 0x7FFF for the voices' mix, caches of 16 KiB each; tempo 1.0 / 1.0 / 1,
// which makes one sequence tick per update).
constexpr uint32_t audio_heap_size_word = 0x80334FFC;
constexpr uint32_t audio_first_pool_word = 0x80335000;
constexpr uint32_t audio_config = 0x803332A0;
constexpr uint32_t audio_config_words[] = {32000, 16u << 24 | 1u << 16 | 0, 0x7FFF, 0x4000, 0x4000, 0x4000, 0x4000};
constexpr uint32_t tempo_constants[][2] = {{0x80338E00, 0x3F800000}, {0x80338E04, 0x3F800000}, {0x80334FF4, 1u << 16}};

// Sound data of the game image that the music's path reads, with the test's values: the normal
// volume of the scene's sequence (byte per sequence, of 127), the pitch ratio of the scene's note
// (f32 per note number), the bound of a voice's rate and the rate bounds of one and two
// resampling passes, the scale of an envelope level into a gain, a flat pan curve, and the gain
// curves of a voice's volume ramp, a pair for each piece length of 128, 136 and 144 samples (the
// old level's ratio by its high byte, 1.0; the new level's by its high byte, 1.125 in 16.16: a
// ramp that multiplies the volume by 1.125 a sample up to the new level).
constexpr uint32_t sequence_volumes = 0x80333188;
constexpr uint32_t pitch_ratios = 0x80333994;
constexpr uint32_t voice_rate_limit = 0x80338E10;
constexpr uint32_t level_scale = 0x80338E14;
constexpr uint32_t rate_bounds = 0x80338DA0; // one pass: bound, value; two passes: bound, value
constexpr float rate_bound_values[] = {1.99f, 1.99f, 3.99f, 3.99f};
constexpr uint32_t pan_curve = 0x803341F4;
constexpr uint32_t ramp_old_level[] = {0x80334DF4, 0x803345F4, 0x803349F4};
constexpr uint32_t ramp_new_level[] = {0x80334BF4, 0x803343F4, 0x803347F4};
constexpr uint32_t curve_entries = 128;

// The audio microcode's data image, which the game's audio task names at 0x8033A2C0: the command
// table of the game's command numbers and resampler taps of the test's (four of 0x2000 a row).
constexpr uint32_t audio_data_image = 0x8033A2C0;

// The command script's stack: its pointer and frame pointer start at the test's 40 slots after the
// engine data the path and angle routines read (the arctangent's unit, a double at 0x8038BA90, and
// the spline's constants up to 0x8038BAE8), below the engine data the game code names from
// 0x8038BB94 on.
constexpr uint32_t script_stack_pointer = 0x8038B8B0;
constexpr uint32_t script_frame_pointer = 0x8038B8B4;
constexpr uint32_t arctangent_unit = 0x8038BA90, spline_constants_end = 0x8038BAEC;
constexpr uint32_t script_stack = spline_constants_end;
constexpr uint32_t script_stack_end = script_stack + 40 * 4;

// The arctangent table's last entry (tangent 1.0) ends just below the node-layout table.
constexpr uint32_t arctangent_last = 1024;
static_assert(records::global::arctangent_table + 2 * (arctangent_last + 1) <= layout_table);
static_assert(records::sine_table + 4 * records::sine_table_entries == records::global::arctangent_table);

// Each table ends where the next begins.
static_assert(layout_table + 4 * layout::count <= command_table);
static_assert(command_table + 4 * command::count <= object_table);
static_assert(object_table + 4 * object::count <= arctangent_unit && script_stack_end <= 0x8038BB94);

void write_table(Image& image, uint32_t table, const std::vector<uint32_t>& handlers) {
    for (size_t i = 0; i < handlers.size(); ++i) image.engine_word(table + 4 * uint32_t(i), handlers[i]);
}

} // namespace

std::vector<uint32_t> command_handlers() {
    std::vector<uint32_t> h(command::count, 0);
    using namespace command;
    const std::pair<uint8_t, uint32_t> rows[] = {
        {frame_call, 0x8037E2C4}, {frame_jump, 0x8037E388}, {frame_return, 0x8037E404}, {wait, 0x8037E47C},
        {wait_b, 0x8037E4FC}, {jump, 0x8037E580}, {call, 0x8037E5B8}, {ret, 0x8037E620},
        {loop_start, 0x8037E650}, {loop_end, 0x8037E6D4}, {open_loop_start, 0x8037E780},
        {cond_loop_end, 0x8037E7F8}, {cond_jump, 0x8037E878}, {cond_call, 0x8037E8E8}, {no_op, 0x8037EA70},
        {cond_skip, 0x8037E988}, {skip, 0x8037EA18}, {callback, 0x8037EA98}, {callback_until_true, 0x8037EB04},
        {set_value, 0x8037EB98}, {mark_pool, 0x8037EBD4}, {release_pool, 0x8037EC14},
        {load_to_address, 0x8037EC54}, {load_to_segment, 0x8037ECA4}, {load_compressed, 0x8037ECF8},
        {menu_memory, 0x8037ED48}, {load_compressed_fixed, 0x8037EDF8}, {scene_setup, 0x8037EE48},
        {scene_teardown, 0x8037EEA8}, {open_subpool, 0x8037EF00}, {close_subpool, 0x8037EF70},
        {black_video, 0x8037FDE4}, {video_features, 0x8037FE2C}, {activate_slot, 0x80380014},
        {select_slot, 0x8037F010}, {end_selection, 0x8037F130}, {node_by_id, 0x8037F164},
        {node_graph_by_id, 0x8037F214}, {node_by_id_b, 0x8037F2A4}, {single_placement, 0x8037F36C},
        {placement, 0x8037F45C}, {twelve_byte, 0x8037F67C}, {eight_byte, 0x8037F790}, {slot_flags, 0x8037F920},
        {four_byte, 0x8037F994}, {five_s16, 0x8037FB18}, {four_s16, 0x8037FC38}, {slot_address_1, 0x8037FE94},
        {slot_address_2, 0x8037FF14}, {slot_address_3, 0x8037FF94}, {area_call, 0x8038007C},
        {area_select, 0x803800BC}, {area_b038, 0x80380160}, {area_b164, 0x803801A0}, {transition, 0x803801E0},
        {advance_only, 0x8038024C}, {slot_byte, 0x80380274}, {slot_halves, 0x80380300}, {sequence, 0x8038039C},
        {music, 0x803803EC}, {value_variable, 0x80380434},
    };
    for (const auto& [op, vram] : rows) h[op] = vram;
    return h;
}

std::vector<uint32_t> layout_handlers() {
    std::vector<uint32_t> h(layout::count, 0);
    using namespace layout;
    const std::pair<uint8_t, uint32_t> rows[] = {
        {call, 0x8037CD60}, {ret, 0x8037CE24}, {jump, 0x8037CEE8}, {jump_return, 0x8037CF70}, {open, 0x8037CFC0},
        {store_node, 0x8037D050}, {node_flags, 0x8037D0D0}, {skip16, 0x8037D4DC}, {skip8, 0x8037DEF8},
        {root, 0x8037D1D0}, {ortho, 0x8037D328}, {plain, 0x8037D48C}, {camera, 0x8037D640},
        {transform, 0x8037D6F0}, {translation, 0x8037D8D4}, {rotation, 0x8037D998}, {node26, 0x8037DC10},
        {scale, 0x8037DA5C}, {node40, 0x8037DD4C}, {selector, 0x8037DDDC}, {callback_node, 0x8037DFD4},
        {node47, 0x8037E058}, {close, 0x8037D018}, {node259, 0x8037D3A4}, {node4, 0x8037D500},
        {node11, 0x8037D55C}, {node268, 0x8037D5D4}, {skip8b, 0x8037DB50}, {node25, 0x8037DB74},
        {node27, 0x8037DCD4}, {node298, 0x8037DE34}, {node300, 0x8037DE94}, {selector_of, 0x8037DF1C},
    };
    for (const auto& [op, vram] : rows) h[op] = vram;
    return h;
}

std::vector<uint32_t> object_handlers() {
    std::vector<uint32_t> h(object::count, 0);
    using namespace object;
    // Three handlers read a byte operand and drop it; the first names the object list here.
    const std::pair<uint8_t, uint32_t> rows[] = {
        {object_list, 0x8038503C}, {idle, 0x80383E44}, {hide_flag, 0x80383E5C}, {clear_flag, 0x80383EA0},
        {set_flag, 0x80383EE4}, {table_word, 0x80383F24}, {spawn, 0x80383F94}, {spawn_child, 0x8038401C},
        {spawn_kept, 0x803840B4},
        {deactivate, 0x80384164}, {end_frame, 0x80384188}, {end_frame_b, 0x803841A0}, {call, 0x803841B8},
        {ret, 0x80384224}, {wait, 0x8038425C}, {wait_variable, 0x803842E4}, {jump, 0x8038438C},
        {loop_byte, 0x803843E0}, {loop, 0x80384450}, {loop_end, 0x803844C0}, {loop_end_now, 0x80384554},
        {forever, 0x803845E8}, {forever_end, 0x80384634}, {native, 0x80384678}, {set_float, 0x803846D0},
        {set_int, 0x8038475C}, {add_float, 0x80384C5C}, {add_int, 0x80384CF0},
        {set_word, 0x80384E9C}, {or_int, 0x80384D70}, {set_short, 0x803847D4}, {random_float, 0x80384854},
        {random_int, 0x80384928}, {random_bits, 0x803849F8}, {add_random_float, 0x80384AB4},
        {add_random_bits, 0x80384B90}, {clear_bits, 0x80384E04}, {animation, 0x80384F08}, {to_floor, 0x80384F8C},
        {skip_byte, 0x80385084}, {sum_float, 0x80385114}, {sum_int, 0x803851D0}, {hit_size, 0x8038528C},
        {hurt_size, 0x8038531C}, {hit_box, 0x803853AC}, {skip_pair, 0x8038546C}, {script_marks, 0x803854CC},
        {collision, 0x803856A0}, {home, 0x80385700}, {interaction_kind, 0x8038575C},
        {interaction_flags, 0x803857A0}, {scale, 0x803857E4}, {physics, 0x8038586C}, {parent_clear, 0x80385A60},
        {spawn_described, 0x80385AF0}, {count_every, 0x80385B4C},
    };
    for (const auto& [op, vram] : rows) h[op] = vram;
    return h;
}

Script& Script::u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}
Script& Script::s16(int16_t v) { return u8(uint8_t(uint16_t(v) >> 8)).u8(uint8_t(v)); }
Script& Script::u32(uint32_t v) { return u8(uint8_t(v >> 24)).u8(uint8_t(v >> 16)).u8(uint8_t(v >> 8)).u8(uint8_t(v)); }

Script& Script::command(uint8_t opcode, std::initializer_list<uint8_t> operands) {
    u8(opcode).u8(uint8_t(2 + operands.size()));
    for (uint8_t b : operands) u8(b);
    return *this;
}

namespace commands {

namespace {
Script head(uint8_t opcode, uint8_t length) {
    Script s;
    s.u8(opcode).u8(length);
    return s;
}
} // namespace

Script frame_call(int16_t segment, uint32_t rom_start, uint32_t rom_end, uint32_t target) {
    Script s = head(command::frame_call, 16);
    s.s16(segment).u32(rom_start).u32(rom_end).u32(target);
    return s;
}
Script wait(uint16_t runs) {
    Script s = head(command::wait, 4);
    s.s16(int16_t(runs));
    return s;
}
Script jump(uint32_t target) {
    Script s = head(command::jump, 8);
    s.s16(0).u32(target);
    return s;
}
Script open_loop_start() { return plain(command::open_loop_start); }
Script cond_loop_end(uint8_t kind, uint32_t operand) {
    Script s = head(command::cond_loop_end, 8);
    s.u8(kind).u8(0).u32(operand);
    return s;
}
Script set_value(int16_t value) {
    Script s = head(command::set_value, 4);
    s.s16(value);
    return s;
}
Script callback(int16_t argument, uint32_t function) {
    Script s = head(command::callback, 8);
    s.s16(argument).u32(function);
    return s;
}
Script plain(uint8_t opcode) {
    Script s = head(opcode, 4);
    s.s16(0);
    return s;
}
Script black_video(uint8_t black) {
    Script s = head(command::black_video, 4);
    s.u8(black).u8(0);
    return s;
}
Script select_slot(uint8_t slot, uint32_t node_script) {
    Script s = head(command::select_slot, 8);
    s.u8(slot).u8(0).u32(node_script);
    return s;
}
Script node_graph_by_id(int16_t id, uint32_t node_script) {
    Script s = head(command::node_graph_by_id, 8);
    s.s16(id).u32(node_script);
    return s;
}
Script placement(uint8_t filter, uint8_t node_id, const int16_t (&position)[3], const int16_t (&angles)[3],
                 uint32_t parameter, uint32_t behaviour) {
    Script s = head(command::placement, 24);
    s.u8(filter).u8(node_id);
    for (int16_t v : position) s.s16(v);
    for (int16_t v : angles) s.s16(v);
    s.u32(parameter).u32(behaviour);
    return s;
}
Script activate_slot(uint8_t slot) {
    Script s = head(command::activate_slot, 4);
    s.u8(slot).u8(0);
    return s;
}
Script loop_start(int16_t count) {
    Script s = head(command::loop_start, 4);
    s.s16(count);
    return s;
}
Script sequence(int16_t number) {
    Script s = head(command::sequence, 4);
    s.s16(number);
    return s;
}

} // namespace commands

namespace scene {

namespace {
void append(Script& to, const Script& from) {
    for (uint8_t b : from.bytes()) to.u8(b);
}
} // namespace

Script command_script() {
    using namespace commands;
    Script s;
    append(s, callback(0, audio_tasks_on)); // the scheduler runs audio tasks from now on
    append(s, plain(command::scene_setup));
    append(s, plain(command::open_subpool));
    append(s, node_graph_by_id(model_id, segmented(model_layout_offset)));
    append(s, select_slot(slot, segmented(area_layout_offset)));
    append(s, placement(31, model_id, object_position, {0, 90, 0}, 0, segmented(behaviour_offset)));
    append(s, placement(31, 0, ender_position, {0, 0, 0}, 0, segmented(ender_behaviour_offset))); // no model
    append(s, plain(command::end_selection));
    append(s, plain(command::close_subpool));
    append(s, activate_slot(slot));
    // The first frame is drawn and its swap asked for while the video is still black (as the game's
    // start leaves it); the video comes on with the second frame's run. Before the game's first swap
    // the VI shows memory from its origin (framebuffer 0 and the mode's offset 0x280), the console's
    // as well as ours: turned on before it, the video would show that memory (the game's depth
    // buffer there) for a retrace.
    append(s, callback(0, object_update));
    append(s, wait(1));
    append(s, black_video(0));
    // quiet_runs frames without sound in all, then the music, then one run per frame for ever
    // (condition kind 8 never holds).
    append(s, loop_start(quiet_runs - 1));
    append(s, callback(0, object_update));
    append(s, wait(1));
    append(s, plain(command::loop_end));
    append(s, sequence(sound::music));
    append(s, open_loop_start());
    append(s, callback(0, object_update)); // each frame: the counted pass over the object lists
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

Script area_layout() {
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(160).s16(120).s16(160).s16(120); // one slot, the screen's area
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::ortho).u8(0).s16(100);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::camera).u8(0).s16(0).s16(0).s16(0).s16(1000).s16(0).s16(0).s16(0).u32(0);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::translation).u8(0x80).s16(0).s16(0).s16(0).u32(segmented(display_list_offset));
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::translation).u8(0x00).s16(10).s16(20).s16(30);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::plain).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

Script model_layout() {
    Script s;
    s.u8(layout::plain).u8(0).s16(0);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::translation).u8(0x80).s16(0).s16(0).s16(0).u32(segmented(display_list_offset));
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

namespace {
uint32_t op(uint8_t opcode, uint8_t byte, uint16_t half) {
    return uint32_t(opcode) << 24 | uint32_t(byte) << 16 | half;
}
} // namespace

std::vector<uint32_t> behaviour() {
    return {
        op(object::object_list, object_list, 0),
        op(object::native, 0, 0), overlap_on,
        op(object::set_int, 0, 5),
        op(object::forever, 0, 0),
        op(object::add_float, 6, 2),
        op(object::add_int, 0, 1),
        op(object::native, 0, 0), stick_turn,
        op(object::forever_end, 0, 0),
    };
}

std::vector<uint32_t> ender_behaviour() {
    return {
        op(object::object_list, object_list, 0),
        op(object::native, 0, 0), overlap_on,
        op(object::wait, 0, uint16_t(ender_wait)),
        op(object::deactivate, 0, 0),
    };
}

uint32_t address(uint8_t* rdram, uint32_t offset) {
    return 0x80000000u | (velkor::load_u32(rdram, records::global::segment_table + 4 * uint32_t(segment)) + offset);
}

uint32_t object_record(uint8_t* rdram, uint32_t behaviour_offset) {
    const uint32_t behaviour = address(rdram, behaviour_offset);
    for (uint32_t i = 0; i < records::object::pool_count; ++i) {
        const uint32_t record = records::object::pool + i * records::object::size;
        if (velkor::load_u32(rdram, record + records::object::behaviour_script::offset) == behaviour) return record;
    }
    return 0;
}

std::vector<uint32_t> display_list(uint32_t vertices_segmented) {
    return {
        0xB6000000, 0x001F3204, // clear geometry mode
        0xB7000000, 0x00022204, // set geometry mode
        0x04000000 | (2u << 20) | (0u << 16) | 48, vertices_segmented, // three vertices into slots 0-2
        0xBF000000, (0u << 16) | (10u << 8) | 20, // one triangle
        0xB8000000, 0,                            // end
    };
}

} // namespace scene

namespace sound {

namespace {

uint32_t f32(float v) { return std::bit_cast<uint32_t>(v); }

// Offsets of the sequences from the sequence table, of the bank and the sample bank from theirs.
constexpr uint32_t sequence_offsets[] = {0x40, 0x80};
constexpr uint32_t bank_offset = 0x20;
constexpr uint32_t sample_bank_offset = 0x20;
constexpr uint32_t bank_head_size = 16;

// The bank: no percussion list, one instrument, its envelope, sample, loop and codebook, each
// named by its offset in the bank (which the loader turns into an address).
constexpr uint32_t instrument_at = 0x10, envelope_at = 0x30, sample_at = 0x40, loop_at = 0x50, book_at = 0x80;
constexpr uint32_t bank_size = 0xB0;
constexpr uint8_t release = 0x20;
// The tone's frames start here in the sample bank (an offset of 0 would not be relocated).
constexpr uint32_t tone_at = 0x10;

Script table_head(uint16_t entries) {
    Script s;
    s.s16(0).s16(int16_t(entries));
    return s;
}

void put(std::vector<uint8_t>& to, uint32_t offset, const std::vector<uint8_t>& bytes) {
    if (to.size() < offset + bytes.size()) to.resize(offset + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), to.begin() + offset);
}

} // namespace

std::vector<uint8_t> sequence_script(uint8_t number) {
    Script s;
    if (number != music) {
        s.u8(0xFF); // the player's script returns at level 0: the player stops
        return s.bytes();
    }
    // Player: tempo 1 x 48 (held at the driver's one tick per update), channel 0 taken and
    // started at 0x10, then a wait for ever.
    s.u8(0xDD).u8(1).u8(0xD7).s16(0x0001).u8(0x90).s16(0x10);
    s.u8(0xFD).u8(0xFF).u8(0xFF).u8(0xFB).s16(0x08);
    while (s.size() < 0x10) s.u8(0);
    // Channel 0: instrument 0 of its bank, layer 0 started at 0x20, a wait for ever.
    s.u8(0xC1).u8(0).u8(0x90).s16(0x20);
    s.u8(0xFD).u8(0xFF).u8(0xFF).u8(0xFB).s16(0x15);
    while (s.size() < 0x20) s.u8(0);
    // Layer 0: velocity 127, the note held `note_ticks` ticks, again.
    s.u8(0xC1).u8(127).u8(note).u8(0x80 | uint8_t(note_ticks >> 8)).u8(uint8_t(note_ticks));
    s.u8(0xFB).s16(0x22);
    return s.bytes();
}

std::vector<uint8_t> bank() {
    std::vector<uint8_t> b(bank_size, 0);
    Script words;
    words.u32(0).u32(instrument_at);
    put(b, 0, words.bytes());
    // The instrument: relocated flag, key ranges (every key in the middle one), release, envelope,
    // and the same sample with tuning 1.0 in the three ranges.
    Script instrument;
    instrument.u8(0).u8(0).u8(127).u8(release).u32(envelope_at);
    for (int range = 0; range < 3; ++range) instrument.u32(sample_at).u32(f32(1.0f));
    put(b, instrument_at, instrument.bytes());
    // The envelope: up to the level in one step, then held.
    Script envelope;
    envelope.s16(1).s16(envelope_level).s16(-1).s16(0);
    put(b, envelope_at, envelope.bytes());
    // The sample: its data in the sample bank, its loop and codebook in this bank.
    Script sample;
    sample.u32(0).u32(tone_at).u32(loop_at).u32(book_at);
    put(b, sample_at, sample.bytes());
    // The loop: the whole tone, for ever (count -1); its decoder state to restart with is zero.
    Script loop;
    loop.u32(0).u32(16 * tone_frames).u32(0xFFFFFFFF);
    put(b, loop_at, loop.bytes());
    // The codebook: order 2, one predictor, its 2 x 8 coefficients zero: each sample decodes to
    // its nibble shifted by the frame's scale.
    Script book;
    book.u32(2).u32(1);
    put(b, book_at, book.bytes());
    return b;
}

std::vector<uint8_t> tone() {
    Script s;
    for (uint32_t f = 0; f < tone_frames; ++f) {
        s.u8(0xC0); // scale 12, predictor 0
        for (int i = 0; i < 4; ++i) s.u8(0x77);
        for (int i = 0; i < 4; ++i) s.u8(0x99);
    }
    static_assert(tone_peak == 7 << 12);
    return s.bytes();
}

std::vector<std::pair<uint32_t, std::vector<uint8_t>>> rom_blocks() {
    std::vector<uint8_t> sequences = table_head(2).bytes();
    for (uint8_t n = 0; n < 2; ++n) {
        Script entry;
        entry.u32(sequence_offsets[n]).u32(uint32_t(sequence_script(n).size()));
        put(sequences, uint32_t(sequences.size()), entry.bytes());
    }
    for (uint8_t n = 0; n < 2; ++n) put(sequences, sequence_offsets[n], sequence_script(n));

    std::vector<uint8_t> banks = table_head(1).bytes();
    Script bank_entry;
    bank_entry.u32(bank_offset).u32(bank_head_size + bank_size);
    put(banks, 4, bank_entry.bytes());
    Script bank_head; // instrument count, percussion count
    bank_head.u32(1).u32(0).u32(0).u32(0);
    put(banks, bank_offset, bank_head.bytes());
    put(banks, bank_offset + bank_head_size, bank());

    std::vector<uint8_t> samples = table_head(1).bytes();
    Script sample_entry;
    sample_entry.u32(sample_bank_offset).u32(tone_at + uint32_t(tone().size()));
    put(samples, 4, sample_entry.bytes());
    put(samples, sample_bank_offset + tone_at, tone());

    // The map: sequences 0 and 1 share one list at +4, bank 0 alone.
    Script map;
    map.s16(4).s16(4).u8(1).u8(0);
    return {{rom::sequence_table, sequences},
            {rom::bank_table, banks},
            {rom::sample_table, samples},
            {rom::sequence_bank_map, map.bytes()}};
}

} // namespace sound

namespace {

float sine(uint32_t entry) {
    // Each quarter turn from its own start, so that the sines of whole quarter turns are exact.
    constexpr double step = 2.0 * std::numbers::pi / 4096.0;
    const uint32_t quarter = entry / 1024 % 4, within = entry % 1024;
    const double s = std::sin(step * within), c = std::cos(step * within);
    const double values[] = {s, c, -s, -c};
    return float(values[quarter]);
}

int16_t arctangent(uint32_t entry) {
    return int16_t(std::lround(std::atan(double(entry) / 1024.0) * 32768.0 / std::numbers::pi));
}

} // namespace

void write_angle_tables(Image& image) {
    for (uint32_t k = 0; k < records::sine_table_entries; ++k) {
        image.engine_word(records::sine_table + 4 * k, std::bit_cast<uint32_t>(sine(k)));
    }
    for (uint32_t k = 0; k <= arctangent_last; ++k) {
        image.half(engine_offset(records::global::arctangent_table + 2 * k), uint16_t(arctangent(k)));
    }
}

namespace {

// The doubles of the sine and cosine routines (the polynomial's coefficients, 1/pi and pi as the
// reduction step) and of the perspective projection (degrees to radians).
constexpr uint32_t sine_coefficients = 0x80339828, sine_reduction = 0x80339848;
constexpr uint32_t cosine_coefficients = 0x803397D8, cosine_reduction = 0x803397F8;
constexpr uint32_t degrees_to_radians = 0x803397B0;

} // namespace

void put_double(Image& image, uint32_t vram, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    image.main_word(vram, uint32_t(bits >> 32));
    image.main_word(vram + 4, uint32_t(bits));
}

void write_pause_strings(Image& image) {
    // The pause screen's short glyph texts (each ended by 0xFF), the test's own glyph codes.
    constexpr uint8_t end = 0xFF;
    const std::pair<uint32_t, std::vector<uint8_t>> strings[] = {
        {0x803316B4, {0x30, 0x31, 0x32, 0x33, 0x34, end}}, {0x803316BC, {0x35, end}},
        {0x803316C0, {0x36, 0x37, end}}, {0x803316C4, {0x38, 0x39, end}},
    };
    for (const auto& [vram, bytes] : strings) image.bytes(main_offset(vram), bytes);
}

void write_math_data(Image& image) {
    const double coefficients[4] = {-1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880};
    for (uint32_t i = 0; i < 4; ++i) {
        put_double(image, sine_coefficients + 8 * i, coefficients[i]);
        put_double(image, cosine_coefficients + 8 * i, coefficients[i]);
    }
    for (uint32_t reduction : {sine_reduction, cosine_reduction}) {
        put_double(image, reduction, 1.0 / std::numbers::pi);
        put_double(image, reduction + 8, std::numbers::pi);
        put_double(image, reduction + 16, 0.0);
    }
    put_double(image, degrees_to_radians, std::numbers::pi / 180.0);
}

namespace shared {

std::vector<uint32_t> display_lists() {
    return {
        0x02011AC0, 0x02011AF8, 0x02011B28, 0x02011B60, 0x02011B98, 0x02011BC8, 0x02011C08, 0x02011C48,
        0x02011CC8, 0x02011D08, 0x02011D50, 0x02011DC0, 0x02017350, 0x020173A8, 0x020173F0, 0x02017438,
        0x02017480, 0x02017498, 0x020174C0, 0x020174F8, 0x02017568, 0x02017598, 0x020175C8, 0x020175F0,
        0x02017630, 0x02017670, 0x020177D0, 0x02017808, 0x02017828, 0x02017860, 0x02017890,
    };
}

std::vector<uint8_t> expanded() {
    const std::vector<uint32_t> lists = display_lists();
    std::vector<uint8_t> bytes((lists.back() & 0xFFFFFF) + 8, 0);
    for (uint32_t list : lists) bytes[list & 0xFFFFFF] = 0xB8; // the end command, 0xB8000000 0
    return bytes;
}

std::vector<uint8_t> block() { return sub16::compress_block(expanded()); }

void add_pause_texts(std::vector<uint8_t>& segment) {
    // The tables of the pause screen's pages (segmented words): the names of the course entries
    // (0x02010F68, 26 of them with the total's) and the texts of their six items each
    // (0x0201192C); every word names one short glyph text of the test's after the lists.
    constexpr uint32_t names = 0x010F68, texts = 0x01192C, text = 0x017A00;
    constexpr uint32_t name_count = 26, text_count = 6 * 15;
    const std::vector<uint8_t> glyphs = {0x30, 0x31, 0x32, 0x33, 0x34, 0xFF};
    if (segment.size() < text + glyphs.size()) segment.resize(text + glyphs.size(), 0);
    std::copy(glyphs.begin(), glyphs.end(), segment.begin() + text);
    const auto table = [&](uint32_t at, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            for (uint32_t b = 0; b < 4; ++b) segment[at + 4 * i + b] = uint8_t((uint32_t(shared::segment) << 24 | text) >> (24 - 8 * b));
        }
    };
    table(names, name_count);
    table(texts, text_count);
}

} // namespace shared

void write_pause_screen(Image& image, const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& extra) {
    write_pause_strings(image);
    std::vector<uint8_t> bytes = shared::expanded();
    shared::add_pause_texts(bytes);
    for (const auto& [at, words] : extra) {
        if (bytes.size() < at + 4 * words.size()) bytes.resize(at + 4 * words.size(), 0);
        for (size_t i = 0; i < words.size(); ++i) {
            for (uint32_t b = 0; b < 4; ++b) bytes[at + 4 * i + b] = uint8_t(words[i] >> (24 - 8 * b));
        }
    }
    const std::vector<uint8_t> block = sub16::compress_block(bytes);
    if (block.size() > rom::shared_data_end - rom::shared_data) {
        std::fprintf(stderr, "boot image: the segment-2 block of %zu bytes does not fit its ROM range\n", block.size());
        std::abort();
    }
    image.bytes(rom::shared_data, block);
}

void write_handler_tables(Image& image) {
    write_table(image, layout_table, layout_handlers());
    write_table(image, command_table, command_handlers());
    write_table(image, object_table, object_handlers());
}

std::vector<uint8_t> scene_segment() {
    std::vector<uint8_t> segment(scene::end_offset, 0);
    auto put = [&](uint32_t offset, const std::vector<uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), segment.begin() + offset);
    };
    put(scene::script_offset, scene::command_script().bytes());
    put(scene::area_layout_offset, scene::area_layout().bytes());
    put(scene::model_layout_offset, scene::model_layout().bytes());
    auto put_words = [&](uint32_t offset, const std::vector<uint32_t>& words) {
        Script s;
        for (uint32_t w : words) s.u32(w);
        put(offset, s.bytes());
    };
    put_words(scene::behaviour_offset, scene::behaviour());
    put_words(scene::ender_behaviour_offset, scene::ender_behaviour());
    const uint32_t vertices = scene::display_list_offset + 0x100;
    put_words(scene::display_list_offset, scene::display_list(segmented(vertices)));
    // Three coloured vertices: x, y, z, flag, s, t, rgba.
    Script v;
    const int16_t corners[3][3] = {{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}};
    for (const auto& c : corners) v.s16(c[0]).s16(c[1]).s16(c[2]).s16(0).s16(0).s16(0).u32(0xFF8040FF);
    put(vertices, v.bytes());
    return segment;
}

Image scene_image(const Script& first_script) {
    Image image;
    image.header(rom::main_vram, "VELKOR BOOT SCENE");
    for (uint32_t record : video_mode_records) {
        for (size_t i = 0; i < std::size(video_mode_words); ++i) image.main_word(record + 4 * uint32_t(i), video_mode_words[i]);
    }
    image.main_word(main_controller_word, controller_records);
    image.main_word(stick_record_word, second_controller_record);
    image.main_word(controller_copy_word, controller_copy_record);
    for (uint32_t vram : none_halves) image.half(main_offset(vram), 0xFFFF);
    image.bytes(main_offset(list_order_table), list_order);
    image.main_word(area_select_word, area_select_record);
    image.main_word(player_state_word, player_state_record);
    image.main_word(model_table_word, model_table);
    image.main_word(area_table_word, scene_slot_records);
    image.main_word(audio_heap_size_word, 0x30000);
    image.main_word(audio_first_pool_word, 0x4000);
    for (size_t i = 0; i < std::size(audio_config_words); ++i) image.main_word(audio_config + 4 * uint32_t(i), audio_config_words[i]);
    for (const auto& [vram, word] : tempo_constants) image.main_word(vram, word);
    for (uint32_t n = 0; n < rsp_test::COMMAND_COUNT; ++n) {
        image.half(main_offset(audio_data_image + rsp_test::k_command_table_offset + 2 * n), rsp_test::k_entries[n]);
    }
    for (uint32_t i = 0; i < rsp_test::k_resample_rows * 4; ++i) {
        image.half(main_offset(audio_data_image + rsp_test::k_resample_taps_offset + 2 * i), 0x2000);
    }
    image.bytes(main_offset(sequence_volumes + sound::music), std::array<uint8_t, 1>{127});
    image.main_word(pitch_ratios + 4 * sound::note, sound::f32(1.0f));
    image.main_word(voice_rate_limit, sound::f32(3.99f));
    image.main_word(level_scale, sound::f32(1.0f / 32768.0f));
    for (uint32_t i = 0; i < std::size(rate_bound_values); ++i) image.main_word(rate_bounds + 4 * i, sound::f32(rate_bound_values[i]));
    for (uint32_t i = 0; i < curve_entries; ++i) {
        image.main_word(pan_curve + 4 * i, sound::f32(1.0f));
        for (uint32_t curve : ramp_old_level) image.main_word(curve + 4 * i, sound::f32(1.0f));
        for (uint32_t curve : ramp_new_level) image.main_word(curve + 4 * i, sound::f32(1.125f * 65536.0f));
    }
    for (const auto& [at, block] : sound::rom_blocks()) image.bytes(at, block);
    image.engine_word(script_stack_pointer, script_stack);
    image.engine_word(script_frame_pointer, script_stack);
    write_handler_tables(image);
    write_angle_tables(image);
    const std::vector<uint8_t> shared_block = shared::block();
    if (shared_block.size() > rom::shared_data_end - rom::shared_data) {
        std::fprintf(stderr, "boot image: the segment-2 block of %zu bytes does not fit its ROM range\n",
                     shared_block.size());
        std::abort();
    }
    image.bytes(rom::shared_data, shared_block);
    image.bytes(rom::first_script, first_script.bytes());
    image.bytes(rom::scene, scene_segment());
    return image;
}

Image scene_image() {
    return scene_image(commands::frame_call(scene::segment, rom::scene, rom::scene + scene::end_offset, segmented(0)));
}

Image zero_image() {
    Image image = scene_image();
    image.clear_after_header();
    return image;
}

Image overrun_image() {
    // The first script's one command claims 40 bytes: the next command lies in the zeros past
    // the script's data, in the segment's last bytes.
    Script first;
    first.u8(command::no_op).u8(40);
    return scene_image(first);
}

std::string vformatted(const char* format, va_list values) {
    va_list measure;
    va_copy(measure, values);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, values);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace gvda::boot
