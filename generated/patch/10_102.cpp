// Scene-graph walk and interpolation tags.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

// Scene-graph node fields.
using node_type = records::node::kind;
using node_flags = records::node::flags;
using node_layer = Field<int8_t, 0x02>; // of a generated-list node
using node_next = records::node::next;
using node_parent = records::node::parent;
using node_child = records::node::first_child;
using node_callback = records::node::routine;
// The eight head words end at 0x14 + 8 * 4 = 0x34, exactly where the tails begin. A zero head
// marks an empty layer.
constexpr uint32_t master_heads = 0x14; // 8 words
constexpr uint32_t master_tails = 0x34; // 8 words
using lod_lower = Field<int16_t, 0x14>;
using lod_upper = Field<int16_t, 0x16>;
using fill_colour = Field<uint32_t, 0x1C>;
constexpr uint32_t camera_position = 0x1C; // 3 floats
// Starts right behind the three floats of the position (0x1C + 12) and ends at 0x34, where the
// camera's transform word lies.
constexpr uint32_t camera_focus = 0x28;    // 3 floats
using camera_transform = Field<uint32_t, 0x34>;
using camera_roll = Field<int16_t, 0x38>;
using camera_angle = Field<int16_t, 0x3A>;
using object_drawn_list = Field<uint32_t, 0x50>;

constexpr uint16_t flag_active = 0x01;
// Tested after the active bit but before the type, so a node with this bit goes to func_8027DE68
// whatever its type.
constexpr uint16_t flag_children_only = 0x02;
constexpr uint16_t flag_depth_buffer = 0x08;

// Layer entry (20 bytes).
using entry_transform = Field<uint32_t, 0x00>;
using entry_list = Field<uint32_t, 0x04>;
using entry_next = Field<uint32_t, 0x08>;
using entry_identifier = Field<uint32_t, 0x0C>;
using entry_flag = Field<uint32_t, 0x10>;
constexpr uint32_t entry_size = 20;

// Game state of the walk.
constexpr uint32_t master_list = global::display_ancestor_4;
constexpr uint32_t current_camera = global::display_ancestor_276;
constexpr uint32_t object_key = global::display_ancestor_24;
constexpr uint32_t key_record = global::display_object;
constexpr uint32_t depth = global::depth_matrix_stack;          // s16
constexpr uint32_t fixed_transforms = global::matrix_stack_fixed; // word per depth
constexpr uint32_t entry_pool = global::data_8033c388;
constexpr uint32_t render_modes = 0x8032DEB0;        // 8 words, then 8 with the depth bit
// Sixteen words from here reach 0x8032DE70 + 0x40 = 0x8032DEB0, the start of render_modes, so one
// index from 0 to 15 serves both tables.
constexpr uint32_t render_mode_flags = 0x8032DE70;   // the same layout

// 500 * 500: distances are compared squared, which saves a square root.
constexpr float teleport_distance_squared = 250000.0f;
constexpr uint32_t camera_group_value = 0x50524F4A;
// Compared with a squared cosine; the square of cos 45 degrees is 0.5, so this limit lies a hair
// beyond 45 degrees.
constexpr uint32_t cut_angle_bits = 0x3EFFFEBD; // 0.49999

// Bound of the walk over a sibling ring: more nodes of 20 bytes than RDRAM holds.
constexpr uint32_t node_bound = 0x800000 / entry_size;
// Bound of a layer's entry list: more entries (40 bytes of commands each) than a
// display-list buffer holds.
constexpr uint32_t entry_bound = var::display_list_buffer_size / 40;

void walk_ring(uint8_t* rdram, velkor_context* ctx, uint32_t first) {
    // Recursion into the walk goes through register a0, so a caller must already hold its own node
    // in a local. The first node must not be zero, because the walk reads its parent at once.
    set_gpr(ctx, reg::a0, first);
    GVDA_CALL(func_8027DEA8);
}

// Calls the handler `name` with a0 = node.
#define GVDA_HANDLE(name, node)                                                                                  \
    do {                                                                                                         \
        set_gpr(ctx, reg::a0, node);                                                                             \
        GVDA_CALL(name);                                                                                         \
    } while (0)

