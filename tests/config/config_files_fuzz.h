#pragma once
#include <cstddef>
#include <cstdint>

/// The program's JSON files from bytes: the first byte picks the file, the rest is its content.
int velkorFuzzConfigFiles(const uint8_t* data, size_t size);
