// Menu-segment view update, picking and render passes.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using menu::call_with;

namespace {

namespace view = menu_view;

// View fields.
constexpr uint32_t view_camera = 0x24;
constexpr uint32_t view_objects = 0x28;
constexpr uint32_t view_lights = 0x2C;
constexpr uint32_t view_picked = 0x30;
constexpr uint32_t view_projection = 0x38;
constexpr uint32_t view_near = 0x60;
constexpr uint32_t view_far = 0x64;
constexpr uint32_t view_field_of_view = 0x68;
constexpr uint32_t camera_view = 0x18C;

// View flags.
constexpr uint32_t flag_border = 0x400;
constexpr uint32_t flag_active = 0x800;
// Two bits, 0x4000 and 0x2000; the test against zero in func_8017B764 passes when either one is
// set.
constexpr uint32_t flag_clear_first = 0x6000;
constexpr uint32_t flag_timed_step = 0x40000;
constexpr uint32_t flag_render = 0x80000;
constexpr uint32_t flag_was_active = 0x100000;
constexpr uint32_t flag_one_shot = 0x200000;

// Scene-object flag halfword.
constexpr uint16_t picked_bits = 0x4 | 0x10;
// The same bit as the 0x10 in picked_bits, so marking an object as picked also sets the mark that
// func_8017A958 consumes. A holder with 0x14 is left with 0x4 after it is next drawn.
constexpr uint16_t holder_once = 0x10;

constexpr uint32_t pass_normal = 26;
constexpr uint32_t pass_pick = 27;

// Globals of the passes.
constexpr uint32_t cleared_word_1 = global::count_shape_draws; // 0x801B9E80
constexpr uint32_t cleared_word_2 = 0x801B9E84;
constexpr uint32_t pass_camera = global::current_view_record; // 0x801A8288
constexpr uint32_t pass_word_1 = global::data_801a8290;
constexpr uint32_t pass_word_2 = global::data_801b9e78;
constexpr uint32_t pass_id = global::render_mode; // 0x801B9D90
constexpr uint32_t pass_started = global::data_801b9f10;
constexpr uint32_t type_80000_group = global::current_top_group; // 0x801B9D48
constexpr uint32_t pick_state = 0x801B9B88;
constexpr uint32_t hit_buffer = 0x801B9D98;
// A length in halfwords, not bytes: the last entry is number 99, at hit_buffer + 198.
constexpr uint32_t hit_buffer_halfwords = 100;
constexpr uint32_t matched_id = global::identifier_being_matched_during;
constexpr uint32_t best_value = global::best_value_hit_evaluation;
constexpr uint32_t best_start = 0x801B5910; // float
constexpr uint32_t chosen_object = global::object_chosen_hit_evaluation;
constexpr uint32_t pick_x = global::data_801b9f18;
constexpr uint32_t pick_y = global::data_801b9f1c;
constexpr uint32_t pick_x_int = 0x801B9B68;
constexpr uint32_t pick_y_int = 0x801B9B6C;
constexpr uint32_t vertex_normals = 0x801A81EC;
// While nonzero, func_80179120 leaves the current material alone; func_8017A958 puts it back to 0
// for a holder without the 0x10 mark.
constexpr uint32_t skip_materials = global::data_801b9d94;
constexpr uint32_t last_material = global::material_value_applied_last;

// Routines the walks apply.
constexpr uint32_t find_camera = 0x8017B730;
constexpr uint32_t hit_test = 0x8017B654;
constexpr uint32_t draw_object = 0x8017A9E0;
constexpr uint32_t visit_80000 = 0x8017AA5C;
constexpr uint32_t pick_object = 0x80179E08;

// Texts in the segment's data.
constexpr uint32_t trace_view = 0x801B5844;
constexpr uint32_t timer_stop_1 = 0x801B5854;
constexpr uint32_t timer_start_1 = 0x801B585C;
constexpr uint32_t timer_stop_2 = 0x801B5868;
constexpr uint32_t timer_start_2 = 0x801B5874;
constexpr uint32_t msg_negative_hits = 0x801B587C;
constexpr uint32_t trace_face = 0x801B56A4;

void start_timer(uint8_t* rdram, velkor_context* ctx, uint32_t name) {
    call_with(rdram, ctx, fn::func_8018CF70, {name});
}
void stop_timer(uint8_t* rdram, velkor_context* ctx, uint32_t name) {
    call_with(rdram, ctx, fn::func_8018D02C, {name});
}

// Reads the word from memory at each use, because the view's routine and the passes may change the
// flags between two tests.
uint32_t flags_of(uint8_t* rdram, uint32_t v) { return view::flags::load(rdram, v); }

// Changes only the named bits and keeps the rest of the halfword. With 0x14, 0x0020 becomes 0x0034
// when on and goes back to 0x0020 when off.
void set_halfword_bits(uint8_t* rdram, uint32_t object, uint16_t bits, bool on) {
    const uint16_t h = menu_object::flags_0_creation::load(rdram, object);
    menu_object::flags_0_creation::store(rdram, object, static_cast<uint16_t>(on ? (h | bits) : (h & ~bits)));
}

// The pick of view `v` over its object group: a hit-recording pass, then the hit groups
// matched against the group's members; the nearest becomes the picked object.
void pick(uint8_t* rdram, velkor_context* ctx, uint32_t v, uint32_t objects) {
    call_with(rdram, ctx, fn::func_801A5B14, {hit_buffer, hit_buffer_halfwords});
    // The light argument is 0, so this pass skips the light walk. It also leaves pass_id at 27
    // until the normal pass stores 26.
    call_with(rdram, ctx, fn::func_8017A010, {pass_pick, objects, 0});
    const int32_t groups = static_cast<int32_t>(call_with(rdram, ctx, fn::func_801A5B8C, {hit_buffer}));
    // These words carry results between hit_test calls, so each pick must start them afresh. A
    // chosen_object still 0 after the loop means that nothing matched, and best_value receives the
    // float's bits unconverted.
    sw(rdram, matched_id, 0);
    sw(rdram, chosen_object, 0);
    sw(rdram, best_value, lw(rdram, best_start));
    if (groups < 0) {
        scene::fatal(rdram, ctx, msg_negative_hits);
        return;
    }
    // The evaluation reads no further than the buffer's 100 halfwords.
    uint32_t at = 0;
    // Hands out the halfwords in order, sign-extended. At the end of the buffer it returns false
    // and leaves both value and position as they were, so every later call fails too.
    auto next = [&](int32_t& value) {
        if (at >= hit_buffer_halfwords) {
            return false;
        }
        value = lh(rdram, hit_buffer + 2 * at++);
        return true;
    };
    // A group is a count, a type, then count - 1 identifiers. The halfwords 3, 8, 41, 42 give two
    // walks for type 8, one with 41 and one with 42. A count of 0 is a whole group by itself, with
    // no type after it.
    for (int32_t g = 0; g < groups; ++g) {
        int32_t count = 0;
        int32_t type = 0;
        if (!next(count)) {
            break;
        }
        if (count == 0) {
            continue;
        }
        if (!next(type)) {
            break;
        }
        // A count of 1 or less gives no walk. The break on an exhausted buffer leaves only this
        // loop, but the next group's count then fails to read and ends the outer one.
        for (int32_t k = 0; k < count - 1; ++k) {
            int32_t id = 0;
            if (!next(id)) {
                break;
            }
            sw(rdram, matched_id, static_cast<uint32_t>(id));
            // The identifier reaches hit_test through matched_id, so it has to be stored before
            // the walk. The cast drops the sign extension: a type halfword of 0x8000 is passed as
            // 0x8000, not 0xFFFF8000.
            scene::walk(rdram, ctx, static_cast<uint16_t>(type), hit_test, objects);
        }
    }
    const uint32_t chosen = lw(rdram, chosen_object);
    if (chosen != 0) {
        set_halfword_bits(rdram, chosen, picked_bits, true);
        sw(rdram, v + view_picked, chosen);
        // The float position is cut toward zero, so 12.9 becomes 12. Without a chosen object,
        // these words and view_picked keep their earlier values.
        sw(rdram, pick_x_int, static_cast<uint32_t>(velkor::fpu::trunc_w(lwc1(rdram, pick_x))));
        sw(rdram, pick_y_int, static_cast<uint32_t>(velkor::fpu::trunc_w(lwc1(rdram, pick_y))));
    }
}

} // namespace

