// HUD, menus, dialogs and other 2-D drawing.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

// Menus and dialogs.
constexpr uint32_t menu_mode = 0x803314F8;      // u16
// Both halves read 0xFFFF when nothing is selected. render_menus_and_dialogs looks at the dialog
// only when the menu mode is 0xFFFF.
constexpr uint32_t dialog_state = 0x80331484;   // u16
// These four values go into the group identifier of render_menus_and_dialogs and do not steer what
// it draws.
constexpr uint32_t menu_byte_a = 0x80331470;
constexpr uint32_t menu_byte_b = 0x80331490;
constexpr uint32_t menu_half_c = 0x8033148C;
constexpr uint32_t menu_half_d = 0x8033147C;
// Steps by 0x1000 per drawn menu or dialog frame, so it wraps to its starting value after 16
// steps.
constexpr uint32_t menu_animation = 0x803613F0; // u16

// Deformable mesh.
constexpr uint32_t mesh_triangles = 0x80361414; // s16 n
// Bounds the vertex batches and sizes the display list, while mesh_triangles bounds the triangles
// that are classified and drawn.
constexpr uint32_t mesh_count = 0x80361416;     // s16
constexpr uint32_t mesh_vectors[] = {0x80331788, 0x80331790, 0x80331798};
constexpr uint32_t mesh_classes = 0x80812D84;
// 0x80812E10 - 0x80812D84 is 140 bytes, one per triangle. A write past them would land in
// menu_nesting.
constexpr uint32_t mesh_class_capacity = 0x80812E10 - mesh_classes; // bytes up to the next variable
// Exclusive: a count of 140 is still built, 141 is refused.
constexpr int16_t mesh_count_limit = 141;

// Menu objects.
constexpr uint32_t menu_nesting = 0x80812E10;

// HUD text entries.
constexpr uint32_t hud_text_count = 0x80331360; // s16

// Mixed into group identifiers, so a new camera epoch feeds a different value into them.
uint32_t epoch(uint8_t* rdram) { return lw(rdram, var::camera_epoch); }

// Takes two commands of 8 bytes: the identifier sits in the second word of the first, the options
// in the first word of the second. Returns the position for the next command.
uint32_t put_push_group(uint8_t* rdram, uint32_t at, uint32_t identifier, uint32_t options) {
    at = put_command(rdram, at, 0x6400000C, identifier);
    return put_command(rdram, at, options, 0);
}
// One command, which has to follow a put_push_group in the same list so that the groups stay
// balanced.
uint32_t put_pop_group(uint8_t* rdram, uint32_t at) { return put_command(rdram, at, 0x6400000D, 0x00000001); }

// The origin of the following rectangles: the left edge of the widened picture, or back
// to none.
void origin_left(uint8_t* rdram) { set_alignment(rdram, data::edge_alignment); }
void origin_right(uint8_t* rdram) { set_alignment(rdram, data::no_alignment); }

// Queues an entry and does not set its anchor. Callers read hud_text_count first and call
// anchor_added once their entries are in.
void hud_text(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t y, uint32_t text) {
    set_gpr(ctx, reg::a0, x);
    set_gpr(ctx, reg::a1, y);
    set_gpr(ctx, reg::a2, text);
    GVDA_CALL(func_802D6554);
}
void hud_number(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t y, uint32_t format, int32_t value) {
    set_gpr(ctx, reg::a0, x);
    set_gpr(ctx, reg::a1, y);
    set_gpr(ctx, reg::a2, format);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(value));
    GVDA_CALL(func_802D62D8);
}
// The anchors of the text entries added since `old_count` (up to 52).
void anchor_added(uint8_t* rdram, int32_t old_count, uint32_t anchor) {
    // Read again here, because the entries added in between have raised it. With an old count of 3
    // and a count of 6 now, entries 3, 4 and 5 get the anchor.
    int32_t end = lh(rdram, hud_text_count);
    if (end > static_cast<int32_t>(data::text_alignment_count)) {
        end = data::text_alignment_count;
    }
    // A negative old count starts at entry 0, so the table is not written below its start.
    for (int32_t e = old_count < 0 ? 0 : old_count; e < end; ++e) {
        sw(rdram, data::text_alignment + 4u * static_cast<uint32_t>(e), anchor);
    }
}

