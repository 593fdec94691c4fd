// The backend contract on the headless backend: the user and the window manager are its entry
// points (HeadlessBackend::key, press, user_move, request_close, ...), time is its clock, and the
// "native side" is its own plain state (the stand-in frame of headless.h, the stacking order, the
// edit-box stand-ins). It has no screen, no window manager that knows owners and no place that
// shows an icon; those cases are skipped.

#include <algorithm>

#include "tests/winlet/platform/contract/contract_target.h"
#include "winlet/platform/backends/headless/headless.h"

namespace Winlet::platform::contract {
namespace {

class HeadlessTarget final : public ContractTarget {
public:
    std::string install() override {
        backend = &headless::install();
        return "";
    }
    std::string lacks(Feature feature) const override {
        switch (feature) {
            case Feature::screen:
                return "headless has no screen: nothing it presents is shown";
            case Feature::window_manager:
                return "headless has no window manager that keeps owned windows above their owner";
            case Feature::icon:
                return "headless shows no window icon anywhere";
            case Feature::resizing_fixed_frames:
            case Feature::focus_through_disabling:
                return "";
        }
        return "";
    }

    // The clock moves a millisecond at a time, firing the timers; the posted paints are dispatched
    // as the message loop would.
    bool run_until(const std::function<bool()>& done, unsigned timeout_ms) override {
        for (unsigned waited = 0;; ++waited) {
            backend->pump();
            if (done()) return true;
            if (waited >= timeout_ms) return false;
            backend->advance(1);
        }
    }
    void stall(unsigned ms) override { backend->spend(ms); }

    void wait_shown(WindowHandle) override { backend->pump(); }
    void activate(WindowHandle window, WindowHandle) override {
        backend->activate(window);
        backend->pump();
    }
    void resize_by_user(WindowHandle window, Size client) override {
        const Bounds frame = get_window_rect(window);
        backend->user_move(window, {frame.left, frame.top}, client);
    }
    void press_close_box(WindowHandle window) override { backend->request_close(window); }

    void key(int vk, wchar_t character) override { backend->key(vk, character); }
    void type(std::wstring_view text) override { backend->type(text); }
    void press(WindowHandle window, Point client) override {
        backend->move_pointer(client_to_screen(window, client));
        backend->press();
    }
    void drag(WindowHandle window, Point client) override { backend->move_pointer(client_to_screen(window, client)); }
    void release(WindowHandle window, Point client) override {
        backend->move_pointer(client_to_screen(window, client));
        backend->release();
    }
    void move_pointer(WindowHandle window, Point client) override {
        backend->move_pointer(client_to_screen(window, client));
    }

    void answer_question(WindowHandle owner, std::wstring_view, bool yes) override {
        backend->set_answer(yes);
        asked_for = owner;
        asked_before = backend->questions().size();
    }
    QuestionSeen question_seen() override {
        QuestionSeen seen;
        if (backend->questions().size() != asked_before + 1) return seen;
        const headless::Question& question = backend->questions().back();
        seen.shown = true;
        seen.owned_by_owner = question.owner == asked_for;
        seen.text = question.text;
        return seen;
    }

    // The stand-in frame: a caption above the client area and a border on the other sides.
    std::optional<Size> native_client_size(WindowHandle window) override {
        const Image* surface = backend->surface(window);
        if (!surface) return std::nullopt;
        return Size{surface->width(), surface->height()};
    }
    std::optional<Point> native_client_origin(WindowHandle window) override {
        if (!is_window(window)) return std::nullopt;
        const Bounds frame = get_window_rect(window);
        if (window->kind == WindowKind::popup) return Point{frame.left, frame.top};
        return Point{frame.left + headless::frame_border, frame.top + headless::frame_caption};
    }
    std::optional<bool> native_visible(WindowHandle window) override {
        const std::vector<WindowHandle> stack = backend->stacking();
        return std::find(stack.begin(), stack.end(), window) != stack.end();
    }
    std::optional<bool> native_active(WindowHandle window) override { return backend->active_window() == window; }
    std::optional<bool> natively_owned_by(WindowHandle, WindowHandle) override { return std::nullopt; }
    std::uintptr_t native_id(WindowHandle window) override { return reinterpret_cast<std::uintptr_t>(window); }
    bool native_exists(std::uintptr_t id) override {
        const std::vector<WindowHandle> all = backend->all_windows();
        return std::find(all.begin(), all.end(), reinterpret_cast<WindowHandle>(id)) != all.end();
    }
    std::optional<std::vector<ColorRef>> screen_pixels(WindowHandle, const std::vector<Point>&) override {
        return std::nullopt;
    }
    // The stand-in keeps the style it was made with and enforces it when typing.
    std::optional<EditLook> edit_look(WindowHandle edit) override {
        const headless::EditState state = backend->edit_state(edit);
        const bool multi_line = (state.style & es_multiline) != 0;
        return EditLook{(state.style & es_right) != 0, multi_line, (state.style & es_readonly) != 0,
                        (state.style & ws_vscroll) != 0, multi_line};
    }
    std::optional<std::vector<std::uint32_t>> window_icon(WindowHandle) override { return std::nullopt; }
    // One pointer over every window: the last shape set.
    std::optional<CursorShape> cursor_over(WindowHandle) override {
        if (backend->cursor_shapes.empty()) return CursorShape::arrow;
        return backend->cursor_shapes.back();
    }
    Size default_client_size() override { return {640, 480}; }
    Size native_screen_size() override { return {1920, 1080}; }

private:
    headless::HeadlessBackend* backend = nullptr;
    std::size_t asked_before = 0;
    WindowHandle asked_for = nullptr;
};

std::unique_ptr<ContractTarget> make_headless_target() { return std::make_unique<HeadlessTarget>(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Headless, BackendContract, ::testing::Values(TargetKind{"headless", &make_headless_target}),
                         kind_name);

}  // namespace Winlet::platform::contract
