/*
 * Feeds made-up sensor samples to a MotionState and checks the calibrated gyro, gravity, still
 * time and player-space rotation that come out. A sample is three gyro values, three accelerometer
 * values and the time step in seconds. Results build up from sample to sample, so each test starts
 * with its own MotionState.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "velkorinput/motion.h"

using namespace velkorinput;

namespace {

TEST(Motion, AllZeroSampleChangesNothing) {
    MotionState motion;
    // A real sample comes first so that there is a state the zero samples could disturb.
    motion.process_motion(1, 2, 3, 0, 1, 0, 0.01f);
    const Vec3 gyro = motion.calibrated_gyro();
    const Vec3 gravity = motion.gravity();
    const float still = motion.still_time();
    for (int i = 0; i < 100; i++) motion.process_motion(0, 0, 0, 0, 0, 0, 0.01f);
    EXPECT_EQ(motion.calibrated_gyro().x, gyro.x);
    EXPECT_EQ(motion.calibrated_gyro().z, gyro.z);
    EXPECT_EQ(motion.gravity().y, gravity.y);
    EXPECT_EQ(motion.still_time(), still);
}

TEST(Motion, StillControllerLearnsItsGyroOffset) {
    MotionState motion;
    // The fixed seed repeats the same noise on every run.
    std::mt19937 rng(7);
    std::normal_distribution<float> gyro_noise(0.0f, 0.2f);
    std::normal_distribution<float> accel_noise(0.0f, 0.002f);
    const float offset[3] = {2.5f, -1.5f, 0.8f};
    const float dt = 1.0f / 250.0f;
    double sum[3] = {};
    int counted = 0;
    for (int i = 0; i < 250 * 8; i++) {
        motion.process_motion(offset[0] + gyro_noise(rng), offset[1] + gyro_noise(rng), offset[2] + gyro_noise(rng),
                              accel_noise(rng), 1.0f + accel_noise(rng), accel_noise(rng), dt);
        // Of the 2000 samples, eight seconds at 250 per second, only the last 250 are averaged.
        // The first seven seconds are time to learn the offset, and averaging shrinks the noise of
        // 0.2 to about 0.013, well inside the 0.1 tolerance.
        if (i >= 250 * 7) {
            const Vec3 g = motion.calibrated_gyro();
            sum[0] += g.x;
            sum[1] += g.y;
            sum[2] += g.z;
            counted++;
        }
    }
    for (int axis = 0; axis < 3; axis++) EXPECT_NEAR(sum[axis] / counted, 0.0, 0.1) << axis;
    EXPECT_GT(motion.still_time(), 5.0f);
    // Lying flat, gravity points down the controller's y axis.
    EXPECT_NEAR(motion.gravity().y, -1.0f, 1e-3f);
}

TEST(Motion, PlayerSpaceYawFollowsTheVerticalAxis) {
    MotionState motion;
    motion.set_calibration_mode(0);
    motion.process_motion(0, 30, 0, 0, 1, 0, 0.01f);
    const std::array<float, 2> pitch_yaw = motion.get_player_space_gyro(1.41f);
    EXPECT_FLOAT_EQ(pitch_yaw[0], 0.0f);
    EXPECT_NEAR(pitch_yaw[1], 30.0f, 1e-3f);
    motion.process_motion(-12, 0, 0, 0, 1, 0, 0.01f);
    EXPECT_FLOAT_EQ(motion.get_player_space_gyro(1.41f)[0], -12.0f);
}

TEST(Motion, ManualCalibrationAveragesTheSamples) {
    MotionState motion;
    motion.set_calibration_mode(0);
    motion.start_manual_calibration();
    motion.process_motion(1, 2, 3, 0, 1, 0, 0.01f);
    motion.process_motion(3, 2, 1, 0, 1, 0, 0.01f);
    motion.stop_manual_calibration();
    // The two samples average to (1+3)/2, (2+2)/2 and (3+1)/2, which is 2 on each axis, so a
    // reading of 2 must now come out as zero.
    motion.process_motion(2, 2, 2, 0, 1, 0, 0.01f);
    EXPECT_FLOAT_EQ(motion.calibrated_gyro().x, 0.0f);
    EXPECT_FLOAT_EQ(motion.calibrated_gyro().y, 0.0f);
    EXPECT_FLOAT_EQ(motion.calibrated_gyro().z, 0.0f);
}

} // namespace
