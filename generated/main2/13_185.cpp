// Object behaviour routines 0x802FE8B4-0x803094F8.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// Sets up and drives several kinds of object through the fields of the current one. Setup routines
// turn a parameter or the game-wide mode into table entries, pass segmented model addresses
// through segment, and spawn children with spawn_at_parent. Dispatchers run one routine by the
// object's state; func_802FE8B4 and func_80308D6C then call finish, which has to come last because
// it uses the scale and state left by that routine. The fields from +0xF4 on are shared storage,
// read as integers or floats depending on the routine.
constexpr uint32_t models_by_parameter = 0x80332A00; // segmented words
constexpr uint32_t base_model = 0x80332A20, child_model = 0x80332A24; // segmented words
// Just the first halfword of a row is read here, as a model number.
constexpr uint32_t child_models = 0x80332A28;    // s16, rows of 12 bytes
constexpr uint32_t speeds_by_mode = 0x80332A9C;  // s16
constexpr uint32_t factors_by_mode = 0x80332AB4; // s16
constexpr uint32_t models_by_byte = 0x80332B54;  // segmented words
constexpr uint32_t turns_by_byte = 0x80332B5C;   // s16

using word_f4 = Field<int32_t, 0xF4>;
using value_f4 = Field<float, 0xF4>;
using word_f8 = Field<int32_t, 0xF8>;
using value_f8 = Field<float, 0xF8>;
using word_fc = Field<uint32_t, 0xFC>;
using value_fc = Field<float, 0xFC>;
using swing = Field<float, 0x104>;
using base_offset = Field<float, 0x10C>;
using turn = Field<int32_t, 0x118>;
using angle_da = Field<uint16_t, 0xDA>;
using model_data = Field<uint32_t, 0x218>;

// Model words in the tables are segmented, so they are converted here before going into
// model_data.
uint32_t segment(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    return call(rdram, ctx, GVDA_SLOT(func_80277F50), {address});
}

// Spawns with no offset from the current object, which goes as the first stack argument. Both
// callers test the result for 0 before touching the child.
uint32_t spawn_at_parent(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, uint32_t model, uint32_t script) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), current(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), script);
    return call(rdram, ctx, GVDA_SLOT(func_8029EF64), {parameter, 0, 0, 0});
}

// The closing steps of the two actors: scale, movement step and the entry of the data record.
void finish(uint8_t* rdram, velkor_context* ctx, float scale, uint32_t record) {
    set_scale(rdram, ctx, scale);
    call(rdram, ctx, GVDA_SLOT(func_802A2348), {78});
    // The state is read at this point, so a change made by the state routine earlier in the same
    // call already decides which entry is used.
    call(rdram, ctx, GVDA_SLOT(func_802FB938), {record, static_cast<uint32_t>(object::state::load(rdram, current(rdram)))});
}

} // namespace

GVDA_FUNC(func_802FE8B4) {
    // With bit 8 set nothing below runs, so the state, the scale and the defeat sound stay as they
    // are.
    if ((object::active::load(rdram, current(rdram)) & 8) != 0) {
        return;
    }
    object::defeat_sound::store(rdram, current(rdram), 0x5062B081);
    GVDA_CALL(func_802A2320);
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802FE450);
        break;
    case 1:
        GVDA_CALL(func_802FE520);
        break;
    default:
        break;
    }
    // The scale is the object's own scale_x, read after the state routine so that a change made
    // there takes effect in the same call.
    finish(rdram, ctx, object::scale_x::load(rdram, current(rdram)), global::data_80332898);
}

GVDA_FUNC(func_80300E40) {
    // States other than 0-2 run nothing, which leaves the object idle until something else changes
    // its state.
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802FFC60);
        break;
    case 1:
        GVDA_CALL(func_80300940);
        break;
    case 2:
        GVDA_CALL(func_80300DD4);
        break;
    default:
        break;
    }
}

