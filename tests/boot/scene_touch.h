#pragma once
// Pelbo meets the objects of his level: scenes in Pelbo's level, driven by the harness's
// controller from the level's start, in which he touches objects of the kinds of the game's
// interaction table. The table is game data; the scenes' image holds one of the test's (below),
// and each object's behaviour script gives it a kind, its values and its hit cylinder and makes
// it take part in the overlap pass. The checks read every dispatch of the interaction pass: the
// kind, the object, and the player's record, the object and the contact latches before and after
// its handler, and hold each handler to what it does with them.
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boot_scenes.h"
#include "scene_pelbo.h"

namespace gvda::boot::touch {

/// The interaction table (31 entries at 0x8032D950 of a mask and a handler): entry i has the mask
/// 1 << i. Where the game code names a kind by its value it keeps it: 2 the objects Pelbo picks up (the
/// underwater pick-up looks for kind 2), 8 the hurting ones (the objects that turn harmful set
/// 8), 0x4 and 0x800 the two doors (the selective update pass runs objects of 0x804, which
/// doors must be while Pelbo goes through them).
namespace kind {
enum : uint32_t {
    coin = 1u << 0,         // func_8024DB2C: a count and healing
    grab = 1u << 1,         // func_8024FD2C: picked up from a punch
    door = 1u << 2,         // func_8024E0C4: a door of a kind, its warp node
    damage = 1u << 3,       // func_8024EC54: damage and a knock-back from a table
    star = 1u << 4,         // func_8024DC28: collected with a dance
    burn = 1u << 5,         // func_8024EFF8: damage and a burn
    enter = 1u << 6,        // func_8024DF10: Pelbo goes into the object
    caught = 1u << 7,       // func_8024E7D4: Pelbo caught by the object
    bounce = 1u << 8,       // func_8024EE44: the two bounce apart
    whirl = 1u << 9,        // func_8024E8F0: a whirl under water
    shock = 1u << 10,       // func_8024EAD8: a shock that throws Pelbo up
    count_door = 1u << 11,  // func_8024E420: a door that asks for a count
    attack = 1u << 12,      // func_8024F1E0: hit by Pelbo's attack or hurts him
    attack_b = 1u << 13,    // func_8024F354: the same with a narrower test
    pole = 1u << 14,        // func_8024F7A8: Pelbo takes hold of it
    speaker = 1u << 15,     // func_80250198: talked to, read, or pushed against
    blown = 1u << 16,       // func_8024F8BC: catches Pelbo in the air
    hang = 1u << 17,        // func_8024FA60: Pelbo hangs from it in the air
    heal = 1u << 18,        // func_8024DBF0: healing
    ride = 1u << 19,        // func_8024F6A4: Pelbo rides it
    thrown_back = 1u << 20, // func_8024E9D0: throws Pelbo back
    breakable = 1u << 21,   // func_8024F4AC: broken by a punch, or hurts
    hit = 1u << 22,         // func_8024F5CC: hit by an attack
    cap = 1u << 23,         // func_8024FB30: a cap by its script, its flag and timer
    touch = 1u << 24,       // func_8024F134: a touch that only holds the counter
    hurt = 1u << 25,        // func_8024F55C: hurts, unless Pelbo cannot be hurt
    swallow = 1u << 26,     // func_8024DE4C: Pelbo swallowed
    held_by = 1u << 27,     // func_8024E6EC: Pelbo held
    solid = 1u << 28,       // func_8024E778: Pelbo pushed out of it
    knock = 1u << 29,       // func_8024ED84: a knock, or its own action
    knock_b = 1u << 30,     // func_8024F170: hurts, unless Pelbo cannot be hurt
};
} // namespace kind
constexpr uint32_t interaction_table = 0x8032D950;
constexpr size_t interaction_kinds = 31;
/// The handler of each kind's entry, in table order.
extern const uint32_t handlers[interaction_kinds];
/// The table as level data, and the handler's name of a kind ("" for none).
pelbo::Data table();
const char* handler_name(uint32_t mask);

/// An object Pelbo can touch: its interaction kind (+0x130), value (+0x180, whose low half and
/// low byte are +0x182 and +0x183), interaction flags (+0x190, whose low byte is +0x193), hit
/// cylinder and a game routine its script runs each frame (none: 0).
struct Touchable {
    uint32_t kind;
    uint32_t value = 0;
    uint32_t flags = 0;
    int16_t radius = 50, height = 100;
    uint32_t routine = 0;
    uint16_t object_flags = 0; // bits ORed into the object's flags (+0x8C)
    int32_t state = 0;         // the object's state (+0x14C)
};
/// Its behaviour script: object list 2 (the overlap pass tests Pelbo's list against it), the
/// fields above, the overlap pass; then each frame the routine.
std::vector<uint32_t> behaviour(const Touchable& t);
pelbo::Extra placed(const Touchable& t, int16_t x, int16_t z, int16_t y = 0);

/// Warps that lead back into the level: every node the scene's objects and Pelbo's actions name
/// (0, the objects' own; 240 to 243, the fixed ones) leads to node 10 of area 1, whose object
/// stands at (x, 0, z) and gives the arrival kind 2 (Pelbo arrives standing).
void warps_home(pelbo::Level& level, int16_t x, int16_t z);

/// An object Pelbo arrives at through a warp: its script's place `at` in segment 0x13 (one of its
/// own, which the arrival table names), its link number the warp node `node` it stands for.
pelbo::Extra arrival_object(uint32_t at, uint8_t node, int16_t x, int16_t y, int16_t z, int16_t yaw = 0);
/// The arrival table (the image's: the scripts of arrival objects and the arrival kind of each)
/// of `kinds`, {script place, kind}, as level data.
std::vector<pelbo::Data> arrival_table(std::initializer_list<std::pair<uint32_t, uint8_t>> kinds);

/// printf-style text of a check's message.
std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A record's words at one moment, read as the game reads them.
class Snapshot {
public:
    Snapshot() = default;
    Snapshot(uint8_t* rdram, uint32_t address, uint32_t size);
    uint32_t u32(uint32_t offset) const;
    int32_t s32(uint32_t offset) const { return int32_t(u32(offset)); }
    uint16_t u16(uint32_t offset) const { return uint16_t(u32(offset & ~3u) >> (16 - 8 * (offset & 2))); }
    int16_t s16(uint32_t offset) const { return int16_t(u16(offset)); }
    uint8_t u8(uint32_t offset) const { return uint8_t(u32(offset & ~3u) >> (24 - 8 * (offset & 3))); }
    float f32(uint32_t offset) const;

private:
    std::vector<uint32_t> words_;
};

/// The contact latches and the flags of the interaction pass: the touch byte 0x8033B270, the
/// block half 0x8033B272, the bytes 0x8032DA90 and 0x8032DA94.
struct Latches {
    uint8_t touch = 0;
    int16_t block = 0;
    uint8_t collect = 0, entered = 0;
    static Latches read(uint8_t* rdram);
};

/// One dispatch of the interaction pass: the pass, the entry's mask and the object it found; the
/// player's record, the object and the latches before the handler and after it (before the next
/// dispatch, or when the pass's entries are done); whether the handler ran (not when the object's
/// status already had 0x8000) and its result.
struct Dispatch {
    uint32_t pass = 0, mask = 0, object = 0;
    bool called = false;
    bool last = false; // the pass's last dispatch: its after-state follows the counter's step
    uint32_t result = 0;
    Snapshot player, player_after, thing, thing_after;
    Latches latches, latches_after;
    uint32_t save_flags = 0; // the save file's flag word the door handlers read
};

/// The relation the handler of `d`'s kind keeps, or "" while it holds.
std::string broken(const Dispatch& d);

/// The power meter's steps (its frame routine, hooked): its state (0 hidden, 1 waiting, 2 sliding
/// in, 3 sliding out, 4 shown), height and frame counter after each frame against the watcher of
/// the meter's value and the state routines, with the scene's waiting and staying times.
class Meter {
public:
    explicit Meter(SceneChecks& owner, const char* scene) : owner_(owner), scene_(scene) {}
    void install();
    void frame(uint8_t* rdram, velkor_context* ctx);
    /// The states the meter went through, in order (a state repeated once).
    const std::vector<uint8_t>& states() const { return states_; }

private:
    SceneChecks& owner_;
    const char* scene_;
    std::vector<uint8_t> states_;
    uint32_t frames_ = 0;
};

/// The checks every touching scene shares: Pelbo standing from the first pass and taking part in
/// the overlap pass; every dispatch held to its handler's relation and shown to the scene's
/// `touched`; at the end, every kind of `expected` dispatched to its handler at least once.
class Checks : public SceneChecks {
public:
    Checks(const char* scene, std::vector<uint32_t> expected);
    /// Hooks the interaction pass (one scene at a time).
    void install();
    void pass(uint8_t* rdram, uint32_t pass) override;
    void finish(uint8_t* rdram, uint32_t passes) override;

