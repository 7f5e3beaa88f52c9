#include "scene_touch.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::touch {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

struct Handler {
    uint32_t address;
    const char* name;
};
constexpr Handler table_rows[interaction_kinds] = {
    {0x8024DB2C, "func_8024DB2C"}, {0x8024FD2C, "func_8024FD2C"}, {0x8024E0C4, "func_8024E0C4"},
    {0x8024EC54, "func_8024EC54"}, {0x8024DC28, "func_8024DC28"}, {0x8024EFF8, "func_8024EFF8"},
    {0x8024DF10, "func_8024DF10"}, {0x8024E7D4, "func_8024E7D4"}, {0x8024EE44, "func_8024EE44"},
    {0x8024E8F0, "func_8024E8F0"}, {0x8024EAD8, "func_8024EAD8"}, {0x8024E420, "func_8024E420"},
    {0x8024F1E0, "func_8024F1E0"}, {0x8024F354, "func_8024F354"}, {0x8024F7A8, "func_8024F7A8"},
    {0x80250198, "func_80250198"}, {0x8024F8BC, "func_8024F8BC"}, {0x8024FA60, "func_8024FA60"},
    {0x8024DBF0, "func_8024DBF0"}, {0x8024F6A4, "func_8024F6A4"}, {0x8024E9D0, "func_8024E9D0"},
    {0x8024F4AC, "func_8024F4AC"}, {0x8024F5CC, "func_8024F5CC"}, {0x8024FB30, "func_8024FB30"},
    {0x8024F134, "func_8024F134"}, {0x8024F55C, "func_8024F55C"}, {0x8024DE4C, "func_8024DE4C"},
    {0x8024E6EC, "func_8024E6EC"}, {0x8024E778, "func_8024E778"}, {0x8024ED84, "func_8024ED84"},
    {0x8024F170, "func_8024F170"},
};

constexpr uint8_t touch_list = 2;

// Player record fields the handlers read and write, beyond those of records.h.
constexpr uint32_t p_flags = 0x04, p_action = 0x0C, p_previous = 0x10, p_argument = 0x1C, p_counter = 0x26,
                   p_yaw = 0x2E, p_y = 0x40, p_vy = 0x4C, p_speed = 0x54, p_water = 0x76, p_interact = 0x78,
                   p_held = 0x7C, p_used = 0x80, p_released = 0x84, p_count = 0xA8, p_health = 0xAE, p_damage = 0xB2,
                   p_healing = 0xB3, p_timer = 0xB6, p_input = 0x02;
// Object fields.
constexpr uint32_t o_y = 0xA4, o_heading = 0xC8, o_kind = 0x130, o_status = 0x134, o_value = 0x180,
                   o_parameter = 0x188, o_flags = 0x190, o_height = 0x1FC, o_script = 0x20C;

constexpr uint32_t walking = 0x04000440;
constexpr uint32_t player_record = player::address, player_size = 0xC8, object_size = rec::object::size;

// The damage a hurting object does by its value: as given, or half as much again unless Pelbo's
// flags have 0x10; nothing with 0x04.
int32_t damage_amount(const Dispatch& d) {
    const int32_t v = d.thing.s32(o_value);
    const uint32_t flags = d.player.u32(p_flags);
    if ((flags & 0x04) != 0) return 0;
    return (flags & 0x10) != 0 ? v : v + (v + 1) / 2;
}

} // namespace

std::string text(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::string s = vformatted(format, values);
    va_end(values);
    return s;
}

namespace {

// The action a handler entered: its code and argument.
std::string entered(const Dispatch& d, uint32_t action, uint32_t argument) {
    const uint32_t now = d.player_after.u32(p_action), arg = d.player_after.u32(p_argument);
    if (now != action || arg != argument) {
        return text("Pelbo in 0x%08X argument %u, not 0x%08X argument %u", now, arg, action, argument);
    }
    return "";
}

std::string linked(const Dispatch& d, bool used) {
    if (d.player_after.u32(p_interact) != d.object || (used && d.player_after.u32(p_used) != d.object)) {
        return text("Pelbo's objects +0x78 0x%08X +0x80 0x%08X, not the object", d.player_after.u32(p_interact),
                    d.player_after.u32(p_used));
    }
    return "";
}

std::string status(const Dispatch& d, uint32_t want) {
    const uint32_t now = d.thing_after.u32(o_status);
    return now == want ? "" : text("the object's status 0x%08X, not 0x%X", now, want);
}

std::string first_of(std::initializer_list<std::string> parts) {
    for (const std::string& p : parts) {
        if (!p.empty()) return p;
    }
    return "";
}

std::string unchanged(const Dispatch& d) {
    if (d.result != 0) return text("gave %u, not 0", d.result);
    if (d.player_after.u32(p_action) != d.player.u32(p_action)) {
        return text("changed Pelbo's action from 0x%08X to 0x%08X", d.player.u32(p_action), d.player_after.u32(p_action));
    }
    return "";
}

// The touch byte after a refused or harmless touch: set unless the object's flags have 0x2.
std::string touch_byte(const Dispatch& d) {
    const uint8_t want = (d.thing.u32(o_flags) & 0x2) != 0 ? d.latches.touch : 1;
    return d.latches_after.touch == want ? "" : text("the touch byte %u, not %u", d.latches_after.touch, want);
}

// Whether a hurt is refused before it is done: Pelbo cannot be touched this frame (the block
// half), or his flags have 0x2, or the object's 0x2.
bool hurt_refused(const Dispatch& d) {
    return d.latches.block != 0 || (d.player.u32(p_flags) & 0x2) != 0 || (d.thing.u32(o_flags) & 0x2) != 0;
}

// Attack codes by the attack bits, and the bits a status 0xC000 + code stands for.
std::string attack_status(const Dispatch& d) {
    const uint32_t s = d.thing_after.u32(o_status);
    return (s & 0xFFFFFFF8u) == 0xC000 && (s & 7) <= 6 ? "" : text("the object's status 0x%08X is no attack's", s);
}

} // namespace

const uint32_t handlers[interaction_kinds] = {
    table_rows[0].address,  table_rows[1].address,  table_rows[2].address,  table_rows[3].address,
    table_rows[4].address,  table_rows[5].address,  table_rows[6].address,  table_rows[7].address,
    table_rows[8].address,  table_rows[9].address,  table_rows[10].address, table_rows[11].address,
    table_rows[12].address, table_rows[13].address, table_rows[14].address, table_rows[15].address,
    table_rows[16].address, table_rows[17].address, table_rows[18].address, table_rows[19].address,
    table_rows[20].address, table_rows[21].address, table_rows[22].address, table_rows[23].address,
    table_rows[24].address, table_rows[25].address, table_rows[26].address, table_rows[27].address,
    table_rows[28].address, table_rows[29].address, table_rows[30].address,
};

pelbo::Data table() {
    pelbo::Data d{interaction_table, {}};
    for (size_t i = 0; i < interaction_kinds; ++i) {
        d.words.push_back(1u << i);
        d.words.push_back(table_rows[i].address);
    }
    return d;
}

const char* handler_name(uint32_t mask) {
    for (size_t i = 0; i < interaction_kinds; ++i) {
        if (mask == 1u << i) return table_rows[i].name;
    }
    return "";
}