void hud_icon(uint8_t* rdram, velkor_context* ctx, bool variant, uint32_t x, uint32_t y, uint32_t texture) {
    set_gpr(ctx, reg::a0, x);
    set_gpr(ctx, reg::a1, y);
    set_gpr(ctx, reg::a2, texture);
    if (variant) {
        GVDA_CALL(func_802E2E58);
    } else {
        GVDA_CALL(func_802E2CF0);
    }
}

// Turns a segmented address into one that lw can read; callers add byte offsets to the result to
// fetch texture words.
uint32_t resolve(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    set_gpr(ctx, reg::a0, segmented);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

// The count stays raised while the object's draw function, whose address is at +0x08, runs. Menu
// objects drawn from inside it therefore see a nonzero nesting and open no second group. The
// increment and the decrement must stay paired.
void call_menu_draw(uint8_t* rdram, velkor_context* ctx, uint32_t object) {
    sw(rdram, menu_nesting, lw(rdram, menu_nesting) + 1);
    set_gpr(ctx, reg::a0, object);
    call_indirect(rdram, ctx, lw(rdram, object + 0x08));
    sw(rdram, menu_nesting, lw(rdram, menu_nesting) - 1);
}

// Yields the place for one command, so callers ask again for each command they write.
uint32_t next_menu_slot(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_8019B158);
    return gpr(ctx, reg::v0);
}

// Each triangle of a batch has three vertices of its own, and Fast3D scales vertex indices by 10.
// For k = 1 the vertices are 3, 4 and 5, which gives 30, 40, 50 or 0x001E2832. With k from 0 to 4
// the highest value is 140, so the masks cut nothing off.
uint32_t triangle_word(uint32_t k) {
    return (((30 * k) << 16) & 0x00FE0000) | (((10 + 30 * k) << 8) & 0xFE00) | ((20 + 30 * k) & 0xFE);
}

} // namespace

// Draws the current menu or dialog inside one transform group; v0 what a menu screen gave (the
// choice made on the frame it is left, else 0), 0 for a dialog.
GVDA_FUNC(render_menus_and_dialogs) {
    GVDA_CALL(func_802D7384);
    // Mode and dialog state share one word, for example mode 1 with state 0xFFFF gives 0x0001FFFF.
    // Going to another menu or dialog thus changes the input of the identifier.
    const uint32_t a = (uint32_t{lhu(rdram, menu_mode)} << 16) | lhu(rdram, dialog_state);
    // The shifted fields overlap, so they are joined with xor: a change in just one of them still
    // changes the word.
    const uint32_t b = ((uint32_t{lbu(rdram, menu_byte_a)} << 24) | (uint32_t{lbu(rdram, menu_byte_b)} << 16)) ^
                       (uint32_t{lhu(rdram, menu_half_c)} << 8) ^ lhu(rdram, menu_half_d);
    // Pushed before it is known whether anything will be drawn. All paths below run on to the
    // single pop_group at the end, so do not return early from between them.
    push_group(rdram, usable_identifier(mix(mix(a ^ 0x9F111D02) ^ b)), group_entry);

    const uint16_t mode = lhu(rdram, menu_mode);
    bool advance = true;
    uint32_t result = 0;
    // Modes 4 to 0xFFFE match neither branch: they draw nothing here and return 0, yet the
    // animation still advances.
    if (mode < 4) {
        // The table is addressed in bytes, so modes 0 to 3 become offsets 0 to 12. The test above
        // keeps the offset inside the four entries.
        switch (jump_table_entry(uint32_t{mode} << 2, 4, "render_menus_and_dialogs", 0x80804CF0, data::menus_jump_table)) {
        case 0:
        case 1: GVDA_CALL(func_802DCA88); break;
        default: GVDA_CALL(func_802DDAE0); break;
        }
        // Saved at once, since v0 is a shared register that later calls may overwrite; it is
        // written back last.
        result = gpr(ctx, reg::v0);
    } else if (mode == 0xFFFF) {
        const uint16_t state = lhu(rdram, dialog_state);
        // No menu and no dialog: the animation value stands still.
        if (state == 0xFFFF) {
            advance = false;
        } else if (state == 0x14) {
            GVDA_CALL(func_802DAD54);
            // This dialog state is drawn, but without stepping the animation.
            advance = false;
        } else {
            GVDA_CALL(func_802DA1AC);
        }
    }
    if (advance) {
        sh(rdram, menu_animation, static_cast<uint16_t>(lhu(rdram, menu_animation) + 0x1000));
    }
    pop_group(rdram);
    set_gpr(ctx, reg::v0, result);
}

