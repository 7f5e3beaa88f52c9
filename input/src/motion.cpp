/*
 * Turns raw gyro and accelerometer samples into an offset-corrected rotation rate, a gravity
 * direction and a pitch and yaw pair. process_motion drives it all: it feeds the manual sums, the
 * stillness window and the fusion filter first, so the offset they maintain is up to date before
 * it is subtracted from the same sample. Stillness and fusion share offset_, whose weight records
 * how far it is trusted, while a manual average overrides both. get_player_space_gyro only reads
 * what the last sample left behind.
 */
#include "velkorinput/motion.h"

#include <algorithm>
#include <cmath>

namespace velkorinput {

namespace {

// Stillness: a window must last this long with the spreads below the thresholds.
constexpr float still_min_window = 0.5f;
constexpr float still_max_window = 5.0f;
constexpr float still_gyro_spread = 2.0f;    // deg/s, max - min per axis
constexpr float still_accel_spread = 0.05f;  // g, max - min per axis
constexpr float still_max_angle = 2.0f;      // degrees between the window's mean and the sample
// With this value, one counted second of stillness gives a confidence of 0.5 and two seconds give
// 0.75.
constexpr float still_half_life = 1.0f;      // seconds of stillness that halve the remaining error
// Sensor fusion.
constexpr float fusion_smoothing_rate = 8.0f;
constexpr float fusion_correction_rate = 0.1f;
// Compared with one component of a unit vector, so an axis within about 45 degrees of gravity gets
// no correction.
constexpr float fusion_vertical_limit = 0.7f;
// Gravity: how quickly the estimate follows the accelerometer.
constexpr float gravity_follow_rate = 2.0f;
constexpr float deg_to_rad = 0.017453292f;
constexpr float rad_to_deg = 57.29578f;

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero instead of dividing by its length.
Vec3 normalized(Vec3 a) {
    const float l = length(a);
    return l > 0 ? a * (1.0f / l) : Vec3{};
}
Vec3 min3(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 max3(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
float max_component(Vec3 a) { return std::max({a.x, a.y, a.z}); }

// Rounding can push the dot product just past 1, where acos returns NaN, hence the clamp. A zero
// vector gives a dot product of 0 and so 90 degrees.
float angle_degrees(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(dot(normalized(a), normalized(b)), -1.0f, 1.0f)) * rad_to_deg;
}

} // namespace

// Clearing the count also makes gyro_offset fall back to the automatic offset until the next
// sample arrives.
void MotionState::start_manual_calibration() {
    manual_calibrating_ = true;
    manual_sum_ = {};
    manual_accel_sum_ = 0;
    manual_count_ = 0;
}

// The sum and count are kept, so the manual average stays in force after stopping.
void MotionState::stop_manual_calibration() { manual_calibrating_ = false; }

Vec3 MotionState::gyro_offset() const {
    if (manual_count_ >= 1) {
        return manual_sum_ * (1.0f / float(manual_count_));
    }
    return offset_.weight > 0 ? offset_.gyro : Vec3{};
}

void MotionState::process_motion(float gx, float gy, float gz, float ax, float ay, float az, float dt) {
    // An all-zero sample is dropped whole, so it enters no average and leaves gravity as it was.
    if (gx == 0 && gy == 0 && gz == 0 && ax == 0 && ay == 0 && az == 0) {
        return;
    }
    // The negated comparison also catches NaN. With dt at 0 the sample still counts, but no timer
    // advances.
    if (!(dt >= 0) || !std::isfinite(dt)) {
        dt = 0;
    }
    const Vec3 gyro{gx, gy, gz};
    const Vec3 accel{ax, ay, az};
    if (manual_calibrating_) {
        manual_count_++;
        manual_sum_ = manual_sum_ + gyro;
        manual_accel_sum_ += length(accel);
    }
    if (calibration_mode_ & CalibrateStillness) {
        feed_stillness(gyro, accel, dt);
    } else {
        // Dropping the window here keeps samples from before and after a pause in this mode from
        // being joined into one.
        still_ = Stillness{};
    }
    if (calibration_mode_ & CalibrateSensorFusion) {
        feed_fusion(gyro, accel, dt);
    } else {
        fusion_ = Fusion{};
    }
    gyro_ = gyro - gyro_offset();
    accel_ = accel;
    update_gravity(gyro_, accel, dt);
}

void MotionState::feed_stillness(const Vec3& gyro, const Vec3& accel, float dt) {
    Window& w = still_.window;
    if (w.count == 0) {
        w.gyro_min = w.gyro_max = w.gyro_mean = gyro;
        w.accel_min = w.accel_max = w.accel_mean = accel;
        w.count = 1;
        w.time = 0;
        return;
    }
    // Measured before this sample is mixed into the mean, so the sample cannot hide its own turn.
    const bool turned = angle_degrees(w.accel_mean, accel) > still_max_angle;
    w.count++;
    w.time += dt;
    w.gyro_min = min3(w.gyro_min, gyro);
    w.gyro_max = max3(w.gyro_max, gyro);
    w.accel_min = min3(w.accel_min, accel);
    w.accel_max = max3(w.accel_max, accel);
    // Running mean without a stored sum: a mean of 2 over two samples and a new 5 give 2 + 3 / 3 =
    // 3.
    const float step = 1.0f / float(w.count);
    w.gyro_mean = w.gyro_mean + (gyro - w.gyro_mean) * step;
    w.accel_mean = w.accel_mean + (accel - w.accel_mean) * step;

    const bool still = !turned && max_component(w.gyro_max - w.gyro_min) <= still_gyro_spread &&
                       max_component(w.accel_max - w.accel_min) <= still_accel_spread;
    if (!still) {
        // Movement discards the window and the still time, but offset_ keeps what was learned so
        // far.
        still_ = Stillness{};
        return;
    }
    if (w.time < still_min_window) {
        return;
    }
    still_.still_time += dt;
    // The longer the controller has been still, the more the window's mean is trusted.
    const float confidence = 1.0f - std::exp2(-still_.still_time / still_half_life);
    // Share of the remaining error to remove now. A weight of 0.5 and a confidence of 0.75 give
    // 0.25 / 0.5 = 0.5.
    const float blend = std::clamp(confidence - offset_.weight, 0.0f, 1.0f) / std::max(1.0f - offset_.weight, 1e-6f);
    if (offset_.weight <= 0) {
        offset_.gyro = w.gyro_mean;
        offset_.accel_magnitude = length(w.accel_mean);
    } else {
        // Once the weight has caught up with the confidence, blend is 0 and dt takes over as a
        // slow follow rate.
        offset_.gyro = offset_.gyro + (w.gyro_mean - offset_.gyro) * std::max(blend, dt);
        offset_.accel_magnitude += (length(w.accel_mean) - offset_.accel_magnitude) * std::max(blend, dt);
    }
    offset_.weight = std::max(offset_.weight, confidence);
    // still_time survives this restart, so confidence goes on growing, but the new window must
    // again reach still_min_window before it contributes.
    if (w.time >= still_max_window) {
        // Start a fresh window so that a slow drift of the offset is followed.
        w.count = 0;
    }
}

void MotionState::feed_fusion(const Vec3& gyro, const Vec3& accel, float dt) {
    // Without an earlier direction, or with no time passed, no rotation can be derived and the
    // division by dt below would fail, so the filter is only seeded.
    if (!fusion_.primed || dt <= 0) {
        fusion_.smoothed_accel = accel;
        fusion_.previous_direction = normalized(accel);
        fusion_.primed = true;
        return;
    }
    const float keep = std::exp2(-fusion_smoothing_rate * dt);
    fusion_.smoothed_accel = accel + (fusion_.smoothed_accel - accel) * keep;
    const Vec3 direction = normalized(fusion_.smoothed_accel);
    // A direction fixed in the world turns against the sensor's rotation: d' = d x w,
    // so the rotation across the direction is -(d x d') / dt.
    const Vec3 seen = cross(direction, direction - fusion_.previous_direction) * (-rad_to_deg / dt);
    fusion_.previous_direction = direction;
    // The accelerometer cannot see rotation about gravity, so that part of the gyro rate is
    // removed before comparing.
    const Vec3 across = gyro - direction * dot(gyro, direction);
    const Vec3 error = across - seen;
    const float rate = std::min(fusion_correction_rate * dt, 1.0f);
    const float* e = &error.x;
    const float* d = &direction.x;
    float* offset = &offset_.gyro.x;
    for (int axis = 0; axis < 3; axis++) {
        const float vertical = std::fabs(d[axis]);
        if (vertical > fusion_vertical_limit) continue;
        offset[axis] += (e[axis] - offset[axis]) * rate * (1.0f - vertical);
    }
    // A tiny weight makes gyro_offset use the result, yet lets a later still window replace almost
    // all of it.
    if (offset_.weight <= 0) {
        offset_.weight = 1e-3f;
    }
}

// Keeps a unit vector opposite to the measured acceleration. It is not primed until a sample with
// non-zero acceleration arrives.
void MotionState::update_gravity(const Vec3& gyro, const Vec3& accel, float dt) {
    const Vec3 down = normalized(accel * -1.0f);
    if (!gravity_primed_) {
        gravity_ = down;
        gravity_primed_ = length(down) > 0;
        return;
    }
    // Turn the estimate with the gyro, then pull it towards the accelerometer.
    gravity_ = gravity_ + cross(gravity_, gyro * deg_to_rad) * dt;
    const float follow = 1.0f - std::exp2(-gravity_follow_rate * dt);
    gravity_ = normalized(gravity_ + (down - gravity_) * follow);
}

// Yaw is the smaller of the y/z rotation speed and the relaxed part about gravity. With gravity
// (0, -1, 0), rates y = 3 and z = 4 and a factor of 1.5, that is min(5, 4.5) = 4.5, positive
// because t is -3.
std::array<float, 2> MotionState::get_player_space_gyro(float relax_factor) const {
    const float t = gravity_.y * gyro_.y + gravity_.z * gyro_.z;
    float yaw = std::min(std::sqrt(gyro_.y * gyro_.y + gyro_.z * gyro_.z), std::fabs(t) * relax_factor);
    if (t > 0) yaw = -yaw;
    return {gyro_.x, yaw};
}

} // namespace velkorinput
