#include "scene_camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::camera {

namespace {

using touch::kind::held_by;
using touch::text;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

// The sequence player's counters, the id of the sequence that ended last, the byte of the view
// that names its sequence, the view target (position +0x04, yaw +0x12, event code +0x1E), the
// object registered for the view and the request slot of the shots' requests (-1 free).
constexpr uint32_t sequence_step = 0x8033CA5A, sequence_frame = 0x8033CA5C, last_sequence = 0x8032DF54;
constexpr uint32_t sequence_id = 0x30, view_target = 0x8032DF60, view_subject = 0x8032DF30;
constexpr uint32_t request_slot = 0x80331484, followed = 0x8032DF24;
// The object routine that registers the current object for the view.
constexpr uint32_t register_subject = 0x802C53CC;

// The sequence the launcher's hold plays (id 133, its entries from 0x8032F5F4). The scenes' tables
// run on over the tables of the ids after it, which no sequence of these scenes plays, up to the
// end of the sequence tables.
constexpr uint8_t launch_sequence = 133;
constexpr uint32_t entries_at = 0x8032F5F4, entries_end = 0x8032F7F4;
constexpr uint32_t end_step = 0x802962F0;

// Camera globals the shots write: the view shake (magnitude, phase step, decay step), the view
// preset and scalar, the flag halfwords, the stored view and offsets.
constexpr uint32_t shake = 0x8033C5B0, shake_phase = 0x8033C5B6, shake_decay = 0x8033C5B8;
constexpr uint32_t preset = 0x8033C5A0, scalar = 0x8033C5A4, flags_b = 0x8033C84A;
constexpr uint32_t stored_eye = 0x8033C828, stored_focus = 0x8033C834, stored_offset = 0x8033C77C;

// The memory a shot reads and writes, at one moment: the globals from the view target's word to
// the end of the sequence work, and the view record.
class Mem {
public:
    static constexpr uint32_t from = 0x8032DF00, to = 0x8033CC00;
    Mem() = default;
    Mem(uint8_t* rdram, uint32_t view) : view_(view) {
        words_.reserve((to - from) / 4);
        for (uint32_t at = from; at < to; at += 4) words_.push_back(load_u32(rdram, at));
        for (uint32_t at = 0; at < 0x40; at += 4) record_.push_back(load_u32(rdram, view + at));
    }
    uint32_t u32(uint32_t a) const { return a >= from && a + 4 <= to ? words_[(a - from) / 4] : 0; }
    float f32(uint32_t a) const { return std::bit_cast<float>(u32(a)); }
    uint16_t u16(uint32_t a) const { return uint16_t(u32(a & ~3u) >> (16 - 8 * (a & 2))); }
    int16_t s16(uint32_t a) const { return int16_t(u16(a)); }
    uint8_t u8(uint32_t a) const { return uint8_t(u32(a & ~3u) >> (24 - 8 * (a & 3))); }
    float vf(uint32_t off) const { return std::bit_cast<float>(off / 4 < record_.size() ? record_[off / 4] : 0); }
    uint8_t vu8(uint32_t off) const { return uint8_t(record_[off / 4] >> (24 - 8 * (off & 3))); }

private:
    uint32_t view_ = 0;
    std::vector<uint32_t> words_, record_;
};

bool same(float got, float want) { return std::fabs(got - want) <= 1e-3f * std::max(1.0f, std::fabs(want)); }

struct Vec3 {
    float x, y, z;
};
Vec3 vec(const Mem& m, uint32_t a) { return {m.f32(a), m.f32(a + 4), m.f32(a + 8)}; }
Vec3 vec_of_view(const Mem& m, uint32_t off) { return {m.vf(off), m.vf(off + 4), m.vf(off + 8)}; }
Vec3 vec_at(uint8_t* rdram, uint32_t a) { return {f32_at(rdram, a), f32_at(rdram, a + 4), f32_at(rdram, a + 8)}; }
bool same(Vec3 a, Vec3 b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }
std::string show(Vec3 v) { return text("(%.3f %.3f %.3f)", double(v.x), double(v.y), double(v.z)); }
// "" when `got` is `want`, else the message naming both.
std::string vec_is(const char* what, Vec3 got, Vec3 want) {
    return same(got, want) ? "" : text("%s is %s, not %s", what, show(got).c_str(), show(want).c_str());
}
std::string all(std::initializer_list<std::string> parts) {
    for (const std::string& p : parts) {
        if (!p.empty()) return p;
    }
    return "";
}

// A value's step toward a target by at most |step|, landing on it exactly.
std::string approached(const char* what, float before, float after, float target, float step) {
    const float d = target - before;
    const float want = std::fabs(d) <= std::fabs(step) ? target : before + (d > 0 ? std::fabs(step) : -std::fabs(step));
    return same(after, want) ? "" : text("%s went from %.3f to %.3f, not %.3f (toward %.1f by %.2f)", what,
                                         double(before), double(after), double(want), double(target), double(step));
}
std::string approached(const char* what, const Mem& b, const Mem& a, uint32_t at, float target, float step) {
    return approached(what, b.f32(at), a.f32(at), target, step);
}
// A value's move by a fraction of the way to a target.
std::string eased(const char* what, float before, float after, float target, float fraction) {
    const float want = before + (target - before) * fraction;
    return same(after, want) ? "" : text("%s went from %.3f to %.3f, not %.3f (%.2f of the way to %.1f)", what,
                                         double(before), double(after), double(want), double(fraction), double(target));
}
// A shake request: a stronger magnitude than the one running replaces all three values.
std::string shaken(const Mem& b, const Mem& a, float magnitude, int16_t decay, int16_t phase) {
    if (b.f32(shake) >= magnitude) {
        return a.f32(shake) == b.f32(shake) ? "" : text("a shake of %.0f over %.0f changed it to %.0f", double(magnitude),
                                                         double(b.f32(shake)), double(a.f32(shake)));
    }
    if (a.f32(shake) != magnitude || a.s16(shake_decay) != decay || a.s16(shake_phase) != phase) {
        return text("the shake is %.0f, decay %d, phase step %d, not %.0f, %d, %d", double(a.f32(shake)),
                    a.s16(shake_decay), a.s16(shake_phase), double(magnitude), decay, phase);
    }
    return "";
}
// A request of the shots' slot: taken when it is free.
std::string requested(const Mem& b, const Mem& a, int16_t value) {
    const int16_t want = b.s16(request_slot) == -1 ? value : b.s16(request_slot);
    return a.s16(request_slot) == want ? "" : text("the request slot holds %d, not %d", a.s16(request_slot), want);
}
std::string preset_is(const Mem& a, uint8_t want) {
    return a.u8(preset) == want ? "" : text("the view preset is %u, not %u", a.u8(preset), want);
}
std::string flag_set(const Mem& a, uint16_t bit) {
    return (a.u16(flags_b) & bit) == bit ? "" : text("the view flags 0x%04X lack 0x%04X", a.u16(flags_b), bit);
}
std::string view_kept(const Mem& b, const Mem& a) {
    return all({vec_is("the focus", vec_of_view(a, 0x04), vec_of_view(b, 0x04)),
                vec_is("the eye", vec_of_view(a, 0x10), vec_of_view(b, 0x10))});
}
// The view stored: the eye, and the view target's x and z at the focus's height.
std::string view_saved(const Mem& b, const Mem& a, uint8_t* rdram) {
    const Vec3 target = vec_at(rdram, load_u32(rdram, view_target) + 0x04);
    return all({vec_is("the stored eye", vec(a, stored_eye), vec_of_view(b, 0x10)),
                vec_is("the stored focus", vec(a, stored_focus), {target.x, b.vf(0x08), target.z}),
                a.f32(stored_offset) == 0.0f ? "" : "the distance offset is not cleared"});
}
// The view stored before the sequence put back.
std::string view_restored(const Mem& b, const Mem& a) {
    return all({vec_is("the eye", vec_of_view(a, 0x10), vec(b, stored_eye)),
                vec_is("the focus", vec_of_view(a, 0x04), vec(b, stored_focus))});
}
uint32_t subject(uint8_t* rdram) { return load_u32(rdram, view_subject); }

// The first points of the two paths of the view sequences' path shots (the image's, the test's:
// control points of a flag byte, a speed byte and x, y, z): the eye's at 0x8032EFA0, the focus's at
// 0x8032EFF0, and the two of func_8029142C at 0x8032F0E8 (the eye's) and 0x8032F130 (the focus's).
constexpr uint32_t eye_path = 0x8032EFA0, focus_path = 0x8032EFF0, second_eye_path = 0x8032F0E8,
                   second_focus_path = 0x8032F130;
constexpr int16_t eye_points[4][3] = {{1500, 600, -200}, {1800, 650, 0}, {2100, 700, 200}, {2400, 750, 400}};
constexpr int16_t focus_points[4][3] = {{2000, 100, 1000}, {2050, 110, 1100}, {2100, 120, 1200}, {2150, 130, 1300}};
// The free-look offsets (pitch 0x8033C596, yaw 0x8033C594) follow the stick's record (the second
// controller's, which no pad fills: at rest) by a quarter of the way a frame, the yaw's kept within
// the limits a shot gives.
std::string looked(const Mem& b, const Mem& a, int16_t low, int16_t high) {
    const int16_t was = b.s16(0x8033C594);
    const int16_t want = std::clamp<int16_t>(int16_t(was - was / 4), low, high);
    return a.s16(0x8033C594) == want ? "" : text("the yaw offset went from %d to %d, not %d", was, a.s16(0x8033C594), want);
}
// "" when `got` is `want` within a hundredth in each coordinate (the shots below compute their
// points as the checks do, in the same order of single operations).
std::string vec_near(const char* what, Vec3 got, Vec3 want) {
    const bool near = std::fabs(got.x - want.x) <= 0.01f && std::fabs(got.y - want.y) <= 0.01f &&
                      std::fabs(got.z - want.z) <= 0.01f;
    return near ? "" : text("%s is %s, not %s", what, show(got).c_str(), show(want).c_str());
}
// The sine and cosine of an angle, from the image's table.
float sine_of(uint8_t* r, uint16_t angle) { return f32_at(r, 0x80386000 + 4 * uint32_t(angle >> 4)); }
float cosine_of(uint8_t* r, uint16_t angle) { return f32_at(r, 0x80386000 + 4 * (uint32_t(angle >> 4) + 1024)); }
// A point `offset` (x, y, z) from the view target's position turned by its pitch and yaw (+0x10).
Vec3 from_target(uint8_t* r, Vec3 offset, bool pitched) {
    const uint32_t t = load_u32(r, view_target);
    const Vec3 p = vec_at(r, t + 0x04);
    const uint16_t pitch = pitched ? load_u16(r, t + 0x10) : 0, yaw = load_u16(r, t + 0x12);
    const float tz = -(cosine_of(r, pitch) * offset.z - offset.y * sine_of(r, pitch));
    const float ty = sine_of(r, pitch) * offset.z + offset.y * cosine_of(r, pitch);
    return {p.x + sine_of(r, yaw) * tz + offset.x * cosine_of(r, yaw), p.y + ty,
            p.z + cosine_of(r, yaw) * tz - offset.x * sine_of(r, yaw)};
}

// What each shot leaves, as the memory before it and after it show; "" while it holds.
using Check = std::string (*)(const Mem& before, const Mem& after, uint8_t* rdram);
const std::map<uint32_t, Check>& checks() {
    static const std::map<uint32_t, Check> table = {
        // 12.122: timed starts, slot points, view store and restore.
        {0x802932F4, [](const Mem& b, const Mem& a, uint8_t*) { return shaken(b, a, 384, 48, -32768); }},
        {0x80293488, [](const Mem& b, const Mem& a, uint8_t*) { return shaken(b, a, 1024, 32, 16384); }},
        {0x8029369C, [](const Mem& b, const Mem& a, uint8_t*) {
             return eased("slot point 0's z", b.f32(0x8033CA6C), a.f32(0x8033CA6C), 0.0f, 0.05f);
         }},
        {0x802937E8, [](const Mem& b, const Mem& a, uint8_t*) { return requested(b, a, 93); }},
        {0x80295480, [](const Mem& b, const Mem& a, uint8_t* r) {
             return all({vec_is("slot point 1", vec(a, 0x8033CA88), vec_of_view(b, 0x04)),
                         vec_is("slot point 3", vec(a, 0x8033CAD0), {b.vf(0x28), 1280.0f, b.vf(0x2C)}),
                         view_saved(b, a, r).empty() || same(vec(a, stored_eye), vec_of_view(b, 0x10))
                             ? ""
                             : "the view is not stored"});
         }},
        {0x802958D4, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({vec_is("slot point 0", vec(a, 0x8033CA64), vec_of_view(b, 0x04)),
                         vec_is("slot point 3", vec(a, 0x8033CAD0), {b.vf(0x28), 1280.0f, b.vf(0x2C)})});
         }},
        // 12.126: shot callbacks.
        {0x802962C8, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x4000); }},
        {0x80296C4C, [](const Mem& b, const Mem& a, uint8_t*) {
             const int16_t want3 = b.s16(0x8033CAEA) != 4096 ? int16_t(b.s16(0x8033CAEA) + 256) : int16_t(4096);
             const int16_t want1 = b.s16(0x8033CAA2) != 0 ? int16_t(b.s16(0x8033CAA2) + 256) : int16_t(0);
             return a.s16(0x8033CAEA) == want3 && a.s16(0x8033CAA2) == want1
                        ? ""
                        : text("the heading offsets are %d %d, not %d %d", a.s16(0x8033CAEA), a.s16(0x8033CAA2), want3,
                               want1);
         }},
        {0x80297728, [](const Mem&, const Mem&, uint8_t* r) {
             const int16_t code = int16_t(load_u16(r, load_u32(r, view_target) + 0x1E));
             return code == 0 ? "" : text("the view target's event code is %d, not 0", code);
         }},
        // 13.140 and 13.141: scheduled follow actions.
        {0x802934B4, [](const Mem&, const Mem&, uint8_t* r) {
             const uint32_t o = subject(r);
             return o != 0 && load_u32(r, o + 0x88) == 1 ? "" : text("the view's object 0x%08X has +0x88 %u, not 1", o,
                                                                      o != 0 ? load_u32(r, o + 0x88) : 0);
         }},
        {0x80295FB0, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x4000); }},
        {0x80295670, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({a.f32(scalar) == 45.0f ? "" : text("the view scalar is %.2f, not 45", double(a.f32(scalar))),
                         same(a.vf(0x08), b.vf(0x08) + 4.0f) ? "" : text("the focus's y went from %.2f to %.2f, not up by 4",
                                                                         double(b.vf(0x08)), double(a.vf(0x08)))});
         }},
        {0x80296DA8, [](const Mem& b, const Mem& a, uint8_t* r) {
             const Vec3 p = vec_at(r, load_u32(r, view_target) + 0x04);
             return eased("the focus's x", b.vf(0x04), a.vf(0x04), p.x, 0.1f);
         }},
        // 14.142: sequence shot routines.
        {0x80290B54, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x8000); }},
        {0x8029127C, [](const Mem& b, const Mem& a, uint8_t*) { return approached("0x8033CAB0", b, a, 0x8033CAB0, 90.0f, 0.5f); }},
        {0x80291654, [](const Mem&, const Mem& a, uint8_t*) {
             return all({preset_is(a, 13), vec_is("the focus", vec_of_view(a, 0x04), {350, 1034, -1216}),
                         vec_is("the eye", vec_of_view(a, 0x10), {-149, 1021, -1216})});
         }},
        {0x80291B18, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({approached("0x8033CAB4", b, a, 0x8033CAB4, -40.0f, 2.0f),
                         a.f32(0x8033CAAC) == 5.0f ? "" : "0x8033CAAC is not 5.0"});
         }},
        {0x80293164, [](const Mem&, const Mem& a, uint8_t*) {
             return all({vec_is("the eye offset", vec(a, 0x8033CB84), {38, 171, -248}),
                         vec_is("the focus offset", vec(a, 0x8033CB60), {-57, 51, 187})});
         }},
        {0x80293220, [](const Mem&, const Mem& a, uint8_t*) {
             return all({a.s16(0x8033C74C) == 10240 ? "" : text("0x8033C74C is %d, not 10240", a.s16(0x8033C74C)),
                         vec_is("the eye offset", vec(a, 0x8033CB84), {89, 373, -304}),
                         vec_is("the focus offset", vec(a, 0x8033CB60), {0, 127, 0})});
         }},
        {0x802934D8, [](const Mem&, const Mem& a, uint8_t* r) {
             const uint32_t o = subject(r);
             return o == 0 ? "no object is registered for the view" : vec_is("slot point 2", vec(a, 0x8033CAAC), vec_at(r, o + 0xA0));
         }},
        {0x80293734, [](const Mem&, const Mem& a, uint8_t* r) {
             const uint32_t o = subject(r);
             const int16_t yaw = o != 0 ? int16_t(load_u32(r, o + 0xC8) - 8192) : 0;
             return all({a.f32(0x8033CAD8) == 430.0f ? "" : text("the orbit distance is %.2f, not 430", double(a.f32(0x8033CAD8))),
                         a.s16(0x8033CAE8) == 3472 ? "" : text("the orbit pitch is %d, not 3472", a.s16(0x8033CAE8)),
                         a.s16(0x8033CAEA) == yaw ? "" : text("the orbit yaw is %d, not %d", a.s16(0x8033CAEA), yaw),
                         vec_is("slot point 0", vec(a, 0x8033CA64), {0, 120, -800})});
         }},
        {0x80293624, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({eased("the orbit distance", b.f32(0x8033CAD8), a.f32(0x8033CAD8), 550.0f, 0.02f),
                         eased("slot point 0's z", b.f32(0x8033CA6C), a.f32(0x8033CA6C), -200.0f, 0.02f)});
         }},
        {0x80294F58, [](const Mem&, const Mem& a, uint8_t*) { return vec_is("slot point 0", vec(a, 0x8033CA64), vec_of_view(a, 0x04)); }},
        {0x80299154, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({vec_is("the eye", vec_of_view(a, 0x10), vec(b, 0x8033CA64)),
                         vec_is("the focus", vec_of_view(a, 0x04), vec(b, 0x8033CA88))});
         }},
        {0x8029576C, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({vec_is("the eye", vec_of_view(a, 0x10), vec(b, 0x8033CAF4)),
                         vec_is("the focus", vec_of_view(a, 0x04), vec(b, 0x8033CB18))});
         }},
        {0x802954EC, [](const Mem&, const Mem& a, uint8_t*) { return preset_is(a, 10); }},
        {0x80297748, [](const Mem&, const Mem& a, uint8_t*) {
             return all({preset_is(a, 12), a.f32(scalar) == 8.0f ? "" : "the view scalar is not 8.0"});
         }},
        {0x8029669C, [](const Mem& b, const Mem& a, uint8_t*) { return view_kept(b, a); }},
        {0x8029A894, [](const Mem& b, const Mem& a, uint8_t*) { return approached("the view scalar", b, a, scalar, 60.0f, 1.0f); }},
        {0x8029A968, [](const Mem& b, const Mem& a, uint8_t*) { return approached("the view scalar", b, a, scalar, 80.0f, 3.5f); }},
        // 16.145 and 16.146: view sequence steps.
        {0x80290864, [](const Mem& b, const Mem& a, uint8_t* r) { return view_saved(b, a, r); }},
        {0x80290A5C, [](const Mem& b, const Mem& a, uint8_t*) { return shaken(b, a, 256, 48, -32768); }},
        {0x80290C1C, [](const Mem& b, const Mem& a, uint8_t*) { return view_kept(b, a); }},
        {0x802916B8, [](const Mem&, const Mem& a, uint8_t*) { return preset_is(a, 2); }},
        {0x80291AB4, [](const Mem&, const Mem& a, uint8_t* r) {
             const int16_t yaw = int16_t(load_u16(r, load_u32(r, view_target) + 0x12));
             return all({a.s16(0x8033CA7C) == 0 && a.s16(0x8033CA7E) == yaw && a.s16(0x8033CA80) == 0
                             ? ""
                             : text("the angles are %d %d %d, not 0 %d 0", a.s16(0x8033CA7C), a.s16(0x8033CA7E),
                                    a.s16(0x8033CA80), yaw),
                         vec_is("slot point 2", vec(a, 0x8033CAAC), {0, 0, 0})});
         }},
        {0x80291B68, [](const Mem& b, const Mem& a, uint8_t* r) {
             const Vec3 p = vec_at(r, load_u32(r, view_target) + 0x04);
             return all({approached("0x8033CAB4", b, a, 0x8033CAB4, 0.0f, 2.0f),
                         a.u32(0x8033CAAC) == 0 ? "" : "0x8033CAAC is not cleared",
                         eased("the eye's x", b.vf(0x10), a.vf(0x10), p.x, 0.01f),
                         eased("the eye's z", b.vf(0x18), a.vf(0x18), p.z, 0.01f)});
         }},
        {0x80291E84, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({approached("0x8033CB1C", b, a, 0x8033CB1C, 0.0f, 2.0f),
                         approached("0x8033CB20", b, a, 0x8033CB20, -200.0f, 6.0f),
                         eased("0x8033CAF4", b.f32(0x8033CAF4), a.f32(0x8033CAF4), -600.0f, 0.05f)});
         }},
        {0x8029328C, [](const Mem&, const Mem& a, uint8_t*) {
             return all({a.s16(0x8033C74C) == 0 ? "" : "0x8033C74C is not 0",
                         vec_is("the eye offset", vec(a, 0x8033CB84), {135, 158, -673}),
                         vec_is("the focus offset", vec(a, 0x8033CB60), {-20, 135, -198})});
         }},
        {0x80293548, [](const Mem& b, const Mem& a, uint8_t* r) {
             const uint16_t angle = b.u16(0x8033CB0E);
             const float h = f32_at(r, 0x80386000 + 4 * uint32_t(angle >> 4)) * 120.0f + 120.0f;
             return all({a.u16(0x8033CB0E) == uint16_t(angle - 512) ? "" : text("the swing's angle went from %u to %u, not down by 512", angle, a.u16(0x8033CB0E)),
                         eased("the swing", b.f32(0x8033CA68), a.f32(0x8033CA68), h, 0.5f)});
         }},
        {0x80293ABC, [](const Mem& b, const Mem& a, uint8_t* r) { return view_saved(b, a, r); }},
        {0x80293D90, [](const Mem&, const Mem& a, uint8_t*) { return vec_is("the eye", vec_of_view(a, 0x10), {-3899, 39, -5671}); }},
        // 17.142: empty steps, wrappers of requests.
        {0x80282C28, [](const Mem& b, const Mem& a, uint8_t*) { return view_kept(b, a); }},
        {0x80290C08, [](const Mem& b, const Mem& a, uint8_t*) { return view_kept(b, a); }},
        {0x80292400, [](const Mem& b, const Mem& a, uint8_t*) { return view_kept(b, a); }},
        {0x80297560, [](const Mem& b, const Mem& a, uint8_t*) { return requested(b, a, 20); }},
        {0x802947A4, [](const Mem& b, const Mem& a, uint8_t*) {
             const int16_t was = b.s16(0x8033CB32), d = int16_t(1024 - was);
             const int16_t want = std::abs(d) <= 17 ? int16_t(1024) : int16_t(was + (d > 0 ? 17 : -17));
             return a.s16(0x8033CB32) == want ? "" : text("the orbit angle went from %d to %d, not %d", was, a.s16(0x8033CB32), want);
         }},
        {0x802948A0, [](const Mem& b, const Mem& a, uint8_t*) {
             const float was = b.f32(0x8033CAAC), want = was > 1.0f ? was - 1.0f : was;
             return a.f32(0x8033CAAC) == want ? "" : text("the divisor went from %.2f to %.2f, not %.2f", double(was),
                                                          double(a.f32(0x8033CAAC)), double(want));
         }},
        {0x80296160, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x4001); }},
        {0x8028D41C, [](const Mem&, const Mem& a, uint8_t*) {
             return (a.u16(0x8033C848) & 0x0C00) == 0 && a.u32(0x8033C5D0) == 0
                        ? "" : text("0x8033C848 is 0x%04X and 0x8033C5D0 0x%08X", a.u16(0x8033C848), a.u32(0x8033C5D0));
         }},
        {0x8029784C, [](const Mem&, const Mem& a, uint8_t*) {
             return a.f32(0x8033CA8C) == 400.0f ? "" : text("slot point 1's y is %.2f, not 400", double(a.f32(0x8033CA8C)));
         }},
        // 12.121, 16.148, 16.135: fixed views and chasing moves, an empty step.
        {0x80290C44, [](const Mem&, const Mem& a, uint8_t*) {
             return all({vec_is("the focus", vec_of_view(a, 0x04), {-26, 0, -137}),
                         vec_is("the eye", vec_of_view(a, 0x10), {165, 4725, 324})});
         }},
        {0x80292038, [](const Mem& b, const Mem& a, uint8_t*) { return approached("the chase's rate", b, a, 0x8033CB8C, 90.0f, 2.5f); }},
        {0x80296EB4, [](const Mem& b, const Mem& a, uint8_t*) {
             const int16_t was = b.s16(0x8033CA7E), d = int16_t(2048 - was);
             const int16_t want = std::abs(d) <= 32 ? int16_t(2048) : int16_t(was + (d > 0 ? 32 : -32));
             return a.s16(0x8033CA7E) == want ? "" : text("the turn went from %d to %d, not %d", was, a.s16(0x8033CA7E), want);
         }},
        {0x80282C0C, [](const Mem& b, const Mem& a, uint8_t*) { return view_kept(b, a); }},
        // 16.145, 14.142, 17.142: shots that end in the stick's free look.
        {0x80290F8C, [](const Mem& b, const Mem& a, uint8_t*) {
             const int16_t* e = eye_points[0];
             const int16_t* f = focus_points[0];
             return all({vec_near("the focus", vec_of_view(a, 0x04), {float(f[0]), float(f[1]) + 80.0f, float(f[2])}),
                         vec_near("the eye", vec_of_view(a, 0x10), {float(e[0]), float(e[1]), float(e[2]) + 150.0f}),
                         looked(b, a, -8192, 8192)});
         }},
        {0x8029142C, [](const Mem& b, const Mem& a, uint8_t*) { return looked(b, a, -8192, 8192); }},
        {0x80290D90, [](const Mem& b, const Mem& a, uint8_t* r) {
             // The focus 100 below the view target (the image's factor of the height to the eye is
             // the test's 0.5), turned by the target's angles.
             const float drop = std::min(std::fabs(vec_at(r, load_u32(r, view_target) + 0x04).y - 4725.0f) * 0.5f, -100.0f);
             return all({vec_near("the eye", vec_of_view(a, 0x10), {165, 4725, 324}),
                         vec_near("the focus", vec_of_view(a, 0x04), from_target(r, {0, drop, 0}, true)),
                         looked(b, a, -0x2000, 0x2000)});
         }},
        {0x802960B0, [](const Mem&, const Mem& a, uint8_t* r) {
             return all({vec_near("the eye", vec_of_view(a, 0x10), from_target(r, {0, 100, 190}, false)),
                         vec_near("the focus", vec_of_view(a, 0x04), from_target(r, {0, 70, -20}, false))});
         }},
        // 16.149: endings that hand the view back to a mode.
        {0x80298CCC, [](const Mem&, const Mem& a, uint8_t*) {
             return all({a.vu8(0x00) == 4 ? "" : text("the view's mode is %u, not 4", a.vu8(0x00)), flag_set(a, 0x0001),
                         (a.u16(flags_b) & 0x0002) == 0 ? "" : "the view flags keep 0x0002"});
         }},
        {0x80298D44, [](const Mem&, const Mem& a, uint8_t*) {
             return all({a.vu8(0x00) == 10 ? "" : text("the view's mode is %u, not 10", a.vu8(0x00)), flag_set(a, 0x0002),
                         a.f32(0x8033C780) == 800.0f ? "" : text("the target lift is %.1f, not 800", double(a.f32(0x8033C780)))});
         }},
        {0x80299360, [](const Mem& b, const Mem& a, uint8_t*) {
             const uint8_t want = b.vu8(0x01) == 16 ? 16 : 4;
             return all({a.vu8(0x00) == want ? "" : text("the view's mode is %u, not %u", a.vu8(0x00), want),
                         flag_set(a, 0x8001)});
         }},
        // Shots around the object given with the sequence's request (the word at 0x8032DF24).
        {0x80293FCC, [](const Mem& b, const Mem& a, uint8_t* r) {
             const uint32_t o = load_u32(r, followed);
             return all({vec_is("slot point 1", vec(a, 0x8033CA88), vec_at(r, o + 0xA0)), view_saved(b, a, r),
                         a.f32(0x8033CAB4) == b.f32(scalar) ? "" : "slot point 2's z is not the view scalar"});
         }},
        {0x80294088, [](const Mem& b, const Mem& a, uint8_t* r) {
             return eased("the focus's y", b.vf(0x08), a.vf(0x08), f32_at(r, load_u32(r, followed) + 0xA4), 0.1f);
         }},
        {0x8029410C, [](const Mem&, const Mem& a, uint8_t* r) {
             const uint32_t o = load_u32(r, followed);
             return all({vec_is("slot point 1", vec(a, 0x8033CA88), vec_at(r, o + 0x164)),
                         (a.u16(flags_b) & 0x0001) == 0 ? "" : "the view flags keep 0x0001"});
         }},
        // Steps that restore the view or end the sequence.
        {0x80295894, [](const Mem& b, const Mem& a, uint8_t*) { return view_restored(b, a); }},
        {0x80296F70, [](const Mem& b, const Mem& a, uint8_t*) { return view_restored(b, a); }},
        {0x802943D4, [](const Mem& b, const Mem& a, uint8_t*) {
             return all({view_restored(b, a), a.f32(scalar) == b.f32(0x8033CAB4) ? "" : "the view scalar is not 0x8033CAB4's"});
         }},
        {0x80295FD8, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x4000); }},
        {0x80293D5C, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x0001); }},
        {0x802967C4, [](const Mem& b, const Mem& a, uint8_t*) {
             const uint8_t want = b.vu8(0x01) == 4 ? 4 : 16;
             return all({a.vu8(0x00) == want ? "" : text("the view's mode is %u, not %u", a.vu8(0x00), want),
                         flag_set(a, 0x4001)});
         }},
        {0x8029762C, [](const Mem& b, const Mem& a, uint8_t*) {
             if (b.s16(request_slot) != -1) return view_kept(b, a);
             return all({vec_is("the saved eye", vec(a, 0x8033C6BC), vec_of_view(b, 0x10)),
                         vec_is("the saved focus", vec(a, 0x8033C6B0), vec_of_view(b, 0x04)), flag_set(a, 0x4001)});
         }},
        {0x80294FEC, [](const Mem&, const Mem& a, uint8_t* r) {
             const Vec3 p = vec_at(r, load_u32(r, view_target) + 0x04);
             return all({vec_is("slot point 3", vec(a, 0x8033CAD0), {p.x, p.y + 20.0f, p.z}), flag_set(a, 0x0001)});
         }},
        {0x80293C2C, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x0001); }},
        {0x80295930, [](const Mem&, const Mem& a, uint8_t*) { return flag_set(a, 0x0001); }},
        {0x8029040C, [](const Mem& b, const Mem& a, uint8_t*) {
             return a.s16(0x8033CA5E) == b.s16(sequence_frame) || a.s16(0x8033CA5E) == 0x7FFF
                        ? "" : text("0x8033CA5E is %d, not the frame %d", a.s16(0x8033CA5E), b.s16(sequence_frame));
         }},
    };
    return table;
}

