#include "scene_objects.h"

#include <algorithm>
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
uint32_t op(uint8_t opcode, uint8_t byte, uint16_t half) { return uint32_t(opcode) << 24 | uint32_t(byte) << 16 | half; }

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
    children.u8(command::load_to_segment).u8(12).s16(children_segment).u32(children_rom).u32(children_rom + children_size);
    append(s, children);
    append(s, black_video(0));
    append(s, plain(command::scene_setup));
    append(s, plain(command::open_subpool));
    append(s, node_graph_by_id(scene::model_id, segmented(scene::model_layout_offset)));
    append(s, select_slot(scene::slot, segmented(scene::area_layout_offset)));
    append(s, placement(31, scene::model_id, {0, 0, 0}, {0, 0, 0}, 0, segmented(placed::stand_in_offset(kinds.size()))));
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

Image image(std::span<const Kind> kinds) {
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
    for (size_t k = 0; k < kinds.size(); ++k) put_words(kind_offset(k, kinds.size()), kind_behaviour(kinds[k].routine));
    return image;
}

float load_f32(uint8_t* rdram, uint32_t address) {
    const uint32_t bits = velkor::load_u32(rdram, address);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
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
            if (scene::object_record(rdram, kind_offset(k, kinds_.size())) == 0) {
                fail("objects: no object runs routine 0x%08X after the placements", kinds_[k].routine);
            }
        }
    }
    if (pass < 3) return;
    for (size_t k = 0; k < kinds_.size(); ++k) kind_pass(rdram, pass, kinds_[k], scene::object_record(rdram, kind_offset(k, kinds_.size())));
}

} // namespace placed

namespace {

using placed::load_f32;

// The routine that sets the running object's +0x34 to 0.75 every frame.
constexpr uint32_t three_quarters = 0x803137F4;
constexpr uint32_t three_quarters_field = 0x34;
// The routine that, on an object placed with parameter 0, copies its position to +0x104-+0x10C
// every frame and then either sets +0xF0 to 1 or its action +0x14C to 2.
constexpr uint32_t position_marker = 0x80310498;
constexpr uint32_t mark_fields = 0x104;

class ObjectsChecks : public placed::Checks {
public:
    ObjectsChecks() : Checks(kinds) {}

    void finish(uint8_t*, uint32_t passes) override {
        if (three_quarters_seen_ + 2 < passes) fail("objects: routine 0x%08X's object was checked in %u of %u passes", three_quarters, three_quarters_seen_, passes);
        if (marks_seen_ + 2 < passes) fail("objects: routine 0x%08X's object was checked in %u of %u passes", position_marker, marks_seen_, passes);
        note("objects: %zu object routines ran for %u passes", std::size(kinds), passes);
    }

protected:
    void kind_pass(uint8_t* rdram, uint32_t pass, const placed::Kind& kind, uint32_t record) override {
        // Each frame from the third on, the routine's object holds 0.75 where it writes it.
        if (kind.routine == three_quarters) {
            const float value = record == 0 ? 0.0f : load_f32(rdram, record + three_quarters_field);
            if (value != 0.75f) fail("objects: pass %u: +0x34 of routine 0x%08X's object is %g, not 0.75", pass, three_quarters, double(value));
            ++three_quarters_seen_;
        }
        if (kind.routine == position_marker) check_marks(rdram, pass, record);
    }

private:
    void check_marks(uint8_t* rdram, uint32_t pass, uint32_t record) {
        if (record == 0) return;
        if (velkor::load_u32(rdram, record + obj::parameter::offset) != 0) {
            fail("objects: pass %u: routine 0x%08X's object has a parameter", pass, position_marker);
            return;
        }
        for (uint32_t axis = 0; axis < 3; ++axis) {
            const uint32_t position = velkor::load_u32(rdram, record + obj::pos_x::offset + 4 * axis);
            const uint32_t mark = velkor::load_u32(rdram, record + mark_fields + 4 * axis);
            if (mark != position) {
                fail("objects: pass %u: +0x%X of routine 0x%08X's object is 0x%08X, not its position 0x%08X", pass,
                     mark_fields + 4 * axis, position_marker, mark, position);
            }
        }
        const uint32_t flag = velkor::load_u32(rdram, record + 0xF0);
        const uint32_t action = velkor::load_u32(rdram, record + obj::state::offset);
        if (flag != 1 && action != 2) {
            fail("objects: pass %u: routine 0x%08X's object has +0xF0 %u and action %u", pass, position_marker, flag,
                 action);
        }
        ++marks_seen_;
    }

    uint32_t three_quarters_seen_ = 0;
    uint32_t marks_seen_ = 0;
};

std::unique_ptr<SceneChecks> start(const std::filesystem::path&) { return std::make_unique<ObjectsChecks>(); }

} // namespace

const SceneEntry& objects_scene() {
    static const SceneEntry entry{"objects", [] { return placed::image(kinds); }, fn::func_8029D690, start};
    return entry;
}

} // namespace gvda::boot
