// Level transitions and music state.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Marks that no sound is pending. Zero is not special and would be stopped like another sound
// number.
constexpr uint16_t no_sound = 0xFFFF;
// Bytes per area record: area 2 starts 120 bytes into the table.
constexpr uint32_t area_size = 60;
// Set by pause mode 0 and cleared by mode 3; modes 1 and 2 leave it alone.
constexpr uint32_t cue_pause = 0x40;

using area_music = Field<uint16_t, 0x36>;
using area_sequence = Field<uint16_t, 0x38>;
using destination_level = Field<uint8_t, 0x01>;
using destination_area = Field<uint8_t, 0x02>;
using timer_b6 = Field<int16_t, 0xB6>;
using byte_ad = Field<uint8_t, 0xAD>;
using angle_26 = Field<int16_t, 0x26>;

// Screen fade of a type and length in a colour.
void fade(uint8_t* rdram, velkor_context* ctx, uint32_t type, uint32_t length, uint8_t red = 0, uint8_t green = 0,
          uint8_t blue = 0) {
    // Four arguments fit in registers; the fifth, blue, has to go through the stack, which is why
    // a frame is opened. Without colour arguments the fade is black.
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, type);
    set_gpr(ctx, reg::a1, length);
    set_gpr(ctx, reg::a2, red);
    set_gpr(ctx, reg::a3, green);
    sw(rdram, frame.outgoing_arg(0), blue);
    GVDA_CALL(func_8027B1A0);
}

void white_fade(uint8_t* rdram, velkor_context* ctx, uint32_t type, uint32_t length) {
    fade(rdram, ctx, type, length, 255, 255, 255);
}

void fixed_sound(uint8_t* rdram, velkor_context* ctx, uint32_t sound) {
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}

// Gives the low 16 bits as a signed number. A caller that compares it with an unsigned area field
// must cast it back, since 0xFFFF comes out here as -1.
int16_t running_sequence(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80321D5C);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

// Inverts func_8024A584, which gives 1 for music that is kept. The result decides whether the
// transition fades the music out.
bool changes_music(uint8_t* rdram, velkor_context* ctx, int16_t destination) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(destination)));
    GVDA_CALL(func_8024A584);
    return gpr(ctx, reg::v0) == 0;
}

void set_time(uint8_t* rdram, int16_t time) { sh(rdram, global::transition_time, static_cast<uint16_t>(time)); }
void set_destination(uint8_t* rdram, int32_t destination) {
    sh(rdram, global::transition_dest, static_cast<uint16_t>(destination));
}
// A nonzero kind also means that a transition is pending and makes func_8024A9CC refuse a new one.
void set_kind(uint8_t* rdram, int16_t kind) { sh(rdram, global::transition_kind, static_cast<uint16_t>(kind)); }

} // namespace

// Stops the pending sound.
GVDA_FUNC(func_8024934C) {
    const uint16_t sound = lhu(rdram, global::pending_sound);
    if (sound == no_sound) {
        return;
    }
    set_gpr(ctx, reg::a0, sound);
    GVDA_CALL(func_80321BAC);
    // Marks the sound as handled, so that a second call returns early.
    sh(rdram, global::pending_sound, no_sound);
}

// Pause state by mode 0-3; gives the pause result.
GVDA_FUNC(func_802495E0) {
    // Modes 1 and 2 switch only the active byte, while 0 and 3 also reset the result. A mode above
    // 3 changes nothing and just reads the result.
    switch (gpr(ctx, reg::a0)) {
    case 0:
        sh(rdram, global::cue_bits, static_cast<uint16_t>(lhu(rdram, global::cue_bits) | cue_pause));
        sb(rdram, global::pause_active, 0);
        sh(rdram, global::pause_result, 0);
        break;
    case 1:
        sb(rdram, global::pause_active, 1);
        break;
    case 2:
        sb(rdram, global::pause_active, 0);
        break;
    case 3:
        sh(rdram, global::cue_bits, static_cast<uint16_t>(lhu(rdram, global::cue_bits) & ~cue_pause));
        sb(rdram, global::pause_active, 0);
        sh(rdram, global::pause_result, 0);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, lhu(rdram, global::pause_result));
}

