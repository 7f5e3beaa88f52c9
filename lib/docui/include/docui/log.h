#pragma once
#include <docui/system_interface.h>

#include <string>

namespace docui::Log {
/// Sends a message to the system interface (standard error without one).
void Message(LogType type, const std::string& message);
} // namespace docui::Log
