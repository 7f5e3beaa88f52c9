// Menu-segment scene objects, groups and object listings.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
using menu::call_with;

namespace {

namespace header = menu_object;
namespace grp = menu_group;
namespace entry = menu_group_entry;

constexpr uint32_t type_group = 0x1;
constexpr uint32_t type_2 = 0x2;
constexpr uint32_t type_4 = 0x4;
constexpr uint32_t type_16 = 0x10;
constexpr uint32_t type_point = 0x800;
constexpr uint32_t type_8192 = 0x2000;
constexpr uint32_t type_80000 = 0x80000;

constexpr uint32_t one = 0x3F800000; // 1.0

// Names, messages and labels in the segment's data.
constexpr uint32_t default_name_80000 = 0x801B5A84;
constexpr uint32_t default_name_16 = global::data_801b8a9c;
constexpr uint32_t trace_append = global::call_name_trace_name;
constexpr uint32_t timer_start_10000 = 0x801B5C90;
constexpr uint32_t timer_stop_10000 = 0x801B5CA0;
constexpr uint32_t timer_start_body = global::timer_named;
constexpr uint32_t timer_stop_body = global::timer_text;
constexpr uint32_t msg_vertex_39 = 0x801B5688;
constexpr uint32_t msg_vertex_one = 0x801B5690;

constexpr uint32_t type_16_head = global::model_chain_head_model;
constexpr uint32_t type_16_count = global::model_chain_head_model_801bade4;

uint32_t make_object(uint8_t* rdram, velkor_context* ctx, uint32_t type) {
    return call_with(rdram, ctx, fn::func_8017C300, {type});
}

void copy_name(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t name, uint32_t fallback) {
    call_with(rdram, ctx, fn::func_8018DDD8, {to, name != 0 ? name : fallback});
}

void print(uint8_t* rdram, velkor_context* ctx, uint32_t message, uint32_t value = 0) {
    call_with(rdram, ctx, fn::func_8019B53C, {message, value});
}

void describe(uint8_t* rdram, velkor_context* ctx, uint32_t buffer, uint32_t object) {
    call_with(rdram, ctx, fn::func_8017D838, {buffer, object});
}

// The listing's member-type labels, in the order they are printed.
struct Label {
    uint32_t bit;
    uint32_t text;
};
constexpr Label member_labels[] = {
    {0x1, 0x801B5BBC},   {0x2, 0x801B5BC4},    {0x4, 0x801B5BCC},    {0x8, 0x801B5BD4},   {0x200, 0x801B5BE0},
    {0x20, 0x801B5BEC},  {0x2000, 0x801B5BF4}, {0x8000, 0x801B5C00}, {0x80, 0x801B5C08}, {0x100, 0x801B5C10},
};
constexpr Label type_labels[] = {
    {0x1, 0x801B5B7C}, {0x2, 0x801B5B84}, {0x4, 0x801B5B8C}, {0x8, 0x801B5B94},
};
constexpr uint32_t label_other_type = 0x801B5BA0;
constexpr uint32_t msg_listing = 0x801B5B68;

// Each member of `group` described and printed with the message `each`.
void list_members(uint8_t* rdram, velkor_context* ctx, uint32_t buffer, uint32_t group, uint32_t each) {
    scene::for_each_member(rdram, group, [&](uint32_t member) {
        describe(rdram, ctx, buffer, member);
        print(rdram, ctx, each, buffer);
    });
}

} // namespace

// Appends a1 to the group a0: a new member link after the last one (the first and last
// link of an empty group), the member's type into the group's type bits, one more member.
GVDA_FUNC(func_8017DC14) {
    const uint32_t group = gpr(ctx, reg::a0);
    const uint32_t object = gpr(ctx, reg::a1);
    scene::trace_push(rdram, ctx, trace_append);
    if (grp::first_entry::load(rdram, group) == 0) {
        const uint32_t link = call_with(rdram, ctx, fn::func_8017C940, {0, object});
        grp::first_entry::store(rdram, group, link);
        grp::last_entry::store(rdram, group, link);
    } else {
        const uint32_t link = call_with(rdram, ctx, fn::func_8017C940, {grp::last_entry::load(rdram, group), object});
        grp::last_entry::store(rdram, group, link);
    }
    grp::kinds_present::store(rdram, group, grp::kinds_present::load(rdram, group) | header::kind::load(rdram, object));
    grp::member_count::store(rdram, group, grp::member_count::load(rdram, group) + 1);
    scene::trace_pop(rdram, ctx);
}

