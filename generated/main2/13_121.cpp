// Current-object routines with distance thresholds 600 and 700.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

using kind = Field<int32_t, 0x108>;
using near_flag = Field<int32_t, 0x10C>;
using routine_state = Field<int32_t, 0x110>;

} // namespace

// State 0: waits until the reference object comes within 600 (after it went beyond 700).
GVDA_FUNC(func_8027657C) {
    if (object::reference_distance::load(rdram, current(rdram)) > 700.0f) {
        near_flag::store(rdram, current(rdram), 0);
    }
    if (near_flag::load(rdram, current(rdram)) == 0 && object::reference_distance::load(rdram, current(rdram)) < 600.0f) {
        routine_state::store(rdram, current(rdram), 2);
    }
}

// State 1: beyond 700 goes to state 3; otherwise, until the flag is set, waits for an
// interaction that starts state 4.
GVDA_FUNC(func_802765FC) {
    if (object::reference_distance::load(rdram, current(rdram)) > 700.0f) {
        routine_state::store(rdram, current(rdram), 3);
    } else if (near_flag::load(rdram, current(rdram)) == 0) {
        object::interaction_sub_flags::store(rdram, current(rdram), 0x4000);
        if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0) {
            object::interaction::store(rdram, current(rdram), 0);
            routine_state::store(rdram, current(rdram), 4);
            GVDA_CALL(func_803221F4);
        }
    }
}

// State 4: when the dialog finishes, sets the flag, state 3 and, for kinds 76, 82 and
// 83, the follow-up kind and a child object.
GVDA_FUNC(func_802766B4) {
    if (call(rdram, ctx, GVDA_SLOT(func_802A4BE4), {3, 1, 162, static_cast<uint32_t>(kind::load(rdram, current(rdram)))}) == 0) {
        return;
    }
    near_flag::store(rdram, current(rdram), 1);
    routine_state::store(rdram, current(rdram), 3);
    int32_t next = 0;
    uint32_t child = 0;
    switch (kind::load(rdram, current(rdram))) {
    case 76:
        next = 155;
        child = 1;
        break;
    case 82:
        next = 154;
        child = 0;
        break;
    case 83:
        next = 156;
        child = 2;
        break;
    default:
        return;
    }
    kind::store(rdram, current(rdram), next);
    call(rdram, ctx, GVDA_SLOT(func_802AB558), {child});
}
