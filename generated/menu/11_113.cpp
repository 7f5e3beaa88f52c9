// Shape drawing and kind handlers of the scene system.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

constexpr uint32_t textured = g::data_801b9d94;          // 1 while a shape draws with an indexed texture
constexpr uint32_t texture_entry = 0x801A8284;           // the entry selected for that shape
constexpr uint32_t view = g::current_view_record;        // 0x801A8288
constexpr uint32_t recording = g::data_801b9f10;         // shape draws also start scenes
constexpr uint32_t light_group = g::current_top_group;   // 0x801B9D48
constexpr uint32_t current_light = 0x801B9E88;
constexpr uint32_t light_direction = 0x801B9E90;         // f32 x 3
constexpr uint32_t scene_position = 0x801B9EA0;          // f32 x 3
constexpr uint32_t light_slots = 0x801B9EB0;             // 12-byte directions
constexpr uint32_t draw_colour = 0x801A8278;             // f32 x 3
constexpr uint32_t frame_number = 0x801A8330;
constexpr uint32_t fade_from = 0x801A8294, fade_to = 0x801A82AC; // addresses of two vectors
constexpr uint32_t pointer_x = 0x801B9B80, pointer_y = 0x801B9B84;
constexpr uint32_t render_mode_pick = 27;

uint32_t bits(float v) { return f32_to_bits(v); }

void meter_start(uint8_t* rdram, velkor_context* ctx, uint32_t name) { call_with(rdram, ctx, fn::func_8018CF70, {name}); }
void meter_stop(uint8_t* rdram, velkor_context* ctx, uint32_t name) { call_with(rdram, ctx, fn::func_8018D02C, {name}); }
void count_draw(uint8_t* rdram) { sw(rdram, g::count_shape_draws, lw(rdram, g::count_shape_draws) + 1); }

// The shape draw with flags 16: the matrix [sp+60] and the texture index [sp+56] only.
void draw_with_matrix(uint8_t* rdram, velkor_context* ctx, uint32_t shape, uint32_t matrix, uint32_t index) {
    call_with_stack(rdram, ctx, fn::func_801785DC, {shape, 16, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, index, matrix});
}

// The short shape draw: flag 2 with the scale (a2, a3, [sp+16]) and the position [sp+20..28].
void draw_at(uint8_t* rdram, velkor_context* ctx, uint32_t shape, float scale, uint32_t position) {
    call_with_stack(rdram, ctx, fn::func_8017894C, {shape, 2, bits(scale), bits(scale)},
                    {bits(scale), lw(rdram, position), lw(rdram, position + 4), lw(rdram, position + 8)});
}

// The colour of index a0, then `draw` of the rectangle (a1, a2)-(a3, stack word) as
// f12, f14, a2, a3.
void coloured_rectangle(uint8_t* rdram, velkor_context* ctx, fn::Id draw) {
    const uint32_t x0 = gpr(ctx, reg::a1), y0 = gpr(ctx, reg::a2), x1 = gpr(ctx, reg::a3);
    const uint32_t y1 = stack_arg(rdram, ctx, 0);
    call_with(rdram, ctx, fn::func_8019E438, {call_with(rdram, ctx, fn::func_80178ED8, {gpr(ctx, reg::a0)})});
    set_fpr_bits(ctx, 12, x0);
    set_fpr_bits(ctx, 14, y0);
    set_gpr(ctx, reg::a2, x1);
    set_gpr(ctx, reg::a3, y1);
    callee_slots[draw](rdram, ctx);
}

// The frame or count a marker shape is drawn with, at its +0x50; an object without a
// shape has no field to take it.
void set_shape_frame(uint8_t* rdram, uint32_t shape, uint32_t frame) {
    if (shape != 0) {
        sw(rdram, shape + 0x50, frame);
    }
}

float dot(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) {
    call_with(rdram, ctx, fn::func_80194EF8, {a, b});
    return get_f32(ctx, 0);
}

} // namespace