// An entry of the sequence: its step routine and its frames (0: the step that ends the sequence,
// or one that holds the frame for good).
struct Entry {
    uint32_t routine;
    int16_t frames;
};
struct Shots {
    std::vector<Entry> entries;
    // The object that holds Pelbo registers itself for the view every frame.
    bool registered = false;
    // Without the launch: an object's routine asks for the talk's sequence (id 162, its entries at
    // 0x8032F7D4, up to the end of the sequence tables) every frame, handing itself on with it.
    bool talk = false;
};
constexpr uint8_t talk_sequence = 162;
constexpr uint32_t talk_entries_at = 0x8032F7D4;
// The routine of an object that talks: in its first stage it asks for the talk's sequence every frame.
constexpr uint32_t talk_routine = 0x802E79DC;
const Shots scenes[] = {
    // The script of a view that follows a registered object.
    {{{0x80293944, 150}, {end_step, 0}}, true},
    // Three schedules of follow actions.
    {{{0x8029338C, 56}, {0x802957C8, 141}, {0x80296710, 126}, {end_step, 0}}},
    // Shot steps, each for two frames, and one that ends the sequence.
    {{{0x80291B18, 2}, {0x8029127C, 2}, {0x80297748, 2}, {0x8029A894, 2}, {0x8029A968, 2}, {0x80290B54, 2},
      {0x80294F58, 2}, {0x80299154, 2}, {0x80291654, 2}, {0x802958D4, 2}, {0x80290864, 2}, {0x80293ABC, 2},
      {0x80293D90, 2}, {0x802962C8, 2}, {0x80297728, 2}, {0x80295FB0, 2}, {0x80290A90, 2},
      {0x8029040C, 2}, {0x80290440, 2}, {0x80290474, 2}, {0x80282C28, 2}, {0x80290C08, 2}, {0x80292400, 2},
      {0x80290C1C, 2}, {0x80291AB4, 2}, {0x80291B68, 2}, {0x80291E84, 2}, {0x802916B8, 2}, {0x80293548, 2},
      {0x802930F0, 2}, {0x80296C4C, 2}, {0x80296D60, 2}, {0x80296DA8, 2}, {0x80295670, 2},
      {0x80297B58, 2}, {0x80297C14, 2}, {0x80297820, 2}, {0x80291924, 0}}},
    // Two sequence scripts of shots, then one that ends the sequence (the view target stands above the
    // image's height of 0.0 at 0x8033740C).
    {{{0x80294FEC, 20}, {0x80293C2C, 20}, {0x80295930, 0}}},
    // Steps that end the sequence, one a scene (the view stored before the ones that restore it), and
    // wrappers of the view's services before one.
    {{{0x80290864, 1}, {0x80295894, 0}}},
    {{{0x8028E334, 1}, {0x8028517C, 1}, {0x80294D88, 1}, {0x802959CC, 1}, {0x80290864, 1}, {0x80296F70, 1},
      {0x802967C4, 0}}},
    {{{0x80291B18, 2}, {0x80290864, 1}, {0x802943D4, 0}}},
    {{{0x80295FD8, 0}}},
    {{{0x80293D5C, 0}}},
    {{{0x8029762C, 0}}},
    // More follow actions and shots, each for two frames.
    {{{0x802947A4, 2}, {0x802948A0, 2}, {0x80296160, 2}, {0x8028D41C, 2}, {0x8029784C, 2},
      {0x80290EB0, 2}, {0x80290BD8, 2}, {0x80290C44, 2}, {0x802919DC, 2}, {0x80291BF4, 2}, {0x80292038, 2},
      {0x80296EB4, 2}, {0x80298BA0, 2}, {0x80282C0C, 2}, {end_step, 0}}},
    // Three more endings, which hand the view back to a mode.
    {{{0x80298CCC, 0}}},
    {{{0x80298D44, 0}}},
    {{{0x80299360, 0}}},
    // The talk's sequence, asked for by an object, which the view follows: a script of shots around
    // the followed object.
    {{{0x802942F0, 60}, {end_step, 0}}, false, true},
    // Shots that end in the stick's free look: the view at the paths' first points, a script along
    // two paths, a script of two pieces, and the view placed behind the view target.
    {{{0x80290F8C, 2}, {0x8029142C, 30}, {0x80290D90, 2}, {0x802960B0, 2}, {end_step, 0}}},
};
constexpr size_t scene_count = sizeof scenes / sizeof scenes[0];

