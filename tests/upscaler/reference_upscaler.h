// A plain, slow re-statement of the upscaler's rules for the tests to compare with.
// It shares no code with the library.
#pragma once

#include "upscaler/pixel_art_upscaler.h"

#include <cstdint>
#include <vector>

namespace ref {

enum class Format { Rgb, Argb, ArgbDirect };
enum class Kind { Shallow, Steep, SteepAndShallow, Diagonal, Corner };
inline constexpr Kind kAllKinds[] = {Kind::Shallow, Kind::Steep, Kind::SteepAndShallow, Kind::Diagonal,
                                     Kind::Corner};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

double magnitude(double dr, double dg, double db);
/// Distance of the format; the table formats compute the table entry on the fly.
double distance(Format format, std::uint32_t a, std::uint32_t b);
std::uint32_t mix(bool rgb, std::uint32_t front, std::uint32_t back, int m, int n);

/// What a kernel does to one cell in the frame of rotation 0.
struct Action {
    enum Type { None, Mix, Copy } type = None;
    int m = 0;
    int n = 0;
};
Action kernel_action(int factor, Kind kind, int i, int j);
/// Block cell (column, row) that pattern cell (i, j) lands on under `rotation`.
void rotate_cell(int factor, int rotation, int i, int j, int& column, int& row);
/// Applies a kernel to an N x N block stored row by row.
void apply_kernel(std::vector<std::uint32_t>& block, int factor, Kind kind, int rotation, std::uint32_t color,
                  bool rgb);

struct Decision {
    int x, y, rotation;
    Kind kind;
    std::uint32_t color;
};

struct Result {
    std::vector<std::uint32_t> target; // (N*w) x (N*h), row by row
    std::vector<std::uint8_t> info;    // per source pixel
    std::vector<Decision> decisions;   // in the order applied
};

Result upscale(const Image& image, int factor, Format format, const gvda::UpscaleSettings& settings);

/// Writes `decision` kernels over blocks filled with their source pixel.
std::vector<std::uint32_t> paint(const Image& image, int factor, bool rgb, const std::vector<Decision>& decisions);

} // namespace ref
