// Menu-segment display-list records, matrix conversion and camera output.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using menu::call_with;

namespace {

namespace dl = menu_display_list;

constexpr uint32_t record_bytes = 80;
constexpr uint32_t max_records = 1000;
constexpr uint32_t record_table = global::frame_index; // 1000 words
constexpr uint32_t msg_no_record = global::data_801b92d8;
constexpr uint32_t msg_too_many_records = global::fatal_printf_801b92e8;

constexpr uint32_t angle_factor = 0x801B9908;  // double
constexpr uint32_t lookat_limits = 0x801B9910; // six pairs of doubles: limit, replacement
constexpr uint32_t lookat_blocks = 0x801BE960; // 32 bytes per index
constexpr uint32_t fixed_lookat = 0x801BE920;

constexpr uint32_t camera_matrix = 0xE8;
constexpr uint32_t matrix_slot_bytes = 64;

constexpr uint32_t matrix_command = 0x01010040;     // load the modelview matrix, 64 bytes
constexpr uint32_t lookat_x_command = 0x03840010;   // move 16 bytes to the first lookat
constexpr uint32_t lookat_y_command = 0x03820010;   // move 16 bytes to the second lookat

uint32_t physical(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    return call_with(rdram, ctx, fn::osVirtualToPhysical_velkor, {address});
}

// Takes a command slot and writes `word0` and the physical address of `address`.
void write_command(uint8_t* rdram, velkor_context* ctx, uint32_t word0, uint32_t address) {
    GVDA_CALL(func_8019B158);
    const uint32_t slot = gpr(ctx, reg::v0);
    sw(rdram, slot, word0);
    sw(rdram, slot + 4, physical(rdram, ctx, address));
}

// The colour and pad bytes of a lookat block: 0 but the two 0x80 of the second half.
void lookat_colours(uint8_t* rdram, uint32_t block) {
    for (uint32_t i = 0; i < 8; ++i) {
        sb(rdram, block + i, 0);
    }
    constexpr uint8_t second_half[8] = {0, 0x80, 0, 0, 0, 0x80, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        sb(rdram, block + 16 + i, second_half[i]);
    }
}

} // namespace

// The fatal report of a display-list record that could not be allocated.
GVDA_FUNC(func_8019CF18) { scene::fatal(rdram, ctx, msg_no_record); }

// A new 80-byte display-list record with a0 at +0x40, registered under the next index.
GVDA_FUNC(func_8019CF44) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t record = call_with(rdram, ctx, fn::func_8019BD58, {record_bytes});
    if (record == 0) {
        GVDA_CALL(func_8019CF18);
        return;
    }
    const uint32_t index = lw(rdram, global::number_registered_display_list);
    dl::own_index_record_table::store(rdram, record, static_cast<int32_t>(index));
    const uint32_t count = index + 1;
    sw(rdram, global::number_registered_display_list, count);
    if (count >= max_records) {
        scene::fatal(rdram, ctx, msg_too_many_records, count + 1, max_records);
        return;
    }
    sw(rdram, record_table + 4 * index, record);
    dl::identifier_given_creation::store(rdram, record, value);
    set_gpr(ctx, reg::v0, record);
}

// Makes the record kept at 0x801BD948 the current display-list record.
GVDA_FUNC(func_8019E9D4) { sw(rdram, global::current_display_list_record, lw(rdram, global::data_801bd948)); }

// Converts the float matrix a0 to the fixed-point matrix a1: integer halves, then fraction
// halves, each element times 65536 truncated toward zero.
GVDA_FUNC(func_8019EE34) {
    const uint32_t matrix = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    for (uint32_t r = 0; r < 4; ++r) {
        for (uint32_t p = 0; p < 2; ++p) {
            const uint32_t at = matrix + 16 * r + 8 * p;
            const uint32_t a = static_cast<uint32_t>(velkor::fpu::trunc_w(lwc1(rdram, at) * 65536.0f));
            const uint32_t b = static_cast<uint32_t>(velkor::fpu::trunc_w(lwc1(rdram, at + 4) * 65536.0f));
            sw(rdram, to + 8 * r + 4 * p, (a & 0xFFFF0000u) | (b >> 16));
            sw(rdram, to + 32 + 8 * r + 4 * p, (a << 16) | (b & 0xFFFFu));
        }
    }
}

