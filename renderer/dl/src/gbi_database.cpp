// The known microcode builds and the hash rows that recognise them.
#include <cstring>

#include "qeld/dl/gbi.h"

namespace QELD {

namespace {

// These numbers are the family column of the table below. GBIManager uses them as indices into its
// table array and setupFamilyTable casts them to GBIFamily, so they have to agree with that enum.
constexpr uint32_t F3D = 2, TRI4 = 3, TRI4C = 4, IDX5 = 5, EX = 6, EX2 = 7, ZEX2 = 8, S2D = 9, S2D2 = 10, L3D2 = 11;

// The columns are name, family, flags and point lighting. In the flag column 0x1, 0x100 and
// 0x10000 combine by OR, so 0x10001 on a Rej row is 0x10000 plus 0x1. A row with family 0 is still
// recognised by its hashes, but detectGBI gives it a table that holds only the common handlers.
// Hash rows point into this vector and detectGBI compares those pointers, so it must not change
// after start-up, and a name that appeared twice would resolve to its first entry.
const std::vector<GBIDescriptor> descriptors = {
    {"RSP SW Version: 2.0D, 04-01-96 (F3D SDK 2.0E)", F3D, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D SDK 2.0F)", F3D, 0, 0},
    {"RSP SW Version: 2.0G, 09-30-96 (F3D SDK Unknown)", F3D, 0, 0},
    {"RSP SW Version: 2.0H, 02-12-97 (F3D SDK Unknown)", F3D, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D.fifo SDK 2.0E)", F3D, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D.NoN SDK 2.0E)", F3D, 0x100, 0},
    {"RSP SW Version: 2.0G, 09-30-96 (F3D.NoN SDK Unknown)", F3D, 0x100, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D.NoN.fifo SDK 2.0E)", F3D, 0x100, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D) A", F3D, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D) B", F3D, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D.fifo)", F3D, 0, 0},
    {"RSP SW Version: 2.0H, 02-12-97 (F3D.fifo)", F3D, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D.fifo SDK 2.0F)", F3D, 0, 0},
    {"RSP SW Version: 2.0G, 09-30-96 (F3D)", F3D, 0, 0},
    {"SW Version: 2.0G, 09-30-96 (F3DTri4)", TRI4, 0, 0},
    {"SW Version: Unknown (F3DTri4ColorTable)", TRI4C, 0, 0},
    {"SW Version: 2.0D, 04-01-96 (F3DIndex5)", IDX5, 0, 0},
    {"F3DEX 0.95", EX, 0, 0},
    {"F3DEX 0.96", EX, 0, 0},
    {"F3DEX 1.00", EX, 0, 0},
    {"F3DEX 1.21", EX, 0, 0},
    {"F3DEX 1.21 (Variant)", EX, 0, 0},
    {"F3DEX 1.23", EX, 0, 0},
    {"F3DEX 1.23 (Variant)", EX, 0, 0},
    {"F3DLX 0.95", EX, 0x1, 0},
    {"F3DLX 1.21", EX, 0x1, 0},
    {"F3DLX 1.22", EX, 0x1, 0},
    {"F3DLX 1.23", EX, 0x1, 0},
    {"F3DLX 1.23 (Variant)", EX, 0x1, 0},
    {"F3DLX 1.21.Rej", EX, 0x10001, 0},
    {"F3DLX 1.23.Rej", EX, 0x10001, 0},
    {"F3DLX 1.23.Rej (Variant)", EX, 0x10001, 0},
    {"F3DLP 0.96.Rej", EX, 0x10001, 0},
    {"F3DLP 1.21.Rej", EX, 0x10001, 0},
    {"F3DLP 1.23.Rej", EX, 0x10001, 0},
    {"F3DEX.NoN 0.96", EX, 0x100, 0},
    {"F3DEX.NoN 1.00", EX, 0x100, 0},
    {"F3DEX.NoN 1.21", EX, 0x100, 0},
    {"F3DEX.NoN 1.21 (Variant)", EX, 0x100, 0},
    {"F3DEX.NoN 1.22", EX, 0x100, 0},
    {"F3DEX.NoN 1.22 (Variant)", EX, 0x100, 0},
    {"F3DEX.NoN 1.23", EX, 0x100, 0},
    {"F3DEX.NoN 1.23 (Variant)", EX, 0x100, 0},
    {"F3DLX.NoN 1.00", EX, 0x101, 0},
    {"F3DLX.NoN 1.21", EX, 0x101, 0},
    {"F3DLX.NoN 1.23", EX, 0x101, 0},
    {"F3DLX.NoN 1.23 (Variant)", EX, 0x101, 0},
    {"F3DEX2.fifo 2.03", EX2, 0, 0},
    {"F3DEX2.fifo 2.04", EX2, 0, 0},
    {"F3DEX2.fifo 2.05", EX2, 0, 0},
    {"F3DEX2.fifo 2.06", EX2, 0, 0},
    {"F3DEX2.fifo 2.07", EX2, 0, 0},
    {"F3DEX2.fifo 2.08", EX2, 0, 0},
    {"F3DEX2.fifo 2.04H", EX2, 0x1000000, 0},
    {"F3DEX2.fifo 2.05.Rej", EX2, 0x10000, 0},
    {"F3DEX2.fifo 2.06.Rej", EX2, 0x10000, 0},
    {"F3DEX2.fifo 2.08.Rej", EX2, 0x10000, 0},
    {"F3DLX2.fifo 2.03.Rej", EX2, 0x10001, 0},
    {"F3DLX2.fifo 2.05.Rej", EX2, 0x10001, 0},
    {"F3DLX2.fifo 2.06.Rej", EX2, 0x10001, 0},
    {"F3DLX2.fifo 2.08.Rej", EX2, 0x10001, 0},
    {"F3DEX2.fifo 2.08 (POSLIGHT)", EX2, 0, 1},
    {"F3DEX2.xbus 2.05", EX2, 0, 0},
    {"F3DEX2.xbus 2.07", EX2, 0, 0},
    {"F3DEX2.xbus 2.08", EX2, 0, 0},
    {"F3DLX2.xbus 2.07.Rej", EX2, 0x10001, 0},
    {"F3DLX2.xbus 2.08.Rej", EX2, 0x10001, 0},
    {"F3DEX2.NoN.fifo 2.03", EX2, 0x100, 0},
    {"F3DEX2.NoN.fifo 2.04", EX2, 0x100, 0},
    {"F3DEX2.NoN.fifo 2.05", EX2, 0x100, 0},
    {"F3DEX2.NoN.fifo 2.06", EX2, 0x100, 0},
    {"F3DEX2.NoN.fifo 2.07", EX2, 0x100, 0},
    {"F3DEX2.NoN.fifo 2.08", EX2, 0x100, 0},
    {"F3DEX2.NoN.xbus 2.06", EX2, 0x100, 0},
    {"F3DEX2.NoN.xbus 2.08", EX2, 0x100, 0},
    {"F3DEX2.NoN.fifo 2.08H", EX2, 0x1000100, 0},
    {"F3DZEX2.NoN.fifo 2.06H", ZEX2, 0x100, 0},
    {"F3DZEX2.NoN.fifo 2.08I", ZEX2, 0x100, 1},
    {"F3DZEX2.NoN.fifo 2.08J", ZEX2, 0x100, 1},
    {"S2DEX 1.03", S2D, 0, 0},
    {"S2DEX 1.05", S2D, 0, 0},
    {"S2DEX 1.06", S2D, 0, 0},
    {"S2DEX 1.07", S2D, 0, 0},
    {"S2DEX2.fifo 2.04", S2D2, 0, 0},
    {"S2DEX2.fifo 2.05", S2D2, 0, 0},
    {"S2DEX2.fifo 2.05 (Safe)", S2D2, 0, 0},
    {"S2DEX2.fifo 2.06", S2D2, 0, 0},
    {"S2DEX2.fifo 2.07", S2D2, 0, 0},
    {"S2DEX2.fifo 2.08", S2D2, 0, 0},
    {"S2DEX2.xbus 2.06", S2D2, 0, 0},
    {"S2DEX2.xbus 2.08", S2D2, 0, 0},
    {"L3DEX2.fifo 2.05", L3D2, 0, 0},
    {"L3DEX2.fifo 2.06", L3D2, 0, 0},
    {"L3DEX2.fifo 2.08", L3D2, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (F3D.NoN SDK Unknown)", 0, 0x100, 0},
    {"F3DTEX/A 1.23", 0, 0, 0},
    {"F3DFLX2.fifo 2.03F.ReJ", 0, 0x10001, 0},
    {"F3DAM2.fifo 2.05", 0, 0, 0},
    {"F3DEX2.fifo 2.08 (second build)", 0, 0, 0},
    {"F3DEX2.NoN.fifo 2.05 (second build)", 0, 0x100, 0},
    {"RSP SW Version: 2.0H, 02-12-97 (S2D)", 0, 0, 0},
    {"RSP SW Version: 2.0H, 02-12-97 (S2D Variant)", 0, 0, 0},
    {"RSP SW Version: 2.0H, 02-12-97 (S2D.fifo)", 0, 0, 0},
    {"RSP SW Version: 2.0H, 02-12-97 (S2D.fifo Variant)", 0, 0, 0},
    {"RSP SW Version: 2.0D, 04-01-96 (L3D)", 0, 0, 0},
    {"L3DEX 1.00", 0, 0, 0},
    {"L3DEX 1.21", 0, 0, 0},
    {"L3DEX 1.23", 0, 0, 0},
    {"L3DEX 1.23 (Variant)", 0, 0, 0},
    {"L3DEX2.fifo 2.05 (second build)", 0, 0, 0},
    {"ZSortp 0.33", 0, 0, 0},
};