// Draws an overlay (its variable part for a nonzero a0) inside a group of fixed identifier.
GVDA_FUNC(func_802E3214) {
    // Saved first, because a0 is reused for the matrix call below.
    const uint32_t part = gpr(ctx, reg::a0);
    // 64 bytes hold one fixed-point matrix. They are taken before the group is pushed, so the
    // return on failure leaves no group open.
    const uint32_t block = take_frame_memory(rdram, ctx, 64);
    if (block == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, block);
    // The two positions are signed halves, so negative offsets work. The callee takes floats in
    // integer registers, hence the conversion to their bit patterns.
    set_gpr(ctx, reg::a1, f32_to_bits(static_cast<float>(lh(rdram, 0x803325F2))));
    set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(lh(rdram, 0x803325F4))));
    set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
    GVDA_CALL(func_80325688);
    push_group(rdram, 0x48554450, group_entry);
    // Pushes the matrix and multiplies it onto the current one. The mask turns the address into a
    // physical one, for example 0x80123440 into 0x00123440.
    append_command(rdram, 0x01040040, block & 0x1FFFFFFF);
    append_command(rdram, 0x06000000, 0x03029480);
    // The opening and closing lists around func_802E30B4 belong together and are both left out
    // when there is no variable part.
    if (part != 0) {
        append_command(rdram, 0x06000000, 0x03029570);
        set_gpr(ctx, reg::a0, part);
        GVDA_CALL(func_802E30B4);
        append_command(rdram, 0x06000000, 0x030295A0);
    }
    // Pops the matrix pushed above, so that drawing after this overlay gets the earlier transform
    // back.
    append_command(rdram, 0xBD000000, 0);
    pop_group(rdram);
}

// Draws screen transition a1 inside a group of fixed identifier; v0 what the drawing
// returned, else 0.
GVDA_FUNC(func_802CCBE8) {
    const uint32_t a0 = gpr(ctx, reg::a0);
    const int32_t kind = gpr_s(ctx, reg::a1);
    const uint32_t a2 = gpr(ctx, reg::a2);
    const uint32_t a3 = gpr(ctx, reg::a3);
    // Needed for the fifth argument of func_802CC4D8, which goes on the stack because a0 to a3
    // hold the first four.
    StackFrame frame(ctx, 0x28);
    push_group(rdram, 0x5452414E, group_entry_flagged);
    uint32_t result = 0;
    // Shared by the kinds from 8 up. The argument registers are loaded from the saved copies, and
    // a2 is cut to a signed byte: 0xFF is passed as -1.
    auto kinds_8_to_19 = [&](uint32_t mode, uint32_t flag) {
        set_gpr(ctx, reg::a0, a0);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(a2))));
        set_gpr(ctx, reg::a2, a3);
        set_gpr(ctx, reg::a3, mode);
        sw(rdram, frame.outgoing_arg(0), flag);
        GVDA_CALL(func_802CC4D8);
        result = gpr(ctx, reg::v0);
    };
    // From 8 up, an even kind and the odd one after it make the same call, so the direction of the
    // transition is not told apart here.
    switch (kind) {
    case 0:
    case 1:
        set_gpr(ctx, reg::a0, a0);
        // Unlike the kinds from 8 up, these two pass a2 on at full width.
        set_gpr(ctx, reg::a1, a2);
        set_gpr(ctx, reg::a2, a3);
        if (kind == 0) {
            GVDA_CALL(func_802CBBC4);
        } else {
            GVDA_CALL(func_802CBC20);
        }
        result = gpr(ctx, reg::v0);
        break;
    case 8:
    case 9: kinds_8_to_19(0, 0); break;
    case 10:
    case 11: kinds_8_to_19(1, 0); break;
    case 16:
    case 17: kinds_8_to_19(2, 1); break;
    case 18:
    case 19: kinds_8_to_19(3, 0); break;
    // Other kinds draw nothing, but still leave a balanced, empty group and return 0.
    default: break;
    }
    pop_group(rdram);
    set_gpr(ctx, reg::v0, result);
}