// The position sample of an object node, once per frame: a move of more than 500 units
// since the last sample counts as a teleport.
void sample_position(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    const int32_t slot = object_slot(node);
    // A negative slot means the node has no place in the per-object tables, so there is nothing to
    // compare or store.
    if (slot < 0) {
        return;
    }
    const uint32_t frame = lw(rdram, global::frame_counter);
    const uint32_t frame_word = var::sample_frames + 4u * static_cast<uint32_t>(slot);
    // An object drawn again in the same frame keeps its first sample and cannot count a second
    // teleport.
    if (lw(rdram, frame_word) == frame) {
        return;
    }
    const uint32_t last = var::sample_positions + 12u * static_cast<uint32_t>(slot);
    const float dx = object::node_pos_x::load(rdram, node) - lwc1(rdram, last);
    const float dy = object::node_pos_y::load(rdram, node) - lwc1(rdram, last + 4);
    const float dz = object::node_pos_z::load(rdram, node) - lwc1(rdram, last + 8);
    // The comparison is strict: a move of (300, 400, 0) gives 250000 and does not count, while
    // (300, 401, 0) gives 250801 and does.
    if (dx * dx + dy * dy + dz * dz > teleport_distance_squared) {
        const uint32_t counter = var::teleport_counters + static_cast<uint32_t>(slot);
        // The count is one byte and wraps from 255 to 0. That does no harm, since
        // layer_entry_identifier needs a value that changed, not a total.
        sb(rdram, counter, static_cast<uint8_t>(lbu(rdram, counter) + 1));
    }
    // Comes after the three differences are taken, because a0 points at the stored sample they
    // were measured from.
    set_gpr(ctx, reg::a0, last);
    set_gpr(ctx, reg::a1, object::node_pos_x::at(node));
    GVDA_CALL(func_80378800);
    sw(rdram, frame_word, frame);
}

void draw_object(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    // Sampling must precede the drawing: a layer entry appended while the object is drawn reads
    // the teleport counter for its identifier, and has to see this frame's jump.
    sample_position(rdram, ctx, node);
    GVDA_HANDLE(func_8027D6FC, node);
}

// What a master-list node does in a walk: fill its eight layers from its children, then
// emit them.
void run_master_list(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    // While this word is nonzero, func_8027B904 accepts entries and handle_node ignores further
    // nodes of type 0x04, so two fills cannot mix.
    sw(rdram, master_list, node);
    // Cleared so that the emission sees a projection node only if this walk met one.
    sw(rdram, var::projection_node, 0);
    for (uint32_t i = 0; i < 8; ++i) {
        // Heads and tails left from the previous fill would chain into old entries, so both are
        // emptied before the walk.
        sw(rdram, node + master_heads + 4 * i, 0);
        sw(rdram, node + master_tails + 4 * i, 0);
    }
    // Both callers have checked that the child is not zero.
    walk_ring(rdram, ctx, node_child::load(rdram, node));
    GVDA_HANDLE(func_8027B6C0, node);
    // Opens the gate for the next master-list node; left set, it would make that node be skipped.
    sw(rdram, master_list, 0);
    sw(rdram, var::projection_node, 0);
}