// Puts `with` in the callee slot of `id`, keeping the routine it held.
void hook(fn::Id id, velkor_func_t* with, velkor_func_t*& original) {
    original = callee_slots[id];
    callee_slots[id] = with;
}

// The area's perspective node runs the game's routine that sets its field of view each frame (the
// handler of the view preset moves the view scalar first): the field of view (+0x1C) is the scalar,
// and the shake's step then adds its offset of the frame while a shake runs.
constexpr uint32_t perspective_routine = 0x8029AA3C, shake_offset = 0x8033C5A8;
class CameraChecks;
CameraChecks* camera_active = nullptr;
velkor_func_t* original_shake_step = nullptr;

class CameraChecks : public touch::Checks {
public:
    using touch::Checks::Checks;

    void shake_step(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t node = gpr(ctx, reg::a0);
        const float magnitude = f32_at(rdram, shake), field = f32_at(rdram, node + 0x1C);
        if (field != f32_at(rdram, scalar)) {
            report("the field of view is %.3f, not the view scalar %.3f (preset %u)", double(field),
                   double(f32_at(rdram, scalar)), load_u8(rdram, preset));
        }
        original_shake_step(rdram, ctx);
        ++fields_;
        const float want = field + (magnitude != 0.0f ? f32_at(rdram, shake_offset) : 0.0f);
        if (!same(f32_at(rdram, node + 0x1C), want)) {
            report("the shaken field of view is %.3f, not %.3f (magnitude %.1f)", double(f32_at(rdram, node + 0x1C)),
                   double(want), double(magnitude));
        }
    }

protected:
    void fields_done() {
        if (fields_ == 0) report("the perspective's routine never set the field of view");
    }

private:
    uint32_t fields_ = 0;
};