// Builds the deformable mesh list (a0 mode 1, 2 or 3): the triangles that interpolate
// in one group, those that must not in a second group of a new identifier each frame.
GVDA_FUNC(func_802DF748) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t a1 = gpr(ctx, reg::a1);
    const uint32_t a2 = gpr(ctx, reg::a2);
    const uint32_t a3 = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x60);
    const int16_t count = lh(rdram, mesh_count);
    // Refused before any memory is taken; the caller sees a zero list.
    if (count >= mesh_count_limit) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t vectors[3];
    for (uint32_t v = 0; v < 3; ++v) {
        // Slots 0x30, 0x38 and 0x40 are 8 bytes apart, though just three halves are read from the
        // first one here. The three results at 0x48 follow directly after them.
        vectors[v] = frame.slot(0x30 + 8 * v);
        set_gpr(ctx, reg::a0, vectors[v]);
        set_gpr(ctx, reg::a1, mesh_vectors[v]);
        GVDA_CALL(func_8037893C);
    }
    // A count of 7 makes 2 batches and 2 * 96 + 96 = 288 bytes. A batch needs at most two vertex
    // loads and five triangles, 56 bytes, as each triangle is in one class. The commands outside
    // the batches need at most 88. Check both sums when adding commands.
    const uint32_t list = take_frame_memory(rdram, ctx, static_cast<uint32_t>((count + 4) / 5) * 96 + 96);
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }

    set_gpr(ctx, reg::a0, mode);
    set_gpr(ctx, reg::a1, a1);
    GVDA_CALL(func_802DDF38);
    // Three signed halves that func_802DE114 receives by address; they are read back below, so
    // that call has to come first.
    const uint32_t results[3] = {frame.slot(0x48), frame.slot(0x4A), frame.slot(0x4C)};
    set_gpr(ctx, reg::a0, a3);
    set_gpr(ctx, reg::a1, a2);
    set_gpr(ctx, reg::a2, results[0]);
    set_gpr(ctx, reg::a3, results[1]);
    sw(rdram, frame.outgoing_arg(0), results[2]);
    GVDA_CALL(func_802DE114);
    const int32_t limit = mode == 2 ? 500 : 250;
    const int32_t first = lh(rdram, results[0]);
    set_gpr(ctx, reg::a0, a3);
    set_gpr(ctx, reg::a1, vectors[0]);
    // Keeps the argument at 1 or more. In mode 2 a first result of 900 passes 400, while 500 or
    // less passes 1.
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(first > limit ? first - limit : 1));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, results[1]))));
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, results[2]))));
    GVDA_CALL(func_802DE23C);

    // Loads a1 to a3 with the first vector's components, sign-extended. It is run again for every
    // triangle, because a call may change the argument registers.
    auto vector_args = [&] {
        for (uint32_t c = 0; c < 3; ++c) {
            set_gpr(ctx, reg::a1 + static_cast<int>(c),
                    static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, vectors[0] + 2 * c))));
        }
    };
    // The class bytes end at the next patch variable: a triangle count past them is cut.
    int32_t n = lh(rdram, mesh_triangles);
    if (n > static_cast<int32_t>(mesh_class_capacity)) {
        n = mesh_class_capacity;
    }
    // Decides whether the second group is written at all, which saves an empty group when every
    // triangle interpolates.
    bool any_class_1 = false;
    for (int32_t i = 0; i < n; ++i) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(i));
        vector_args();
        GVDA_CALL(func_802DE360);
        // A zero answer puts the triangle in class 1, the ones that must not interpolate. The
        // class bytes have to be complete before func_80801890 reads them.
        const uint8_t cls = gpr(ctx, reg::v0) == 0 ? 1 : 0;
        any_class_1 = any_class_1 || cls == 1;
        sb(rdram, mesh_classes + static_cast<uint32_t>(i), cls);
    }
    // The same three components as in vector_args, but starting at a0, as the calls below take no
    // index.
    for (uint32_t c = 0; c < 3; ++c) {
        set_gpr(ctx, reg::a0 + static_cast<int>(c),
                static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, vectors[0] + 2 * c))));
    }
    // Any other mode makes none of these calls and still goes on to build the list.
    if (mode == 1) {
        GVDA_CALL(func_802DE458);
    } else if (mode == 2) {
        GVDA_CALL(func_802DED38);
    } else if (mode == 3) {
        GVDA_CALL(func_802DE888);
    }
    set_gpr(ctx, reg::a0, vectors[0]);
    set_gpr(ctx, reg::a1, vectors[1]);
    set_gpr(ctx, reg::a2, vectors[2]);
    set_gpr(ctx, reg::a3, a2);
    sw(rdram, frame.outgoing_arg(0), a3);
    GVDA_CALL(func_802DEF2C);

    // Passes the count already cut to the class bytes, not the one in memory. The vectors fill a3,
    // t0 and t1, and the returned position is where the next command goes.
    auto triangles = [&](uint32_t at, uint32_t cls) {
        set_gpr(ctx, reg::a0, at);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(n));
        set_gpr(ctx, reg::a2, cls);
        set_gpr(ctx, reg::a3, vectors[0]);
        set_gpr(ctx, reg::t0, vectors[1]);
        set_gpr(ctx, reg::t1, vectors[2]);
        GVDA_CALL(func_80801890);
        return gpr(ctx, reg::v0);
    };
    // Modes 1 and 3 share the same opening list.
    uint32_t at = put_command(rdram, list, 0x06000000, mode == 2 ? 0x0B006CD8 : 0x0B006A50);
    // Built from the epoch alone, so the identifier stays the same from frame to frame until the
    // epoch changes. That is what lets these triangles be matched and interpolated.
    at = put_push_group(rdram, at, usable_identifier(mix(epoch(rdram) ^ 0xAFBD10EE)), group_entry_flagged);
    // Loads the current transform afresh inside the group instead of multiplying it onto the
    // matrix in place.
    at = put_command(rdram, at, 0x01020040, current_fixed_transform(rdram) & 0x1FFFFFFF);
    at = triangles(at, 0);
    at = put_pop_group(rdram, at);
    if (any_class_1) {
        // The frame counter changes the identifier each frame, so these triangles find no
        // counterpart in the frame before.
        const uint32_t id = mix(mix(lw(rdram, global::frame_counter) ^ 0xFA953405) ^ epoch(rdram));
        at = put_push_group(rdram, at, usable_identifier(id), group_entry);
        at = put_command(rdram, at, 0x01020040, current_fixed_transform(rdram) & 0x1FFFFFFF);
        at = triangles(at, 1);
        at = put_pop_group(rdram, at);
    }
    at = put_command(rdram, at, 0x06000000, 0x0B006AB0);
    // Ends the display list. The start of the list is returned, not this position.
    put_command(rdram, at, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, list);
}

