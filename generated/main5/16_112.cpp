// Scene library items, groups and model data.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

uint32_t type_of(uint8_t* rdram, uint32_t item) { return menu_object::kind::load(rdram, item); }

constexpr uint32_t type_scene_object = 4;
constexpr uint32_t type_8 = 8;
constexpr uint32_t type_32 = 32;
constexpr uint32_t type_256 = 256;

// Items that carry references.
constexpr uint32_t ref_vector = 0x24;
constexpr uint32_t ref_sum = 0x2C;
constexpr uint32_t ref_count = 0x30;
constexpr uint32_t refs = 0x34;

constexpr uint32_t scene_objects = 0x801BA014;
constexpr uint32_t updating_item = 0x801BAC80;
constexpr uint32_t model_scale = 0x801B8004; // f32
constexpr uint32_t building_item = records::global::building_item;
constexpr uint32_t chain_word = 0x801BA0C0;
constexpr uint32_t saved_chain_word = 0x801BA0C8;
constexpr uint32_t type_4000_group = 0x801BA020;
constexpr uint32_t processed_8192_item = 0x801BA31C;
constexpr uint32_t report_text = 0x801BA200;

uint32_t call(uint8_t* rdram, velkor_context* ctx, fn::Id callee, std::initializer_list<uint32_t> args) {
    return menu::call_with(rdram, ctx, callee, args);
}

} // namespace

// Each referring member of a1 adds its vector to a0's; v = the mean over the references to a0.
GVDA_FUNC(func_8017B258) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t group = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 12; i += 4) {
        swc1(rdram, x + ref_sum + i, 0.0f);
    }
    int32_t n = 0;
    scene::for_each_member(rdram, group, [&](uint32_t member) {
        const int32_t count = lw_s(rdram, member + ref_count);
        for (int32_t j = 0; j < count; ++j) {
            if (lw(rdram, member + refs + 4 * static_cast<uint32_t>(j)) == x) {
                for (uint32_t i = 0; i < 12; i += 4) {
                    swc1(rdram, x + ref_sum + i, lwc1(rdram, x + ref_sum + i) + lwc1(rdram, member + ref_vector + i));
                }
                ++n;
            }
        }
    });
    if (n > 0) {
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, x + ref_sum + i, lwc1(rdram, x + ref_sum + i) / static_cast<float>(n));
        }
    }
}

// Resolves a0's reference indices to the members of a1 of type 256 or 8 (counted from 0),
// then finishes a0.
GVDA_FUNC(func_8017B3DC) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t group = gpr(ctx, reg::a1);
    for (int32_t i = 0; i < lw_s(rdram, x + ref_count); ++i) {
        const uint32_t at = x + refs + 4 * static_cast<uint32_t>(i);
        const uint32_t index = lw(rdram, at);
        uint32_t found = 0;
        uint32_t counted = 0;
        scene::for_each_member(rdram, group, [&](uint32_t member) {
            const uint32_t type = type_of(rdram, member);
            if (found == 0 && (type == type_256 || type == type_8)) {
                if (counted == index) {
                    found = member;
                }
                ++counted;
            }
        });
        if (found == 0) {
            scene::fatal(rdram, ctx, 0x801B580C); // does not return
            return;
        }
        sw(rdram, at, found);
    }
    call(rdram, ctx, fn::func_80197400, {x});
}

// v0 = the name text of item type a0.
GVDA_FUNC(func_8017C034) {
    uint32_t text = 0x801B59C8;
    switch (gpr(ctx, reg::a0)) {
    case 1: text = 0x801B5930; break;
    case 2: text = 0x801B5928; break;
    case 4: text = 0x801B5920; break;
    case 8: text = 0x801B5938; break;
    case 16: text = 0x801B5944; break;
    case 32: text = 0x801B594C; break;
    case 64: text = 0x801B5954; break;
    case 128: text = 0x801B5970; break;
    case 256: text = 0x801B595C; break;
    case 512: text = 0x801B5968; break;
    case 2048: text = 0x801B5978; break;
    case 4096: text = 0x801B598C; break;
    case 8192: text = 0x801B5994; break;
    case 0x4000: text = 0x801B599C; break;
    case 0x8000: text = 0x801B59A4; break;
    case 0x10000: text = 0x801B59AC; break;
    case 0x20000: text = 0x801B59B8; break;
    case 0x80000: text = 0x801B5984; break;
    case 0x100000: text = 0x801B59C0; break;
    default: break;
    }
    set_gpr(ctx, reg::v0, text);
}

// The per-item update of the group passes: scene objects and type-32 items.
GVDA_FUNC(func_8017E370) {
    const uint32_t item = gpr(ctx, reg::a0);
    const uint32_t type = type_of(rdram, item);
    if (type == type_scene_object) {
        call(rdram, ctx, fn::func_80191744, {item});
    } else if (type == type_32) {
        call(rdram, ctx, fn::func_80192204, {item});
    }
}

