#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velkor::platform {

/// Longest thread name the host keeps (Linux keeps 15 bytes; longer names are cut).
constexpr size_t max_thread_name_length = 15;

/// Names the calling thread; names longer than `max_thread_name_length` are truncated.
void set_current_thread_name(std::string_view name);
/// Returns the calling thread's name as the host reports it.
std::string get_current_thread_name();
/// Returns the host's id of the calling thread.
uint64_t current_thread_id();

} // namespace velkor::platform