void handle_node(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    const uint16_t type = static_cast<uint16_t>(node_type::load(rdram, node));
    const uint16_t flags = node_flags::load(rdram, node);
    // An inactive node is dropped together with its children, unless its type is 0x18, which may
    // still be drawn from farther away.
    if ((flags & flag_active) == 0) {
        if (type != 0x18) {
            return;
        }
        set_gpr(ctx, reg::a0, node);
        GVDA_CALL(func_80801000);
        // A nonzero v0 means that func_80801000 took a snapshot of the object. func_80801278 must
        // then follow the drawing to put it back, so the two calls belong together.
        if (gpr(ctx, reg::v0) != 0) {
            draw_object(rdram, ctx, node);
            GVDA_HANDLE(func_80801278, node);
        }
        GVDA_HANDLE(draw_distance_coins, node);
        // Must stay behind func_80801278, whose restore copies the whole object, this word
        // included, and would undo an earlier clear.
        object_drawn_list::store(rdram, node, 0);
        return;
    }
    if ((flags & flag_children_only) != 0) {
        GVDA_HANDLE(func_8027DE68, node);
        return;
    }
    switch (type) {
    case 0x02:
        // Outside a fill there are no layers to wrap in a projection group, so the node is not
        // noted.
        if (lw(rdram, master_list) != 0) {
            sw(rdram, var::projection_node, node);
        }
        GVDA_HANDLE(func_8027BA98, node);
        break;
    case 0x04:
        if (lw(rdram, master_list) == 0 && node_child::load(rdram, node) != 0) {
            run_master_list(rdram, ctx, node);
        }
        break;
    case 0x0B: GVDA_HANDLE(func_8027BDF0, node); break;
    case 0x15: GVDA_HANDLE(func_8027C114, node); break;
    case 0x16: GVDA_HANDLE(func_8027C238, node); break;
    case 0x17: GVDA_HANDLE(func_8027C35C, node); break;
    case 0x18:
        // Coins follow the object itself; draw_distance_coins makes its own checks and returns
        // early for objects that are not a distant formation.
        draw_object(rdram, ctx, node);
        GVDA_HANDLE(draw_distance_coins, node);
        break;
    case 0x19: GVDA_HANDLE(func_8027CA70, node); break;
    case 0x1A: GVDA_HANDLE(func_8027C594, node); break;
    case 0x1B: GVDA_HANDLE(func_8027C73C, node); break;
    case 0x1C: GVDA_HANDLE(func_8027C474, node); break;
    case 0x28: GVDA_HANDLE(func_8027D0B8, node); break;
    case 0x29: GVDA_HANDLE(func_8027DA10, node); break;
    case 0x103: GVDA_HANDLE(func_8027BC74, node); break;
    case 0x10C: GVDA_HANDLE(func_8027BE84, node); break;
    case 0x114: GVDA_HANDLE(func_8027BF58, node); break;
    case 0x12A: GVDA_HANDLE(func_8027C7A4, node); break;
    case 0x12C: GVDA_HANDLE(func_8027C858, node); break;
    case 0x12E: GVDA_HANDLE(func_8027DA84, node); break;
    default: GVDA_HANDLE(func_8027DE68, node); break;
    }
}

// The identifier of a layer entry appended now.
uint32_t layer_entry_identifier(uint8_t* rdram) {
    uint32_t key = lw(rdram, object_key);
    const uint32_t record = lw(rdram, key_record);
    // The word at 0x1C of the record replaces the object key when both the record and that word
    // are nonzero.
    if (record != 0 && lw(rdram, record + 0x1C) != 0) {
        key = lw(rdram, record + 0x1C);
    }
    const int32_t slot = object_slot(key);
    // A key without a slot counts as having no teleports.
    const uint32_t teleports = slot >= 0 ? lbu(rdram, var::teleport_counters + static_cast<uint32_t>(slot)) : 0;
    uint32_t context = lw(rdram, var::walked_node);
    if (context != 0) {
        const uint32_t parent = node_parent::load(rdram, context);
        // Under a parent of type 0x10C the walk visits a single child. Using the parent as context
        // keeps the identifier the same when another child is walked in a later frame.
        if (parent != 0 && node_type::load(rdram, parent) == 0x10C) {
            context = parent;
        }
    }
    // Any change in context, teleport count or camera epoch gives other input to the chain. After
    // one teleport the middle word is key + 1, so the entry is no longer matched with its earlier
    // self.
    const uint32_t id = chain_identifier({context, key + teleports, lw(rdram, var::camera_epoch)});
    // draw_distance_coins sets the seed around each coin it draws. Its coins share one scratch
    // object and one walked node, so without the seed their entries would get equal identifiers.
    const uint32_t seed = lw(rdram, var::coin_seed);
    if (seed == 0) {
        return id;
    }
    // The shifts and multiplications spread neighbouring seeds, which differ in a few low bits,
    // over the whole word; the unsigned products wrap at 32 bits.
    uint32_t y = mix(id) ^ seed;
    y ^= y >> 16;
    y *= mix_m1;
    y ^= y >> 13;
    y *= 0xD1CBA227u;
    y ^= y >> 13;
    y *= mix_m2;
    y ^= y >> 16;
    return usable_identifier(y);
}

