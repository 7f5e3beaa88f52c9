#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>

// The bound on every walk over game data (lists, pools, rings): a walk ends after as many
// steps as the walked structure has records, so a broken link never hangs the game.
namespace gvda {

namespace detail {
extern uint64_t checked_rdram_size;
} // namespace detail

/// Counts the steps of one walk:
///
///     BoundedWalk walk(240, "object list");
///     while (node != 0 && walk.next()) { ... }
///
/// `next()` is true for the first `bound` steps, then false. The first false prints one
/// message naming what is walked when checked RDRAM mode is on. No allocation, no lock.
class BoundedWalk {
public:
    BoundedWalk(uint32_t bound, const char* what) : bound_(bound), what_(what) {}
    BoundedWalk(const BoundedWalk&) = delete;
    BoundedWalk& operator=(const BoundedWalk&) = delete;

    bool next() {
        if (steps_ < bound_) {
            ++steps_;
            return true;
        }
        if (!ended_at_bound_) {
            ended_at_bound_ = true;
            if (detail::checked_rdram_size != 0) {
                report();
            }
        }
        return false;
    }

    uint32_t steps() const { return steps_; }
    /// True once `next()` refused a step.
    bool ended_at_bound() const { return ended_at_bound_; }

private:
    [[gnu::cold]] void report() const {
        char text[160];
        const int n = std::snprintf(text, sizeof(text), "walk of the %s ended at its bound of %u steps\n", what_,
                                    static_cast<unsigned>(bound_));
        if (n > 0) {
            [[maybe_unused]] const ssize_t written =
                ::write(STDERR_FILENO, text, static_cast<size_t>(n) < sizeof(text) ? static_cast<size_t>(n)
                                                                                    : sizeof(text) - 1);
        }
    }

    uint32_t bound_;
    uint32_t steps_ = 0;
    const char* what_;
    bool ended_at_bound_ = false;
};

/// Bounds one run of a command script that does not wait between its commands:
///
///     ScriptRun run("node script", start);
///     while (pointer != 0) { run.dispatch(pointer, opcode); ... }
///
/// A command that has run `repeats` times where it stands (a length of 0, a jump to itself)
/// has nothing left to change it, and a run that has not ended after `commands` commands never
/// will: either ends the program as bad game data, naming the script, the run and the command.
class ScriptRun {
public:
    static constexpr uint32_t commands = 1u << 20;
    /// A level script's counted loop repeats its one command at most 32768 times.
    static constexpr uint32_t repeats = 1u << 16;

    ScriptRun(const char* what, uint32_t start) : what_(what), start_(start) {}
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    /// Counts the command at `at` before it is carried out.
    void dispatch(uint32_t at, uint32_t opcode) {
        in_place_ = dispatched_ != 0 && at == previous_ ? in_place_ + 1 : 0;
        previous_ = at;
        if (in_place_ >= repeats) {
            stood(at, opcode);
        }
        if (++dispatched_ > commands) {
            overran(at, opcode);
        }
    }

private:
    [[noreturn, gnu::cold]] void stood(uint32_t at, uint32_t opcode) const;
    [[noreturn, gnu::cold]] void overran(uint32_t at, uint32_t opcode) const;

    const char* what_;
    uint32_t start_;
    uint32_t dispatched_ = 0;
    uint32_t in_place_ = 0;
    uint32_t previous_ = 0;
};

} // namespace gvda
