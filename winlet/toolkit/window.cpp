// Window: construction and destruction, opening main and owned windows, and painting.

#include "winlet/toolkit/window.h"

#include "winlet/drawing/icon.h"
#include "winlet/drawing/os_state.h"
#include "winlet/toolkit/display_system.h"

namespace Winlet {

namespace {

using _internal::OsState;

// The one window class of the toolkit, registered before the first main window opens. The class
// icon is the application icon when one is set.
void register_window_class() {
    OsState& os = OsState::instance();
    platform::ClassInfo info;
    info.name = os.class_name;
    info.procedure = &Window::window_procedure;
    const Icon* icon = DisplaySystem::instance().app_icon;
    info.icon = icon != nullptr && icon->parms ? icon->parms->icon : nullptr;
    platform::register_class(info);
    os.class_registered = true;
}

platform::CreateInfo create_info(const Window& window, platform::WindowHandle parent) {
    platform::CreateInfo info;
    info.class_name = OsState::instance().class_name;
    info.title = window.title;
    info.style = window.style;
    info.x = window.rect.x;
    info.y = window.rect.y;
    info.w = window.rect.w;
    info.h = window.rect.h;
    info.parent = parent;
    return info;
}

}  // namespace

Window::DeletionWatch* Window::DeletionWatch::innermost = nullptr;

Window::DeletionWatch::DeletionWatch(const Window* window) : window(window), outer(innermost) { innermost = this; }

Window::DeletionWatch::~DeletionWatch() { innermost = outer; }

bool Window::DeletionWatch::innermost_deleted() { return innermost != nullptr && innermost->window_deleted; }

Window::Window()
    : shortcut_list(&shortcuts), native(std::make_unique<_internal::win_window_parms>()), tooltip_timer(this) {
    // Let the system choose position and size unless the application sets them before opening.
    rect.set(platform::cw_usedefault, 0, platform::cw_usedefault, 0);
}

Window::~Window() {
    for (DeletionWatch* watch = DeletionWatch::innermost; watch != nullptr; watch = watch->outer) {
        if (watch->window == this) watch->window_deleted = true;
    }
    DisplaySystem::instance().tooltip_popup.dismiss_for(this);
    if (platform::WindowHandle window = handle()) platform::destroy_window(window);
    shortcuts.clear();
    native.reset();
    title.clear();
    delete_owned_windows();
}

void Window::delete_owned_windows() {
    // By index: a window being deleted may make its owner open another one.
    for (std::size_t i = 0; i < owned_windows.size(); ++i) {
        anchor_ptr<Window> emptied = std::move(owned_windows[i]);
    }
    owned_windows.clear();
}

tetherref<Window> Window::watch() const {
    const std::vector<anchor_ptr<Window>>& holders =
        owner ? owner->owned_windows : DisplaySystem::instance().top_windows;
    for (const anchor_ptr<Window>& holder : holders)
        if (holder.get() == this) return tetherref<Window>(holder);
    return {};
}

bool Window::open_main(std::wstring_view new_title) {
    DisplaySystem& display = DisplaySystem::instance();
    OsState& os = OsState::instance();
    if (!os.class_registered) register_window_class();
    title = display.app_name + L" : " + std::wstring(new_title);
    window_flags &= ~parented;
    platform::WindowHandle window = platform::create_window(create_info(*this, nullptr));
    if (window == nullptr) return false;
    native->window = window;
    platform::set_user_data(window, this);
    ++os.window_count;
    // Validate once: the window is painted by the update below, after it has been shown.
    platform::PaintInfo paint;
    platform::begin_paint(window, paint);
    platform::end_paint(window, paint);
    inherited_scheme = &display.default_scheme;
    platform::show_window(window, platform::ShowCommand::show);
    platform::update_window(window);
    return true;
}

bool Window::open_owned(Window* new_owner, std::wstring_view new_title) {
    DisplaySystem& display = DisplaySystem::instance();
    OsState& os = OsState::instance();
    owner = new_owner;
    if ((style & 1u) != 0) {
        window_flags |= parented;
        style &= ~1u;
    } else {
        window_flags &= ~parented;
    }
    title = display.app_name + L" : " + std::wstring(new_title);
    platform::WindowHandle parent = (window_flags & parented) != 0 && owner != nullptr ? owner->handle() : nullptr;
    platform::WindowHandle window = platform::create_window(create_info(*this, parent));
    if (window == nullptr) return false;
    native->window = window;
    platform::set_user_data(window, this);
    ++os.window_count;
    {
        // The window's own handling of opened may close it again, which deletes it; then nothing
        // here may touch it any more.
        const DeletionWatch watch(this);
        on_notify(notify::opened, 0, 0, 0);
        if (watch.deleted()) return false;
    }
    inherited_scheme = &display.default_scheme;
    platform::show_window(window, platform::ShowCommand::show);
    platform::update_window(window);
    return true;
}

void Window::paint_window(Canvas& canvas, const Rect& area) {
    platform::DcHandle dc = canvas.dc();
    if (platform::is_iconic(handle())) {
        // A minimised window shows red; its flags stay, so it is painted in full once restored.
        const platform::ColorRef red = platform::rgb(255, 0, 0);
        platform::PenHandle pen = platform::create_pen(platform::PenStyle::solid, 1, red);
        platform::BrushHandle brush = platform::create_solid_brush(red);
        platform::PenHandle previous_pen = platform::select_object(dc, pen);
        platform::BrushHandle previous_brush = platform::select_object(dc, brush);
        const platform::Bounds corners = area.corners();
        platform::rectangle(dc, corners.left, corners.top, corners.right, corners.bottom);
        platform::select_object(dc, previous_brush);
        platform::select_object(dc, previous_pen);
        platform::delete_object(brush);
        platform::delete_object(pen);
        return;
    }
    if (area.differs(rect)) {
        rect = area;
        canvas.full = true;
    }
    if (canvas.full) flags |= dirty;
    // A window that paints itself paints over all of its controls, so it paints them all again,
    // as for a paint message, and they link themselves into its emptied list in paint order.
    if (has_flag(dirty)) {
        canvas.full = true;
        first_child = nullptr;
        last_child = nullptr;
    }
    canvas.area = area;
    if (has_flag(dirty))
        paint(canvas, area);
    else if (has_flag(subtree_dirty))
        paint_children(canvas);
    // The first paint focuses the first eligible control, without focus_gained.
    if (focused_control == nullptr) {
        focused_control = first_focusable(this);
        if (focused_control != nullptr) focused_control->draw_focus_frame(canvas);
    }
    flags &= ~(subtree_dirty | dirty);
}

void Window::repaint_now() {
    platform::WindowHandle window = handle();
    // Without a native window there is nothing to draw on (a null window would mean the screen).
    if (window == nullptr) return;
    if (rect.w <= 0) {
        // Never painted (the width is 0, or still the cw_usedefault the window was created with):
        // leave it to the first paint message.
        const platform::Bounds none{0, 0, 0, rect.h};
        platform::invalidate_rect(window, &none, false);
        return;
    }
    Canvas canvas;
    canvas.parms = std::make_unique<_internal::win_canvas_parms>();
    canvas.parms->dc = platform::get_dc(window);
    canvas.full = false;
    platform::DcHandle dc = canvas.parms->dc;
    platform::set_bk_mode(dc, platform::BackgroundMode::transparent);
    auto selected = std::make_unique<_internal::win_window_canvas_xtra_parms>();
    selected->previous_brush = platform::select_object(dc, platform::stock_hollow_brush());
    selected->previous_font = platform::select_object(dc, _internal::toolkit_font());
    paint_window(canvas, Rect{0, 0, rect.w, rect.h});
    platform::select_object(dc, selected->previous_font);
    platform::select_object(dc, selected->previous_brush);
    platform::release_dc(window, dc);
}

}  // namespace Winlet
