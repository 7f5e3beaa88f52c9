/*
 * Gives host code a typed view of the task record found in game memory: submit_rsp_task copies it
 * whole and, by its type, sends it to the Gfx Thread or the SP Task Thread.
 */
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrakern {

/// The console's 64-byte signal-processor task record, sixteen 32-bit words in
/// RDRAM word order.
struct OSTask {
    uint32_t type;
    uint32_t flags;
    uint32_t ucode_boot;
    uint32_t ucode_boot_size;
    uint32_t ucode;
    uint32_t ucode_size;
    uint32_t ucode_dmem_image;
    uint32_t ucode_dmem_image_size;
    uint32_t dram_stack;
    uint32_t dram_stack_size;
    uint32_t output_buff;
    uint32_t output_buff_size;
    uint32_t command_list;
    uint32_t command_list_size;
    uint32_t yield_data_ptr;
    uint32_t yield_data_size;
};
// The record is filled by memcpy, so a moved or resized field would silently read another word.
static_assert(sizeof(OSTask) == 64);
static_assert(offsetof(OSTask, ucode) == 0x10);
static_assert(offsetof(OSTask, ucode_dmem_image) == 0x18);
static_assert(offsetof(OSTask, command_list) == 0x30);
static_assert(offsetof(OSTask, command_list_size) == 0x34);

constexpr uint32_t task_type_graphics = 1;
constexpr uint32_t task_type_audio = 2;

} // namespace ostrakern
