/*
 * Parses SVG text with librsvg, determines its size and draws it through Cairo into an Image.
 * Measuring and rasterising share the same loading and sizing helpers, so they agree on the size,
 * but each public call parses the text anew. Cairo's premultiplied pixels are converted to
 * straight alpha as the last step, after the drawing has succeeded.
 */
#include "assetgen/Svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

namespace assetgen {
namespace {

// Drops the GObject reference, so every early return releases the handle.
struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Returns null with the reason in `error` on failure. An empty baseDir sets no base folder, which
// is enough for measuring.
HandlePtr loadHandle(const std::string& svgText, const std::string& baseDir, std::string& error) {
    GError* gerr = nullptr;
    HandlePtr handle(rsvg_handle_new_with_flags(RSVG_HANDLE_FLAGS_NONE));
    if (!baseDir.empty()) {
        GFile* dir = g_file_new_for_path((baseDir + "/").c_str());
        // The base has to be set before the stream is read, since references are resolved against
        // it.
        rsvg_handle_set_base_gfile(handle.get(), dir);
        g_object_unref(dir);
    }
    GInputStream* stream =
        g_memory_input_stream_new_from_data(svgText.data(), static_cast<gssize>(svgText.size()), nullptr);
    bool read = rsvg_handle_read_stream_sync(handle.get(), stream, nullptr, &gerr);
    g_object_unref(stream);
    if (!read) {
        error = gerr ? gerr->message : "unreadable SVG";
        if (gerr) g_error_free(gerr);
        return nullptr;
    }
    return handle;
}

bool intrinsicSize(RsvgHandle* handle, double& width, double& height, std::string& error) {
    // Fails when the size cannot be turned into pixels, for instance with percentages. The viewBox
    // then stands in: "0 0 120 40" gives 120 x 40.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        gboolean hasW, hasH, hasViewBox;
        RsvgLength w, h;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &w, &hasH, &h, &hasViewBox, &viewBox);
        if (!hasViewBox) {
            error = "SVG declares neither an absolute size nor a viewBox";
            return false;
        }
        width = viewBox.width;
        height = viewBox.height;
    }
    // Written as a negated test so that NaN is rejected along with zero and negative sizes.
    if (!(width > 0 && height > 0) || width > 16384 || height > 16384) {
        error = "SVG size out of range";
        return false;
    }
    return true;
}

}  // namespace

bool svgSize(const std::string& svgText, double& width, double& height, std::string& error) {
    HandlePtr handle = loadHandle(svgText, std::string(), error);
    return handle && intrinsicSize(handle.get(), width, height, error);
}

bool rasteriseSvg(const std::string& svgText, float scale, Image& out, std::string& error, const std::string& baseDir) {
    out = Image();
    if (!(scale > 0)) {
        error = "scale must be positive";
        return false;
    }
    HandlePtr handle = loadHandle(svgText, baseDir, error);
    double w = 0, h = 0;
    if (!handle || !intrinsicSize(handle.get(), w, h, error)) return false;
    // The small subtraction absorbs float noise: 10 * 1.1f is slightly above 11 and would
    // otherwise round up to 12 pixels.
    int pw = static_cast<int>(std::ceil(w * scale - 1e-6));
    int ph = static_cast<int>(std::ceil(h * scale - 1e-6));
    if (pw <= 0 || ph <= 0 || pw > 16384 || ph > 16384) {
        error = "rasterised size out of range";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // The viewport keeps the unrounded size, so the drawing is not stretched to whole pixels: a
    // width of 10.5 at scale 1 covers 10.5 of 11 columns.
    RsvgRectangle viewport{0, 0, w * scale, h * scale};
    GError* gerr = nullptr;
    bool ok = rsvg_handle_render_document(handle.get(), cr, &viewport, &gerr);
    cairo_destroy(cr);
    if (!ok) {
        error = gerr ? gerr->message : "SVG render failed";
        if (gerr) g_error_free(gerr);
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    // Cairo holds premultiplied native-endian ARGB words; un-premultiply into RGBA bytes.
    Image img(pw, ph);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < ph; ++y) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < pw; ++x) {
            std::uint32_t p = row[x];
            std::uint8_t a = p >> 24;
            std::uint8_t* q = img.pixel(x, y);
            q[3] = a;
            // Avoids a division by zero; the colour bytes keep the zeros the Image was created
            // with.
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) {
                unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                // Adding a / 2 rounds to nearest: v = 64 at a = 128 gives (16320 + 64) / 128 =
                // 128. The minimum caps results above 255, which occur when v exceeds a.
                q[c] = static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
            }
        }
    }
    cairo_surface_destroy(surface);
    out = std::move(img);
    return true;
}

bool rasteriseSvgFile(const std::string& path, float scale, Image& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out = Image();
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // A bare file name has no folder part, so the current folder serves as the base for
    // references.
    std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    if (!rasteriseSvg(text.str(), scale, out, error, dir)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace assetgen
