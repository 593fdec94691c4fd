// DogActionWindow: construction, layout, the commands of the two bars, the reaction to every model
// step and the followed dog's status.

#include "dog_action/dog_action_window.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "model/dog.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/memory.h"

namespace Packlead::DogAction {

namespace pf = Winlet::platform;
using Winlet::Button;
using Winlet::Rect;

namespace {

constexpr std::int32_t info_pane_width = 160;
constexpr std::int32_t jump_length = 500000;
constexpr std::int32_t largest_population = 1000000;

const wchar_t* const close_question =
    L"Closing the application will destroy the information you have generated. Proceed?";
const wchar_t* const population_refused = L"The initial population must be a whole number from 0 to 1000000.";

void latch(Button& button, bool on) {
    button.state = on ? Button::latched : Button::released;
    button.invalidate(true);
}

// The edit box gets the control's enabled state too: a disabled edit box takes no typing. An edit
// box disabled while it has the keyboard focus hands the keyboard back to its window, so that the
// window's keys keep working.
void enable_edit(Winlet::EditField& edit, bool enable) {
    edit.set_enabled(enable);
    const pf::WindowHandle box = edit.native->window;
    if (box == nullptr) return;
    pf::enable_window(box, enable);
    if (!enable && pf::get_focus() == box) {
        if (Winlet::Window* window = edit.root()) pf::set_focus(window->handle());
    }
}

// A rectangle of the layout, with sizes that cannot go below 0 in a window too small for its fixed
// parts.
Rect cell(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return Rect{x, y, std::max(w, 0), std::max(h, 0)};
}

// The initial population typed into the edit: digits only, at most largest_population.
std::optional<std::int32_t> parse_population(std::wstring_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (wchar_t ch : text) {
        if (ch < L'0' || ch > L'9') return std::nullopt;
        value = value * 10 + (ch - L'0');
        if (value > largest_population) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::wstring decimal(std::int32_t value) { return std::to_wstring(value); }

// A text that did not change is not repainted: most encounters change only the mean and the count.
void show(Winlet::StaticText& control, std::wstring_view text) {
    if (control.text != text) control.set_text(text);
}

}  // namespace

const Winlet::ColourScheme DogActionWindow::window_scheme{{0, 0, 0},       {180, 180, 180}, {255, 255, 255},
                                                          {220, 230, 255}, {220, 240, 255}, {220, 220, 255}};
const Winlet::ColourScheme DogActionWindow::narrative_scheme{{0, 0, 0},       {180, 180, 180}, {255, 255, 255},
                                                             {240, 240, 205}, {240, 255, 205}, {220, 220, 255}};

DogActionWindow::DogActionWindow(DogModel* dog_model) : model(dog_model), diagram(dog_model) {
    model->listener = this;

    GuiBits::BottomBar::AnnotatedEdit& initial = bottom_bar.initial_edit;
    initial.edit.set_text(decimal(model->initial_population));
    enable_edit(initial.edit, false);

    latch(bottom_bar.keys_button, true);

    narrative_button.configure(L"Narrative", L"View the Packlead narrative", false);
    GuiBits::TopBar& top = top_bar;
    GuiBits::BottomBar& bottom = bottom_bar;
    shortcuts.push_back(make_shortcut(&top.stop_button, L"spacebar"));
    shortcuts.push_back(make_shortcut(&top.step_button, L"S key"));
    shortcuts.push_back(make_shortcut(&top.run_button, L"spacebar"));
    shortcuts.push_back(make_shortcut(&top.speed_buttons.first_button, L"left arrow key"));
    shortcuts.push_back(make_shortcut(&top.speed_buttons.second_button, L"right arrow key"));
    shortcuts.push_back(make_shortcut(&top.boss_changes_button, L"B key"));
    shortcuts.push_back(make_shortcut(&top.births_deaths_button, L"D key"));
    shortcuts.push_back(make_shortcut(&top.jump_button, L"J key"));
    shortcuts.push_back(make_shortcut(&bottom.reset_button, L"R key"));
    shortcuts.push_back(make_shortcut(&bottom.keys_button, L"K key"));
    shortcuts.push_back(make_shortcut(&bottom.history_button, L"H key"));
    shortcuts.push_back(make_shortcut(&narrative_button, L"N key"));

    set_colours(window_scheme);
    narrative_button.set_colours(narrative_scheme);

    choose_default_size();
}

void DogActionWindow::choose_default_size() {
    // The system places the window. Its size is three quarters of the screen, as the system would
    // choose, but at least as wide as the bars' cells, so that every button shows at the start
    // (never wider than the screen).
    pf::DcHandle screen_dc = pf::get_dc(nullptr);
    const pf::FontHandle previous_font = pf::select_object(screen_dc, Winlet::_internal::toolkit_font());
    const std::int32_t cell_width = pf::text_extent(screen_dc, Winlet::samples::cell).w;
    pf::select_object(screen_dc, previous_font);
    pf::release_dc(nullptr, screen_dc);
    const std::int32_t cells = static_cast<std::int32_t>(std::max(top_bar.items.size(), bottom_bar.items.size()));
    const std::int32_t screen_width = pf::screen_width();
    const std::int32_t screen_height = pf::screen_height();
    rect.w = std::min(std::max(screen_width * 3 / 4, cells * cell_width + 8), screen_width - 16);
    rect.h = screen_height * 3 / 4;
}

DogActionWindow::~DogActionWindow() {
    // The windows themselves belong to the toolkit's window lists; only the references go here.
    narrative_window.reset();
    diagram.info_window.reset();
    history_window.reset();
}

void DogActionWindow::paint(Winlet::Canvas& canvas, const Rect& area) {
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t w = area.w;
    const std::int32_t h = area.h;
    const std::int32_t bar = Winlet::bar_height(canvas);

    top_bar.paint_child(canvas, cell(x, y, w, bar), this);
    bottom_bar.paint_child(canvas, cell(x, y + h - bar, w, bar), this);
    if (show_keys) {
        rightInfoPane.rect = cell(x + w - info_pane_width, y + bar, info_pane_width, h - 2 * bar);
        rightInfoPane.paint(canvas, rightInfoPane.rect);
        topInfoPane.rect = cell(x, y + bar, w - info_pane_width, 2 * bar);
        topInfoPane.paint(canvas, topInfoPane.rect);
        bottomInfoPane.rect = cell(x, y + h - 3 * bar, w - info_pane_width, 2 * bar);
        bottomInfoPane.paint(canvas, bottomInfoPane.rect);
        // 12 px in from the right pane's left edge, in the row of the bottom pane.
        narrative_button.paint_child(canvas, cell(x + w - 148, y + h - 3 * bar + (2 * bar / 4) + 2, 96, bar - 4), this);
        diagram.paint_child(canvas, cell(x, y + 3 * bar, w - info_pane_width, h - 6 * bar), this);
    } else {
        // The button takes no room and cannot be hit.
        narrative_button.paint_child(canvas, Rect{0, 0, 0, 0}, this);
        diagram.paint_child(canvas, cell(x, y + bar, w, h - 2 * bar), this);
    }
}

bool DogActionWindow::on_command(Winlet::CommandEvent* event) {
    Winlet::Control* source = event->source;
    GuiBits::TopBar& top = top_bar;
    GuiBits::BottomBar& bottom = bottom_bar;
    if (source == &top.stop_button) {
        stop_animation();
    } else if (source == &top.step_button) {
        diagram.advance();
        bottom.reset_button.set_enabled(true);
    } else if (source == &top.run_button) {
        start_animation();
    } else if (source == &top.speed_buttons.first_button) {
        change_speed(true);
    } else if (source == &top.speed_buttons.second_button) {
        change_speed(false);
    } else if (source == &top.boss_changes_button) {
        diagram.boss_changes_only = !diagram.boss_changes_only;
        latch(top.boss_changes_button, diagram.boss_changes_only);
    } else if (source == &top.births_deaths_button) {
        toggle_births_deaths();
    } else if (source == &top.jump_button) {
        // With many dogs the jump takes seconds, in which no message is handled: it runs with the
        // busy pointer, at once on the desktops, in a web page once the page shows that pointer.
        pf::run_busy([this, self = watch()] {
            // Not for a window that has closed meanwhile.
            if (!self.get() || handle() == nullptr) return;
            diagram.skip_count = jump_length;
            diagram.advance();
            history_refresh(false);
        });
    } else if (source == &bottom.reset_button) {
        begin_reset();
    } else if (source == &bottom.ok_cancel.first_button) {
        confirm_reset();
    } else if (source == &bottom.ok_cancel.second_button) {
        cancel_reset();
    } else if (source == &bottom.keys_button) {
        toggle_keys();
    } else if (source == &bottom.history_button) {
        open_history();
    } else if (source == &narrative_button) {
        open_narrative();
    } else {
        return false;
    }
    return true;
}

void DogActionWindow::stop_animation() {
    GuiBits::TopBar& top = top_bar;
    diagram.timer.stop();
    bottom_bar.reset_button.set_enabled(true);
    top.stop_button.set_enabled(false);
    latch(top.stop_button, true);
    top.run_button.set_enabled(true);
    latch(top.run_button, false);
    top.step_button.set_enabled(true);
    set_focus(&top.step_button);
    history_refresh(true);
}

void DogActionWindow::start_animation() {
    GuiBits::TopBar& top = top_bar;
    diagram.timer.start(static_cast<std::uint32_t>(diagram.delay_ms));
    top.stop_button.set_enabled(true);
    latch(top.stop_button, false);
    top.step_button.set_enabled(false);
    latch(top.run_button, true);
    top.run_button.set_enabled(false);
    // Running abandons a pending reset.
    cancel_reset();
    bottom_bar.reset_button.set_enabled(false);
    set_focus(&top.stop_button);
}

void DogActionWindow::change_speed(bool slower) {
    std::int32_t& delay = diagram.delay_ms;
    if (slower && delay < 6000)
        delay *= 2;
    else if (!slower && delay > 2)
        delay /= 2;
    if (diagram.timer.running) diagram.timer.start(static_cast<std::uint32_t>(delay));
    top_bar.delay_text.set_text(decimal(delay) + L" ms");
}

void DogActionWindow::toggle_births_deaths() {
    GuiBits::TopBar& top = top_bar;
    if (!diagram.births_deaths_only) {
        latch(top.births_deaths_button, true);
        diagram.births_deaths_only = true;
        latch(top.boss_changes_button, true);
        top.boss_changes_button.set_enabled(false);
    } else {
        latch(top.births_deaths_button, false);
        diagram.births_deaths_only = false;
        top.boss_changes_button.set_enabled(true);
        if (!diagram.boss_changes_only) latch(top.boss_changes_button, false);
    }
}

void DogActionWindow::begin_reset() {
    GuiBits::BottomBar& bottom = bottom_bar;
    latch(bottom.reset_button, true);
    bottom.ok_cancel.first_button.set_enabled(true);
    bottom.ok_cancel.second_button.set_enabled(true);
    enable_edit(bottom.initial_edit.edit, true);
    bottom.reset_button.set_enabled(false);
    // Typing replaces the number, whichever control had the focus (the R key leaves it elsewhere).
    set_focus(&bottom.initial_edit.edit);
    if (pf::WindowHandle edit = bottom.initial_edit.edit.native->window) pf::set_edit_selection(edit, 0, 8);
}

void DogActionWindow::refuse_initial_population() {
    // The reset stays pending: once the notice is closed, the edit keeps its text, selected, so that
    // typing replaces it. (In a web page the notice closes after this returns, perhaps after the
    // window has gone.)
    pf::message_box_ok(handle(), population_refused, title, [self = watch()] {
        auto* window = static_cast<DogActionWindow*>(self.get());
        if (!window) return;
        Winlet::EditField& edit = window->bottom_bar.initial_edit.edit;
        window->set_focus(&edit);
        if (edit.native->window != nullptr) pf::set_edit_selection(edit.native->window, 0, -1);
    });
}

bool DogActionWindow::close_on_yes() {
    // Anything but yes keeps the window open. The desktops answer before the question returns, and
    // the close goes on as usual; a web page answers later, and then a yes destroys the window, as
    // the close would have, if it is still there.
    struct Answer {
        bool returned = false;  // the question call has returned
        bool yes = false;
    };
    auto answer = std::make_shared<Answer>();
    pf::message_box_yes_no(handle(), close_question, title, [answer, self = watch()](bool yes) {
        if (!answer->returned) {
            answer->yes = yes;
            return;
        }
        if (Winlet::Window* window = self.get(); yes && window) pf::destroy_window(window->handle());
    });
    answer->returned = true;
    return answer->yes;
}

void DogActionWindow::confirm_reset() {
    GuiBits::TopBar& top = top_bar;
    GuiBits::BottomBar& bottom = bottom_bar;
    Winlet::EditField& edit = bottom.initial_edit.edit;
    const std::wstring typed = edit.native->window != nullptr ? pf::get_window_text(edit.native->window) : edit.text;
    const std::optional<std::int32_t> population = parse_population(typed);
    if (!population) {
        refuse_initial_population();
        return;
    }

    top.stop_button.set_enabled(true);
    top.step_button.set_enabled(true);
    top.run_button.set_enabled(true);
    top.jump_button.set_enabled(true);
    bottom.reset_button.set_enabled(true);
    bottom.history_button.set_enabled(true);
    bottom.ok_cancel.first_button.set_enabled(false);
    bottom.ok_cancel.second_button.set_enabled(false);
    enable_edit(edit, false);
    latch(bottom.reset_button, false);
    diagram.skip_count = 0;

    model->initial_population = *population;
    model->reset();
    // The old dogs were many small blocks: the allocator may keep their pages for reuse unless asked,
    // so a reset from a million dogs to a few would go on holding the million's memory.
    pf::return_freed_memory();
    // The old dogs are gone: a dog information window must not go on showing one of them.
    if (model->followed_dog.get() == nullptr) relay_followed_status(std::wstring());
    edit.set_text(decimal(model->initial_population));
    update_status_texts();
    diagram.invalidate(true);
    history_restart();
}

void DogActionWindow::cancel_reset() {
    GuiBits::BottomBar& bottom = bottom_bar;
    bottom.initial_edit.edit.set_text(decimal(model->initial_population));
    bottom.reset_button.set_enabled(true);
    bottom.history_button.set_enabled(true);
    bottom.ok_cancel.first_button.set_enabled(false);
    bottom.ok_cancel.second_button.set_enabled(false);
    enable_edit(bottom.initial_edit.edit, false);
    latch(bottom.reset_button, false);
}

void DogActionWindow::toggle_keys() {
    show_keys = !show_keys;
    latch(bottom_bar.keys_button, show_keys);
    // The layout changes at the next paint.
    invalidate(true);
    diagram.invalidate(true);
    if (show_keys) narrative_button.invalidate(true);
}

void DogActionWindow::open_narrative() {
    if (NarrativeWin* open = narrative_window.get()) {
        pf::bring_window_to_top(open->handle());
        pf::show_window(open->handle(), pf::ShowCommand::show_normal);
        return;
    }
    // The new window covers the right half of this one and never passes the screen's right edge.
    const pf::Bounds frame = pf::get_window_rect(handle());
    const std::int32_t width = frame.width();
    const std::int32_t screen = pf::screen_width();
    const std::int32_t half = width / 2;
    const std::int32_t left = screen - frame.left - width < half ? screen - half : frame.left + width - half;
    // A window is opened with the size of its client area; the frame around it (the same kind of
    // frame as this window's) is taken off, so that the new window is as tall as this one on the
    // screen and half as wide.
    const pf::Bounds client = pf::get_client_rect(handle());
    const std::int32_t frame_width = width - client.width();
    const std::int32_t frame_height = frame.height() - client.height();
    narrative_window = open_owned_window<NarrativeWin>(
        Rect{left, frame.top, std::max(half - frame_width, 1), std::max(frame.height() - frame_height, 1)},
        L"Narrative");
    if (NarrativeWin* opened = narrative_window.get(); opened != nullptr && model != nullptr)
        opened->show_run_seed(model->seed);
}

void DogActionWindow::open_history() {
    if (PopulationHistory::PopulationHistoryWindow* open = history_window.get(); open != nullptr && open->handle()) {
        pf::bring_window_to_top(open->handle());
        pf::show_window(open->handle(), pf::ShowCommand::show_normal);
        return;
    }
    // No rectangle: the system chooses where the window goes and how large it is.
    history_window = open_owned_window<PopulationHistory::PopulationHistoryWindow>(L"History view", &model->history);
    if (PopulationHistory::PopulationHistoryWindow* opened = history_window.get()) opened->live_update(true);
}

bool DogActionWindow::on_notify(Winlet::NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t) {
    // The model's report after every step comes first: it is by far the most frequent.
    if (code == encounter_done) {
        on_encounter(static_cast<Outcome>(detail));
        return false;
    }
    return on_window_notify(code, info);
}

bool DogActionWindow::on_window_notify(Winlet::NotifyCode code, std::intptr_t info) {
    switch (code) {
        case Winlet::notify::owned_closed:
            if (info != 0 && reinterpret_cast<Winlet::Window*>(info) == diagram.info_window.get()) {
                model->followed_dog.reset();
                diagram.invalidate(true);
            }
            return false;
        case Winlet::notify::close_requested:
            return !close_on_yes();
        default:
            return false;
    }
}

void DogActionWindow::on_encounter(Outcome outcome) {
    // The last step of a jump or of a fast tick (the count still reads 1) is always shown. Hidden
    // encounters, the most frequent case by far, cost only this test; the steps of a jump before
    // its last cost the first one alone.
    if (diagram.skip_count > 1 && outcome != Outcome::too_few_dogs) return;
    const std::int32_t code = static_cast<std::int32_t>(outcome);
    const bool filtered = (diagram.boss_changes_only && outcome == Outcome::no_change) ||
                          (diagram.births_deaths_only && code < 2) || diagram.skip_count > 0;
    if (outcome != Outcome::too_few_dogs && filtered && diagram.skip_count != 1) return;
    show_encounter(outcome, filtered && diagram.skip_count != 1);
}

void DogActionWindow::show_encounter(Outcome outcome, bool hidden) {
    GuiBits::TopBar& top = top_bar;
    if (outcome == Outcome::too_few_dogs) {
        diagram.timer.stop();
        top.stop_button.set_enabled(false);
        latch(top.stop_button, true);
        top.step_button.set_enabled(false);
        latch(top.run_button, false);
        top.run_button.set_enabled(false);
        top.jump_button.set_enabled(false);
        bottom_bar.reset_button.set_enabled(true);
        history_refresh(true);
        diagram.invalidate(true);
        update_status_texts();
        repaint_now();
    }
    if (hidden) return;

    history_refresh(false);
    diagram.invalidate(true);
    update_status_texts();
    repaint_now();
    if (diagram.info_window.control_block() != nullptr && diagram.info_window.get() == nullptr)
        diagram.info_window.reset();
}

void DogActionWindow::update_status_texts() {
    GuiBits::TopBar& top = top_bar;
    GuiBits::BottomBar& bottom = bottom_bar;
    show(top.proposal_text, Dog::phrase_text(current_encounter.proposal));
    show(top.response_text, Dog::phrase_text(current_encounter.reply));
    show(bottom.current_text, L"Curr: " + decimal(model->current_population));
    wchar_t mean[64];
    std::swprintf(mean, sizeof mean / sizeof mean[0], L"%f", model->mean_population);
    show(bottom.average_text, L"Ave: " + std::wstring(mean));
    show(bottom.minimum_text, L"Min: " + decimal(model->min_population));
    show(bottom.maximum_text, L"Max: " + decimal(model->max_population));
    show(bottom.encounters_text, decimal(model->encounter_count));
}

void DogActionWindow::relay_followed_status(const std::wstring& text) {
    // The model calls this after every applied outcome while no dog is followed: that case costs a
    // test and nothing else.
    if (diagram.info_window.control_block() == nullptr) return;
    show_followed_status(text);
}

void DogActionWindow::show_followed_status(const std::wstring& text) {
    tetherref<DogInfoWin>& reference = diagram.info_window;
    DogInfoWin* info = reference.get();
    if (info == nullptr) {
        reference.reset();
        return;
    }
    if (text.empty()) {
        // The toolkit deletes the window with its native window; the reference then reads null.
        pf::destroy_window(info->handle());
        return;
    }
    info->status_text = text;
    info->invalidate(true);
    const pf::WindowHandle window = info->handle();
    const pf::Bounds client = pf::get_client_rect(window);
    pf::invalidate_rect(window, &client, false);
    pf::update_window(window);
}

void DogActionWindow::history_refresh(bool force) {
    if (PopulationHistory::PopulationHistoryWindow* window = history_window.get()) window->live_update(force);
}

void DogActionWindow::history_restart() {
    PopulationHistory::PopulationHistoryWindow* window = history_window.get();
    if (window != nullptr && window->handle() != nullptr) window->restart();
}

}  // namespace Packlead::DogAction
