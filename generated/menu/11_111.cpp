// Object records, groups and the tree walk of the menu segment's scene system.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

namespace header = menu_object;
namespace grp = menu_group;
namespace entry = menu_group_entry;

constexpr uint32_t kind_group = 0x1;

// The scene system's memory: the segment pool and the two regions the engine adds.
constexpr uint32_t memory_bytes = 0xE1000 + 0x25800 + 0x70800;
constexpr uint32_t entry_bound = memory_bytes / 12; // group entries
constexpr uint32_t object_bound = memory_bytes / 36; // the smallest object
constexpr int32_t nesting_bound = 256;                // groups inside groups

struct KindRow {
    uint32_t kind;
    uint32_t size;
    uint32_t handler;
};
constexpr KindRow kinds[] = {
    {0x1, 120, 0x8017A900},     {0x2, 292, 0x8017A690},     {0x4, 556, 0x8017A7E4},
    {0x8, 192, 0x8017A44C},     {0x10, 156, 0x8017A344},    {0x20, 544, 0x80179768},
    {0x40, 68, 0x8017A958},     {0x80, 76, 0x80179120},     {0x100, 72, 0x8017A344},
    {0x200, 400, 0x801799AC},   {0x800, 96, 0x80178C5C},    {0x1000, 64, 0x8017A344},
    {0x2000, 96, 0x801798AC},   {0x4000, 160, 0x8017A344},  {0x8000, 52, 0x80179490},
    {0x10000, 88, 0x8017A344},  {0x20000, 36, 0x8017A344},  {0x80000, 160, 0x80178A40},
    {0x100000, 56, 0x8017A344}, {0x200000, 56, 0x8017A344},
};

// A new group entry for `member` after `previous`; `message` reports a failed allocation.
uint32_t link_entry(uint8_t* rdram, velkor_context* ctx, uint32_t previous, uint32_t member, uint32_t fresh,
                    uint32_t message) {
    if (fresh == 0) {
        call_with(rdram, ctx, fn::func_8018D1F8, {message});
    }
    if (previous != 0) {
        entry::next_entry::store(rdram, previous, fresh);
    }
    entry::previous_entry_group::store(rdram, fresh, previous);
    entry::next_entry::store(rdram, fresh, 0);
    entry::member_object::store(rdram, fresh, member);
    return fresh;
}

// Nesting depth of the running tree walks; a group inside itself ends at the bound.
thread_local int32_t walk_depth = 0;

} // namespace

// v0 = a new object of kind a0, zeroed, serialled and pushed on the chain of all objects.
GVDA_FUNC(func_8017C300) {
    const uint32_t kind = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018D560, {0x801B59D0});
    const KindRow* row = nullptr;
    for (const KindRow& k : kinds) {
        if (k.kind == kind) {
            row = &k;
        }
    }
    if (row == nullptr) {
        call_with(rdram, ctx, fn::func_8018D1F8, {0x801B59DC});
        return;
    }
    const uint32_t name = call_with(rdram, ctx, fn::func_8017C034, {kind});
    call_with(rdram, ctx, fn::func_8018C44C, {name});
    const uint32_t record = call_with(rdram, ctx, fn::func_8019BC88, {row->size, kind == 0x80 ? 1u : 16u});
    if (record == 0) {
        call_with(rdram, ctx, fn::func_8018D298, {0x801B59FC, name});
    }
    call_with(rdram, ctx, fn::func_8018C598, {name});
    for (uint32_t i = 0; i < row->size; ++i) {
        sb(rdram, record + i, 0);
    }
    const uint32_t serial = lw(rdram, global::object_counter) + 1;
    sw(rdram, global::object_counter, serial);
    const uint32_t older = lw(rdram, global::newest_object);
    header::newer_object::store(rdram, record, 0);
    header::older_object::store(rdram, record, older);
    if (older != 0) {
        header::newer_object::store(rdram, older, record);
    }
    sw(rdram, global::newest_object, record);
    header::creation_serial::store(rdram, record, static_cast<uint16_t>(serial));
    header::kind::store(rdram, record, kind);
    header::kind_handler::store(rdram, record, row->handler);
    header::flags_0_creation::store(rdram, record, 0);
    GVDA_CALL(func_8018D5F0);
    set_gpr(ctx, reg::v0, record);
}

// v0 = a new group entry for a1 linked after a0, allocated under a named timer.
GVDA_FUNC(func_8017C940) {
    const uint32_t previous = gpr(ctx, reg::a0);
    const uint32_t member = gpr(ctx, reg::a1);
    call_with(rdram, ctx, fn::func_8018C44C, {0x801B5A20});
    const uint32_t fresh = call_with(rdram, ctx, fn::func_8019BD58, {12});
    call_with(rdram, ctx, fn::func_8018C598, {0x801B5A44});
    set_gpr(ctx, reg::v0, link_entry(rdram, ctx, previous, member, fresh, 0x801B5A28));
}