// Four trail entries at the current position and angles, then three children with animations.
GVDA_FUNC(func_803014CC) {
    // The 80 bytes are four entries of 20. If the pool returns 0 the routine leaves before
    // changing the object, so its state is still the old one.
    const uint32_t r = call(rdram, ctx, GVDA_SLOT(func_80278C58), {lw(rdram, global::handler_block_pool), 80});
    if (r == 0) {
        return;
    }
    word_f8::store(rdram, current(rdram), static_cast<int32_t>(r));
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t e = r + 20 * i;
        // Called before the fields are filled, so the position and angles written below are what
        // remains in them.
        call(rdram, ctx, GVDA_SLOT(func_802A2ED4), {e});
        const uint32_t o = current(rdram);
        // Words are copied without conversion, which keeps the float bits exact. The position
        // takes bytes 0x0-0xB of the entry and the two angles 0xC-0xF; the last four bytes are not
        // written here.
        sw(rdram, e + 0x0, lw(rdram, object::pos_x::at(o)));
        sw(rdram, e + 0x4, lw(rdram, object::pos_y::at(o)));
        sw(rdram, e + 0x8, lw(rdram, object::pos_z::at(o)));
        sh(rdram, e + 0xC, static_cast<uint16_t>(object::rotation_x::load(rdram, o)));
        sh(rdram, e + 0xE, static_cast<uint16_t>(object::rotation_y::load(rdram, o)));
    }
    object::animation_frame::store(rdram, current(rdram), -1);
    for (uint32_t i = 1; i <= 3; ++i) {
        const uint32_t c = spawn_at_parent(rdram, ctx, i, 88, 0x130048E0);
        // A child that could not be made is skipped, and the loop goes on with the next one.
        if (c != 0) {
            call(rdram, ctx, GVDA_SLOT(func_8029F59C), {c, 0x0500C874, 0});
            // Spreads the starting frames so the children do not move in step: i = 1, 2, 3 give
            // 23, 20, 17 after the remainder, so frames 22, 19 and 16. It follows the animation
            // call so that this frame is the one that stays.
            object::animation_frame::store(rdram, c, static_cast<int16_t>((23 * i) % 26 - 1));
        }
    }
    // Reached only when the trail memory was obtained, so state 1 can count on a non-zero +0xF8.
    object::state::store(rdram, current(rdram), 1);
    GVDA_CALL(func_8029F694);
}

GVDA_FUNC(func_8030369C) {
    // State 3 runs a routine that lies before those of states 1 and 2 in address order; the
    // numbers, not the addresses, give the pairing.
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_803030A8);
        break;
    case 1:
        GVDA_CALL(func_80303498);
        break;
    case 2:
        GVDA_CALL(func_80303634);
        break;
    case 3:
        GVDA_CALL(func_803031B4);
        break;
    default:
        break;
    }
}

// A burst of children by the shared parameter record, with its bytes +3 and +6 from a0 and a1.
GVDA_FUNC(func_80304474) {
    // The record is global, so both bytes keep these values after the call and have to be written
    // before it. Only the low byte of an argument counts: 0x105 is stored as 5.
    sb(rdram, global::bytes_offsets_3_6 + 3, static_cast<uint8_t>(gpr(ctx, reg::a0)));
    sb(rdram, global::bytes_offsets_3_6 + 6, static_cast<uint8_t>(gpr(ctx, reg::a1)));
    call(rdram, ctx, GVDA_SLOT(func_802A32AC), {global::bytes_offsets_3_6});
}

// The model by the parameter; parameter 2 also a range of 2000.
GVDA_FUNC(func_80305C14) {
    // The parameter is used directly as an index, so it has to name an entry of the table;
    // parameter 3 reads the word at +12.
    const int32_t p = object::parameter::load(rdram, current(rdram));
    const uint32_t m = segment(rdram, ctx, lw(rdram, models_by_parameter + 4 * static_cast<uint32_t>(p)));
    model_data::store(rdram, current(rdram), m);
    if (object::parameter::load(rdram, current(rdram)) == 2) {
        // The constant is the bit pattern of the float 2000.0.
        object::kind_float::store(rdram, current(rdram), bits_to_f32(0x44FA0000));
    }
}

// Its model, then four children with the parameter's model number, each with the child model.
GVDA_FUNC(func_80305E2C) {
    model_data::store(rdram, current(rdram), segment(rdram, ctx, lw(rdram, base_model)));
    for (uint32_t i = 0; i < 4; ++i) {
        // Parameter 2 selects the row at +24. The row depends on the parent, so the four children
        // share a model number and differ by the loop index they get as their parameter.
        const uint32_t row = child_models + 12 * static_cast<uint32_t>(object::parameter::load(rdram, current(rdram)));
        const uint32_t c = spawn_at_parent(rdram, ctx, i, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, row))), 0x13004B6C);
        if (c != 0) {
            model_data::store(rdram, c, segment(rdram, ctx, lw(rdram, child_model)));
        }
    }
}

// Speed by the game-wide mode (250.0 in +0xFC when the table holds 0); the yaw mirrored about 0x4000.
GVDA_FUNC(func_803071B8) {
    const int16_t m = lh(rdram, global::toggle_state);
    const int16_t v = lh(rdram, speeds_by_mode + 2 * static_cast<uint32_t>(static_cast<int32_t>(m)));
    const uint32_t o = current(rdram);
    // A non-zero table value goes into +0xF4 as an integer and leaves +0xFC untouched; the other
    // branch writes both fields.
    if (v != 0) {
        word_f4::store(rdram, o, v);
    } else {
        word_f4::store(rdram, o, 0);
        // This alias is an integer field, so 250.0 is written as its bit pattern.
        word_fc::store(rdram, o, 0x437A0000);
    }
    word_f8::store(rdram, o, 10 * object::parameter::load(rdram, o));
    // A heading of 0x1000 becomes 0x3000. A second pass would turn it back, so this belongs in
    // setup that runs once.
    object::heading::store(rdram, o, 0x4000 - object::heading::load(rdram, o));
}

