// Scan fixture: the functions of group 12.103, some of them hidden from the compiler.
// A definition named in a comment, such as GVDA_FUNC(func_80246170), defines nothing.
#include "gvda/game.h"

namespace gvda {

GVDA_FUNC(func_802461DC) {}

// GVDA_FUNC(func_80246170) {}

/* Waits for the audio task:
GVDA_FUNC(func_80246CB8) {
}
*/

#if 0
GVDA_FUNC(func_80246E70) {}
#else
GVDA_FUNC(func_802462E0) {}
#endif

#ifdef GVDA_NOT_DEFINED
GVDA_FUNC(func_80246338) {}
#endif

const char* text = "GVDA_FUNC(func_80247CCC)";

GVDA_FUNC(func_80246C10) {}

} // namespace gvda