float distance_squared(uint8_t* rdram, uint32_t a, uint32_t b) {
    // Both arguments are addresses of three consecutive floats, and the result stays squared to
    // match teleport_distance_squared.
    const float dx = lwc1(rdram, a) - lwc1(rdram, b);
    const float dy = lwc1(rdram, a + 4) - lwc1(rdram, b + 4);
    const float dz = lwc1(rdram, a + 8) - lwc1(rdram, b + 8);
    return dx * dx + dy * dy + dz * dz;
}

// A camera cut: another camera, a skipped frame, a jump of either point by more than 500
// units, or a view direction turned by more than about 45 degrees.
bool camera_cut(uint8_t* rdram, uint32_t node) {
    if (lw(rdram, var::last_camera) != node) {
        return true;
    }
    // The sum wraps with the counter, so 0xFFFFFFFF is followed correctly by 0. A second pass in
    // the same frame also differs from last + 1 and counts as a cut.
    if (lw(rdram, global::frame_counter) != lw(rdram, var::last_camera_frame) + 1) {
        return true;
    }
    const uint32_t position = node + camera_position;
    const uint32_t focus = node + camera_focus;
    // Written as a negated <= so that a NaN in either point counts as a cut; a jump of exactly 500
    // units does not.
    if (!(distance_squared(rdram, var::last_camera_position, position) <= teleport_distance_squared)) {
        return true;
    }
    if (!(distance_squared(rdram, var::last_camera_focus, focus) <= teleport_distance_squared)) {
        return true;
    }
    float old_dir[3], new_dir[3];
    for (uint32_t i = 0; i < 3; ++i) {
        old_dir[i] = lwc1(rdram, var::last_camera_focus + 4 * i) - lwc1(rdram, var::last_camera_position + 4 * i);
        new_dir[i] = lwc1(rdram, focus + 4 * i) - lwc1(rdram, position + 4 * i);
    }
    const float dot = old_dir[0] * new_dir[0] + old_dir[1] * new_dir[1] + old_dir[2] * new_dir[2];
    // Squaring the dot product below loses its sign, so a turn beyond 90 degrees has to be caught
    // here first.
    if (dot < 0.0f) {
        return true;
    }
    const float old_length = old_dir[0] * old_dir[0] + old_dir[1] * old_dir[1] + old_dir[2] * old_dir[2];
    const float new_length = new_dir[0] * new_dir[0] + new_dir[1] * new_dir[1] + new_dir[2] * new_dir[2];
    // Tests cos² without roots or divisions. From (0, 0, -100) to (100, 0, -100) the dot product
    // is 10000, and 1e8 >= 0.49999 * 2e8 holds, so there is no cut; with 101 for the x the right
    // side passes 1e8 and it is one. Two zero directions give 0 >= 0, no cut.
    return !(dot * dot >= bits_to_f32(cut_angle_bits) * (old_length * new_length));
}

void call_node_callback(uint8_t* rdram, velkor_context* ctx, uint32_t callback, uint32_t node) {
    // The callback's answer stays in v0: func_8027C858 reads it as a display list, the camera node
    // ignores it.
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, node);
    set_gpr(ctx, reg::a2, current_float_transform(rdram));
    call_indirect(rdram, ctx, callback);
}

void append_to_layer(uint8_t* rdram, velkor_context* ctx, uint32_t list, uint32_t layer) {
    set_gpr(ctx, reg::a0, list);
    set_gpr(ctx, reg::a1, layer);
    GVDA_CALL(func_8027B904);
}

} // namespace

// Walks a ring of sibling nodes (only the first when its parent is of type 0x10C),
// dispatching each by type; inactive object nodes may still be drawn at extended
// distance.
GVDA_FUNC(func_8027DEA8) {
    // Kept in a local because the handlers reuse a0, and because the ring is complete when the
    // walk comes back to this node.
    const uint32_t first = gpr(ctx, reg::a0);
    const uint32_t parent = node_parent::load(rdram, first);
    const bool single = parent != 0 && node_type::load(rdram, parent) == 0x10C;
    // A ring whose links never return to the first node would loop forever; the bound is 0x800000
    // / 20 = 419430 steps.
    BoundedWalk walk(node_bound, "scene-graph sibling ring");
    uint32_t node = first;
    while (walk.next()) {
        // Handlers walk their own children through this same function. Saving and restoring the
        // word makes an outer node the walked one again for whatever it appends after its
        // children.
        const uint32_t saved = lw(rdram, var::walked_node);
        sw(rdram, var::walked_node, node);
        handle_node(rdram, ctx, node);
        sw(rdram, var::walked_node, saved);
        if (single) {
            break;
        }
        node = node_next::load(rdram, node);
        if (node == first) {
            break;
        }
    }
}

