// The headless soak driver: how each action of the stream reaches the windows, and the invariants
// checked after it.

#include "tests/app/headless_soak.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "winlet/platform/core/backend.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/display_system.h"

namespace soak_test {

namespace pf = Winlet::platform;
using Packlead::Soak::Action;
using Packlead::Soak::Key;
using Packlead::Soak::Role;

namespace {

// The stream's pauses are a user's; on the headless clock they pass twenty times faster, because
// every millisecond of the fastest animation is a model step and a repaint of the whole diagram, and
// a million actions at a user's pace would take hours under the sanitizers. A long wait still lasts
// longer than the tooltip delay (350 ms), so tooltips keep coming up.
unsigned headless_ms(int stream_ms) {
    if (stream_ms >= 1000) return 400;
    return static_cast<unsigned>(std::max(stream_ms / 20, 1));
}

// Time that passes after every action: the animation and the tooltip delay move on.
constexpr int after_action_ms = 16;
// The gap between the two clicks of a double click.
constexpr int double_click_gap_ms = 40;
constexpr int shift_key = 16;

struct KeyStroke {
    int vk;
    wchar_t ch;
};

// The virtual-key code and character the desktop backend gives for each key of the stream:
// letters as their upper-case code with the lower-case letter typed, digits as themselves, the
// arrows without a character, Tab, Return, Escape and BackSpace with their control characters.
KeyStroke stroke_of(Key key) {
    const auto letter = [](char c) { return KeyStroke{c - 'a' + 'A', wchar_t(c)}; };
    switch (key) {
        case Key::space:
            return {pf::vk::space, L' '};
        case Key::a:
            return letter('a');
        case Key::b:
            return letter('b');
        case Key::d:
            return letter('d');
        case Key::h:
            return letter('h');
        case Key::j:
            return letter('j');
        case Key::k:
            return letter('k');
        case Key::n:
            return letter('n');
        case Key::r:
            return letter('r');
        case Key::s:
            return letter('s');
        case Key::y:
            return letter('y');
        case Key::letter_q:
            return letter('q');
        case Key::up:
            return {pf::vk::up, 0};
        case Key::down:
            return {pf::vk::down, 0};
        case Key::left:
            return {pf::vk::left, 0};
        case Key::right:
            return {pf::vk::right, 0};
        case Key::tab:
            return {pf::vk::tab, L'\t'};
        case Key::enter:
            return {pf::vk::enter, L'\r'};
        case Key::escape:
            return {pf::vk::escape, 27};
        case Key::backspace:
            return {8, 8};
        case Key::digit0:
            return {'0', L'0'};
        case Key::digit5:
            return {'5', L'5'};
        case Key::digit9:
            return {'9', L'9'};
    }
    return {0, 0};
}

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool live(pf::WindowHandle handle) { return handle != nullptr && pf::is_window(handle); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// ActionLog

void ActionLog::add(const std::string& line) {
    auto& slot = ring[count % kept];
    const std::size_t n = std::min(line.size(), slot.size() - 1);
    std::memcpy(slot.data(), line.data(), n);
    slot[n] = '\0';
    ++count;
}

std::vector<std::string> ActionLog::lines() const {
    std::vector<std::string> result;
    const std::uint64_t first = count > kept ? count - kept : 0;
    for (std::uint64_t i = first; i < count; ++i)
        result.emplace_back(ring[i % kept].data());
    return result;
}

void ActionLog::write_raw(int fd) const {
    const auto put = [fd](const char* text) {
        std::size_t left = std::strlen(text);
        while (left > 0) {
            const ssize_t written = ::write(fd, text, left);
            if (written <= 0) return;
            text += written;
            left -= std::size_t(written);
        }
    };
    // The seed in decimal, without printf.
    char number[16];
    int at = sizeof number - 1;
    number[at] = '\0';
    std::uint32_t value = seed;
    do {
        number[--at] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    put("\nheadless soak stopped: seed ");
    put(number + at);
    put(", the last actions:\n");
    const std::uint64_t first = count > kept ? count - kept : 0;
    for (std::uint64_t i = first; i < count; ++i) {
        put("  ");
        put(ring[i % kept].data());
        put("\n");
    }
}

// ---------------------------------------------------------------------------------------------
// HeadlessSoak

HeadlessSoak::HeadlessSoak(pf::headless::HeadlessBackend& headless, std::uint32_t seed) : backend(headless) {
    dog_model = std::make_unique<Packlead::DogModel>(seed);
    window =
        Winlet::DisplaySystem::open_main_window<Packlead::DogAction::DogActionWindow>(L"Action view", dog_model.get());
    // Every close of the main window during the run is answered No, so that the program goes on.
    backend.set_answer(false);
    if (window && window->handle() != nullptr) {
        backend.activate(window->handle());
        backend.pump();
    }
}

HeadlessSoak::~HeadlessSoak() {
    // The windows stay with the toolkit; the model must not call a window that is gone.
    dog_model->listener = nullptr;
}

std::vector<Winlet::Window*> HeadlessSoak::open_windows() const {
    std::vector<Winlet::Window*> result;
    Packlead::DogAction::DogActionWindow* main = window.get();
    if (main == nullptr || main->handle() == nullptr) return result;
    result.push_back(main);
    for (const anchor_ptr<Winlet::Window>& owned : main->owned_windows)
        if (owned && owned->handle() != nullptr) result.push_back(owned.get());
    return result;
}

Winlet::Window* HeadlessSoak::window_of(const Action& action) const {
    Packlead::DogAction::DogActionWindow* main = window.get();
    if (main == nullptr || main->handle() == nullptr) return nullptr;
    Winlet::Window* target = nullptr;
    switch (action.role) {
        case Role::action_view:
            target = main;
            break;
        case Role::history_view:
            target = main->history_window.get();
            break;
        case Role::dog_info:
            target = main->diagram.info_window.get();
            break;
        case Role::narrative:
            target = main->narrative_window.get();
            break;
        case Role::any_open: {
            // One of the open windows, picked by the action's x.
            const std::vector<Winlet::Window*> open = open_windows();
            const auto pick = static_cast<std::size_t>(std::fabs(action.x) * 1000.0) % open.size();
            target = open[pick];
            break;
        }
    }
    return target != nullptr && target->handle() != nullptr ? target : nullptr;
}

pf::Point HeadlessSoak::point_in(Handle handle, double x, double y) const {
    const pf::Bounds client = pf::get_client_rect(handle);
    return {static_cast<int>(std::floor(x * client.width())), static_cast<int>(std::floor(y * client.height()))};
}

void HeadlessSoak::make_active(Handle handle) {
    if (backend.active_window() != handle) backend.activate(handle);
}

void HeadlessSoak::press_key(const Action& action) {
    const KeyStroke stroke = stroke_of(action.key);
    if (action.shift) backend.key_down(shift_key);
    backend.key(stroke.vk, stroke.ch);
    if (action.shift) backend.key_up(shift_key);
}

void HeadlessSoak::paste(const std::string& text) {
    // A paste puts the whole text over the selection of the focused edit box at once; it passes by
    // the box's own digit filter, so the program's check of the entry has to refuse what is wrong.
    const Handle focus = pf::get_focus();
    const pf::headless::EditState state = backend.edit_state(focus);
    if (focus == nullptr || focus->kind != pf::WindowKind::edit || !state.enabled ||
        (state.style & pf::es_readonly) != 0) {
        ++counted.pastes_without_edit;
        return;
    }
    const auto start = static_cast<std::size_t>(std::min(state.selection_start, state.selection_end));
    const auto end = static_cast<std::size_t>(std::max(state.selection_start, state.selection_end));
    std::wstring content = state.text;
    content.replace(std::min(start, content.size()), end - start, wide(text));
    pf::set_window_text(focus, content);
    const int caret = static_cast<int>(start + text.size());
    pf::set_edit_selection(focus, caret, caret);
}

void HeadlessSoak::pass_time(int stream_ms) {
    backend.advance(headless_ms(stream_ms));
    backend.pump();
}

void HeadlessSoak::apply(const Action& action) {
    Winlet::Window* target = window_of(action);
    if (target == nullptr) {
        ++counted.skipped;
        return;
    }
    ++counted.applied;
    Packlead::Soak::perform(*this, action, target->handle());
    backend.pump();
    pass_time(after_action_ms);
    if (dog_model->current_population > crowd_limit) reset_crowd();
}

void HeadlessSoak::perform_click(const Action& action, Handle handle) {
    backend.click(handle, point_in(handle, action.x, action.y));
}

void HeadlessSoak::perform_double_click(const Action& action, Handle handle) {
    const pf::Point at = point_in(handle, action.x, action.y);
    backend.click(handle, at);
    backend.pump();
    backend.advance(headless_ms(double_click_gap_ms));
    // The first click may have closed the window.
    if (live(handle)) backend.click(handle, at);
}

void HeadlessSoak::perform_drag(const Action& action, Handle handle) {
    const pf::Point from = point_in(handle, action.x, action.y);
    const pf::Point to = point_in(handle, action.x2, action.y2);
    // The moves are given in screen coordinates from the start, so that a window closed or moved by
    // the drag does not change where the pointer goes.
    const pf::Point origin = pf::client_to_screen(handle, {0, 0});
    backend.move_pointer(handle, from);
    backend.press();
    for (int i = 1; i <= action.steps; ++i) {
        backend.advance(headless_ms(action.pause_ms));
        backend.pump();
        const int x = from.x + (to.x - from.x) * i / action.steps;
        const int y = from.y + (to.y - from.y) * i / action.steps;
        backend.move_pointer(pf::Point{origin.x + x, origin.y + y});
    }
    backend.release();
}

void HeadlessSoak::perform_key(const Action& action, Handle handle) {
    make_active(handle);
    press_key(action);
}

void HeadlessSoak::perform_type_text(const Action& action, Handle handle) {
    make_active(handle);
    backend.type(wide(action.text));
}

void HeadlessSoak::perform_paste_text(const Action& action, Handle handle) {
    make_active(handle);
    paste(action.text);
}

void HeadlessSoak::perform_resize(const Action& action, Handle handle) {
    const pf::Bounds frame = pf::get_window_rect(handle);
    backend.user_move(handle, {frame.left, frame.top}, {action.width, action.height});
}

void HeadlessSoak::perform_minimise_restore(const Action& action, Handle handle) {
    backend.minimize(handle);
    pass_time(action.pause_ms);
    if (live(handle)) backend.restore(handle);
}

void HeadlessSoak::perform_close_window(const Action&, Handle handle) {
    // For the main window the question is answered No (set when the run began).
    backend.request_close(handle);
}

void HeadlessSoak::perform_wait(const Action& action, Handle) { pass_time(action.pause_ms); }

void HeadlessSoak::reset_crowd() {
    Packlead::DogAction::DogActionWindow* main = window.get();
    if (main == nullptr) return;
    // A press and a release on the control, as its shortcut key gives them.
    const auto push = [this](Winlet::Control& control) {
        if (!control.is_enabled()) return false;
        control.on_mouse(Winlet::MouseAction::press, control.rect.x + 1, control.rect.y + 1);
        control.on_mouse(Winlet::MouseAction::release, control.rect.x + 1, control.rect.y + 1);
        backend.pump();
        return true;
    };
    auto& bottom = main->bottom_bar;
    Winlet::Button& ok = bottom.ok_cancel.first_button;
    // Reset, unless a reset is already waiting for its number; after a jump from the start Reset
    // waits for a single step first.
    if (!ok.is_enabled() && !push(bottom.reset_button) && push(main->top_bar.step_button)) push(bottom.reset_button);
    const Handle edit = bottom.initial_edit.edit.native != nullptr ? bottom.initial_edit.edit.native->window : nullptr;
    if (!ok.is_enabled() || !live(edit)) {
        ++counted.crowd_resets_refused;
        return;
    }
    pf::set_window_text(edit, std::to_wstring(crowd_reset_to));
    push(ok);
    pass_time(after_action_ms);
    ++(dog_model->current_population == crowd_reset_to ? counted.crowd_resets : counted.crowd_resets_refused);
}

std::string HeadlessSoak::check() const {
    char text[256];
    Packlead::DogAction::DogActionWindow* main = window.get();
    if (main == nullptr || !live(main->handle())) return "the main window is gone though every close was answered No";

    // Every owned window is alive, belongs to the main window and has a live native window.
    std::set<Handle> known{main->handle()};
    for (const anchor_ptr<Winlet::Window>& owned : main->owned_windows) {
        if (!owned) return "an empty entry is left in the main window's owned windows";
        if (!live(owned->handle()))
            return "an owned window without a live native window is left in the main window's list";
        if (owned->owner != main) return "an owned window names another owner";
        known.insert(owned->handle());
    }
    // The references to the owned windows read null or name one of them.
    const auto in_list = [main](const Winlet::Window* w) {
        if (w == nullptr) return true;
        return std::any_of(main->owned_windows.begin(), main->owned_windows.end(),
                           [w](const anchor_ptr<Winlet::Window>& owned) { return owned.get() == w; });
    };
    if (!in_list(main->narrative_window.get())) return "the narrative window reference names a window that is not open";
    if (!in_list(main->history_window.get())) return "the history window reference names a window that is not open";
    if (!in_list(main->diagram.info_window.get()))
        return "the dog information window reference names a window that is not open";

    // Every native window the backend has belongs to one of these windows, is one of their edit
    // boxes, or is the tooltip.
    const Winlet::DisplaySystem& display = Winlet::DisplaySystem::instance();
    const Handle tooltip = display.tooltip_popup.native ? display.tooltip_popup.native->window : nullptr;
    for (Handle native : backend.all_windows()) {
        const Handle top = native->kind == pf::WindowKind::edit ? native->parent : native;
        if (native == tooltip || known.count(top) != 0) continue;
        std::snprintf(text, sizeof text, "a native window of kind %d belongs to no open window",
                      static_cast<int>(native->kind));
        return text;
    }
    if (Winlet::Window* hover = display.tooltip_popup.hover_window;
        hover != nullptr && known.count(hover->handle()) == 0)
        return "the tooltip's window is not open";
    if (tooltip != nullptr &&
        (display.tooltip_popup.owner == nullptr || known.count(display.tooltip_popup.owner->handle()) == 0))
        return "the tooltip is shown for a window that is not open";
    if (const Handle focus = pf::get_focus(); focus != nullptr && !live(focus))
        return "the keyboard focus is on a dead window";

    // The model: its population is its number of dogs, within the extremes, and the history's last
    // record ends at the last applied outcome with that population.
    const Packlead::DogModel& m = *dog_model;
    if (m.current_population != static_cast<std::int32_t>(m.dogs.size())) {
        std::snprintf(text, sizeof text, "population %d but %zu dogs", m.current_population, m.dogs.size());
        return text;
    }
    if (m.min_population > m.current_population || m.current_population > m.max_population) {
        std::snprintf(text, sizeof text, "population %d outside its minimum %d and maximum %d", m.current_population,
                      m.min_population, m.max_population);
        return text;
    }
    if (!m.history.records.empty()) {
        const Packlead::HistoryRecord& last = m.history.records.back();
        if (last.population != m.current_population ||
            std::int64_t(last.first_step) + last.span - 1 != m.history.applied_count) {
            std::snprintf(text, sizeof text,
                          "the history's last record (%d dogs from %d for %d) does not end at %d with %d",
                          last.population, last.first_step, last.span, m.history.applied_count, m.current_population);
            return text;
        }
    } else if (m.history.applied_count != 0) {
        return "applied outcomes but no history";
    }
    if (m.encounter_count < m.history.applied_count) return "more applied outcomes than encounters";
    if (main->diagram.delay_ms < 1 || main->diagram.delay_ms > 12000) {
        std::snprintf(text, sizeof text, "animation delay %d ms", main->diagram.delay_ms);
        return text;
    }

    // The history view's right edge lies within the history once it has been painted, or at the
    // view's own width: a fling clamps it there when the history is shorter than the view, and the
    // next paint brings it back to the history's end. A view left without width by a window too
    // small for it keeps its edge until it is painted in a real area again.
    if (const auto* history = main->history_window.get();
        history != nullptr && !pf::is_iconic(history->handle()) && history->scrolling_view.right_edge != 0) {
        const std::int32_t edge = history->scrolling_view.right_edge;
        const std::int32_t width = history->scrolling_view.rect.w;
        if (width > 0 && (edge < 0 || edge > std::max(m.history.applied_count, width))) {
            std::snprintf(text, sizeof text, "the history view's right edge %d lies outside the history of %d", edge,
                          m.history.applied_count);
            return text;
        }
        if (history->history != &m.history) return "the history window shows another history";
    }
    return std::string();
}

std::string HeadlessSoak::close_for_good() {
    Packlead::DogAction::DogActionWindow* main = window.get();
    if (main == nullptr || main->handle() == nullptr) return "the main window was already gone";
    backend.set_answer(true);
    backend.request_close(main->handle());
    backend.pump();
    if (main->handle() != nullptr) return "the main window is still open after Yes";
    const std::vector<Handle> left = backend.all_windows();
    if (!left.empty()) {
        char text[128];
        std::snprintf(text, sizeof text, "%zu native windows left after the main window closed", left.size());
        return text;
    }
    return std::string();
}

}  // namespace soak_test
