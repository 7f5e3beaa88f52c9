// Action group 0x040: dispatcher and six handlers.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

constexpr uint32_t speed_scale = 0x80336AE8;     // f32 of the game image
constexpr uint32_t step_table = 0x8032DCE0;      // a table of the game image, passed on
// Like step_table, this is an address in the game's memory handed on as a 32-bit number, not a
// host pointer. func_8026947C passes both to func_80268F78 without reading them.
constexpr uint32_t step_callback = 0x80264340;   // a game function, passed as a callback

using interaction_bits = Field<uint32_t, 0x134>;


} // namespace

// Action 0x04008448.
GVDA_FUNC(func_80267728) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The leave tests run in order and the first that holds returns, so their order is their
    // priority: with input bits 0x0010 and 0x0002 both set, the action becomes 0x0C008224 and
    // func_802530A0 is not called.
    if (call(rdram, ctx, GVDA_SLOT(func_80265458), {m}) != 0) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, 0x00000050));
        return;
    }
    if ((input(rdram, m) & 0x0010) != 0) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, 0x0C008224));
        return;
    }
    if ((input(rdram, m) & 0x0002) != 0) {
        set_gpr(ctx, reg::v0, call(rdram, ctx, GVDA_SLOT(func_802530A0), {m, 0x03000880, 0}));
        return;
    }
    if (call(rdram, ctx, GVDA_SLOT(func_80265558), {m}) != 0) {
        // A nonzero v0 makes the dispatcher skip its frame flag update.
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Past this point bit 0x4000 is set and 0x0020 is clear: input 0x4000 goes on, while 0x4020 or
    // 0 leaves. Bit 0x0020 leads to the same action as 0x0010 but ranks below 0x0002 and
    // func_80265558.
    if ((input(rdram, m) & 0x0020) != 0 || (input(rdram, m) & 0x4000) == 0) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, 0x0C008224));
        return;
    }
    // The scaled value replaces the stored one, and the animation rate below is worked out from
    // it. Running this line twice in a pass would scale twice.
    player::intended_magnitude::store(rdram, m, lwc1(rdram, speed_scale) * player::intended_magnitude::load(rdram, m));
    call(rdram, ctx, GVDA_SLOT(func_80265244), {m});
    const uint32_t k = call(rdram, ctx, GVDA_SLOT(func_80255D88), {m});
    if (k == 0) {
        // The result of this change is ignored and the routine runs on, so the animation calls
        // below still happen and v0 ends as 0.
        set_action(rdram, ctx, m, 0x0100088C);
    } else if (k == 1) {
        call(rdram, ctx, GVDA_SLOT(func_80264024), {m});
    } else if (k == 2) {
        // A speed of exactly 10 skips func_80251708. func_80264024 follows either way, as it does
        // for k 1; a k above 2 calls neither.
        if (player::forward_speed::load(rdram, m) > 10.0f) {
            call(rdram, ctx, GVDA_SLOT(func_80251708), {m, f32_to_bits(10.0f)});
        }
        call(rdram, ctx, GVDA_SLOT(func_80264024), {m});
    }
    // The rate is 16.16 fixed point: a magnitude of 1.5 gives 3.0, passed as 196608. Unlike walk
    // in the level-surface handlers, there is no lower limit, so a magnitude of 0 gives a rate of
    // 0.
    const int32_t rate = trunc_w(player::intended_magnitude::load(rdram, m) * 2.0f * 65536.0f);
    call(rdram, ctx, GVDA_SLOT(func_80250B04), {m, 153, static_cast<uint32_t>(rate)});
    call(rdram, ctx, GVDA_SLOT(func_80263EE4), {m, 26, 79});
    set_gpr(ctx, reg::v0, 0);
}

// Action 0x00840452.
GVDA_FUNC(func_80268074) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The result is kept in v because func_80267C24 runs next and would otherwise decide what is
    // left in v0. The fifth argument is given to call5 apart from the four that fill a0 to a3.
    const uint32_t v = call5(rdram, ctx, GVDA_SLOT(func_80267FA4), {m, 0x0C00023E, 0x03000880, 0x0300088E}, 0x91);
    call(rdram, ctx, GVDA_SLOT(func_80267C24), {m});
    set_gpr(ctx, reg::v0, v);
}

// Action 0x008C0455.
GVDA_FUNC(func_80268608) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Tested before the common routine, so on a run with this bit set func_802684AC does not run
    // and the action is changed through func_80253178 instead.
    if ((interaction_bits::load(rdram, player::object::load(rdram, m)) & 0x8) != 0) {
        set_gpr(ctx, reg::v0, call(rdram, ctx, GVDA_SLOT(func_80253178), {m, 0x008C0453, 0}));
        return;
    }
    set_gpr(ctx, reg::v0, call(rdram, ctx, GVDA_SLOT(func_802684AC), {m, 0x385, 0x010008A1, 0x89}));
}

// Action 0x00020462.
GVDA_FUNC(func_80268B64) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The player's action argument travels as the fifth argument. The return value is dropped, so
    // the dispatcher sees 0 from this handler whatever happened inside.
    call5(rdram, ctx, GVDA_SLOT(func_802687B8), {m, 123, 22, 1}, player::action_argument::load(rdram, m));
    set_gpr(ctx, reg::v0, 0);
}

