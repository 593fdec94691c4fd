// The backend contract on the GTK backend, on a real X display (a private Xvfb with openbox): the
// user is xdotool (keys, the pointer, the window manager's activation, resizes and the close box),
// the native side is what the X server and the window manager say (xwininfo, xprop, a screenshot)
// and, for what only GTK knows (an edit box's widget, a window's cursor), GTK itself.

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "display_harness.h"
#include "tests/winlet/platform/contract/contract_target.h"
#include "winlet/platform/backends/gtk/gtk_backend.h"
#include "winlet/platform/core/backend.h"
#include "winlet/platform/desktop.h"

// Last: X.h defines CursorShape and None as macros.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#undef CursorShape
#undef None

namespace Winlet::platform::contract {
namespace {

using gtk_test::run_command;

bool xdotool(const std::string& arguments) { return run_command("xdotool " + arguments).status == 0; }

int read_number(const std::string& output, const std::string& label) {
    const std::size_t at = output.find(label);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + label.size());
}

// The window id an xprop property of the form "... window id # 0x..." names, or 0.
unsigned long window_property(unsigned long window, const std::string& property) {
    const std::string output =
        run_command("xprop " + (window ? "-id " + std::to_string(window) : std::string("-root")) + " " + property)
            .output;
    const std::size_t at = output.find("# 0x");
    return at == std::string::npos ? 0 : std::strtoul(output.c_str() + at + 2, nullptr, 16);
}

// The key's name for xdotool.
std::string key_name(int vk, wchar_t character) {
    switch (vk) {
        case 8:
            return "BackSpace";
        case vk::tab:
            return "Tab";
        case vk::enter:
            return "Return";
        case vk::escape:
            return "Escape";
        case vk::space:
            return "space";
        case vk::left:
            return "Left";
        case vk::up:
            return "Up";
        case vk::right:
            return "Right";
        case vk::down:
            return "Down";
        default:
            break;
    }
    if (character >= L'A' && character <= L'Z') return "shift+" + std::string(1, char(character - L'A' + 'a'));
    return std::string(1, char(character));
}

std::string utf8(std::wstring_view text) {
    std::string result;
    for (wchar_t c : text)
        result += char(c);  // the contract types ASCII only
    return result;
}

// The GTK widget of an edit box: the backend keeps the record on the widget that takes the focus.
GtkWidget* find_edit_widget(GtkWidget* widget, WindowHandle edit) {
    if (g_object_get_data(G_OBJECT(widget), "winlet-edit-record") == edit) return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = find_edit_widget(GTK_WIDGET(child->data), edit);
        g_list_free(children);
    }
    return found;
}

GtkWidget* edit_widget(WindowHandle edit) {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !found; item = item->next)
        found = find_edit_widget(GTK_WIDGET(item->data), edit);
    g_list_free(toplevels);
    return found;
}

GdkWindow* gdk_window_of(WindowHandle window) {
    const unsigned long id = gtk::x11_window_id(window);
    GdkWindow* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !found; item = item->next) {
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(item->data));
        if (gdk_window && GDK_IS_X11_WINDOW(gdk_window) && gdk_x11_window_get_xid(gdk_window) == id) found = gdk_window;
    }
    g_list_free(toplevels);
    return found;
}

class GtkTarget final : public ContractTarget {
public:
    std::string install() override {
        // main() installed the backend for the whole program: GTK opens its display once.
        if (current_backend() || gtk::install()) return "";
        return "no X display could be opened";
    }

    std::string lacks(Feature feature) const override {
        if (feature == Feature::resizing_fixed_frames)
            return "on GTK a window that is not resizable does not take the size move_window gives it (its width at "
                   "least "
                   "stays as it was made); a difference of this backend today";
        return "";
    }

    bool run_until(const std::function<bool()>& done, unsigned timeout_ms) override {
        return run_message_loop_until(done, timeout_ms);
    }
    void stall(unsigned ms) override {
        const std::uint32_t start = tick_count();
        while (tick_count() - start < ms) {}
    }

