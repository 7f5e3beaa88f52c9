/*
 * Enlarges an image by a whole factor from 2 to 6, smoothing the stair steps between source
 * pixels. classify compares neighbouring colours and marks, in two bits per corner, how strongly
 * each corner of a pixel is to be blended. decide turns a marked corner into a kernel kind and a
 * colour, and paint applies those kernels to a block filled with the source pixel. Corners are
 * rotated to the bottom right first, so the grids and rules are written for that corner alone.
 * Decisions read just the source image, while painting depends on their order.
 */
#include "reference_upscaler.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ref {

namespace {

// Returns a signed int so that callers can subtract two channels and get a negative difference.
int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Kernel grids in the frame of rotation 0, rows top to bottom: "." untouched,
// "C" copy, "m/n" a mix with weight m/n of the new colour.
const std::vector<std::string>& grid(int factor, Kind kind) {
    // The first index is factor - 2 and the second follows the declaration order of Kind, so
    // reordering that enum would select wrong grids. Each Steep grid is the transpose of its
    // Shallow one, and the other kinds are symmetric about the main diagonal; an edit to one cell
    // needs the same edit to its mirror.
    static const std::vector<std::string> grids[5][5] = {
        {
            {". .", "1/4 3/4"},
            {". 1/4", ". 3/4"},
            {". 1/4", "1/4 5/6"},
            {". .", ". 1/2"},
            {". .", ". 21/100"},
        },
        {
            {". . .", ". . 1/4", "1/4 3/4 C"},
            {". . 1/4", ". . 3/4", ". 1/4 C"},
            {". . 1/4", ". . 3/4", "1/4 3/4 C"},
            {". . .", ". . 1/8", ". 1/8 7/8"},
            {". . .", ". . .", ". . 45/100"},
        },
        {
            {". . . .", ". . . .", ". . 1/4 3/4", "1/4 3/4 C C"},
            {". . . 1/4", ". . . 3/4", ". . 1/4 C", ". . 3/4 C"},
            {". . . 1/4", ". . . 3/4", ". . 1/3 C", "1/4 3/4 C C"},
            {". . . .", ". . . .", ". . . 1/2", ". . 1/2 C"},
            {". . . .", ". . . .", ". . . 9/100", ". . 9/100 68/100"},
        },
        {
            {". . . . .", ". . . . .", ". . . . 1/4", ". . 1/4 3/4 C", "1/4 3/4 C C C"},
            {". . . . 1/4", ". . . . 3/4", ". . . 1/4 C", ". . . 3/4 C", ". . 1/4 C C"},
            {". . . . 1/4", ". . . . 3/4", ". . . 1/4 C", ". . 1/4 2/3 C", "1/4 3/4 C C C"},
            {". . . . .", ". . . . .", ". . . . 1/8", ". . . 1/8 7/8", ". . 1/8 7/8 C"},
            {". . . . .", ". . . . .", ". . . . .", ". . . . 23/100", ". . . 23/100 86/100"},
        },
        {
            {". . . . . .", ". . . . . .", ". . . . . .", ". . . . 1/4 3/4", ". . 1/4 3/4 C C",
             "1/4 3/4 C C C C"},
            {". . . . . 1/4", ". . . . . 3/4", ". . . . 1/4 C", ". . . . 3/4 C", ". . . 1/4 C C",
             ". . . 3/4 C C"},
            {". . . . . 1/4", ". . . . . 3/4", ". . . . 1/4 C", ". . . . 3/4 C", ". . 1/4 3/4 C C",
             "1/4 3/4 C C C C"},
            {". . . . . .", ". . . . . .", ". . . . . .", ". . . . . 1/2", ". . . . 1/2 C", ". . . 1/2 C C"},
            {". . . . . .", ". . . . . .", ". . . . . .", ". . . . . 6/100", ". . . . . 42/100",
             ". . . 6/100 42/100 97/100"},
        },
    };
    return grids[factor - 2][static_cast<int>(kind)];
}

} // namespace

// Length of the colour difference after splitting it into one brightness and two colour parts. The
// three weights add up to 1, so a grey difference (d, d, d) gives y = d, cb and cr of about 0, and
// a result of about |d|. Regrouping the sums can change the last bits and tip a close comparison.
double magnitude(double dr, double dg, double db) {
    const double kr = 0.2627;
    const double kb = 0.0593;
    const double kg = (1.0 - kb) - kr;
    const double y = (dr * kr + dg * kg) + db * kb;
    const double cb = (db - y) * (0.5 / (1.0 - kb));
    const double cr = (dr - y) * (0.5 / (1.0 - kr));
    return std::sqrt((y * y + cb * cb) + cr * cr);
}