// Level-of-detail node: walks its children when the distance in front of the camera,
// as the option scales it, lies in the node's range.
GVDA_FUNC(func_8027BDF0) {
    const uint32_t node = gpr(ctx, reg::a0);
    // The halfword at 0x1C is the integer part of the z translation in the fixed-point matrix.
    // Points ahead of the camera have negative z, hence the minus sign.
    int32_t d = -static_cast<int32_t>(lh(rdram, current_fixed_transform(rdram) + 0x1C));
    call_symbol(rdram, ctx, symbol::level_of_detail);
    const uint32_t option = gpr(ctx, reg::v0);
    // Option 0 picks the nodes whose range contains distance 0; option 4 quarters the distance, so
    // 3000 becomes 750 and still falls in a range of 0 to 1000. Other values leave it as measured.
    if (option == 0) {
        d = 0;
    } else if (option == 4) {
        d = static_cast<int16_t>(d) / 4;
    }
    const int16_t distance = static_cast<int16_t>(d);
    const uint32_t child = node_child::load(rdram, node);
    // The upper bound is exclusive, so with ranges 0 to 1000 and 1000 to 3000 a distance of
    // exactly 1000 selects the second one alone.
    if (lod_lower::load(rdram, node) <= distance && distance < lod_upper::load(rdram, node) && child != 0) {
        walk_ring(rdram, ctx, child);
    }
}

// Emits a master list's eight layers, every entry inside a transform group, the whole
// inside the camera's projection group.
GVDA_FUNC(func_8027B6C0) {
    const uint32_t node = gpr(ctx, reg::a0);
    // Held in a local so that opening and closing the projection group depend on the same value.
    const uint32_t projection = lw(rdram, var::projection_node);
    if (projection != 0) {
        // The epoch is part of the identifier, so a camera cut also gives the projection group a
        // new one.
        push_group(rdram, chain_identifier({projection, camera_group_value, lw(rdram, var::camera_epoch)}),
                   group_projection);
    }
    const bool depth_buffer = (node_flags::load(rdram, node) & flag_depth_buffer) != 0;
    if (depth_buffer) {
        append_command(rdram, 0xE7000000, 0);
        append_command(rdram, 0xB7000000, 0x00000001);
    }
    for (uint32_t layer = 0; layer < 8; ++layer) {
        // An empty layer is skipped before its render mode is set and costs no commands.
        uint32_t entry = lw(rdram, node + master_heads + 4 * layer);
        if (entry == 0) {
            continue;
        }
        // With the depth bit, layer 3 uses word 11, in the second half of both tables.
        const uint32_t index = layer + (depth_buffer ? 8 : 0);
        append_command(rdram, 0xB900031D, lw(rdram, render_modes + 4 * index) | lw(rdram, render_mode_flags + 4 * index));
        BoundedWalk walk(entry_bound, "layer entry list");
        while (entry != 0 && walk.next()) {
            // Each push is matched by the pop below within the same pass, so groups stay balanced
            // however many entries a layer has.
            push_group(rdram, entry_identifier::load(rdram, entry),
                       entry_flag::load(rdram, entry) != 0 ? group_entry_flagged : group_entry);
            // The mask turns a virtual address into a physical one: 0x80123450 becomes 0x00123450.
            append_command(rdram, 0x01020040, entry_transform::load(rdram, entry) & 0x1FFFFFFF);
            append_command(rdram, 0x06000000, entry_list::load(rdram, entry));
            pop_group(rdram);
            entry = entry_next::load(rdram, entry);
        }
    }
    // Mirrors the pair of commands sent before the layers, under the same condition.
    if (depth_buffer) {
        append_command(rdram, 0xE7000000, 0);
        append_command(rdram, 0xB6000000, 0x00000001);
    }
    if (projection != 0) {
        append_command(rdram, 0x6400000D, 0x00000101);
    }
}