GVDA_FUNC(func_8024982C) {}

// Flag bits and a timer of the record at a0 by the selected course.
GVDA_FUNC(func_80249A10) {
    const uint32_t record = gpr(ctx, reg::a0);
    uint32_t bits = 0;
    int16_t value = 0;
    // Selector 20 gives case 0, 21 case 1 and 22 case 2. For another value the function returns
    // before it touches the record.
    switch (lh(rdram, global::selector_word) - 20) {
    case 0: bits = 0x14; value = 600; break;
    case 1: bits = 0x18; value = 1200; break;
    case 2: bits = 0x12; value = 600; break;
    default: return;
    }
    // The bits are added to the flags already set, but the timer is replaced, even if it had more
    // time left.
    player::state_flags::store(rdram, record, player::state_flags::load(rdram, record) | bits);
    timer_b6::store(rdram, record, value);
}

// Enters the level and area that the transition chose.
GVDA_FUNC(func_8024A18C) {
    sh(rdram, global::level_number, lbu(rdram, global::level_number_8033b249));
    // Mode 3 ends the pause and clears its cue bit and result before the area number is passed on.
    set_gpr(ctx, reg::a0, 3);
    GVDA_CALL(func_802495E0);
    set_gpr(ctx, reg::a0, lbu(rdram, global::data_8033b24a));
    GVDA_CALL(func_8027AE44);
    GVDA_CALL(func_80249CD8);
}

// 1 when the destination keeps the music that is playing.
GVDA_FUNC(func_8024A584) {
    GVDA_CALL(func_8027A9C8);
    const uint32_t destination = gpr(ctx, reg::v0);
    // The top bit is not part of the level number: 0x89 gives level 9.
    const uint32_t level = destination_level::load(rdram, destination) & 0x7F;
    const uint32_t area = destination_area::load(rdram, destination);
    uint32_t keeps = 1;
    // Staying in the same area of level 9 is judged by the running sequence alone: 0x48E and
    // 0x40E, which differ only in bit 0x80, are not kept, others are. The area records are not
    // compared.
    if (level == 9 && lh(rdram, global::level_number) == 9 && lh(rdram, global::current_area_number) == static_cast<int32_t>(area)) {
        const int16_t sequence = running_sequence(rdram, ctx);
        if (sequence == 0x48E || sequence == 0x40E) {
            keeps = 0;
        }
        set_gpr(ctx, reg::v0, keeps);
        return;
    }
    // The record comes from the area table now in use. For a destination in another level the
    // comparison below gives 0 whatever this record holds.
    const uint32_t target = lw(rdram, global::area_table) + area_size * area;
    const uint32_t here = lw(rdram, global::area_record);
    keeps = lh(rdram, global::level_number) == static_cast<int32_t>(level) &&
                    area_music::load(rdram, target) == area_music::load(rdram, here) &&
                    area_sequence::load(rdram, target) == area_sequence::load(rdram, here)
                ? 1
                : 0;
    // Matching areas are not enough: the sequence now running must also be the target's. If both
    // areas name 5 but 9 is playing, the result is 0.
    if (static_cast<uint16_t>(running_sequence(rdram, ctx)) != area_sequence::load(rdram, target)) {
        keeps = 0;
    }
    set_gpr(ctx, reg::v0, keeps);
}