std::vector<uint32_t> behaviour(const Touchable& t) {
    std::vector<uint32_t> w = {
        op(object::object_list, touch_list, 0),
        op(object::set_word, variable(o_kind), 0), t.kind,
        op(object::set_word, variable(o_value), 0), t.value,
        op(object::set_word, variable(o_flags), 0), t.flags,
        op(object::set_float, variable(0x1F8), uint16_t(t.radius)),
        op(object::set_float, variable(0x1FC), uint16_t(t.height)),
        op(object::native, 0, 0), scene::overlap_on,
    };
    if (t.object_flags != 0) w.push_back(op(object::or_int, variable(0x8C), t.object_flags));
    if (t.state != 0) w.push_back(op(object::set_int, variable(0x14C), uint16_t(t.state)));
    w.push_back(op(object::forever, 0, 0));
    if (t.routine != 0) {
        w.push_back(op(object::native, 0, 0));
        w.push_back(t.routine);
    }
    w.push_back(op(object::forever_end, 0, 0));
    return w;
}

pelbo::Extra placed(const Touchable& t, int16_t x, int16_t z, int16_t y) { return {behaviour(t), {x, y, z}}; }

Snapshot::Snapshot(uint8_t* rdram, uint32_t address, uint32_t size) {
    for (uint32_t at = 0; at < size; at += 4) words_.push_back(load_u32(rdram, address + at));
}
uint32_t Snapshot::u32(uint32_t offset) const { return offset / 4 < words_.size() ? words_[offset / 4] : 0; }
float Snapshot::f32(uint32_t offset) const { return std::bit_cast<float>(u32(offset)); }

Latches Latches::read(uint8_t* rdram) {
    Latches l;
    l.touch = load_u8(rdram, 0x8033B270);
    l.block = int16_t(load_u16(rdram, 0x8033B272));
    l.collect = load_u8(rdram, 0x8032DA90);
    l.entered = load_u8(rdram, 0x8032DA94);
    return l;
}

std::string broken(const Dispatch& d) {
    const Snapshot &p = d.player, &q = d.player_after, &o = d.thing;
    const uint32_t action = p.u32(p_action), flags = o.u32(o_flags);
    switch (d.mask) {
    case kind::coin: {
        const int16_t count = int16_t(p.s16(p_count) + o.s16(o_value + 2));
        const uint8_t healing = uint8_t(p.u8(p_healing) + 4 * o.u8(o_value + 3));
        if (q.s16(p_count) != count || q.u8(p_healing) != healing) {
            return text("count %d healing %u, not %d and %u", q.s16(p_count), q.u8(p_healing), count, healing);
        }
        return first_of({status(d, 0x8000), d.result == 0 ? "" : "gave 1"});
    }
    case kind::heal: {
        const uint8_t healing = uint8_t(p.u8(p_healing) + 4 * o.u32(o_value));
        if (q.u8(p_healing) != healing) return text("healing %u, not %u", q.u8(p_healing), healing);
        return first_of({status(d, 0x8000), d.result == 0 ? "" : "gave 1"});
    }
    case kind::burn: {
        if (hurt_refused(d)) return first_of({unchanged(d), touch_byte(d)});
        const uint8_t hurt = uint8_t(p.u8(p_damage) + 4 * damage_amount(d));
        if (q.u8(p_damage) != hurt) return text("pending damage %u, not %u", q.u8(p_damage), hurt);
        const bool swimming = (action & 0x6000) != 0;
        return first_of({status(d, 0xA000), linked(d, false),
                         swimming ? entered(d, 0x300222C8, 0)
                                  : entered(d, 0x00020338, (action & 0x00300800) == 0 ? 1u : 0u)});
    }
    case kind::damage:
        if (hurt_refused(d) || (p.u32(p_flags) & 0x02) != 0) return first_of({unchanged(d), touch_byte(d)});
        if ((p.u32(p_flags) & 0x04) != 0) return first_of({status(d, 0xC000), unchanged(d), touch_byte(d)});
        return first_of({status(d, 0xA000), linked(d, false)});
    case kind::hurt:
    case kind::knock_b:
        if (hurt_refused(d)) return first_of({unchanged(d), touch_byte(d)});
        return first_of({status(d, 0xA000), linked(d, false)});
    case kind::touch:
        return first_of({unchanged(d), touch_byte(d)});
    case kind::knock:
        if ((flags & 0x2000) != 0) return first_of({status(d, 0x8000), linked(d, false), entered(d, 0x21317, 0)});
        if (hurt_refused(d)) return first_of({d.result == 1 ? "" : "gave 0", touch_byte(d)});
        return first_of({status(d, 0xA000), linked(d, false)});
    case kind::breakable:
        if (d.thing_after.u32(o_status) == 0xC001) return "";
        if (hurt_refused(d)) return first_of({unchanged(d), touch_byte(d)});
        return first_of({status(d, 0xA000), linked(d, false)});
    case kind::hit:
        if (d.result == 0) return unchanged(d);
        return first_of({attack_status(d), linked(d, false)});
    case kind::attack:
    case kind::attack_b: {
        const uint32_t s = d.thing_after.u32(o_status);
        if (s == o.u32(o_status)) return hurt_refused(d) ? first_of({unchanged(d), touch_byte(d)}) : "";
        if (s == 0xA000) return first_of({hurt_refused(d) ? "hurt although refused" : "", linked(d, false)});
        if (s == 0xC003 && (o.u8(o_flags + 3) & 0x80) == 0) {
            // Landed on from above: Pelbo bounces off its top at 30.
            const float top = o.f32(0xA4) + o.f32(o_height);
            if (q.f32(p_y) != top || q.f32(p_vy) != 30.0f) {
                return text("Pelbo at %.3f rising %.3f after landing on it, not at its top %.3f rising 30",
                            double(q.f32(p_y)), double(q.f32(p_vy)), double(top));
            }
        }
        return attack_status(d);
    }
    case kind::grab: {
        bool takes = false;
        if (action == 0x00880456 || action == 0x0188088A) takes = (flags & 0x4) == 0;
        if (action == 0x00800380 || action == 0x00800457) takes = p.u32(p_argument) < 2;
        if ((flags & 0x1C0) != 0 || (flags & 0x4) != 0) return ""; // the attack and pole paths
        if (takes && (flags & 0x200) == 0) {
            if ((q.u16(p_input) & 0x800) == 0) return "the input flags lack 0x800";
            return first_of({linked(d, false), d.result == 1 ? "" : "gave 0"});
        }
        return d.result == 0 ? "" : "gave 1";
    }
    case kind::door:
    case kind::count_door: {
        if (action != walking && action != 0x0400044A) return unchanged(d);
        const uint32_t arg = q.u32(p_argument);
        if (d.mask == kind::door) {
            // Doors of kinds 1 and 2 stay locked until the save file's flags open them: the first
            // touch asks for the locked door's dialog (23 with the flag of the other key, else 22).
            const uint32_t door_kind = o.u32(o_parameter) >> 24, save = d.save_flags;
            const bool locked = (door_kind == 1 && (save & 0xA0) == 0) || (door_kind == 2 && (save & 0x50) == 0);
            if (locked) {
                if (d.latches.collect != 0) return unchanged(d);
                const uint32_t key = door_kind == 1 ? 0x10 : 0x20;
                if (d.latches_after.collect != 1) return "the locked door left the byte 0x8032DA90 clear";
                return first_of({d.result == 0 ? "" : "gave 1", entered(d, 0x20001305, (save & key) != 0 ? 23u : 22u)});
            }
        }
        const uint32_t side = d.mask == kind::door ? arg - 4 : arg;
        if (side != 1 && side != 2) return text("Pelbo's argument %u names no side", arg);
        uint32_t want = side == 1 ? 0x1320 : 0x1321;
        if (d.mask == kind::count_door && (flags & 0x20) != 0) want = 0x1331;
        return first_of({linked(d, true), entered(d, want, arg)});
    }
    case kind::star: {
        if (p.s16(p_health) < 0x100) return unchanged(d);
        uint32_t want = (flags & 0x400) == 0 ? 0x1302 : 0x1307;
        if ((action & 0x6000) != 0) want = 0x1303;
        if ((action & 0x800) != 0) want = 0x1904;
        const std::string e = (flags & 0x800) != 0 ? entered(d, 0x1909, 0) : entered(d, want, (flags >> 10) & 1);
        if ((flags & 0x400) == 0 && q.u16(p_damage) != 0) return text("pending damage and healing 0x%04X, not 0", q.u16(p_damage));
        return first_of({status(d, 0x8000), linked(d, true), e});
    }
    case kind::enter:
        if ((o.u8(o_flags + 3) & 0x01) == 0) {
            return first_of({status(d, 0x8000), linked(d, true), entered(d, 0x1300, 0x00040002)});
        }
        if (action == 0x0C400201 || action == 0x0C400205 || action == 0x0C400209 || action == 0x0C008220) {
            if (d.latches.entered == 0) return first_of({linked(d, true), entered(d, 0x1336, 0)});
        }
        return d.result == 0 ? "" : "gave 1";
    case kind::caught:
        if (action == 0x00020339 || action == 0x10020372) return unchanged(d);
        return first_of({status(d, 0x8000), linked(d, true), entered(d, 0x10020372, action == 0x108008A4 ? 1u : 0u)});
    case kind::whirl:
        if (action == 0x300222E3) return unchanged(d);
        return first_of({status(d, 0x8000), linked(d, true), entered(d, 0x300222E3, 0)});
    case kind::shock:
        if (d.latches.block != 0 || (p.u32(p_flags) & 0x6) != 0 || (o.u8(o_flags + 3) & 0x2) != 0) return unchanged(d);
        if ((action & 0x6000) == 0 && float(p.s16(p_water)) - p.f32(p_y) <= 50.0f) {
            const bool falling = (action & 0x800) != 0 && !(p.f32(p_vy) > 0.0f);
            return first_of({status(d, 0x8000), linked(d, false), entered(d, falling ? 0x010208B5 : 0x010208B4, 1)});
        }
        return first_of({status(d, 0x8000), d.result == 0 ? "" : "gave 1"});
    case kind::bounce:
        if (d.result == 0) return "";
        if (d.thing_after.u32(o_status) == 0x8000) {
            const uint32_t a = q.u32(p_action);
            // The pass counts the counter down after its last handler unless a handler held it.
            const int16_t counter = int16_t(d.last && d.latches_after.touch == 0 ? 1 : 2);
            if (q.s16(p_counter) != counter) return text("Pelbo's counter %d, not %d", q.s16(p_counter), counter);
            if (a != 0x010208B0 && a != 0x010208B1 && a != 0x00020464 && a != 0x00020465) {
                return text("Pelbo bounced into 0x%08X, no bounce's action", a);
            }
            return linked(d, false);
        }
        return first_of({attack_status(d), linked(d, false)});
    case kind::pole:
        if (d.result == 0) return "";
        if (q.s16(p_yaw) != o.s16(o_heading + 2)) return text("Pelbo faces %d, not the object's %d", q.s16(p_yaw), o.s16(o_heading + 2));
        return first_of({status(d, 0x8800), linked(d, true), entered(d, 0x00020370, 0)});
    case kind::blown:
        if ((action & 0x1E0) != 0x80) return unchanged(d);
        if (d.result == 0) return "";
        return first_of({linked(d, true), entered(d, p.f32(p_speed) > 10.0f ? 0x00100342 : 0x00100341, 0)});
    case kind::hang: {
        const uint32_t id = action & 0x1F8;
        if (id < 0x80 || id > 0x97) return unchanged(d);
        if (d.result == 0) return "";
        return first_of({status(d, 1), linked(d, true), entered(d, 0x000004A8, 0)});
    }
    case kind::ride:
        if ((action & 0x10000) != 0) return unchanged(d);
        if (d.result == 0) return "";
        if (q.u32(p_released) != d.object) return "Pelbo's +0x84 is not the object";
        return first_of({linked(d, true), entered(d, 0x20810446, 0)});
    case kind::thrown_back:
        if (action == 0x010208B8) return unchanged(d);
        if (q.s16(p_yaw) != int16_t(o.u32(o_heading) + 0x8000) || q.f32(p_speed) != -24.0f || q.f32(p_vy) != 12.0f) {
            return text("Pelbo faces %d at %.3f rising %.3f, not %d at -24 rising 12", q.s16(p_yaw),
                        double(q.f32(p_speed)), double(q.f32(p_vy)), int16_t(o.u32(o_heading) + 0x8000));
        }
        return first_of({status(d, 0x8000), linked(d, true), entered(d, 0x010208B8, 0)});
    case kind::cap: {
        const uint32_t script = o.u32(o_script);
        (void)script;
        if (action == 0x010208B8) return unchanged(d);
        if (d.result == 0) return "";
        const uint32_t k = q.u32(p_flags) & 0xF;
        if (k == 0) return "Pelbo's flags name no cap";
        return first_of({status(d, 0x8000), linked(d, false)});
    }
    case kind::swallow:
        if (action == 0x1535 || action == 0x1934) return unchanged(d);
        return first_of({status(d, 0x8000), linked(d, true), entered(d, (action & 0x800) != 0 ? 0x1535 : 0x1934, 0)});
    case kind::held_by:
        if (action == 0x1371) return unchanged(d);
        return first_of({status(d, 0x8000), linked(d, true), entered(d, 0x1371, 0)});
    case kind::solid:
        return first_of({linked(d, true), d.result == 0 ? "" : "gave 1"});
    case kind::speaker:
        if ((flags & 0x5000) == 0) return d.result == 0 ? "" : "gave 1";
        return "";
    default:
        return text("no handler's kind 0x%08X", d.mask);
    }
}

