// Current-object operations and value bindings: positions, attachments, children, distances.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;

namespace {

constexpr uint32_t offset_vector = 0x801BA300; // f32 x, y, z
constexpr uint32_t binding_target = records::global::data_801ba31c;
constexpr uint32_t label_buffer = records::global::data_801ba200;

void copy3(uint8_t* rdram, uint32_t from, uint32_t to) { copy_words(rdram, from, to, 3); }

// The midpoint of the triples at `a` and `b`: the sums in single, halved in double.
void midpoint(uint8_t* rdram, uint32_t a, uint32_t b, uint32_t to) {
    for (uint32_t i = 0; i < 12; i += 4) {
        const float sum = lwc1(rdram, a + i) + lwc1(rdram, b + i);
        swc1(rdram, to + i, static_cast<float>(static_cast<double>(sum) * 0.5));
    }
}

// The object of the name table entry of `name`; a name not found is reported with `message`.
uint32_t named_object(uint8_t* rdram, velkor_context* ctx, uint32_t name, uint32_t message) {
    const uint32_t e = call_with(rdram, ctx, fn::func_80184510, {name});
    if (e == 0) {
        fatal(rdram, ctx, message, name);
        return 0;
    }
    return lw(rdram, e + 0x08);
}

// The group in the word at `at`, made empty on first use.
uint32_t group_in(uint8_t* rdram, velkor_context* ctx, uint32_t at) {
    uint32_t g = lw(rdram, at);
    if (g == 0) {
        g = call_with(rdram, ctx, fn::func_8017DA04, {0});
        sw(rdram, at, g);
    }
    return g;
}

// The position of `object` (made current) into the triple at `to`.
void position_of(uint8_t* rdram, velkor_context* ctx, uint32_t object, uint32_t to) {
    call_with(rdram, ctx, fn::func_80186C84, {object});
    call_with(rdram, ctx, fn::func_80188B7C, {to});
}

// The word at base + offset into `to` for types 1 and 2; another type is reported.
void copy_value(uint8_t* rdram, velkor_context* ctx, uint32_t message, uint32_t text) {
    const uint32_t to = gpr(ctx, reg::a0);
    const uint32_t type = gpr(ctx, reg::a1);
    const uint32_t base = gpr(ctx, reg::a2);
    const uint32_t offset = gpr(ctx, reg::a3);
    if (type == 1 || type == 2) {
        sw(rdram, to, lw(rdram, base + offset));
    } else {
        fatal(rdram, ctx, message, text);
    }
}

} // namespace

// Writes the current object's position, by kind, to the triple at a0.
GVDA_FUNC(func_80188B7C) {
    const uint32_t to = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B70F8);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    switch (kind) {
    case 0x2:
    case 0x4:
    case 0x20:
    case 0x200:
    case 0x2000:
        copy3(rdram, o + 0x14, to);
        break;
    case 0x8:
    case 0x100:
        copy3(rdram, o + 0x20, to);
        break;
    case 0x10:
    case 0x8000:
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, to + i, 0.0f);
        }
        break;
    case 0x40:
        midpoint(rdram, o + 0x28, o + 0x34, to);
        break;
    case 0x80000:
        copy3(rdram, o + 0x74, to);
        break;
    case 0x100000:
        midpoint(rdram, o + 0x14, o + 0x20, to);
        break;
    default:
        fatal(rdram, ctx, 0x801B711C, 0x801B7150, lw(rdram, current_entry), kind);
        break;
    }
}

// Makes a value child of a0 (a name when a1 is 0x40000) and attaches it to the current object.
GVDA_FUNC(func_8018973C) {
    uint32_t source = gpr(ctx, reg::a0);
    const uint32_t a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    if (require_current(rdram, ctx, 0x801B72F4) == 0) {
        return;
    }
    if (a1 == 0x40000) {
        source = named_object(rdram, ctx, source, 0x801B7318);
    }
    const uint32_t child = call_with(rdram, ctx, fn::func_8017CAC4, {source, a1, a2, a3});
    const uint32_t o = lw(rdram, current_object);
    const uint32_t kind = kind_of(rdram, o);
    if (kind == 0x2000) {
        call_with(rdram, ctx, fn::func_8017DC14, {group_in(rdram, ctx, o + 0x4C), child});
    } else if (kind == 0x8000) {
        sw(rdram, o + 0x28, child);
    } else {
        wrong_kind(rdram, ctx, 0x801B733C, kind);
    }
}