// A new type-0x80000 object: a0 flags, a1 name (0: the default), a2 value.
GVDA_FUNC(func_8017D2D4) {
    const uint32_t flags = gpr(ctx, reg::a0);
    const uint32_t name = gpr(ctx, reg::a1);
    const uint32_t value = gpr(ctx, reg::a2);
    const uint32_t object = make_object(rdram, ctx, type_80000);
    copy_name(rdram, ctx, object + 0x20, name, default_name_80000);
    sw(rdram, object + 0x1C, value);
    sw(rdram, object + 0x2C, flags | 0x10);
    sw(rdram, object + 0x30, one);
    sw(rdram, object + 0x40, 0);
    sw(rdram, object + 0x4C, 0);
    sw(rdram, object + 0x98, 0);
    swc1(rdram, object + 0x68, 0.0f);
    swc1(rdram, object + 0x6C, 0.0f);
    swc1(rdram, object + 0x70, 0.0f);
    set_gpr(ctx, reg::v0, object);
}

// A new type-8192 object with a1 at +0x20 (a0 is not used).
GVDA_FUNC(func_8018BBC0) {
    const uint32_t value = gpr(ctx, reg::a1);
    const uint32_t object = make_object(rdram, ctx, type_8192);
    sw(rdram, object + 0x20, value);
    swc1(rdram, object + 0x28, 1.0f);
    swc1(rdram, object + 0x38, 0.0f);
    swc1(rdram, object + 0x3C, 1.0f);
    swc1(rdram, object + 0x40, 100.0f);
    swc1(rdram, object + 0x44, 10.0f);
    swc1(rdram, object + 0x48, 10.0f);
    sw(rdram, object + 0x4C, 0);
    sw(rdram, object + 0x5C, 0);
    set_gpr(ctx, reg::v0, object);
}

// A new type-16 object: a0 for +0x44, a1 name (0: the default); it becomes the newest of
// the type-16 list, whose count it takes as its serial.
GVDA_FUNC(func_8019797C) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t name = gpr(ctx, reg::a1);
    const uint32_t object = make_object(rdram, ctx, type_16);
    copy_name(rdram, ctx, object + 0x5C, name, default_name_16);
    const int32_t count = lw_s(rdram, type_16_count) + 1;
    sw(rdram, type_16_count, static_cast<uint32_t>(count));
    const uint32_t older = lw(rdram, type_16_head);
    sw(rdram, type_16_head, object);
    if (older != 0) {
        sw(rdram, object + 0x18, older);
        sw(rdram, older + 0x14, object);
    }
    sw(rdram, object + 0x40, static_cast<uint32_t>(count));
    sw(rdram, object + 0x44, value);
    swc1(rdram, object + 0x58, 1.0f);
    for (const uint32_t offset : {0x1Cu, 0x20u, 0x2Cu, 0x30u, 0x34u, 0x38u, 0x3Cu, 0x48u, 0x4Cu, 0x50u}) {
        sw(rdram, object + offset, 0);
    }
    set_gpr(ctx, reg::v0, object);
}

// The type-2048 member of group a0 at the point (a2, a3, first stack word), made and
// appended when the group has none (a1 is not used).
GVDA_FUNC(func_801991F4) {
    const uint32_t group = gpr(ctx, reg::a0);
    const float x = bits_to_f32(gpr(ctx, reg::a2));
    const float y = bits_to_f32(gpr(ctx, reg::a3));
    const float z = bits_to_f32(stack_arg(rdram, ctx, 0));
    uint32_t link = grp::first_entry::load(rdram, group);
    BoundedWalk walk(scene::entry_bound, "group entry list");
    while (link != 0 && walk.next()) {
        const uint32_t member = entry::member_object::load(rdram, link);
        if (header::kind::load(rdram, member) == type_point && x == lwc1(rdram, member + 0x3C) &&
            y == lwc1(rdram, member + 0x40) && z == lwc1(rdram, member + 0x44)) {
            set_gpr(ctx, reg::v0, member);
            return;
        }
        link = entry::next_entry::load(rdram, link);
    }
    const uint32_t point = call_with(rdram, ctx, fn::func_8017D22C, {0, 0, 1});
    call_with(rdram, ctx, fn::func_80186C84, {point});
    scene::call_xyz(rdram, ctx, fn::func_8018AD00, x, y, z);
    call_with(rdram, ctx, fn::func_8017DC14, {group, point});
    set_gpr(ctx, reg::v0, point);
}

