// Scene set-up, lights, collision planes and frame-range animation.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

constexpr uint32_t top_group = g::current_top_group; // 0x801B9D48
constexpr uint32_t last_plane = 0x801BAE04, first_plane = 0x801BAE08, plane_group = 0x801BAE98;
constexpr uint32_t setup_model = 0x801BACCC, setup_group = 0x801BACBC;
constexpr uint32_t hold_word = 0x801B9B88;
constexpr uint32_t looping_stepper = 0x8019A1A8;
// The build lists of the data segment (segment 4) that the set-ups hand to its loader, by their
// segment addresses: the set-up's two objects and the scene of the per-mode maker.
constexpr uint32_t setup_lists[] = {0x04000000, 0x04000800};
constexpr uint32_t scene_list = 0x04001000;
// The set-up collects its models (the kind the shape walk draws) from the chain of objects: the
// collecting group is itself the newest object there, and a mask with kind 1 would put it into
// itself.
constexpr uint32_t kind_model = 0x10;

struct Light {
    Vec3 position, colour, direction;
    bool with_spread, with_direction;
};

uint32_t make_light(uint8_t* rdram, velkor_context* ctx, const Light& l) {
    const uint32_t o = call_with(rdram, ctx, fn::func_8017D2D4, {0, 0, 0});
    store_vec3(rdram, o + 0x74, l.position);
    store_vec3(rdram, o + 0x50, l.colour);
    swc1(rdram, o + 0x30, 1.0f);
    if (l.with_spread) {
        sw(rdram, o + 0x68, lw(rdram, 0x801B8E20));
        sw(rdram, o + 0x6C, lw(rdram, 0x801B8E24));
    }
    if (l.with_direction) {
        store_vec3(rdram, o + 0x80, l.direction);
    }
    return o;
}

uint32_t collect_lights(uint8_t* rdram, velkor_context* ctx, uint32_t first) {
    const uint32_t group = call_with(rdram, ctx, fn::func_8017D76C, {0x80000, first, 0});
    sw(rdram, top_group, group);
    set_gpr(ctx, reg::v0, group);
    return group;
}

void scale_by_one(uint8_t* rdram, velkor_context* ctx, uint32_t object) {
    call_a0_xyz(rdram, ctx, fn::func_8019848C, object, 1.0f, 1.0f, 1.0f);
}

float frame_of(uint8_t* rdram, uint32_t o) { return lwc1(rdram, o + 0x28); }
void set_frame(uint8_t* rdram, uint32_t o, float f) { swc1(rdram, o + 0x28, f); }

} // namespace

// v0 = a group of objects a0 and a1.
GVDA_FUNC(func_80199F84) {
    call_with(rdram, ctx, fn::func_8017DA04, {2, gpr(ctx, reg::a0), gpr(ctx, reg::a1)});
}

// Tree-walk callback: a plane object for face a0.
GVDA_FUNC(func_80199FC8) {
    const uint32_t plane = call_with(rdram, ctx, fn::func_8017CF7C, {0, gpr(ctx, reg::a0)});
    sw(rdram, last_plane, plane);
    if (lw(rdram, first_plane) == 0) {
        sw(rdram, first_plane, plane);
    }
}

// v0 = a body of model a0 over the planes of its faces.
GVDA_FUNC(func_8019A024) {
    const uint32_t model = gpr(ctx, reg::a0);
    if (model == 0) {
        fatal(rdram, ctx, 0x801B8D10);
        return;
    }
    sw(rdram, first_plane, 0);
    walk(rdram, ctx, 0x80, 0x80199FC8, lw(rdram, model + 0x1C));
    const uint32_t planes = call_with(rdram, ctx, fn::func_8017D76C, {0x40, lw(rdram, first_plane), 0});
    sw(rdram, plane_group, planes);
    const uint32_t body = call_with_stack(rdram, ctx, fn::func_801924F4, {0, model, planes, lw(rdram, model + 0x20)}, {0});
    sw(rdram, body + 0x1EC, 1);
    set_gpr(ctx, reg::v0, body);
}