// Outputs the menu camera a0: its viewing matrix from the eye (a1-a3), the target (stack
// words 0-2) and the up vector the angle (stack word 3) gives, as a matrix command, then
// its two lookat directions as two memory-move commands.
GVDA_FUNC(func_8019F458) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const uint32_t eye_x = gpr(ctx, reg::a1), eye_y = gpr(ctx, reg::a2), eye_z = gpr(ctx, reg::a3);
    const uint32_t target_x = stack_arg(rdram, ctx, 0);
    const uint32_t target_y = stack_arg(rdram, ctx, 1);
    const uint32_t target_z = stack_arg(rdram, ctx, 2);
    const uint32_t angle_slot = gpr(ctx, reg::sp) + 0x1C;
    const float angle = static_cast<float>(static_cast<double>(lwc1(rdram, angle_slot)) * ldc1(rdram, angle_factor));
    swc1(rdram, angle_slot, angle);

    set_f64(ctx, 12, static_cast<double>(angle));
    GVDA_CALL(func_8019B41C);
    const double u = get_f64(ctx, 0);
    set_f64(ctx, 12, static_cast<double>(angle));
    GVDA_CALL(func_8019B45C);
    const double w = get_f64(ctx, 0);

    const uint32_t matrix = camera + camera_matrix;
    scene::call_with_stack(rdram, ctx, fn::func_80193CA8, {matrix, eye_x, eye_y, eye_z},
                           {target_x, target_y, target_z, f32_to_bits(static_cast<float>(u)),
                            f32_to_bits(static_cast<float>(w)), f32_to_bits(0.0f)});

    const uint32_t record = lw(rdram, global::current_display_list_record);
    const int32_t n = dl::matrices::load(rdram, record);
    if (n >= dl::matrices_10::load(rdram, record)) {
        GVDA_CALL(func_8019B278); // the full matrix array's report
        return;
    }
    const uint32_t slot = dl::matrices_u32_14::load(rdram, record) + matrix_slot_bytes * static_cast<uint32_t>(n);
    call_with(rdram, ctx, fn::func_8019EE34, {matrix, slot});
    write_command(rdram, ctx, matrix_command, slot);

    const uint32_t block = lookat_blocks + 32 * lw(rdram, global::display_list_buffer_index);
    constexpr struct {
        uint32_t row, column, byte;
    } directions[6] = {{0, 0, 8}, {1, 0, 9}, {2, 0, 10}, {0, 1, 24}, {1, 1, 25}, {2, 1, 26}};
    for (uint32_t i = 0; i < 6; ++i) {
        const float element = lwc1(rdram, matrix + 16 * directions[i].row + 4 * directions[i].column);
        const double v = static_cast<double>(element) * 128.0;
        const double limit = ldc1(rdram, lookat_limits + 16 * i);
        const double chosen = v < limit ? v : ldc1(rdram, lookat_limits + 16 * i + 8);
        sb(rdram, block + directions[i].byte, static_cast<uint8_t>(velkor::fpu::trunc_w(chosen)));
    }
    lookat_colours(rdram, block);

    sb(rdram, fixed_lookat + 8, 1);
    sb(rdram, fixed_lookat + 9, 0);
    sb(rdram, fixed_lookat + 10, 0);
    sb(rdram, fixed_lookat + 24, 0);
    sb(rdram, fixed_lookat + 25, 1);
    sb(rdram, fixed_lookat + 26, 0);
    lookat_colours(rdram, fixed_lookat);

    write_command(rdram, ctx, lookat_x_command, block);
    write_command(rdram, ctx, lookat_y_command, block + 16);
    GVDA_CALL(func_8019B278);
}