// Writes the triangles of class a2 of the deformable mesh at list a0 (a1 triangles) in
// batches of five; a3, t0 and t1 go on to the vertex load. v0 the new list pointer.
GVDA_FUNC(func_80801890) {
    uint32_t list = gpr(ctx, reg::a0);
    const int32_t n = gpr_s(ctx, reg::a1);
    const uint32_t cls = gpr(ctx, reg::a2);
    const uint32_t a3 = gpr(ctx, reg::a3);
    const uint32_t t0 = gpr(ctx, reg::t0);
    const uint32_t t1 = gpr(ctx, reg::t1);
    StackFrame frame(ctx, 0x28);
    // The callee receives the current list position and the first triangle of the batch; the
    // position then moves on by one 8-byte command.
    auto load_vertices = [&](int32_t j) {
        set_gpr(ctx, reg::a0, list);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(j));
        set_gpr(ctx, reg::a2, a3);
        set_gpr(ctx, reg::a3, t0);
        sw(rdram, frame.outgoing_arg(0), t1);
        GVDA_CALL(func_802DF334);
        list += 8;
    };
    // The bound is the mesh count, not the triangle count, so batches without a triangle are
    // visited too.
    for (int32_t j = 0; j < lh(rdram, mesh_count); j += 5) {
        if (j >= n) {
            // Together with the load further down, the class 0 pass loads each batch exactly once,
            // even one past the last triangle. The class 1 pass skips batches it has nothing to
            // draw from.
            if (cls == 0) {
                load_vertices(j);
            }
            continue;
        }
        // The last batch may be short: with n = 12 and j = 10 it ends at 12 and holds two
        // triangles.
        const int32_t end = j + 5 < n ? j + 5 : n;
        bool has_class_1 = false;
        for (int32_t i = j; i < end; ++i) {
            has_class_1 = has_class_1 || lbu(rdram, mesh_classes + static_cast<uint32_t>(i)) == 1;
        }
        if (cls != 0 && !has_class_1) {
            continue;
        }
        load_vertices(j);
        for (int32_t i = j; i < end; ++i) {
            if (lbu(rdram, mesh_classes + static_cast<uint32_t>(i)) == cls) {
                // The index is relative to the batch, since each load replaces the vertices.
                // Triangle 7 in the batch from 5 has k = 2 and uses vertices 6, 7 and 8.
                list = put_command(rdram, list, 0xBF000000, triangle_word(static_cast<uint32_t>(i - j)));
            }
        }
    }
    set_gpr(ctx, reg::v0, list);
}

