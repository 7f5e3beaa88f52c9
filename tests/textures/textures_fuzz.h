#pragma once
// Fuzz entries, shared by the libFuzzer targets and the mutation tests.
#include <cstddef>
#include <cstdint>

int velkorFuzzDDS(const uint8_t* data, size_t size);
int velkorFuzzLowMipCache(const uint8_t* data, size_t size);
int velkorFuzzDatabase(const uint8_t* data, size_t size);
int velkorFuzzPNG(const uint8_t* data, size_t size);