// Stepper of the first frame range of object a0, handing over to the looping one.
GVDA_FUNC(func_8019A0E0) {
    const uint32_t o = gpr(ctx, reg::a0);
    const int32_t stage = lw_s(rdram, o + 0x4C);
    if (stage == 0) {
        set_frame(rdram, o, 1.0f);
        sw(rdram, o + 0x20, 1);
        sw(rdram, o + 0x4C, 1);
    } else if (stage == 1) {
        const float frame = frame_of(rdram, o) + 1.0f;
        set_frame(rdram, o, frame);
        if (frame == 166.0f) {
            set_frame(rdram, o, 69.0f);
            sw(rdram, o + 0x4C, 4);
            sw(rdram, o + 0x48, looping_stepper);
            swc1(rdram, o + 0x20, 0.0f);
        }
    }
}

// Stepper of the looping frame ranges of object a0; the hold input keeps a pose.
GVDA_FUNC(func_8019A1A8) {
    const uint32_t o = gpr(ctx, reg::a0);
    const bool hold = lw_s(rdram, hold_word) < 0;
    int32_t next = 0;
    auto restart = [&]() {
        next = 2;
        sw(rdram, o + 0x50, 5);
    };
    switch (lw_s(rdram, o + 0x4C)) {
    case 0:
        set_frame(rdram, o, 1.0f);
        swc1(rdram, o + 0x20, 0.0f);
        restart();
        break;
    case 2: {
        if (hold) {
            next = 5;
        }
        const float frame = frame_of(rdram, o) + 1.0f;
        set_frame(rdram, o, frame);
        if (frame == lwc1(rdram, 0x801B8E14)) {
            set_frame(rdram, o, lwc1(rdram, 0x801B8E18));
            const int32_t loops = lw_s(rdram, o + 0x50) - 1;
            sw(rdram, o + 0x50, static_cast<uint32_t>(loops));
            if (loops == 0) {
                next = 3;
            }
        }
        break;
    }
    case 3: {
        const float frame = frame_of(rdram, o) + 1.0f;
        set_frame(rdram, o, frame);
        if (frame == 820.0f) {
            set_frame(rdram, o, 69.0f);
            next = 4;
        }
        break;
    }
    case 4: {
        const float frame = frame_of(rdram, o) + 1.0f;
        set_frame(rdram, o, frame);
        if (frame == 660.0f) {
            set_frame(rdram, o, lwc1(rdram, 0x801B8E1C));
            restart();
        }
        break;
    }
    case 6:
        restart();
        break;
    case 5: {
        const float frame = frame_of(rdram, o);
        if (frame != 660.0f) {
            set_frame(rdram, o, frame < 660.0f ? frame + 1.0f : frame - 1.0f);
        } else {
            next = 7;
            sw(rdram, o + 0x54, 150);
        }
        break;
    }
    case 7:
        if (hold) {
            sw(rdram, o + 0x54, 300);
        } else {
            const int32_t left = lw_s(rdram, o + 0x54) - 1;
            sw(rdram, o + 0x54, static_cast<uint32_t>(left));
            if (left == 0) {
                next = 6;
            }
        }
        set_frame(rdram, o, 660.0f);
        break;
    default:
        break;
    }
    if (next != 0) {
        sw(rdram, o + 0x4C, static_cast<uint32_t>(next));
    }
}