// Draws a menu object; the outermost ones of kind 8 inside a transform group.
GVDA_FUNC(func_8017A9E0) {
    const uint32_t object = gpr(ctx, reg::a0);
    // A null object is reported through func_8018D1F8 and not drawn.
    if (object == 0) {
        set_gpr(ctx, reg::a0, data::text_bad_object);
        GVDA_CALL(func_8018D1F8);
        return;
    }
    // This flag bit hides the object; its draw function is not called.
    if ((lbu(rdram, object + 0x13) & 0x02) != 0) {
        return;
    }
    // Nesting 0 means no other menu object is being drawn around this one, so groups do not end up
    // inside one another.
    if (lw(rdram, object + 0x0C) == 8 && lw(rdram, menu_nesting) == 0) {
        // The push needs two commands and so two slots, taken in this order. The pop goes in after
        // the draw call, once the nested objects have written theirs.
        put_command(rdram, next_menu_slot(rdram, ctx), 0x6400000C, 0);
        put_command(rdram, next_menu_slot(rdram, ctx), 0x00000001, 0);
        call_menu_draw(rdram, ctx, object);
        put_command(rdram, next_menu_slot(rdram, ctx), 0x6400000D, 0x00000001);
    } else {
        call_menu_draw(rdram, ctx, object);
    }
}

// Graph-node callback that draws the menu screen inside a transform group.
GVDA_FUNC(func_802764B0) {
    const uint32_t kind = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (kind != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t screen = lw(rdram, 0x8032D5E4);
    // 0x8033BAB0 is the byte that func_8027B1A0 sets to 1 when a screen transition starts, so the
    // call waits while it is nonzero.
    if (lw(rdram, screen + 0x18) != 0 && lbu(rdram, 0x8033BAB0) == 0) {
        set_gpr(ctx, reg::a0, lw(rdram, screen + 0x18));
        GVDA_CALL(func_8019C930);
    }
    const uint32_t node_word = lw(rdram, node + 0x18);
    set_gpr(ctx, reg::a0, node_word);
    GVDA_CALL(func_8019C9F8);
    // Setting the top bit turns the returned value into a cached memory address.
    const uint32_t screen_list = gpr(ctx, reg::v0) | 0x80000000u;
    sw(rdram, global::callback_word, 0x8019C874);
    GVDA_CALL(func_8019C9C8);
    // Only the low 16 bits of the answer are kept, sign-extended. They are the flag bits from
    // which func_80248E54 picks its sounds.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::v0)))));
    GVDA_CALL(func_80248E54);
    // Exactly five commands of 8 bytes: two for the push, one call of the screen list, one pop and
    // one end. Adding a command means raising this size.
    const uint32_t list = take_frame_memory(rdram, ctx, 0x28);
    if (list == 0) {
        // Without memory the screen list is returned bare, so the menu is still drawn, just
        // without its group.
        set_gpr(ctx, reg::v0, screen_list);
        return;
    }
    uint32_t at = put_push_group(rdram, list, usable_identifier(mix(mix(node_word ^ 0x080FB4A1) ^ epoch(rdram))),
                                 group_entry);
    at = put_command(rdram, at, 0x06000000, screen_list);
    at = put_pop_group(rdram, at);
    put_command(rdram, at, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, list);
}

// Plays the cue sound of the first flag bit of a0 that has one, then the reactions to
// bits 8 and 5 (the latter a rumble).
GVDA_FUNC(func_80248E54) {
    const uint32_t flags = gpr(ctx, reg::a0);
    struct Rule {
        uint32_t mask;
        uint32_t sound;
    };
    // The order is the priority. The mask 0x18 covers two bits, either of which is enough.
    constexpr Rule rules[] = {{0x01, 0x700A0081}, {0x02, 0x700B0081}, {0x04, 0x700C0081}, {0x18, 0x70080081},
                              {0x20, 0x70090081}, {0x40, 0x70060081}, {0x80, 0x70070081}};
    for (const Rule& rule : rules) {
        if ((flags & rule.mask) != 0) {
            set_gpr(ctx, reg::a0, rule.sound);
            set_gpr(ctx, reg::a1, global::sound_fixed_position);
            GVDA_CALL(func_8031EB00);
            // At most one cue is played, but the tests below still run: flags 0x21 play the sound
            // for 0x01 and also start the rumble for 0x20.
            break;
        }
    }
    if ((flags & 0x100) != 0) {
        set_gpr(ctx, reg::a0, 0x14);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_80249494);
    }
    if ((flags & 0x20) != 0) {
        set_gpr(ctx, reg::a0, 10);
        set_gpr(ctx, reg::a1, 60);
        GVDA_CALL(func_80801A50);
    }
}