// Action 0x04000472.
GVDA_FUNC(func_8026947C) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Any nonzero answer is reported as exactly 1, and func_80268DCC is then skipped for this run.
    if (call(rdram, ctx, GVDA_SLOT(func_80268F78), {m, step_table, step_callback}) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_80268DCC), {m, 75, 0x0100088C});
    set_gpr(ctx, reg::v0, 0);
}

// Action 0x00000477.
GVDA_FUNC(func_802697DC) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The answer of func_80269640 is handed back unchanged, so it alone decides whether the
    // dispatcher updates the frame flags after this action.
    set_gpr(ctx, reg::v0, call5(rdram, ctx, GVDA_SLOT(func_80269640), {m, 65, 64, 0x08000234}, 0x010008A1));
}

// Dispatcher of action group 0x040.
GVDA_FUNC(func_80269954) {
    const uint32_t m = gpr(ctx, reg::a0);
    // func_80255414 runs only if the first check gave 0. When either check is nonzero no handler
    // runs, and v0 is 1 rather than the check's own value.
    if (call(rdram, ctx, GVDA_SLOT(func_80269830), {m}) != 0 ||
        call(rdram, ctx, GVDA_SLOT(func_80255414), {m, 0x3E800000}) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    velkor_func_t* handler = nullptr;
    // The whole 32-bit action word is matched, upper bits included: 0x04008448 has a handler here,
    // but 0x00000448 would fall to default. A new action has to be listed with its full value.
    switch (player::action::load(rdram, m)) {
    case 0x00000442: handler = GVDA_SLOT(func_80266734); break;
    case 0x00000443: handler = GVDA_SLOT(func_80266AF8); break;
    case 0x00000444: handler = GVDA_SLOT(func_80266D4C); break;
    case 0x00000447: handler = GVDA_SLOT(func_8026699C); break;
    case 0x0000044B: handler = GVDA_SLOT(func_80267240); break;
    case 0x00000474: handler = GVDA_SLOT(func_80269264); break;
    case 0x00000475: handler = GVDA_SLOT(func_80269300); break;
    case 0x00000476: handler = GVDA_SLOT(func_80269788); break;
    case 0x00000477: handler = GVDA_SLOT(func_802697DC); break;
    case 0x00000479: handler = GVDA_SLOT(func_8026939C); break;
    case 0x00020449: handler = GVDA_SLOT(func_8026795C); break;
    case 0x00020460: handler = GVDA_SLOT(func_802689F8); break;
    case 0x00020461: handler = GVDA_SLOT(func_80268ADC); break;
    case 0x00020462: handler = GVDA_SLOT(func_80268B64); break;
    case 0x00020463: handler = GVDA_SLOT(func_80268BB0); break;
    case 0x00020464: handler = GVDA_SLOT(func_80268BFC); break;
    case 0x00020465: handler = GVDA_SLOT(func_80268C48); break;
    case 0x00020466: handler = GVDA_SLOT(func_80268C94); break;
    case 0x00020467: handler = GVDA_SLOT(func_80268D04); break;
    case 0x00800457: handler = GVDA_SLOT(func_802665B4); break;
    case 0x0080045A: handler = GVDA_SLOT(func_80268338); break;
    case 0x00840452: handler = GVDA_SLOT(func_80268074); break;
    case 0x00840454: handler = GVDA_SLOT(func_802680D4); break;
    case 0x00880456: handler = GVDA_SLOT(func_80268684); break;
    case 0x008C0453: handler = GVDA_SLOT(func_802685C0); break;
    case 0x008C0455: handler = GVDA_SLOT(func_80268608); break;
    case 0x04000440: handler = GVDA_SLOT(func_80266354); break;
    case 0x04000445: handler = GVDA_SLOT(func_80266E48); break;
    case 0x0400044A: handler = GVDA_SLOT(func_80266FC8); break;
    case 0x04008448: handler = GVDA_SLOT(func_80267728); break;
    case 0x04000470: handler = GVDA_SLOT(func_80269108); break;
    case 0x04000471: handler = GVDA_SLOT(func_80269170); break;
    case 0x04000472: handler = GVDA_SLOT(func_8026947C); break;
    case 0x04000473: handler = GVDA_SLOT(func_802691D8); break;
    case 0x04000478: handler = GVDA_SLOT(func_802694E4); break;
    case 0x0400047A: handler = GVDA_SLOT(func_80269588); break;
    case 0x04808459: handler = GVDA_SLOT(func_80268168); break;
    case 0x20810446: handler = GVDA_SLOT(func_80267504); break;
    default: break; // not an action of the group: a handler result of 0
    }
    // The handler is chosen once per call. If it changes the action, this dispatcher does not go
    // on to the new action's handler; it only passes v back.
    const uint32_t v = run_handler(rdram, ctx, handler, m);
    // The input is read again after the handler has run. A v of 0 does not prove the action is
    // unchanged: func_80267728 can change it and still return 0, and the flags are then updated
    // too.
    if (v == 0 && (input(rdram, m) & 0x0200) != 0) {
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x400);
        // The two stores set 0x400 and clear bit 0x1, leaving the other bits as they are: flags of
        // 0x0005 become 0x0404. Coming after the handler, this also removes a 0x1 the handler has
        // just set.
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) & ~0x1u);
    }
    set_gpr(ctx, reg::v0, v);
}