// Builds the scene of the per-mode maker; a0 is the routine that steps its animator.
GVDA_FUNC(func_8019A4B8) {
    const uint32_t routine = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018C44C, {0x801B8D34});
    const uint32_t stage = call_with(rdram, ctx, fn::func_80184BF8, {18, 0x801B8D40});
    const uint32_t scene = call_with(rdram, ctx, fn::func_801A7074, {scene_list});
    sw(rdram, g::scene_group_made, scene);
    scale_by_one(rdram, ctx, scene);
    // The animator (maker 14) runs the stepper a0: its update calls its +0x48 with the animator,
    // whose frame (+0x28), entry (+0x20) and stage words the stepper keeps. The position setter
    // serves no animator: only the camera (maker 4) is placed.
    const uint32_t animator = call_with(rdram, ctx, fn::func_80184BF8, {14, 0x801B8D50});
    sw(rdram, animator + 0x48, routine);
    call_with(rdram, ctx, fn::func_8017DC14, {stage, animator});
    const uint32_t camera = call_with(rdram, ctx, fn::func_80184BF8, {4, 0x801B8D58});
    call_xyz(rdram, ctx, fn::func_80187794, 500.0f, 0.0f, -150.0f);
    call_with(rdram, ctx, fn::func_8017DC14, {stage, camera});
    const struct {
        uint32_t value;
        Vec3 at;
    } springs[] = {{200, {0.0f, 700.0f, 300.0f}}, {2000, {250.0f, -150.0f, 300.0f}}};
    for (const auto& s : springs) {
        const uint32_t node = call_with_stack(rdram, ctx, fn::func_8018F388,
                                              {s.value, 0, f32_to_bits(s.at.x), f32_to_bits(s.at.y)},
                                              {f32_to_bits(s.at.z)});
        call_with(rdram, ctx, fn::func_8017DC14, {stage, node});
    }
    const struct {
        float x;
        uint32_t state;
    } points[] = {{100.0f, 3}, {-100.0f, 2}};
    for (const auto& p : points) {
        const uint32_t point = call_with_stack(rdram, ctx, fn::func_80182630, {0, 0, f32_to_bits(p.x), f32_to_bits(200.0f)},
                                               {f32_to_bits(400.0f)});
        sw(rdram, point + 0x60, 3);
        sw(rdram, point + 0x64, p.state);
        call_with(rdram, ctx, fn::func_8017DC14, {stage, point});
    }
    // The stage joins the scene group that modes 2 and 3 show, in front of its members
    // (func_8017DD00 prepends an entry for its a1 to the group a0), so that every object the
    // build made is run with the scene.
    call_with(rdram, ctx, fn::func_8017DD00, {scene, stage});
}

// The set-up of the segment's start: model chain, set-up model and two scaled objects.
GVDA_FUNC(func_8019ABF8) {
    trace_push(rdram, ctx, 0x801B8DDC);
    GVDA_CALL(func_80183AB0);
    GVDA_CALL(func_801973C0);
    const uint32_t model = call_with(rdram, ctx, fn::func_8019797C, {0, 0x801B8DEC});
    sw(rdram, setup_model, model);
    const uint32_t kept[] = {0x801A8474u, 0x801A8478u};
    for (int i = 0; i < 2; ++i) {
        const uint32_t o = call_with(rdram, ctx, fn::func_801A7074, {setup_lists[i]});
        sw(rdram, kept[i], o);
        scale_by_one(rdram, ctx, o);
    }
    const uint32_t collected = call_with(rdram, ctx, fn::func_8017D76C, {kind_model, lw(rdram, setup_model), 0});
    sw(rdram, setup_group, collected);
    call_with(rdram, ctx, fn::func_8017B168, {collected});
    trace_pop(rdram, ctx);
}

// v0 = the top group of a two-light rig.
GVDA_FUNC(func_8019ACD8) {
    const uint32_t first = make_light(rdram, ctx, {{100.0f, 200.0f, 300.0f}, {1.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 2.0f}, true, true});
    make_light(rdram, ctx, {{100.0f, 200.0f, 300.0f}, {0.0f, 0.0f, 1.0f}, {-4.0f, 4.0f, -2.0f}, false, true});
    collect_lights(rdram, ctx, first);
}

// v0 = the top group of a one-light rig.
GVDA_FUNC(func_8019AF04) {
    const uint32_t light = make_light(rdram, ctx, {{0.0f, -500.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false});
    collect_lights(rdram, ctx, light);
}

// v0 = a new empty top group.
GVDA_FUNC(func_8019B004) {
    const uint32_t group = call_with(rdram, ctx, fn::func_8017DA04, {0});
    sw(rdram, top_group, group);
    set_gpr(ctx, reg::v0, group);
}
