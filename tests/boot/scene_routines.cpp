/*
 * Runs scenes that place many game objects at once, one for each routine address, on a grid 250
 * units apart, and checks the fields that a few of those routines are known to write. Each scene
 * has a table of kinds, from which its image is built, and a shorter table of rules. Each pass,
 * the checks object copies the record of an object that has a rule, hands the rule this copy and
 * the one before it, and reports the relation the rule finds broken. At the end it compares how
 * often each rule ran with the number of passes, so an object that went missing does not pass
 * unnoticed.
 */
#include "scene_routines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gvda/records.h"
#include "scene_objects.h"
#include "velkor/recomp.h"

namespace gvda::boot {

namespace {

using placed::Kind;

// The fields of one object at the end of a pass.
class Fields {
public:
    // The empty state stands for "no pass seen yet". It has no words, so a rule must ask empty()
    // before it reads a field of the earlier copy.
    Fields() = default;
    // Copies the whole record out of RDRAM, because the game overwrites it in the next frame and a
    // rule needs the old values beside the new ones. The copy holds only whole words, one for each
    // four bytes of the object's size.
    Fields(uint8_t* rdram, uint32_t record) : words_(records::object::size / 4) {
        // Reading through load_u32 gives each word as a number, so the accessors below can work on
        // it without knowing how RDRAM lays out its bytes.
        for (uint32_t i = 0; i < words_.size(); ++i) words_[i] = velkor::load_u32(rdram, record + 4 * i);
    }
    // True only for a default-made copy, since one read from a record has the object's full number
    // of words.
    bool empty() const { return words_.empty(); }
    // Takes a byte offset as the rules write it and turns it into a word index: 0x118 is 280,
    // which is word 70. The offset must be a multiple of 4, as the division drops any remainder,
    // and must lie inside the object, as the index is not checked.
    uint32_t u32(uint32_t offset) const { return words_[offset / 4]; }
    // The same 32 bits taken as two's complement: 0xFFFFFF00 reads as -256.
    int32_t s32(uint32_t offset) const { return int32_t(u32(offset)); }
    // Reinterprets the word's bits as a float and does not convert its number: a word of
    // 0x40A00000 gives 5.0, not 1084227584.
    float f32(uint32_t offset) const {
        const uint32_t bits = u32(offset);
        float f;
        // Copying the bytes is the defined way to do this; reading the integer through a float
        // pointer would break the aliasing rules.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    // Indexed by byte offset / 4; empty until a record has been read.
    std::vector<uint32_t> words_;
};

// What one routine's text says its object holds after it ran: the broken relation, or "" while
// it holds. `before` is the object at the end of the previous pass (empty in the first).
struct Rule {
    // Address of the game routine whose object the rule judges. It is matched against the routine
    // of each kind, so it must also stand in the scene's table of kinds, or the rule never runs
    // and finish() reports it.
    uint32_t routine;
    // A plain function pointer, so the lambdas in the tables must capture nothing. Whatever a rule
    // needs from earlier passes has to come through `before`.
    std::string (*broken)(const Fields& now, const Fields& before);
};

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments of each call against its format string, as it does for printf.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* format, ...) {
    // A message longer than 255 characters is cut there, since vsnprintf never writes past the
    // given size and keeps room for the closing zero.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The return type makes a std::string of the buffer before the buffer goes out of scope, so
    // the caller gets its own copy.
    return text;
}

// Applies a scene's rules to its objects pass by pass. rules_, before_ and seen_ run in parallel:
// index r means the same rule in all three. The history is kept for each rule and not for each
// object, so a routine with a rule should appear only once in the table of kinds; two objects of
// it would be compared with each other.
class RoutineChecks : public placed::Checks {
public:
    // Keeps the name and the rule table by reference, without copying them, so both must outlive
    // the checks; the callers pass a string literal and an array at namespace scope. The two
    // vectors start with one empty copy and one zero count for each rule.
    RoutineChecks(const char* scene, std::span<const Kind> kinds, std::span<const Rule> rules)
        : Checks(kinds), scene_(scene), rules_(rules), before_(rules.size()), seen_(rules.size()) {}

