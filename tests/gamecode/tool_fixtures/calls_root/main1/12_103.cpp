// Call-graph fixture: written functions of group 12.103 whose calls land on written and on
// unwritten functions, directly, through a helper, by game address and through a table.
#include "gvda/game.h"

namespace {

constexpr uint32_t waiting_entry = 0x80246E70; // func_80246E70, not written here
constexpr uint32_t unused_entry = 0x80247CCC;  // named by no function

void hand_over(uint8_t* rdram, velkor_context* ctx) { GVDA_CALL(func_80246338); }

} // namespace

using namespace gvda;

GVDA_FUNC(func_802461DC) {}

// Calls a written function and an OS replacement only.
GVDA_FUNC(func_80246C10) {
    GVDA_CALL(func_802461DC);
    GVDA_CALL(osSendMesg_velkor);
}

// A direct call, a call through a helper and a thread entry by address, all unwritten.
GVDA_FUNC(func_802462E0) {
    GVDA_CALL(func_80246CB8);
    hand_over(rdram, ctx);
    call_indirect(rdram, ctx, waiting_entry);
}