// Loads the menu data segment and relocates its words; v0 the menu code's pointer for
// segment address a0. Without memory for it, nothing is copied (v0 = 0).
GVDA_FUNC(func_801A7074) {
    const uint32_t address = gpr(ctx, reg::a0);
    constexpr uint32_t rom_start = 0x002739A0;
    // The size is 0x32780 bytes, so segment addresses run from 0x04000000 up to, not including,
    // 0x04032780.
    constexpr uint32_t size = 0x002A6120 - rom_start;
    constexpr uint32_t segment_base = 0x04000000;
    set_gpr(ctx, reg::a0, size);
    GVDA_CALL(func_8019BD90);
    const uint32_t copy = gpr(ctx, reg::v0);
    if (copy == 0) {
        set_gpr(ctx, reg::a0, data::text_no_dram);
        GVDA_CALL(func_8018D298);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, rom_start);
    set_gpr(ctx, reg::a1, copy);
    set_gpr(ctx, reg::a2, size);
    // The segment must be in memory before the loop below rewrites its words.
    GVDA_CALL(func_801A6F98);
    for (uint32_t at = copy; at < copy + size; at += 4) {
        const uint32_t value = lw(rdram, at);
        // The subtraction is unsigned, so a word below the segment base wraps to a huge value and
        // one comparison tests both ends. 0x04000010 becomes copy + 0x10. Any word in this range
        // is treated as a pointer, whatever it stands for.
        if (value - segment_base < size) {
            sw(rdram, at, value - segment_base + copy);
        }
    }
    // The requested address is moved by the same distance as the words in the copy.
    set_gpr(ctx, reg::a0, copy + address - segment_base);
    GVDA_CALL(func_80183B20);
    // Kept across func_8019BB44, which receives the copy only after func_80183B20 has used it.
    const uint32_t result = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, copy);
    GVDA_CALL(func_8019BB44);
    set_gpr(ctx, reg::v0, result);
}

// HUD counter whose entries keep the left anchor.
GVDA_FUNC(func_802E3744) {
    // Taken before the first entry is queued, so anchor_added touches just the entries made here.
    const int32_t old_count = lh(rdram, hud_text_count);
    hud_text(rdram, ctx, 22, 209, data::text_comma);
    hud_text(rdram, ctx, 38, 209, data::text_star);
    hud_number(rdram, ctx, 54, 209, data::text_decimal, lh(rdram, 0x8033B260));
    anchor_added(rdram, old_count, 0);
}

