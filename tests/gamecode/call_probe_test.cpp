// The call probe: the functions marked as called, in game-address order, and printed by name
// and group through the manifest.
#include "gvda/call_probe.h"
#include "gvda/game.h"
#include "gvda/generated.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace gvda;

std::string printed() {
    std::FILE* out = std::tmpfile();
    call_probe::print(out);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
    std::fclose(out);
    return text;
}

TEST(CallProbe, PrintsTheFunctionsCalledByAddressNameAndGroup) {
    EXPECT_EQ(printed(), "call probe: 0 distinct game functions called (of " +
                             std::to_string(generated::num_game_functions) + ")\n");
    call_probe::called(fn::func_8037A860);
    call_probe::called(fn::func_80246000);
    call_probe::called(fn::func_8037A860); // once however often
    EXPECT_EQ(call_probe::called_functions(), (std::vector<fn::Id>{fn::func_80246000, fn::func_8037A860}));
    EXPECT_EQ(printed(), "call probe: 0x80246000 func_80246000 14.110\n"
                         "call probe: 0x8037A860 func_8037A860 17.104\n"
                         "call probe: 2 distinct game functions called (of " +
                             std::to_string(generated::num_game_functions) + ")\n");
}

#ifdef GVDA_CALL_PROBE
// In the probe build a game function marks itself when it runs.
TEST(CallProbe, AGameFunctionMarksItselfWhenItRuns) {
    auto marked = [] {
        const std::vector<fn::Id> ids = call_probe::called_functions();
        return std::find(ids.begin(), ids.end(), fn::func_8037A860) != ids.end();
    };
    EXPECT_FALSE(marked());
    velkor_context ctx{};
    set_gpr(&ctx, reg::a0, 0);
    set_gpr(&ctx, reg::a1, 10);
    set_gpr(&ctx, reg::a2, 3);
    set_gpr(&ctx, reg::a3, 1);
    func_8037A860(nullptr, &ctx);
    EXPECT_EQ(gpr(&ctx, reg::v0), 3u);
    EXPECT_TRUE(marked());
}
#endif

} // namespace
