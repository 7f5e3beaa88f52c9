// Scan fixture: a folder the build does not compile (generated/CMakeLists.txt globs
// patch/, menu/ and main[0-9]/ only); this definition counts as unwritten.
#include "gvda/game.h"

GVDA_FUNC(func_80247CCC) {}