// Draws shape a0 with the transforms that the flags a1 select (stack words sp+16..sp+60).
GVDA_FUNC(func_801785DC) {
    const uint32_t shape = gpr(ctx, reg::a0);
    const uint32_t flags = gpr(ctx, reg::a1);
    const uint32_t a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    auto word = [&](uint32_t offset) { return stack_arg(rdram, ctx, static_cast<int>((offset - 16) / 4)); };
    const uint32_t scale_z = word(16);
    const uint32_t tx = word(20), ty = word(24), tz = word(28);
    const uint32_t sx = word(32), sy = word(36), sz = word(40);
    const float rx = bits_to_f32(word(44)), ry = bits_to_f32(word(48)), rz = bits_to_f32(word(52));
    const uint32_t index = word(56), matrix = word(60);

    meter_start(rdram, ctx, 0x801B5610);
    count_draw(rdram);
    if (shape == 0) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t p = frame.slot(0x18);
    Vec3 at{0.0f, 0.0f, 0.0f};
    if ((flags & 0x2) != 0) {
        set_fpr_bits(ctx, 12, tx);
        set_fpr_bits(ctx, 14, ty);
        set_gpr(ctx, reg::a2, tz);
        GVDA_CALL(func_8019F2DC);
        at.x += bits_to_f32(tx);
        at.y += bits_to_f32(ty);
        at.z += bits_to_f32(tz);
    }
    if ((flags & 0x10) != 0 && matrix != 0) {
        call_with(rdram, ctx, fn::func_8019F054, {matrix});
        at.x += lwc1(rdram, matrix + 0x30);
        at.y += lwc1(rdram, matrix + 0x34);
        at.z += lwc1(rdram, matrix + 0x38);
    }
    if ((flags & 0x8) != 0) {
        const struct {
            float angle;
            uint32_t axis;
        } turns[] = {{ry, 'y'}, {rx, 'x'}, {rz, 'z'}};
        for (const auto& t : turns) {
            if (t.angle != 0.0f) {
                set_f32(ctx, 12, t.angle);
                set_gpr(ctx, reg::a1, t.axis);
                GVDA_CALL(func_8019F404);
            }
        }
    }
    if (index != 0) {
        sw(rdram, textured, 1);
        const uint32_t entry = call_with(rdram, ctx, fn::func_80178ED8, {index});
        sw(rdram, texture_entry, entry);
        if (entry == 0) {
            call_with(rdram, ctx, fn::func_8018D1F8, {0x801B561C});
            return;
        }
        call_with(rdram, ctx, fn::func_801A09AC, {0xFFFFFFFF, entry, 64});
    } else {
        sw(rdram, textured, 0);
        sw(rdram, texture_entry, 0);
    }
    if (lw(rdram, recording) != 0 && lw(rdram, shape + 0x2C) != 0) {
        if (matrix != 0) {
            copy_words(rdram, matrix + 0x30, p, 3);
        } else {
            store_vec3(rdram, p, {0.0f, 0.0f, 0.0f});
        }
        call_with(rdram, ctx, fn::func_8017AED8, {shape, p});
    }
    if ((flags & 0x4) != 0) {
        set_fpr_bits(ctx, 12, sx);
        set_fpr_bits(ctx, 14, sy);
        set_gpr(ctx, reg::a2, sz);
        GVDA_CALL(func_8019F224);
    }
    if ((flags & 0x1) != 0) {
        set_fpr_bits(ctx, 12, a2);
        set_fpr_bits(ctx, 14, a3);
        set_gpr(ctx, reg::a2, scale_z);
        GVDA_CALL(func_8019F398);
    }
    call_with(rdram, ctx, fn::func_8017A358, {shape});
    sw(rdram, textured, 0);
    meter_stop(rdram, ctx, 0x801B5638);
}

// The short shape draw: flag 2 translates to the point [sp+20..28] in the current view.
GVDA_FUNC(func_8017894C) {
    const uint32_t shape = gpr(ctx, reg::a0);
    const uint32_t flags = gpr(ctx, reg::a1);
    const uint32_t x = stack_arg(rdram, ctx, 1), y = stack_arg(rdram, ctx, 2), z = stack_arg(rdram, ctx, 3);
    meter_start(rdram, ctx, 0x801B5644);
    count_draw(rdram);
    if (shape != 0) {
        if ((flags & 0x2) != 0) {
            StackFrame frame(ctx, 0x28);
            const uint32_t p = frame.slot(0x18);
            sw(rdram, p, x);
            sw(rdram, p + 4, y);
            sw(rdram, p + 8, z);
            const uint32_t v = lw(rdram, view);
            if (v != 0) {
                call_with(rdram, ctx, fn::func_80196570, {p, v + 0xE8});
            }
            const Vec3 q = load_vec3(rdram, p);
            call_xyz(rdram, ctx, fn::func_8019F2DC, q.x, q.y, q.z);
        }
        call_with(rdram, ctx, fn::func_8017A358, {shape});
    }
    meter_stop(rdram, ctx, 0x801B5650);
}

