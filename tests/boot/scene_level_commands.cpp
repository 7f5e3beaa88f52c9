/*
 * Builds one command script for the game's level interpreter, places it in a ROM image with its
 * sub-scripts and data blocks, and compares the game's memory after each pass with what the
 * commands should have left. The script is cut into steps that end in a one-frame wait, so a pass
 * sees the state one step has left, and the Pass enumeration gives the steps their numbers. Checks
 * keeps a snapshot of each pass and judges many steps by the difference from an earlier one.
 * Script, enumeration and checks therefore have to change together. A wrapper in the fade
 * routine's slot records what the music command passes on.
 */
#include "scene_level_commands.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gvda/functions.h"
#include "gvda/records.h"
#include "ostrakern/events.h"
#include "sub16/block_compressor.h"
#include "velkor/recomp.h"

namespace gvda::boot::level_commands {

namespace {

namespace g = gvda::records::global;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;

// The interpreter's state (the command script's globals): the script stack pointer and the frame
// pointer, the second wait's counter.
constexpr uint32_t stack_pointer = 0x8038B8B0, frame_pointer = 0x8038B8B4, second_wait_counter = 0x8038B8A8;
// The main pool's free bytes, and what a request of n bytes takes of it (a 16-byte header, the size
// rounded up to 16); a saved pool state is a request of 16.
constexpr uint32_t pool_free = g::pool_free;
// taken(0x100) is 0x100 + 16 = 0x110 and taken(1) is 16 + 16 = 32. The pool checks compare free
// bytes exactly, so both the rounding and the header count.
constexpr uint32_t taken(uint32_t n) { return ((n + 15) & ~15u) + 16; }
// Comes to 32 bytes, which the pool mark and the frame's entry take on top of the block loaded
// after them.
constexpr uint32_t pool_state = taken(16);
// The transition record and the colour the game keeps for even transition types.
constexpr uint32_t transition = g::transition_byte;
// The transition check reads one byte at each of these addresses, which lie four bytes apart.
constexpr uint32_t kept_colour[3] = {0x8032DDE8, 0x8032DDEC, 0x8032DDF0};
// The fixed buffer of the second compressed load.
constexpr uint32_t fixed_buffer = 0x801C1000;
// The video interface's status bit that the special features' gamma switch sets (feature 1) and
// clears (feature 2).
constexpr uint32_t vi_gamma = 0x08;

// The segments the steps load, and the ROM blocks of the test's own they load from: a raw block,
// a compressed block, and the two scripts of the entered frame.
constexpr uint8_t raw_segment = 0x15, packed_segment = 0x16, fixed_segment = 0x17, frame_segment = 0x1A,
                  jumped_segment = 0x1B;
// The blocks must not overlap in ROM: this one ends at scene + 0x40100, well short of the packed
// block at scene + 0x41000.
constexpr uint32_t raw_rom = rom::scene + 0x40000, raw_size = 0x100;
constexpr uint32_t packed_rom = rom::scene + 0x41000;
constexpr uint32_t frame_rom = rom::scene + 0x48000, jumped_rom = rom::scene + 0x49000, frame_size = 0x100;

// The ids of the node table the two node commands fill, their kinds and words.
constexpr uint16_t node_a_id = 30, node_b_id = 31;
// A kind travels in the top four bits of the halfword that holds the id: 4 << 12 | 30 is 0x401E,
// and 5 << 12 | 31 is 0x501F. So a kind has to stay below 16 and an id below 4096.
constexpr uint8_t node_a_kind = 4, node_b_kind = 5;
constexpr uint32_t node_a_word = 0x14000900, node_b_words[2] = {0x14000910, 0x00012345};

// The scene slot's commands: its flags (two ORs, a third after the selection ended), a four-byte
// entry, an eight-byte entry, the five- and four-s16 records, its second and third addresses, a
// byte and its two halves.
constexpr uint16_t flags_first = 0x00A0, flags_second = 0x0005, flags_after = 0x0100;
// The entry's first stored byte is expected to be the sum of the first and last bytes given here,
// 10 + 40 = 50; 20 and 30 are expected unchanged after it.
constexpr uint8_t four_index = 3, four_bytes[4] = {10, 20, 30, 40};
constexpr uint8_t eight_index = 2, eight_byte = 7;
constexpr int16_t eight_halves[3] = {-100, 200, -300};
constexpr int16_t five_halves[5] = {1, 2, 3, 4, 5};
// The refused values share none with the first set, so a command that was wrongly let through
// shows in record 0.
constexpr int16_t four_first[4] = {11, 12, 13, 14}, four_refused[4] = {91, 92, 93, 94};
// Both sets are sent to record 1, under modes 1 and 2. They have no value in common, so the first
// s16 found there tells which of the two landed.
constexpr int16_t four_if_clear[4] = {21, 22, 23, 24}, four_if_set[4] = {31, 32, 33, 34};
constexpr uint32_t address_2_offset = 0x0F00, address_3_offset = 0x0F40;
constexpr uint8_t slot_byte_value = 0x21;
constexpr int16_t slot_halves_values[2] = {300, -2};
// The transition the script starts: an odd type takes its colour from the command.
constexpr uint8_t transition_type = 1, transition_frames = 20, transition_colour[3] = {10, 20, 30};
constexpr int16_t fade_frames = 100;
// Passes each video-features setting is given to reach the video interface.
constexpr uint32_t vi_passes = 40;

// Puts the segment number in the top byte: seg(0x18, 0x100) is 0x18000100. An offset of 0x01000000
// or more would run into the segment number.
uint32_t seg(uint8_t segment, uint32_t offset) { return uint32_t(segment) << 24 | offset; }
uint32_t own(uint32_t offset) { return seg(uint8_t(scene::segment), offset); }

// The length counts these two bytes as well, so a caller has to append exactly length - 2 bytes.
Script head(uint8_t opcode, uint8_t length) {
    Script s;
    s.u8(opcode).u8(length);
    return s;
}
Script word_command(uint8_t opcode, uint32_t word) {
    Script s = head(opcode, 8);
    s.s16(0).u32(word);
    return s;
}
// The segment is widened to a halfword, which makes the command 2 + 2 + 4 + 4 = 12 bytes. The end
// address is the first byte after the block.
Script rom_command(uint8_t opcode, uint8_t segment, uint32_t start, uint32_t end) {
    Script s = head(opcode, 12);
    s.s16(segment).u32(start).u32(end);
    return s;
}
// Writes eight bytes whatever the length says. A conditional call passes 12 and appends its target
// word itself; a conditional skip passes 8 and is complete.
Script condition(uint8_t opcode, uint8_t kind, int32_t operand, uint8_t length) {
    Script s = head(opcode, length);
    s.u8(kind).u8(0).u32(uint32_t(operand));
    return s;
}
Script s16_command(uint8_t opcode, int16_t value) {
    Script s = head(opcode, 4);
    s.s16(value);
    return s;
}
// The end of a step: the frame's object pass (the area's counted update, the step's check) and the
// end of the run.
Script step_end() {
    // Each run of these two commands is one pass of Checks, so adding or removing a step shifts
    // all later pass numbers.
    Script s;
    append(s, commands::plain(command::area_b164));
    append(s, commands::wait(1));
    return s;
}

// The scripts the calls reach, in the scene's segment after the main script.
constexpr uint32_t called_at = 0x0E00, called_if_at = 0x0E10, not_called_at = 0x0E20;
// The value is the only trace a call leaves, so each called script gets one of its own: 11, 22,
// and 33 for the script that must not run.
Script called(int16_t value) {
    Script s;
    append(s, commands::set_value(value));
    append(s, commands::plain(command::ret));
    return s;
}

// The scripts of the entered frame: the first, in the segment the frame's call loads, jumps on to
// the second, in the segment its jump loads, which leaves the frame.
Script frame_script() {
    // The jump gives the second block the same size as the first. That is why the pool's free
    // bytes are expected to be the same before and after the jump.
    Script s;
    append(s, commands::set_value(80));
    append(s, step_end());
    Script jump = head(command::frame_jump, 16);
    jump.s16(jumped_segment).u32(jumped_rom).u32(jumped_rom + frame_size).u32(seg(jumped_segment, 0));
    append(s, jump);
    return s;
}
// After this script's return the main script goes on behind its frame call and sets 82, which
// tells a return from a script that merely stayed at 81.
Script jumped_script() {
    Script s;
    append(s, commands::set_value(81));
    append(s, step_end());
    append(s, commands::plain(command::frame_return));
    return s;
}

// Starts 3, 10, 17 and wraps at 256. As 7 is odd, the 256 bytes are all different, so a block
// loaded at a shifted address cannot match.
std::vector<uint8_t> raw_block() {
    std::vector<uint8_t> b(raw_size);
    for (uint32_t i = 0; i < raw_size; ++i) b[i] = uint8_t(i * 7 + 3);
    return b;
}
// Within a row of 16 the bytes repeat with a period of three, which gives the compressor something
// to shorten, while the row number shifts the values: byte 17 is 1 * 5 + 2 = 7.
std::vector<uint8_t> packed_plain() {
    std::vector<uint8_t> b(0x300);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i / 16) * 5 + (i % 3));
    return b;
}