Checks::Checks(const char* scene, std::vector<uint32_t> expected) : scene_(scene), expected_(std::move(expected)) {}

void Checks::report(const char* format, ...) {
    va_list values;
    va_start(values, format);
    const std::string line = vformatted(format, values);
    va_end(values);
    failures.push_back(std::string(scene_) + ": pass " + std::to_string(pass_) + ": " + line);
}

namespace {

Checks* active = nullptr;
velkor_func_t* original[fn::count] = {};

template <void (Checks::*step)(uint8_t*, velkor_context*)>
void hooked(uint8_t* rdram, velkor_context* ctx) {
    (active->*step)(rdram, ctx);
}

void hook(fn::Id id, velkor_func_t* with) {
    original[id] = callee_slots[id];
    callee_slots[id] = with;
}

Meter* meter = nullptr;
void meter_frame(uint8_t* rdram, velkor_context* ctx) { meter->frame(rdram, ctx); }

} // namespace

// The meter's record at 0x803325F0 (state u8, y s16 +4, frame counter s32 +0x0C), the value it
// shows (the HUD's copy of the health's high byte) and the value seen last, the HUD's element
// flags and the word whose bit 0x2000 forces the meter in.
constexpr uint32_t meter_state = 0x803325F0, meter_y = 0x803325F4, meter_frames = 0x803325FC,
                   meter_value = 0x8033B266, meter_last = 0x80361440, hud_flags = 0x8033B26A, meter_force = 0x8033C520;

void Meter::install() {
    meter = this;
    hook(fn::func_802E3654, meter_frame);
}