// Starts a transition of kind a1 for the player at a0, unless one is pending.
GVDA_FUNC(func_8024A9CC) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int16_t kind = static_cast<int16_t>(gpr(ctx, reg::a1));
    // While a transition is pending, nothing is changed and the caller gets the stored time.
    if (lh(rdram, global::transition_kind) != 0) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::transition_time))));
        return;
    }
    angle_26::store(rdram, state, -1);
    sw(rdram, global::transition_arg, 0);
    set_kind(rdram, kind);
    bool music_fade = true;
    // Bits 16 to 23 of the used object's parameter word are the destination: 0x00350000 gives
    // 0x35, or 53. The used object must be set before kinds 2 to 5 start.
    const auto own_destination = [&] {
        return static_cast<int32_t>((object::parameter_word::load(rdram, player::used_object::load(rdram, state)) >> 16) & 0xFF);
    };
    // Kind 23 sets a time but keeps the old destination. A kind without a case keeps both, and its
    // stored time still goes into the music fade below.
    switch (kind) {
    case 1:
        set_time(rdram, 30);
        set_destination(rdram, 242);
        white_fade(rdram, ctx, 1, 30);
        fixed_sound(rdram, ctx, 0x701EFF81);
        break;
    case 2:
        set_time(rdram, 30);
        set_destination(rdram, own_destination());
        white_fade(rdram, ctx, 1, 30);
        break;
    case 3:
        set_time(rdram, 20);
        set_destination(rdram, own_destination());
        // Kind 3 alone passes an argument on; for the others it stays at the 0 written above.
        sw(rdram, global::transition_arg, player::action_argument::load(rdram, state));
        // The destination has to be stored first, because it is read back here to decide on the
        // music.
        music_fade = changes_music(rdram, ctx, lh(rdram, global::transition_dest));
        fade(rdram, ctx, 11, 20);
        break;
    case 4:
        set_time(rdram, 20);
        set_destination(rdram, own_destination());
        music_fade = changes_music(rdram, ctx, lh(rdram, global::transition_dest));
        fade(rdram, ctx, 9, 20);
        break;
    case 5:
        set_time(rdram, 20);
        set_destination(rdram, own_destination());
        music_fade = changes_music(rdram, ctx, lh(rdram, global::transition_dest));
        white_fade(rdram, ctx, 1, 20);
        break;
    case 17:
        set_time(rdram, 32);
        set_destination(rdram, 240);
        sh(rdram, global::transition_flag, 0);
        fade(rdram, ctx, 17, 32);
        break;
    case 18:
        set_time(rdram, 48);
        set_destination(rdram, 241);
        // A zero byte turns kind 18 into kind 20; time, destination, fade and sound stay the same.
        if (byte_ad::load(rdram, state) == 0) {
            set_kind(rdram, 20);
        }
        fade(rdram, ctx, 19, 48);
        fixed_sound(rdram, ctx, 0x70188081);
        break;
    case 19:
        set_time(rdram, 20);
        set_destination(rdram, 243);
        set_gpr(ctx, reg::a0, 243);
        GVDA_CALL(func_8027A9C8);
        // When the lookup of destination 243 gives zero, a nonzero byte switches to 241, while a
        // zero byte keeps 243 and changes the kind to 20.
        if (gpr(ctx, reg::v0) == 0) {
            if (byte_ad::load(rdram, state) != 0) {
                set_destination(rdram, 241);
            } else {
                set_kind(rdram, 20);
            }
        }
        fade(rdram, ctx, 11, 20);
        break;
    case 21:
        set_time(rdram, 60);
        set_destination(rdram, 240);
        music_fade = false;
        sh(rdram, global::transition_flag, 0);
        fade(rdram, ctx, 1, 60);
        break;
    case 22:
    case 25:
        set_time(rdram, 20);
        set_destination(rdram, 240);
        sh(rdram, global::transition_flag, 0);
        music_fade = false;
        fade(rdram, ctx, 9, 20);
        break;
    case 23:
        set_time(rdram, 30);
        fade(rdram, ctx, 1, 30);
        break;
    case 24:
        // The fade below reads this time back, so both have the same length, 60 or 20.
        set_time(rdram, lw(rdram, global::transition_record) == global::level_sequence_cursor ? 60 : 20);
        fade(rdram, ctx, 1, static_cast<uint32_t>(lh(rdram, global::transition_time)));
        music_fade = false;
        break;
    default:
        break;
    }
    const int32_t time = lh(rdram, global::transition_time);
    if (music_fade && lw(rdram, global::hold_flag) == 0) {
        // The music fade is derived from the transition time in whole numbers: 30 gives 45, then
        // 360, then 358; 20 gives 238. A nonzero hold flag or a cleared music_fade skips it.
        set_gpr(ctx, reg::a0, static_cast<uint32_t>((time * 3 / 2) * 8 - 2));
        GVDA_CALL(func_8024922C);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::transition_time))));
}