// Emits shape a0: its display list of the current level, or its parts as one batch.
GVDA_FUNC(func_8017A358) {
    const uint32_t shape = gpr(ctx, reg::a0);
    sw(rdram, g::data_801b9e78, 0);
    sw(rdram, g::material_value_applied_last, 0);
    call_with(rdram, ctx, fn::func_801A24B4, {0});
    sw(rdram, g::data_801a8290, lw(rdram, shape + 0x44) & 1);
    set_f32(ctx, 12, lwc1(rdram, shape + 0x58));
    GVDA_CALL(func_801A03F8);
    const uint32_t list = lw(rdram, shape + 0x48 + 4 * lw(rdram, g::display_list_buffer_index));
    if (list != 0) {
        call_with(rdram, ctx, fn::func_8019BE4C, {list, lw(rdram, shape + 0x50)});
    } else if (lw(rdram, shape + 0x1C) != 0) {
        GVDA_CALL(func_801A0178);
        call_with(rdram, ctx, fn::func_8017A900, {lw(rdram, shape + 0x1C)});
        GVDA_CALL(func_801A01B0);
    }
}

// v0 = the texture entry of index a0, or 0.
GVDA_FUNC(func_80178ED8) {
    uint32_t entry;
    switch (gpr_s(ctx, reg::a0)) {
    case 1:
        entry = 0x801A8200;
        break;
    case 2:
        entry = 0x801A820C;
        break;
    case 3:
        entry = 0x801A8218;
        break;
    case 4:
        entry = 0x801A8224;
        break;
    case 5:
        entry = 0x801A8254;
        break;
    case 6:
        entry = 0x801A8260;
        break;
    case 7:
        entry = 0x801A8230;
        break;
    case 8:
        entry = 0x801A826C;
        break;
    case 9:
        entry = 0x801A823C;
        break;
    case -1:
        entry = 0x801A8278;
        break;
    case 0:
    case 10:
        entry = 0x801A8248;
        break;
    default:
        entry = 0;
        break;
    }
    set_gpr(ctx, reg::v0, entry);
}

// Fills the rectangle (a1, a2)-(a3, stack word) in the colour of index a0.
GVDA_FUNC(func_80179368) { coloured_rectangle(rdram, ctx, fn::func_8019D4A0); }

// Frames the rectangle (a1, a2)-(a3, stack word) in the colour of index a0.
GVDA_FUNC(func_801793CC) { coloured_rectangle(rdram, ctx, fn::func_8019D848); }

// Kind 0x2000: a screen rectangle, framed while its flag 0x0010 is set.
GVDA_FUNC(func_801798AC) {
    const uint32_t o = gpr(ctx, reg::a0);
    const float x = lwc1(rdram, o + 0x14), y = lwc1(rdram, o + 0x18);
    const float right = x + lwc1(rdram, o + 0x40) * lwc1(rdram, o + 0x28);
    const float bottom = y + lwc1(rdram, o + 0x44);
    const uint32_t index = lw(rdram, o + 0x5C);
    call_with_stack(rdram, ctx, fn::func_80179368, {index, bits(x), bits(y), bits(right)}, {bits(bottom)});
    const uint16_t flags = lhu(rdram, o + 0x12);
    if ((flags & 0x0010) != 0) {
        call_with_stack(rdram, ctx, fn::func_801793CC, {8, bits(x), bits(y), bits(right)}, {bits(bottom)});
    }
    sh(rdram, o + 0x12, static_cast<uint16_t>(lhu(rdram, o + 0x12) & ~0x0010));
}

// Kind 1: runs the handlers of the group's members.
GVDA_FUNC(func_8017A900) {
    const uint32_t group = gpr(ctx, reg::a0);
    if (group == 0) {
        call_with(rdram, ctx, fn::func_8018D1F8, {0x801B5748});
        return;
    }
    walk(rdram, ctx, 0xFFFFFF, 0x8017A9E0, group);
}

// Kind 2: nothing to draw.
GVDA_FUNC(func_8017A690) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// The empty handler of the kinds with nothing to draw.
GVDA_FUNC(func_8017A344) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Kind 4: draws its shape with its matrix +0x128.
GVDA_FUNC(func_8017A7E4) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t shape = lw(rdram, o + 0x20);
    if (shape == 0) {
        return;
    }
    const uint32_t index = (lhu(rdram, o + 0x12) & 0x0010) != 0 ? 8 : lw(rdram, o + 0x1C8);
    draw_with_matrix(rdram, ctx, shape, o + 0x128, index);
}

