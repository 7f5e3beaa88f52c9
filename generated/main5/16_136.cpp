// View shake preset.
#include "16_141.h"

using namespace gvda;
using namespace gvda::stretch16;

// Requests the pitch shake of strength number a0 (1-3); any other number requests nothing.
GVDA_FUNC(func_8027FB74) {
    struct Preset {
        uint16_t strength, second, third;
    };
    static constexpr Preset presets[] = {{0x60, 8, 0x4000}, {0xC0, 8, 0x4000}, {0x100, 8, 0x3000}};
    const int16_t number = static_cast<int16_t>(gpr(ctx, reg::a0));
    if (number < 1 || number > 3) {
        return;
    }
    const Preset& p = presets[number - 1];
    STRETCH16_CALL(func_8028AEF0, p.strength, p.second, p.third);
}