void shake_step_hook(uint8_t* rdram, velkor_context* ctx) { camera_active->shake_step(rdram, ctx); }
void install_perspective(CameraChecks* checks) {
    camera_active = checks;
    hook(fn::func_8029A4D0, shake_step_hook, original_shake_step);
}

class ShotChecks;
ShotChecks* active = nullptr;
velkor_func_t* original_player = nullptr;
velkor_func_t* original_row = nullptr;

// Each frame of the sequence player runs the entry of its step: its frame counter counts up to the
// entry's frames and the next entry starts at frame 0; the step that ends the sequence leaves the
// view with no sequence and names 133 as the sequence that ended last. Every shot the scene knows,
// run as an entry or as a script's row in its frames, is held to what it leaves.
class ShotChecks : public CameraChecks {
public:
    explicit ShotChecks(size_t scene)
        : CameraChecks("shots", scenes[scene].talk ? std::vector<uint32_t>{} : std::vector<uint32_t>{held_by}),
          shots_(scenes[scene]), sequence_(scenes[scene].talk ? talk_sequence : launch_sequence) {
        ran_.resize(shots_.entries.size());
    }

    void player(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t view = gpr(ctx, reg::a0);
        view_ = view;
        const uint8_t id = load_u8(rdram, view + sequence_id);
        const int16_t step = int16_t(load_u16(rdram, sequence_step)), frame = int16_t(load_u16(rdram, sequence_frame));
        const bool known = step >= 0 && size_t(step) < shots_.entries.size();
        const Entry* entry = known ? &shots_.entries[size_t(step)] : nullptr;
        Check check = nullptr;
        if (entry != nullptr) {
            const auto found = checks().find(entry->routine);
            if (found != checks().end()) check = found->second;
        }
        Mem before;
        if (check != nullptr) before = Mem(rdram, view);
        frame_ = frame;
        in_player_ = true;
        original_player(rdram, ctx);
        in_player_ = false;
        if (id != sequence_) {
            report("the view plays sequence %u, not %u", id, sequence_);
            return;
        }
        if (entry == nullptr) {
            report("the sequence's step %d is past its %zu entries", step, shots_.entries.size());
            return;
        }
        ++ran_[size_t(step)];
        if (check != nullptr) {
            const std::string broken = check(before, Mem(rdram, view), rdram);
            if (!broken.empty()) report("0x%08X at frame %d: %s", entry->routine, frame, broken.c_str());
        }
        const int16_t step_after = int16_t(load_u16(rdram, sequence_step));
        const int16_t frame_after = int16_t(load_u16(rdram, sequence_frame));
        const uint8_t id_after = load_u8(rdram, view + sequence_id);
        if (entry->frames == 0) {
            if (id_after != 0 || load_u8(rdram, last_sequence) != sequence_) {
                report("0x%08X left the sequence %u and the last one ended %u, not 0 and %u", entry->routine, id_after,
                       load_u8(rdram, last_sequence), sequence_);
            }
            ++endings_;
            ended_pass_ = pass_;
            return;
        }
        int16_t want_step = step, want_frame = int16_t(frame + 1);
        if (want_frame == entry->frames) want_step = int16_t(step + 1), want_frame = 0;
        if (id_after != sequence_ || step_after != want_step || frame_after != want_frame) {
            report("0x%08X at entry %d frame %d went on to sequence %u entry %d frame %d, not %u, %d, %d", entry->routine,
                   step, frame, id_after, step_after, frame_after, sequence_, want_step, want_frame);
        }
    }