double distance(Format format, std::uint32_t a, std::uint32_t b) {
    double colour;
    if (format == Format::ArgbDirect) {
        colour = magnitude(channel(a, 16) - channel(b, 16), channel(a, 8) - channel(b, 8),
                           channel(a, 0) - channel(b, 0));
    } else {
        // The table holds the even difference next to the real one, towards zero.
        const auto halved = [&](int shift) { return 2 * ((channel(a, shift) - channel(b, shift)) / 2); };
        // Integer division truncates, so a difference of 7 counts as 6, -7 as -6, and 1 or -1 as
        // 0: two different colours can have distance 0 here. The result is also rounded to float,
        // which the direct format skips.
        colour = static_cast<float>(magnitude(halved(16), halved(8), halved(0)));
    }
    if (format == Format::Rgb) {
        return colour;
    }
    const double alpha_a = (a >> 24) / 255.0;
    const double alpha_b = (b >> 24) / 255.0;
    // The colour part is scaled by the smaller alpha. Two opaque pixels give just the colour
    // distance, while an opaque and a fully transparent one give 255 whatever their colours are.
    return std::fabs(alpha_a - alpha_b) * 255.0 + (alpha_a < alpha_b ? alpha_a : alpha_b) * colour;
}

// Expects 0 <= m <= n and n > 0, which keeps each result within a byte.
std::uint32_t mix(bool rgb, std::uint32_t front, std::uint32_t back, int m, int n) {
    std::uint32_t out = 0;
    if (rgb) {
        for (int shift : {0, 8, 16}) {
            // Adding n / 2 rounds to nearest: front 255 over back 0 at 1/4 gives (255 + 0 + 2) / 4
            // = 64. The top byte of the result stays 0.
            out |= static_cast<std::uint32_t>((m * channel(front, shift) + (n - m) * channel(back, shift) + n / 2) / n)
                   << shift;
        }
        return out;
    }
    // Colours are weighted by alpha as well as by m/n, so a fully transparent side adds nothing to
    // the colour. Opaque front over transparent back at 1/4 gives wf = 255 and wb = 0: the front's
    // colour with alpha (255 + 2) / 4 = 64.
    const int wf = static_cast<int>(front >> 24) * m;
    const int wb = static_cast<int>(back >> 24) * (n - m);
    const int total = wf + wb;
    // Both weighted alphas are zero, so there is no colour to average and the division below would
    // be by zero.
    if (total == 0) {
        return 0;
    }
    for (int shift : {0, 8, 16}) {
        out |= static_cast<std::uint32_t>((channel(front, shift) * wf + channel(back, shift) * wb + total / 2) / total)
               << shift;
    }
    return out | static_cast<std::uint32_t>((total + n / 2) / n) << 24;
}

// Here i is the column and j the row. The row text is read token by token up to column i; for
// factor 2, Shallow, cell (0, 1) yields a mix of 1/4. A row index past the grid throws from at(),
// a short row throws below.
Action kernel_action(int factor, Kind kind, int i, int j) {
    std::istringstream row(grid(factor, kind).at(j));
    std::string token;
    for (int column = 0; column <= i; ++column) {
        if (!(row >> token)) {
            throw std::logic_error("short kernel grid row");
        }
    }
    if (token == ".") {
        return {};
    }
    if (token == "C") {
        return {Action::Copy};
    }
    const auto slash = token.find('/');
    return {Action::Mix, std::stoi(token.substr(0, slash)), std::stoi(token.substr(slash + 1))};
}

// Sends the pattern's bottom right cell to the bottom right, top right, top left and bottom left
// for rotations 0 to 3. With factor 3 and rotation 1, cell (2, 1) lands on column 1, row 0. It
// must agree with the turns in decide.
void rotate_cell(int factor, int rotation, int i, int j, int& column, int& row) {
    const int last = factor - 1;
    switch (rotation) {
    case 0: column = i, row = j; break;
    case 1: column = j, row = last - i; break;
    case 2: column = last - i, row = last - j; break;
    default: column = last - j, row = i; break;
    }
}

