#pragma once
#include <cstddef>
#include <cstdint>

/// Bytes as a command script: written at the scene segment's address in a fresh game memory
/// with the scene's handler tables and the engine segment's functions, and run by the level
/// script's run routine. Every fatal path of the game ends the input (it throws out of the
/// fatal exit); anything else, a host crash or a hang, is a fault. Returns 0.
int gvdaFuzzCommandScript(const uint8_t* data, size_t size);

/// The fatal exits that inputs of `gvdaFuzzCommandScript` have ended with, since the start.
size_t gvdaFuzzCommandScriptFatalExits();
