#pragma once
// Command tables of the microcode families, the microcode database and its detection.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace QELD {

class State;

/// One 64-bit display-list command as RDRAM holds it: w0 (opcode in bits 24-31) then w1, host order.
struct GBICommand {
    uint32_t w0 = 0;
    uint32_t w1 = 0;
};
static_assert(sizeof(GBICommand) == 8);

inline uint8_t opcodeOf(const GBICommand& command) { return uint8_t(command.w0 >> 24); }
/// The `bits` bits of `word` starting at bit `position`.
constexpr uint32_t bitField(uint32_t word, uint32_t position, uint32_t bits) {
    return (word >> position) & ((bits >= 32 ? 0u : (1u << bits)) - 1u);
}

/// A handler runs one command; it may advance the cursor, point it at a branch target minus one
/// command, or null it to end the list.
using GBIHandler = void (*)(State& state, const GBICommand*& cursor);
using GBIResetHook = void (*)(State& state);

enum class GBIFamily : uint32_t {
    Unsupported = 0,
    RDP = 1,
    F3D = 2,
    F3DTri4 = 3,
    F3DTri4ColorTable = 4,
    F3DIndex5 = 5,
    F3DEX = 6,
    F3DEX2 = 7,
    F3DZEX2 = 8,
    S2DEX = 9,
    S2DEX2 = 10,
    L3DEX2 = 11,
    Count
};
constexpr uint32_t kGBIFamilyCount = uint32_t(GBIFamily::Count);

enum GBIConstant : uint32_t {
    G_MTX_MODELVIEW = 0,
    G_MTX_PROJECTION,
    G_MTX_MUL,
    G_MTX_LOAD,
    G_MTX_NOPUSH,
    G_MTX_PUSH,
    G_TEXTURE_ENABLE,
    G_SHADING_SMOOTH,
    G_CULL_FRONT,
    G_CULL_BACK,
    G_CULL_BOTH,
    GBIConstantCount
};

constexpr uint32_t GBIFlagLX = 0x1;
constexpr uint32_t GBIFlagNoN = 0x100;
constexpr uint32_t GBIFlagRej = 0x10000;
constexpr uint32_t GBIFlagH = 0x1000000;

/// The command table of one microcode family.
struct GBI {
    uint32_t family = 0;
    /// 0 when a task loads the microcode, 1 when G_LOAD_UCODE does.
    GBIResetHook resetHooks[2] = {nullptr, nullptr};
    GBIHandler handlers[256] = {};
    std::unordered_map<uint32_t, uint32_t> constants;
    uint32_t flags = 0;
    uint8_t pointLighting = 0;

    /// The RDP commands every table shares: at their console opcodes in display-list form, at
    /// the opcode minus 0xC0 (with raw triangles and raw texture rectangles) otherwise.
    static void setupCommonHandlers(GBI& table, bool displayListForm);
    uint32_t constant(GBIConstant key) const;
};

/// One known microcode build.
struct GBIDescriptor {
    const char* name;
    uint32_t family;
    uint32_t flags;
    uint8_t pointLighting;
};

/// A prefix of a segment: its size, its XXH3-64 hash and the builds it may belong to.
struct GBIHashRow {
    uint32_t size = 0;
    uint64_t hash = 0;
    std::vector<const GBIDescriptor*> descriptors;
};

/// Marks a row whose hash is still to be filled in.
constexpr uint64_t kGBIHashUnknown = 0xFFFFFFFFFFFFFFFFull;

/// The rows detection matches: text rows, and the data rows as two groups hashed separately.
struct GBIDatabase {
    std::vector<GBIHashRow> textRows;
    std::vector<GBIHashRow> dataRows;
    std::vector<GBIHashRow> dataRowsSecond;
};

/// The built-in descriptors (111) and rows.
const std::vector<GBIDescriptor>& builtInGBIDescriptors();
const GBIDatabase& builtInGBIDatabase();
/// The built-in descriptor of that name, or null.
const GBIDescriptor* findGBIDescriptor(const std::string& name);
/// The family the microcode's own name picks, with its flags; false when the name tells none.
bool gbiFamilyFromName(const std::string& name, uint32_t& family, uint32_t& flags);

/// Recognises microcode by hashed prefixes of its segments and owns the twelve tables.
class GBIManager {
public:
    /// Detects with `database` (copied; its rows are sorted by size here).
    explicit GBIManager(const GBIDatabase& database = builtInGBIDatabase());
    GBIManager(const GBIManager&) = delete;
    GBIManager& operator=(const GBIManager&) = delete;

    /// The table of the microcode at the two addresses, or null (with its message on stderr).
    /// Reads stay inside the `rdramSize` bytes at `rdram`.
    GBI* detectGBI(const uint8_t* rdram, uint32_t rdramSize, uint32_t textAddress, uint32_t dataAddress);
    /// Table 1, the raw-RDP table, set up on first use.
    GBI* getRDPInterpreter();
    GBIHandler getExtendedHandler() const;
    /// Prints the name found in the data segment and its size words; returns the name.
    std::string printUCodeDiagnostics(const uint8_t* rdram, uint32_t rdramSize, uint32_t dataAddress) const;
    /// The name in the first 2048 bytes of the data segment ("RSP" up to a byte of 10 or less).
    static std::string findUCodeName(const uint8_t* rdram, uint32_t rdramSize, uint32_t dataAddress);

    const GBI& table(GBIFamily family) const { return tables_[uint32_t(family)]; }

private:
    GBI* setupTable(uint32_t family);

    GBIDatabase database_;
    GBI tables_[kGBIFamilyCount];
};

/// Renderer commands a display list may carry.
namespace ExtendedGBI {
constexpr uint32_t kCommandCount = 52;
constexpr uint32_t kControlMagic = 0x51454C;
/// Stores the extended handlers in their table.
void fillTable();
/// Runs the extended command under the cursor.
void dispatch(State& state, const GBICommand*& cursor);
/// The control command at the microcode's no-op opcode.
void control(State& state, const GBICommand*& cursor);
} // namespace ExtendedGBI

/// Handlers every family's list flow uses; the full sync compares against `endDisplayList`.
namespace GBIHandlers {
void noOp(State& state, const GBICommand*& cursor);
void displayList(State& state, const GBICommand*& cursor);
void endDisplayList(State& state, const GBICommand*& cursor);
void rdpHalf1(State& state, const GBICommand*& cursor);
void rdpHalf2(State& state, const GBICommand*& cursor);
void fullSync(State& state, const GBICommand*& cursor);
void rawTriangle(State& state, const GBICommand*& cursor);
} // namespace GBIHandlers

} // namespace QELD