void apply_kernel(std::vector<std::uint32_t>& block, int factor, Kind kind, int rotation, std::uint32_t color,
                  bool rgb) {
    for (int j = 0; j < factor; ++j) {
        for (int i = 0; i < factor; ++i) {
            const Action action = kernel_action(factor, kind, i, j);
            if (action.type == Action::None) {
                continue;
            }
            int column, row;
            rotate_cell(factor, rotation, i, j, column, row);
            std::uint32_t& cell = block[static_cast<std::size_t>(row) * factor + column];
            // The mix reads the cell as earlier kernels left it, so where kernels overlap their
            // order affects the result.
            cell = action.type == Action::Copy ? color : mix(rgb, color, cell, action.m, action.n);
        }
    }
}

namespace {

// Holds references, so the image and the settings must outlive it.
struct Upscaler {
    const Image& image;
    Format format;
    const gvda::UpscaleSettings& settings;

    // Reads past the border repeat the edge pixel for Rgb and give transparent 0 for the formats
    // with alpha.
    std::uint32_t pixel(int x, int y) const {
        if (format == Format::Rgb) {
            x = x < 0 ? 0 : x >= image.width ? image.width - 1 : x;
            y = y < 0 ? 0 : y >= image.height ? image.height - 1 : y;
            return image.at(x, y);
        }
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
            return 0;
        }
        return image.at(x, y);
    }
    double d(std::uint32_t a, std::uint32_t b) const { return distance(format, a, b); }
    bool same(std::uint32_t a, std::uint32_t b) const { return d(a, b) < settings.same_color_limit; }

    // Drops marks for pixels outside the image, since classify also visits squares that hang over
    // the border.
    void give(std::vector<std::uint8_t>& info, int x, int y, int shift, int blend) const {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
            info[static_cast<std::size_t>(y) * image.width + x] |= static_cast<std::uint8_t>(blend << shift);
        }
    }

    // Looks at each 2 x 2 square of pixels and marks the corners that meet at its centre. Bits 0-1
    // of a pixel's byte are its top left corner, 2-3 top right, 4-5 bottom right and 6-7 bottom
    // left; 0 means no blend, 1 weak, 2 strong. One square alone writes a given corner, so the OR
    // in give never merges two values.
    std::vector<std::uint8_t> classify() const {
        std::vector<std::uint8_t> info(static_cast<std::size_t>(image.width) * image.height, 0);
        // Starting at -1 lets the top and left border pixels be the lower or right part of a
        // square too.
        for (int y = -1; y < image.height; ++y) {
            for (int x = -1; x < image.width; ++x) {
                const auto q = [&](int i, int j) { return pixel(x + i, y + j); };
                const std::uint32_t tl = q(0, 0), tr = q(1, 0), bl = q(0, 1), br = q(1, 1);
                // A square split into two plain halves would fail every inequality test below, so
                // skipping it just saves work.
                if ((tl == tr && bl == br) || (tl == bl && tr == br)) {
                    continue;
                }
                // Here a sums the differences along the bottom left to top right direction, and m
                // those along the other diagonal. The smaller sum shows the direction in which the
                // colours continue.
                double a = d(q(-1, 1), q(0, 0));
                a += d(q(0, 0), q(1, -1));
                a += d(q(0, 2), q(1, 1));
                a += d(q(1, 1), q(2, 0));
                a += settings.center_weight * d(q(0, 1), q(1, 0));
                double m = d(q(-1, 0), q(0, 1));
                m += d(q(0, 1), q(1, 2));
                m += d(q(0, -1), q(1, 0));
                m += d(q(1, 0), q(2, 1));
                m += settings.center_weight * d(q(0, 0), q(1, 1));
                // Colours continue from bottom left to top right, so the top left and bottom right
                // pixels get blended at the centre. Equal sums mark nothing.
                if (m > a) {
                    const int blend = m > a * settings.strong_edge_ratio ? 2 : 1;
                    if (tl != tr && tl != bl) give(info, x, y, 4, blend);
                    if (br != bl && br != tr) give(info, x + 1, y + 1, 0, blend);
                } else if (a > m) {
                    const int blend = a > m * settings.strong_edge_ratio ? 2 : 1;
                    if (tr != tl && tr != br) give(info, x + 1, y, 6, blend);
                    if (bl != br && bl != tl) give(info, x, y + 1, 2, blend);
                }
            }
        }
        return info;
    }

    // Writes kind and color only when it returns true; false means that this corner is not marked.
    bool decide(int x, int y, int rotation, std::uint8_t info, Kind& kind, std::uint32_t& color) const {
        // Turns the byte so that the corner in question sits in bits 4-5. A weak top right mark,
        // 0x04, becomes 0x10 at rotation 1.
        const unsigned b = ((info << (2 * rotation)) | (info >> (8 - 2 * rotation))) & 0xFF;
        if ((b & 0x30) == 0) {
            return false;
        }
        // Reads a neighbour in the turned frame, where f(1, 1) is the diagonal neighbour at the
        // corner being handled.
        const auto f = [&](int dx, int dy) {
            switch (rotation) {
            case 0: return pixel(x + dx, y + dy);
            case 1: return pixel(x + dy, y - dx);
            case 2: return pixel(x - dx, y - dy);
            default: return pixel(x - dy, y + dx);
            }
        };
        bool line;
        if (b & 0x20) {
            line = true;
        } else if ((b & 0x0C) && !same(f(0, 0), f(-1, 1))) {
            // The turned top right corner is marked as well and the pixel differs from f(-1, 1),
            // so just the tip is rounded. The next branch mirrors this for the bottom left corner.
            line = false;
        } else if (b >= 0x40 && !same(f(0, 0), f(1, -1))) {
            line = false;
        } else if (same(f(0, 0), f(1, 1))) {
            line = true;
        } else if (same(f(-1, 1), f(0, 1)) && same(f(0, 1), f(1, 1)) && same(f(1, 1), f(1, 0)) &&
                   same(f(1, 0), f(1, -1))) {
            // The neighbours from f(-1, 1) round to f(1, -1) match link by link and enclose the
            // corner, so it is rounded rather than cut by a line.
            line = false;
        } else {
            line = true;
        }
        // Takes whichever of the two adjoining neighbours is closer to the pixel; a tie goes to
        // f(1, 0).
        color = d(f(0, 0), f(1, 0)) <= d(f(0, 0), f(0, 1)) ? f(1, 0) : f(0, 1);
        if (!line) {
            kind = Kind::Corner;
            return true;
        }
        // A small d1 means that the colour at the right carries on to the lower left, which
        // suggests a shallow line; a small d2 suggests a steep one. If both are 0, both ratio
        // tests pass and the exact inequalities settle the kind.
        const double d1 = d(f(1, 0), f(-1, 1));
        const double d2 = d(f(0, 1), f(1, -1));
        const bool steep = settings.steep_ratio * d2 <= d1 && f(0, 0) != f(1, -1) && f(0, -1) != f(1, -1);
        const bool shallow = settings.steep_ratio * d1 <= d2 && f(0, 0) != f(-1, 1) && f(-1, 0) != f(-1, 1);
        kind = shallow && steep ? Kind::SteepAndShallow
               : shallow        ? Kind::Shallow
               : steep          ? Kind::Steep
                                : Kind::Diagonal;
        return true;
    }
};

} // namespace

