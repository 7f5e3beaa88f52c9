#pragma once
#include "velkor/config.h"

#include <functional>
#include <string>

namespace velkorui::config {

/// The first registered configuration with this id, or null.
velkor::config::Config* find_config(const std::string& id);

/// Asks whether to apply or discard the unapplied changes of the configuration shown in the
/// tab `name`, does what the user chose, then runs `then` when set.
void ask_about_unapplied_changes(const std::string& name, const std::string& id, std::function<void()> then);

} // namespace velkorui::config
