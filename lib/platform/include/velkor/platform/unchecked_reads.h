#pragma once
// Reads of memory that other threads write without synchronisation by design, as the console's
// processors read RDRAM while its CPU goes on writing it. While an UncheckedReads lives, none of
// the thread's accesses are checked by ThreadSanitizer (its writes included), so a scope holds the
// racing reads and writes to the thread's own memory only; in other builds it does nothing.

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace velkor::platform {

class [[maybe_unused]] UncheckedReads { // a scope guard: a named instance is its use
public:
#if defined(__SANITIZE_THREAD__)
    UncheckedReads() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); }
    ~UncheckedReads() { AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }
#else
    UncheckedReads() = default;
#endif
    UncheckedReads(const UncheckedReads&) = delete;
    UncheckedReads& operator=(const UncheckedReads&) = delete;
};

} // namespace velkor::platform