// The node-layout script of the test's that the set-up builds as node id `graph_id` (from a ROM
// block loaded into a segment of its own before the sub-pool opens): a root with a node-slot array
// of `slot_count` words and under it one node of each node command no other layout uses, the flags
// and slot commands on them, a selector's child and two selectors taken from the slot array, the
// three skips, a call into a sub-script that opens levels, a jump that returns and one that does
// not. Callbacks are 0: the constructors call none.
constexpr uint8_t layout_segment = 0x18;
constexpr uint32_t layout_rom = rom::scene + 0x4A000, layout_size = 0x200;
constexpr uint16_t graph_id = 32;
// The root command is written with 3 and the finished array is expected to have 5 words, indices 0
// to 4. Index 5 is therefore the first one past it, which the last store command uses.
constexpr int16_t slot_count = 3 + 2; // the root command's n, and the two the command adds
// Offsets in the layout's segment. Each part has to end before the next begins: 0x40 bytes for the
// called sub-script, 0x20 for each of the two jump targets, and the rest up to 0x200 for the
// ending.
constexpr uint32_t sub_at = 0x100, return_jump_at = 0x140, plain_jump_at = 0x160, continue_at = 0x180;
constexpr int16_t root_box[4] = {160, 120, 150, 110};
// Applied in this order they give 0x0F01 | 0x0040 = 0x0F41, then 0x0F41 without 0x0100 = 0x0E41,
// the flags expected on the first child.
constexpr uint16_t flags_set = 0x0F01, flags_or = 0x0040, flags_clear = 0x0100;
constexpr int16_t node47_value = 7, node11_values[2] = {-5, 6}, node268_value = 9, node302_vector[3] = {7, 8, 9};
constexpr uint8_t node302_byte = 4;
// The node is expected to hold this halfword twice, as the word 0x12341234.
constexpr uint16_t node300_value = 0x1234;
constexpr uint32_t transform_word = 0x12345678, rotation_word = 0x14000A00, node26_word = 0x14000A40;
// Degrees become 16-bit angles with 65536 to the full turn: 90 gives 16384, -90 gives -16384, and
// 180 gives 32768, which as an s16 is -32768.
constexpr int16_t transform_at[3] = {100, 200, 300}, transform_degrees[3] = {90, -90, 180};
// 45 gives 8192 and -45 gives -8192. A full 360 gives 65536, which wraps to 0 in 16 bits.
constexpr int16_t rotation_degrees[3] = {45, -45, 360}, node26_vector[3] = {1, 2, 3};
// The node keeps the quotient as a float, and the bits of 32768.0 are 0x47000000, the value the
// layout check looks for.
constexpr uint32_t scale_word = 0x80000000; // 32768.0 once divided by 65536

// Four bytes, with zeros for what a command does not use. Longer commands are made by chaining
// further words to the returned script.
Script layout_command(uint8_t opcode, uint8_t byte = 0, int16_t half = 0) {
    Script s;
    s.u8(opcode).u8(byte).s16(half);
    return s;
}
// Takes the script by value and hands it back, so that calls can be nested for two vectors and a
// word can follow the last one.
Script triple(Script s, const int16_t (&v)[3]) {
    for (int16_t x : v) s.s16(x);
    return s;
}

