// Draws what the toolkit's drawing layer draws, on the headless backend, and saves it as PNG files:
//   app-icon-colour.png, app-icon-mask.png  the application icon's two paints (32 x 32)
//   app-icon.png                            the icon made from them (transparent where the mask is white)
//   sample-canvas.png                       fills, outlines, centred and cut text, a clipped drawing
//   sample-window.png                       the same canvas blitted into a headless window
// Usage: winlet-snapshot FOLDER (winlet-snapshot --help tells the same)

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/packlead/app_icon.h"
#include "command_line/command_line.h"
#include "command_line/system.h"
#include "winlet/drawing/back_buffer.h"
#include "winlet/drawing/drawing.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/core/objects.h"

namespace {

namespace pf = Winlet::platform;
using Winlet::Rect;
using Winlet::Rgb;

// Paints the icon into a fresh 32 x 32 bitmap of a fresh memory context, as the icon maker does, and
// saves the bitmap.
bool save_icon_paint(Packlead::AppIcon& icon, const std::string& path) {
    const pf::DcHandle screen = pf::get_dc(nullptr);
    const pf::DcHandle dc = pf::create_compatible_dc(screen);
    const pf::BitmapHandle bitmap = pf::create_compatible_bitmap(screen, 32, 32);
    pf::release_dc(nullptr, screen);
    const pf::BitmapHandle original = pf::select_object(dc, bitmap);
    Winlet::Canvas canvas;
    canvas.parms = std::make_unique<Winlet::_internal::win_canvas_parms>();
    canvas.parms->dc = dc;
    canvas.area.set(0, 0, 32, 32);
    canvas.full = true;
    icon.paint(canvas, Rect{0, 0, 32, 32});
    pf::select_object(dc, original);
    const bool saved = pf::headless::save_png(bitmap, path);
    pf::delete_dc(dc);
    pf::delete_object(bitmap);
    return saved;
}

// Saves the realised icon's image (with its alpha).
bool save_icon(pf::IconHandle icon, const std::string& path) { return pf::headless::save_png(icon, path); }

// A sample of every drawing operation of the layer.
void draw_sample(Winlet::Canvas& canvas) {
    const Winlet::ColourScheme scheme;
    canvas.fill(canvas.area, scheme.background);

    // Filled boxes, their outlines in their own colour.
    canvas.fill(Rect{10, 10, 60, 40}, Rgb{200, 40, 40});
    canvas.fill(Rect{80, 10, 60, 40}, Rgb{40, 160, 40});
    canvas.fill(Rect{150, 10, 60, 40}, Rgb{40, 40, 200});
    canvas.fill(Rect{220, 10, 1, 40}, Rgb{0, 0, 0});

    // Outlined boxes with a scoped pen; the text colour follows the pen.
    {
        Winlet::PenScope pen(canvas);
        pen.set(scheme.foreground, 1);
        canvas.fill(Rect{10, 60, 120, 30}, scheme.face);
        canvas.outline(Rect{10, 60, 120, 30});
        canvas.draw_text(L"Verb and Noun", Rect{10, 60, 120, 30}, pf::dt_center | pf::dt_vcenter);

        pen.set(Rgb{200, 40, 40}, 1);
        canvas.outline(Rect{140, 60, 50, 30});
        canvas.draw_text(L"Verb and Noun", Rect{140, 60, 50, 30}, pf::dt_center | pf::dt_vcenter);
    }
    canvas.draw_text(L"TALL", Rect{200, 60, 60, 30}, pf::dt_center);

    // A clipped drawing: a fill with a hole, then the clip is gone again.
    {
        Winlet::ClipScope clip(canvas);
        pf::exclude_clip_rect(canvas.dc(), 30, 115, 70, 135);
        canvas.fill(Rect{10, 100, 100, 50}, Rgb{235, 210, 0});
    }
    {
        Winlet::ClipScope clip(canvas);
        const pf::RegionHandle region = pf::create_rect_rgn(130, 110, 200, 140);
        pf::select_clip_rgn(canvas.dc(), region);
        pf::delete_object(region);
        canvas.fill(Rect{120, 100, 100, 50}, Rgb{255, 230, 0});
        Winlet::PenScope pen(canvas);
        pen.set(Rgb{0, 0, 0}, 1);
        canvas.outline(Rect{120, 100, 100, 50});
    }
    Winlet::PenScope pen(canvas);
    pen.set(Rgb{80, 80, 120}, 1);
    canvas.outline(Rect{120, 100, 100, 50});
    canvas.draw_text(L"Verb andor Noun", Rect{10, 160, 300, 30}, pf::dt_center | pf::dt_vcenter);
}

// A path from a UTF-8 name, and back: std::filesystem reads a plain string in the ANSI code page on
// Windows, which cannot say most characters.
std::filesystem::path path_of(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
std::string name_of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

int main(int argc, char** argv) {
    namespace CommandLine = Packlead::CommandLine;
    // The arguments as UTF-8 (on Windows from the UTF-16 command line, so that FOLDER may be named in
    // any script), and messages that a console shows as they are.
    CommandLine::prepare_standard_streams();
    CommandLine::Arguments arguments = CommandLine::program_arguments(argc, argv);
    CommandLine::Program program;
    program.name = "winlet-snapshot";
    program.summary =
        "Draws what the toolkit's drawing layer draws, on the headless backend, and saves it\n"
        "as PNG files in FOLDER (made if it is missing): app-icon-colour.png, app-icon-mask.png,\n"
        "app-icon.png, sample-canvas.png and sample-window.png. Prints each file's name.\n";
    program.operands = "FOLDER";
    program.min_operands = program.max_operands = 1;
    const CommandLine::Parser parser(program, {});
    const CommandLine::Outcome outcome = parser.parse(arguments.argc(), arguments.argv());
    if (outcome.action != CommandLine::Action::run) return parser.conclude(outcome);
    const std::filesystem::path folder = path_of(outcome.operands.front());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        CommandLine::put_text(stderr, "winlet-snapshot: cannot create " +
                                          CommandLine::quoted(outcome.operands.front()) + ": " + error.message() +
                                          "\n");
        return 1;
    }
    pf::headless::install();

    // Saves one file of the folder with `save`, which takes its UTF-8 name, and prints that name; a
    // save that fails leaves the system's reason in errno.
    bool ok = true;
    auto save_as = [&](const char* file, auto save) {
        const std::string name = name_of(folder / file);
        if (save(name)) {
            CommandLine::put_text(stdout, name + "\n");
        } else {
            CommandLine::put_text(stderr, "winlet-snapshot: cannot write " + CommandLine::quoted(name) + ": " +
                                              std::strerror(errno) + "\n");
            ok = false;
        }
    };

    {
        Packlead::AppIcon icon;
        save_as("app-icon-colour.png", [&](const std::string& name) { return save_icon_paint(icon, name); });
        save_as("app-icon-mask.png", [&](const std::string& name) { return save_icon_paint(icon, name); });
        icon.realise();
        save_as("app-icon.png", [&](const std::string& name) { return save_icon(icon.parms->icon, name); });
    }

    Winlet::BackBuffer buffer;
    buffer.resize(320, 200);
    Winlet::Canvas canvas;
    buffer.attach(canvas);
    draw_sample(canvas);
    save_as("sample-canvas.png",
            [&](const std::string& name) { return pf::headless::save_png(buffer.parms->bitmap, name); });

    pf::register_class({L"SnapshotHost", pf::default_window_proc, nullptr});
    pf::CreateInfo info;
    info.class_name = L"SnapshotHost";
    info.title = L"Snapshot";
    info.x = 0;
    info.y = 0;
    info.w = 340;
    info.h = 220;
    const pf::WindowHandle window = pf::create_window(info);
    Winlet::Canvas target;
    target.parms = std::make_unique<Winlet::_internal::win_canvas_parms>();
    target.parms->dc = pf::get_dc(window);
    target.area.set(0, 0, 340, 220);
    target.fill(target.area, Rgb{255, 255, 255});
    buffer.blit_to(target, 10, 10);
    pf::release_dc(window, target.parms->dc);
    save_as("sample-window.png", [&](const std::string& name) { return pf::headless::save_png(window, name); });
    pf::destroy_window(window);

    Winlet::_internal::OsState::reset();
    return ok ? 0 : 1;
}
