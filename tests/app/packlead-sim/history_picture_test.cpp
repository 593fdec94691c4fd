// packlead-sim --history-png: the picture of a run is, pixel for pixel, the compressed band of the
// history window (scale column and compressed view) showing the same history; with --runs, one
// picture per seed, the same as the single run's. On Linux its font is the one GTK's settings files
// name, as the window's is.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "population_history/population_history_window.h"
#include "support/environment.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"
#include "view_fixture.h"
#include "winlet/platform/core/png_file.h"

#ifndef PACKLEAD_SIM_PATH
#error "PACKLEAD_SIM_PATH must name the packlead-sim executable"
#endif

namespace {

using Packlead::DogModel;
using Packlead::PopulationHistory::PopulationHistoryWindow;
namespace pf = Winlet::platform;

constexpr pf::ColorRef olive = pf::rgb(120, 120, 0);

// A PNG file's pixels, row by row, as colour values; empty when the file cannot be read.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<pf::ColorRef> pixels;
};

Picture read_png(const std::string& path) {
    Picture picture;
    if (const std::optional<pf::PngPicture> file = pf::read_png(path)) {
        picture.w = file->width;
        picture.h = file->height;
        for (const std::uint32_t p : file->pixels)
            picture.pixels.push_back(pf::rgb(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)));
    }
    return picture;
}

std::string read_file(const std::string& path) { return Packlead::Testing::file_bytes(path); }

class HistoryPictureTest : public view_test::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_FALSE(dir.empty());
    }

    // Runs packlead-sim; its exit code.
    int sim(const std::vector<std::string>& args) const {
        return Packlead::Testing::run_program(PACKLEAD_SIM_PATH, args, dir + "/stdout", dir + "/stderr");
    }

    Packlead::Testing::ScratchFolder scratch{"packlead-sim-picture-"};
    const std::string& dir = scratch.path();
};

TEST_F(HistoryPictureTest, PictureIsTheHistoryWindowsCompressedBand) {
    // The window's band is 70 pixels high and as wide as the window less its right column of 25.
    const int band_width = 400;
    struct Row {
        const char* name;
        std::uint32_t seed;
        std::int32_t encounters;  // 0: to extinction
        bool curves;              // whether the view has segments to draw
    };
    const std::vector<Row> rows = {
        {"a run to extinction", 7, 0, true},
        {"a run cut at 5000 encounters", 5, 5000, true},
        // Fewer applied outcomes than the view is wide: background and guide lines only.
        {"a run shorter than the view is wide", 5, 300, false},
    };
    // Each window stays open, and its model alive, until the case ends.
    std::vector<std::unique_ptr<DogModel>> models;
    for (const Row& row : rows) {
        const std::string file = dir + "/picture.png";
        std::vector<std::string> args = {"--seed", std::to_string(row.seed),          "--history-png", file,
                                         "--size", std::to_string(band_width) + "x70"};
        if (row.encounters > 0) args.insert(args.end(), {"--encounters", std::to_string(row.encounters)});
        ASSERT_EQ(sim(args), 0) << row.name << ": " << read_file(dir + "/stderr");
        const Picture picture = read_png(file);
        ASSERT_EQ(picture.w, band_width) << row.name;
        ASSERT_EQ(picture.h, 70) << row.name;

        // The same run in this process, shown by the history window.
        models.push_back(std::make_unique<DogModel>(row.seed));
        DogModel& model = *models.back();
        for (std::int32_t i = 0; row.encounters == 0 ? model.dogs.size() >= 2 : i < row.encounters; ++i)
            model.step();
        auto window = Winlet::DisplaySystem::open_main_window<PopulationHistoryWindow>(L"History view", &model.history);
        ASSERT_TRUE(window);
        backend->user_move(window->handle(), {100, 100}, {band_width + 25, 400});
        backend->activate(window->handle());
        backend->pump();
        const Winlet::Rect view = window->compressed_view.rect;
        ASSERT_EQ(view.x + view.w, band_width) << row.name;
        ASSERT_EQ(view.h, 70) << row.name;
        EXPECT_EQ(window->compressed_view.segments.empty(), !row.curves) << row.name;

        int mismatches = 0;
        int olive_pixels = 0;
        for (int y = 0; y < 70; ++y) {
            for (int x = 0; x < band_width; ++x) {
                const pf::ColorRef drawn = picture.pixels[std::size_t(y * band_width + x)];
                olive_pixels += drawn == olive ? 1 : 0;
                if (drawn != backend->pixel(window->handle(), x, view.y + y) && ++mismatches <= 5)
                    ADD_FAILURE() << row.name << ": pixel " << x << ", " << y << " is " << std::hex << drawn
                                  << ", the window has " << backend->pixel(window->handle(), x, view.y + y);
            }
        }
        EXPECT_EQ(mismatches, 0) << row.name;
        EXPECT_EQ(olive_pixels > 0, row.curves) << row.name;
    }
}

