#pragma once
#include <array>
#include <cstdint>

// Motion processing of a controller with gyro and accelerometer: the gyro's resting
// offset is learned (on request, while still, and from sensor fusion) and subtracted,
// gravity is tracked, and the rates become a pitch rate and a player-space yaw rate.
namespace velkorinput {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

enum CalibrationMode : uint32_t { CalibrateStillness = 1u << 0, CalibrateSensorFusion = 1u << 1 };

class MotionState {
public:
    /// Gyro in degrees per second, accelerometer in g, dt in seconds.
    void process_motion(float gx, float gy, float gz, float ax, float ay, float az, float dt);
    /// (pitch, yaw) rates in degrees per second.
    std::array<float, 2> get_player_space_gyro(float relax_factor) const;

    void start_manual_calibration();
    void stop_manual_calibration();
    void set_calibration_mode(uint32_t mode) { calibration_mode_ = mode; }
    Vec3 calibrated_gyro() const { return gyro_; }
    Vec3 accelerometer() const { return accel_; }
    Vec3 gravity() const { return gravity_; }
    /// The offset subtracted from the gyro.
    Vec3 gyro_offset() const;
    /// Seconds the stillness calibrator has seen the controller still.
    float still_time() const { return still_.still_time; }

private:
    struct Window {
        Vec3 gyro_min, gyro_max, gyro_mean;
        Vec3 accel_min, accel_max, accel_mean;
        uint32_t count = 0;
        float time = 0;
    };
    struct Stillness {
        Window window;
        float still_time = 0;
    };
    struct Fusion {
        Vec3 smoothed_accel;
        Vec3 previous_direction;
        bool primed = false;
    };
    struct Offset {
        Vec3 gyro;
        float accel_magnitude = 1;
        float weight = 0;
    };

    void feed_stillness(const Vec3& gyro, const Vec3& accel, float dt);
    void feed_fusion(const Vec3& gyro, const Vec3& accel, float dt);
    void update_gravity(const Vec3& gyro, const Vec3& accel, float dt);

    bool manual_calibrating_ = false;
    uint32_t calibration_mode_ = CalibrateStillness | CalibrateSensorFusion;
    Vec3 manual_sum_;
    float manual_accel_sum_ = 0;
    uint32_t manual_count_ = 0;
    Stillness still_;
    Fusion fusion_;
    Offset offset_;
    Vec3 gravity_;
    bool gravity_primed_ = false;
    Vec3 gyro_;
    Vec3 accel_;
};

} // namespace velkorinput