void Meter::frame(uint8_t* rdram, velkor_context* ctx) {
    uint8_t s = load_u8(rdram, meter_state);
    int16_t y = int16_t(load_u16(rdram, meter_y));
    int32_t f = int32_t(load_u32(rdram, meter_frames));
    const int16_t v = int16_t(load_u16(rdram, meter_value)), last = int16_t(load_u16(rdram, meter_last));
    const uint16_t flags = load_u16(rdram, hud_flags);
    const bool forced = (load_u32(rdram, meter_force) & 0x2000) != 0;
    original[fn::func_802E3654](rdram, ctx);
    ++frames_;
    const uint8_t now = load_u8(rdram, meter_state);
    if (states_.empty() || states_.back() != now) states_.push_back(now);
    if (forced) return; // the forcing bit, which water sets, slides the meter in at once
    // The watcher, then the state's routine, then the frame counter.
    if (s != 3) {
        if (v < 8 && last == 8 && s == 0) s = 1, y = 166;
        if (v == 8) {
            if (last == 7) f = 0;
            if (double(f) > pelbo::meter_stay) s = 3;
        }
    }
    if (s != 0) {
        if (s == 1) {
            if ((flags & 0x8000) != 0) {
                f = 0;
            } else if (double(f) == pelbo::meter_wait) {
                s = 2;
            }
        } else if (s == 2) {
            y = int16_t(y + (y <= 180 ? 5 : y <= 190 ? 3 : y <= 195 ? 2 : 1));
            if (y > 200) y = 200, s = 4;
        } else if (s == 3) {
            y = int16_t(y + 20);
            if (y > 300) s = 0, f = 0;
        }
        ++f;
    }
    const int16_t now_y = int16_t(load_u16(rdram, meter_y));
    const int32_t now_f = int32_t(load_u32(rdram, meter_frames));
    if (now != s || now_y != y || now_f != f) {
        owner_.failures.push_back(text("%s: meter frame %u: state %u at %d after %d frames, not %u at %d after %d (value %d, "
                                       "last %d)",
                                       scene_, frames_, now, now_y, now_f, s, y, f, v, last));
    }
}

void Checks::install() {
    active = this;
    meter_.install();
    hook(fn::func_802503F0, hooked<&Checks::interactions>);
    hook(fn::func_8024CBFC, hooked<&Checks::lookup>);
    hook(fn::func_8026A224, hooked<&Checks::fall>);
    hook(fn::func_8026A12C, hooked<&Checks::bounce>);
    hook(fn::func_80250230, hooked<&Checks::probe>);
}

// The last dispatch's after-state, and its handler's result in v0 (which the pass's loop left).
void Checks::close(uint8_t* rdram, velkor_context* ctx, bool last) {
    if (!open_) return;
    open_ = false;
    Dispatch& d = dispatches_.back();
    d.last = last;
    d.result = d.called ? uint32_t(gpr(ctx, reg::v0)) : 0;
    d.player_after = Snapshot(rdram, player_record, player_size);
    d.thing_after = Snapshot(rdram, d.object, object_size);
    d.latches_after = Latches::read(rdram);
    reached_.insert(d.mask);
    if (d.called) {
        const std::string why = broken(d);
        if (!why.empty()) {
            failures.push_back(text("%s: pass %u: %s (kind 0x%08X) on object 0x%08X: %s", scene_, d.pass,
                                    handler_name(d.mask), d.mask, d.object, why.c_str()));
        }
        note("%s: pass %u: %s on object 0x%08X: Pelbo 0x%08X -> 0x%08X, status 0x%X, result %u (counter %d)",
             scene_, d.pass, handler_name(d.mask), d.object, d.player.u32(p_action), d.player_after.u32(p_action),
             d.thing_after.u32(o_status), d.result, d.player.s16(p_counter));
        touched(rdram, d);
    }
}

// The interaction pass's lookup of the object that raised a kind: the next dispatch.
void Checks::lookup(uint8_t* rdram, velkor_context* ctx) {
    if (!in_pass_) {
        // An action's own look-up (the water punch's object test): no dispatch.
        original[fn::func_8024CBFC](rdram, ctx);
        return;
    }
    close(rdram, ctx, false);
    const uint32_t mask = uint32_t(gpr(ctx, reg::a1));
    original[fn::func_8024CBFC](rdram, ctx);
    const uint32_t object = uint32_t(gpr(ctx, reg::v0));
    if (object == 0) return;
    Dispatch d;
    d.pass = pass_ + 1;
    d.mask = mask;
    d.object = object;
    d.called = (rec::object::interaction::load(rdram, object) & 0x8000) == 0;
    d.player = Snapshot(rdram, player_record, player_size);
    d.thing = Snapshot(rdram, object, object_size);
    d.latches = Latches::read(rdram);
    // The save file's flag word (none while a sequence or the demonstration's input runs).
    if (load_u32(rdram, 0x8032DDD0) == 0 && load_u32(rdram, 0x8032D5F0) == 0) {
        d.save_flags = load_u32(rdram, 0x80207698 + 112 * uint32_t(int32_t(int16_t(load_u16(rdram, 0x8032DDF4)))));
    }
    dispatches_.push_back(std::move(d));
    open_ = true;
}

// The front probe runs right after the pass's entries.
void Checks::probe(uint8_t* rdram, velkor_context* ctx) {
    close(rdram, ctx, true);
    original[fn::func_80250230](rdram, ctx);
}

void Checks::interactions(uint8_t* rdram, velkor_context* ctx) {
    in_pass_ = true;
    original[fn::func_802503F0](rdram, ctx);
    in_pass_ = false;
    open_ = false;
}

// Actions whose steps leave Pelbo's health to the health step of his frame (others, such as the
// burnt run, lower it themselves): standing, walking, the jumps and the fall, their landings, the
// burn, and the swimming actions.
bool leaves_health(uint32_t action) {
    switch (action) {
    case 0x0C400201: case 0x04000440: case 0x03000880: case 0x03000881: case 0x0100088C: case 0x0C000230:
    case 0x0C000232: case 0x00020338:
        return true;
    default:
        return (action & 0x1C0) == 0x0C0 && (action & 0x3000) == 0x2000 && action != 0x300222C8;
    }
}

// Pelbo's damage and healing pending count down by one each pass (after what the pass's handlers
// added); his health, while he is in actions that leave it alone, moves by the health step of his
// frame: with damage or healing pending each moves it by 0x40; with neither, under water his air
// moves it (deep below the surface, or on terrain of kind 2, it drops; near the surface it rises
// by 26), and on land nothing does unless his input flags name the harmful air (0x100). It stays
// within 0xFF and 0x880; below 0x100 nothing moves it.
void Checks::ledger(uint8_t* rdram) {
    const uint32_t r = player_record;
    const uint8_t damage = load_u8(rdram, r + p_damage), healing = load_u8(rdram, r + p_healing);
    const int16_t health = int16_t(load_u16(rdram, r + p_health));
    const uint32_t action = player::action::load(rdram, r);
    uint8_t d = uint8_t(damage_ + fallen_), h = healing_;
    fallen_ = 0;
    for (; counted_ < dispatches_.size(); ++counted_) {
        const Dispatch& x = dispatches_[counted_];
        if (!x.called) continue;
        d = uint8_t(d + x.player_after.u8(p_damage) - x.player.u8(p_damage));
        h = uint8_t(h + x.player_after.u8(p_healing) - x.player.u8(p_healing));
    }
    if (pass_ > 1 && health_ >= 0x100) {
        int32_t want = health_;
        bool known = leaves_health(action) && leaves_health(action_);
        if (d == 0 && h == 0) {
            if ((load_u16(rdram, r + p_input) & 0x100) != 0) {
                known = false;
            } else if ((action & 0x3000) == 0x2000) {
                const uint16_t terrain = load_u16(rdram, load_u32(rdram, r + 0x90) + 2) & 7;
                const float y = player::pos_y::load(rdram, r);
                if (y < float(int16_t(load_u16(rdram, r + p_water)) - 140) || terrain == 2) {
                    want -= terrain == 2 ? 3 : 1;
                    ++air_drops_;
                } else {
                    want += 26;
                    ++air_rises_;
                }
            }
        } else {
            if (h != 0) --h, want += 0x40;
            if (d != 0) --d, want -= 0x40;
        }
        want = want > 0x880 ? 0x880 : want < 0x100 ? 0xFF : want;
        if (damage != d || healing != h) {
            report("Pelbo's damage %u and healing %u pending, not %u and %u", damage, healing, d, h);
        } else if (known && health != want) {
            report("Pelbo's health 0x%X in action 0x%08X, not 0x%X (from 0x%X)", health, action, unsigned(want), health_);
        }
    }
    damage_ = damage, healing_ = healing, health_ = health, action_ = action;
}