// Attaches object a0 to the current object by the current object's kind.
GVDA_FUNC(func_80189990) {
    const uint32_t a0 = gpr(ctx, reg::a0);
    if (require_current(rdram, ctx, 0x801B73E8) == 0) {
        return;
    }
    trace_push(rdram, ctx, 0x801B740C);
    const uint32_t o = lw(rdram, current_object);
    const uint32_t kind = kind_of(rdram, o);
    switch (kind) {
    case 0x1:
        sw(rdram, o + 0x1C, call_with(rdram, ctx, fn::func_8017C940, {0, a0}));
        break;
    case 0x2:
        call_with(rdram, ctx, fn::func_8018FDE4, {o, a0});
        break;
    case 0x80: {
        const int32_t count = lw_s(rdram, o + 0x30);
        if (count > 3) {
            wrong_kind(rdram, ctx, 0x801B741C, kind);
            return;
        }
        sw(rdram, o + 0x34 + 4 * static_cast<uint32_t>(count), a0);
        sw(rdram, o + 0x30, static_cast<uint32_t>(count + 1));
        if (count + 1 > 2) {
            call_with(rdram, ctx, fn::func_80197400, {o});
        }
        break;
    }
    case 0x200:
        sw(rdram, o + 0x30, a0);
        break;
    case 0x4000: {
        sw(rdram, o + 0x28, a0);
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(trunc_w(lwc1(rdram, o + 0x54))));
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(trunc_w(lwc1(rdram, o + 0x58))));
        const uint32_t made = call_with(rdram, ctx, fn::func_801A3F9C,
                                        {lw(rdram, o + 0x6C), o, static_cast<uint32_t>(trunc_w(lwc1(rdram, o + 0x3C))),
                                         static_cast<uint32_t>(trunc_w(lwc1(rdram, o + 0x40)))});
        sw(rdram, o + 0x1C, made);
        call_with(rdram, ctx, fn::func_80181634, {lw(rdram, o + 0x28)});
        break;
    }
    case 0x8000:
        sw(rdram, o + 0x28, call_with(rdram, ctx, fn::func_8017CAC4, {a0, 0xFFFFFF, 0, 0}));
        break;
    case 0x10000:
        call_with(rdram, ctx, fn::func_8017DC14, {group_in(rdram, ctx, o + 0x14), a0});
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B742C, kind);
        return;
    }
    trace_pop(rdram, ctx);
}

// Attaches the object named a0 to the current object; the current name entry is kept.
GVDA_FUNC(func_80189CD8) {
    const uint32_t name = gpr(ctx, reg::a0);
    const uint32_t kept = lw(rdram, current_entry);
    if (require_current(rdram, ctx, 0x801B7470) == 0 || name == 0) {
        return;
    }
    const uint32_t object = named_object(rdram, ctx, name, 0x801B7494);
    call_with(rdram, ctx, fn::func_80189990, {object});
    call_with(rdram, ctx, fn::func_80186C84, {lw(rdram, kept + 0x08)});
    sw(rdram, current_entry, kept);
}

// f0 = the distance between the positions of objects a0 and a1; a1 stays current.
GVDA_FUNC(func_8018B6BC) {
    const uint32_t first = gpr(ctx, reg::a0), second = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x38);
    const uint32_t p = frame.slot(0x28), q = frame.slot(0x1C), d = frame.slot(0x10);
    position_of(rdram, ctx, first, p);
    position_of(rdram, ctx, second, q);
    for (uint32_t i = 0; i < 12; i += 4) {
        swc1(rdram, d + i, lwc1(rdram, p + i) - lwc1(rdram, q + i));
    }
    call_with(rdram, ctx, fn::func_80194CD8, {d});
}

// Kind 4: a kind-0x1000 object of word a0 and a1 / 100 for the current node.
GVDA_FUNC(func_8018B758) {
    const uint32_t word = gpr(ctx, reg::a0);
    const float value = bits_to_f32(gpr(ctx, reg::a1));
    const uint32_t o = require_current(rdram, ctx, 0x801B7E6C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind != 0x4) {
        wrong_kind(rdram, ctx, 0x801B7E90, kind);
        return;
    }
    const float scaled = static_cast<float>(static_cast<double>(value) / 100.0);
    call_with(rdram, ctx, fn::func_8018FC08, {o, word, 0, f32_to_bits(scaled)});
}

