/*
 * Exercises the controller calls of the runtime against a fake application and a small block of
 * emulated memory. The calls under test ask the fake's callbacks for ports, input and accessories,
 * and write their results to memory, to pads or to the fake's rumble record. The fixture resets
 * the fake and the memory before each test that uses it, since the fake's state is static. The
 * stick mapping is tested apart from both, as a plain function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ostrakern/controller.h"

using namespace ostrakern;

namespace {

struct GateCase {
    float x, y;
    int8_t stick_x, stick_y;
};

class StickGate : public testing::TestWithParam<GateCase> {};

TEST_P(StickGate, MapsOntoTheOctagon) {
    // No case expects 99, so a mapping that leaves an output unwritten fails, even where the
    // result is zero.
    int8_t x = 99, y = 99;
    map_stick_to_gate(GetParam().x, GetParam().y, x, y);
    EXPECT_EQ(x, GetParam().stick_x);
    EXPECT_EQ(y, GetParam().stick_y);
}

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A full push along one axis gives 82 and a full diagonal 69 on both axes. Longer inputs are held
// to the gate, so 3 gives 82 and (-2, -2) gives -69 twice. One NaN or infinite component zeroes
// both outputs, even when the other is a valid 0.5.
INSTANTIATE_TEST_SUITE_P(Controller, StickGate,
                         testing::Values(GateCase{1, 0, 82, 0}, GateCase{0.70710677f, 0.70710677f, 69, 69},
                                         GateCase{0, 0, 0, 0}, GateCase{3, 0, 82, 0}, GateCase{0, -1, 0, -82},
                                         GateCase{-2, -2, -69, -69}, GateCase{nan, 0.5f, 0, 0},
                                         GateCase{0.5f, inf, 0, 0}, GateCase{-inf, nan, 0, 0}),
                         [](const testing::TestParamInfo<GateCase>& info) { return "case" + std::to_string(info.index); });

// Fake application: ports below `players` have a controller; records rumble calls.
struct App {
    // The callbacks are lambdas without captures, so everything they share with the tests has to
    // be static.
    static inline uint32_t players = 2;
    static inline uint64_t accessory = 1;
    static inline std::vector<std::pair<uint32_t, bool>> rumbles;
    static inline int polls = 0;
    static input_callbacks callbacks() {
        input_callbacks c;
        c.poll_input = [] { polls++; };
        // Each port gets its own button bit, 0x8000 for port 0 and 0x4000 for port 1, so mixed-up
        // ports show. An empty port returns false with the outputs untouched.
        c.get_input = [](uint32_t port, uint16_t* buttons, float* x, float* y) {
            if (port >= players) return false;
            *buttons = uint16_t(0x8000 >> port);
            *x = 1;
            *y = 0;
            return true;
        };
        c.set_rumble = [](uint32_t port, bool on) { rumbles.push_back({port, on}); };
        // The accessory goes in the upper 32 bits and the device in the lower; 0 means nothing is
        // connected.
        c.get_connected_device_info = [](uint32_t port) -> uint64_t {
            return port < players ? (accessory << 32) | 1 : 0;
        };
        return c;
    }
};

class ConsoleController : public testing::Test {
protected:
    void SetUp() override {
        App::players = 2;
        App::accessory = 1;
        App::rumbles.clear();
        App::polls = 0;
        // Installed anew for each test because one test replaces the callbacks with an empty set.
        set_input_callbacks(App::callbacks());
        rdram.assign(0x10000, 0);
    }
    // Memory keeps each 32-bit word in host byte order, so a byte address is flipped with 3 and a
    // halfword address with 2. The mask drops the segment bits: 0x80001000 reads index 0x1003 as a
    // byte and 0x1002 as a halfword.
    uint8_t byte(uint32_t address) { return rdram[(address & 0x1FFFFFFF) ^ 3]; }
    uint16_t half(uint32_t address) { return *reinterpret_cast<uint16_t*>(&rdram[(address & 0x1FFFFFFF) ^ 2]); }
    std::vector<uint8_t> rdram;
    static constexpr uint32_t status = 0x80001000;
    static constexpr uint32_t pfs = 0x80002000;
};

TEST_F(ConsoleController, InitReportsPortsWithControllers) {
    uint8_t pattern = 0xFF;
    EXPECT_EQ(cont_init(rdram.data(), &pattern, status), 0);
    EXPECT_EQ(pattern, 0b0011);
    for (uint32_t port = 0; port < 4; port++) {
        // Each port has a four-byte record: a halfword at 0, a byte at 2 that is 1 here with the
        // accessory, and the error byte at 3, which is 8 on an empty port.
        const uint32_t record = status + port * 4;
        EXPECT_EQ(byte(record + 3), port < 2 ? 0 : 8) << port;
        EXPECT_EQ(half(record), port < 2 ? 0x0005 : 0) << port;
        EXPECT_EQ(byte(record + 2), port < 2 ? 1 : 0) << port;
    }
    // With no callbacks set, every port has to read as empty instead of the call failing.
    set_input_callbacks({});
    cont_init(rdram.data(), &pattern, status);
    EXPECT_EQ(pattern, 0);
    EXPECT_EQ(byte(status + 3), 8);
}

TEST_F(ConsoleController, ReadsKeepStaleValuesOnEmptyPorts) {
    static int sends;
    sends = 0;
    set_si_message_sender([](uint8_t*, uint32_t) { sends++; });
    EXPECT_EQ(cont_start_read_data(rdram.data(), 0x80003000), 0);
    EXPECT_EQ(App::polls, 1);
    EXPECT_EQ(sends, 1);
    // The sender outlives the test, so it is removed before later tests run.
    set_si_message_sender(nullptr);

    ContPad pads[4];
    // Port 3 is empty, so these planted values must survive the read while its error becomes 8.
    pads[3].buttons = 0x1234;
    pads[3].stick_x = 5;
    cont_get_read_data(pads);
    EXPECT_EQ(pads[0].buttons, 0x8000);
    EXPECT_EQ(pads[1].buttons, 0x4000);
    EXPECT_EQ(pads[0].stick_x, 82);
    EXPECT_EQ(pads[0].error, 0);
    EXPECT_EQ(pads[3].error, 8);
    EXPECT_EQ(pads[3].buttons, 0x1234);
    EXPECT_EQ(pads[3].stick_x, 5);
}

struct MotorCase {
    uint32_t players;
    uint64_t accessory;
    int32_t result;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MotorInit : public ConsoleController, public testing::WithParamInterface<MotorCase> {};

TEST_P(MotorInit, ResultFollowsTheAccessory) {
    // These assignments come after SetUp, so they replace its defaults. The motor is on port 1,
    // which is why one player leaves it without a controller and gives 4.
    App::players = GetParam().players;
    App::accessory = GetParam().accessory;
    EXPECT_EQ(motor_init(rdram.data(), 0x80003000, pfs, 1), GetParam().result);
    // This byte is 0xFF whether or not the init succeeded.
    EXPECT_EQ(byte(pfs + 0x65), 0xFF);
    EXPECT_EQ(motor_start(rdram.data(), pfs), GetParam().result == 0 ? 0 : 5);
    EXPECT_EQ(App::rumbles.size(), GetParam().result == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Controller, MotorInit,
                         testing::Values(MotorCase{2, 1, 0}, MotorCase{2, 0, 1}, MotorCase{2, 3, 11},
                                         MotorCase{1, 1, 4}),
                         [](const testing::TestParamInfo<MotorCase>& info) {
                             // Test names must be unique within the suite, so two cases with the
                             // same result would clash.
                             return "result" + std::to_string(info.param.result);
                         });

TEST_F(ConsoleController, MotorBeforeInitDoesNotRumble) {
    // The record is still all zero here, and start and stop both refuse it without reaching the
    // application.
    EXPECT_EQ(motor_start(rdram.data(), pfs), 5);
    EXPECT_EQ(motor_stop(rdram.data(), pfs), 5);
    EXPECT_TRUE(App::rumbles.empty());
    ASSERT_EQ(motor_init(rdram.data(), 0x80003000, pfs, 1), 0);
    EXPECT_EQ(motor_start(rdram.data(), pfs), 0);
    EXPECT_EQ(motor_stop(rdram.data(), pfs), 0);
    // Start and stop take no port, so the 1 recorded here comes from what motor_init stored.
    EXPECT_EQ(App::rumbles, (std::vector<std::pair<uint32_t, bool>>{{1, true}, {1, false}}));
}

} // namespace
