#pragma once
#include "velkor/config.h"

#include <string>

namespace velkorui::config {

/// The first registered configuration with this id, or null.
velkor::config::Config* find_config(const std::string& id);

} // namespace velkorui::config