// Copies the word at a2 + a3 to a0 for type a1 1 (integer) or 2 (single).
GVDA_FUNC(func_8018B830) { copy_value(rdram, ctx, 0x801B8130, 0x801B8148); }

// Moves the object a0 by the offset vector.
GVDA_FUNC(func_8018B8E8) {
    const uint32_t object = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t p = frame.slot(0x18);
    call_with(rdram, ctx, fn::func_80186C84, {object});
    call_with(rdram, ctx, fn::func_80187480, {p});
    const Vec3 v = load_vec3(rdram, p);
    const Vec3 d = load_vec3(rdram, offset_vector);
    call_xyz(rdram, ctx, fn::func_80188738, v.x + d.x, v.y + d.y, v.z + d.z);
}

// Labels the groups under a0 and hands the labels to the empty report routine.
GVDA_FUNC(func_8018BA40) {
    const uint32_t group = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018DDD8, {label_buffer, 0x801B8164});
    walk(rdram, ctx, 1, 0x8018B9D8, group);
    const uint32_t first = call_with(rdram, ctx, fn::func_801A4530, {label_buffer, 0x8018B97C});
    const uint32_t second = call_with(rdram, ctx, fn::func_801A4530, {0x801B817C, 0x801A4550});
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), 0x801A4564);
    sw(rdram, frame.outgoing_arg(1), 0x8019BB0C);
    call_with(rdram, ctx, fn::func_801A4530, {0x801B81C8, 0x8017E3F8, first, second});
}

// v0 = a new kind-0x8000 label: offset (a3, two stack words), format a1, a2, value record a0.
GVDA_FUNC(func_8018BB00) {
    const uint32_t a0 = gpr(ctx, reg::a0), a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    const uint32_t x1 = stack_arg(rdram, ctx, 0), x2 = stack_arg(rdram, ctx, 1);
    const uint32_t o = call_with(rdram, ctx, fn::func_8017C300, {0x8000});
    sw(rdram, o + 0x14, a3);
    sw(rdram, o + 0x18, x1);
    sw(rdram, o + 0x1C, x2);
    sw(rdram, o + 0x20, a1);
    sw(rdram, o + 0x24, a2);
    sw(rdram, o + 0x28, a0);
    sw(rdram, o + 0x2C, 0);
    sw(rdram, o + 0x30, 4);
    set_gpr(ctx, reg::v0, o);
}

// As func_8018B830, with its own messages.
GVDA_FUNC(func_8018BC9C) { copy_value(rdram, ctx, 0x801B8240, 0x801B8258); }

// Copies a bound value of type 1 or 2 into word +0x30 of the binding's target object.
GVDA_FUNC(func_8018BD54) {
    const uint32_t binding = gpr(ctx, reg::a0);
    const uint32_t type = lw(rdram, binding + 0x1C);
    if (type != 1 && type != 2) {
        return;
    }
    call_with(rdram, ctx, fn::func_8018BC9C,
              {lw(rdram, binding_target) + 0x30, type, lw(rdram, binding + 0x14), lw(rdram, binding + 0x18)});
}

// Evaluates record a0 of type 1 or 2 and hands it on.
GVDA_FUNC(func_8018BE40) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t type = lw(rdram, record + 0x24);
    if (type != 1 && type != 2) {
        fatal(rdram, ctx, 0x801B8268, 0x801B8280);
        return;
    }
    call_with(rdram, ctx, fn::func_8018BDF8, {record});
}

// Refreshes record a0's value +0x30 from the first binding of its group +0x4C.
GVDA_FUNC(func_8018C0F4) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t group = lw(rdram, record + 0x4C);
    if (group == 0) {
        return;
    }
    const uint32_t binding = member_at(rdram, group, 0);
    const uint32_t type = lw(rdram, binding + 0x1C);
    if (type != 1 && type != 2) {
        fatal(rdram, ctx, 0x801B82B4, 0x801B82CC);
        return;
    }
    call_with(rdram, ctx, fn::func_8018B830, {record + 0x30, type, lw(rdram, binding + 0x14), lw(rdram, binding + 0x18)});
}

// func_8018C0F4 on every kind-8192 object under group a0.
GVDA_FUNC(func_8018C2B0) { walk(rdram, ctx, 0x2000, 0x8018C0F4, gpr(ctx, reg::a0)); }