namespace {

// The damage the callee `id` adds to Pelbo's pending damage, counted for the ledger.
uint8_t damage_added(uint8_t* rdram, velkor_context* ctx, fn::Id id) {
    const uint8_t before = load_u8(rdram, player_record + p_damage);
    original[id](rdram, ctx);
    return uint8_t(load_u8(rdram, player_record + p_damage) - before);
}

} // namespace

void Checks::fall(uint8_t* rdram, velkor_context* ctx) {
    fallen_ = uint8_t(fallen_ + damage_added(rdram, ctx, fn::func_8026A224));
}

void Checks::bounce(uint8_t* rdram, velkor_context* ctx) {
    fallen_ = uint8_t(fallen_ + damage_added(rdram, ctx, fn::func_8026A12C));
}

void Checks::pass(uint8_t* rdram, uint32_t pass) {
    pass_ = pass;
    ledger(rdram);
    const uint32_t body = player::object::load(rdram, player_record);
    if (pass == 1) {
        const uint32_t action = player::action::load(rdram, player_record);
        if (action != pelbo::standing) report("Pelbo starts in action 0x%08X, not standing (0x%08X)", action, pelbo::standing);
        if (body == 0 || rec::object::overlap_off::load(rdram, body) != 0) {
            report("Pelbo's object 0x%08X takes no part in the overlap pass (+0x9C %d)", body,
                   body == 0 ? 0 : rec::object::overlap_off::load(rdram, body));
        }
    }
    if (!first_contact_ && body != 0 && rec::object::contact_count::load(rdram, body) > 0) {
        first_contact_ = true;
        note("%s: pass %u: Pelbo's object records its first contact (0x%08X)", scene_, pass,
             rec::object::contacts::load(rdram, body));
    }
    step(rdram, pass);
}

void Checks::finish(uint8_t* rdram, uint32_t passes) {
    for (uint32_t mask : expected_) {
        if (reached_.count(mask) == 0) report("no dispatch reached %s (kind 0x%08X)", handler_name(mask), mask);
    }
    std::string seen;
    for (uint32_t mask : reached_) seen += std::string(" ") + handler_name(mask);
    note("%s: %zu dispatches, handlers reached:%s", scene_, dispatches_.size(), seen.c_str());
    done(rdram, passes);
}

namespace {

// --- the level alone --------------------------------------------------------------------------------

// Pelbo in his level with nothing in it: he stands from the first pass, and walks from the stick.
class LevelChecks : public Checks {
public:
    LevelChecks() : Checks("level", {}) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t action = player::action::load(rdram, player_record);
        const float x = player::pos_x::load(rdram, player_record), z = player::pos_z::load(rdram, player_record);
        if (action == walking && walked_ == 0) walked_ = pass;
        if (action == 0) report("Pelbo is in action 0");
        distance_ = std::hypot(x - float(pelbo::start[0]), z - float(pelbo::start[2]));
    }
    void done(uint8_t*, uint32_t) override {
        if (walked_ == 0 || distance_ < 500.0f) {
            report("Pelbo walked from pass %u, %.1f from his start: the stick never moved him", walked_, double(distance_));
        }
        note("level: Pelbo walks from pass %u and ends %.1f from his start", walked_, double(distance_));
    }

private:
    uint32_t walked_ = 0;
    float distance_ = 0;
};

Image level_image() {
    pelbo::Level level;
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> level_start(const std::filesystem::path&) {
    auto made = std::make_unique<LevelChecks>();
    made->install();
    return made;
}

// --- Pelbo's moves -----------------------------------------------------------------------------------

// The level alone, Pelbo driven through his moves (walks and runs, jumps of three kinds, a long jump,
// back and side flips, a ground pound, dives, punches and kicks, a slide and its kick, a crouch, a
// wall kick, then the slope into the water and its strokes): every action of `moves` is shown.
class ActionsChecks : public Checks {
public:
    explicit ActionsChecks(std::vector<uint32_t> moves) : Checks("actions", {}), moves_(std::move(moves)) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t action = player::action::load(rdram, player_record);
        if (seen_.insert(action).second) note("actions: pass %u: Pelbo in 0x%08X", pass, action);
    }
    void done(uint8_t*, uint32_t) override {
        for (uint32_t a : moves_) {
            if (seen_.count(a) == 0) report("Pelbo was never in action 0x%08X", a);
        }
        note("actions: %zu actions shown", seen_.size());
    }

private:
    std::vector<uint32_t> moves_;
    std::set<uint32_t> seen_;
};

Image actions_image() {
    pelbo::Level level;
    level.data.push_back(table());
    return pelbo::image(level);
}

// The actions the scene's input takes Pelbo through (the ctest's): standing, walking, a jump kick
// and its landing, a crouch and its back flip's start, a turn and a side flip with its landing,
// the three jumps and their landings, braking and stopping, punches, the crouch's moves, a
// slide, the fall and a back jump's landing.
const std::vector<uint32_t> moves = {
    0x0C400201, 0x04000440, 0x008008A9, 0x0080023C, 0x0C00023E, 0x00000443, 0x01000887,
    0x04000473, 0x03000880, 0x04000470, 0x03000881, 0x04000472, 0x04000445, 0x0C00023D,
    0x0C400209, 0x00800380, 0x00800457, 0x0C008220, 0x0C008222, 0x0400044A, 0x0C008223,
    0x04008448, 0x0C008224, 0x01000883, 0x0400047A,
};

std::unique_ptr<SceneChecks> actions_start(const std::filesystem::path&) {
    auto made = std::make_unique<ActionsChecks>(moves);
    made->install();
    return made;
}

// --- the level's warps -----------------------------------------------------------------------------

// The table of arrival kinds by an object's script (0x8032DDFC: 20 scripts in segment 0x13's form;
// 0x8032DE4C: their kinds, a byte each), which the game image holds: the scenes' arrival objects
// name their scripts and kinds in it.
constexpr uint32_t arrival_scripts = 0x8032DDFC, arrival_kinds = 0x8032DE4C;

constexpr uint32_t standing_arrival_at = 0x4000;

} // namespace

pelbo::Extra arrival_object(uint32_t at, uint8_t node, int16_t x, int16_t y, int16_t z, int16_t yaw) {
    pelbo::Extra e = placed({0}, x, z, y);
    e.parameter = uint32_t(node) << 16;
    e.at = at;
    e.yaw_degrees = yaw;
    return e;
}

std::vector<pelbo::Data> arrival_table(std::initializer_list<std::pair<uint32_t, uint8_t>> kinds) {
    pelbo::Data scripts{arrival_scripts, {}}, bytes{arrival_kinds, {}};
    uint32_t word = 0, n = 0;
    for (const auto& [at, k] : kinds) {
        scripts.words.push_back(0x13000000u | at);
        word |= uint32_t(k) << (24 - 8 * (n % 4));
        if (++n % 4 == 0) bytes.words.push_back(word), word = 0;
    }
    if (n % 4 != 0) bytes.words.push_back(word);
    return {scripts, bytes};
}

void warps_home(pelbo::Level& level, int16_t x, int16_t z) {
    level.extra.push_back(arrival_object(standing_arrival_at, 10, x, 0, z));
    for (uint8_t id : {0, 10, 240, 241, 242, 243}) level.nodes.push_back({1, id, pelbo::level_number, 1, 10});
    for (const pelbo::Data& d : arrival_table({{standing_arrival_at, 2}})) level.data.push_back(d);
}