TEST_F(HistoryPictureTest, ABatchDrawsOnePicturePerSeedAsTheSingleRunDoes) {
    // Everything in the pattern but its one %u is taken as it is.
    ASSERT_EQ(sim({"--seed", "4", "--runs", "3", "--jobs", "2", "--encounters", "3000", "--history-png",
                   dir + "/run-%d-%u.png"}),
              0)
        << read_file(dir + "/stderr");
    ASSERT_EQ(sim({"--seed", "5", "--encounters", "3000", "--history-png", dir + "/single.png"}), 0)
        << read_file(dir + "/stderr");
    const std::string single = read_file(dir + "/single.png");
    EXPECT_EQ(read_file(dir + "/run-%d-5.png"), single);
    for (const char* other : {"/run-%d-4.png", "/run-%d-6.png"}) {
        const std::string picture = read_file(dir + other);
        EXPECT_FALSE(picture.empty()) << other;
        EXPECT_NE(picture, single) << other;
    }
    // The default size.
    const Picture picture = read_png(dir + "/single.png");
    EXPECT_EQ(picture.w, 1000);
    EXPECT_EQ(picture.h, 300);
}

// The picture's font on Linux is GTK's font setting as GTK 3 takes it from its settings files (with no
// settings daemon, as under a display without a desktop): the user's file over those of
// $XDG_CONFIG_DIRS, of which a later folder's wins, a file without the setting or that is not a key
// file passed over. Each case's picture is compared with the one drawn with that font in the user's file.
TEST_F(HistoryPictureTest, OnLinuxThePictureHasTheFontOfGtksSettingsFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the font is the desktop's caption font";
#else
    namespace fs = std::filesystem;
    const std::vector<std::pair<std::string, std::string>> folders = {
        {"serif", "[Settings]\ngtk-font-name = DejaVu Serif Bold 9\n"},
        {"mono", "# a comment\n[Settings]\ngtk-theme-name=Adwaita\ngtk-font-name=DejaVu Sans Mono 8\n"},
        {"elsewhere", "[Other]\ngtk-font-name = DejaVu Sans Mono 8\n[Settings]\ngtk-theme-name = Adwaita\n"},
        {"broken", "gtk-font-name = DejaVu Sans Mono 8\n[Settings\n"},
        {"none", ""},
    };
    for (const auto& [folder, settings] : folders) {
        fs::create_directories(dir + "/" + folder + "/gtk-3.0");
        if (!settings.empty()) std::ofstream(dir + "/" + folder + "/gtk-3.0/settings.ini") << settings;
    }
    // The picture with XDG_CONFIG_HOME and XDG_CONFIG_DIRS at these folders of the test's; then the
    // two variables are as they were.
    auto picture = [&](const std::string& home, const std::vector<std::string>& config_dirs) {
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        std::string dirs;
        for (const std::string& folder : config_dirs)
            dirs += (dirs.empty() ? "" : ":") + dir + "/" + folder;
        Packlead::Testing::set_environment("XDG_CONFIG_HOME", dir + "/" + home);
        Packlead::Testing::set_environment("XDG_CONFIG_DIRS", dirs);
        const int exit_code =
            sim({"--seed", "5", "--encounters", "3000", "--history-png", dir + "/picture.png", "--size", "300x70"});
        for (const auto& [name, value] : saved) {
            if (value)
                Packlead::Testing::set_environment(name, *value);
            else
                Packlead::Testing::unset_environment(name);
        }
        EXPECT_EQ(exit_code, 0) << read_file(dir + "/stderr");
        return read_file(dir + "/picture.png");
    };
    const std::string plain = picture("none", {"none"});
    const std::string serif = picture("serif", {"none"});
    const std::string mono = picture("mono", {"none"});
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(serif, plain);
    EXPECT_NE(mono, plain);
    EXPECT_NE(mono, serif);
    struct Case {
        const char* name;
        std::string home;
        std::vector<std::string> config_dirs;
        const std::string& expected;
    };
    const Case cases[] = {
        {"a system folder's file", "none", {"serif"}, serif},
        {"the later of two system folders", "none", {"serif", "mono"}, mono},
        {"the later of two system folders, the other way", "none", {"mono", "serif"}, serif},
        {"the user's file over the system's", "mono", {"serif"}, mono},
        {"a user's file without the setting", "elsewhere", {"serif"}, serif},
        {"a user's file that is not a key file", "broken", {"serif", "none"}, serif},
        {"no file names the setting", "elsewhere", {"broken", "none"}, plain},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(picture(c.home, c.config_dirs) == c.expected) << c.name;
#endif
}

}  // namespace
