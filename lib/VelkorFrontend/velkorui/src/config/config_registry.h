#pragma once
#include "velkor/config.h"

#include <functional>
#include <string>

namespace velkorui::config {

/// The first registered configuration with this id, or null.
velkor::config::Config* find_config(const std::string& id);

/// Asks whether to apply or discard the unapplied changes of the configuration shown in the
/// tab `name`, does what the user chose, then runs `then` when set. Escape keeps the changes
/// staged and the tab shown, and runs nothing.
void ask_about_unapplied_changes(const std::string& name, const std::string& id, std::function<void()> then);
/// Whether that question is shown and not yet answered.
bool is_asking_about_unapplied_changes();

} // namespace velkorui::config