// The order of the node commands here fixes the order of the root's children, and layout_checks
// finds them by position, with 11 for the selector and 14 for the node before the call. A node
// added ahead of those shifts both numbers and needs its own entry in the expected list.
std::vector<uint8_t> layout_block() {
    using namespace layout;
    Script s;
    s.u8(root).u8(0).s16(slot_count - 2);
    for (int16_t v : root_box) s.s16(v);
    append(s, layout_command(open));
    append(s, layout_command(node47, 0, node47_value));
    // Stores the node built last, here node47, in word 2 of the slot array. It has to come before
    // the next node command; the flag commands below act on the same node.
    append(s, layout_command(store_node, 0, 2));
    append(s, layout_command(node_flags, 0, int16_t(flags_set)));
    append(s, layout_command(node_flags, 1, int16_t(flags_or)));
    append(s, layout_command(node_flags, 2, int16_t(flags_clear)));
    // All bits are given, so if this operation did change the flags the node could not keep
    // 0x0E41.
    append(s, layout_command(node_flags, 3, -1)); // no such operation: nothing
    append(s, triple(triple(layout_command(transform, 0x00), transform_at), transform_degrees));
    // Bit 0x80 announces the word, bits 0x30 the form and the low four bits the small value, which
    // is expected in the upper byte of the flags: 0x0501. The single angle of 90 is expected in
    // the middle one of the three rotation values, with 0 on both sides.
    append(s, layout_command(transform, 0xB5, 90).u32(transform_word)); // form 3, a word, small value 5
    append(s, triple(Script().u8(rotation).u8(0x00), rotation_degrees));
    // The same packing without a form: 0x83 is the word bit and the small value 3, so the flags
    // are expected to be 0x0301. The 0x82 of the next command gives 0x0201.
    append(s, triple(Script().u8(rotation).u8(0x83), {90, 0, 0}).u32(rotation_word));
    append(s, triple(Script().u8(node26).u8(0x82), node26_vector).u32(node26_word));
    append(s, layout_command(scale).u32(scale_word));
    append(s, layout_command(node11).s16(node11_values[0]).s16(node11_values[1]));
    append(s, layout_command(node268, 0, node268_value).u32(0));
    append(s, layout_command(node300, 0, int16_t(node300_value)).u32(0));
    append(s, triple(Script().u8(callback_node).u8(node302_byte), node302_vector).u32(0));
    append(s, layout_command(selector));
    // The store has to follow the selector directly, before its child is built, because it takes
    // the latest node.
    append(s, layout_command(store_node, 0, 3));
    append(s, layout_command(open));
    append(s, layout_command(plain)); // the selector's child
    append(s, layout_command(close));
    // Word 3 holds the selector, so this node is expected to take over that selector's child. The
    // next one asks for word 2, which holds node47, and must end up with 0.
    append(s, layout_command(selector_of, 0, 3));
    append(s, layout_command(selector_of, 0, 2)); // not a selector: no child
    // The skips must build nothing: the plain node after them is expected right behind the two
    // selectors, as child 14. Their zero words make each command as long as its name says, 16 or 8
    // bytes.
    append(s, layout_command(skip16).u32(0).u32(0).u32(0));
    append(s, layout_command(skip8).u32(0));
    append(s, layout_command(skip8b).u32(0));
    append(s, layout_command(plain));
    // The sub-script opens two levels and returns without closing them. The plain node after the
    // call shows whether the depth came back, as it must be a child of the root again.
    append(s, layout_command(call).u32(seg(layout_segment, sub_at)));
    append(s, layout_command(plain)); // back at the call's depth
    append(s, layout_command(jump, 1).u32(seg(layout_segment, return_jump_at)));
    // The main part ends with this jump. The close and return that finish the layout are at
    // continue_at, reached through the jump target.
    append(s, layout_command(jump, 0).u32(seg(layout_segment, plain_jump_at)));
    std::vector<uint8_t> b = s.bytes();
    // The sub-scripts are copied over fixed offsets, so a main part longer than 0x100 bytes would
    // have its last commands overwritten. The run stops here instead of building a broken graph.
    if (b.size() > sub_at) {
        std::fprintf(stderr, "level_commands: the layout script of %zu bytes runs into its sub-scripts\n", b.size());
        std::abort();
    }
    b.resize(layout_size, 0);
    // Copies a part over the zeroed rest of the block, so the block has to be at its full size
    // before the first call.
    const auto put = [&](uint32_t at, const Script& part) { std::copy(part.bytes().begin(), part.bytes().end(), b.begin() + at); };
    // One plain node on each of two levels and no close for either, so that the return alone has
    // to undo both.
    Script sub;
    append(sub, layout_command(open));
    append(sub, layout_command(plain));
    append(sub, layout_command(open));
    append(sub, layout_command(plain));
    append(sub, layout_command(ret));
    put(sub_at, sub);
    Script returning;
    append(returning, layout_command(plain));
    append(returning, layout_command(jump_return));
    put(return_jump_at, returning);
    // This jump, too, does not come back, so the path runs on from here to continue_at.
    Script plain_jump;
    append(plain_jump, layout_command(plain));
    append(plain_jump, layout_command(jump, 0).u32(seg(layout_segment, continue_at)));
    put(plain_jump_at, plain_jump);
    Script end;
    append(end, layout_command(store_node, 0, slot_count)); // past the array: nothing
    append(end, layout_command(close));
    append(end, layout_command(ret));
    put(continue_at, end);
    return b;
}

