/*
 * Opens real windows on an X display, records the messages they get, and runs shell tools that act
 * on them or look at them. A RecordingWindow stores its own address as the window's user data, and
 * the static procedure uses that to find the object again. Waiting means running the message loop
 * until a condition holds or time runs out. Shell commands block the calling thread, so what they
 * cause is seen only once the loop runs again.
 */
#include "display_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "tests/winlet/platform/contract/contract_target.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"
#include "winlet/platform/desktop.h"

namespace Winlet::platform::gtk_test {

namespace {

const wchar_t* const test_class = L"WinletDisplayTest";

void register_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    register_class({test_class, [](WindowHandle w, Msg m, WParam wp, LParam lp) -> LResult {
                        return default_window_proc(w, m, wp, lp);
                    }});
}

}  // namespace

// The previous brush and pen go back into dc first, so neither new object is deleted while dc
// still has it selected.
void fill(DcHandle dc, Bounds box, ColorRef colour) {
    BrushHandle brush = create_solid_brush(colour);
    PenHandle pen = create_pen(PenStyle::solid, 1, colour);
    BrushHandle old_brush = select_object(dc, brush);
    PenHandle old_pen = select_object(dc, pen);
    rectangle(dc, box.left, box.top, box.right, box.bottom);
    select_object(dc, old_brush);
    select_object(dc, old_pen);
    delete_object(brush);
    delete_object(pen);
}

RecordingWindow::RecordingWindow(Bounds frame, const WindowOptions& options) : background(options.background) {
    register_classes();
    // Every recording window gets a class of its own when it has an icon (the icon is the class's).
    std::wstring class_name = test_class;
    if (options.icon) {
        static int icon_classes = 0;
        // The counter gives WinletDisplayTestIcon1, then WinletDisplayTestIcon2, so no class name
        // is registered twice.
        class_name += L"Icon" + std::to_wstring(++icon_classes);
        register_class({class_name, procedure, options.icon});
    }
    CreateInfo info;
    info.class_name = class_name;
    info.title = options.title;
    info.style = options.style;
    info.parent = options.parent;
    info.x = frame.left;
    info.y = frame.top;
    info.w = frame.width();
    info.h = frame.height();
    window = create_window(info);
    if (!window) return;
    // The procedure records nothing until the user data is set, so messages sent during
    // create_window are not in the list. Showing comes afterwards, so the first paint is recorded
    // and uses the background.
    set_window_proc(window, procedure);
    set_user_data(window, this);
    show_window(window, ShowCommand::show);
    // Wait for the window manager to map it and for the first frame on the screen.
    run_loop_until([&] { return gtk::x11_window_id(window) != 0 && presented_frames(window) > 0; }, 3000);
}

// Clearing the user data first sends the messages of destruction to the default procedure, so
// on_message is not called from here. A window destroyed earlier has already set the handle to
// null.
RecordingWindow::~RecordingWindow() {
    if (is_window(window)) {
        set_user_data(window, nullptr);
        destroy_window(window);
    }
}

unsigned long RecordingWindow::x11_id() const { return gtk::x11_window_id(window); }

// A timeout is not reported, so a test that depends on the focus checks get_focus() itself.
void RecordingWindow::activate(WindowHandle focus) {
    run_command("xdotool windowactivate --sync " + std::to_string(x11_id()));
    run_loop_until([&] { return get_focus() == (focus ? focus : window); }, 2000);
}

std::vector<Message> RecordingWindow::of_kind(Msg msg) const {
    std::vector<Message> result;
    for (const Message& m : messages)
        if (m.msg == msg) result.push_back(m);
    return result;
}

LResult RecordingWindow::procedure(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    auto* self = static_cast<RecordingWindow*>(get_user_data(window));
    if (!self) return default_window_proc(window, msg, wparam, lparam);
    const Message message{window, msg, wparam, lparam};
    self->messages.push_back(message);
    // The callback gets the local copy, not the stored element, so it may clear or extend the
    // list.
    if (self->on_message) self->on_message(message);
    switch (msg) {
        case Msg::paint: {
            PaintInfo info;
            DcHandle dc = begin_paint(window, info);
            fill(dc, get_client_rect(window), self->background);
            end_paint(window, info);
            return 0;
        }
        case Msg::close:
            if (!self->close_destroys) return 0;
            break;
        // Forgetting the handle here makes handle() return null and keeps the destructor from
        // destroying the window again.
        case Msg::nc_destroy:
            self->window = nullptr;
            break;
        default:
            break;
    }
    return default_window_proc(window, msg, wparam, lparam);
}

bool run_loop_until(const std::function<bool()>& done, unsigned timeout_ms) {
    return contract::run_message_loop_until(done, timeout_ms);
}

void run_loop_for(unsigned ms) {
    run_loop_until([] { return false; }, ms);
}

// Status stays -1 if the pipe cannot be opened, and is also -1 if the shell did not exit normally.
// The output is read to its end before pclose waits for the exit status.
CommandResult run_command(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Entry i belongs to points[i]; a pixel that could not be read keeps -1 in its channels.
std::vector<ScreenPixel> screenshot_pixels(const std::vector<Point>& points) {
    char directory[] = "/tmp/winlet-shot.XXXXXX";
    std::vector<ScreenPixel> result(points.size());
    if (!mkdtemp(directory)) return result;
    const std::string shot = std::string(directory) + "/shot.png";
    if (run_command("import -window root " + shot).status == 0) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const CommandResult pixel = run_command("convert " + shot + " -crop 1x1+" + std::to_string(points[i].x) +
                                                    "+" + std::to_string(points[i].y) + " -depth 8 txt:-");
            // The second line reads "0,0: (R,G,B)  #RRGGBB  name".
            const std::size_t open = pixel.output.find("\n0,0: (");
            // The searched text is 7 characters long, so open + 7 is the first digit: "0,0:
            // (255,0,0)" on the second line gives 255, 0 and 0.
            if (open != std::string::npos)
                std::sscanf(pixel.output.c_str() + open + 7, "%d,%d,%d", &result[i].red, &result[i].green,
                            &result[i].blue);
        }
    }
    if (const char* keep = std::getenv("WINLET_GTK_SHOT")) std::rename(shot.c_str(), keep);
    // The directory must be empty for rmdir, so the picture goes first unless the rename already
    // moved it.
    std::remove(shot.c_str());
    rmdir(directory);
    return result;
}

bool have_tools(const std::vector<std::string>& tools) {
    for (const std::string& tool : tools)
        if (run_command("command -v " + tool + " >/dev/null 2>&1").status != 0) return false;
    return true;
}

}  // namespace Winlet::platform::gtk_test