    void wait_shown(WindowHandle window) override {
        run_until([&] { return gtk::x11_window_id(window) != 0 && presented_frames(window) > 0; }, 3000);
    }
    void activate(WindowHandle window, WindowHandle focus) override {
        xdotool("windowactivate --sync " + std::to_string(gtk::x11_window_id(window)));
        run_until([&] { return get_focus() == focus; }, 2000);
    }
    void resize_by_user(WindowHandle window, Size client) override {
        xdotool("windowsize --sync " + std::to_string(gtk::x11_window_id(window)) + " " + std::to_string(client.w) +
                " " + std::to_string(client.h));
    }
    // The close box is the rightmost button of openbox's title bar.
    void press_close_box(WindowHandle window) override {
        const Bounds frame = get_window_rect(window);
        const Point origin = client_to_screen(window, {0, 0});
        const int x = frame.right - 12, y = frame.top + (origin.y - frame.top) / 2;
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    void key(int vk, wchar_t character) override { xdotool("key " + key_name(vk, character)); }
    void type(std::wstring_view text) override { xdotool("type --delay 30 '" + utf8(text) + "'"); }
    void press(WindowHandle window, Point client) override { xdotool(at(window, client) + " mousedown 1"); }
    void drag(WindowHandle window, Point client) override {
        xdotool("sleep 0.05 " + at(window, client) + " sleep 0.05");
    }
    void release(WindowHandle window, Point client) override { xdotool(at(window, client) + " mouseup 1"); }
    void move_pointer(WindowHandle window, Point client) override { xdotool(at(window, client)); }

    // The answer comes from outside while the question's own loop runs: once the dialog is
    // visible and active, its key is pressed, again every 0.2 s while the dialog is still there (it
    // may take a moment to take the keyboard). A key chained to xdotool's search would go to the
    // window as a synthetic event, which GTK ignores, so the key is pressed on its own. Meanwhile
    // a timer of the owner looks at the dialog (timers go on during the question's loop).
    void answer_question(WindowHandle owner, std::wstring_view caption, bool yes) override {
        seen = {};
        char directory[] = "/tmp/winlet-question.XXXXXX";
        if (!mkdtemp(directory)) return;
        answered = std::string(directory) + "/answered";
        const std::string name(caption.begin(), caption.end());
        question = "--onlyvisible --name '^" + name + "$'";
        const std::string script = "(timeout 10 xdotool search --sync " + question + " windowactivate --sync; " +
                                   "for i in $(seq 25); do sleep 0.2; xdotool search " + question +
                                   " >/dev/null || break; xdotool key " + (yes ? "alt+y" : "alt+n") + "; done; touch " +
                                   answered + ") >/dev/null 2>&1 &";
        // The shell puts the answering script in the background and ends at once; it fails only
        // when it cannot start, and then nothing would answer.
        if (std::system(script.c_str()) != 0) return;
        const std::wstring looked_for(caption);
        const unsigned long owner_id = gtk::x11_window_id(owner);
        watcher = [this, looked_for, owner_id] {
            if (seen.shown) return;
            const std::optional<gtk::MessageBoxView> view = gtk::message_box_view(looked_for);
            if (!view) return;
            seen.shown = true;
            seen.text = view->text;
            const std::string id = run_command("xdotool search " + question + " | head -n 1").output;
            seen.owned_by_owner =
                window_property(std::strtoul(id.c_str(), nullptr, 10), "WM_TRANSIENT_FOR") == owner_id;
        };
        register_class({L"ContractGtkWatcher", [](WindowHandle w, Msg m, WParam wp, LParam lp) -> LResult {
                            if (m == Msg::timer) {
                                if (auto* look = static_cast<std::function<void()>*>(get_user_data(w))) (*look)();
                                return 0;
                            }
                            return default_window_proc(w, m, wp, lp);
                        }});
        CreateInfo info;
        info.class_name = L"ContractGtkWatcher";
        info.w = info.h = 1;
        watching = create_window(info);
        set_user_data(watching, &watcher);
        set_timer(watching, 1, 100);
    }
    QuestionSeen question_seen() override {
        destroy_window(watching);
        watching = nullptr;
        // No key of this round may be left over for the next question.
        run_until([&] { return access(answered.c_str(), F_OK) == 0; }, 6000);
        std::remove(answered.c_str());
        rmdir(answered.substr(0, answered.rfind('/')).c_str());
        if (seen.shown) {
            // Gone once the call has returned.
            seen.shown = run_until([&] { return run_command("xdotool search " + question).output.empty(); }, 2000);
        }
        return seen;
    }

    std::optional<Size> native_client_size(WindowHandle window) override {
        const std::string info = xwininfo(window);
        if (info.empty()) return std::nullopt;
        return Size{read_number(info, "Width:"), read_number(info, "Height:")};
    }
    std::optional<Point> native_client_origin(WindowHandle window) override {
        const std::string info = xwininfo(window);
        if (info.empty()) return std::nullopt;
        return Point{read_number(info, "Absolute upper-left X:"), read_number(info, "Absolute upper-left Y:")};
    }
    std::optional<bool> native_visible(WindowHandle window) override {
        return xwininfo(window).find("Map State: IsViewable") != std::string::npos;
    }
    std::optional<bool> native_active(WindowHandle window) override {
        return window_property(0, "_NET_ACTIVE_WINDOW") == gtk::x11_window_id(window);
    }
    std::optional<bool> natively_owned_by(WindowHandle owned, WindowHandle owner) override {
        return window_property(gtk::x11_window_id(owned), "WM_TRANSIENT_FOR") == gtk::x11_window_id(owner);
    }
    // An X window id, or for an edit box (which has no X window of its own) its record's address,
    // by which its widget is found.
    std::uintptr_t native_id(WindowHandle window) override {
        if (!is_window(window) || window->kind != WindowKind::edit) return gtk::x11_window_id(window);
        const auto id = reinterpret_cast<std::uintptr_t>(window);
        edit_ids.insert(id);
        return id;
    }
    bool native_exists(std::uintptr_t id) override {
        if (edit_ids.count(id)) return edit_widget(reinterpret_cast<WindowHandle>(id)) != nullptr;
        return id != 0 && run_command("xwininfo -id " + std::to_string(id) + " >/dev/null 2>&1").status == 0;
    }
    std::optional<std::vector<ColorRef>> screen_pixels(WindowHandle window, const std::vector<Point>& client) override {
        std::vector<Point> points;
        for (const Point p : client)
            points.push_back(client_to_screen(window, p));
        std::vector<ColorRef> result;
        for (const gtk_test::ScreenPixel& p : gtk_test::screenshot_pixels(points))
            result.push_back(p.red < 0 ? 0xFFFFFFFFu : rgb(p.red, p.green, p.blue));
        return result;
    }
    std::optional<EditLook> edit_look(WindowHandle edit) override {
        GtkWidget* widget = edit_widget(edit);
        if (!widget) return std::nullopt;
        EditLook look;
        if (GTK_IS_ENTRY(widget)) {
            look.right_aligned = gtk_entry_get_alignment(GTK_ENTRY(widget)) > 0.99f;
            look.read_only = !gtk_editable_get_editable(GTK_EDITABLE(widget));
            return look;
        }
        if (!GTK_IS_TEXT_VIEW(widget)) return std::nullopt;
        GtkTextView* view = GTK_TEXT_VIEW(widget);
        look.multi_line = true;
        look.right_aligned = gtk_text_view_get_justification(view) == GTK_JUSTIFY_RIGHT;
        look.read_only = !gtk_text_view_get_editable(view);
        look.wraps = gtk_text_view_get_wrap_mode(view) != GTK_WRAP_NONE;
        if (GtkWidget* parent = gtk_widget_get_parent(widget); parent && GTK_IS_SCROLLED_WINDOW(parent)) {
            GtkPolicyType horizontal, vertical;
            gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(parent), &horizontal, &vertical);
            look.vertical_scroll_bar = vertical == GTK_POLICY_ALWAYS;
        }
        return look;
    }
    // The first 32 x 32 image of the window's _NET_WM_ICON.
    std::optional<std::vector<std::uint32_t>> window_icon(WindowHandle window) override {
        const CommandResult result = run_command("xprop -id " + std::to_string(gtk::x11_window_id(window)) +
                                                 " -notype -f _NET_WM_ICON 32c '=$0+\\n' _NET_WM_ICON");
        const std::size_t equals = result.output.find('=');
        std::string list = result.output.substr(equals == std::string::npos ? 0 : equals + 1);
        for (char& c : list)
            if (c == ',') c = ' ';
        std::istringstream in(list);
        std::vector<std::uint32_t> values;
        unsigned long value;
        while (in >> value)
            values.push_back(std::uint32_t(value));
        for (std::size_t at = 0; at + 2 <= values.size();) {
            const std::size_t w = values[at], h = values[at + 1];
            if (w == 32 && h == 32 && at + 2 + w * h <= values.size())
                return std::vector<std::uint32_t>(values.begin() + long(at + 2), values.begin() + long(at + 2 + w * h));
            at += 2 + w * h;
        }
        return std::vector<std::uint32_t>{};
    }
    // The arrow is a window without a cursor of its own.
    std::optional<CursorShape> cursor_over(WindowHandle window) override {
        GdkWindow* gdk_window = gdk_window_of(window);
        if (!gdk_window) return std::nullopt;
        return gdk_window_get_cursor(gdk_window) ? CursorShape::busy : CursorShape::arrow;
    }
    Size default_client_size() override {
        const Size screen = native_screen_size();
        return {screen.w * 3 / 4, screen.h * 3 / 4};
    }
    Size native_screen_size() override {
        const std::string info = run_command("xwininfo -root").output;
        return {read_number(info, "Width:"), read_number(info, "Height:")};
    }

private:
    using CommandResult = gtk_test::CommandResult;
    static std::string at(WindowHandle window, Point client) {
        const Point p = client_to_screen(window, client);
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
    static std::string xwininfo(WindowHandle window) {
        const unsigned long id = gtk::x11_window_id(window);
        if (id == 0) return "";
        const CommandResult info = run_command("xwininfo -id " + std::to_string(id));
        return info.status == 0 ? info.output : "";
    }

    QuestionSeen seen;
    std::string question;  // xdotool's search for the question box
    std::string answered;
    std::set<std::uintptr_t> edit_ids;
    std::function<void()> watcher;
    WindowHandle watching = nullptr;
};

std::unique_ptr<ContractTarget> make_gtk_target() { return std::make_unique<GtkTarget>(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Gtk, BackendContract, ::testing::Values(TargetKind{"gtk", &make_gtk_target}), kind_name);

}  // namespace Winlet::platform::contract