// The order is that of the passes, and a step often relies on what the one before it left, such as
// the value register or the pool's free bytes. Both graphs, both node ids and the slot are made
// between the opening and closing of the sub-pool, and the slot is activated after that.
Script main_script() {
    using namespace commands;
    Script s;
    append(s, callback(0, scene::audio_tasks_on));
    append(s, black_video(0));
    append(s, plain(command::scene_setup));
    // The layout is read through its segment when the graph is built, so this load has to come
    // before the node_graph_by_id that uses it.
    append(s, rom_command(command::load_to_segment, layout_segment, layout_rom, layout_rom + layout_size));
    append(s, plain(command::open_subpool));
    append(s, node_graph_by_id(scene::model_id, own(scene::model_layout_offset)));
    append(s, node_graph_by_id(int16_t(graph_id), seg(layout_segment, 0)));
    Script node_a = head(command::node_by_id, 8);
    // The halfword is 0x401E: kind 4 above id 30.
    node_a.s16(int16_t(node_a_kind << 12 | node_a_id)).u32(node_a_word);
    append(s, node_a);
    Script node_b = head(command::node_by_id_b, 12);
    node_b.s16(int16_t(node_b_kind << 12 | node_b_id)).u32(node_b_words[0]).u32(node_b_words[1]);
    append(s, node_b);
    // Selects the slot that the placement and the slot commands below write to, up to
    // end_selection.
    append(s, select_slot(scene::slot, own(scene::area_layout_offset)));
    append(s, placement(31, scene::model_id, scene::object_position, {0, 90, 0}, 0, own(scene::behaviour_offset)));
    append(s, s16_command(command::slot_flags, int16_t(flags_first)));
    append(s, s16_command(command::slot_flags, int16_t(flags_second)));
    Script four = head(command::four_byte, 8);
    four.u8(four_index).u8(four_bytes[0]).u8(four_bytes[1]).u8(four_bytes[2]).u8(four_bytes[3]).u8(0);
    append(s, four);
    Script eight = head(command::eight_byte, 12);
    eight.u8(eight_index).u8(eight_byte).s16(eight_halves[0]).s16(eight_halves[1]).s16(eight_halves[2]).s16(0);
    append(s, eight);
    Script five = head(command::five_s16, 12);
    for (int16_t v : five_halves) five.s16(v);
    append(s, five);
    const auto four_s16 = [&](uint8_t index, uint8_t mode, const int16_t (&v)[4]) {
        Script c = head(command::four_s16, 12);
        c.u8(index).u8(mode).s16(v[0]).s16(v[1]).s16(v[2]).s16(v[3]);
        append(s, c);
    };
    four_s16(0, 0, four_first);
    // Sent after the accepted set for the same record, so that values 11 to 14 survive only if
    // this one is dropped.
    four_s16(0, 4, four_refused); // mode 4 never allows
    four_s16(1, 1, four_if_clear);
    four_s16(1, 2, four_if_set);
    append(s, word_command(command::slot_address_2, own(address_2_offset)));
    append(s, word_command(command::slot_address_3, own(address_3_offset)));
    Script byte = head(command::slot_byte, 4);
    byte.u8(1).u8(slot_byte_value);
    append(s, byte);
    Script refused_byte = head(command::slot_byte, 4);
    refused_byte.u8(2).u8(0x77); // j of 2 or more: nothing
    append(s, refused_byte);
    Script halves = head(command::slot_halves, 8);
    halves.s16(slot_halves_values[0]).s16(slot_halves_values[1]).s16(0);
    append(s, halves);
    append(s, plain(command::end_selection));
    // If this one still reached the slot, its flags would be 0x01A5 in place of 0x00A0 | 0x0005 =
    // 0x00A5.
    append(s, s16_command(command::slot_flags, int16_t(flags_after))); // no slot selected: nothing
    append(s, plain(command::close_subpool));
    append(s, activate_slot(scene::slot));
    append(s, step_end()); // pass 1

    // Starts from 0 so that the 11 found afterwards can come from nowhere but the called script.
    append(s, set_value(0));
    append(s, word_command(command::call, own(called_at)));
    append(s, step_end()); // pass 2: V 11
    append(s, set_value(5));
    // The register holds 5, so kind 2 with operand 5 holds and the called script sets 22. Kind 3
    // with operand 22 then fails on that 22; if its call were made, the register would end at 33.
    append(s, condition(command::cond_call, 2, 5, 12).u32(own(called_if_at)));
    append(s, condition(command::cond_call, 3, 22, 12).u32(own(not_called_at)));
    append(s, step_end()); // pass 3: V 22
    // A failed conditional skip passes over the run of skips after it (here one conditional skip,
    // which would itself skip the command after it) and the command after the run.
    append(s, set_value(1));
    // With 1 in the register, kind 2 with operand 2 fails. The skip behind it belongs to the run
    // that is passed over, and set_value(40) is the command after the run, so the register stays
    // at 1.
    append(s, condition(command::cond_skip, 2, 2, 8));
    append(s, condition(command::cond_skip, 3, 1, 8));
    append(s, set_value(40));
    append(s, step_end()); // pass 4: V 1
    append(s, condition(command::cond_skip, 2, 1, 8)); // holds: the next command runs
    append(s, set_value(42));
    append(s, step_end()); // pass 5: V 42
    append(s, set_value(59));
    // Two skips in a row count as one run, and the single command after them, set_value(60), is
    // passed over. The register keeps 59.
    append(s, plain(command::skip));
    append(s, plain(command::skip));
    append(s, set_value(60));
    append(s, step_end()); // pass 6: V 59
    append(s, set_value(70));
    // Three frames here and one from the step's own wait make the four that the check expects.
    append(s, s16_command(command::wait_b, 3));
    append(s, step_end()); // pass 7: three runs later
    append(s, plain(command::mark_pool));
    // Loaded after the mark, so that the release two steps further on has to give back this block
    // together with the mark's own 32 bytes.
    append(s, rom_command(command::load_to_segment, raw_segment, raw_rom, raw_rom + raw_size));
    append(s, step_end()); // pass 8
    append(s, plain(command::release_pool));
    append(s, step_end()); // pass 9
    // The end address needs the exact compressed size. The image compresses the same plain bytes
    // again, so the two agree as long as both use packed_plain.
    const uint32_t packed_size = uint32_t(sub16::compress_block(packed_plain()).size());
    append(s, rom_command(command::load_compressed, packed_segment, packed_rom, packed_rom + packed_size));
    append(s, step_end()); // pass 10
    // The same block as in the step before, in another segment. This time it is expected in the
    // fixed buffer, with no pool memory used.
    append(s, rom_command(command::load_compressed_fixed, fixed_segment, packed_rom, packed_rom + packed_size));
    append(s, step_end()); // pass 11
    // The entered scripts supply two steps of their own, so the next step of this script is pass
    // 14.
    append(s, frame_call(frame_segment, frame_rom, frame_rom + frame_size, seg(frame_segment, 0)));
    // passes 12 and 13 in the frame
    append(s, set_value(82));
    append(s, step_end()); // pass 14
    Script fade = head(command::transition, 8);
    fade.u8(transition_type).u8(transition_frames).u8(transition_colour[0]).u8(transition_colour[1]);
    fade.u8(transition_colour[2]).u8(0);
    append(s, fade);
    append(s, step_end()); // pass 15
    append(s, plain(command::area_b038));
    append(s, plain(command::advance_only));
    // Shows that the script got past both commands above, since neither of them changes the
    // register.
    append(s, set_value(90));
    append(s, step_end()); // pass 16
    append(s, s16_command(command::music, fade_frames));
    append(s, step_end()); // pass 17
    // The setting is given once and then 40 passes go by, because the video interface is watched
    // until the change arrives, not at one fixed pass.
    for (uint8_t feature : {1, 0}) { // passes 18 to 57, then 58 to 97
        Script features = head(command::video_features, 4);
        features.u8(feature).u8(0);
        append(s, features);
        append(s, loop_start(int16_t(vi_passes)));
        append(s, step_end());
        append(s, plain(command::loop_end));
    }
    // Gives the script further passes after the last checked step; Checks finds no work in them
    // beyond its snapshot.
    append(s, open_loop_start());
    append(s, step_end());
    append(s, cond_loop_end(8, 0));
    return s;
}

// The pass of each step.
enum Pass : uint32_t {
    // The numbers follow the order of the step ends in main_script. With 40 passes for each
    // setting, gamma_on_pass is 18, gamma_off_pass is 58 and last_step_pass is 58 + 40 - 1 = 97.
    set_up = 1, called_pass, called_if_pass, skipped_pass, held_pass, skip_pass, second_wait_pass, marked_pass,
    released_pass, packed_pass, fixed_pass, frame_pass, jumped_pass, returned_pass, transition_pass, released_area_pass,
    music_pass, gamma_on_pass, gamma_off_pass = gamma_on_pass + vi_passes, last_step_pass = gamma_off_pass + vi_passes - 1
};

// The fade's callee, counted: its argument is what the music command hands on.
velkor_func_t* fade_original = nullptr;
// Filled in call order over the whole run, so a second call would show as a second entry.
std::vector<int32_t> fades;
// Reads the argument register before it passes the call on, as the original routine may overwrite
// it. The call is passed on so that the game still fades as usual.
void fade_seen(uint8_t* rdram, velkor_context* ctx) {
    fades.push_back(int32_t(ctx->gpr[velkor::reg::a0]));
    fade_original(rdram, ctx);
}