// Turns the names into pointers to the shared descriptors, so that a text row and a data row
// naming the same build hold the same pointer. The names must be spelled exactly as in the table,
// because an unknown one is stored as a null pointer with no message. Their order counts as well:
// detectGBI keeps the last entry of the text row that the data row shares.
GBIHashRow row(uint32_t size, uint64_t hash, std::initializer_list<const char*> names) {
    GBIHashRow result{size, hash, {}};
    for (const char* name : names) result.descriptors.push_back(findGBIDescriptor(name));
    return result;
}

} // namespace

const std::vector<GBIDescriptor>& builtInGBIDescriptors() { return descriptors; }

const GBIDescriptor* findGBIDescriptor(const std::string& name) {
    for (const GBIDescriptor& descriptor : descriptors) {
        if (name == descriptor.name) return &descriptor;
    }
    // Callers must be ready for null, since an unknown name is not reported here.
    return nullptr;
}

// Rows are kept sorted by size in each group (a test checks it).
const GBIDatabase& builtInGBIDatabase() {
    // Built on the first call, which must come after the descriptor table has been constructed,
    // because each row looks its names up there. One hash often fits several builds, and only the
    // text and data rows together settle it: the 0x1430 text row lists 1.21, 1.22 and 1.23
    // (Variant), the 0x800 data row lists 1.21 and 1.21 (Variant), and the one name in both is
    // F3DEX.NoN 1.21. The last group is empty, so it never overrides a data match.
    static const GBIDatabase database = {
        {
            row(0x1390, 0xCF55FAE288BFE48Dull, {"F3DEX2.fifo 2.08"}),
            row(0x1430, 0x454B7C0482C64F7Full, {"F3DEX.NoN 1.21", "F3DEX.NoN 1.22", "F3DEX.NoN 1.23 (Variant)"}),
            row(0x18C0, 0x7F6DEA6A33FF67BDull, {"S2DEX2.fifo 2.05", "S2DEX2.fifo 2.06", "S2DEX2.fifo 2.07"}),
        },
        {
            row(0x390, 0x507670688A6E0671ull, {"S2DEX2.fifo 2.06"}),
            row(0x420, 0x3D4CAB9C82AD3772ull, {"F3DEX2.fifo 2.08"}),
            row(0x800, 0xEACD63EAECAF00B5ull, {"F3DEX.NoN 1.21", "F3DEX.NoN 1.21 (Variant)"}),
        },
        {},
    };
    return database;
}

