#pragma once
#include "velkor/game.h"

#include <span>

namespace gvda {

/// The games this program runs, registered in table order at start-up.
std::span<const velkor::GameEntry> supported_games();
/// Registers every entry of `supported_games()`.
void register_supported_games();

} // namespace gvda
