#pragma once
// The scene "objects": a command script that places many objects in the hand-made scene's area, each
// with a behaviour script of its own that runs one of the game's per-frame object routines, and a
// stand-in for the player's object, which those routines read as the other object. The other object
// scenes place their own routines the same way.
#include <span>
#include <string>
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot {

const SceneEntry& objects_scene();

namespace placed {

/// One placed object: the game routine its behaviour script runs every frame, where it stands, the
/// parameter word of its placement, and whether the stand-in becomes its parent (+0x68) at the end
/// of the first pass, for a routine that reads the object it belongs to.
struct Kind {
    uint32_t routine;
    int16_t position[3];
    uint32_t parameter = 0;
    bool stand_in_parent = false;
};

/// The scene's segment offset of the player's stand-in's behaviour and of kind `k`'s, in a scene
/// of `count` kinds.
uint32_t stand_in_offset(size_t count);
uint32_t kind_offset(size_t k, size_t count);
/// Words of the scene's own at a game address of the main segment's data: a table that a routine
/// reads, such as the per-state routines of an object kind.
struct Table {
    uint32_t vram;
    std::span<const uint32_t> words;
};

/// The image placing the stand-in at the origin and one object of each kind, with `tables`.
Image image(std::span<const Kind> kinds, std::span<const Table> tables = {});

/// Checks of a scene of placed objects: at the end of the first pass the stand-in becomes the
/// player's object (and the parent of the kinds that ask for it) and every kind's object must be
/// there; `kind_pass` then sees each kind's object in every pass from the third (the first the
/// routines ran in).
class Checks : public SceneChecks {
public:
    explicit Checks(std::span<const Kind> kinds) : kinds_(kinds) {}
    void pass(uint8_t* rdram, uint32_t pass) final;

protected:
    virtual void kind_pass(uint8_t* rdram, uint32_t pass, const Kind& kind, uint32_t record) = 0;
    std::span<const Kind> kinds_;
};

/// The fields of one object at the end of a pass.
class Fields {
public:
    Fields() = default;
    Fields(uint8_t* rdram, uint32_t record);
    bool empty() const { return words_.empty(); }
    uint32_t u32(uint32_t offset) const { return words_[offset / 4]; }
    int32_t s32(uint32_t offset) const { return int32_t(u32(offset)); }
    float f32(uint32_t offset) const;

private:
    std::vector<uint32_t> words_;
};

/// What one routine leaves its object holding after it ran: the broken relation, or "" while
/// it holds. `before` is the object at the end of the previous pass (empty in the first checked).
struct Rule {
    uint32_t routine;
    std::string (*broken)(const Fields& now, const Fields& before);
};

std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Checks the rules on their routines' objects in every pass; each rule's object must be seen in
/// all passes but the first two.
class RoutineChecks : public Checks {
public:
    RoutineChecks(const char* scene, std::span<const Kind> kinds, std::span<const Rule> rules);
    void finish(uint8_t* rdram, uint32_t passes) override;

protected:
    void kind_pass(uint8_t* rdram, uint32_t pass, const Kind& kind, uint32_t record) override;

private:
    const char* scene_;
    std::span<const Rule> rules_;
    std::vector<Fields> before_;
    std::vector<uint32_t> seen_;
};

} // namespace placed

} // namespace gvda::boot