// pass expects to be called once for each pass, in order from 1, because the snapshots are found
// by position: states_[p - 1] is that of pass p.
class Checks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        const State now = read(rdram);
        // The first pass has no earlier snapshot, so it is compared with itself. The reference
        // stays valid until the push_back at the end of the method.
        const State& before = states_.empty() ? now : states_.back();
        switch (pass) {
        case set_up:
            set_up_checks(rdram);
            break;
        case called_pass:
            value(now, 11, "the call's script set it");
            same_stack(now, before, "the call's return");
            break;
        case called_if_pass:
            value(now, 22, "the conditional call whose condition held set it, and the other was not made");
            same_stack(now, before, "the conditional call's return");
            break;
        case skipped_pass:
            value(now, 1, "the failed conditional skip passed over the run of skips and the command after it");
            break;
        case held_pass:
            value(now, 42, "the held conditional skip went on with the next command");
            break;
        case skip_pass:
            value(now, 59, "the skip passed over the run of skips and the command after it");
            break;
        case second_wait_pass:
            value(now, 70, "set before the second wait");
            // Compares the game's own frame counter, not the number of passes, and wants the
            // wait's counter run down to 0 as well.
            if (now.frame != before.frame + 4 || load_u16(rdram, second_wait_counter) != 0) {
                fail("level_commands: pass %u: the second wait of 3 ran on after %u frames (counter %u), not 4 (0)", pass,
                     now.frame - before.frame, load_u16(rdram, second_wait_counter));
            }
            break;
        case marked_pass:
            // The mark takes 32 bytes and the load 0x110, so 0x130 bytes fewer than in the pass
            // before.
            pool(now, before.free - pool_state - taken(raw_size), "the mark and the raw load");
            bound(rdram, raw_segment, raw_block(), "the raw load");
            break;
        case released_pass:
            // states_[marked_pass - 2] is the snapshot of pass 7, the one before the mark, so the
            // release must give back the mark as well as the block.
            pool(now, states_[marked_pass - 2].free, "the release of the mark");
            break;
        case packed_pass:
            // Only the unpacked size remains taken: 0x300 bytes and a header, 0x310. A compressed
            // input buffer that was kept would make the free count lower.
            pool(now, before.free - taken(uint32_t(packed_plain().size())), "the compressed load (its buffer given back)");
            bound(rdram, packed_segment, packed_plain(), "the compressed load");
            break;
        case fixed_pass:
            pool(now, before.free, "the compressed load to the fixed buffer");
            // The segment table holds physical addresses, so the buffer 0x801C1000 appears in it
            // as 0x001C1000.
            if (now.segments[fixed_segment] != (fixed_buffer & 0x1FFFFFFF)) {
                fail("level_commands: pass %u: segment 0x%02X is at 0x%08X, not the fixed buffer 0x%08X", pass,
                     fixed_segment, now.segments[fixed_segment], fixed_buffer);
            }
            bound(rdram, fixed_segment, packed_plain(), "the compressed load to the fixed buffer");
            break;
        case frame_pass:
            value(now, 80, "the entered frame's script set it");
            pool(now, before.free - pool_state - taken(frame_size), "the frame's pool mark and its load");
            // The frame must have moved the stack by eight bytes and made the new top its frame
            // pointer. The return step later checks that both are undone.
            if (now.stack != before.stack + 8 || now.frame_pointer != now.stack) {
                fail("level_commands: pass %u: in the frame the script stack is at 0x%08X and its frame at 0x%08X, not "
                     "two words on (0x%08X) with the frame there",
                     pass, now.stack, now.frame_pointer, before.stack + 8);
            }
            bound(rdram, frame_segment, frame_block(), "the frame's load");
            break;
        case jumped_pass:
            value(now, 81, "the script the frame jumped to set it");
            // What the jump releases and what it takes are equal, 32 bytes for the mark and 0x110
            // for the block, so the count must not change.
            pool(now, before.free, "the frame's jump (released, marked again, loaded)");
            // Equal free bytes alone would not show where the new block went. The same base
            // address proves that it took the place of the released one.
            if (now.segments[jumped_segment] != before.segments[frame_segment]) {
                fail("level_commands: pass %u: the frame's jump loaded segment 0x%02X at 0x%08X, not in the memory its "
                     "release gave back (0x%08X)",
                     pass, jumped_segment, now.segments[jumped_segment], before.segments[frame_segment]);
            }
            bound(rdram, jumped_segment, jumped_block(), "the frame's jump");
            if (now.stack != before.stack || now.frame_pointer != before.frame_pointer) {
                fail("level_commands: pass %u: after the frame's jump the script stack is at 0x%08X (frame 0x%08X), "
                     "not at its frame 0x%08X",
                     pass, now.stack, now.frame_pointer, before.frame_pointer);
            }
            break;
        case returned_pass: {
            // The snapshot of pass 11, the last one before the frame was entered. Comparing with
            // the previous pass would be wrong, as that one was still inside the frame.
            const State& called_from = states_[fixed_pass - 1];
            value(now, 82, "the command after the frame's call set it");
            pool(now, called_from.free, "the frame's return");
            if (now.stack != called_from.stack || now.frame_pointer != called_from.frame_pointer) {
                fail("level_commands: pass %u: after the frame's return the script stack is at 0x%08X (frame 0x%08X), "
                     "not 0x%08X (0x%08X) as before its call",
                     pass, now.stack, now.frame_pointer, called_from.stack, called_from.frame_pointer);
            }
            break;
        }
        case transition_pass:
            transition_checks(rdram);
            break;
        case released_area_pass:
            value(now, 90, "set after the area's release and the command that only advances");
            // The area must still be the active one and its object still found. The value 90 alone
            // shows only that the script went on.
            if (load_u32(rdram, g::area_record) != slot_record(rdram) || now.objects == 0) {
                fail("level_commands: pass %u: after the area's release (its record's bit 0 clear) the area is 0x%08X, "
                     "not slot %u's 0x%08X",
                     pass, load_u32(rdram, g::area_record), unsigned(scene::slot), slot_record(rdram));
            }
            // Taken one step before the music command, so that the next pass can tell a slot that
            // was emptied from one that was empty all along.
            sequences_before_ = load_u16(rdram, g::sequence_slots);
            break;
        case music_pass:
            // One entry of 100 is wanted. No call, a second call or another length all make the
            // vectors differ.
            if (fades != std::vector<int32_t>{fade_frames}) {
                fail("level_commands: pass %u: the music command's fade was handed %zu lengths (the first %d), not %d once",
                     pass, fades.size(), fades.empty() ? 0 : fades[0], int(fade_frames));
            }
            // The slots are four bytes apart and their first halfword is read. If slot 0 already
            // held 0xFFFF in the pass before, the check fails too, since emptying it would prove
            // nothing.
            for (uint32_t k = 0; k < 3; ++k) {
                const uint16_t v = load_u16(rdram, g::sequence_slots + 4 * k);
                if (v != 0xFFFF || sequences_before_ == 0xFFFF) {
                    fail("level_commands: pass %u: sequence slot %u is 0x%04X (0x%04X before), not emptied to 0xFFFF",
                         pass, k, v, sequences_before_);
                }
            }
            break;
        default:
            break;
        }
        if (pass >= gamma_on_pass && pass <= last_step_pass) {
            // The bit may change at some pass within a setting's 40, so it is remembered once
            // seen. A clear bit counts only after it was seen set; otherwise a command without
            // effect would look like a successful clearing.
            const bool set = (ostrakern::get_vi_registers().status & vi_gamma) != 0;
            if (pass < gamma_off_pass && set) gamma_set_ = true;
            if (pass >= gamma_off_pass && gamma_set_ && !set) gamma_cleared_ = true;
        }
        // A bit that was set from the start would make the later wait for it meaningless.
        if (pass == set_up && (ostrakern::get_vi_registers().status & vi_gamma) != 0) {
            fail("level_commands: pass %u: the video interface's gamma bit is set before the features command", pass);
        }
        if (pass == last_step_pass && (!gamma_set_ || !gamma_cleared_)) {
            fail("level_commands: the video features command did not reach the video interface within %u passes: the "
                 "gamma bit was %s after feature 1 and %s after 0",
                 vi_passes, gamma_set_ ? "set" : "never set", gamma_cleared_ ? "cleared" : "never cleared");
        }
        // Has to stay last: until here states_.back() is the pass before, and the size of the
        // vector gives the current pass number.
        states_.push_back(now);
    }

    // A run that stops early would otherwise pass with its later steps unchecked, since the checks
    // are made only when their pass comes.
    void finish(uint8_t*, uint32_t passes) override {
        if (passes < last_step_pass) {
            fail("level_commands: the run ended after %u passes, before the script's last step (pass %u)", passes,
                 uint32_t(last_step_pass));
        }
        note("level_commands: %u steps checked", uint32_t(last_step_pass));
    }

    // Both blocks are public so that the image is written from the same padded bytes that the
    // checks compare with memory.
    static std::vector<uint8_t> frame_block() { return padded(frame_script()); }
    static std::vector<uint8_t> jumped_block() { return padded(jumped_script()); }