// Steps the type-0x10000 members of group a0, timed.
GVDA_FUNC(func_80180A64) {
    const uint32_t group = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018CF70, {timer_start_10000});
    scene::walk(rdram, ctx, 0x10000, 0x8017F704, group);
    call_with(rdram, ctx, fn::func_8018D02C, {timer_stop_10000});
}

// Applies func_80180AF0 to the type-512 members of group a0.
GVDA_FUNC(func_80181114) { scene::walk(rdram, ctx, 0x200, 0x80180AF0, gpr(ctx, reg::a0)); }

// Steps the type-32 record a0, timed, unless its word +0x1E8 is set.
GVDA_FUNC(func_801923D4) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (lw(rdram, record + 0x1E8) != 0) {
        return;
    }
    call_with(rdram, ctx, fn::func_8018CF70, {timer_start_body});
    call_with(rdram, ctx, fn::func_8017F194, {record, 0});
    call_with(rdram, ctx, fn::func_8018D02C, {timer_stop_body});
}

// Prints every scene object of type a0, groups and the member groups of types 2 and 4
// with their members.
GVDA_FUNC(func_8017DE80) {
    const uint32_t type = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x118);
    const uint32_t buffer = frame.slot(0x18); // the description text, 256 bytes
    print(rdram, ctx, msg_listing);
    uint32_t label = label_other_type;
    for (const Label& l : type_labels) {
        if (l.bit == type) {
            label = l.text;
        }
    }
    print(rdram, ctx, label);
    uint32_t object = lw(rdram, global::newest_object);
    BoundedWalk walk(scene::object_bound, "scene object list");
    while (object != 0 && walk.next()) {
        if (header::kind::load(rdram, object) == type) {
            describe(rdram, ctx, buffer, object);
            if (type == type_group) {
                print(rdram, ctx, 0x801B5BB0, buffer);
                const uint32_t bits = grp::kinds_present::load(rdram, object);
                for (const Label& l : member_labels) {
                    if ((bits & l.bit) != 0) {
                        print(rdram, ctx, l.text);
                    }
                }
                list_members(rdram, ctx, buffer, object, 0x801B5C18);
                print(rdram, ctx, 0x801B5C1C);
            } else if (type == type_2) {
                print(rdram, ctx, 0x801B5C20, buffer);
                list_members(rdram, ctx, buffer, lw(rdram, object + 0x10C), 0x801B5C2C);
                print(rdram, ctx, 0x801B5C30);
            } else if (type == type_4) {
                print(rdram, ctx, 0x801B5C34);
                list_members(rdram, ctx, buffer, lw(rdram, object + 0x1C4), 0x801B5C40);
                print(rdram, ctx, 0x801B5C44);
            }
        }
        object = header::older_object::load(rdram, object);
    }
}

// Checks the vertices of face a0: an entry 39 ends the check with a message; a vertex
// whose word +0x44 holds 1.0 stops the game with the vertex's values.
GVDA_FUNC(func_80178DEC) {
    const uint32_t face = gpr(ctx, reg::a0);
    const int32_t count = lw_s(rdram, face + 0x30);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t vertex = lw(rdram, face + 0x34 + 4 * static_cast<uint32_t>(i));
        if (vertex == 39) {
            print(rdram, ctx, msg_vertex_39);
            return;
        }
        if (lw(rdram, vertex + 0x44) == one) {
            // fatal_printf(format, vertex, double, halfword, word): the double takes a2:a3.
            StackFrame frame(ctx, 0x20);
            const double value = static_cast<double>(lwc1(rdram, vertex + 0x3C));
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, vertex + 0x38))));
            sw(rdram, frame.outgoing_arg(1), lw(rdram, vertex + 0x0C));
            call_with(rdram, ctx, fn::func_8018D298,
                      {msg_vertex_one, vertex, static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)});
            return;
        }
    }
}