// Kind 0x20: draws its shape with its matrix +0x168, then runs its group.
GVDA_FUNC(func_80179768) {
    const uint32_t o = gpr(ctx, reg::a0);
    if (lw_s(rdram, g::render_mode) == static_cast<int32_t>(render_mode_pick)) {
        return;
    }
    const uint32_t shape = lw(rdram, o + 0x1A8);
    if (shape != 0) {
        const uint32_t index = (lhu(rdram, o + 0x12) & 0x0010) != 0 ? 8 : lw(rdram, o + 0x40);
        draw_with_matrix(rdram, ctx, shape, o + 0x168, index);
    }
    const uint32_t group = lw(rdram, o + 0x1C8);
    if (group != 0) {
        call_with(rdram, ctx, fn::func_8017A900, {group});
    }
}

// Kind 8: a point whose colour fades between two vectors with its count +0x5C.
GVDA_FUNC(func_8017A44C) {
    const uint32_t o = gpr(ctx, reg::a0);
    const int32_t n = lw_s(rdram, o + 0x5C);
    if (n < 1) {
        store_vec3(rdram, draw_colour, {0.0f, 0.0f, 0.0f});
    } else {
        const float s = static_cast<float>(static_cast<double>(n) / 10.0);
        const Vec3 a = load_vec3(rdram, lw(rdram, fade_from));
        const Vec3 b = load_vec3(rdram, lw(rdram, fade_to));
        store_vec3(rdram, draw_colour, {b.x + s * (a.x - b.x), b.y + s * (a.y - b.y), b.z + s * (a.z - b.z)});
    }
    if (n > 0) {
        const uint32_t shape = lw(rdram, o + 0x1C);
        set_shape_frame(rdram, shape, static_cast<uint32_t>(n));
        draw_at(rdram, ctx, shape, 1.0f, o + 0x20);
    }
    if (lw_s(rdram, o + 0x60) == 3 && lw(rdram, o + 0x6C) != 0) {
        call_with(rdram, ctx, fn::func_8017A900, {lw(rdram, o + 0x6C)});
    }
}

// Kind 0x80000: a light, drawn as its marker shape.
GVDA_FUNC(func_80178A40) {
    const uint32_t o = gpr(ctx, reg::a0);
    if (lw_s(rdram, g::render_mode) == static_cast<int32_t>(render_mode_pick)) {
        return;
    }
    copy_words(rdram, o + 0x5C, draw_colour, 3);
    float scale;
    uint32_t shape;
    if ((lw(rdram, o + 0x2C) & 0x2) != 0) {
        StackFrame frame(ctx, 0x60);
        const uint32_t m = frame.slot(0x18), d = frame.slot(0x58 - 12);
        call_with(rdram, ctx, fn::func_801963C0, {m});
        const Vec3 dir = load_vec3(rdram, o + 0x80);
        store_vec3(rdram, d, {-dir.x, -dir.y, -dir.z});
        call_with(rdram, ctx, fn::func_80194498, {m, d, 0});
        scale = static_cast<float>(static_cast<double>(lwc1(rdram, o + 0x38)) / ldc1(rdram, 0x801B58B8));
        shape = lw(rdram, 0x801A8474);
    } else {
        scale = 1.0f;
        shape = lw(rdram, o + 0x9C);
        uint32_t frame_count = lw(rdram, frame_number) + 1;
        if (static_cast<int32_t>(frame_count) > 16) {
            frame_count = 1;
        }
        sw(rdram, frame_number, frame_count);
        set_shape_frame(rdram, shape, frame_count);
    }
    draw_at(rdram, ctx, shape, scale, o + 0x74);
}

// Kind 0x800: a lit surface; a mode-16 surface under a current light gets its direction.
GVDA_FUNC(func_80178C5C) {
    const uint32_t o = gpr(ctx, reg::a0);
    uint32_t mode = lw(rdram, o + 0x28);
    if (mode == 16) {
        const uint32_t light = lw(rdram, current_light);
        if (light != 0 && lwc1(rdram, light + 0x30) > 0.0f) {
            const uint32_t v = lw(rdram, view);
            if (v == 0) {
                fatal(rdram, ctx, 0x801B565C);
                return;
            }
            call_with_stack(rdram, ctx, fn::func_801A05B8, {lw(rdram, o + 0x5C), v, light + 0x74, scene_position},
                            {light_direction, light + 0x5C});
        } else {
            mode = 4;
        }
    }
    if (lw(rdram, textured) != 0) {
        call_with(rdram, ctx, fn::func_801A09AC, {lw(rdram, o + 0x5C), lw(rdram, texture_entry), 64});
    } else {
        call_with(rdram, ctx, fn::func_801A09AC, {lw(rdram, o + 0x5C), o + 0x3C, mode});
    }
}

