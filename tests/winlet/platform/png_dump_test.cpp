// dump_png writes what a test drew into $WINLET_SHOT_DIR, pixel for pixel, and nothing without it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/environment.h"
#include "support/png_dump.h"
#include "tests/winlet/platform/picture.h"
#include "tests/winlet/platform/recorder.h"
#include "winlet/platform/core/png_file.h"

namespace Winlet::platform::testing {
namespace {

namespace fs = std::filesystem;

// Sets WINLET_SHOT_DIR to a fresh folder for the test, and puts the old value back.
class ShotDir {
public:
    // The process id in the name keeps test processes that run side by side out of each other's
    // folders.
    ShotDir() : folder(fs::temp_directory_path() / ("winlet-shots-" + std::to_string(::getpid()))) {
        // The value is copied before the variable changes, since that may invalidate getenv's
        // pointer; had tells an unset variable from an empty one.
        if (const char* old = std::getenv("WINLET_SHOT_DIR")) saved = old, had = true;
        fs::remove_all(folder);
        fs::create_directories(folder);
        Packlead::Testing::set_environment("WINLET_SHOT_DIR", folder.string());
    }
    ~ShotDir() {
        if (had)
            Packlead::Testing::set_environment("WINLET_SHOT_DIR", saved);
        else
            Packlead::Testing::unset_environment("WINLET_SHOT_DIR");
        fs::remove_all(folder);
    }
    fs::path folder;

private:
    std::string saved;
    bool had = false;
};

ColorRef png_pixel(const fs::path& file, int x, int y) {
    const std::optional<PngPicture> picture = read_png(file.string());
    // An unreadable file or a point past the right or bottom edge gives 0xFFFFFFFF, so the test
    // reports a failed comparison instead of reading outside the picture.
    if (!picture || x >= picture->width || y >= picture->height) return 0xFFFFFFFF;
    const std::uint32_t value = picture->at(x, y);
    // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF0000 becomes rgb(255, 0,
    // 0).
    return rgb(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
}

using PngDump = SurfaceTest;

TEST_F(PngDump, WritesBitmapsAndWindowsIntoTheShotFolderOnly) {
    make(9, 5);
    fill(2, 1, 5, 4, red);
    set_pixel(dc, 8, 4, blue);
    ShotDir shots;
    // ShotDir has just set the variable, so it is cleared for this case and set again below; the
    // destructor still puts back the value from before the test.
    Packlead::Testing::unset_environment("WINLET_SHOT_DIR");
    EXPECT_FALSE(tools::dump_png(bitmap, "unset"));
    Packlead::Testing::set_environment("WINLET_SHOT_DIR", shots.folder.string());
    ASSERT_TRUE(tools::dump_png(bitmap, "bitmap"));
    fs::path file = shots.folder / "bitmap.png";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(png_pixel(file, 2, 1), red);
    EXPECT_EQ(png_pixel(file, 8, 4), blue);
    EXPECT_EQ(png_pixel(file, 0, 0), white);

    register_class({L"Plain", default_window_proc, nullptr});
    CreateInfo info;
    info.class_name = L"Plain";
    info.x = 0;
    info.w = 12;
    info.h = 7;
    WindowHandle window = create_window(info);
    DcHandle wdc = get_dc(window);
    // (11, 6) is the last pixel of the 12 x 7 window, so a picture one row or column short fails
    // below.
    set_pixel(wdc, 11, 6, green);
    release_dc(window, wdc);
    ASSERT_TRUE(tools::dump_png(window, "window"));
    EXPECT_EQ(png_pixel(shots.folder / "window.png", 11, 6), green);
    // The variable is still set, so the false comes from the null handle; the cast picks the
    // window overload.
    EXPECT_FALSE(tools::dump_png(static_cast<WindowHandle>(nullptr), "none"));
}

}  // namespace
}  // namespace Winlet::platform::testing
