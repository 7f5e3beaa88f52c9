#pragma once
// Calls of malloc (and so of operator new) since the program started.
#include <atomic>

extern std::atomic<long> mallocCount;