// HUD counter anchored to the right edge; it blinks out when the byte at 0x803316D4 is 1.
GVDA_FUNC(func_802E380C) {
    // The counter is big-endian, so +3 is its lowest byte. Bit 0x08 flips every 8 frames: 8 frames
    // shown, 8 frames hidden.
    if (lbu(rdram, 0x803316D4) == 1 && (lbu(rdram, global::frame_counter + 3) & 0x08) != 0) {
        return;
    }
    const int32_t old_count = lh(rdram, hud_text_count);
    hud_text(rdram, ctx, 242, 209, data::text_minus);
    const int16_t value = lh(rdram, 0x8033B264);
    // From 100 on the star is dropped and the number starts in its place at 258, which makes room
    // for the third digit.
    if (value < 100) {
        hud_text(rdram, ctx, 258, 209, data::text_star);
        hud_number(rdram, ctx, 272, 209, data::text_decimal, value);
    } else {
        hud_number(rdram, ctx, 258, 209, data::text_decimal, value);
    }
    anchor_added(rdram, old_count, data::edge_alignment);
}

// HUD timer anchored to the right edge, and its two icons.
GVDA_FUNC(func_802E395C) {
    // Counts thirtieths of a second, so 1800 make a minute. A value of 5000 gives 2 minutes, 46
    // seconds and 6 tenths.
    const uint32_t t = lhu(rdram, 0x8033B26C);
    const int32_t old_count = lh(rdram, hud_text_count);
    hud_text(rdram, ctx, 170, 185, data::text_time);
    const uint32_t minutes = t / 1800;
    const uint32_t seconds = (t - 1800 * minutes) / 30;
    // The remainder is 0 to 29, so this stays a single digit from 0 to 9.
    const uint32_t tenths = (t - 1800 * minutes - 30 * seconds) / 3;
    hud_number(rdram, ctx, 229, 185, data::text_minutes, static_cast<int32_t>(minutes));
    hud_number(rdram, ctx, 249, 185, data::text_two_digits, static_cast<int32_t>(seconds));
    hud_number(rdram, ctx, 283, 185, data::text_decimal, static_cast<int32_t>(tenths));
    // The text is only queued here and drawn later by func_802D6C88, so its anchor goes into the
    // table. The icons below are drawn at once and need the origin set around them.
    anchor_added(rdram, old_count, data::edge_alignment);

    append_command(rdram, 0x06000000, 0x02011AC0);
    origin_left(rdram);
    const uint32_t table = resolve(rdram, ctx, 0x02007700);
    hud_icon(rdram, ctx, false, 239, 32, lw(rdram, table + 0xE0));
    hud_icon(rdram, ctx, false, 274, 32, lw(rdram, table + 0xE4));
    // Without this reset, the rectangles drawn next would keep the edge alignment.
    origin_right(rdram);
    append_command(rdram, 0x06000000, 0x02011B28);
}

// HUD icons by the state bits at 0x80332608, anchored to the left edge.
GVDA_FUNC(func_802E3B3C) {
    const uint16_t state = lhu(rdram, 0x80332608);
    const uint32_t table = resolve(rdram, ctx, 0x02007C7C);
    if (state == 0) {
        // Leaves before the opening list and the origin change, so there is nothing to undo.
        return;
    }
    append_command(rdram, 0x06000000, 0x02011AC0);
    origin_left(rdram);
    hud_icon(rdram, ctx, false, 266, 205, lw(rdram, table));
    // Each case needs exactly one of the low three bits; with several set, such as 3, no second
    // icon is drawn.
    switch (state & 7) {
    case 1: hud_icon(rdram, ctx, false, 282, 205, lw(rdram, table + 0x04)); break;
    case 2: hud_icon(rdram, ctx, false, 282, 205, lw(rdram, table + 0x08)); break;
    case 4: hud_icon(rdram, ctx, false, 282, 205, lw(rdram, table + 0x0C)); break;
    default: break;
    }
    // The two bits exclude each other: 0x08 draws an icon below the row, 0x10 one above it, and
    // both together draw neither.
    if ((state & 0x18) == 0x08) {
        hud_icon(rdram, ctx, true, 270, 221, lw(rdram, table + 0x14));
    } else if ((state & 0x18) == 0x10) {
        hud_icon(rdram, ctx, true, 270, 197, lw(rdram, table + 0x10));
    }
    origin_right(rdram);
    append_command(rdram, 0x06000000, 0x02011B28);
}