// v0 = a new group entry for a1 linked after a0; an entry at 0x3F800000 is reported.
GVDA_FUNC(func_8017CA00) {
    const uint32_t previous = gpr(ctx, reg::a0);
    const uint32_t member = gpr(ctx, reg::a1);
    const uint32_t fresh = call_with(rdram, ctx, fn::func_8019BD58, {12});
    // The check of the entry's address comes before the entry is written there.
    if (fresh == 0x3F800000) {
        call_with(rdram, ctx, fn::func_8018D298, {0x801B5A68});
        set_gpr(ctx, reg::v0, fresh);
        return;
    }
    set_gpr(ctx, reg::v0, link_entry(rdram, ctx, previous, member, fresh, 0x801B5A4C));
}

// v0 = a new group of the a0 objects that follow as a variadic list (a1.. and the stack).
GVDA_FUNC(func_8017DA04) {
    StackFrame frame(ctx, 64);
    const uint32_t home = frame.slot(64);
    const uint32_t count = gpr(ctx, reg::a0);
    sw(rdram, home + 0, count);
    sw(rdram, home + 4, gpr(ctx, reg::a1));
    sw(rdram, home + 8, gpr(ctx, reg::a2));
    sw(rdram, home + 12, gpr(ctx, reg::a3));

    const uint32_t made = call_with(rdram, ctx, fn::func_8017C300, {kind_group});
    const uint32_t serial = lw(rdram, global::group_counter) + 1;
    sw(rdram, global::group_counter, serial);
    grp::group_serial::store(rdram, made, static_cast<int32_t>(serial));
    grp::member_count::store(rdram, made, 0);
    grp::last_entry::store(rdram, made, 0);
    grp::first_entry::store(rdram, made, 0);
    const uint32_t older = lw(rdram, global::newest_group);
    grp::older_group::store(rdram, made, older);
    if (older != 0) {
        grp::newer_group_chain_all::store(rdram, older, made);
    }
    sw(rdram, global::newest_group, made);

    if (count != 0) {
        uint32_t cursor = home + 4;
        for (uint32_t i = 0; i < count; ++i) {
            cursor = (cursor + 3) & ~3u;
            const uint32_t member = lw(rdram, cursor);
            cursor += 4;
            if (member == 0) {
                call_with(rdram, ctx, fn::func_8018D298, {0x801B5AF0});
                continue;
            }
            grp::kinds_present::store(rdram, made,
                                        grp::kinds_present::load(rdram, made) | header::kind::load(rdram, member));
            call_with(rdram, ctx, fn::func_8017DC14, {made, member});
        }
        const uint32_t label = frame.slot(24); // 32-byte label buffer
        uint32_t e = grp::first_entry::load(rdram, made);
        BoundedWalk walk(entry_bound, "group entry list");
        while (e != 0 && walk.next()) {
            call_with(rdram, ctx, fn::func_8017D838, {label, entry::member_object::load(rdram, e)});
            e = entry::next_entry::load(rdram, e);
        }
    }
    set_gpr(ctx, reg::v0, made);
}

// v0 = a group of the objects from a1 toward newer ones up to a2 whose kind meets mask a0.
GVDA_FUNC(func_8017D76C) {
    const uint32_t mask = gpr(ctx, reg::a0);
    uint32_t current = gpr(ctx, reg::a1);
    const uint32_t last = gpr(ctx, reg::a2);
    const uint32_t made = call_with(rdram, ctx, fn::func_8017DA04, {0});
    BoundedWalk walk(object_bound, "object chain");
    while (current != 0 && walk.next()) {
        if ((header::kind::load(rdram, current) & mask) != 0) {
            call_with(rdram, ctx, fn::func_8017DC14, {made, current});
        }
        if (current == last) {
            break;
        }
        current = header::newer_object::load(rdram, current);
    }
    set_gpr(ctx, reg::v0, made);
}