    // A script's row: when the frame lies in its window, the shot runs and is held to its check.
    void row(uint8_t* rdram, velkor_context* ctx) {
        if (!in_player_) {
            original_row(rdram, ctx);
            return;
        }
        const uint32_t routine = gpr(ctx, reg::a0);
        const int32_t first = int32_t(gpr(ctx, reg::a2)), last = int32_t(gpr(ctx, reg::a3));
        const bool runs = first <= frame_ && (last == -1 || frame_ <= last);
        const auto found = checks().find(routine);
        if (!runs || found == checks().end()) {
            original_row(rdram, ctx);
            return;
        }
        const Mem before(rdram, view_);
        original_row(rdram, ctx);
        ++rows_[routine];
        const std::string broken = found->second(before, Mem(rdram, view_), rdram);
        if (!broken.empty()) report("row 0x%08X at frame %d: %s", routine, frame_, broken.c_str());
    }

protected:
    void step(uint8_t* rdram, uint32_t) override {
        if (!shots_.registered || subject_seen_) return;
        subject_seen_ = subject(rdram) != 0;
    }

    void done(uint8_t* rdram, uint32_t) override {
        std::string ran;
        for (size_t i = 0; i < shots_.entries.size(); ++i) {
            const Entry& e = shots_.entries[i];
            if (ran_[i] < uint32_t(std::max<int16_t>(e.frames, 1))) {
                report("0x%08X ran %u frames, not %d", e.routine, ran_[i], std::max<int16_t>(e.frames, 1));
            }
        }
        if (endings_ == 0) report("the launch's sequence never ended");
        fields_done();
        if (shots_.registered && !subject_seen_) report("no object was registered for the view");
        std::string rows;
        for (const auto& [routine, n] : rows_) rows += text(" 0x%08X:%u", routine, n);
        note("shots: %zu entries, the sequence ended %u times; rows checked:%s; view record 0x%08X, followed 0x%08X",
             shots_.entries.size(), endings_, rows.empty() ? " none" : rows.c_str(), view_, load_u32(rdram, followed));
        (void)rdram;
    }

private:
    const Shots& shots_;
    const uint8_t sequence_;
    std::vector<uint32_t> ran_;
    std::map<uint32_t, uint32_t> rows_;
    uint32_t view_ = 0, endings_ = 0, ended_pass_ = 0;
    int16_t frame_ = 0;
    bool in_player_ = false, subject_seen_ = false;
};