namespace {

// --- collect ----------------------------------------------------------------------------------------

// Collectibles of three values, a healing object and a star: the count goes up by each one's value
// and the healing pending by four times it; the counter the heads-up display shows steps up by at
// most 1 a pass towards the count, never past it, and reaches it.
class CollectChecks : public Checks {
public:
    CollectChecks() : Checks("collect", {kind::coin, kind::heal, kind::star, kind::whirl}) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const int16_t shown = int16_t(load_u16(rdram, hud_counter));
        const int16_t count = int16_t(load_u16(rdram, player_record + p_count));
        if (pass > 1 && (shown < shown_ || shown > shown_ + 1 || shown > count)) {
            report("the heads-up counter went from %d to %d with the count %d", shown_, shown, count);
        }
        if (shown > shown_) ++steps_;
        shown_ = shown;
        count_ = count;
    }
    void done(uint8_t*, uint32_t) override {
        if (count_ != 1 + 5 + 2) report("the count is %d, not 8 (collectibles of 1, 5 and 2)", count_);
        if (shown_ != count_) report("the heads-up counter shows %d, not the count %d", shown_, count_);
        note("collect: the heads-up counter stepped %u times to %d", steps_, shown_);
    }

private:
    static constexpr uint32_t hud_counter = 0x8033B262;
    int16_t shown_ = 0, count_ = 0;
    uint32_t steps_ = 0;
};