// Updates and draws the view a0: its routine, its camera, its timed step, then (flag
// 0x80000) the optional pick, the normal pass, the border and the end of its display list.
GVDA_FUNC(func_8017B764) {
    const uint32_t v = gpr(ctx, reg::a0);
    sw(rdram, cleared_word_1, 0);
    sw(rdram, cleared_word_2, 0);
    // An inactive view loses its was-active bit, so its next active update counts as a first one.
    // This return comes before trace_push, which keeps pushes and pops paired.
    if ((flags_of(rdram, v) & flag_active) == 0) {
        view::flags::store(rdram, v, flags_of(rdram, v) & ~flag_was_active);
        return;
    }
    scene::trace_push(rdram, ctx, trace_view);
    const uint32_t routine = view::game_address_view_function::load(rdram, v);
    if (routine != 0) {
        set_gpr(ctx, reg::a0, v);
        call_indirect(rdram, ctx, routine);
    }
    // Set only after the routine has run, so that on the first active update the routine still
    // finds the bit clear.
    if ((flags_of(rdram, v) & flag_was_active) == 0) {
        view::flags::store(rdram, v, flags_of(rdram, v) | flag_was_active);
    }
    // Zeroed before the walk, so that an empty object group, or one without a camera, leaves 0
    // here and in view_camera.
    sw(rdram, pass_camera, 0);
    if (lw(rdram, v + view_objects) != 0) {
        scene::walk(rdram, ctx, 0x200, find_camera, lw(rdram, v + view_objects));
    }
    const uint32_t camera = lw(rdram, pass_camera);
    sw(rdram, v + view_camera, camera);
    // The camera gets a link back to its view; the test keeps a missing camera from causing a
    // write at address 0x18C.
    if (camera != 0) {
        sw(rdram, camera + camera_view, v);
    }
    if ((flags_of(rdram, v) & flag_timed_step) != 0) {
        stop_timer(rdram, ctx, timer_stop_1);
        start_timer(rdram, ctx, timer_start_1);
        call_with(rdram, ctx, fn::func_8018159C, {v});
        stop_timer(rdram, ctx, timer_stop_2);
        start_timer(rdram, ctx, timer_start_2);
        // func_8017A010 takes its camera from this global and not from the view, so the view's own
        // camera is put back after the step.
        sw(rdram, pass_camera, lw(rdram, v + view_camera));
    }
    if ((flags_of(rdram, v) & flag_render) != 0) {
        // Must be stored before either pass, since func_8017A010 gets the view from this global
        // and not as an argument.
        sw(rdram, global::view_being_rendered, v);
        call_with(rdram, ctx, fn::func_801A4A30, {v});
        view::index_display_list_record::store(rdram, v, call_with(rdram, ctx, fn::func_8019E9F4, {8}));
        call_with(rdram, ctx, fn::func_801A2588, {v});
        call_with(rdram, ctx, fn::func_801A36B4, {9});
        if ((flags_of(rdram, v) & flag_clear_first) != 0) {
            GVDA_CALL(func_801A2450);
        }
        const uint32_t objects = lw(rdram, v + view_objects);
        if (objects != 0) {
            // Bit 0x80000000 turns picking on; a pick also needs a nonzero result from
            // func_801A371C and bit 0x10000000, read again after that call. So 0x90000000 can
            // pick, while 0x80000000 only reaches func_80180AB4. With picking off, an earlier pick
            // is undone.
            if ((lw(rdram, pick_state) & 0x80000000u) != 0) {
                if (call_with(rdram, ctx, fn::func_801A371C, {3, 0}) != 0 && (lw(rdram, pick_state) & 0x10000000u) != 0) {
                    pick(rdram, ctx, v, objects);
                }
                call_with(rdram, ctx, fn::func_80180AB4, {objects});
            } else if (lw(rdram, v + view_picked) != 0) {
                // The bits go first, because view_picked is the only link used here to find the
                // object.
                set_halfword_bits(rdram, lw(rdram, v + view_picked), picked_bits, false);
                sw(rdram, v + view_picked, 0);
            }
            // Runs after the pick, so an object chosen in this update is drawn with its picked
            // bits already set.
            call_with(rdram, ctx, fn::func_8017A010, {pass_normal, objects, lw(rdram, v + view_lights)});
        }
        GVDA_CALL(func_801A3620);
        GVDA_CALL(func_8019EBAC);
    }
    scene::trace_pop(rdram, ctx);
}