void player_hook(uint8_t* rdram, velkor_context* ctx) { active->player(rdram, ctx); }
void row_hook(uint8_t* rdram, velkor_context* ctx) { active->row(rdram, ctx); }

template <size_t scene>
Image image() {
    const Shots& shots = scenes[scene];
    pelbo::Level level;
    level.data.push_back(touch::table());
    if (shots.talk) {
        // The object waits half a second before its routine runs: Pelbo stands first.
        touch::Touchable talker{0};
        talker.routine = talk_routine;
        pelbo::Extra e = touch::placed(talker, 2300, 1600);
        e.behaviour.insert(e.behaviour.end() - 4, uint32_t(object::wait) << 24 | 30);
        level.extra.push_back(e);
    } else {
        touch::Touchable launcher{held_by};
        launcher.state = 1;
        if (shots.registered) launcher.routine = register_subject;
        level.extra.push_back(touch::placed(launcher, 1962, 1300));
    }
    level.perspective_routine = perspective_routine;
    std::vector<uint32_t> entries;
    for (const Entry& e : shots.entries) entries.insert(entries.end(), {e.routine, uint32_t(uint16_t(e.frames)) << 16});
    const uint32_t at = shots.talk ? talk_entries_at : entries_at;
    if (at + 4 * entries.size() > entries_end) {
        std::fprintf(stderr, "shots scene: %zu entries do not fit before 0x%08X\n", shots.entries.size(), entries_end);
        std::abort();
    }
    level.data.push_back({at, entries});
    // The paths of the path shots (their points' speed bytes 10: a tenth of a segment a frame), and
    // the factor of func_80290C9C's focus drop (0x803373C0).
    const auto path = [&](uint32_t at, const int16_t (&points)[4][3]) {
        std::vector<uint32_t> words;
        for (const auto& p : points) words.insert(words.end(), {pair(0x000A, p[0]), pair(p[1], p[2])});
        words.insert(words.end(), {0xFF000000u, 0});
        level.data.push_back({at, words});
    };
    path(eye_path, eye_points), path(focus_path, focus_points);
    path(second_eye_path, eye_points), path(second_focus_path, focus_points);
    level.data.push_back({0x803373C0, {f32_bits(0.5f)}});
    // The shots' request slot starts free (-1), its byte beside it clear.
    level.data.push_back({request_slot, {0xFFFF0000u}});
    touch::warps_home(level, 2500, 2000);
    return pelbo::image(level);
}