// v0 = 1 when a member of group a0 has the creation serial of a1, else 0.
GVDA_FUNC(func_8017DDFC) {
    const uint32_t g = gpr(ctx, reg::a0);
    const uint16_t serial = header::creation_serial::load(rdram, gpr(ctx, reg::a1));
    uint32_t e = grp::first_entry::load(rdram, g);
    BoundedWalk walk(entry_bound, "group entry list");
    while (e != 0 && walk.next()) {
        if (header::creation_serial::load(rdram, entry::member_object::load(rdram, e)) == serial) {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
        e = entry::next_entry::load(rdram, e);
    }
    set_gpr(ctx, reg::v0, 0);
}

// The tree walk: calls a1 for every member of group a2 and its nested groups whose kind
// meets mask a0, a nested group after its own members; v0 = the number of calls.
GVDA_FUNC(func_8017E520) {
    const uint32_t mask = gpr(ctx, reg::a0);
    const uint32_t callback = gpr(ctx, reg::a1);
    const uint32_t g = gpr(ctx, reg::a2);
    if (g == 0) {
        return;
    }
    if ((grp::flags::load(rdram, g) & 1) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t present = grp::kinds_present::load(rdram, g);
    if ((present & mask) == 0 && (present & 1) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t count = 0;
    uint32_t e = grp::first_entry::load(rdram, g);
    BoundedWalk walk(entry_bound, "group entry list");
    while (e != 0 && walk.next()) {
        const uint32_t member = entry::member_object::load(rdram, e);
        const uint32_t next = entry::next_entry::load(rdram, e);
        const uint32_t kind = header::kind::load(rdram, member);
        if (kind == kind_group) {
            if (walk_depth < nesting_bound) {
                ++walk_depth;
                count += call_with(rdram, ctx, fn::func_8017E520, {mask, callback, member});
                --walk_depth;
            } else {
                BoundedWalk nesting(0, "group nesting");
                nesting.next();
            }
        }
        if ((kind & mask) != 0) {
            set_gpr(ctx, reg::a0, member);
            call_indirect(rdram, ctx, callback);
            count += 1;
        }
        e = next;
    }
    set_gpr(ctx, reg::v0, count);
}

// Children-first search from a0 for an object of kind a1; v0 is written only by a match.
GVDA_FUNC(func_8017E430) {
    const uint32_t start = gpr(ctx, reg::a0);
    const uint32_t kind = gpr(ctx, reg::a1);
    if (header::kind::load(rdram, start) == kind_group && walk_depth < nesting_bound) {
        ++walk_depth;
        uint32_t e = grp::first_entry::load(rdram, start);
        BoundedWalk walk(entry_bound, "group entry list");
        while (e != 0 && walk.next()) {
            set_gpr(ctx, reg::a0, entry::member_object::load(rdram, e));
            set_gpr(ctx, reg::a1, kind);
            GVDA_CALL(func_8017E430);
            e = entry::next_entry::load(rdram, e);
        }
        --walk_depth;
    }
    if (header::kind::load(rdram, start) == kind) {
        set_gpr(ctx, reg::v0, start);
    }
}

// Walks the root group with mask 0x20 and the body callback.
GVDA_FUNC(func_8017E3F8) {
    call_with(rdram, ctx, fn::func_8017E520, {0x20, 0x8017E370, lw(rdram, global::root_group)});
}

// Writes a short label of object a1 into buffer a0; v0 = its length.
GVDA_FUNC(func_8017D838) {
    const uint32_t buffer = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    const uint32_t kind = header::kind::load(rdram, obj);
    struct Label {
        uint32_t kind;
        uint32_t format;
        uint32_t word; // offset of the printed word, 0 for none
    };
    static constexpr Label labels[] = {
        {0x1, 0x801B5A9C, 0x74},  {0x2, 0x801B5A8C, 0x108}, {0x4, 0x801B5A94, 0x1B4}, {0x8, 0x801B5AA4, 0x50},
        {0x20, 0x801B5AAC, 0},    {0x40, 0x801B5ACC, 0x14}, {0x100, 0x801B5AC0, 0},   {0x200, 0x801B5AB8, 0x28},
    };
    for (const Label& label : labels) {
        if (label.kind == kind) {
            set_gpr(ctx, reg::a0, buffer);
            set_gpr(ctx, reg::a1, label.format);
            if (label.word != 0) {
                set_gpr(ctx, reg::a2, lw(rdram, obj + label.word));
            }
            GVDA_CALL(func_803224F0);
            return;
        }
    }
    call_with(rdram, ctx, fn::func_803224F0, {buffer, 0x801B5AD4, kind});
}

// v0 = 0.
GVDA_FUNC(func_8017E328) {
    set_gpr(ctx, reg::v0, 0);
}

// v0 = 0.
GVDA_FUNC(func_8017E34C) {
    set_gpr(ctx, reg::v0, 0);
}

// Does nothing but keep its two arguments in their home slots.
GVDA_FUNC(func_8017C010) {
    sw(rdram, gpr(ctx, reg::sp) + 0, gpr(ctx, reg::a0));
    sw(rdram, gpr(ctx, reg::sp) + 4, gpr(ctx, reg::a1));
}
