#pragma once
// Small controls and a window for driving the toolkit core on the headless backend: they paint
// plain colours, lay out the children they are given and write what reaches them into a journal.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace toolkit_test {

using namespace Winlet;
namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;

using Journal = std::vector<std::string>;

inline std::string action_name(MouseAction action) {
    switch (action) {
        case MouseAction::press:
            return "press";
        case MouseAction::release:
            return "release";
        case MouseAction::drag:
            return "drag";
        case MouseAction::hover:
            return "hover";
    }
    return "?";
}

inline std::string notify_entry(const std::string& name, NotifyCode code, std::int32_t detail) {
    std::string entry = name + " notify " + std::to_string(code);
    if (code >= notify::key_down && code <= notify::key_up) entry += " " + std::to_string(detail);
    return entry;
}

// A child painted by its parent at a rectangle the parent chose.
struct Placed {
    Control* control;
    Rect rect;
};

inline void paint_placed(Canvas& canvas, const std::vector<Placed>& kids, Control* parent) {
    for (const Placed& kid : kids)
        kid.control->paint_child(canvas, kid.rect, parent);
}

// A control that fills its area with one colour, paints its children and journals its events.
class Probe : public Control {
public:
    Probe(std::string name, Journal* journal, Rgb colour) : name(std::move(name)), journal(journal), colour(colour) {}

    void paint(Canvas& canvas, const Rect& area) override {
        ++paints;
        last_area = area;
        canvas.fill(area, colour);
        paint_placed(canvas, kids, this);
    }
    void on_mouse(MouseAction action, std::int32_t x, std::int32_t y) override {
        journal->push_back(name + " " + action_name(action) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    bool on_command(CommandEvent* event) override {
        journal->push_back(name + " command " + name_of(event->source));
        return handles_commands;
    }
    bool on_timer(TimerEvent* event) override {
        journal->push_back(name + " timer " + std::to_string(event->timer->id));
        return true;
    }
    bool on_notify(NotifyCode code, std::intptr_t, std::int32_t detail, std::int32_t) override {
        journal->push_back(notify_entry(name, code, detail));
        return consumes_keys && code >= notify::key_down && code <= notify::key_up;
    }

    static std::string name_of(const Control* control) {
        if (const auto* probe = dynamic_cast<const Probe*>(control)) return probe->name;
        return control != nullptr ? "window" : "null";
    }

    std::string name;
    Journal* journal;
    Rgb colour;
    std::vector<Placed> kids;
    int paints = 0;
    Rect last_area;
    bool handles_commands = false;
    bool consumes_keys = false;
};

// A probe that reports a release as a command, as a button does.
class Clicker : public Probe {
public:
    using Probe::Probe;
    void on_mouse(MouseAction action, std::int32_t x, std::int32_t y) override {
        Probe::on_mouse(action, x, y);
        if (action == MouseAction::release && parent != nullptr) parent->dispatch_command(this);
    }
};

// A window that fills its client area, paints its children and journals what reaches it. The
// build function adds the children before the window is opened.
class TestWindow : public Window {
public:
    using Build = std::function<void(TestWindow&)>;

    explicit TestWindow(Build build = {}, Rect at = Rect{100, 100, 300, 200}) {
        rect = at;
        if (build) build(*this);
    }

    // A probe owned by this window, painted by parent (or by the window) at rect.
    template <class P = Probe>
    P* add(const std::string& name, Rect at, Probe* parent = nullptr, Rgb colour = Rgb{200, 200, 200}) {
        auto made = std::make_unique<P>(name, &journal, colour);
        P* probe = made.get();
        probes.push_back(std::move(made));
        (parent != nullptr ? parent->kids : kids).push_back(Placed{probe, at});
        return probe;
    }
    Probe* probe(const std::string& name) const {
        for (const auto& probe : probes)
            if (probe->name == name) return probe.get();
        return nullptr;
    }

    void paint(Canvas& canvas, const Rect& area) override {
        ++paints;
        canvas.fill(area, background);
        paint_placed(canvas, kids, this);
    }
    void on_mouse(MouseAction action, std::int32_t x, std::int32_t y) override {
        journal.push_back("window " + action_name(action) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    bool on_command(CommandEvent* event) override {
        journal.push_back("window command " + Probe::name_of(event->source));
        if (on_command_hook) on_command_hook(event);
        return true;
    }
    bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t) override {
        journal.push_back(notify_entry("window", code, detail));
        if (code == notify::owned_closed) closed_info.push_back(info);
        if (on_notify_hook) on_notify_hook(code);
        return code == notify::close_requested && veto_close;
    }

    Journal journal;
    std::vector<std::unique_ptr<Probe>> probes;
    std::vector<Placed> kids;
    Rgb background{240, 240, 240};
    int paints = 0;
    bool veto_close = false;
    std::vector<std::intptr_t> closed_info;
    std::function<void(CommandEvent*)> on_command_hook;
    std::function<void(NotifyCode)> on_notify_hook;
};

// Every case starts on a fresh headless backend with the toolkit's process state reset.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &hl::install();
        DisplaySystem::instance().reset();
        _internal::OsState::instance().class_name = L"CanvasHost";
    }
    void TearDown() override { DisplaySystem::instance().reset(); }

    // Opens a main window built by build, gives it the keyboard focus and clears its journal.
    TestWindow& open(TestWindow::Build build = {}, Rect at = Rect{100, 100, 300, 200}) {
        tetherref<TestWindow> window = DisplaySystem::open_main_window<TestWindow>(L"Main", std::move(build), at);
        backend->activate(window->handle());
        backend->pump();
        window->journal.clear();
        return *window.get();
    }

    // The entries of a journal without the hover traffic of pointer moves.
    static Journal without_hover(const Journal& journal) {
        Journal result;
        for (const std::string& entry : journal)
            if (entry.find(" hover ") == std::string::npos && entry.find(" notify 3") == std::string::npos &&
                entry.find(" notify 4") == std::string::npos)
                result.push_back(entry);
        return result;
    }

    pf::ColorRef pixel(const Window& window, int x, int y) const { return backend->pixel(window.handle(), x, y); }

    hl::HeadlessBackend* backend = nullptr;
};

inline pf::ColorRef colour_of(Rgb rgb) { return rgb.value(); }

}  // namespace toolkit_test