private:
    // read fills this by position, so the order of the members has to match its initializer list.
    struct State {
        uint32_t free, stack, frame_pointer, frame, objects;
        int32_t value;
        std::array<uint32_t, 32> segments;
    };
    // The commands load frame_size bytes whatever the script's length, so the rest is zeroed to
    // make the whole block comparable. A script longer than 0x100 bytes would lose its end here.
    static std::vector<uint8_t> padded(const Script& s) {
        std::vector<uint8_t> b = s.bytes();
        b.resize(frame_size, 0);
        return b;
    }
    // The table is reached through a pointer in the game's memory, and its records are 60 bytes
    // each.
    static uint32_t slot_record(uint8_t* rdram) { return load_u32(rdram, g::area_table) + 60 * scene::slot; }
    State read(uint8_t* rdram) {
        State s{load_u32(rdram, pool_free), load_u32(rdram, stack_pointer), load_u32(rdram, frame_pointer),
                load_u32(rdram, g::frame_counter), scene::object_record(rdram, scene::behaviour_offset),
                int32_t(load_u32(rdram, g::value_register)), {}};
        for (uint32_t i = 0; i < 32; ++i) s.segments[i] = load_u32(rdram, g::segment_table + 4 * i);
        // The snapshot of this pass is not stored yet, so the number is one more than the count.
        // The helpers below put it in their messages.
        pass_ = uint32_t(states_.size()) + 1;
        return s;
    }
    void value(const State& now, int32_t want, const char* why) {
        if (now.value != want) {
            fail("level_commands: pass %u: the value register is %d, not %d (%s)", pass_, now.value, want, why);
        }
    }
    void same_stack(const State& now, const State& before, const char* what) {
        if (now.stack != before.stack) {
            fail("level_commands: pass %u: after %s the script stack is at 0x%08X, not 0x%08X", pass_, what, now.stack,
                 before.stack);
        }
    }
    void pool(const State& now, uint32_t want, const char* what) {
        if (now.free != want) {
            fail("level_commands: pass %u: after %s the main pool has 0x%X bytes free, not 0x%X", pass_, what, now.free,
                 want);
        }
    }
    // Follows the game's segment table to the block and compares it byte by byte. It stops at the
    // first difference, so a misplaced block gives one message instead of hundreds.
    void bound(uint8_t* rdram, uint8_t segment, const std::vector<uint8_t>& bytes, const char* what) {
        const uint32_t base = load_u32(rdram, g::segment_table + 4 * segment);
        if (base == 0) {
            fail("level_commands: pass %u: after %s segment 0x%02X is not bound", pass_, what, segment);
            return;
        }
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The table's address is physical; setting the top bit gives the address in the range
            // the game's pointers use.
            const uint8_t b = load_u8(rdram, (0x80000000u | base) + uint32_t(i));
            if (b != bytes[i]) {
                fail("level_commands: pass %u: after %s byte 0x%zX of segment 0x%02X (at 0x%08X) is 0x%02X, not 0x%02X",
                     pass_, what, i, segment, 0x80000000u | base, b, bytes[i]);
                return;
            }
        }
    }

    // Checks in a single pass what all the commands before the first wait have left. Pointers that
    // are 0 are reported and not followed.
    void set_up_checks(uint8_t* rdram) {
        const uint32_t r = slot_record(rdram);
        const auto want16 = [&](uint32_t at, int16_t v, const char* what) {
            const int16_t got = int16_t(load_u16(rdram, at));
            if (got != v) fail("level_commands: set-up: %s is %d, not %d", what, got, v);
        };
        const auto want8 = [&](uint32_t at, uint8_t v, const char* what) {
            const uint8_t got = load_u8(rdram, at);
            if (got != v) fail("level_commands: set-up: %s is %u, not %u", what, got, v);
        };
        // 0x00A0 | 0x0005 is 0x00A5; the third command's 0x0100 must be absent.
        want16(r + 0x02, int16_t(flags_first | flags_second), "the slot's flags (two ORs, the third after its selection)");
        const uint32_t four = load_u32(rdram, r + 0x18), eight = load_u32(rdram, r + 0x1C);
        if (four == 0 || eight == 0) {
            fail("level_commands: set-up: the slot's four-byte entries 0x%08X or eight-byte entries 0x%08X were not made",
                 four, eight);
        } else {
            // All 45 entries are looked at, so an entry written at a wrong index shows as well as
            // a missing one.
            for (uint32_t i = 0; i < 45; ++i) {
                want8(four + 4 * i, i == four_index ? 1 : 0, "a four-byte entry's in-use byte");
            }
            want8(four + 4 * four_index + 1, uint8_t(four_bytes[0] + four_bytes[3]), "the four-byte entry's first byte (+3 + +6)");
            want8(four + 4 * four_index + 2, four_bytes[1], "the four-byte entry's second byte");
            want8(four + 4 * four_index + 3, four_bytes[2], "the four-byte entry's third byte");
            for (uint32_t i = 0; i < 4; ++i) want8(eight + 8 * i, i == eight_index ? 1 : 0, "an eight-byte entry's in-use byte");
            want8(eight + 8 * eight_index + 1, eight_byte, "the eight-byte entry's byte");
            for (uint32_t k = 0; k < 3; ++k) want16(eight + 8 * eight_index + 2 + 2 * k, eight_halves[k], "an eight-byte entry's s16");
        }
        const uint32_t five = load_u32(rdram, r + 0x28), first = load_u32(rdram, r + 0x2C), second = load_u32(rdram, r + 0x30);
        if (five == 0 || first == 0 || second == 0) {
            fail("level_commands: set-up: the slot's five-s16 record 0x%08X or four-s16 records 0x%08X 0x%08X were not made",
                 five, first, second);
        } else {
            for (uint32_t k = 0; k < 5; ++k) want16(five + 2 * k, five_halves[k], "a value of the five-s16 record");
            for (uint32_t k = 0; k < 4; ++k) want16(first + 2 * k, four_first[k], "a value of four-s16 record 0 (mode 4 refused)");
            // Accepts either set but no mixture: the first s16 chooses the set, and all four must
            // then come from it. If neither command wrote, the values are held against the second
            // set and fail.
            const bool clear_values = int16_t(load_u16(rdram, second)) == four_if_clear[0];
            const int16_t(&want)[4] = clear_values ? four_if_clear : four_if_set;
            for (uint32_t k = 0; k < 4; ++k) want16(second + 2 * k, want[k], "a value of four-s16 record 1 (mode 1 or 2)");
        }
        // The commands carried segmented addresses, while the slot must hold resolved ones, so the
        // expected values are the segment's base plus 0x0F00 and 0x0F40.
        const uint32_t own_base = 0x80000000u | load_u32(rdram, g::segment_table + 4 * uint32_t(scene::segment));
        if (load_u32(rdram, r + 0x0C) != own_base + address_2_offset || load_u32(rdram, r + 0x10) != own_base + address_3_offset) {
            fail("level_commands: set-up: the slot's second and third addresses are 0x%08X and 0x%08X, not 0x%08X and 0x%08X",
                 load_u32(rdram, r + 0x0C), load_u32(rdram, r + 0x10), own_base + address_2_offset,
                 own_base + address_3_offset);
        }
        want8(r + 0x35, slot_byte_value, "the slot's byte +0x35");
        want16(r + 0x36, slot_halves_values[0], "the slot's half +0x36");
        want16(r + 0x38, slot_halves_values[1], "the slot's half +0x38");
        const uint32_t table = load_u32(rdram, g::model_table_pointer);
        const uint32_t a = load_u32(rdram, table + 4 * node_a_id), b = load_u32(rdram, table + 4 * node_b_id);
        if (a == 0 || b == 0) {
            fail("level_commands: set-up: node table ids %u and %u hold 0x%08X and 0x%08X", node_a_id, node_b_id, a, b);
            return;
        }
        want16(a, 27, "the kind of node id 30");
        want8(a + 2, node_a_kind, "the upper byte of node id 30's flags");
        if (load_u32(rdram, a + 0x14) != node_a_word) fail("level_commands: set-up: node id 30's word is 0x%08X", load_u32(rdram, a + 0x14));
        want16(b, 28, "the kind of node id 31");
        want8(b + 2, node_b_kind, "the upper byte of node id 31's flags");
        if (load_u32(rdram, b + 0x14) != node_b_words[0] || load_u32(rdram, b + 0x18) != node_b_words[1]) {
            fail("level_commands: set-up: node id 31's words are 0x%08X 0x%08X", load_u32(rdram, b + 0x14),
                 load_u32(rdram, b + 0x18));
        }
        layout_checks(rdram);
        // An entry left over from earlier would let a later load check pass without its load, so
        // all five have to start at 0.
        for (uint8_t segment : {raw_segment, packed_segment, fixed_segment, frame_segment, jumped_segment}) {
            if (load_u32(rdram, g::segment_table + 4 * segment) != 0) {
                fail("level_commands: set-up: segment 0x%02X is bound before its load", segment);
            }
        }
    }

    // The node id `graph_id` built from the test's layout script: the root with its slot array and
    // its children in the order of their commands, each of its type with the flags and the fields
    // its constructor writes.
    struct Field {
        // With word set, four bytes are compared at the offset, otherwise two. A halfword's value
        // has to be given unsigned, since it is compared with load_u16.
        uint32_t offset;
        uint32_t value;
        bool word;
    };
    struct NodeWant {
        const char* command;
        uint16_t type, flags;
        std::vector<Field> fields;
    };
    static std::vector<Field> halves(uint32_t offset, std::initializer_list<int16_t> v) {
        std::vector<Field> f;
        // The vector's size before the push gives the step: from 0x1E, three values go to 0x1E,
        // 0x20 and 0x22. The cast turns -16384 into 0xC000, as the memory read returns it.
        for (int16_t x : v) f.push_back({offset + 2 * uint32_t(f.size()), uint16_t(x), false});
        return f;
    }
    static std::vector<Field> joined(std::vector<Field> a, const std::vector<Field>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // Checks from the root downwards and returns early when the root, its slot array or the number
    // of children is wrong, because the later parts rely on them.
    void layout_checks(uint8_t* rdram) {
        const uint32_t root = load_u32(rdram, load_u32(rdram, g::model_table_pointer) + 4 * graph_id);
        if (root == 0 || load_u16(rdram, root) != 1) {
            fail("level_commands: set-up: node id %u holds 0x%08X, not a root node of type 1 (type %u)", graph_id, root,
                 root == 0 ? 0u : load_u16(rdram, root));
            return;
        }
        const uint32_t slots = load_u32(rdram, root + 0x20);
        if (int16_t(load_u16(rdram, root + 0x1E)) != slot_count || slots == 0) {
            fail("level_commands: set-up: the layout root's slot array is 0x%08X of %d words, not %d", slots,
                 int16_t(load_u16(rdram, root + 0x1E)), slot_count);
            return;
        }
        for (uint32_t k = 0; k < 4; ++k) {
            if (int16_t(load_u16(rdram, root + 0x16 + 2 * k)) != root_box[k]) {
                fail("level_commands: set-up: the layout root's value %u is %d, not %d", k,
                     int16_t(load_u16(rdram, root + 0x16 + 2 * k)), root_box[k]);
            }
        }
        std::vector<uint32_t> children;
        // The children form a ring through the word at +0x08, so the walk ends on coming back to
        // the first. The limit of 32 stops it on a ring that never closes.
        for (uint32_t c = load_u32(rdram, root + 0x10); c != 0 && children.size() < 32;) {
            children.push_back(c);
            c = load_u32(rdram, c + 0x08);
            if (c == children.front()) break;
        }
        uint32_t zero_vector[3];
        // The form 3 transform gives no position, so its node is compared with the vector the game
        // has at this address, read from memory and not taken to be zero.
        for (uint32_t k = 0; k < 3; ++k) zero_vector[k] = load_u16(rdram, 0x80385FDC + 2 * k);
        // Read ahead of the count check because the expected list needs it, hence the guard for a
        // graph with fewer than 12 children.
        const uint32_t child_of_selector = children.size() > 11 ? load_u32(rdram, children[11] + 0x14) : 0;
        // One entry per child, in the order of the node commands in layout_block. Flags of 1 are
        // what a node shows without flag commands or a small value; a small value adds its upper
        // byte. The two selectors taken from slots differ in the word at +0x14, which is the first
        // selector's child for slot 3 and 0 for slot 2.
        const std::vector<NodeWant> want = {
            {"node47 and the flags' set, OR, clear and unknown operation", 47, uint16_t((flags_set | flags_or) & ~flags_clear),
             {{0x14, uint16_t(node47_value), false}}},
            {"the transform of form 0", 21, 1,
             joined(joined(halves(0x18, {transform_at[0], transform_at[1], transform_at[2]}),
                           halves(0x1E, {16384, -16384, -32768})),
                    {{0x14, 0, true}})},
            {"the transform of form 3 with its word", 21, 0x0501,
             joined(joined({{0x18, zero_vector[0], false}, {0x1A, zero_vector[1], false}, {0x1C, zero_vector[2], false}},
                           halves(0x1E, {0, 16384, 0})),
                    {{0x14, transform_word, true}})},
            {"the rotation", 23, 1, joined(halves(0x18, {8192, -8192, 0}), {{0x14, 0, true}})},
            {"the rotation with its word", 23, 0x0301, joined(halves(0x18, {16384, 0, 0}), {{0x14, rotation_word, true}})},
            {"node26 with its word", 26, 0x0201,
             joined(halves(0x18, {node26_vector[0], node26_vector[1], node26_vector[2]}), {{0x14, node26_word, true}})},
            {"the scale", 28, 1, {{0x14, 0, true}, {0x18, 0x47000000, true}}},
            {"node11", 11, 1, halves(0x14, {node11_values[0], node11_values[1]})},
            {"node268", 268, 1, joined(halves(0x1C, {node268_value, 0}), {{0x14, 0, true}, {0x18, 0, true}})},
            {"node300", 300, 1, {{0x1C, uint32_t(node300_value) * 0x10001u, true}, {0x14, 0, true}, {0x18, 0, true}}},
            {"the callback node", 302, 1,
             joined(halves(0x20, {node302_vector[0], node302_vector[1], node302_vector[2]}),
                    {{0x1C, 0, true}, {0x14, 0, true}, {0x18, node302_byte, true}})},
            {"the selector", 41, 1, {}},
            {"the selector of slot 3", 41, 1, {{0x14, child_of_selector, true}}},
            {"the selector of slot 2 (not a selector)", 41, 1, {{0x14, 0, true}}},
            {"the node before the call", 10, 1, {}},
            {"the node after the call's return", 10, 1, {}},
            {"the node of the jump that returns", 10, 1, {}},
            {"the node of the jump that does not", 10, 1, {}},
        };
        if (children.size() != want.size()) {
            fail("level_commands: set-up: the layout root has %zu children, not %zu", children.size(), want.size());
        }
        // With a wrong count the common part is still compared, so the first mismatch shows where
        // a node is missing or extra.
        for (size_t i = 0; i < std::min(children.size(), want.size()); ++i) {
            const uint32_t n = children[i];
            const NodeWant& w = want[i];
            if (load_u16(rdram, n) != w.type || load_u16(rdram, n + 2) != w.flags || load_u32(rdram, n + 0x0C) != root) {
                fail("level_commands: set-up: child %zu of the layout root (%s) is of type %u with flags 0x%04X under "
                     "0x%08X, not type %u, flags 0x%04X under the root",
                     i, w.command, load_u16(rdram, n), load_u16(rdram, n + 2), load_u32(rdram, n + 0x0C), w.type, w.flags);
                continue;
            }
            for (const Field& f : w.fields) {
                const uint32_t got = f.word ? load_u32(rdram, n + f.offset) : load_u16(rdram, n + f.offset);
                if (got != f.value) {
                    fail("level_commands: set-up: %s holds 0x%X at +0x%02X, not 0x%X", w.command, got, f.offset, f.value);
                }
            }
        }
        // The checks below index children 11 and 14 and hold only for a complete list.
        if (children.size() != want.size()) return;
        // The selector's child is held in its own word, out of any ring; the slots hold node47 and
        // the selector; the call's sub-script built two levels under the node before it.
        if (child_of_selector == 0 || load_u16(rdram, child_of_selector) != 10 ||
            load_u32(rdram, child_of_selector + 0x0C) != 0 || load_u32(rdram, children[11] + 0x10) != 0) {
            fail("level_commands: set-up: the selector's child is 0x%08X (type %u, parent 0x%08X), not a plain node out "
                 "of its ring (first child 0x%08X)",
                 child_of_selector, child_of_selector ? load_u16(rdram, child_of_selector) : 0u,
                 child_of_selector ? load_u32(rdram, child_of_selector + 0x0C) : 0u, load_u32(rdram, children[11] + 0x10));
        }
        for (int16_t k = 0; k < slot_count; ++k) {
            const uint32_t got = load_u32(rdram, slots + 4 * uint32_t(k));
            // Words 2 and 3 are the two stores. Words 0, 1 and 4 must have stayed 0.
            const uint32_t expected = k == 2 ? children[0] : k == 3 ? children[11] : 0;
            if (got != expected) {
                fail("level_commands: set-up: word %d of the layout's slot array is 0x%08X, not 0x%08X", k, got, expected);
            }
        }
        // A first child whose next node is itself is alone on its level. Its own first child must
        // name it as parent and have no children, which gives two levels of one node each.
        const uint32_t first = load_u32(rdram, children[14] + 0x10);
        const uint32_t second = first ? load_u32(rdram, first + 0x10) : 0;
        if (first == 0 || load_u32(rdram, first + 0x08) != first || second == 0 || load_u32(rdram, second + 0x10) != 0 ||
            load_u32(rdram, second + 0x0C) != first) {
            fail("level_commands: set-up: the called sub-script's two levels under the node before the call are 0x%08X "
                 "and 0x%08X, not one node each",
                 first, second);
        }
    }

    void transition_checks(uint8_t* rdram) {
        // The record must read 1, 1, 20, 0, 10, 20, 30: the type, the frames and the colour come
        // from the command, while the first byte and the 0 do not.
        const uint8_t want[7] = {1, transition_type, transition_frames, 0, transition_colour[0], transition_colour[1],
                                 transition_colour[2]};
        for (uint32_t i = 0; i < 7; ++i) {
            if (load_u8(rdram, transition + i) != want[i]) {
                fail("level_commands: pass %u: byte +%u of the transition record is %u, not %u", pass_, i,
                     load_u8(rdram, transition + i), want[i]);
            }
        }
        // The check wants the command's colour kept as well, which type 1 allows because it is
        // odd.
        for (uint32_t k = 0; k < 3; ++k) {
            if (load_u8(rdram, kept_colour[k]) != transition_colour[k]) {
                fail("level_commands: pass %u: the kept transition colour %u is %u, not the odd type's %u", pass_, k,
                     load_u8(rdram, kept_colour[k]), transition_colour[k]);
            }
        }
    }

    std::vector<State> states_;
    uint32_t pass_ = 0;
    uint16_t sequences_before_ = 0;
    bool gamma_set_ = false, gamma_cleared_ = false;
};