// Kind 0x8000: a text label, with the value of its value record when it has one.
GVDA_FUNC(func_80179490) {
    const uint32_t o = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 336);
    const uint32_t p = frame.slot(0x18);
    const uint32_t value = frame.slot(0x28); // two words
    const uint32_t text = frame.slot(0x30);  // 256 bytes
    const uint32_t record = lw(rdram, o + 0x28);
    store_vec3(rdram, p, {0.0f, 0.0f, 0.0f});
    if (record != 0 && lw(rdram, record + 0x20) == 0x40000) {
        call_with(rdram, ctx, fn::func_80186C84, {lw(rdram, record + 0x14)});
        call_with(rdram, ctx, fn::func_80188B7C, {p});
    }
    const uint32_t type = record != 0 ? lw(rdram, record + 0x1C) : 0;
    if (record != 0 && (type == 1 || type == 2)) {
        call_with(rdram, ctx, fn::func_8018B830, {value, type, lw(rdram, record + 0x14), lw(rdram, record + 0x18)});
        const uint32_t convert = lw(rdram, o + 0x2C);
        if (convert != 0) {
            set_gpr(ctx, reg::a0, value);
            set_gpr(ctx, reg::a1, lw(rdram, value));
            set_gpr(ctx, reg::a2, lw(rdram, value + 4));
            call_indirect(rdram, ctx, convert);
        }
        if (type == 1) {
            call_with(rdram, ctx, fn::func_803224F0, {text, lw(rdram, o + 0x20), lw(rdram, value)});
        } else {
            const double d = static_cast<double>(lwc1(rdram, value));
            uint64_t b;
            std::memcpy(&b, &d, sizeof(b));
            call_with(rdram, ctx, fn::func_803224F0,
                      {text, lw(rdram, o + 0x20), static_cast<uint32_t>(b >> 32), static_cast<uint32_t>(b)});
        }
    } else {
        uint32_t source = lw(rdram, o + 0x20);
        if (source == 0) {
            source = record != 0 ? 0x801B56B0 : 0x801B56B8;
        }
        call_with(rdram, ctx, fn::func_8018DDD8, {text, source});
    }
    const Vec3 at = load_vec3(rdram, p);
    call_xyz(rdram, ctx, fn::func_801A4578, at.x + lwc1(rdram, o + 0x14), at.y + lwc1(rdram, o + 0x18),
             at.z + lwc1(rdram, o + 0x1C));
    call_with(rdram, ctx, fn::func_801A4A04, {lw(rdram, o + 0x30)});
    call_with(rdram, ctx, fn::func_801A4A18, {text});
}

// Kind 0x200: a camera; outputs its eye and target when they lie apart in x or z.
GVDA_FUNC(func_801799AC) {
    const uint32_t o = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x48);
    const uint32_t t = frame.slot(0x30);
    const uint32_t target = lw(rdram, o + 0x30);
    Vec3 at = load_vec3(rdram, o + 0x34);
    if (target != 0) {
        call_with(rdram, ctx, fn::func_80186C84, {target});
        call_with(rdram, ctx, fn::func_80188B7C, {t});
        const Vec3 p = load_vec3(rdram, t);
        at = {p.x + at.x, p.y + at.y, p.z + at.z};
    }
    const float x = lwc1(rdram, o + 0x14), z = lwc1(rdram, o + 0x1C);
    if (std::fabs(x - at.x) + std::fabs(z - at.z) != 0.0f) {
        sw(rdram, frame.outgoing_arg(0), bits(at.x));
        sw(rdram, frame.outgoing_arg(1), bits(at.y));
        sw(rdram, frame.outgoing_arg(2), bits(at.z));
        sw(rdram, frame.outgoing_arg(3), lw(rdram, o + 0xA4));
        call_with(rdram, ctx, fn::func_8019F458, {o, lw(rdram, o + 0x14), lw(rdram, o + 0x18), lw(rdram, o + 0x1C)});
    } else {
        call_with(rdram, ctx, fn::func_8019B53C, {0x801B56CC});
    }
}

// Sets the draw mode: ambient 0.5 and back-face culling on.
GVDA_FUNC(func_80178280) {
    call_with(rdram, ctx, fn::func_801A047C, {2});
    call_with(rdram, ctx, fn::func_801A3788, {12, bits(0.5f), bits(0.5f), bits(0.5f)});
    call_with(rdram, ctx, fn::func_801A3788, {16, bits(1.0f), bits(0.0f), bits(0.0f)});
}