Image collect_image() {
    pelbo::Level level;
    level.data.push_back(table());
    level.extra = {
        placed({kind::coin, 1}, 1962, 1300), placed({kind::coin, 5}, 1930, 1550), placed({kind::coin, 2}, 1895, 1800),
        placed({kind::heal, 3}, 1855, 2050), placed({kind::star, 0}, 1670, 2400),
        // Home from the star's warp, he walks into a whirl, which keeps him.
        placed({kind::whirl}, 2594, 2414),
    };
    warps_home(level, 2500, 2000);
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> collect_start(const std::filesystem::path&) {
    auto made = std::make_unique<CollectChecks>();
    made->install();
    return made;
}

// --- hurt and heal --------------------------------------------------------------------------------

// Three burns: on the ground (a burn that Pelbo starts on his feet, argument 1), in a jump (0) and
// swimming (the swimming burn); the healing after the first two; Pelbo's air under water, which
// drops his health deep below the surface and restores it near it; the meter through all its
// states (hidden, waiting, sliding in, shown, sliding out and hidden again).
class HurtChecks : public Checks {
public:
    HurtChecks() : Checks("hurt", {kind::burn, kind::heal}) {}

protected:
    void touched(uint8_t*, const Dispatch& d) override {
        if (d.mask != kind::burn || d.thing_after.u32(o_status) != 0xA000) return;
        const uint32_t action = d.player_after.u32(p_action);
        const size_t which = action == 0x300222C8 ? 2 : d.player_after.u32(p_argument) == 1 ? 0 : 1;
        if (burns_[which] == 0) burns_[which] = d.pass;
    }
    void done(uint8_t*, uint32_t) override {
        const char* const names[] = {"on the ground", "in the air", "swimming"};
        for (size_t i = 0; i < 3; ++i) {
            if (burns_[i] == 0) report("no burn %s", names[i]);
        }
        if (air_drops_ == 0 || air_rises_ == 0) {
            report("Pelbo's air under water dropped his health in %u passes and restored it in %u", air_drops_, air_rises_);
        }
        const std::vector<uint8_t> want = {0, 1, 2, 4, 3, 0};
        const std::vector<uint8_t>& seen = meter_.states();
        size_t at = 0;
        std::string all;
        for (uint8_t s : seen) {
            all += " " + std::to_string(s);
            if (at < want.size() && s == want[at]) ++at;
        }
        if (at < want.size()) report("the meter went through the states%s, not 0 1 2 4 3 0 in order", all.c_str());
        note("hurt: burns at passes %u %u %u; the air rule dropped the health in %u passes, restored it in %u; meter "
             "states%s",
             burns_[0], burns_[1], burns_[2], air_drops_, air_rises_, all.c_str());
    }

private:
    uint32_t burns_[3] = {};
};

Image hurt_image() {
    pelbo::Level level;
    level.data.push_back(table());
    level.extra = {
        placed({kind::burn, 1}, 1990, 1300),
        placed({kind::burn, 1}, 1830, 1740, 200),
        placed({kind::heal, 8}, 1825, 1850),
        placed({kind::burn, 1, 0, 150, 300}, -900, 2960, -1000),
    };
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> hurt_start(const std::filesystem::path&) {
    auto made = std::make_unique<HurtChecks>();
    made->install();
    return made;
}

// --- grab and throw -----------------------------------------------------------------------------------

// An object Pelbo picks up (its kind 2) with a punch beside it: the pass's handler marks the input
// and Pelbo's object; his punch takes it (+0x80), the pick-up makes it the held object (+0x7C)
// linked to his object (+0x68) in carry state 1 (its flags have 0x400); he carries it and throws
// it with B: carry state 2 (thrown), no object held, the object where he let it go.
class GrabChecks : public Checks {
public:
    GrabChecks() : Checks("grab", {kind::grab, kind::pole}) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t held = load_u32(rdram, player_record + p_held);
        if (thing_ == 0) thing_ = first_object(rdram);
        if (thing_ == 0) return;
        const int32_t carry = int32_t(load_u32(rdram, thing_ + 0x124));
        const uint32_t parent = load_u32(rdram, thing_ + 0x68);
        const uint32_t body = player::object::load(rdram, player_record);
        if (held == thing_ && held_ == 0) {
            held_ = pass;
            if (carry != 1 || parent != body) {
                report("the held object is in carry state %d with the parent 0x%08X, not 1 with Pelbo's object 0x%08X",
                       carry, parent, body);
            }
        }
        if (held_ != 0 && thrown_ == 0 && held == 0) {
            thrown_ = pass;
            if (carry != 2) report("the object let go is in carry state %d, not 2 (thrown)", carry);
        }
        if (held == thing_ && load_u32(rdram, player_record + p_used) != thing_) {
            report("Pelbo holds 0x%08X, but his used object is 0x%08X", held, load_u32(rdram, player_record + p_used));
        }
        if (held == thing_) ++carried_;
    }
    void done(uint8_t*, uint32_t) override {
        if (held_ == 0 || thrown_ == 0) report("the object was held from pass %u and thrown in pass %u", held_, thrown_);
        note("grab: the object held from pass %u, carried %u passes, thrown in pass %u", held_, carried_, thrown_);
    }

private:
    uint32_t first_object(uint8_t*) {
        for (const Dispatch& d : dispatches_) {
            if (d.mask == kind::grab) return d.object;
        }
        return 0;
    }
    uint32_t thing_ = 0, held_ = 0, thrown_ = 0, carried_ = 0;
};

// The object's routine: the game's carried object (func_802AA97C), which takes its interaction
// from a descriptor of the game image at 0x803301C0 while free (the test's: kind 2, a cylinder of
// radius 50 and height 100), leaves the overlap pass while carried, and breaks when let go.
constexpr uint32_t carried_object = 0x802AA97C, carried_descriptor = 0x803301C0;

Image grab_image() {
    pelbo::Level level;
    level.data.push_back(table());
    level.data.push_back({carried_descriptor, {kind::grab, 0, 50u << 16 | 100u, 0}});
    Touchable t{kind::grab};
    t.object_flags = 0x400;
    t.routine = carried_object;
    level.extra = {placed(t, 1962, 1300)};
    // Last, a pole he takes hold of from its front (its flags 0x04, it faces him); it holds him.
    pelbo::Extra pole = placed({kind::pole, 0, 0x04}, 1940, 1500);
    pole.yaw_degrees = 180;
    level.extra.push_back(pole);
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> grab_start(const std::filesystem::path&) {
    auto made = std::make_unique<GrabChecks>();
    made->install();
    return made;
}

// --- doors and warps ---------------------------------------------------------------------------------

// A door (kind 4, the door kind 3 in its parameter's top byte, its warp node 20 in bits 16-23) in
// Pelbo's way: walking into it from its front he opens it (0x1320, argument 4 + 1) and, at its
// counter 16, starts the warp of its node; node 20 leads to node 30 of area 1 of level 8, another
// level, so the level exits and the level script runs the level's set-up and start again, whose
// start honours the warp request: Pelbo arrives at node 30's object (arrival kind 1, the door's
// way out: 300 ahead of it along its yaw, 0x1322 with the warp's argument). That object stands by
// a patch of warp floor (kind 50): standing on it starts the warp of node 243, which leads to node
// 40 of area 2, where Pelbo arrives falling (arrival kind 18) at its object among the area's own
// objects.
constexpr uint8_t door_node = 20, door_arrival_node = 30, floor_arrival_node = 40, next_level = 8;
constexpr uint32_t door_arrival_at = 0x4100, floor_arrival_at = 0x4200;
constexpr int16_t door_exit[3] = {3200, 0, -300}, floor_landing[3] = {0, 300, 0};
constexpr uint8_t door_way_out = 1, falling_in = 18;
constexpr uint32_t door_parameter = 3u << 24 | uint32_t(door_node) << 16;

class DoorChecks : public Checks {
public:
    DoorChecks() : Checks("doors", {kind::door, kind::coin}) {}

    void requested(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t args[4] = {uint32_t(gpr(ctx, reg::a0)) & 0xFF, uint32_t(gpr(ctx, reg::a1)) & 0xFF,
                                  uint32_t(gpr(ctx, reg::a2)) & 0xFF, uint32_t(gpr(ctx, reg::a3))};
        original_[0](rdram, ctx);
        const uint8_t kind = load_u8(rdram, warp_request);
        requests_.push_back({args[0], args[1], args[2], args[3], kind});
        note("doors: pass %u: the warp request to level %u area %u node %u (argument %u): kind %u", pass_, args[0],
             args[1], args[2], args[3], kind);
    }
    void arrived(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t kind = uint32_t(gpr(ctx, reg::a1)), argument = uint32_t(gpr(ctx, reg::a2));
        const float x = player::pos_x::load(rdram, player_record), y = player::pos_y::load(rdram, player_record),
                    z = player::pos_z::load(rdram, player_record);
        original_[1](rdram, ctx);
        const uint32_t action = player::action::load(rdram, player_record), arg = player::action_argument::load(rdram, player_record);
        arrivals_.push_back({kind, argument, action, arg, x, y, z, load_u16(rdram, 0x8032DDF8), load_u16(rdram, 0x8033BACA)});
        note("doors: pass %u: Pelbo arrives (kind %u, argument %u) at %.1f %.1f %.1f in level %u area %u: 0x%08X argument %u",
             pass_, kind, argument, double(x), double(y), double(z), load_u16(rdram, 0x8032DDF8),
             load_u16(rdram, 0x8033BACA), action, arg);
    }
    void level_start_arrival(uint8_t* rdram, velkor_context* ctx) {
        original_[2](rdram, ctx);
        ++level_arrivals_;
    }
    velkor_func_t* original_[3] = {};

protected:
    void done(uint8_t*, uint32_t) override {
        // The door's warp: another level, followed by the level script; the floor's: another area.
        const Request door{next_level, 1, door_arrival_node, 5, 1}, floor{next_level, 2, floor_arrival_node, 0, 2};
        if (requests_.size() < 2 || !(requests_[0] == door) || !(requests_[1] == floor)) {
            report("the warp requests were not the door's (level %u area 1 node %u argument 5, kind 1) and then the "
                   "floor's (level %u area 2 node %u, kind 2)",
                   next_level, door_arrival_node, next_level, floor_arrival_node);
        }
        if (level_arrivals_ != 1) report("the level's start honoured %u warp requests, not 1", level_arrivals_);
        if (arrivals_.size() < 2) {
            report("Pelbo arrived %zu times, not twice", arrivals_.size());
            return;
        }
        // The door's way out: 300 ahead of its object along its yaw (180 degrees: -z).
        const Arrival& a = arrivals_[0];
        if (a.kind != door_way_out || a.action != 0x1322 || a.arg != 5 || a.x != float(door_exit[0]) ||
            a.z != float(door_exit[2] - 300) || a.level != next_level || a.area != 1) {
            report("Pelbo came out of the door (kind %u) in 0x%08X argument %u at %.1f %.1f in level %u area %u, not "
                   "kind 1 in 0x1322 argument 5 at %d %d in level %u area 1",
                   a.kind, a.action, a.arg, double(a.x), double(a.z), a.level, a.area, door_exit[0], door_exit[2] - 300,
                   next_level);
        }
        const Arrival& b = arrivals_[1];
        if (b.kind != falling_in || b.action != 0x1932 || b.x != float(floor_landing[0]) || b.y != float(floor_landing[1]) ||
            b.z != float(floor_landing[2]) || b.area != 2) {
            report("Pelbo came into the second area (kind %u) in 0x%08X at %.1f %.1f %.1f in area %u, not kind 18 in "
                   "0x1932 at its object %d %d %d in area 2",
                   b.kind, b.action, double(b.x), double(b.y), double(b.z), b.area, floor_landing[0], floor_landing[1],
                   floor_landing[2]);
        }
    }

private:
    static constexpr uint32_t warp_request = 0x8033B248;
    struct Request {
        uint32_t level, area, node, argument, kind;
        bool operator==(const Request&) const = default;
    };
    struct Arrival {
        uint32_t kind, argument, action, arg;
        float x, y, z;
        uint16_t level, area;
    };
    std::vector<Request> requests_;
    std::vector<Arrival> arrivals_;
    uint32_t level_arrivals_ = 0;
};

DoorChecks* doors = nullptr;
void door_requested(uint8_t* rdram, velkor_context* ctx) { doors->requested(rdram, ctx); }
void door_arrived(uint8_t* rdram, velkor_context* ctx) { doors->arrived(rdram, ctx); }
void door_level_start(uint8_t* rdram, velkor_context* ctx) { doors->level_start_arrival(rdram, ctx); }

Image doors_image() {
    pelbo::Level level;
    level.second_area = true;
    level.reenter = true;
    level.data.push_back(table());
    pelbo::Extra door = placed({kind::door}, 1962, 1300);
    door.parameter = door_parameter;
    level.extra.push_back(door);
    level.extra.push_back(arrival_object(door_arrival_at, door_arrival_node, door_exit[0], door_exit[1], door_exit[2], 180));
    pelbo::Extra landing = arrival_object(floor_arrival_at, floor_arrival_node, floor_landing[0], floor_landing[1], floor_landing[2]);
    landing.area = 2;
    level.extra.push_back(landing);
    pelbo::Extra coin = placed({kind::coin, 1}, 0, -400);
    coin.area = 2;
    level.extra.push_back(coin);
    level.nodes = {
        {1, door_node, next_level, 1, door_arrival_node},
        {1, door_arrival_node, next_level, 1, door_arrival_node},
        {1, 243, next_level, 2, floor_arrival_node},
        {2, floor_arrival_node, next_level, 2, floor_arrival_node},
    };
    for (const pelbo::Data& d : arrival_table({{door_arrival_at, door_way_out}, {floor_arrival_at, falling_in}})) {
        level.data.push_back(d);
    }
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> doors_start(const std::filesystem::path&) {
    auto made = std::make_unique<DoorChecks>();
    made->install();
    doors = made.get();
    made->original_[0] = callee_slots[fn::func_8024A700];
    callee_slots[fn::func_8024A700] = door_requested;
    made->original_[1] = callee_slots[fn::func_80249AB4];
    callee_slots[fn::func_80249AB4] = door_arrived;
    made->original_[2] = callee_slots[fn::func_8024A18C];
    callee_slots[fn::func_8024A18C] = door_level_start;
    return made;
}

// --- the other kinds ---------------------------------------------------------------------------------

// Pelbo walks through a row of objects whose handlers leave him walking: one hit only by an
// attack, one that only holds his counter, a solid one and one that speaks (each pushes him out),
// one he could take hold of but not from his side; a cap (by its script, the kind 2 cap: his flags
// gain 0x2 and its timer); then, with the cap's flag, seven that hurt refuse to; last a door that
// asks for a count of 0, which opens.
class TouchesChecks : public Checks {
public:
    TouchesChecks()
        : Checks("touches", {kind::hit, kind::touch, kind::solid, kind::speaker, kind::pole, kind::cap, kind::damage,
                             kind::hurt, kind::knock, kind::breakable, kind::knock_b, kind::attack, kind::attack_b,
                             kind::count_door}) {}
};

// The cap of kind 2: its script's place in segment 0x13 names it (0x13003E1C).
constexpr uint32_t cap_script = 0x3E1C;

Image touches_image() {
    pelbo::Level level;
    level.data.push_back(table());
    const std::pair<Touchable, std::array<int16_t, 2>> row[] = {
        {{kind::hit}, {1963, 1293}},
        {{kind::touch}, {1912, 1575}},
        {{kind::cap}, {1846, 1853}},
        {{kind::damage, 1}, {1806, 1941}},
        {{kind::hurt, 1}, {1764, 2048}},
        {{kind::knock, 1}, {1720, 2154}},
        {{kind::breakable, 1}, {1674, 2259}},
        {{kind::knock_b, 1}, {1625, 2362}},
        {{kind::attack, 1}, {1574, 2466}},
        {{kind::attack_b, 1}, {1522, 2566}},
        {{kind::solid}, {1410 + 70, 2766}},
        {{kind::speaker}, {1264 + 70, 2926}},
        {{kind::pole}, {1070 + 65, 3117}},
        {{kind::count_door, 0, 0, 120}, {776, 3368}},
    };
    for (const auto& [t, at] : row) {
        pelbo::Extra e = placed(t, at[0], at[1]);
        if (t.kind == kind::cap) e.at = cap_script;
        level.extra.push_back(e);
    }
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> touches_start(const std::filesystem::path&) {
    auto made = std::make_unique<TouchesChecks>();
    made->install();
    return made;
}

// --- the kinds that take Pelbo along ----------------------------------------------------------------

// Kinds whose handlers put Pelbo into an action of the object, one after another along his walk:
// bounced back, thrown back (and landing), taken in (and sent home through the level's warps),
// shocked (and running burnt), swallowed (and sent home), caught and thrown up.
class CapturesChecks : public Checks {
public:
    CapturesChecks()
        : Checks("captures", {kind::bounce, kind::thrown_back, kind::enter, kind::shock, kind::swallow, kind::caught}) {}
};

// The image's constants of the thrown-back action: the fall rate it starts with (0x80336410), the
// step by which its backward speed slows (0x80336B44) and the step of the fall rate (0x80336B48).
const pelbo::Data thrown_back_constants[] = {
    {0x80336410, {std::bit_cast<uint32_t>(2.0f)}},
    {0x80336B44, {std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(0.5f)}},
};

Image captures_image() {
    pelbo::Level level;
    level.data.push_back(table());
    for (const pelbo::Data& d : thrown_back_constants) level.data.push_back(d);
    const std::pair<Touchable, std::array<int16_t, 2>> row[] = {
        {{kind::bounce}, {1962, 1300}},     {{kind::thrown_back}, {1822, 1868}}, {{kind::enter}, {1815, 2694}},
        {{kind::shock}, {2411, 2205}},      {{kind::swallow}, {1645, 3481}},     {{kind::caught}, {2309, 2164}},
    };
    for (const auto& [t, at] : row) level.extra.push_back(placed(t, at[0], at[1]));
    warps_home(level, 2500, 2000);
    return pelbo::image(level);
}

// Kinds that hold Pelbo: one he rides (to the far wall), one that launches him (once its state is
// 1; the sequence of its view, id 133, is the image's: one step that ends it), one he hangs from
// in a jump (he drops below the floor and the level's warps send him home), last one that catches
// him in a jump.
class HoldsChecks : public Checks {
public:
    HoldsChecks() : Checks("holds", {kind::ride, kind::held_by, kind::hang, kind::blown}) {}
};

Image holds_image() {
    pelbo::Level level;
    level.data.push_back(table());
    struct Row {
        Touchable t;
        int16_t x, z, y, yaw;
    };
    Touchable launcher{kind::held_by};
    launcher.state = 1;
    const Row row[] = {
        {{kind::ride}, 1962, 1300, 0, 0},
        {launcher, 690, 3900, 0, 0},
        {{kind::hang, 0, 0, 50, 300}, 660, 3680, 0, 0},
        {{kind::blown}, 2252, 2478, 0, 0},
    };
    for (const Row& r : row) {
        pelbo::Extra e = placed(r.t, r.x, r.z, r.y);
        e.yaw_degrees = r.yaw;
        level.extra.push_back(e);
    }
    // The launch's view sequence (id 133, whose entries the image holds at 0x8032F5F4): one entry,
    // the step that ends a sequence (func_802962F0), of duration 0 (the counters start again).
    level.data.push_back({0x8032F5F4, {0x802962F0, 0}});
    warps_home(level, 2500, 2000);
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> holds_start(const std::filesystem::path&) {
    auto made = std::make_unique<HoldsChecks>();
    made->install();
    return made;
}

std::unique_ptr<SceneChecks> captures_start(const std::filesystem::path&) {
    auto made = std::make_unique<CapturesChecks>();
    made->install();
    return made;
}

} // namespace

const SceneEntry& captures_scene() {
    static const SceneEntry entry{"captures", captures_image, fn::func_8029D690, captures_start, true};
    return entry;
}

const SceneEntry& holds_scene() {
    static const SceneEntry entry{"holds", holds_image, fn::func_8029D690, holds_start, true};
    return entry;
}

const SceneEntry& touches_scene() {
    static const SceneEntry entry{"touches", touches_image, fn::func_8029D690, touches_start};
    return entry;
}

const SceneEntry& doors_scene() {
    static const SceneEntry entry{"doors", doors_image, fn::func_8029D690, doors_start, true};
    return entry;
}

const SceneEntry& actions_scene() {
    static const SceneEntry entry{"actions", actions_image, fn::func_8029D690, actions_start};
    return entry;
}

const SceneEntry& level_scene() {
    static const SceneEntry entry{"level", level_image, fn::func_8029D690, level_start};
    return entry;
}

const SceneEntry& grab_scene() {
    static const SceneEntry entry{"grab", grab_image, fn::func_8029D690, grab_start};
    return entry;
}

const SceneEntry& hurt_scene() {
    static const SceneEntry entry{"hurt", hurt_image, fn::func_8029D690, hurt_start};
    return entry;
}

const SceneEntry& collect_scene() {
    static const SceneEntry entry{"collect", collect_image, fn::func_8029D690, collect_start, true};
    return entry;
}

} // namespace gvda::boot::touch
