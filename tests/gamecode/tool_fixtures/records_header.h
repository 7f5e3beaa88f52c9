#pragma once
namespace gvda::records {
namespace global {
constexpr uint32_t current_object = 0x80361160;
// constexpr uint32_t object_parent_node = 0x8038BD88;
} // namespace global
namespace player {
constexpr uint32_t address = 0x8033B170;
using action = Field<uint32_t, 0x0C>;
} // namespace player
} // namespace gvda::records