// Projects the first light onto the plane of each member of the group +0x30 of a0.
GVDA_FUNC(func_8017831C) {
    const uint32_t record = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const uint32_t v = frame.slot(0x18);
    for_each_member(rdram, lw(rdram, record + 0x30), [&](uint32_t m) {
        const uint32_t light = member_at(rdram, lw(rdram, light_group), 0);
        copy_words(rdram, light + 0x74, v, 3);
        const uint32_t normal = lw(rdram, m + 0x34) + 0x24;
        const uint32_t target = lw(rdram, m + 0x30);
        const float d = dot(rdram, ctx, normal, target + 0x20);
        const float e = dot(rdram, ctx, normal, v);
        const Vec3 n = load_vec3(rdram, normal);
        const Vec3 p = load_vec3(rdram, v);
        const float off = e - d;
        store_vec3(rdram, target + 0x20, {p.x - n.x * off, p.y - n.y * off, p.z - n.z * off});
        float distance = std::fabs(off);
        if (distance > 600.0f) {
            distance = 600.0f;
        }
        const float k = static_cast<float>(1.0 - static_cast<double>(distance) / ldc1(rdram, 0x801B58B0));
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, target + 0x2C + i, k * lwc1(rdram, light + 0x5C + i));
        }
    });
}

// Kind 0x800: its light list +0x5C is made on first use.
GVDA_FUNC(func_80178D90) {
    const uint32_t o = gpr(ctx, reg::a0);
    if (lw(rdram, o + 0x5C) == 0) {
        sw(rdram, o + 0x5C, call_with(rdram, ctx, fn::func_801A0494, {lw(rdram, o + 0x28)}));
    }
}

// One triangle from the corners (f12, f14) and (a2, a3).
GVDA_FUNC(func_8017900C) {
    const float x0 = get_f32(ctx, 12), y0 = get_f32(ctx, 14);
    const float x1 = bits_to_f32(gpr(ctx, reg::a2)), y1 = bits_to_f32(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x40);
    const uint32_t points = frame.slot(0x18);
    store_vec3(rdram, points, {x0, y0, 0.0f});
    store_vec3(rdram, points + 12, {x1, y0, 0.0f});
    store_vec3(rdram, points + 24, {x1, y1, 0.0f});
    call_with(rdram, ctx, fn::func_801A0094, {points});
}

// Labels object a0 at its position.
GVDA_FUNC(func_80179430) {
    const uint32_t o = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x78);
    const uint32_t label = frame.slot(0x18), p = frame.slot(0x68);
    call_with(rdram, ctx, fn::func_8017D838, {label, o});
    call_with(rdram, ctx, fn::func_80186C84, {o});
    call_with(rdram, ctx, fn::func_80188B7C, {p});
    const Vec3 at = load_vec3(rdram, p);
    call_xyz(rdram, ctx, fn::func_801A4578, at.x, at.y, at.z);
    call_with(rdram, ctx, fn::func_801A4A18, {label});
}

// Clears the picked mark 0x0001 of a0, below a body through its group first.
GVDA_FUNC(func_80179C0C) {
    const uint32_t o = gpr(ctx, reg::a0);
    if (kind_of(rdram, o) == 0x20 && lw(rdram, o + 0x1C8) != 0) {
        call_with(rdram, ctx, fn::func_80179CA4, {lw(rdram, o + 0x1C8)});
    }
    sh(rdram, o + 0x12, static_cast<uint16_t>(lhu(rdram, o + 0x12) & ~0x0001));
}

// func_80179C0C on the members of group a0 of kinds 0xA226.
GVDA_FUNC(func_80179CA4) { walk(rdram, ctx, 0xA226, 0x80179C0C, gpr(ctx, reg::a0)); }

// Projects the point a0 by view a1 onto the screen record a2, in place.
GVDA_FUNC(func_80179CDC) {
    const uint32_t point = gpr(ctx, reg::a0), v = gpr(ctx, reg::a1), screen = gpr(ctx, reg::a2);
    call_with(rdram, ctx, fn::func_80196570, {point, v + 0xE8});
    const float z = lwc1(rdram, point + 8);
    if (z <= -256.0f) {
        const float sx = static_cast<float>(256.0 / static_cast<double>(-z));
        const float sy = static_cast<float>(256.0 / static_cast<double>(z));
        float x = lwc1(rdram, point) * sx;
        float y = lwc1(rdram, point + 4) * sy;
        x += lwc1(rdram, screen + 0x54) * 0.5f;
        y += lwc1(rdram, screen + 0x58) * 0.5f;
        swc1(rdram, point, x);
        swc1(rdram, point + 4, y);
    }
}