Image level_commands_image() {
    const Script script = main_script();
    // The called scripts lie at a fixed offset in the same segment, so a longer main script would
    // be overwritten by them and run into their commands.
    if (own_script_offset + script.size() > called_at) {
        std::fprintf(stderr, "level_commands: its script of %zu bytes runs into the called scripts\n", script.size());
        std::abort();
    }
    Image image = image_with_script(script);
    // The three scripts start 16 bytes apart, so a called script has to stay within that size.
    image.bytes(rom::scene + called_at, called(11).bytes());
    image.bytes(rom::scene + called_if_at, called(22).bytes());
    image.bytes(rom::scene + not_called_at, called(33).bytes());
    image.bytes(raw_rom, raw_block());
    // Must be the same compression as in main_script, whose end address comes from that block's
    // size.
    image.bytes(packed_rom, sub16::compress_block(packed_plain()));
    image.bytes(frame_rom, Checks::frame_block());
    image.bytes(jumped_rom, Checks::jumped_block());
    image.bytes(layout_rom, layout_block());
    return image;
}

std::unique_ptr<SceneChecks> level_commands_start(const std::filesystem::path&) {
    // The original is saved before the slot is replaced. In the other order fade_seen would call
    // itself.
    fade_original = callee_slots[fn::func_80321F9C];
    callee_slots[fn::func_80321F9C] = fade_seen;
    return std::make_unique<Checks>();
}

} // namespace

const SceneEntry& level_commands_scene() {
    // Static, so the returned reference stays valid after the call.
    static const SceneEntry entry{"level_commands", level_commands_image, fn::func_8029D690, level_commands_start, true};
    return entry;
}

} // namespace gvda::boot::level_commands