// The fallback of detectGBI when the hashes do not identify a segment: it derives a family from
// the text found in the data segment. Both outputs are written only when it returns true.
bool gbiFamilyFromName(const std::string& name, uint32_t& family, uint32_t& flags) {
    struct Rule {
        const char* text;
        uint32_t family;
    };
    // The first rule found in the name wins, so a longer text must stand before any text it
    // contains. "F3DEX2" contains "F3DEX"; with the two swapped, a 2.x name would get family 6
    // instead of 7. An "L3DEX 1.23" name fits no rule and gives false.
    static constexpr Rule rules[] = {
        {"F3DZEX2", ZEX2}, {"L3DEX2", L3D2}, {"S2DEX2", S2D2}, {"S2DEX", S2D}, {"F3DEX2", EX2}, {"F3DLX2", EX2},
        {"F3DEX", EX},     {"F3DLX", EX},    {"F3DLP", EX},    {"SW Version: 2.0", F3D},
    };
    for (const Rule& rule : rules) {
        // The text may stand anywhere in the name, as names read from RDRAM begin with "RSP" and
        // carry more words around it.
        if (name.find(rule.text) == std::string::npos) continue;
        family = rule.family;
        // NoN is the one flag taken from the name. A Rej or F3DLX name gets no flag for that here,
        // unlike its row in the descriptor table.
        flags = name.find("NoN") != std::string::npos ? GBIFlagNoN : 0;
        return true;
    }
    return false;
}

} // namespace QELD