// Reports object a0 to the hit list when the pointer lies within 20 of its projection.
GVDA_FUNC(func_80179E08) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t v = lw(rdram, view);
    if (v == 0 || (lhu(rdram, o + 0x12) & 0x0008) == 0) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t p = frame.slot(0x18);
    call_with(rdram, ctx, fn::func_80186C84, {o});
    const uint32_t matrix = call_with(rdram, ctx, fn::func_8018B2E8, {});
    copy_words(rdram, matrix + 0x30, p, 3);
    call_with(rdram, ctx, fn::func_80179CDC, {p, lw(rdram, view), lw(rdram, g::view_being_rendered)});
    const float x = lwc1(rdram, p), y = lwc1(rdram, p + 4);
    const float px = static_cast<float>(lw_s(rdram, pointer_x)), py = static_cast<float>(lw_s(rdram, pointer_y));
    if (std::fabs(px - x) < 20.0f && std::fabs(py - y) < 20.0f) {
        call_with(rdram, ctx, fn::func_801A5B44, {2});
        call_with(rdram, ctx, fn::func_801A5B44, {kind_of(rdram, o)});
        call_with(rdram, ctx, fn::func_801A5B44, {static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, o + 0x10)))});
        swc1(rdram, g::data_801b9f18, x);
        swc1(rdram, g::data_801b9f1c, y);
    }
}

// Kind 0x80000 set-up: selects its light slot and switches lighting on.
GVDA_FUNC(func_8017AA5C) {
    const uint32_t o = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_801A0464, {lw(rdram, o + 0x1C)});
    call_with(rdram, ctx, fn::func_801A3788, {11, bits(2.0f), 0, 0});
    const uint32_t flags = lw(rdram, o + 0x2C);
    if ((flags & 0x10) != 0) {
        count_draw(rdram);
        sw(rdram, o + 0x2C, flags & ~0x10u);
    }
}

// Sets the light slot of light a0 for the scene position.
GVDA_FUNC(func_8017AAF0) {
    const uint32_t light = gpr(ctx, reg::a0);
    const float intensity = lwc1(rdram, light + 0x30);
    for (uint32_t i = 0; i < 12; i += 4) {
        swc1(rdram, light + 0x5C + i, lwc1(rdram, light + 0x50 + i) * intensity);
    }
    const uint32_t slot = lw(rdram, light + 0x1C);
    const uint32_t direction = light_slots + 12 * slot;
    const Vec3 at = load_vec3(rdram, light + 0x74);
    const Vec3 scene = load_vec3(rdram, scene_position);
    store_vec3(rdram, direction, {at.x - scene.x, at.y - scene.y, at.z - scene.z});
    call_with(rdram, ctx, fn::func_80194D34, {direction});
    const uint32_t flags = lw(rdram, light + 0x2C);
    if ((flags & 0x20) != 0) {
        copy_words(rdram, direction, light_direction, 3);
        sw(rdram, current_light, light);
    }
    float level = lwc1(rdram, light + 0x30);
    if ((flags & 0x2) != 0) {
        const float c = dot(rdram, ctx, direction, light + 0x80);
        double cone = (static_cast<double>(c) - static_cast<double>(lwc1(rdram, light + 0x38))) * ldc1(rdram, 0x801B5908);
        if (cone < 0.0) {
            cone = 0.0;
        } else if (cone > 1.0) {
            cone = 1.0;
        }
        level = level * static_cast<float>(cone);
    }
    call_with(rdram, ctx, fn::func_801A0464, {slot});
    call_with(rdram, ctx, fn::func_801A3788,
              {13, bits(level * lwc1(rdram, light + 0x50)), bits(level * lwc1(rdram, light + 0x54)),
               bits(level * lwc1(rdram, light + 0x58))});
    const Vec3 d = load_vec3(rdram, direction);
    call_with(rdram, ctx, fn::func_801A3788, {15, bits(d.x), bits(d.y), bits(d.z)});
    call_with(rdram, ctx, fn::func_801A3788, {11, bits(2.0f), 0, 0});
}

// Starts the scene of shape a0 at position a1: its lights and its lit surfaces.
GVDA_FUNC(func_8017AED8) {
    const uint32_t shape = gpr(ctx, reg::a0), position = gpr(ctx, reg::a1);
    meter_start(rdram, ctx, 0x801B5778);
    GVDA_CALL(func_8019E9B4);
    copy_words(rdram, position, scene_position, 3);
    sw(rdram, current_light, 0);
    walk(rdram, ctx, 0x80000, 0x8017AAF0, lw(rdram, light_group));
    walk(rdram, ctx, 0x800, 0x8017A9E0, lw(rdram, shape + 0x2C));
    GVDA_CALL(func_8019E9D4);
    meter_stop(rdram, ctx, 0x801B5788);
}