// Scans the whole decision list for each pixel, so the list need not be sorted by position, but
// the relative order for one pixel is kept. Decisions outside the image have no effect.
std::vector<std::uint32_t> paint(const Image& image, int factor, bool rgb, const std::vector<Decision>& decisions) {
    const int tw = factor * image.width;
    std::vector<std::uint32_t> target(static_cast<std::size_t>(tw) * factor * image.height);
    std::vector<std::uint32_t> block(static_cast<std::size_t>(factor) * factor);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Refills the shared block, so nothing painted for the previous pixel carries over.
            block.assign(block.size(), image.at(x, y));
            for (const Decision& decision : decisions) {
                if (decision.x == x && decision.y == y) {
                    apply_kernel(block, factor, decision.kind, decision.rotation, decision.color, rgb);
                }
            }
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    // With factor 3, pixel (2, 1) and block cell i = 1, j = 2 go to target column
                    // 7, row 5.
                    target[static_cast<std::size_t>(factor * y + j) * tw + factor * x + i] = block[j * factor + i];
                }
            }
        }
    }
    return target;
}

// classify must finish first, because one pixel's byte is gathered from the four squares around
// it.
Result upscale(const Image& image, int factor, Format format, const gvda::UpscaleSettings& settings) {
    const Upscaler upscaler{image, format, settings};
    Result result;
    result.info = upscaler.classify();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t info = result.info[static_cast<std::size_t>(y) * image.width + x];
            // Rotations run in the order bottom right, top right, top left, bottom left, and paint
            // applies the kernels in that order. A byte of 0 skips the pixel, which then stays a
            // plain block.
            for (int rotation = 0; rotation < 4 && info != 0; ++rotation) {
                Decision decision{x, y, rotation, Kind::Corner, 0};
                if (upscaler.decide(x, y, rotation, info, decision.kind, decision.color)) {
                    result.decisions.push_back(decision);
                }
            }
        }
    }
    result.target = paint(image, factor, format == Format::Rgb, result.decisions);
    return result;
}

} // namespace ref
