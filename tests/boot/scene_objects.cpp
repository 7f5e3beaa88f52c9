#include "scene_objects.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gvda/records.h"
#include "velkor/recomp.h"

namespace gvda::boot {

namespace {

namespace obj = gvda::records::object;

// The scene's segment holds the hand-made scene's data, then this scene's command script and its
// behaviour scripts, from 0x1400 or from the first 0x100 boundary after a longer script.
constexpr uint32_t least_behaviours_offset = 0x1400;
constexpr uint32_t least_segment_end = 0x3000;
constexpr uint32_t behaviour_size = 0x20;
// Segment 0x13, where the routines' children find their behaviour scripts: runs of 63 words that
// name object list 2 (a command that only drops its operand when run), each ended by a word that
// makes the child inactive, so that a child starting at any word but such an end runs one frame in
// list 2 and its record goes back to the pool.
constexpr uint8_t children_segment = 0x13;
constexpr uint32_t children_rom = rom::scene + 0x100000;
constexpr uint32_t children_size = 0x8000;

// Segment 7, where object routines find the collision data they select (func_8030FFF8's states
// take one of four by their segmented addresses): at each of those offsets a small stream of the
// object collision format of the test's own, a vertex count, three vertices, one block of type 0
// with one triangle, and the end (0x41); the first halfword is skipped by the reader.
constexpr uint8_t object_data_segment = 7;
constexpr uint32_t object_data_rom = children_rom + children_size;
constexpr uint32_t object_data_offsets[] = {0x028274, 0x0282F8, 0x028370, 0x0284B0};
constexpr uint32_t object_data_size = 0x028500;

std::vector<uint8_t> object_data() {
    std::vector<uint8_t> block(object_data_size, 0);
    Script stream;
    stream.s16(0x40).s16(3).s16(-100).s16(0).s16(-100).s16(100).s16(0).s16(-100).s16(0).s16(0).s16(100);
    stream.s16(0).s16(1).s16(0).s16(2).s16(1).s16(0x41);
    for (uint32_t offset : object_data_offsets) {
        std::copy(stream.bytes().begin(), stream.bytes().end(), block.begin() + offset);
    }
    return block;
}

uint32_t round_up(uint32_t offset) { return (offset + 0xFF) & ~0xFFu; }
// The game's pointer to the player's object, which the routines read as the other object.
constexpr uint32_t player_object = 0x80361158;
constexpr uint32_t frames = 1200;

// The per-frame routines placed, each on an object of its own.
const placed::Kind kinds[] = {
    {0x802F6D58, {-1500, 0, -1500}},
    {0x802F7924, {-900, 0, -1500}},
    {0x802F79B0, {-600, 0, -1500}},
    {0x802F83A4, {0, 0, -1500}},
    {0x802F965C, {600, 0, -1500}},
    {0x802FE8B4, {900, 0, -1500}},
    {0x80300E40, {1200, 0, -1500}},
    {0x8030369C, {-1500, 0, -1200}},
    {0x80305C14, {-1200, 0, -1200}},
    {0x803071B8, {-600, 0, -1200}},
    {0x803077E0, {-300, 0, -1200}},
    {0x80307AE4, {0, 0, -1200}},
    {0x80308D6C, {300, 0, -1200}},
    {0x80309454, {600, 0, -1200}},
    {0x803094F8, {900, 0, -1200}},
    {0x8030EA9C, {-1200, 0, -900}},
    {0x80310498, {-900, 0, -900}},
    {0x803137F4, {-600, 0, -900}},
};

uint32_t segmented(uint32_t offset) { return uint32_t(scene::segment) << 24 | offset; }
uint32_t op(uint8_t opcode, uint8_t byte, uint16_t half) {
    return uint32_t(opcode) << 24 | uint32_t(byte) << 16 | half;
}

// The player's stand-in: list 2, taking part in the overlap pass, still.
std::vector<uint32_t> stand_in_behaviour() {
    return {op(object::object_list, scene::object_list, 0), op(object::native, 0, 0), scene::overlap_on,
            op(object::forever, 0, 0), op(object::end_frame, 0, 0), op(object::forever_end, 0, 0)};
}

// Waits two frames (the stand-in is named the player's object at the end of the first pass), then
// runs `routine` once a frame.
std::vector<uint32_t> kind_behaviour(uint32_t routine) {
    return {op(object::object_list, scene::object_list, 0), op(object::wait, 0, 2), op(object::forever, 0, 0),
            op(object::native, 0, 0), routine, op(object::forever_end, 0, 0)};
}

Script placements_script(std::span<const placed::Kind> kinds) {
    using namespace commands;
    Script s;
    append(s, callback(0, scene::audio_tasks_on));
    Script children;
    children.u8(command::load_to_segment).u8(12).s16(children_segment);
    children.u32(children_rom).u32(children_rom + children_size);
    append(s, children);
    Script data;
    data.u8(command::load_to_segment).u8(12).s16(object_data_segment);
    data.u32(object_data_rom).u32(object_data_rom + object_data_size);
    append(s, data);
    append(s, black_video(0));
    append(s, plain(command::scene_setup));
    append(s, plain(command::open_subpool));
    append(s, node_graph_by_id(scene::model_id, segmented(scene::model_layout_offset)));
    append(s, select_slot(scene::slot, segmented(scene::area_layout_offset)));
    append(s, placement(31, scene::model_id, {0, 0, 0}, {0, 0, 0}, 0,
                        segmented(placed::stand_in_offset(kinds.size()))));
    for (size_t k = 0; k < kinds.size(); ++k) {
        append(s, placement(31, scene::model_id, kinds[k].position, {0, 0, 0}, kinds[k].parameter,
                            segmented(placed::kind_offset(k, kinds.size()))));
    }
    append(s, plain(command::end_selection));
    append(s, plain(command::close_subpool));
    append(s, activate_slot(scene::slot));
    append(s, open_loop_start());
    append(s, callback(0, scene::object_update));
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

} // namespace

namespace placed {

uint32_t stand_in_offset(size_t count) {
    // The script's fixed commands and one placement for the stand-in and for each kind.
    constexpr uint32_t fixed_bytes = 0x100;
    constexpr uint32_t placement_bytes = 24;
    return std::max(least_behaviours_offset,
                    round_up(own_script_offset + fixed_bytes + placement_bytes * uint32_t(count + 1)));
}
uint32_t kind_offset(size_t k, size_t count) { return stand_in_offset(count) + behaviour_size * uint32_t(k + 1); }

Image image(std::span<const Kind> kinds, std::span<const Table> tables) {
    const uint32_t segment_end = std::max(least_segment_end, round_up(kind_offset(kinds.size(), kinds.size())));
    const Script script = placements_script(kinds);
    if (own_script_offset + script.size() > placed::stand_in_offset(kinds.size())) {
        std::fprintf(stderr, "objects scene: its command script overruns its behaviours\n");
        std::abort();
    }
    if (rom::scene + segment_end > children_rom) {
        std::fprintf(stderr, "objects scene: its scripts do not fit the free ROM\n");
        std::abort();
    }
    Image image = scene_image(commands::frame_call(scene::segment, rom::scene, rom::scene + segment_end,
                                                   segmented(own_script_offset)));
    image.bytes(rom::scene + own_script_offset, script.bytes());
    auto put_words = [&](uint32_t offset, const std::vector<uint32_t>& words) {
        Script w;
        for (uint32_t word : words) w.u32(word);
        image.bytes(rom::scene + offset, w.bytes());
    };
    put_words(stand_in_offset(kinds.size()), stand_in_behaviour());
    image.bytes(children_rom, [] {
        Script w;
        for (uint32_t i = 0; i < children_size / 4; ++i) {
            w.u32(i % 64 == 63 ? op(object::deactivate, 0, 0) : op(object::object_list, scene::object_list, 0));
        }
        return w.bytes();
    }());
    image.bytes(object_data_rom, object_data());
    for (size_t k = 0; k < kinds.size(); ++k) put_words(kind_offset(k, kinds.size()), kind_behaviour(kinds[k].routine));
    for (const Table& table : tables) {
        for (size_t i = 0; i < table.words.size(); ++i) image.main_word(table.vram + 4 * uint32_t(i), table.words[i]);
    }
    return image;
}

void Checks::pass(uint8_t* rdram, uint32_t pass) {
    if (pass == 1) {
        const uint32_t record = scene::object_record(rdram, stand_in_offset(kinds_.size()));
        if (record == 0) {
            fail("objects: the player's stand-in was not spawned");
        } else {
            velkor::store_u32(rdram, player_object, record);
        }
        for (size_t k = 0; k < kinds_.size(); ++k) {
            const uint32_t object = scene::object_record(rdram, kind_offset(k, kinds_.size()));
            if (object == 0) {
                fail("objects: no object runs routine 0x%08X after the placements", kinds_[k].routine);
            } else if (kinds_[k].stand_in_parent) {
                obj::parent::store(rdram, object, record);
            }
        }
    }
    if (pass < 3) return;
    for (size_t k = 0; k < kinds_.size(); ++k) {
        kind_pass(rdram, pass, kinds_[k], scene::object_record(rdram, kind_offset(k, kinds_.size())));
    }
}

Fields::Fields(uint8_t* rdram, uint32_t record) : words_(records::object::size / 4) {
    for (uint32_t i = 0; i < words_.size(); ++i) words_[i] = velkor::load_u32(rdram, record + 4 * i);
}

float Fields::f32(uint32_t offset) const {
    const uint32_t bits = u32(offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    return text;
}

RoutineChecks::RoutineChecks(const char* scene, std::span<const Kind> kinds, std::span<const Rule> rules)
    : Checks(kinds), scene_(scene), rules_(rules), before_(rules.size()), seen_(rules.size()) {}

void RoutineChecks::finish(uint8_t*, uint32_t passes) {
    for (size_t r = 0; r < rules_.size(); ++r) {
        if (seen_[r] + 2 < passes) {
            fail("%s: routine 0x%08X's object was checked in %u of %u passes", scene_, rules_[r].routine, seen_[r],
                 passes);
        }
    }
    note("%s: %zu object routines ran for %u passes, %zu of them checked", scene_, kinds_.size(), passes,
         rules_.size());
}

void RoutineChecks::kind_pass(uint8_t* rdram, uint32_t pass, const Kind& kind, uint32_t record) {
    for (size_t r = 0; r < rules_.size(); ++r) {
        if (rules_[r].routine != kind.routine || record == 0) continue;
        Fields now(rdram, record);
        const std::string why = rules_[r].broken(now, before_[r]);
        if (!why.empty()) fail("%s: pass %u: routine 0x%08X's object: %s", scene_, pass, kind.routine, why.c_str());
        before_[r] = std::move(now);
        ++seen_[r];
    }
}

} // namespace placed

namespace {

using placed::Fields;
using placed::format;

const placed::Rule rules[] = {
    // Sets its +0x34 to 0.75.
    {0x803137F4,
     [](const Fields& now, const Fields&) -> std::string {
         if (now.f32(0x34) != 0.75f) return format("+0x34 is %g, not 0.75", double(now.f32(0x34)));
         return "";
     }},
    // Placed with parameter 0, it copies its position to +0x104-+0x10C and then either sets +0xF0
    // to 1 or its action +0x14C to 2.
    {0x80310498,
     [](const Fields& now, const Fields&) -> std::string {
         if (now.s32(obj::parameter::offset) != 0) return "it has a parameter";
         for (uint32_t axis = 0; axis < 3; ++axis) {
             const uint32_t mark = now.u32(0x104 + 4 * axis), position = now.u32(obj::pos_x::offset + 4 * axis);
             if (mark != position) {
                 return format("+0x%X is 0x%08X, not its position 0x%08X", 0x104 + 4 * axis, mark, position);
             }
         }
         if (now.u32(0xF0) != 1 && now.s32(obj::state::offset) != 2) {
             return format("+0xF0 %u and action %d", now.u32(0xF0), now.s32(obj::state::offset));
         }
         return "";
     }},
    // Its angle speed +0x11C steps by 8, up while its angle +0xD8 is below 1 and down from there,
    // and +0xD8 turns by it.
    {0x802F79B0,
     [](const Fields& now, const Fields& before) -> std::string {
         if (before.empty()) return "";
         const int32_t step = before.s32(0xD8) < 1 ? 8 : -8;
         if (now.s32(0x11C) != before.s32(0x11C) + step) {
             return format("+0x11C went from %d to %d, not by %d", before.s32(0x11C), now.s32(0x11C), step);
         }
         if (now.u32(0xD8) != before.u32(0xD8) + now.u32(0x11C)) {
             return format("+0xD8 went from %d to %d, not by +0x11C %d", before.s32(0xD8), now.s32(0xD8),
                           now.s32(0x11C));
         }
         return "";
     }},
};

std::unique_ptr<SceneChecks> start(const std::filesystem::path&) {
    return std::make_unique<placed::RoutineChecks>("objects", kinds, rules);
}

} // namespace

const SceneEntry& objects_scene() {
    static const SceneEntry entry{"objects", [] { return placed::image(kinds); }, fn::func_8029D690, start};
    return entry;
}

} // namespace gvda::boot