    void lookup(uint8_t* rdram, velkor_context* ctx);
    void interactions(uint8_t* rdram, velkor_context* ctx);
    void probe(uint8_t* rdram, velkor_context* ctx);
    /// A landing's fall damage (func_8026A224) and a bounce off a burning wall (func_8026A12C): what
    /// they add to Pelbo's pending damage joins the health's ledger beside the dispatches'.
    void fall(uint8_t* rdram, velkor_context* ctx);
    void bounce(uint8_t* rdram, velkor_context* ctx);

protected:
    /// A dispatch, once its handler has run (the scene's own relations).
    virtual void touched(uint8_t* rdram, const Dispatch& d) { (void)rdram, (void)d; }
    /// The end of a pass, after the shared checks.
    virtual void step(uint8_t* rdram, uint32_t pass) { (void)rdram, (void)pass; }
    virtual void done(uint8_t* rdram, uint32_t passes) { (void)rdram, (void)passes; }
    void report(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* scene_;
    Meter meter_{*this, scene_}; // after the scene's name, which it keeps
    uint32_t pass_ = 0;
    uint32_t air_drops_ = 0, air_rises_ = 0; // passes in which Pelbo's air moved his health
    /// The dispatches of every pass, in order.
    std::vector<Dispatch> dispatches_;

private:
    void close(uint8_t* rdram, velkor_context* ctx, bool last);
    std::vector<uint32_t> expected_;
    std::set<uint32_t> reached_;
    bool open_ = false; // the last dispatch waits for its after-state
    bool in_pass_ = false; // inside the interaction pass (actions look objects up too)
    bool first_contact_ = false;
    size_t counted_ = 0;                          // dispatches counted into the health's ledger
    uint8_t damage_ = 0, healing_ = 0;            // pending, at the end of the last pass
    uint8_t fallen_ = 0;                          // fall and wall damage added since the last pass
    int16_t health_ = 0;
    uint32_t action_ = 0;
    void ledger(uint8_t* rdram);
};

/// The scenes.
const SceneEntry& level_scene();
const SceneEntry& actions_scene();
const SceneEntry& collect_scene();
const SceneEntry& hurt_scene();
const SceneEntry& grab_scene();
const SceneEntry& doors_scene();
const SceneEntry& touches_scene();
const SceneEntry& captures_scene();
const SceneEntry& holds_scene();

} // namespace gvda::boot::touch