template <size_t scene>
std::unique_ptr<SceneChecks> start(const std::filesystem::path&) {
    auto made = std::make_unique<ShotChecks>(scene);
    made->install();
    active = made.get();
    hook(fn::func_802994E8, player_hook, original_player);
    hook(fn::func_8029A2F8, row_hook, original_row);
    install_perspective(made.get());
    return made;
}

template <size_t... scene>
std::vector<SceneEntry> entries(std::index_sequence<scene...>) {
    static const std::string names[] = {"shots-" + std::to_string(scene + 1)...};
    return {SceneEntry{names[scene].c_str(), image<scene>, fn::func_8029D690, start<scene>, true}...};
}

// --- the area camera's modes ------------------------------------------------------------------

// The level's area camera starts in a mode of the level's data. Each frame the camera's update calls
// the mode's routine, which stores the yaw its placing routine returns in the view's +0x3A.
constexpr uint32_t next_yaw = 0x3A, view_yaw = 0x02, fixed_point = 0x8032DF6C;
struct Mode {
    uint8_t mode;
    fn::Id routine, placing;
    // The view preset the routine sets (0: none).
    uint8_t preset;
    // The region routine that puts the view into the mode (0: the area camera's node names it).
    uint32_t region = 0;
};
const Mode modes[] = {
    {3, fn::func_802839E4, fn::func_80283340, 0},  {9, fn::func_802851DC, fn::func_80283578, 0},
    {10, fn::func_80285F60, fn::func_80285ED8, 0}, {11, fn::func_80282C3C, fn::func_802826A0, 0},
    {12, fn::func_80282C7C, fn::func_80281904, 2, 0x8028E41C}, {13, fn::func_80282CE0, fn::func_80282280, 4, 0x8028EB88},
    {17, fn::func_802850AC, fn::func_80284D74, 0},
};
constexpr size_t mode_count = sizeof modes / sizeof modes[0];