// Links a0 and a1 in the updating item's link group unless they are one item or already linked.
GVDA_FUNC(func_80181D40) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    if (a == b) {
        return;
    }
    const uint32_t links = lw(rdram, lw(rdram, updating_item) + 0x1C0);
    bool linked = false;
    scene::for_each_member(rdram, links, [&](uint32_t link) {
        const uint32_t one = lw(rdram, link + 0x1C);
        const uint32_t two = lw(rdram, link + 0x20);
        if ((one == a || one == b) && (two == a || two == b)) {
            linked = true;
        }
    });
    if (!linked) {
        const uint32_t link = call(rdram, ctx, fn::func_8018273C, {a, b});
        call(rdram, ctx, fn::func_8017DC14, {links, link});
    }
}

// Model data conversion of a0's model record: every descriptor's data copied into memory of its
// own, rotation-and-translation records of kind 3 made into matrices (kind 9).
GVDA_FUNC(func_8018545C) {
    const uint32_t item = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x40);
    const uint32_t vector = frame.slot(0x28); // three f32
    call(rdram, ctx, fn::func_8018C44C, {0x801B630C});
    const uint32_t model = lw(rdram, item + 0x18);
    if (model == 0) {
        scene::fatal(rdram, ctx, 0x801B6318);
        return;
    }
    const uint32_t record = lw(rdram, model + 0x1C);
    const uint32_t list = lw(rdram, record + 0x08);
    if (list == 0) {
        scene::fatal(rdram, ctx, 0x801B6328);
        return;
    }
    uint32_t n = 0;
    BoundedWalk walk(scene::entry_bound, "model descriptor list");
    while (lw_s(rdram, list + 12 * n) >= 0 && walk.next()) {
        ++n;
    }
    const uint32_t converted = call(rdram, ctx, fn::func_8019BD58, {n * 12});
    if (converted == 0) {
        scene::fatal(rdram, ctx, 0x801B633C);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t from = list + 12 * i;
        const int32_t count = lw_s(rdram, from);
        int32_t kind = lw_s(rdram, from + 4);
        const uint32_t data = lw(rdram, from + 8);
        uint32_t copy = 0;
        if (kind != 0) {
            uint32_t size = 0;
            switch (kind) {
            case 1: size = 64; break;
            case 2: size = 36; break;
            case 3: size = 76; break;
            case 6:
            case 7: size = 6; break;
            case 8:
            case 11: size = 12; break;
            default:
                scene::fatal(rdram, ctx, 0x801B635C);
                return;
            }
            const uint32_t bytes = size * static_cast<uint32_t>(count);
            copy = call(rdram, ctx, fn::func_8019BD58, {bytes});
            if (copy == 0) {
                scene::fatal(rdram, ctx, 0x801B6380);
                return;
            }
            if (kind == 3) {
                for (int32_t e = 0; e < count; ++e) {
                    const uint32_t src = data + 18 * static_cast<uint32_t>(e);
                    const uint32_t m = copy + 76 * static_cast<uint32_t>(e);
                    auto v = [&](uint32_t k) { return static_cast<float>(lh(rdram, src + 2 * k)); };
                    call(rdram, ctx, fn::func_801963C0, {m});
                    swc1(rdram, vector + 0, lwc1(rdram, model_scale) * v(3));
                    swc1(rdram, vector + 4, lwc1(rdram, model_scale) * v(4));
                    swc1(rdram, vector + 8, lwc1(rdram, model_scale) * v(5));
                    call(rdram, ctx, fn::func_80194360, {m, vector});
                    swc1(rdram, vector + 0, v(6));
                    swc1(rdram, vector + 4, v(7));
                    swc1(rdram, vector + 8, v(8));
                    call(rdram, ctx, fn::func_80194424, {m, vector});
                    swc1(rdram, m + 0x40, lwc1(rdram, model_scale) * v(0));
                    swc1(rdram, m + 0x44, lwc1(rdram, model_scale) * v(1));
                    swc1(rdram, m + 0x48, lwc1(rdram, model_scale) * v(2));
                }
                kind = 9;
            } else {
                call(rdram, ctx, fn::func_80185410, {data, copy, bytes});
            }
        }
        const uint32_t to = converted + 12 * i;
        sw(rdram, to, static_cast<uint32_t>(count));
        sw(rdram, to + 4, static_cast<uint32_t>(kind));
        sw(rdram, to + 8, copy);
    }
    sw(rdram, record + 0x08, converted);
    call(rdram, ctx, fn::func_8018C598, {0x801B63A0});
}