// One pass over the view being rendered: a0 pass identifier (26 normal, 27 pick), a1
// object group, a2 light group or 0. Projection, lights, camera, then the objects.
GVDA_FUNC(func_8017A010) {
    // The arguments are copied out first, as the calls below reuse the same registers.
    const uint32_t pass = gpr(ctx, reg::a0);
    const uint32_t objects = gpr(ctx, reg::a1);
    const uint32_t lights = gpr(ctx, reg::a2);
    start_timer(rdram, ctx, 0x801B56F0);
    scene::trace_push(rdram, ctx, 0x801B56FC);
    sw(rdram, pass_word_1, 0);
    sw(rdram, pass_word_2, 0);
    start_timer(rdram, ctx, 0x801B570C);
    call_with(rdram, ctx, fn::func_801A18F0, {5});

    const uint32_t v = lw(rdram, global::view_being_rendered);
    const float width = view::width::load(rdram, v);
    const float height = view::height::load(rdram, v);
    const uint32_t near = lw(rdram, v + view_near);
    const uint32_t far = lw(rdram, v + view_far);
    // The value 1 selects a projection from field of view and aspect ratio; any other value
    // selects a box centred on the axis. A view of 320 by 240 gives a ratio of about 1.33, or
    // edges at -160, 160, -120 and 120. Near and far stay raw float bits, since they travel in
    // integer registers or stack words.
    if (lw_s(rdram, v + view_projection) == 1) {
        set_f32(ctx, 12, lwc1(rdram, v + view_field_of_view));
        set_f32(ctx, 14, width / height);
        set_gpr(ctx, reg::a2, near);
        set_gpr(ctx, reg::a3, far);
        GVDA_CALL(func_801A3DCC);
    } else {
        auto half = [](float value) { return static_cast<float>(static_cast<double>(value) / 2.0); };
        // The callee takes six arguments: two in float registers, two in a2 and a3, and near and
        // far in stack words. The frame has to stay alive until the call returns.
        StackFrame frame(ctx, 0x18);
        sw(rdram, frame.outgoing_arg(0), near);
        sw(rdram, frame.outgoing_arg(1), far);
        set_f32(ctx, 12, half(-width));
        set_f32(ctx, 14, half(width));
        set_gpr(ctx, reg::a2, f32_to_bits(half(-height)));
        set_gpr(ctx, reg::a3, f32_to_bits(half(height)));
        GVDA_CALL(func_801A3C30);
    }
    // The lights are walked between the calls with 6 and 5; the second puts back the setting made
    // before the projection, which the camera step below relies on.
    if (lights != 0) {
        call_with(rdram, ctx, fn::func_801A18F0, {6});
        scene::walk(rdram, ctx, 0x80008, draw_object, lights);
        call_with(rdram, ctx, fn::func_801A18F0, {5});
    }
    const uint32_t camera = lw(rdram, pass_camera);
    if (camera != 0) {
        call_with(rdram, ctx, fn::func_801799AC, {camera});
    } else {
        scene::call_xyz(rdram, ctx, fn::func_8019F224, 0.0f, 0.0f, -1000.0f);
    }
    GVDA_CALL(func_80178280);
    call_with(rdram, ctx, fn::func_801A18F0, {6});
    GVDA_CALL(func_8019F16C);

    // Stored before the walks, because the routines they apply are not passed the pass identifier.
    sw(rdram, pass_id, pass);
    // The first pass to get here clears the flag, so in an update with a pick the normal pass
    // already finds it clear.
    if ((flags_of(rdram, v) & flag_one_shot) != 0) {
        view::flags::store(rdram, v, flags_of(rdram, v) & ~flag_one_shot);
    }
    sw(rdram, pass_started, 1);
    // This walk covers the group held in a global, not the objects argument, and runs for both
    // kinds of pass.
    scene::walk(rdram, ctx, 0x80000, visit_80000, lw(rdram, type_80000_group));

    stop_timer(rdram, ctx, 0x801B5714);
    start_timer(rdram, ctx, 0x801B571C);
    scene::trace_push(rdram, ctx, 0x801B5724);
    if (pass == pass_pick) {
        scene::walk(rdram, ctx, 0xFFFFFF, pick_object, objects);
    } else {
        // 0x82028 does not contain 0x8000, which has its own walk further down, after these
        // objects.
        scene::walk(rdram, ctx, 0x82028, draw_object, objects);
    }
    scene::trace_pop(rdram, ctx);
    stop_timer(rdram, ctx, 0x801B5734);

    // Argument 11 is set to 0 for the 0x8000 walk alone and to 1.0 afterwards, passed as float
    // bits. Both calls must stay around the walk, or later drawing keeps the 0.
    call_with(rdram, ctx, fn::func_801A3788, {11, 0, 0, 0});
    scene::walk(rdram, ctx, 0x8000, draw_object, objects);
    call_with(rdram, ctx, fn::func_801A3788, {11, f32_to_bits(1.0f), 0, 0});
    GVDA_CALL(func_8019F1D8);
    scene::trace_pop(rdram, ctx);
    stop_timer(rdram, ctx, 0x801B573C);
}