// Appends display list a0 to layer a1 of the master list being filled, with its
// identifier.
GVDA_FUNC(func_8027B904) {
    // Both arguments are read before a0 and a1 are reused for the pool request.
    const uint32_t list = gpr(ctx, reg::a0);
    const uint32_t layer = gpr(ctx, reg::a1);
    const uint32_t master = lw(rdram, master_list);
    // With no fill in progress the list is dropped without an error.
    if (master == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, lw(rdram, entry_pool));
    set_gpr(ctx, reg::a1, entry_size);
    GVDA_CALL(func_80278AB8);
    const uint32_t entry = gpr(ctx, reg::v0);
    const uint32_t walked = lw(rdram, var::walked_node);
    // Stores the matrix's address, not its contents, so the matrix must stay unchanged until the
    // commands made from this entry have been used.
    entry_transform::store(rdram, entry, current_fixed_transform(rdram));
    entry_list::store(rdram, entry, list);
    entry_next::store(rdram, entry, 0);
    entry_identifier::store(rdram, entry, layer_entry_identifier(rdram));
    // An entry made under a node of type 0x28 is marked here; func_8027B6C0 then pushes its group
    // with group_entry_flagged.
    entry_flag::store(rdram, entry, walked != 0 && node_type::load(rdram, walked) == 0x28 ? 1 : 0);
    // For layer 2 the head is at 0x14 + 8 = 0x1C and the tail at 0x34 + 8 = 0x3C. The layer must
    // lie between 0 and 7, as a head index of 8 would fall on the first tail.
    const uint32_t head = master + master_heads + 4 * layer;
    const uint32_t tail = master + master_tails + 4 * layer;
    if (lw(rdram, head) == 0) {
        sw(rdram, head, entry);
    } else {
        // Linking behind the tail keeps entries in the order they were appended, which is also the
        // order they are emitted in.
        entry_next::store(rdram, lw(rdram, tail), entry);
    }
    sw(rdram, tail, entry);
}

// Renders one master-list node outside a walk.
GVDA_FUNC(func_8027BA00) {
    const uint32_t node = gpr(ctx, reg::a0);
    // Refuses to start inside another fill, whose layers it would replace, and skips a node
    // without children.
    if (lw(rdram, master_list) != 0 || node_child::load(rdram, node) == 0) {
        return;
    }
    run_master_list(rdram, ctx, node);
}

// Generated-list node: the callback's list, or the clear of the rows between the borders.
GVDA_FUNC(func_8027C858) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t callback = node_callback::load(rdram, node);
    uint32_t result = 0;
    if (callback != 0) {
        call_node_callback(rdram, ctx, callback, node);
        result = gpr(ctx, reg::v0);
        if (result != 0) {
            append_to_layer(rdram, ctx, result & 0x1FFFFFFF, static_cast<uint32_t>(node_layer::load(rdram, node)));
        }
    }
    // The clear is built when there is no callback or it returned zero, and when a fill is running
    // that can take it.
    if (result == 0 && lw(rdram, master_list) != 0) {
        const uint32_t border = screen_border_size(rdram, ctx);
        // Room for the seven commands below, 7 * 8 = 0x38 bytes; adding a command means raising
        // this size.
        const uint32_t list = take_frame_memory(rdram, ctx, 0x38);
        if (list != 0) { // else no frame memory is left: no clear this frame
            uint32_t at = list;
            at = put_command(rdram, at, 0xE7000000, 0);
            at = put_command(rdram, at, 0xBA001402, 0x00300000);
            at = put_command(rdram, at, 0xF7000000, fill_colour::load(rdram, node));
            at = put_command(rdram, at, fill_rows_word0(border), fill_rows_word1(border));
            at = put_command(rdram, at, 0xE7000000, 0);
            at = put_command(rdram, at, 0xBA001402, 0);
            put_command(rdram, at, 0xB8000000, 0);
            // Layer 0 is emitted first, so the clear comes before the contents of the higher
            // layers.
            append_to_layer(rdram, ctx, list, 0);
        }
    }
    const uint32_t child = node_child::load(rdram, node);
    // Children come last, so what they append to a layer lands behind this node's own entry there.
    if (child != 0) {
        walk_ring(rdram, ctx, child);
    }
}