class ModeChecks;
ModeChecks* mode_active = nullptr;
velkor_func_t* original_mode = nullptr;
velkor_func_t* original_placing = nullptr;
velkor_func_t* original_sound = nullptr;
// The sounds the follow mode's buttons ask for: C-down's first press (the close view) and its
// second (the view at its limit).
constexpr uint32_t close_view_sound = 0x70070081, limit_sound = 0x700E0081;

// Every call of the mode's routine: the view is in the mode, the placing routine runs in it and its
// yaw (the low half of its v0) is the view's next yaw after it; a preset the routine sets is the
// view's preset.
class ModeChecks : public CameraChecks {
public:
    explicit ModeChecks(size_t scene) : CameraChecks("modes", {}), mode_(modes[scene]) {}

    void routine(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t view = gpr(ctx, reg::a0);
        const uint8_t mode = load_u8(rdram, view);
        placed_ = false;
        in_routine_ = true;
        original_mode(rdram, ctx);
        in_routine_ = false;
        ++calls_;
        if (mode != mode_.mode) report("the routine of mode %u ran in mode %u", mode_.mode, mode);
        if (!placed_) return;
        ++placings_;
        const int16_t got = int16_t(load_u16(rdram, view + next_yaw));
        if (got != yaw_) report("mode %u left the next yaw %d, not its placing's %d", mode_.mode, got, yaw_);
        if (mode_.preset != 0 && load_u8(rdram, preset) != mode_.preset) {
            report("mode %u left the view preset %u, not %u", mode_.mode, load_u8(rdram, preset), mode_.preset);
        }
        if (mode_.mode == 13) {
            const int16_t y2 = int16_t(load_u16(rdram, view + view_yaw));
            const Vec3 offset = vec_at(rdram, 0x8033C7D0);
            if (y2 != got) report("mode 13 left the yaw %d beside the next yaw %d", y2, got);
            if (offset.x != 0 || offset.y != 0 || offset.z != 0) report("mode 13 left the reference offset %s", show(offset).c_str());
            const Vec3 fixed = vec_at(rdram, fixed_point);
            if (!same(fixed, {210, 420, 3109})) report("the fixed eye point is %s, not its region's (210 420 3109)", show(fixed).c_str());
        }
    }

    void placing(uint8_t* rdram, velkor_context* ctx) {
        original_placing(rdram, ctx);
        if (!in_routine_) return;
        placed_ = true;
        yaw_ = int16_t(gpr(ctx, reg::v0));
    }

    void sound(uint8_t* rdram, velkor_context* ctx) {
        sounds_.push_back(gpr(ctx, reg::a0));
        original_sound(rdram, ctx);
    }

protected:
    void done(uint8_t*, uint32_t passes) override {
        if (mode_.mode == 12) {
            for (uint32_t want : {close_view_sound, limit_sound}) {
                if (std::find(sounds_.begin(), sounds_.end(), want) == sounds_.end()) {
                    report("C-down in mode 12 never asked for the sound 0x%08X", want);
                }
            }
        }
        // The camera runs once a frame after the first object pass.
        if (calls_ + 10 < passes) report("the routine of mode %u ran %u times in %u passes", mode_.mode, calls_, passes);
        if (placings_ == 0) report("the routine of mode %u never placed the view", mode_.mode);
        fields_done();
        note("modes: mode %u's routine ran %u times, %u of them placing the view", mode_.mode, calls_, placings_);
    }

private:
    const Mode& mode_;
    uint32_t calls_ = 0, placings_ = 0;
    bool in_routine_ = false, placed_ = false;
    int16_t yaw_ = 0;
    std::vector<uint32_t> sounds_;
};

void mode_hook(uint8_t* rdram, velkor_context* ctx) { mode_active->routine(rdram, ctx); }
void placing_hook(uint8_t* rdram, velkor_context* ctx) { mode_active->placing(rdram, ctx); }
void sound_hook(uint8_t* rdram, velkor_context* ctx) { mode_active->sound(rdram, ctx); }

// Modes 12 and 13 come from region routines of the stage's view regions: the level's entry of the
// stage table names a table of the image's with one region round the whole level. Its routine
// func_8028E41C switches the view to mode 12 on the camera path at 0x8032E050, the image's own: two
// points of 24 bytes (the point, the focus and the position blends, whether a next point follows)
// from one end of the floor to the other; func_8028EB88 sets the fixed eye point, which switches the
// view to mode 13.
constexpr uint32_t region_tables = 0x8032ECB0, regions_at = 0x8032F4D4, path_at = 0x8032E050;
uint32_t halves(int16_t hi, int16_t lo) { return uint32_t(uint16_t(hi)) << 16 | uint16_t(lo); }
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

template <size_t scene>
Image mode_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    level.perspective_routine = perspective_routine;
    if (modes[scene].region != 0) {
        constexpr int16_t half = 20000;
        level.data.push_back({regions_at, {uint32_t(pelbo::area) << 24, modes[scene].region, halves(0, 0),
                                           halves(0, half), halves(half, half), halves(0, 0), 0, 0, 0, 0, 0, 0}});
        level.data.push_back({region_tables + 4 * uint32_t(pelbo::level_number), {regions_at}});
    } else {
        level.camera_mode = modes[scene].mode;
    }
    if (modes[scene].mode == 12) {
        level.data.push_back({path_at,
                              {0, bits(1000.0f), bits(400.0f), bits(-500.0f), bits(300.0f), bits(0.5f), halves(1, 0),
                               0, bits(3000.0f), bits(400.0f), bits(3500.0f), bits(300.0f), bits(0.5f), halves(0, 0)}});
    }
    return pelbo::image(level);
}

template <size_t scene>
std::unique_ptr<SceneChecks> mode_start(const std::filesystem::path&) {
    auto made = std::make_unique<ModeChecks>(scene);
    made->install();
    mode_active = made.get();
    hook(modes[scene].routine, mode_hook, original_mode);
    hook(modes[scene].placing, placing_hook, original_placing);
    hook(fn::func_8031EB00, sound_hook, original_sound);
    install_perspective(made.get());
    return made;
}

template <size_t... scene>
std::vector<SceneEntry> mode_entries(std::index_sequence<scene...>) {
    static const std::string names[] = {"camera-mode-" + std::to_string(modes[scene].mode)...};
    return {SceneEntry{names[scene].c_str(), mode_image<scene>, fn::func_8029D690, mode_start<scene>}...};
}

} // namespace

const std::vector<SceneEntry>& camera_scenes() {
    static const std::vector<SceneEntry> all = [] {
        std::vector<SceneEntry> v = entries(std::make_index_sequence<scene_count>());
        const std::vector<SceneEntry> m = mode_entries(std::make_index_sequence<mode_count>());
        v.insert(v.end(), m.begin(), m.end());
        return v;
    }();
    return all;
}

} // namespace gvda::boot::camera
