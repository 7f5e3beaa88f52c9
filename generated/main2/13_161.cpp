// Object pool, lists and interaction passes.
#include "gvda/game.h"
#include "gvda/records.h"
#include "ostrakern/threads.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Offsets of list sentinels in the array at the word 0x803610E8.
constexpr uint32_t list_000 = 0x000;
constexpr uint32_t list_0d0 = 0x0D0;
constexpr uint32_t list_1a0 = 0x1A0;
constexpr uint32_t list_208 = 0x208;
constexpr uint32_t list_270 = 0x270;
constexpr uint32_t list_3a8 = 0x3A8;
constexpr uint32_t list_410 = 0x410;

// Four words of the game image copied into every new record (+0x15C, +0x20 to +0x28).
constexpr uint32_t new_object_words = 0x80337E00;

constexpr float tester_range = 2000.0f;
constexpr uint16_t flag_not_a_tester = 0x0200;

// The two-link node of func_802C9840.
using link_next = Field<uint32_t, 0x0>;
using link_previous = Field<uint32_t, 0x4>;

uint32_t sentinel(uint8_t* rdram, uint32_t offset) { return lw(rdram, global::object_list_heads) + offset; }

// func_802C93F8(object, first object of the list at `offset`, that list's sentinel).
void test_against(uint8_t* rdram, velkor_context* ctx, uint32_t obj, uint32_t first, uint32_t list) {
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, first);
    set_gpr(ctx, reg::a2, list);
    GVDA_CALL(func_802C93F8);
}

void test_against_list(uint8_t* rdram, velkor_context* ctx, uint32_t obj, uint32_t offset) {
    const uint32_t list = sentinel(rdram, offset);
    test_against(rdram, ctx, obj, object::next::load(rdram, list), list);
}

} // namespace

// Links the 240 records of the pool into the free list, in address order.
GVDA_FUNC(func_802C99B8) {
    uint32_t record = object::pool;
    sw(rdram, global::free_object_list, record);
    for (uint32_t i = 0; i < object::pool_count - 1; ++i, record += object::size) {
        object::next::store(rdram, record, record + object::size);
    }
    object::next::store(rdram, record, 0);
}

// Moves the first node of the free list at a1 to the end of the list a0; v0 the node.
GVDA_FUNC(func_802C9840) {
    const uint32_t list = gpr(ctx, reg::a0);
    const uint32_t free_head = gpr(ctx, reg::a1);
    const uint32_t node = lw(rdram, free_head);
    if (node != 0) {
        sw(rdram, free_head, link_next::load(rdram, node));
        const uint32_t last = link_previous::load(rdram, list);
        link_previous::store(rdram, node, last);
        link_next::store(rdram, node, list);
        link_next::store(rdram, last, node);
        link_previous::store(rdram, list, node);
    }
    set_gpr(ctx, reg::v0, node);
}

// Takes a record from the free list into the list a0 (freeing the first object of list
// 12 when none is left) and initialises it; v0 the record.
GVDA_FUNC(func_802C9C00) {
    const uint32_t list = gpr(ctx, reg::a0);
    const auto take = [&] {
        set_gpr(ctx, reg::a0, list);
        set_gpr(ctx, reg::a1, global::free_list_head_record);
        GVDA_CALL(func_802C98A4);
        return gpr(ctx, reg::v0);
    };
    uint32_t o = take();
    if (o == 0) {
        GVDA_CALL(func_8029FB1C);
        const uint32_t victim = gpr(ctx, reg::v0);
        if (victim == 0) {
            ostrakern::idle_loop(rdram); // the game stops here for good
        }
        set_gpr(ctx, reg::a0, victim);
        GVDA_CALL(func_802C9B68);
        o = take();
    }
    object::active::store(rdram, o, 0x0101);
    object::parent::store(rdram, o, o);
    object::held::store(rdram, o, 0);
    object::contact_kinds::store(rdram, o, 0);
    object::contact_count::store(rdram, o, 0);
    for (uint32_t k = 0; k < 80; ++k) {
        sw(rdram, o + object::variable(k), 0);
    }
    sw(rdram, o + 0x1C8, 0);
    object::script_stack_depth::store(rdram, o, 0);
    sh(rdram, o + 0x1F4, 0);
    object::hit_radius::store(rdram, o, 50.0f);
    object::hit_height::store(rdram, o, 100.0f);
    object::hurt_radius::store(rdram, o, 0.0f);
    object::hurt_height::store(rdram, o, 0.0f);
    object::hit_down_offset::store(rdram, o, 0.0f);
    sw(rdram, o + 0x210, 0);
    object::standing_on::store(rdram, o, 0);
    object::collision_data::store(rdram, o, 0);
    object::overlap_off::store(rdram, o, -1);
    object::interaction_value_0::store(rdram, o, 0);
    object::interaction_value_1::store(rdram, o, 2048);
    object::kind_float::store(rdram, o, 1000.0f);
    object::allocation_distance::store(rdram, o, lh(rdram, global::level_number) == 14 ? 2000.0f : 4000.0f);
    set_gpr(ctx, reg::a0, o + object::transform);
    GVDA_CALL(func_80378EB4);
    object::placement_flag_width::store(rdram, o, 0);
    object::spawn_record::store(rdram, o, 0);
    sw(rdram, o + 0x15C, lw(rdram, new_object_words + 0x0));
    object::floor_room::store(rdram, o, -1);
    object::node_flags::store(rdram, o, object::node_flags::load(rdram, o) & 0xFFEF);
    sw(rdram, o + 0x20, lw(rdram, new_object_words + 0x4));
    sw(rdram, o + 0x24, lw(rdram, new_object_words + 0x8));
    sw(rdram, o + 0x28, lw(rdram, new_object_words + 0xC));
    object::draw_matrix::store(rdram, o, 0);
    set_gpr(ctx, reg::v0, o);
}

// Tests each object of the list at +0x208 against the objects after it.
GVDA_FUNC(func_802C95B4) {
    const uint32_t list = sentinel(rdram, list_208);
    BoundedWalk walk(object::pool_count, "object list");
    for (uint32_t n = object::next::load(rdram, list); n != list && walk.next(); n = object::next::load(rdram, n)) {
        test_against(rdram, ctx, n, object::next::load(rdram, n), list);
    }
}

// Tests each near object of the list at +0x0D0 against the objects after it and against
// the lists at +0x1A0, +0x208 and +0x3A8.
GVDA_FUNC(func_802C9630) {
    const uint32_t list = sentinel(rdram, list_0d0);
    BoundedWalk walk(object::pool_count, "object list");
    for (uint32_t n = object::next::load(rdram, list); n != list && walk.next(); n = object::next::load(rdram, n)) {
        if (!(object::reference_distance::load(rdram, n) < tester_range) ||
            (object::active_u16::load(rdram, n) & flag_not_a_tester) != 0) {
            continue;
        }
        test_against(rdram, ctx, n, object::next::load(rdram, n), list);
        test_against_list(rdram, ctx, n, list_1a0);
        test_against_list(rdram, ctx, n, list_208);
        test_against_list(rdram, ctx, n, list_3a8);
    }
}

// The per-frame interaction pass over the object lists.
GVDA_FUNC(func_802C9724) {
    for (uint32_t offset : {list_410, list_000, list_208, list_1a0, list_270, list_3a8, list_0d0}) {
        set_gpr(ctx, reg::a0, sentinel(rdram, offset));
        GVDA_CALL(func_802C9388);
    }
    GVDA_CALL(func_802C94AC);
    GVDA_CALL(func_802C9630);
    GVDA_CALL(func_802C95B4);
}
