// The PNG files of the platform layer and libpng (through Cairo) read each other's files with the
// same pixels: an opaque picture and one with alpha, whose rows give libpng's filters work to do.
// A file that cannot be written leaves the system's reason in errno.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "winlet/platform/core/png_file.h"
#include "winlet/platform/core/raster_driver.h"
#include "winlet/platform/raster/cairo/cairo_driver.h"

namespace Winlet::platform::testing {
namespace {

// A picture with gradients, edges and (with alpha) fully and partly transparent pixels.
std::uint32_t sample(int x, int y, bool alpha) {
    const std::uint32_t a = !alpha ? 0xFF : (x + y) % 5 == 0 ? 0 : (x * 7 + y) % 3 == 0 ? 0x80 : 0xFF;
    auto channel = [a](unsigned v) { return a == 0xFF ? v & 0xFF : (v & 0xFF) * a / 255; };
    return (a << 24) | (channel(x * 9 + y) << 16) | (channel(y * 5) << 8) | channel((x ^ y) * 3);
}

std::string scratch(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".png")).string();
}

TEST(PngFile, CairoReadsTheFilesWrittenAndTheyReadCairosFiles) {
    constexpr int w = 37, h = 23;
    for (const bool alpha : {false, true}) {
        const std::unique_ptr<Image> made = make_image(w, h);
        Image& image = *made;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.row(y)[x] = sample(x, y, alpha);
        const cairo_format_t format = alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;

        // Ours, read by Cairo: the same premultiplied pixels (up to rounding where alpha is partial).
        const std::string ours = scratch("ours");
        ASSERT_TRUE(write_png(image, w, h, alpha, ours));
        cairo_surface_t* read = cairo_image_surface_create_from_png(ours.c_str());
        ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(read), w);
        ASSERT_EQ(cairo_image_surface_get_height(read), h);
        const unsigned char* data = cairo_image_surface_get_data(read);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t got =
                    reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(read))[x];
                const std::uint32_t want = image.row(y)[x];
                for (int shift : {0, 8, 16, 24}) {
                    if (!alpha && shift == 24) continue;
                    EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 1)
                        << x << "," << y << " alpha " << alpha;
                }
            }
        cairo_surface_destroy(read);

        // Cairo's, read by ours: straight colours, alpha as written.
        const std::string theirs = scratch("theirs");
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data()), format, w, h, w * 4);
        ASSERT_EQ(cairo_surface_write_to_png(surface, theirs.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        const std::optional<PngPicture> picture = read_png(theirs);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, w);
        ASSERT_EQ(picture->height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t got = picture->at(x, y), want = image.row(y)[x];
                const unsigned a = alpha ? want >> 24 : 0xFF;
                EXPECT_EQ(got >> 24, a) << x << "," << y;
                if (a == 0xFF) {
                    EXPECT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y << " alpha " << alpha;
                }
            }
        std::filesystem::remove(ours);
        std::filesystem::remove(theirs);
    }
    EXPECT_FALSE(read_png(scratch("missing")));
}

TEST(PngFile, AFailedWriteLeavesTheReasonInErrno) {
    // Large enough that the bytes go to the system before the closing, and small enough to be
    // written in one go.
    for (const int side : {4, 600}) {
        const std::unique_ptr<Image> made = make_image(side, side);
        Image& image = *made;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.row(y)[x] = sample(x, y, false) * 2654435761u;
        errno = 0;
        EXPECT_FALSE(write_png(image, side, side, false, "/dev/full")) << side;
        EXPECT_EQ(errno, ENOSPC) << side;
        errno = 0;
        EXPECT_FALSE(write_png(image, side, side, false, scratch("no-such-folder") + "/picture.png")) << side;
        EXPECT_EQ(errno, ENOENT) << side;
        errno = 0;
        EXPECT_FALSE(write_png(image, side + 1, side, false, scratch("too-wide"))) << side;
        EXPECT_EQ(errno, EINVAL) << side;
        EXPECT_FALSE(std::filesystem::exists(scratch("too-wide")));
    }
}

}  // namespace
}  // namespace Winlet::platform::testing