// Draws the border of the view at 0x801A8868 when its flag 0x400 is set.
GVDA_FUNC(func_801A3620) {
    const uint32_t v = lw(rdram, global::current_view);
    if ((flags_of(rdram, v) & flag_border) == 0) {
        return;
    }
    const uint32_t colour = call_with(rdram, ctx, fn::func_80178ED8, {1});
    call_with(rdram, ctx, fn::func_8019E438, {colour});
    // The corners are inclusive pixel positions: a view of 320 by 240 gets a border from 0, 0 to
    // 319, 239.
    const float right = view::width::load(rdram, v) - 1.0f;
    const float bottom = view::height::load(rdram, v) - 1.0f;
    set_f32(ctx, 12, 0.0f);
    set_f32(ctx, 14, 0.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(right));
    set_gpr(ctx, reg::a3, f32_to_bits(bottom));
    GVDA_CALL(func_8019D848);
}

// Type routine of faces: applies the face's material when it changes, then feeds its
// vertices to the vertex stream, keeping each vertex handle in the point's chain.
GVDA_FUNC(func_80179120) {
    const uint32_t face = gpr(ctx, reg::a0);
    scene::trace_push(rdram, ctx, trace_face);
    // The link at +0x48 is tested before the material is read through it, and a negative word at
    // +0x44 also keeps the current material. Remembering the last material spares faces that share
    // one from applying it again.
    if (lw(rdram, skip_materials) == 0 && lw_s(rdram, face + 0x44) >= 0 && lw(rdram, face + 0x48) != 0) {
        const uint32_t material = lw(rdram, lw(rdram, face + 0x48) + 0x5C);
        if (material != 0 && material != lw(rdram, last_material)) {
            GVDA_CALL(func_801A01B0);
            call_with(rdram, ctx, fn::func_801A0588, {material});
            sw(rdram, last_material, material);
        }
    }
    const int32_t count = lw_s(rdram, face + 0x30);
    call_with(rdram, ctx, fn::func_8019FB18, {static_cast<uint32_t>(count)});
    // With the global at 0, the whole face uses the one vector at +0x24; otherwise each point
    // supplies its own from +0x2C, sent ahead of its vertex.
    if (lw(rdram, vertex_normals) == 0) {
        call_with(rdram, ctx, fn::func_801A1728, {face + 0x24});
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t point = lw(rdram, face + 0x34 + 4 * static_cast<uint32_t>(i));
        if (lw(rdram, vertex_normals) != 0) {
            call_with(rdram, ctx, fn::func_801A1804, {point + 0x2C});
        }
        set_f32(ctx, 12, lwc1(rdram, point + 0x20));
        set_f32(ctx, 14, lwc1(rdram, point + 0x24));
        // The third coordinate and the word at +0x40 go in integer registers, so they are loaded
        // as raw words without conversion.
        set_gpr(ctx, reg::a2, lw(rdram, point + 0x28));
        set_gpr(ctx, reg::a3, lw(rdram, point + 0x40));
        GVDA_CALL(func_8019FBA0);
        const uint32_t handle = gpr(ctx, reg::v0);
        // A handle of 0 leaves the point's chain alone. Otherwise func_8017CA00 receives the old
        // chain and the handle, and its result becomes the new chain.
        if (handle != 0) {
            sw(rdram, point + 0x44, call_with(rdram, ctx, fn::func_8017CA00, {lw(rdram, point + 0x44), handle}));
        }
    }
    GVDA_CALL(func_801A0030);
    scene::trace_pop(rdram, ctx);
}

// Type routine of face holders: a holder marked once (bit 0x10) has the mark cleared,
// any other lets materials change again; then the holder's face is drawn.
GVDA_FUNC(func_8017A958) {
    const uint32_t holder = gpr(ctx, reg::a0);
    // A marked holder leaves skip_materials as it stands, so a nonzero value still holds for this
    // face. The mark lasts for one draw; the next one takes the other branch unless the bit is set
    // again.
    if ((menu_object::flags_0_creation::load(rdram, holder) & holder_once) != 0) {
        set_halfword_bits(rdram, holder, holder_once, false);
    } else {
        sw(rdram, skip_materials, 0);
    }
    call_with(rdram, ctx, fn::func_80179120, {lw(rdram, holder + 0x40)});
}
