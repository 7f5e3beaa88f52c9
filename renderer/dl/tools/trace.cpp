// qeld_dl_trace [--workload] FIXTURE.json: loads an RDRAM image, detects its microcode, walks its
// display list and raw RDP range and prints one line per command, then the RDP state; with
// --workload it prints the filled workload as JSON instead.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"
#include "qeld/dl/workload_dump.h"

namespace {

using namespace QELD;
using nlohmann::json;

// Where one printed value sits in a command. For w0 = 0xFF10013F, G_SETCIMG's entries give fmt 0
// (bits 21 to 23), siz 2 (bits 19 and 20) and width-1 319 (bits 0 to 11).
struct Field {
    const char* label;
    uint8_t word;   // 0 w0, 1 w1, 2 w1 of the next command, 3 w1 of the one after
    uint8_t position;
    uint8_t bits;
    bool hex;
};

struct CommandInfo {
    uint8_t opcode;
    const char* name;
    std::vector<Field> fields;
};

// Opcodes are listed in their display list form, 0xE4 and up; printLine converts the six-bit raw
// ones before searching. The two texture rectangles have no fields here because theirs reach past
// the first command and come from kTexRectList.
const std::vector<CommandInfo>& commonCommands() {
    static const std::vector<CommandInfo> commands = {
        {0xFF, "G_SETCIMG", {{"fmt", 0, 21, 3, false}, {"siz", 0, 19, 2, false}, {"width-1", 0, 0, 12, false}, {"address", 1, 0, 32, true}}},
        {0xFE, "G_SETZIMG", {{"address", 1, 0, 32, true}}},
        {0xFD, "G_SETTIMG", {{"fmt", 0, 21, 3, false}, {"siz", 0, 19, 2, false}, {"width-1", 0, 0, 12, false}, {"address", 1, 0, 32, true}}},
        {0xFC, "G_SETCOMBINE", {{"w0", 0, 0, 24, true}, {"w1", 1, 0, 32, true}}},
        {0xFB, "G_SETENVCOLOR", {{"rgba", 1, 0, 32, true}}},
        {0xFA, "G_SETPRIMCOLOR", {{"lodFrac", 0, 0, 8, false}, {"minLevel", 0, 8, 5, false}, {"rgba", 1, 0, 32, true}}},
        {0xF9, "G_SETBLENDCOLOR", {{"rgba", 1, 0, 32, true}}},
        {0xF8, "G_SETFOGCOLOR", {{"rgba", 1, 0, 32, true}}},
        {0xF7, "G_SETFILLCOLOR", {{"word", 1, 0, 32, true}}},
        {0xF6, "G_FILLRECT", {{"ulx", 1, 12, 12, false}, {"uly", 1, 0, 12, false}, {"lrx", 0, 12, 12, false}, {"lry", 0, 0, 12, false}}},
        {0xF5, "G_SETTILE", {{"tile", 1, 24, 3, false}, {"fmt", 0, 21, 3, false}, {"siz", 0, 19, 2, false}, {"line", 0, 9, 9, false},
                             {"tmem", 0, 0, 9, false}, {"palette", 1, 20, 4, false}, {"cmt", 1, 18, 2, false}, {"maskt", 1, 14, 4, false},
                             {"shiftt", 1, 10, 4, false}, {"cms", 1, 8, 2, false}, {"masks", 1, 4, 4, false}, {"shifts", 1, 0, 4, false}}},
        {0xF4, "G_LOADTILE", {{"tile", 1, 24, 3, false}, {"uls", 0, 12, 12, false}, {"ult", 0, 0, 12, false}, {"lrs", 1, 12, 12, false}, {"lrt", 1, 0, 12, false}}},
        {0xF3, "G_LOADBLOCK", {{"tile", 1, 24, 3, false}, {"uls", 0, 12, 12, false}, {"ult", 0, 0, 12, false}, {"lrs", 1, 12, 12, false}, {"dxt", 1, 0, 12, false}}},
        {0xF2, "G_SETTILESIZE", {{"tile", 1, 24, 3, false}, {"uls", 0, 12, 12, false}, {"ult", 0, 0, 12, false}, {"lrs", 1, 12, 12, false}, {"lrt", 1, 0, 12, false}}},
        {0xF0, "G_LOADTLUT", {{"tile", 1, 24, 3, false}, {"uls", 0, 12, 12, false}, {"ult", 0, 0, 12, false}, {"lrs", 1, 12, 12, false}, {"lrt", 1, 0, 12, false}}},
        {0xEF, "G_RDPSETOTHERMODE", {{"h", 0, 0, 24, true}, {"l", 1, 0, 32, true}}},
        {0xEE, "G_SETPRIMDEPTH", {{"z", 1, 16, 16, false}, {"dz", 1, 0, 16, false}}},
        {0xED, "G_SETSCISSOR", {{"mode", 1, 24, 2, false}, {"ulx", 0, 12, 12, false}, {"uly", 0, 0, 12, false}, {"lrx", 1, 12, 12, false}, {"lry", 1, 0, 12, false}}},
        {0xEC, "G_SETCONVERT", {{"k0", 0, 13, 9, false}, {"k1", 0, 4, 9, false}, {"k2hi", 0, 0, 4, false}, {"k2lo", 1, 27, 5, false},
                                {"k3", 1, 18, 9, false}, {"k4", 1, 9, 9, false}, {"k5", 1, 0, 9, false}}},
        {0xEB, "G_SETKEYR", {{"center", 1, 8, 8, false}, {"scale", 1, 0, 8, false}, {"width", 1, 16, 12, false}}},
        {0xEA, "G_SETKEYGB", {{"centerG", 1, 24, 8, false}, {"scaleG", 1, 16, 8, false}, {"centerB", 1, 8, 8, false}, {"scaleB", 1, 0, 8, false}}},
        {0xE9, "G_RDPFULLSYNC", {}},
        {0xE8, "G_RDPTILESYNC", {}},
        {0xE7, "G_RDPPIPESYNC", {}},
        {0xE6, "G_RDPLOADSYNC", {}},
        {0xE5, "G_TEXRECTFLIP", {}},
        {0xE4, "G_TEXRECT", {}},
    };
    return commands;
}

// Words 2 and 3 make a texture rectangle span three commands, 24 bytes, in a display list; a
// caller must know that all of them can be read.
const std::vector<Field> kTexRectList = {{"ulx", 1, 12, 12, false}, {"uly", 1, 0, 12, false}, {"lrx", 0, 12, 12, false},
                                         {"lry", 0, 0, 12, false},  {"tile", 1, 24, 3, false}, {"s", 2, 16, 16, false},
                                         {"t", 2, 0, 16, false},    {"dsdx", 3, 16, 16, false}, {"dtdy", 3, 0, 16, false}};

// Names of the list-flow commands by family style.
const char* listFlowName(uint32_t family, uint8_t op) {
    // The same opcode can differ between the two styles: 0x00 is G_SPNOOP in one and G_NOOP in the
    // other. An opcode in neither style's table returns null, which sends the caller on to
    // commonCommands.
    const bool ex2 = family == 7 || family == 8 || family == 10 || family == 11;
    struct Entry {
        uint8_t op;
        const char* name;
    };
    static constexpr Entry f3d[] = {{0x00, "G_SPNOOP"}, {0x06, "G_DL"}, {0x09, "G_SPRITE2D_BASE"}, {0xB3, "G_RDPHALF_2"},
                                    {0xB4, "G_RDPHALF_1"}, {0xB8, "G_ENDDL"}, {0xBE, "G_CULLDL"}, {0xC0, "G_NOOP"}};
    static constexpr Entry f3dex2[] = {{0x00, "G_NOOP"}, {0x03, "G_CULLDL"}, {0xDE, "G_DL"}, {0xDF, "G_ENDDL"},
                                       {0xE0, "G_SPNOOP"}, {0xE1, "G_RDPHALF_1"}, {0xF1, "G_RDPHALF_2"}};
    if (ex2) {
        for (const Entry& e : f3dex2) if (e.op == op) return e.name;
    } else {
        for (const Entry& e : f3d) if (e.op == op) return e.name;
    }
    return nullptr;
}

// The observer callback receives no interpreter, so printLine reads it from here. run must set
// this before the first command is walked, since printLine uses it without a null check.
const Interpreter* traced = nullptr;

// Joins the fields as " label=value" text, in table order, with a leading space so the result can
// follow the name directly.
std::string fieldsText(const GBICommand* c, const std::vector<Field>& fields) {
    std::string text;
    char part[64];
    for (const Field& f : fields) {
        // Word 0 is w0 of the first command; words 1, 2 and 3 are w1 of commands 0, 1 and 2, hence
        // the minus one.
        const uint32_t word = f.word == 0 ? c[0].w0 : c[f.word - 1].w1;
        const uint32_t value = bitField(word, f.position, f.bits);
        snprintf(part, sizeof(part), f.hex ? " %s=0x%X" : " %s=%u", f.label, value);
        text += part;
    }
    return text;
}

// Prints one command as address, opcode, name and fields. It tries the extended opcode, then raw
// triangles, then the list-flow names, then the common table; raw is true for commands from an RDP
// range, where only the low six opcode bits count.
void printLine(const State& s, const GBICommand* c, bool raw) {
    const uint8_t op = opcodeOf(*c);
    // Tested before the tables, so an extended opcode wins over a command with the same number.
    // Zero means that none is set.
    if (traced->extendedOpcode != 0 && (raw ? op & 0x3F : op) == traced->extendedOpcode) {
        printf("%06" PRIX64 " %02X %-18s index=%u w1=0x%X\n", s.rdramOffset(c), op, "extended", c->w0 & 0xFFFFFF, c->w1);
        return;
    }
    char address[16];
    const uint64_t offset = s.rdramOffset(c);
    if (s.inRDRAM(offset, 8)) {
        snprintf(address, sizeof(address), "%06" PRIX64, offset);
    } else {
        // A command held outside RDRAM has no meaningful offset; the six characters keep the
        // columns aligned with the six-digit addresses.
        snprintf(address, sizeof(address), "carry ");
    }
    const uint8_t id = op & 0x3F;
    std::string name = "?", fields;
    // Puts the six-bit raw opcode into the table's range: 0x24 becomes 0xE4, the texture
    // rectangle.
    const uint8_t console = raw ? uint8_t(id + 0xC0) : op;
    // Raw triangles come out as 0xC8 to 0xCF, which the common table does not hold, so they are
    // decoded here. The low three bits pick the name: 0x0C is index 4, TRI_SHADE.
    if (raw && id >= 0x08 && id <= 0x0F) {
        static const char* names[8] = {"TRI_FILL", "TRI_FILL_Z", "TRI_TXTR", "TRI_TXTR_Z",
                                       "TRI_SHADE", "TRI_SHADE_Z", "TRI_SHADE_TXTR", "TRI_SHADE_TXTR_Z"};
        name = names[id - 8];
        RawTriangle t;
        // The decoder takes the current high other-mode word, so the printed values depend on the
        // state at this command as well as on its bytes.
        decodeRawTriangle(c, s.rdp.otherModeH, t);
        char part[160];
        snprintf(part, sizeof(part), " tile=%u level=%u", t.tile, t.level);
        fields = part;
        for (int v = 0; v < 3; v++) {
            snprintf(part, sizeof(part), " v%d=(%g,%g,%g,%g) c%d=(%g,%g,%g,%g) t%d=(%g,%g)", v, t.positions[v][0],
                     t.positions[v][1], t.positions[v][2], t.positions[v][3], v, t.colors[v][0], t.colors[v][1],
                     t.colors[v][2], t.colors[v][3], v, t.texcoords[v][0], t.texcoords[v][1]);
            fields += part;
        }
    } else if (const char* flow = raw ? nullptr : listFlowName(traced->currentGBI->family, op)) {
        name = flow;
        // Testing both styles' opcodes together is enough, because listFlowName has already
        // matched op against the active family's table.
        if (op == 0x06 || op == 0xDE) fields = fieldsText(c, {{"noPush", 0, 16, 1, false}, {"address", 1, 0, 32, true}});
        if (op == 0xB3 || op == 0xB4 || op == 0xE1 || op == 0xF1) fields = fieldsText(c, {{"w1", 1, 0, 32, true}});
        if (op == 0x00 || op == 0xE0) fields = fieldsText(c, {{"magic", 0, 0, 24, true}, {"sub", 1, 28, 4, false}, {"argument", 1, 0, 28, true}});
    } else {
        // Reached by raw commands, for which the list-flow lookup is skipped, and by list opcodes
        // that listFlowName does not know. Skipping it also lets a raw range be traced with no
        // microcode table loaded.
        for (const CommandInfo& info : commonCommands()) {
            if (info.opcode != console) continue;
            name = info.name;
            if (console == 0xE4 || console == 0xE5) {
                if (raw) {
                    // A raw texture rectangle is only two commands long, with its coordinates and
                    // steps in w0 and w1 of the second. Spreading them over the w1 of two made-up
                    // commands gives the display list layout that kTexRectList expects.
                    GBICommand halves[3] = {c[0], {0, c[1].w0}, {0, c[1].w1}};
                    fields = fieldsText(halves, kTexRectList);
                } else if (s.inRDRAM(offset, 24)) {
                    // Without all 24 bytes in RDRAM, the name is printed with no fields rather
                    // than reading past the end.
                    fields = fieldsText(c, kTexRectList);
                }
            } else {
                fields = fieldsText(c, info.fields);
            }
        }
    }
    // No table knew the opcode, so both words are shown whole.
    if (name == "?") {
        char words[32];
        snprintf(words, sizeof(words), " w0=0x%08X w1=0x%08X", c->w0, c->w1);
        fields = words;
    }
    printf("%s %02X %-18s%s\n", address, op, name.c_str(), fields.c_str());
}

// Fixtures may give numbers as JSON integers or as strings. Base 0 lets the prefix decide: "0x10"
// is 16, "16" is 16 and "010" is octal 8.
uint64_t number(const json& value) {
    if (value.is_string()) return std::stoull(value.get<std::string>(), nullptr, 0);
    return value.get<uint64_t>();
}

// Builds hash rows from the fixture. Descriptors are looked up by name, and an unknown name
// throws, so a misspelt fixture stops the run instead of quietly failing to match.
std::vector<GBIHashRow> rows(const json& list) {
    std::vector<GBIHashRow> result;
    for (const json& row : list) {
        GBIHashRow r{uint32_t(number(row.at("size"))), number(row.at("hash")), {}};
        for (const json& name : row.at("descriptors")) {
            const GBIDescriptor* d = findGBIDescriptor(name.get<std::string>());
            if (d == nullptr) throw std::runtime_error("unknown descriptor " + name.get<std::string>());
            r.descriptors.push_back(d);
        }
        result.push_back(std::move(r));
    }
    return result;
}

void printColor(const char* label, const float4& c) { printf("%s %g %g %g %g\n", label, c.x, c.y, c.z, c.w); }

void printRDP(const State& s) {
    const RDP& r = s.rdp;
    printf("RDP state\n");
    printf("colorImage address=0x%X fmt=%u siz=%u width=%u changed=%u\n", r.colorImage.address, r.colorImage.fmt,
           r.colorImage.siz, r.colorImage.width, r.colorImageChanged);
    printf("depthImage address=0x%X changed=%u\n", r.depthImageAddress, r.depthImageChanged);
    printf("textureImage address=0x%X fmt=%u siz=%u width=%u\n", r.textureImage.address, r.textureImage.fmt,
           r.textureImage.siz, r.textureImage.width);
    for (int i = 0; i < 8; i++) {
        const TileDescriptor& t = r.tiles[i];
        printf("tile %d %s\n", i, nlohmann::ordered_json(t).dump().c_str());
    }
    printf("otherMode h=0x%06X l=0x%08X\n", r.otherModeH, r.otherModeL);
    // Here and below, a depth counts the entries of a stack and the current value is at depth - 1,
    // so each depth must be at least 1. primLODs shares primDepth with primColors, while
    // primDepths has its own counter.
    printf("combine 0x%016" PRIX64 "\n", r.combines[r.combineDepth - 1]);
    printColor("envColor", r.envColors[r.envDepth - 1]);
    printColor("primColor", r.primColors[r.primDepth - 1]);
    printColor("primLOD", r.primLODs[r.primDepth - 1]);
    printColor("primDepth", r.primDepths[r.primDepthDepth - 1]);
    printColor("blendColor", r.blendColors[r.blendDepth - 1]);
    printColor("fogColor", r.fogColors[r.fogDepth - 1]);
    printf("fillColor 0x%08X\n", r.fillColors[r.fillDepth - 1]);
    const FixedRect& sc = r.scissors[r.scissorDepth - 1];
    printf("scissor %d %d %d %d mode=%u\n", sc.left, sc.top, sc.right, sc.bottom, r.scissorModes[r.scissorDepth - 1]);
    printf("convert %d %d %d %d %d %d\n", r.convert[0], r.convert[1], r.convert[2], r.convert[3], r.convert[4], r.convert[5]);
    printColor("keyCenter", r.keyCenter);
    printColor("keyScale", r.keyScale);
    printf("rdpHalf1 0x%X rdpHalf2 0x%X\n", s.rdpHalf1, s.rdpHalf2);
    printf("changeMask 0x%08X\n", s.changeMask);
}

// Loads the fixture's memory, detects the microcode, walks the optional list and then the optional
// raw range on the same state, and prints the result. Returns the exit code; malformed fixtures
// leave by exception, which main reports.
int run(const char* path, bool workloadOnly) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "Unable to open %s.\n", path);
        return 1;
    }
    const json fixture = json::parse(in);
    // The default is 8 MB, 8388608 bytes.
    const uint32_t size = uint32_t(number(fixture.value("rdramSize", json(8u << 20))));
    std::vector<uint32_t> memory(size / 4);
    for (const json& block : fixture.at("memory")) {
        uint64_t address = number(block.at("address"));
        for (const json& word : block.at("words")) {
            // address is a byte address, and the test covers the whole word: with a size of 0x1000
            // the last one accepted is 0xFFC.
            if (address + 4 > size) throw std::runtime_error("memory past the RDRAM size");
            memory[address / 4] = uint32_t(number(word));
            address += 4;
        }
    }
    GBIDatabase database = builtInGBIDatabase();
    if (fixture.contains("rows")) {
        // Given rows replace the built-in tables instead of adding to them: a missing "text" or
        // "data" leaves that table empty. The second data table is cleared too, so no built-in
        // data row can match.
        database.textRows = rows(fixture["rows"].value("text", json::array()));
        database.dataRows = rows(fixture["rows"].value("data", json::array()));
        database.dataRowsSecond = {};
    }
    Core core;
    // The state works directly on this vector's storage, so memory must outlive it and must not be
    // resized from here on.
    core.rdram = reinterpret_cast<uint8_t*>(memory.data());
    State state(core, size);
    Interpreter interpreter(database);
    interpreter.setState(&state);
    StateSetup setup;
    setup.interpreter = &interpreter;
    state.setup(setup);
    traced = &interpreter;
    // setvbuf has to come before any output on the stream. With line buffering, finished lines are
    // already out if a later command ends the program.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!workloadOnly) {
        // The hooks stay unset in workload mode, so per-command lines do not mix with the JSON.
        interpreter.observer = printLine;
        state.fullSyncHook = [](State& s) { printf("       full sync, final=%d\n", int(s.finalSync)); };
    }
    const json& ucode = fixture.at("ucode");
    interpreter.loadUCodeGBI(uint32_t(number(ucode.at("text"))), uint32_t(number(ucode.at("data"))), true);
    if (fixture.contains("list")) {
        // An unknown microcode leaves no command table to walk the list with. A trace goes on to
        // the raw range, but a workload dump fails, as it would lack the list's draws.
        if (interpreter.currentGBI == nullptr) {
            printf("no microcode table: the list is not walked\n");
            if (workloadOnly) return 1;
        } else {
            const uint32_t address = uint32_t(number(fixture["list"]));
            if (!workloadOnly) printf("list 0x%06X (family %u)\n", address, interpreter.currentGBI->family);
            interpreter.processDisplayLists(address, reinterpret_cast<const GBICommand*>(state.fromRDRAM(address)));
        }
    }
    if (fixture.contains("raw")) {
        const uint32_t begin = uint32_t(number(fixture["raw"].at(0))), end = uint32_t(number(fixture["raw"].at(1)));
        printf("raw 0x%06X-0x%06X\n", begin, end);
        interpreter.processRDPLists(begin, state.fromRDRAM(begin), state.fromRDRAM(end));
    }
    if (workloadOnly) {
        // The flush has to come before the workload is read, so that the dump shows what it leaves
        // there.
        state.flush();
        printf("%s\n", WorkloadDump::toJson(state.workload()).dump(1).c_str());
        return 0;
    }
    printRDP(state);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The option counts only with a path after it; "--workload" alone is taken as the fixture's
    // path. In both forms the path is the last argument.
    const bool workloadOnly = argc == 3 && std::strcmp(argv[1], "--workload") == 0;
    if (argc != 2 && !workloadOnly) {
        fprintf(stderr, "Usage: qeld_dl_trace [--workload] FIXTURE.json\n");
        return 2;
    }
    // JSON errors, bad numbers and the errors thrown by run end as a message and exit code 1; code
    // 2 is kept for wrong usage.
    try {
        return run(argv[argc - 1], workloadOnly);
    } catch (const std::exception& error) {
        fprintf(stderr, "qeld_dl_trace: %s\n", error.what());
        return 1;
    }
}
