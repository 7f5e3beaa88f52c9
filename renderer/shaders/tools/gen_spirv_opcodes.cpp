// Build-time generator: turns the SPIR-V core grammar into the opcode table of the
// specialiser (name, whether the instruction has a result type and a result ID).
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s spirv.core.grammar.json output.inc\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    nlohmann::json grammar;
    try {
        in >> grammar;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot parse %s: %s\n", argv[1], e.what());
        return 1;
    }

    struct Row {
        std::string name;
        bool hasType = false;
        bool hasResult = false;
    };
    std::map<unsigned, Row> rows; // sorted by opcode; the first name of an opcode wins
    for (const auto& inst : grammar.at("instructions")) {
        const unsigned opcode = inst.at("opcode").get<unsigned>();
        if (rows.count(opcode) != 0) continue;
        Row row;
        row.name = inst.at("opname").get<std::string>();
        if (inst.contains("operands")) {
            for (const auto& operand : inst["operands"]) {
                const std::string kind = operand.at("kind").get<std::string>();
                row.hasType |= kind == "IdResultType";
                row.hasResult |= kind == "IdResult";
            }
        }
        rows.emplace(opcode, row);
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "// Generated from " << argv[1] << " (SPIR-V " << grammar.at("major_version").get<int>() << "."
        << grammar.at("minor_version").get<int>() << "). Do not edit.\n";
    out << "// {opcode, name, has result type, has result}\n";
    for (const auto& [opcode, row] : rows) {
        out << "{" << opcode << "u, \"" << row.name << "\", " << (row.hasType ? "true" : "false") << ", "
            << (row.hasResult ? "true" : "false") << "},\n";
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