// A factor by the mode (modes 0 and 1 from the table, mode 2 eased to a random target); turns by speed × factor.
GVDA_FUNC(func_803077E0) {
    const int16_t m = lh(rdram, global::toggle_state);
    // Modes other than 0, 1 and 2 keep the factor from before, and the turn below is still
    // applied.
    if (m == 0 || m == 1) {
        value_f8::store(rdram, current(rdram), static_cast<float>(lh(rdram, factors_by_mode + 2 * static_cast<uint32_t>(m))));
    } else if (m == 2) {
        const uint32_t o = current(rdram);
        // Passes the address of the factor, so it is changed in place. A non-zero result is the
        // cue to draw the next target.
        if (call(rdram, ctx, GVDA_SLOT(func_802FA544), {o + 0xF8, word_fc::load(rdram, o), f32_to_bits(50.0f)}) != 0) {
            // The random number is copied out before the next call reuses v0. The remainder 0-6
            // gives a size of 0-1200 in steps of 200: k = 16 leaves 2, so 400 times s.
            const uint16_t k = static_cast<uint16_t>(random_u16(rdram, ctx));
            GVDA_CALL(func_80383D1C);
            const int32_t s = static_cast<int32_t>(gpr(ctx, reg::v0));
            value_fc::store(rdram, current(rdram), static_cast<float>(k % 7) * 200.0f * static_cast<float>(s));
        }
    }
    const uint32_t o = current(rdram);
    // The product is cut towards zero, so 12.7 turns by 12 and -12.7 by -12.
    turn::store(rdram, o, trunc_w(value_f4::load(rdram, o) * value_f8::load(rdram, o)));
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + turn::load(rdram, o));
}

// A height 100 per unit of the parameter's high half above y (500 when that half is 0).
GVDA_FUNC(func_80307AE4) {
    const uint32_t o = current(rdram);
    const uint32_t w = object::parameter_word::load(rdram, o);
    // A parameter of 0x00030000 gives 300, while 0x0000FFFF has an empty high half and gives 500.
    // The sum uses y as it is now, so later movement does not shift the stored height.
    const float h = w > 0xFFFF ? static_cast<float>(static_cast<int32_t>(w >> 16)) * 100.0f : 500.0f;
    value_f8::store(rdram, o, h + object::pos_y::load(rdram, o));
}

// Eight actions, then a swinging offset, the scale and the entry of the data record.
GVDA_FUNC(func_80308D6C) {
    GVDA_CALL(func_802A2320);
    switch (static_cast<uint32_t>(object::state::load(rdram, current(rdram)))) {
    case 0:
        GVDA_CALL(func_80308110);
        break;
    case 1:
        GVDA_CALL(func_80308228);
        break;
    case 2:
        GVDA_CALL(func_803082EC);
        break;
    case 3:
        GVDA_CALL(func_80308454);
        break;
    case 4:
        GVDA_CALL(func_80308A74);
        break;
    case 5:
        GVDA_CALL(func_80308AF0);
        break;
    case 6:
        GVDA_CALL(func_80308734);
        break;
    case 7:
        GVDA_CALL(func_80308BB8);
        break;
    default:
        break;
    }
    // The object is looked up again after the state routine, and once more after the call below.
    uint32_t o = current(rdram);
    object::rotation_z::store(rdram, o, trunc_w(swing::load(rdram, o)));
    set_f32(ctx, 12, 20.0f * sine(rdram, angle_da::load(rdram, o)));
    GVDA_CALL(func_802A3634);
    const float f = get_f32(ctx, 0);
    o = current(rdram);
    // Shrinking also lowers the object: at scale 1 the last term is 0, at 0.5 it takes off 20.
    object::vertical_offset::store(rdram, o, (base_offset::load(rdram, o) + f) - (1.0f - value_f4::load(rdram, o)) * 40.0f);
    finish(rdram, ctx, value_f4::load(rdram, o), global::interaction_descriptor_80332b00);
}

// The model and the turn by the bytes of the packed parameter.
GVDA_FUNC(func_80309454) {
    const uint32_t w = object::parameter_word::load(rdram, current(rdram));
    // Bits 16-23 choose the model and bits 24-31 the turn: 0x02010000 takes model entry 1 and turn
    // entry 2. The turn is a signed halfword, so it can go either way.
    model_data::store(rdram, current(rdram), segment(rdram, ctx, lw(rdram, models_by_byte + 4 * ((w >> 16) & 0xFF))));
    turn::store(rdram, current(rdram), lh(rdram, turns_by_byte + 2 * (w >> 24)));
}

GVDA_FUNC(func_803094F8) {
    // The result is stored untested, so a 0 from the call becomes a 0 parent.
    object::parent::store(rdram, current(rdram), call(rdram, ctx, GVDA_SLOT(func_8029F95C), {0x13001468}));
}