// Camera node: detects cuts for the transform-group identifiers, then pushes the
// projection rotation and the look-at transform as the game does.
GVDA_FUNC(func_8027BF58) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x70);
    // The 64-byte matrix takes 0x20 to 0x60 of the 0x70-byte frame.
    const uint32_t look_at = frame.slot(0x20); // the look-at float matrix
    const uint32_t rotation = take_frame_memory(rdram, ctx, 64);
    const uint32_t fixed = take_frame_memory(rdram, ctx, 64);
    const uint32_t callback = node_callback::load(rdram, node);
    if (callback != 0) {
        call_node_callback(rdram, ctx, callback, node);
    }

    // Runs after the callback, which may move the camera, and before the last_camera words are
    // overwritten below, since it compares against them.
    if (camera_cut(rdram, node)) {
        // The epoch feeds the projection's identifier and those of the layer entries, so raising
        // it before the children are walked separates all of them from the previous frame.
        sw(rdram, var::camera_epoch, lw(rdram, var::camera_epoch) + 1);
    }
    sw(rdram, var::last_camera, node);
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, var::last_camera_position + i, lw(rdram, node + camera_position + i));
        sw(rdram, var::last_camera_focus + i, lw(rdram, node + camera_focus + i));
    }
    sw(rdram, var::last_camera_frame, lw(rdram, global::frame_counter));
    sw(rdram, var::projection_node, node);
    // Tested after the camera's history is updated, so that a frame short of memory does not look
    // like a cut in the next one. The matrix depth has not been raised yet, so returning leaves it
    // balanced.
    if (rotation == 0 || fixed == 0) {
        return; // no frame memory left: nothing under this camera is drawn this frame
    }

    set_gpr(ctx, reg::a0, rotation);
    // The 16-bit angle is sign-extended for the register: -1 is passed as 0xFFFFFFFF.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(camera_angle::load(rdram, node))));
    GVDA_CALL(func_8037A4B8);
    append_command(rdram, 0x01010040, rotation & 0x1FFFFFFF);
    set_gpr(ctx, reg::a0, look_at);
    set_gpr(ctx, reg::a1, node + camera_position);
    set_gpr(ctx, reg::a2, node + camera_focus);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(camera_roll::load(rdram, node))));
    GVDA_CALL(func_80378F84);
    const uint32_t current = current_float_transform(rdram);
    // The result goes to the stack slot 64 bytes on, one matrix above the current one, which stays
    // intact for the camera's siblings.
    set_gpr(ctx, reg::a0, current + 64);
    set_gpr(ctx, reg::a1, look_at);
    set_gpr(ctx, reg::a2, current);
    GVDA_CALL(func_80379F60);
    const int16_t new_depth = static_cast<int16_t>(lh(rdram, depth) + 1);
    sh(rdram, depth, static_cast<uint16_t>(new_depth));
    // Read again after the depth was raised, so that it refers to the new top of the stack.
    const uint32_t transform = current_float_transform(rdram);
    set_gpr(ctx, reg::a0, fixed);
    set_gpr(ctx, reg::a1, transform);
    GVDA_CALL(func_8037A434);
    // Sets the fixed-point matrix for the new depth before the walk, as children's layer entries
    // store the address of the current one.
    sw(rdram, fixed_transforms + 4u * static_cast<uint32_t>(new_depth), fixed);

    const uint32_t child = node_child::load(rdram, node);
    if (child != 0) {
        // The camera word and the node's transform are valid for the children's walk; the word is
        // cleared again right after it.
        sw(rdram, current_camera, node);
        camera_transform::store(rdram, node, transform);
        walk_ring(rdram, ctx, child);
        sw(rdram, current_camera, 0);
    }
    // Undoes the increase above whether or not there were children; a missed step would shift the
    // matrices of all nodes walked later.
    sh(rdram, depth, static_cast<uint16_t>(lh(rdram, depth) - 1));
}