// The failure report of the building chain: each building item's owner in turn becomes the
// building item, then the stop. Never returns.
GVDA_FUNC(func_8018837C) {
    if (lw(rdram, building_item) == 0) {
        scene::fatal(rdram, ctx, 0x801B6E48);
        return;
    }
    // The game repeats by calling itself; a loop with the object bound keeps a cyclic chain
    // from running without end.
    BoundedWalk walk(scene::object_bound, "building chain");
    while (lw(rdram, building_item) != 0 && walk.next()) {
        call(rdram, ctx, fn::func_80183A50, {});
        const uint32_t item = lw(rdram, building_item);
        uint32_t owner = 0;
        switch (type_of(rdram, item)) {
        case type_scene_object: owner = lw(rdram, item + 0x20C); break;
        case type_8: owner = lw(rdram, item + 0xBC); break;
        case type_32: owner = lw(rdram, item + 0x1E8); break;
        default:
            scene::fatal(rdram, ctx, 0x801B6E6C, item, lw(rdram, chain_word));
            return;
        }
        call(rdram, ctx, fn::func_80186C84, {owner});
    }
    scene::fatal(rdram, ctx, 0x801B6EB4, lw(rdram, saved_chain_word));
}

// The passes of the type-8192 items of a0 and of the type-0x4000 group.
GVDA_FUNC(func_8018B97C) {
    const uint32_t group = gpr(ctx, reg::a0);
    scene::walk(rdram, ctx, 8192, 0x8018BDF8, group);
    scene::walk(rdram, ctx, 0x4000, 0x801A451C, lw(rdram, type_4000_group));
}

// Appends the line of a0 to the report text when its +0x2C is 1.
GVDA_FUNC(func_8018B9D8) {
    const uint32_t item = gpr(ctx, reg::a0);
    if (lw_s(rdram, item + 0x2C) != 1) {
        return;
    }
    StackFrame frame(ctx, 0x120);
    const uint32_t buffer = frame.slot(0x18); // 256 bytes
    call(rdram, ctx, fn::func_803224F0, {buffer, 0x801B8158, item + 0x34, item});
    call(rdram, ctx, fn::func_8018DF6C, {report_text, buffer});
}

// The pass of the type-0x20000 members of a0's group, with a0 as the item being processed.
GVDA_FUNC(func_8018BDF8) {
    const uint32_t item = gpr(ctx, reg::a0);
    sw(rdram, processed_8192_item, item);
    scene::walk(rdram, ctx, 0x20000, 0x8018BD54, lw(rdram, item + 0x4C));
}

// v0 = a new scene object at (a2, a3, stack +0x10) with the update routine func_8018E660.
GVDA_FUNC(func_8018F388) {
    const uint32_t owner = gpr(ctx, reg::a0);
    const uint32_t flags = gpr(ctx, reg::a1);
    const uint32_t o = call(rdram, ctx, fn::func_8018F188, {0, gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0)});
    sw(rdram, o + 0x20, owner);
    sw(rdram, o + 0x1CC, 5);
    sw(rdram, o + 0x1BC, lw(rdram, o + 0x1BC) | flags);
    sw(rdram, o + 0x1C8, 9);
    sh(rdram, o + 0x12, static_cast<uint16_t>(lhu(rdram, o + 0x12) | 0x000A));
    sw(rdram, o + 0x2C, 0x8018E660);
    sw(rdram, o + 0x1D0, 0);
    set_gpr(ctx, reg::v0, o);
}

// The position pass: each scene object flagged 0x40 gets 100 times its related item's position.
GVDA_FUNC(func_80190B60) {
    uint32_t o = lw(rdram, scene_objects);
    BoundedWalk walk(scene::object_bound, "scene object list");
    while (o != 0 && walk.next()) {
        if ((lw(rdram, o + 0x1BC) & 0x40) != 0) {
            const uint32_t p = lw(rdram, lw(rdram, lw(rdram, o + 0x1C4) + 0x1C) + 0x08);
            scene::call_with_stack(rdram, ctx, fn::func_801906B4,
                                   {1, 0, o, f32_to_bits(lwc1(rdram, p + 0x40) * 100.0f)},
                                   {f32_to_bits(lwc1(rdram, p + 0x44) * 100.0f), f32_to_bits(lwc1(rdram, p + 0x48) * 100.0f)});
        }
        o = lw(rdram, o + 0x28);
    }
}

// Runs the update routine of every scene object in a0's group at +0x1C8 that has one.
GVDA_FUNC(func_80193610) {
    const uint32_t group = lw(rdram, gpr(ctx, reg::a0) + 0x1C8);
    scene::for_each_member(rdram, group, [&](uint32_t member) {
        if (type_of(rdram, member) == type_scene_object && lw(rdram, member + 0x2C) != 0) {
            set_gpr(ctx, reg::a0, member);
            call_indirect(rdram, ctx, lw(rdram, member + 0x2C));
        }
    });
}
