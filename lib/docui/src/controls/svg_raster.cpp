// SVG files through librsvg and cairo.
#include <docui/controls.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <fstream>

namespace docui {

namespace {
// currentColor is white, so that the tint of the drawn quad gives the colour.
constexpr char kStyle[] = "svg { color: #ffffff; }";

// The caller owns the returned handle and must unref it. The file is probed first so that an
// unreadable path gets a plain message of its own.
RsvgHandle* Open(const std::string& path, std::string& error) {
    if (!std::ifstream(path, std::ios::binary).good()) {
        error = "the file cannot be opened";
        return nullptr;
    }
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &gerror);
    if (!handle) {
        error = gerror && gerror->message ? gerror->message : "not a valid SVG file";
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    return handle;
}
} // namespace

// Returns false with error left empty when the document has no size that converts to pixels, for
// example one given in percentages; callers can tell this from a failed load.
bool GetSvgFileSize(const std::string& path, Vector2f& size, std::string& error) {
    RsvgHandle* handle = Open(path, error);
    if (!handle) return false;
    double w = 0, h = 0;
    const bool known = rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h);
    g_object_unref(handle);
    if (!known) return false;
    size = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

bool RasteriseSvgFile(const std::string& path, Vector2i size, std::vector<uint8_t>& rgba, std::string& error) {
    // Checked before the file is opened, and it bounds the surface and the buffer to 16384 pixels
    // a side.
    if (size.x <= 0 || size.y <= 0 || size.x > 16384 || size.y > 16384) {
        error = "bad raster size";
        return false;
    }
    RsvgHandle* handle = Open(path, error);
    if (!handle) return false;
    GError* gerror = nullptr;
    // The length leaves out the terminating zero. Passing no error pointer means a failure here is
    // ignored.
    rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(kStyle), sizeof(kStyle) - 1, nullptr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
    cairo_t* cr = cairo_create(surface);
    // The viewport covers the whole surface, so the drawing is fitted to the requested size
    // instead of the file's own.
    const RsvgRectangle viewport{0, 0, static_cast<double>(size.x), static_cast<double>(size.y)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        error = gerror && gerror->message ? gerror->message : "the SVG document cannot be drawn";
        if (gerror) g_error_free(gerror);
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may be larger than four times the width, so each row's start is
    // computed from it.
    const int stride = cairo_image_surface_get_stride(surface);
    rgba.assign(static_cast<size_t>(size.x) * size.y * 4, 0);
    for (int y = 0; y < size.y; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < size.x; ++x) {
            // Premultiplied native-endian ARGB to straight RGBA.
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* out = &rgba[(static_cast<size_t>(y) * size.x + x) * 4];
            // The buffer is already zero, and skipping here also avoids dividing by a zero alpha.
            if (a == 0) continue;
            // Adding half of alpha rounds to nearest. With alpha 128 and a stored red of 64, (64 *
            // 255 + 64) / 128 gives 128.
            out[0] = static_cast<uint8_t>((((p >> 16) & 0xFF) * 255 + a / 2) / a);
            out[1] = static_cast<uint8_t>((((p >> 8) & 0xFF) * 255 + a / 2) / a);
            out[2] = static_cast<uint8_t>(((p & 0xFF) * 255 + a / 2) / a);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

} // namespace docui