    // Judges coverage only, from the counts kept during the passes, and so has no use for RDRAM.
    // Without it, a rule whose object never appeared would look the same as one that always held.
    void finish(uint8_t*, uint32_t passes) override {
        for (size_t r = 0; r < rules_.size(); ++r) {
            // Up to two passes without the object are accepted: of 100 passes, 98 checked are
            // enough and 97 fail. The 2 is added on the left because passes - 2 would wrap around
            // to a huge unsigned number in a run of fewer than two passes.
            if (seen_[r] + 2 < passes) {
                fail("%s: routine 0x%08X's object was checked in %u of %u passes", scene_, rules_[r].routine, seen_[r],
                     passes);
            }
        }
        // The first and last numbers are the lengths of the two tables, not counts taken while the
        // scene ran; the coverage of the rules is what the loop above tests.
        note("%s: %zu object routines ran for %u passes, %zu of them checked", scene_, kinds_.size(), passes,
             rules_.size());
    }

protected:
    // Goes through all the rules without stopping at a match, so several rules may name the same
    // routine, each with its own history and count. A kind without a rule falls through with
    // nothing done.
    void kind_pass(uint8_t* rdram, uint32_t pass, const Kind& kind, uint32_t record) override {
        for (size_t r = 0; r < rules_.size(); ++r) {
            // A record of 0 means there is no object to read in this pass. The pass is then not
            // counted, and before_ keeps the copy from the last pass that had one.
            if (rules_[r].routine != kind.routine || record == 0) continue;
            Fields now(rdram, record);
            // The rule must run before before_[r] is replaced below, or it would compare the
            // object with itself and each step would come out as 0.
            const std::string why = rules_[r].broken(now, before_[r]);
            if (!why.empty()) fail("%s: pass %u: routine 0x%08X's object: %s", scene_, pass, kind.routine, why.c_str());
            // Stored whether or not the rule held, so the next pass is measured from what the
            // object really contains and a single wrong step does not make the later ones look
            // wrong too. `now` is given up here and must not be read afterwards.
            before_[r] = std::move(now);
            // Counts a pass in which the rule ran, broken or not; finish() uses it for coverage,
            // not for success.
            ++seen_[r];
        }
    }

private:
    // Starts each message, so that a failure can be traced to its scene.
    const char* scene_;
    std::span<const Rule> rules_;
    // The copy each rule saw last, empty until its object is first read.
    std::vector<Fields> before_;
    // The number of passes in which each rule had an object to judge.
    std::vector<uint32_t> seen_;
};

// main2 ----------------------------------------------------------------------------------------

const Kind main2_kinds[] = {
    {0x80255080, {-1375, 0, -1375}},
    {0x8029F070, {-1125, 0, -1375}},
    {0x8029FB68, {-875, 0, -1375}},
    {0x802A5BD4, {-625, 0, -1375}},
    {0x802A5D4C, {-375, 0, -1375}},
    {0x802A68A0, {-125, 0, -1375}},
    {0x802A6C74, {125, 0, -1375}},
    {0x802A7020, {375, 0, -1375}},
    {0x802A7160, {625, 0, -1375}},
    {0x802A8370, {875, 0, -1375}},
    {0x802A83A0, {1125, 0, -1375}},
    {0x802A86BC, {1375, 0, -1375}},
    {0x802A8D98, {-1375, 0, -1125}},
    {0x802A8F40, {-1125, 0, -1125}},
    {0x802A92FC, {-875, 0, -1125}},
    {0x802AA700, {-625, 0, -1125}},
    {0x802AAA60, {-375, 0, -1125}},
    {0x802AB650, {-125, 0, -1125}},
    {0x802ABF0C, {125, 0, -1125}},
    {0x802AEB1C, {375, 0, -1125}},
    {0x802AEC40, {625, 0, -1125}},
    {0x802AEDC0, {875, 0, -1125}},
    {0x802AF7C4, {1125, 0, -1125}},
    {0x802AF9CC, {1375, 0, -1125}},
    {0x802B1D7C, {-1375, 0, -875}},
    {0x802B3DF4, {-1125, 0, -875}},
    {0x802B7E68, {-875, 0, -875}},
    {0x802B8E7C, {-625, 0, -875}},
    {0x802B921C, {-375, 0, -875}},
    {0x802BA8C4, {-125, 0, -875}},
    {0x802BAF10, {125, 0, -875}},
    {0x802BC4F4, {375, 0, -875}},
    {0x802BC590, {625, 0, -875}},
    {0x802BC728, {875, 0, -875}},
    {0x802BC898, {1125, 0, -875}},
    {0x802BCDA8, {1375, 0, -875}},
    {0x802BE278, {-1375, 0, -625}},
    {0x802BEB54, {-1125, 0, -625}},
    {0x802BEB8C, {-875, 0, -625}},
    {0x802BEBC4, {-625, 0, -625}},
    {0x802C08A8, {-375, 0, -625}},
    {0x802C13EC, {-125, 0, -625}},
    {0x802C15B8, {125, 0, -625}},
    {0x802C1C44, {375, 0, -625}},
    {0x802C263C, {625, 0, -625}},
    {0x802C26F8, {875, 0, -625}},
    {0x802C32E8, {1125, 0, -625}},
    {0x802C5CA8, {1375, 0, -625}},
    {0x802C5F48, {-1375, 0, -375}},
    {0x802C5FDC, {-1125, 0, -375}},
    {0x802C6050, {-875, 0, -375}},
    {0x802C64A4, {-625, 0, -375}},
    {0x802C6B6C, {-375, 0, -375}},
    {0x802C7B14, {-125, 0, -375}},
    {0x802C7F98, {125, 0, -375}},
    {0x802E5EE8, {375, 0, -375}},
    {0x802E5F64, {625, 0, -375}},
    {0x802E6474, {875, 0, -375}},
    {0x802E75A0, {1125, 0, -375}},
    {0x802E7E54, {1375, 0, -375}},
    {0x802E82B0, {-1375, 0, -125}},
    {0x802ED40C, {-1125, 0, -125}},
    {0x802EDDFC, {-875, 0, -125}},
    {0x802EEEB4, {-625, 0, -125}},
};

// Both rules here follow a value that moves by a fixed amount each frame, so they need the earlier
// copy and let the first pass go by with nothing to compare.
const Rule main2_rules[] = {
    // Sets its angle step +0x118 to -256 and turns its yaw +0xC8 by it.
    {0x802BC590,
     [](const Fields& now, const Fields& before) -> std::string {
         // Needs no history and is therefore tested from the first pass on. It also comes first
         // because a wrong step would explain a wrong yaw, and only the first broken relation is
         // reported.
         if (now.s32(0x118) != -256) return format("+0x118 is %d, not -256", now.s32(0x118));
         // Unsigned arithmetic lets the angle run below zero without signed overflow: from 0 the
         // expected word is 0xFFFFFF00, which the message prints as -256.
         if (!before.empty() && now.u32(0xC8) != before.u32(0xC8) - 256u) {
             return format("yaw +0xC8 went from %d to %d, not by -256", before.s32(0xC8), now.s32(0xC8));
         }
         return "";
     }},
    // Adds 256 to its word +0xF4 (the phase angle of its bobbing) every frame.
    {0x802AEC40,
     [](const Fields& now, const Fields& before) -> std::string {
         // Compared as a full 32-bit word that may wrap: 0x100 must become 0x200, and 0xFFFFFF00
         // must become 0. The rule holds only if the routine runs exactly once between two passes,
         // as a second run would show a step of 512.
         if (!before.empty() && now.u32(0xF4) != before.u32(0xF4) + 256u) {
             return format("+0xF4 went from %d to %d, not by 256", before.s32(0xF4), now.s32(0xF4));
         }
         return "";
     }},
};

// Makes new checks on each call, so no counts or copies carry over from an earlier run. The folder
// goes unused because these checks keep nothing on disk. The name repeats the one in the scene's
// entry and should change with it.
std::unique_ptr<SceneChecks> main2_start(const std::filesystem::path&) {
    return std::make_unique<RoutineChecks>("objects-main2", main2_kinds, main2_rules);
}

// main3 and main4 -------------------------------------------------------------------------------

const Kind main34_kinds[] = {
    {0x8027684C, {-1375, 0, -1375}},
    {0x80276BB8, {-1125, 0, -1375}},
    {0x8029BDE4, {-875, 0, -1375}},
    {0x8029C254, {-625, 0, -1375}},
    {0x8029D924, {-375, 0, -1375}},
    {0x802A113C, {-125, 0, -1375}},
    {0x802A1774, {125, 0, -1375}},
    {0x802A1C68, {375, 0, -1375}},
    {0x802A2B28, {625, 0, -1375}},
    {0x802A3EF8, {875, 0, -1375}},
    {0x802A462C, {1125, 0, -1375}},
    {0x802A5A44, {1375, 0, -1375}},
    {0x802A6518, {-1375, 0, -1125}},
    {0x802A6AD8, {-1125, 0, -1125}},
    {0x802A7264, {-875, 0, -1125}},
    {0x802A73D8, {-625, 0, -1125}},
    {0x802A7598, {-375, 0, -1125}},
    {0x802A7804, {-125, 0, -1125}},
    {0x802A7B5C, {125, 0, -1125}},
    {0x802A7D14, {375, 0, -1125}},
    {0x802A88A4, {625, 0, -1125}},
    {0x802A8B18, {875, 0, -1125}},
    {0x802A9114, {1125, 0, -1125}},
    {0x802A9460, {1375, 0, -1125}},
    {0x802A94F8, {-1375, 0, -875}},
    {0x802A9708, {-1125, 0, -875}},
    {0x802A9F54, {-875, 0, -875}},
    {0x802AA774, {-625, 0, -875}},
    {0x802AAB54, {-375, 0, -875}},
    {0x802AAC48, {-125, 0, -875}},
    {0x802AAF48, {125, 0, -875}},
    {0x802AB70C, {375, 0, -875}},
    {0x802AB748, {625, 0, -875}},
    {0x802AB7A4, {875, 0, -875}},
    {0x802AC15C, {1125, 0, -875}},
    {0x802AC2EC, {1375, 0, -875}},
    {0x802AC3A8, {-1375, 0, -625}},
    {0x802AC5B4, {-1125, 0, -625}},
    {0x802AC78C, {-875, 0, -625}},
    {0x802AD378, {-625, 0, -625}},
    {0x802AD580, {-375, 0, -625}},
    {0x802AD7F4, {-125, 0, -625}},
    {0x802ADA4C, {125, 0, -625}},
    {0x802ADD70, {375, 0, -625}},
    {0x802AE238, {625, 0, -625}},
    {0x802AE48C, {875, 0, -625}},
    {0x802AE534, {1125, 0, -625}},
    {0x802AEB74, {1375, 0, -625}},
    {0x802AECA8, {-1375, 0, -375}},
    {0x802AECDC, {-1125, 0, -375}},
    {0x802AEF1C, {-875, 0, -375}},
    {0x802AF5F8, {-625, 0, -375}},
    {0x802AFF30, {-375, 0, -375}},
    {0x802B1AE0, {-125, 0, -375}},
    {0x802B2340, {125, 0, -375}},
    {0x802B25AC, {375, 0, -375}},
    {0x802B27D8, {625, 0, -375}},
    {0x802B2D10, {875, 0, -375}},
    {0x802B3C2C, {1125, 0, -375}},
    {0x802B4080, {1375, 0, -375}},
    {0x802B4BAC, {-1375, 0, -125}},
    {0x802B4CA4, {-1125, 0, -125}},
    {0x802B4D14, {-875, 0, -125}},
    {0x802B5104, {-625, 0, -125}},
    {0x802B5218, {-375, 0, -125}},
    {0x802B5798, {-125, 0, -125}},
    {0x802B6190, {125, 0, -125}},
    {0x802B6568, {375, 0, -125}},
    {0x802B84AC, {625, 0, -125}},
    {0x802B85B0, {875, 0, -125}},
    {0x802B8734, {1125, 0, -125}},
    {0x802B8C38, {1375, 0, -125}},
    {0x802B8D68, {-1375, 0, 125}},
    {0x802B9BB4, {-1125, 0, 125}},
    {0x802B9E94, {-875, 0, 125}},
    {0x802BA19C, {-625, 0, 125}},
    {0x802BA25C, {-375, 0, 125}},
    {0x802BA458, {-125, 0, 125}},
    {0x802BAE40, {125, 0, 125}},
    {0x802BAEC4, {375, 0, 125}},
    {0x802BB288, {625, 0, 125}},
    {0x802BBB98, {875, 0, 125}},
    {0x802BC294, {1125, 0, 125}},
    {0x802BC5FC, {1375, 0, 125}},
    {0x802BCE58, {-1375, 0, 375}},
    {0x802BCF40, {-1125, 0, 375}},
    {0x802BD058, {-875, 0, 375}},
    {0x802BDD9C, {-625, 0, 375}},
    {0x802BE034, {-375, 0, 375}},
    {0x802BE0EC, {-125, 0, 375}},
    {0x802BE234, {125, 0, 375}},
    {0x802BE350, {375, 0, 375}},
    {0x802BE79C, {625, 0, 375}},
    {0x802BE8A8, {875, 0, 375}},
    {0x802BE8B8, {1125, 0, 375}},
    {0x802BF1D8, {1375, 0, 375}},
    {0x802BF474, {-1375, 0, 625}},
    {0x802BF57C, {-1125, 0, 625}},
    {0x802BF760, {-875, 0, 625}},
    {0x802BF90C, {-625, 0, 625}},
    {0x802C0AAC, {-375, 0, 625}},
    {0x802C12C0, {-125, 0, 625}},
    {0x802C1988, {125, 0, 625}},
    {0x802C2274, {375, 0, 625}},
    {0x802C22B8, {625, 0, 625}},
    {0x802C2EBC, {875, 0, 625}},
    {0x802C3684, {1125, 0, 625}},
    {0x802C5224, {1375, 0, 625}},
    {0x802C53EC, {-1375, 0, 875}},
    {0x802C5414, {-1125, 0, 875}},
    {0x802C5688, {-875, 0, 875}},
    {0x802C5890, {-625, 0, 875}},
    {0x802C5A38, {-375, 0, 875}},
    {0x802C5DC0, {-125, 0, 875}},
    {0x802C6348, {125, 0, 875}},
    {0x802C6EC8, {375, 0, 875}},
    {0x802C6FB0, {625, 0, 875}},
    {0x802C7254, {875, 0, 875}},
    {0x802C7380, {1125, 0, 875}},
    {0x802C7858, {1375, 0, 875}},
    {0x802C7A70, {-1375, 0, 1125}},
    {0x802C7CAC, {-1125, 0, 1125}},
    {0x802C7DFC, {-875, 0, 1125}},
    {0x802C834C, {-625, 0, 1125}},
    {0x802CA230, {-375, 0, 1125}},
    {0x802CA370, {-125, 0, 1125}},
    {0x802CB264, {125, 0, 1125}},
    {0x802CB394, {375, 0, 1125}},
    {0x802E6098, {625, 0, 1125}},
    {0x802E6114, {875, 0, 1125}},
    {0x802E6790, {1125, 0, 1125}},
    {0x802E742C, {1375, 0, 1125}},
    {0x802E89D4, {-1375, 0, 1375}},
    {0x802E9764, {-1125, 0, 1375}},
    {0x802EA588, {-875, 0, 1375}},
    {0x802EA6A8, {-625, 0, 1375}},
    {0x802EA888, {-375, 0, 1375}},
    {0x802EA934, {-125, 0, 1375}},
    {0x802EAA8C, {125, 0, 1375}},
    {0x802EAAD0, {375, 0, 1375}},
    {0x802EABF0, {625, 0, 1375}},
    {0x802EB05C, {875, 0, 1375}},
    {0x802ECD0C, {1125, 0, 1375}},
    {0x802ECFAC, {1375, 0, 1375}},
    {0x802ED39C, {-1375, 0, 1625}},
    {0x802ED498, {-1125, 0, 1625}},
    {0x802ED62C, {-875, 0, 1625}},
    {0x802ED78C, {-625, 0, 1625}},
    {0x802EDB2C, {-375, 0, 1625}},
    {0x802EE7E0, {-125, 0, 1625}},
    {0x802EEDF0, {125, 0, 1625}},
    {0x802EEF9C, {375, 0, 1625}},
    {0x802EF0E8, {625, 0, 1625}},
    {0x802EF274, {875, 0, 1625}},
    {0x80312070, {1125, 0, 1625}},
    {0x80312248, {1375, 0, 1625}},
    {0x803131E8, {-1375, 0, 1875}},
    {0x80313294, {-1125, 0, 1875}},
};

// Both rules look for constants that the routine writes anew each frame, so they ignore the
// earlier copy and apply in each pass, the first included.
const Rule main34_rules[] = {
    // Sets its gravity +0xE4 to 5.0 and the two physics values beside it, +0x170 and +0x174, to 1.0
    // and 1.5 before its physics step.
    {0x802E6098,
     [](const Fields& now, const Fields&) -> std::string {
         // Exact comparison is right here, as 5.0, 1.0 and 1.5 have exact binary forms and are
         // expected as stored, not as the result of a sum. One wrong value is enough to fail, and
         // the message then prints all three.
         if (now.f32(0xE4) != 5.0f || now.f32(0x170) != 1.0f || now.f32(0x174) != 1.5f) {
             return format("gravity %g, +0x170 %g, +0x174 %g, not 5, 1 and 1.5", double(now.f32(0xE4)),
                           double(now.f32(0x170)), double(now.f32(0x174)));
         }
         return "";
     }},
    // Sets its opacity +0x17C to 255.
    {0x802EAA8C,
     [](const Fields& now, const Fields&) -> std::string {
         // Compares the whole 32-bit word, so a 255 with anything set in the upper bytes fails as
         // well.
         if (now.s32(0x17C) != 255) return format("opacity +0x17C is %d, not 255", now.s32(0x17C));
         return "";
     }},
};

std::unique_ptr<SceneChecks> main34_start(const std::filesystem::path&) {
    return std::make_unique<RoutineChecks>("objects-main3-4", main34_kinds, main34_rules);
}

// main5 to main7 --------------------------------------------------------------------------------

const Kind main57_kinds[] = {
    {0x80276CCC, {-1125, 0, -1375}},
    {0x8029A81C, {-875, 0, -1375}},
    {0x8029B08C, {-625, 0, -1375}},
    {0x8029D4D0, {-375, 0, -1375}},
    {0x802A10E0, {-125, 0, -1375}},
    {0x802A16AC, {125, 0, -1375}},
    {0x802A2B6C, {375, 0, -1375}},
    {0x802A399C, {625, 0, -1375}},
    {0x802A3A3C, {875, 0, -1375}},
    {0x802A3CEC, {1125, 0, -1375}},
    {0x802A4110, {1375, 0, -1375}},
    {0x802A5034, {-1375, 0, -1125}},
    {0x802A58DC, {-1125, 0, -1125}},
    {0x802A6D64, {-875, 0, -1125}},
    {0x802A78D8, {-625, 0, -1125}},
    {0x802A7A60, {-375, 0, -1125}},
    {0x802A7B1C, {-125, 0, -1125}},
    {0x802A816C, {125, 0, -1125}},
    {0x802A81E8, {375, 0, -1125}},
    {0x802A821C, {625, 0, -1125}},
    {0x802A8630, {875, 0, -1125}},
    {0x802A8BC0, {1125, 0, -1125}},
    {0x802A8C88, {1375, 0, -1125}},
    {0x802A8CDC, {-1375, 0, -875}},
    {0x802A93F8, {-1125, 0, -875}},
    {0x802A9D08, {-875, 0, -875}},
    {0x802AD078, {-625, 0, -875}},
    {0x802AD1A4, {-375, 0, -875}},
    {0x802AD238, {-125, 0, -875}},
    {0x802AD76C, {125, 0, -875}},
    {0x802AD8F0, {375, 0, -875}},
    {0x802ADB88, {625, 0, -875}},
    {0x802ADDF8, {875, 0, -875}},
    {0x802ADF98, {1125, 0, -875}},
    {0x802ADFD8, {1375, 0, -875}},
    {0x802AE908, {-1375, 0, -625}},
    {0x802B0614, {-1125, 0, -625}},
    {0x802B0974, {-875, 0, -625}},
    {0x802B2DAC, {-625, 0, -625}},
    {0x802B2F34, {-375, 0, -625}},
    {0x802B3064, {-125, 0, -625}},
    {0x802B459C, {125, 0, -625}},
    {0x802B6CF0, {375, 0, -625}},
    {0x802B8024, {625, 0, -625}},
    {0x802B89EC, {875, 0, -625}},
    {0x802B8B1C, {1125, 0, -625}},
    {0x802B9034, {1375, 0, -625}},
    {0x802B935C, {-1375, 0, -375}},
    {0x802B9790, {-1125, 0, -375}},
    {0x802BA608, {-875, 0, -375}},
    {0x802BAB7C, {-625, 0, -375}},
    {0x802BB07C, {-375, 0, -375}},
    {0x802BB3B8, {-125, 0, -375}},
    {0x802BB838, {125, 0, -375}},
    {0x802BC22C, {375, 0, -375}},
    {0x802BCA74, {625, 0, -375}},
    {0x802BDEEC, {875, 0, -375}},
    {0x802BE150, {1125, 0, -375}},
    {0x802BEDEC, {1375, 0, -375}},
    {0x802BF6E4, {-1375, 0, -125}},
    {0x802BFCD8, {-1125, 0, -125}},
    {0x802BFEB8, {-875, 0, -125}},
    {0x802BFF20, {-625, 0, -125}},
    {0x802C00B4, {-375, 0, -125}},
    {0x802C0348, {-125, 0, -125}},
    {0x802C06A8, {125, 0, -125}},
    {0x802C0BA4, {375, 0, -125}},
    {0x802C0BC4, {625, 0, -125}},
    {0x802C0CD4, {875, 0, -125}},
    {0x802C0D44, {1125, 0, -125}},
    {0x802C0F90, {1375, 0, -125}},
    {0x802C19FC, {-1375, 0, 125}},
    {0x802C1A40, {-1125, 0, 125}},
    {0x802C1A90, {-875, 0, 125}},
    {0x802C1CD4, {-625, 0, 125}},
    {0x802C2930, {-375, 0, 125}},
    {0x802C31C4, {-125, 0, 125}},
    {0x802C3440, {125, 0, 125}},
    {0x802C43F4, {375, 0, 125}},
    {0x802C4508, {625, 0, 125}},
    {0x802C45B0, {875, 0, 125}},
    {0x802C46D8, {1125, 0, 125}},
    {0x802C4790, {1375, 0, 125}},
    {0x802C48C0, {-1375, 0, 375}},
    {0x802C49F0, {-1125, 0, 375}},
    {0x802C4B54, {-875, 0, 375}},
    {0x802C4C70, {-625, 0, 375}},
    {0x802C4DD4, {-375, 0, 375}},
    {0x802C4FB0, {-125, 0, 375}},
    {0x802C503C, {125, 0, 375}},
    {0x802C50D8, {375, 0, 375}},
    {0x802C5120, {625, 0, 375}},
    {0x802C6D6C, {875, 0, 375}},
    {0x802C710C, {1125, 0, 375}},
    {0x802C72B4, {1375, 0, 375}},
    {0x802C7998, {-1375, 0, 625}},
    {0x802C7D40, {-1125, 0, 625}},
    {0x802C7E5C, {-875, 0, 625}},
    {0x802CA390, {-625, 0, 625}},
    {0x802CAE9C, {-375, 0, 625}},
    {0x802E62A4, {-125, 0, 625}},
    {0x802E7C4C, {125, 0, 625}},
    {0x802E80DC, {375, 0, 625}},
    {0x802E8ECC, {625, 0, 625}},
    {0x802EAD3C, {875, 0, 625}},
    {0x802EB104, {1125, 0, 625}},
    {0x802EC1B0, {1375, 0, 625}},
    {0x802EC75C, {-1375, 0, 875}},
    {0x802EC908, {-1125, 0, 875}},
    {0x802EC9B8, {-875, 0, 875}},
    {0x802ECC14, {-625, 0, 875}},
    {0x802ED7FC, {-375, 0, 875}},
    {0x802EDACC, {-125, 0, 875}},
    {0x802EDF28, {125, 0, 875}},
    {0x802EE9CC, {375, 0, 875}},
    {0x802EF524, {625, 0, 875}},
    {0x802F0714, {875, 0, 875}},
    {0x802F084C, {1125, 0, 875}},
    {0x802F105C, {1375, 0, 875}},
    {0x802F15A8, {-1375, 0, 1125}},
    {0x802F1714, {-1125, 0, 1125}},
    {0x802F17F0, {-875, 0, 1125}},
    {0x802F1F3C, {-625, 0, 1125}},
    {0x802F20AC, {-375, 0, 1125}},
    {0x802F2140, {-125, 0, 1125}},
    {0x802F2768, {125, 0, 1125}},
    {0x802F2D8C, {375, 0, 1125}},
    {0x802F30F0, {625, 0, 1125}},
    {0x802F3D30, {875, 0, 1125}},
    {0x802F45B8, {1125, 0, 1125}},
    {0x802F55A4, {1375, 0, 1125}},
    {0x802F6448, {-1375, 0, 1375}},
    {0x802F7760, {-1125, 0, 1375}},
    {0x802F7A58, {-875, 0, 1375}},
    {0x802FBC4C, {-625, 0, 1375}},
    {0x802FF408, {-375, 0, 1375}},
    {0x80305100, {-125, 0, 1375}},
    {0x80305C90, {125, 0, 1375}},
    {0x803068C0, {375, 0, 1375}},
    {0x80306D38, {625, 0, 1375}},
    {0x80307760, {875, 0, 1375}},
    {0x80309154, {1125, 0, 1375}},
    {0x80309530, {1375, 0, 1375}},
    {0x80309CEC, {-1375, 0, 1625}},
    {0x8030A11C, {-1125, 0, 1625}},
    {0x8030A1C0, {-875, 0, 1625}},
    {0x8030B658, {-625, 0, 1625}},
    {0x8030C8EC, {-375, 0, 1625}},
    {0x8030CDDC, {-125, 0, 1625}},
    {0x8030D598, {125, 0, 1625}},
    {0x8030DC70, {375, 0, 1625}},
    {0x8030E16C, {625, 0, 1625}},
    {0x80312A54, {875, 0, 1625}},
    {0x8038556C, {1125, 0, 1625}},
};

// The launch is expected afresh in each pass, so the rule needs no earlier copy: the speeds must
// stand at their starting values every time, not only in the first frame.
const Rule main57_rules[] = {
    // Launches itself: +0xF0 a random whole number below 10, vertical speed 30.0, forward speed 20.0,
    // +0xF4 the bits of its x speed +0xAC and +0xF8 a random whole number below 64.
    {0x802B9034,
     [](const Fields& now, const Fields&) -> std::string {
         // Any change to either speed after the routine sets it, such as gravity taking 30 down to
         // 26, would show here as a failure.
         if (now.f32(0xB0) != 30.0f || now.f32(0xB8) != 20.0f) {
             return format("vertical speed %g and forward speed %g, not 30 and 20", double(now.f32(0xB0)),
                           double(now.f32(0xB8)));
         }
         // Compared as words and not as floats, because the routine is expected to leave the same
         // bits in both places. A float comparison would call 0.0 and -0.0 equal and would fail on
         // a NaN that had been copied correctly.
         if (now.u32(0xF4) != now.u32(0xAC)) return format("+0xF4 0x%08X is not the x speed's bits 0x%08X", now.u32(0xF4), now.u32(0xAC));
         // Random values cannot be predicted, so only their ranges are tested. Reading them as
         // signed lets the lower bound catch a word such as 0xFFFFFFFF, which is -1. The limits
         // themselves are out: 9 and 63 pass, 10 and 64 fail.
         if (now.s32(0xF0) < 0 || now.s32(0xF0) >= 10 || now.s32(0xF8) < 0 || now.s32(0xF8) >= 64) {
             return format("+0xF0 %d or +0xF8 %d out of 0-9 and 0-63", now.s32(0xF0), now.s32(0xF8));
         }
         return "";
     }},
};

std::unique_ptr<SceneChecks> main57_start(const std::filesystem::path&) {
    return std::make_unique<RoutineChecks>("objects-main5-7", main57_kinds, main57_rules);
}

} // namespace

// The entry is built on the first call and lives until the program ends, so callers may keep the
// reference. The lambda needs no capture, as the table is at namespace scope, and the image is
// made only when the entry's function is called.
const SceneEntry& objects_main2_scene() {
    static const SceneEntry entry{"objects-main2", [] { return placed::image(main2_kinds); }, fn::func_8029D690,
                                  main2_start};
    return entry;
}

const SceneEntry& objects_main34_scene() {
    static const SceneEntry entry{"objects-main3-4", [] { return placed::image(main34_kinds); }, fn::func_8029D690,
                                  main34_start};
    return entry;
}

// Differs from the main2 scene only in its name, its tables and its start function. The same table
// must serve the image and the checks, or the checks would look for objects that were never
// placed.
const SceneEntry& objects_main57_scene() {
    static const SceneEntry entry{"objects-main5-7", [] { return placed::image(main57_kinds); }, fn::func_8029D690,
                                  main57_start};
    return entry;
}

} // namespace gvda::boot