// Gives the lit surfaces of shape a0 their light lists.
GVDA_FUNC(func_8017AFC8) {
    const uint32_t shape = gpr(ctx, reg::a0);
    const uint32_t surfaces = lw(rdram, shape + 0x2C);
    if (surfaces != 0) {
        walk(rdram, ctx, 0x800, 0x80178D90, surfaces);
    }
}

// Draws shape a0 into a display-list record of its own; v0 = the record, -1 for none.
GVDA_FUNC(func_8017B088) {
    const uint32_t shape = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8017AFC8, {shape});
    const uint32_t record = call_with(rdram, ctx, fn::func_8019E9F4, {7});
    if (record == 0) {
        set_gpr(ctx, reg::v0, 0xFFFFFFFF);
        return;
    }
    GVDA_CALL(func_80178280);
    sw(rdram, textured, 0);
    if (lw(rdram, shape + 0x3C) == 0) {
        call_with(rdram, ctx, fn::func_8017A358, {shape});
    }
    GVDA_CALL(func_8019EBAC);
    sw(rdram, shape + 0x48, record);
    sw(rdram, shape + 0x4C, record);
    set_gpr(ctx, reg::v0, record);
}

// func_8017B088 on every kind-0x10 shape under group a0.
GVDA_FUNC(func_8017B168) { walk(rdram, ctx, 0x10, 0x8017B088, gpr(ctx, reg::a0)); }

// Gives each face of group a0 the first material of group a1 with its material word.
GVDA_FUNC(func_8017B1A4) {
    const uint32_t faces = gpr(ctx, reg::a0), materials = gpr(ctx, reg::a1);
    for_each_member(rdram, faces, [&](uint32_t face) {
        const uint32_t wanted = lw(rdram, face + 0x44);
        BoundedWalk walk(entry_bound, "group entry list");
        uint32_t e = records::menu_group::first_entry::load(rdram, materials);
        while (e != 0 && walk.next()) {
            const uint32_t m = records::menu_group_entry::member_object::load(rdram, e);
            if (lw(rdram, m + 0x1C) == wanted) {
                sw(rdram, face + 0x48, m);
                break;
            }
            e = records::menu_group_entry::next_entry::load(rdram, e);
        }
    });
}

// Passes each member of group a0 to the empty routine.
GVDA_FUNC(func_8017B01C) {
    for_each_member(rdram, gpr(ctx, reg::a0), [&](uint32_t m) { call_with(rdram, ctx, fn::func_8017C010, {m}); });
}

// Resolves the members of group a0 against group a1, then those of a1 against a0.
GVDA_FUNC(func_8017B538) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    trace_push(rdram, ctx, 0x801B5834);
    for_each_member(rdram, a, [&](uint32_t m) { call_with(rdram, ctx, fn::func_8017B3DC, {m, b}); });
    for_each_member(rdram, b, [&](uint32_t m) { call_with(rdram, ctx, fn::func_8017B258, {m, a}); });
    trace_pop(rdram, ctx);
}

// A pickable object loses its marks 0x0004 and 0x0010.
GVDA_FUNC(func_8017B608) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint16_t flags = lhu(rdram, o + 0x12);
    if ((flags & 0x0008) != 0) {
        sh(rdram, o + 0x12, static_cast<uint16_t>(flags & ~0x0014));
    }
}

// Keeps the nearest pickable object of the serial being matched.
GVDA_FUNC(func_8017B654) {
    const uint32_t o = gpr(ctx, reg::a0);
    if ((lhu(rdram, o + 0x12) & 0x0008) == 0 ||
        static_cast<int32_t>(lh(rdram, o + 0x10)) != lw_s(rdram, g::identifier_being_matched_during)) {
        return;
    }
    const uint32_t camera = lw(rdram, view);
    float distance = 0.0f;
    if (camera != 0) {
        call_with(rdram, ctx, fn::func_8018B6BC, {o, camera});
        distance = get_f32(ctx, 0);
    }
    if (distance < lwc1(rdram, g::best_value_hit_evaluation)) {
        swc1(rdram, g::best_value_hit_evaluation, distance);
        sw(rdram, g::object_chosen_hit_evaluation, o);
    }
}

// Sets the current view a0; v0 = the previous one.
GVDA_FUNC(func_8017B730) {
    const uint32_t previous = lw(rdram, view);
    sw(rdram, view, gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, previous);
}

// Does nothing.
GVDA_FUNC(func_8017BDD4) {}
