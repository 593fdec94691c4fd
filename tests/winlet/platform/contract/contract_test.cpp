// The backend contract: what every window backend must do, seen from the platform's calls and
// messages on one side and from the user and the native windows on the other (the target, see
// contract_target.h). Each test program with a backend instantiates this suite with its target.

#include "tests/winlet/platform/contract/contract_target.h"

#include "winlet/platform/core/backend.h"
#include "winlet/platform/core/window_core.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Winlet::platform::contract {

namespace {

// --- A window class that records every message ---------------------------------------------------

struct Received {
    WindowHandle window;
    Msg msg;
    WParam wparam;
    LParam lparam;
};

std::vector<Received> received;
// The colour each window paints its whole client area with (white if not given).
std::map<WindowHandle, ColorRef> backgrounds;
// Windows whose procedure refuses Msg::close.
std::set<WindowHandle> refusing_close;
// Called after a message has been recorded.
std::function<void(const Received&)> on_message;
// The window an edit box hands the keyboard back to on Tab, as the toolkit does.
std::map<WindowHandle, WindowHandle> tab_returns_to;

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

void remember(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    const Received r{window, msg, wparam, lparam};
    received.push_back(r);
    const auto handler = on_message;  // a copy: the handler may replace itself
    if (handler) handler(r);
}

LResult record(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    remember(window, msg, wparam, lparam);
    switch (msg) {
        // As the toolkit does: a press takes the capture until the release, so that a drag keeps
        // reporting wherever the pointer goes.
        case Msg::lbutton_down:
            set_capture(window);
            return 0;
        case Msg::lbutton_up:
            if (get_capture() == window) release_capture();
            return 0;
        case Msg::paint: {
            PaintInfo info;
            DcHandle dc = begin_paint(window, info);
            const auto colour = backgrounds.find(window);
            fill(dc, get_client_rect(window), colour == backgrounds.end() ? rgb(255, 255, 255) : colour->second);
            end_paint(window, info);
            return 0;
        }
        case Msg::close:
            if (refusing_close.count(window)) return 0;
            break;
        default:
            break;
    }
    return default_window_proc(window, msg, wparam, lparam);
}

LResult record_edit(WindowHandle edit, Msg msg, WParam wparam, LParam lparam) {
    remember(edit, msg, wparam, lparam);
    if (msg == Msg::character && wparam == WParam(vk::tab)) {
        const auto back = tab_returns_to.find(edit);
        if (back != tab_returns_to.end()) set_focus(back->second);
        return 0;
    }
    return default_edit_proc(edit, msg, wparam, lparam);
}

constexpr const wchar_t* window_class = L"ContractWindow";

// A hidden window of the recording class: frame position and client size for a top-level window,
// the screen rectangle for a popup.
WindowHandle make(Bounds frame, std::uint32_t style = ws_overlapped_window, WindowHandle parent = nullptr,
                  const std::wstring& class_name = window_class) {
    CreateInfo info;
    info.class_name = class_name;
    info.title = L"Contract window";
    info.style = style;
    info.parent = parent;
    info.x = frame.left;
    info.y = frame.top;
    info.w = frame.width();
    info.h = frame.height();
    return create_window(info);
}

std::vector<Received> of(WindowHandle window, Msg msg) {
    std::vector<Received> result;
    for (const Received& r : received)
        if (r.window == window && r.msg == msg) result.push_back(r);
    return result;
}

std::vector<Msg> messages_of(WindowHandle window) {
    std::vector<Msg> result;
    for (const Received& r : received)
        if (r.window == window) result.push_back(r.msg);
    return result;
}

std::size_t position_of(WindowHandle window, Msg msg) {
    for (std::size_t i = 0; i < received.size(); ++i)
        if (received[i].window == window && received[i].msg == msg) return i;
    return received.size();
}

std::string text_of(Size size) { return std::to_string(size.w) + " x " + std::to_string(size.h); }

// Types text, with '\b' as the backspace key.
void type(ContractTarget& target, std::wstring_view text) {
    constexpr int backspace = 8;
    while (!text.empty()) {
        const std::size_t stop = text.find(L'\b');
        if (stop != 0) target.type(text.substr(0, stop));
        if (stop == std::wstring_view::npos) return;
        target.key(backspace, L'\b');
        text.remove_prefix(stop + 1);
    }
}

}  // namespace

void BackendContract::SetUp() {
    target = GetParam().make();
    const std::string failure = target->install();
    ASSERT_EQ(failure, "");
    register_class({window_class, record, nullptr});  // false once the class is known: classes outlive backends
    received.clear();
    backgrounds.clear();
    refusing_close.clear();
    on_message = nullptr;
    tab_returns_to.clear();
}

void BackendContract::TearDown() {
    on_message = nullptr;
    for (NativeWindow* window : current_backend() ? current_backend()->core().windows() : std::vector<NativeWindow*>{})
        if (is_window(window) && window->kind == WindowKind::top_level && !window->parent) {
            refusing_close.erase(window);
            destroy_window(window);
        }
}

// move_window to a new client size: the native window takes it and the frame stays around it.
static void expect_program_resize(ContractTarget& target, WindowHandle window, Size size) {
    // Once the window manager has placed it: on GTK a resize in the first moments after mapping
    // can be undone by the placement's late configure.
    target.run_for(300);
    const Bounds frame = get_window_rect(window);
    const Bounds client = get_client_rect(window);
    move_window(window, 60, 50, size.w, size.h, false);
    EXPECT_EQ(get_client_rect(window), (Bounds{0, 0, size.w, size.h}));
    EXPECT_TRUE(target.run_until([&] { return target.native_client_size(window) == std::optional<Size>(size); }, 2000))
        << "the native window did not take the size " << text_of(size);
    EXPECT_EQ(get_client_rect(window), (Bounds{0, 0, size.w, size.h}));
    EXPECT_EQ(get_window_rect(window).width() - size.w, frame.width() - client.width());
    EXPECT_EQ(get_window_rect(window).height() - size.h, frame.height() - client.height());
}

// Skips the case, with the target's reason, when the backend cannot have it.
#define REQUIRE_FEATURE(feature)                        \
    do {                                                \
        const std::string why = target->lacks(feature); \
        if (!why.empty()) GTEST_SKIP() << why;          \
    } while (false)

// --- Windows, sizes and client areas -----------------------------------------------------------

TEST_P(BackendContract, CreationSendsNothingAndGivesAHiddenWindowOfTheClientSizeAskedFor) {
    // The style bits of a caption and of a sizing border.
    constexpr std::uint32_t caption = 0x00C00000, thick_frame = 0x00040000;
    constexpr std::uint32_t fixed_frame = ws_overlapped_window & ~thick_frame;
    struct Case {
        const char* name;
        std::uint32_t style;
        int w, h;    // cw_usedefault: the backend's default size
        Size moved;  // the client size move_window gives it next (sizable windows of a given size)
    };
    const Case cases[] = {
        {"sizable, explicit", ws_overlapped_window, 300, 200, {260, 170}},
        {"sizable, default", ws_overlapped_window, cw_usedefault, 0, {}},
        {"fixed frame, explicit", fixed_frame, 420, 260, {}},
        {"fixed frame, default", fixed_frame, cw_usedefault, 0, {}},
        {"caption only, explicit", caption, 333, 111, {}},
    };
    EXPECT_EQ((Size{screen_width(), screen_height()}), target->native_screen_size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        CreateInfo info;
        info.class_name = window_class;
        info.title = L"Contract sizes";
        info.style = c.style;
        info.x = 120;
        info.y = 90;
        info.w = c.w;
        info.h = c.h;
        WindowHandle window = create_window(info);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(received.empty()) << "creation sends no message";
        const Size expected = c.w == cw_usedefault ? target->default_client_size() : Size{c.w, c.h};
        EXPECT_EQ(get_client_rect(window), (Bounds{0, 0, expected.w, expected.h}));
        EXPECT_EQ(target->native_client_size(window).value_or(expected), expected);
        EXPECT_FALSE(target->native_visible(window).value_or(true)) << "windows are made hidden";

        show_window(window, ShowCommand::show);
        target->wait_shown(window);
        EXPECT_TRUE(target->native_visible(window).value_or(false));
        EXPECT_EQ(target->native_client_size(window), std::optional<Size>(expected));
        // The frame is around the client area, with the caption above it.
        const Bounds frame = get_window_rect(window);
        const Point origin = client_to_screen(window, {0, 0});
        EXPECT_EQ(target->native_client_origin(window), std::optional<Point>(origin));
        EXPECT_EQ(client_to_screen(window, {5, 7}), (Point{origin.x + 5, origin.y + 7}));
        EXPECT_GE(origin.x, frame.left);
        EXPECT_GT(origin.y, frame.top);
        EXPECT_GE(frame.right, origin.x + expected.w);
        EXPECT_GE(frame.bottom, origin.y + expected.h);

        // The program resizes it (windows without a sizing border: the next case). Not a window of
        // the default size: on GTK the window manager's late configure of the default size can
        // still undo that resize some time after the window was shown.
        if ((c.style & thick_frame) && c.w != cw_usedefault) expect_program_resize(*target, window, c.moved);

        const std::uintptr_t id = target->native_id(window);
        EXPECT_TRUE(target->native_exists(id));
        EXPECT_TRUE(destroy_window(window));
        EXPECT_FALSE(is_window(window));
        EXPECT_TRUE(target->run_until([&] { return !target->native_exists(id); }, 2000)) << "the native window stays";
    }
}

TEST_P(BackendContract, TheProgramResizesAWindowWithoutASizingBorderToo) {
    REQUIRE_FEATURE(Feature::resizing_fixed_frames);
    constexpr std::uint32_t caption = 0x00C00000, thick_frame = 0x00040000;
    const struct {
        std::uint32_t style;
        Bounds frame;
        Size moved;
    } cases[] = {
        {ws_overlapped_window & ~thick_frame, {120, 90, 120 + 420, 90 + 260}, {380, 300}},
        {caption, {120, 90, 120 + 333, 90 + 111}, {222, 144}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        WindowHandle window = make(c.frame, c.style);
        show_window(window, ShowCommand::show);
        target->wait_shown(window);
        expect_program_resize(*target, window, c.moved);
        destroy_window(window);
    }
}

// --- Repainting ----------------------------------------------------------------------------------

TEST_P(BackendContract, ShowingAndInvalidatingPaintTheWindowAndAWindowDcNeedsNoPaint) {
    WindowHandle window = make({200, 150, 200 + 320, 150 + 200});
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    ASSERT_TRUE(target->run_until([&] { return !of(window, Msg::paint).empty(); }, 2000))
        << "a shown window is painted";

    std::size_t paints = of(window, Msg::paint).size();
    invalidate_rect(window, nullptr, false);
    ASSERT_TRUE(target->run_until([&] { return of(window, Msg::paint).size() > paints; }, 2000))
        << "an invalidated window gets its paint through the message loop";

    paints = of(window, Msg::paint).size();
    DcHandle dc = get_dc(window);
    fill(dc, {40, 30, 100, 70}, rgb(220, 20, 60));
    release_dc(window, dc);
    target->run_for(100);
    EXPECT_EQ(of(window, Msg::paint).size(), paints) << "drawing through a window DC asks for no paint";
}

TEST_P(BackendContract, AResizeByTheUserReachesTheWindowAndARepaintAtTheNewSizeFollows) {
    WindowHandle window = make({200, 150, 200 + 300, 150 + 200});
    // An edit box reaching past the smaller sizes: it must not keep the window larger.
    ASSERT_NE(create_edit(window, {150, 20, 290, 37}, L"", 0), nullptr);
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    target->activate(window, window);
    // Larger and smaller in turn: a smaller window has nothing newly uncovered, so only the core's
    // own repaint shows the new size.
    for (const Size size : {Size{420, 260}, Size{120, 90}, Size{560, 340}, Size{300, 200}}) {
        SCOPED_TRACE(text_of(size));
        received.clear();
        target->resize_by_user(window, size);
        ASSERT_TRUE(target->run_until([&] { return get_client_rect(window) == Bounds{0, 0, size.w, size.h}; }, 3000));
        ASSERT_TRUE(target->run_until(
            [&] {
                return position_of(window, Msg::paint) > position_of(window, Msg::move) &&
                       position_of(window, Msg::paint) < received.size();
            },
            2000))
            << "no Msg::move followed by a Msg::paint";
        EXPECT_EQ(target->native_client_size(window), std::optional<Size>(size));
    }
}

TEST_P(BackendContract, WhatIsPaintedReachesTheScreenAfterShowingDrawingAndResizing) {
    REQUIRE_FEATURE(Feature::screen);
    const ColorRef grey = rgb(200, 200, 200), box = rgb(220, 20, 60);
    WindowHandle window = make({200, 150, 200 + 320, 150 + 200});
    backgrounds[window] = grey;
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    target->activate(window, window);
    ASSERT_TRUE(target->run_until([&] { return !of(window, Msg::paint).empty(); }, 2000));
    target->run_for(60);
    EXPECT_EQ(target->screen_pixels(window, {{5, 5}, {319, 199}}), (std::vector<ColorRef>{grey, grey}));

    DcHandle dc = get_dc(window);
    fill(dc, {40, 30, 100, 70}, box);
    release_dc(window, dc);
    target->run_for(60);
    EXPECT_EQ(target->screen_pixels(window, {{40, 30}, {99, 69}, {100, 50}, {70, 70}, {5, 5}}),
              (std::vector<ColorRef>{box, box, grey, grey, grey}))
        << "the box, its far corner (right and bottom exclusive), just beside it and below it, the background";

    const Size size{400, 260};
    target->resize_by_user(window, size);
    ASSERT_TRUE(target->run_until([&] { return get_client_rect(window) == Bounds{0, 0, size.w, size.h}; }, 3000));
    target->run_for(100);
    EXPECT_EQ(target->screen_pixels(window, {{size.w - 1, size.h - 1}, {size.w - 1, 0}, {0, size.h - 1}}),
              (std::vector<ColorRef>{grey, grey, grey}))
        << "the new corners show the repaint";

    // A popup covers exactly its rectangle.
    const ColorRef cream = rgb(255, 255, 240);
    WindowHandle popup = make({600, 420, 600 + 100, 420 + 18}, ws_popup, window);
    backgrounds[popup] = cream;
    show_window(popup, ShowCommand::show);
    target->wait_shown(popup);
    target->run_for(100);
    const std::optional<std::vector<ColorRef>> tip =
        target->screen_pixels(popup, {{0, 0}, {99, 17}, {100, 10}, {50, 18}});
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ((*tip)[0], cream);
    EXPECT_EQ((*tip)[1], cream);
    EXPECT_NE((*tip)[2], cream) << "the popup is wider than asked";
    EXPECT_NE((*tip)[3], cream) << "the popup is taller than asked";
}

// --- Owned windows and popups --------------------------------------------------------------------

TEST_P(BackendContract, APopupShowsAtItsRectangleAndNeitherShowingNorClickingItTakesTheFocus) {
    WindowHandle owner = make({200, 200, 200 + 300, 200 + 200});
    show_window(owner, ShowCommand::show);
    target->wait_shown(owner);
    target->activate(owner, owner);
    WindowHandle popup = make({600, 420, 600 + 100, 420 + 18}, ws_popup, owner);
    ASSERT_NE(popup, nullptr);
    backgrounds[popup] = rgb(255, 255, 240);
    show_window(popup, ShowCommand::show);
    target->wait_shown(popup);
    target->run_for(100);

    EXPECT_EQ(get_focus(), owner) << "showing a popup must not take the keyboard focus";
    EXPECT_EQ(target->native_active(owner), std::optional<bool>(true));
    EXPECT_EQ(target->native_visible(popup), std::optional<bool>(true));
    EXPECT_EQ(get_window_rect(popup), (Bounds{600, 420, 700, 438}));
    EXPECT_EQ(client_to_screen(popup, {1, 2}), (Point{601, 422}));
    EXPECT_EQ(target->native_client_origin(popup), std::optional<Point>(Point{600, 420}));
    EXPECT_EQ(target->native_client_size(popup), std::optional<Size>(Size{100, 18}));

    received.clear();
    target->press(popup, {5, 5});
    target->release(popup, {5, 5});
    ASSERT_TRUE(target->run_until([&] { return !of(popup, Msg::lbutton_up).empty(); }, 2000));
    ASSERT_EQ(of(popup, Msg::lbutton_down).size(), 1u);
    EXPECT_EQ(point_x(of(popup, Msg::lbutton_down)[0].lparam), 5);
    EXPECT_EQ(point_y(of(popup, Msg::lbutton_down)[0].lparam), 5);
    target->run_for(100);
    EXPECT_EQ(get_focus(), owner) << "a click on a popup must not take the keyboard focus";
    EXPECT_EQ(target->native_active(owner), std::optional<bool>(true));
}

TEST_P(BackendContract, AnOwnedWindowIsOwnedByItsOwnerNatively) {
    REQUIRE_FEATURE(Feature::window_manager);
    WindowHandle owner = make({100, 100, 100 + 400, 100 + 300});
    WindowHandle owned = make({200, 150, 200 + 200, 150 + 150}, ws_overlapped_window, owner);
    WindowHandle other = make({700, 100, 700 + 200, 100 + 150});
    for (WindowHandle w : {owner, owned, other}) {
        show_window(w, ShowCommand::show);
        target->wait_shown(w);
    }
    EXPECT_EQ(target->natively_owned_by(owned, owner), std::optional<bool>(true));
    EXPECT_EQ(target->natively_owned_by(other, owner), std::optional<bool>(false));
    EXPECT_EQ(target->natively_owned_by(owner, owned), std::optional<bool>(false));
}

// --- Keys and the mouse --------------------------------------------------------------------------

TEST_P(BackendContract, KeysReachTheFocusedWindowWithTheirCodesAndNothingMovesTheFocus) {
    WindowHandle window = make({240, 160, 240 + 300, 160 + 150});
    // An edit box that a native focus navigation (Tab, arrows) would move the focus into.
    WindowHandle edit = create_edit(window, {20, 20, 140, 37}, L"", 0);
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    target->activate(window, window);
    ASSERT_EQ(get_focus(), window);
    struct Case {
        const char* name;
        int code;
        wchar_t character;  // 0: none
    };
    const Case cases[] = {
        {"a", 'A', L'a'},          {"B", 'B', L'B'},        {"5", '5', L'5'},           {"space", vk::space, L' '},
        {"Return", vk::enter, 13}, {"Tab", vk::tab, 9},     {"Escape", vk::escape, 27}, {"Left", vk::left, 0},
        {"Up", vk::up, 0},         {"Right", vk::right, 0}, {"Down", vk::down, 0},
    };
    constexpr WParam shift = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        target->key(c.code, c.character);
        ASSERT_TRUE(target->run_until(
            [&] {
                for (const Received& r : of(window, Msg::key_up))
                    if (r.wparam == WParam(c.code)) return true;
                return false;
            },
            2000));
        std::vector<WParam> downs, characters;
        for (const Received& r : received) {
            if (r.window != window) continue;
            if (r.msg == Msg::key_down && r.wparam != shift) downs.push_back(r.wparam);
            if (r.msg == Msg::character) characters.push_back(r.wparam);
        }
        EXPECT_EQ(downs, std::vector<WParam>{WParam(c.code)});
        EXPECT_EQ(characters, c.character ? std::vector<WParam>{WParam(c.character)} : std::vector<WParam>{});
        EXPECT_EQ(get_focus(), window) << "the key moved the keyboard focus";
    }
    EXPECT_EQ(get_window_text(edit), L"") << "no key reached the edit box";
}

TEST_P(BackendContract, APressActivatesItsWindowAndKeepsThePointerUntilTheRelease) {
    WindowHandle a = make({100, 200, 100 + 200, 200 + 150});
    WindowHandle b = make({450, 200, 450 + 200, 200 + 150});
    for (WindowHandle w : {a, b}) {
        show_window(w, ShowCommand::show);
        target->wait_shown(w);
    }
    target->activate(a, a);
    received.clear();
    target->press(b, {50, 60});
    target->drag(b, {-40, 200});  // outside the window
    target->release(b, {-40, 200});
    ASSERT_TRUE(target->run_until([&] { return !of(b, Msg::lbutton_up).empty(); }, 2000));

    const std::vector<Received> downs = of(b, Msg::lbutton_down);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wparam & mk_lbutton, mk_lbutton);
    EXPECT_EQ(point_x(downs[0].lparam), 50);
    EXPECT_EQ(point_y(downs[0].lparam), 60);
    bool dragged_outside = false;
    for (const Received& m : of(b, Msg::mouse_move))
        if ((m.wparam & mk_lbutton) && point_x(m.lparam) == -40 && point_y(m.lparam) == 200) dragged_outside = true;
    EXPECT_TRUE(dragged_outside) << "the move outside the window reaches it with the button flag";
    const Received up = of(b, Msg::lbutton_up).back();
    EXPECT_EQ(up.wparam & mk_lbutton, 0u);
    EXPECT_EQ(point_x(up.lparam), -40);
    EXPECT_EQ(point_y(up.lparam), 200);
    EXPECT_TRUE(of(a, Msg::lbutton_up).empty()) << "the window under the release gets nothing";
    ASSERT_TRUE(target->run_until([&] { return get_focus() == b; }, 2000)) << "the press activates its window";
    EXPECT_EQ(target->native_active(b), std::optional<bool>(true));
}

TEST_P(BackendContract, TheCaptureTakesThePointerOverAnotherWindowUntilItIsReleased) {
    WindowHandle a = make({100, 100, 100 + 200, 100 + 150});
    WindowHandle b = make({450, 100, 450 + 200, 100 + 150});
    for (WindowHandle w : {a, b}) {
        show_window(w, ShowCommand::show);
        target->wait_shown(w);
    }
    target->activate(a, a);
    target->move_pointer(b, {20, 20});
    target->run_for(50);
    EXPECT_EQ(set_capture(b), nullptr);
    EXPECT_EQ(get_capture(), b);
    received.clear();
    const Point over_a = client_to_screen(a, {10, 20});
    const Point b_origin = client_to_screen(b, {0, 0});
    const int x = over_a.x - b_origin.x, y = over_a.y - b_origin.y;
    target->move_pointer(a, {10, 20});
    ASSERT_TRUE(target->run_until([&] { return !of(b, Msg::mouse_move).empty(); }, 2000));
    const Received move = of(b, Msg::mouse_move).back();
    EXPECT_EQ(point_x(move.lparam), x) << "in the capture window's coordinates, left of it";
    EXPECT_EQ(point_y(move.lparam), y);
    target->press(a, {10, 20});
    target->release(a, {10, 20});
    ASSERT_TRUE(target->run_until([&] { return !of(b, Msg::lbutton_up).empty(); }, 2000));
    ASSERT_EQ(of(b, Msg::lbutton_down).size(), 1u);
    EXPECT_EQ(point_x(of(b, Msg::lbutton_down)[0].lparam), x);
    EXPECT_EQ(point_x(of(b, Msg::lbutton_up)[0].lparam), x);
    // Nothing reached the window under the pointer while b held the capture (b lets it go at the
    // release, after which the window under the pointer may hear of the pointer again).
    const std::size_t released = position_of(b, Msg::lbutton_up);
    for (std::size_t i = 0; i < released; ++i)
        EXPECT_NE(received[i].window, a) << "message " << int(received[i].msg);

    release_capture();
    EXPECT_EQ(get_capture(), nullptr);
    received.clear();
    target->move_pointer(a, {30, 40});
    ASSERT_TRUE(target->run_until([&] { return !of(a, Msg::mouse_move).empty(); }, 2000));
    EXPECT_EQ(point_x(of(a, Msg::mouse_move).back().lparam), 30);
    EXPECT_EQ(point_y(of(a, Msg::mouse_move).back().lparam), 40);
    EXPECT_TRUE(of(b, Msg::mouse_move).empty());
}

// --- Edit boxes ----------------------------------------------------------------------------------

TEST_P(BackendContract, TypingIntoAnEditBoxFollowsItsStyle) {
    std::wstring lines;
    for (int i = 0; i < 40; ++i)
        lines += L"Line " + std::to_wstring(i) + L" of the narrative.\r\n";
    constexpr std::uint32_t view = es_multiline | es_readonly | es_autovscroll | ws_vscroll;
    struct Case {
        const char* name;
        std::uint32_t style;
        bool enabled;
        std::wstring text, typed, expected;
        Bounds rect;
        int select_from = -1;  // a selection from here to the end before typing
    };
    const Case cases[] = {
        {"plain", 0, true, L"", L"a1 b", L"a1 b", {20, 20, 140, 37}},
        {"digits only", es_number, true, L"", L"12x3", L"123", {20, 20, 140, 37}},
        {"digits, right aligned", es_number | es_right, true, L"", L"42\b7", L"47", {20, 20, 140, 37}},
        {"read-only view", view, true, lines, L"abc", lines, {20, 20, 180, 140}},
        {"disabled", es_number, false, L"500", L"1", L"500", {20, 20, 140, 37}},
        {"typing over a selection", es_number, true, L"500", L"7", L"57", {20, 20, 140, 37}, 1},
    };
    WindowHandle window = make({200, 200, 200 + 300, 200 + 160});
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHandle edit = create_edit(window, c.rect, c.text, c.style);
        ASSERT_NE(edit, nullptr);
        set_focus(edit);
        target->activate(window, edit);
        enable_window(edit, c.enabled);
        EXPECT_EQ(is_window_enabled(edit), c.enabled);
        if (c.select_from >= 0) set_edit_selection(edit, c.select_from, -1);
        type(*target, c.typed);
        if (c.expected == c.text)
            target->run_for(300);
        else
            target->run_until([&] { return get_window_text(edit) == c.expected; }, 2000);
        EXPECT_EQ(get_window_text(edit), c.expected);

        const std::optional<EditLook> look = target->edit_look(edit);
        ASSERT_TRUE(look.has_value());
        const bool multi_line = (c.style & es_multiline) != 0;
        EXPECT_EQ(look->right_aligned, (c.style & es_right) != 0);
        EXPECT_EQ(look->multi_line, multi_line);
        EXPECT_EQ(look->read_only, (c.style & es_readonly) != 0);
        EXPECT_EQ(look->vertical_scroll_bar, (c.style & ws_vscroll) != 0);
        EXPECT_EQ(look->wraps, multi_line);

        // The style is for typing only: the program may set any text, and texts go through whole.
        const std::wstring any = L"Gr\u00f6\u00dfe \u2713 \U0001F415 ab7";
        set_window_text(edit, any);
        EXPECT_EQ(get_window_text(edit), any);
        destroy_window(edit);
    }
}

// Disabling the focused edit box leaves the keyboard focus there for the program (get_focus), and
// enabling it again lets the next key in without the program setting the focus once more.
TEST_P(BackendContract, AnEditBoxEnabledAgainTakesTheTypingWhereTheFocusStayed) {
    REQUIRE_FEATURE(Feature::focus_through_disabling);
    WindowHandle window = make({210, 190, 210 + 300, 190 + 120});
    WindowHandle edit = create_edit(window, {20, 20, 140, 37}, L"500", es_number);
    ASSERT_NE(edit, nullptr);
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    set_focus(edit);
    target->activate(window, edit);
    enable_window(edit, false);
    type(*target, L"1");
    target->run_for(150);
    EXPECT_EQ(get_window_text(edit), L"500") << "a disabled edit box took a key";
    enable_window(edit, true);
    EXPECT_EQ(get_focus(), edit);
    type(*target, L"7");
    target->run_until([&] { return get_window_text(edit) != L"500"; }, 2000);
    EXPECT_EQ(get_window_text(edit), L"5007");
}

TEST_P(BackendContract, TabInAnEditBoxGoesToItsProcedureAndOtherKeysIntoItsText) {
    WindowHandle window = make({220, 180, 220 + 300, 180 + 150});
    WindowHandle edit = create_edit(window, {20, 20, 140, 37}, L"45", 0);
    WindowHandle other = create_edit(window, {20, 60, 140, 77}, L"", 0);
    ASSERT_TRUE(edit && other);
    EXPECT_EQ(set_window_proc(edit, record_edit), WindowProc(default_edit_proc));
    tab_returns_to[edit] = window;
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    set_focus(edit);
    target->activate(window, edit);
    set_edit_selection(edit, 2, 2);
    received.clear();

    target->key(vk::tab, L'\t');
    ASSERT_TRUE(target->run_until([&] { return get_focus() == window; }, 2000)) << "the Tab was not handed over";
    std::vector<WParam> characters;
    for (const Received& r : of(edit, Msg::character))
        characters.push_back(r.wparam);
    EXPECT_EQ(characters, std::vector<WParam>{9});
    EXPECT_EQ(get_window_text(edit), L"45") << "the Tab never reaches the text";

    // The keys now belong to the window, not to either edit box.
    received.clear();
    target->key('9', L'9');
    ASSERT_TRUE(target->run_until([&] { return !of(window, Msg::key_up).empty(); }, 2000));
    EXPECT_EQ(of(window, Msg::character).size(), 1u);
    EXPECT_EQ(get_window_text(edit), L"45");
    EXPECT_EQ(get_window_text(other), L"");

    // Back in the edit box, other characters are its own and its procedure hears nothing of them.
    set_focus(edit);
    target->activate(window, edit);
    received.clear();
    target->type(L"c");
    target->run_until([&] { return get_window_text(edit) == L"45c"; }, 2000);
    EXPECT_EQ(get_window_text(edit), L"45c");
    EXPECT_TRUE(of(edit, Msg::character).empty());

    // With the default procedure, a Tab goes nowhere: not into the text, and the focus stays.
    set_window_proc(edit, default_edit_proc);
    target->key(vk::tab, L'\t');
    target->run_for(200);
    EXPECT_EQ(get_window_text(edit), L"45c");
    EXPECT_EQ(get_focus(), edit);
}

// The toolkit holds the capture while the pointer hovers over its window, to see it leave: the
// capture window sees the pointer over its edit boxes too, and a press there, and the edit box
// still takes the focus and the typing that follows. Without a capture, the edit box's mouse
// reaches no window.
TEST_P(BackendContract, UnderTheCaptureThePointerOverAnEditBoxReachesTheWindowAndAClickStillFocusesIt) {
    WindowHandle window = make({220, 210, 220 + 300, 210 + 120});
    WindowHandle edit = create_edit(window, {20, 20, 140, 37}, L"", es_number);
    ASSERT_NE(edit, nullptr);
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    target->activate(window, window);
    target->move_pointer(window, {60, 60});
    target->run_for(50);
    set_capture(window);
    received.clear();

    target->move_pointer(window, {40, 28});
    ASSERT_TRUE(target->run_until([&] { return !of(window, Msg::mouse_move).empty(); }, 2000))
        << "a move over the edit box did not reach the capture window";
    EXPECT_EQ(point_x(of(window, Msg::mouse_move).back().lparam), 40);
    EXPECT_EQ(point_y(of(window, Msg::mouse_move).back().lparam), 28);
    target->press(window, {40, 28});
    target->release(window, {40, 28});
    ASSERT_TRUE(target->run_until([&] { return !of(window, Msg::lbutton_up).empty(); }, 2000));
    ASSERT_EQ(of(window, Msg::lbutton_down).size(), 1u);
    EXPECT_EQ(point_x(of(window, Msg::lbutton_down)[0].lparam), 40);
    ASSERT_TRUE(target->run_until([&] { return get_focus() == edit; }, 2000)) << "the click did not focus the edit box";
    release_capture();
    type(*target, L"42");
    target->run_until([&] { return get_window_text(edit) == L"42"; }, 2000);
    EXPECT_EQ(get_window_text(edit), L"42");

    received.clear();
    target->move_pointer(window, {50, 29});
    target->press(window, {50, 29});
    target->release(window, {50, 29});
    target->run_for(150);
    EXPECT_TRUE(of(window, Msg::lbutton_down).empty());
    EXPECT_TRUE(of(window, Msg::mouse_move).empty());
}

// --- Timers --------------------------------------------------------------------------------------

// A 20 ms timer whose callbacks take 8 ms keeps its rate; after a stall of five intervals the ticks
// that went by are not made up; a timer killed in its callback fires no more.
TEST_P(BackendContract, ATimerKeepsAFixedRateAndDropsTheTicksAStallWentPast) {
    WindowHandle window = make({300, 300, 300 + 200, 300 + 100});
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    constexpr std::uintptr_t id = 7;
    constexpr unsigned interval = 20;
    std::vector<std::uint32_t> at;
    std::uint32_t stall_end = 0;
    on_message = [&](const Received& r) {
        if (r.msg != Msg::timer || r.wparam != id) return;
        at.push_back(tick_count());
        const std::size_t n = at.size();
        if (n <= 4) target->stall(8);
        if (n == 6) {
            target->stall(5 * interval);
            stall_end = tick_count();
        }
        if (n == 12) kill_timer(r.window, id);
    };
    ASSERT_TRUE(set_timer(window, id, interval));
    ASSERT_TRUE(target->run_until([&] { return at.size() >= 12; }, 3000)) << at.size() << " ticks";
    target->run_for(5 * interval);
    on_message = nullptr;
    ASSERT_EQ(at.size(), 12u) << "the killed timer fired again";

    // Ticks 1 to 5: four intervals, however long the callbacks took (a timer that waits an
    // interval after each callback would need 4 x 28 ms).
    const double mean = (at[4] - at[0]) / 4.0;
    EXPECT_GE(mean, interval - 5.0);
    EXPECT_LE(mean, interval + 5.0);
    // After the stall: one tick at once (on Win32 two: the one that waited and the latest that
    // fell due meanwhile), then the rate again; not the five that went by.
    int soon = 0;
    for (std::uint32_t t : at)
        if (t >= stall_end && t < stall_end + interval) ++soon;
    EXPECT_GE(soon, 1);
    EXPECT_LE(soon, 3) << "the ticks the stall went past were made up";
    EXPECT_FALSE(kill_timer(window, id));
}

// --- The question box ----------------------------------------------------------------------------

TEST_P(BackendContract, TheQuestionIsOwnedByItsWindowShowsItsTextAndAnswersYesOrNo) {
    WindowHandle window = make({100, 100, 100 + 300, 100 + 200});
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    target->activate(window, window);
    const std::wstring caption = L"Contract question", text = L"Close the contract window?";
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        target->answer_question(window, caption, yes);
        // A backend may answer after the call returns: the answer is awaited in the message loop.
        auto answer = std::make_shared<std::optional<bool>>();
        message_box_yes_no(window, text, caption, [answer](bool given) { *answer = given; });
        ASSERT_TRUE(target->run_until([&] { return answer->has_value(); }, 5000)) << "no answer came";
        EXPECT_EQ(**answer, yes);
        const QuestionSeen seen = target->question_seen();
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(seen.owned_by_owner);
        EXPECT_EQ(seen.text, text);
        EXPECT_TRUE(is_window(window));
    }
}

// --- The busy cursor and the icon ----------------------------------------------------------------

TEST_P(BackendContract, TheBusyCursorShowsOverEveryWindowUntilTheArrowComesBack) {
    WindowHandle owner = make({100, 100, 100 + 300, 100 + 200});
    WindowHandle owned = make({500, 100, 500 + 200, 100 + 150}, ws_overlapped_window, owner);
    WindowHandle popup = make({150, 400, 150 + 80, 400 + 20}, ws_popup, owner);
    for (WindowHandle w : {owner, owned, popup}) {
        show_window(w, ShowCommand::show);
        target->wait_shown(w);
    }
    for (const CursorShape shape : {CursorShape::busy, CursorShape::arrow, CursorShape::busy, CursorShape::arrow}) {
        set_cursor_shape(shape);  // shown at once, without a turn of the message loop
        for (WindowHandle w : {owner, owned, popup})
            EXPECT_EQ(target->cursor_over(w), std::optional<CursorShape>(shape))
                << (shape == CursorShape::busy ? "busy" : "arrow");
    }
}

// Busy work runs once, under the busy pointer over every window, and the arrow comes back after
// it; busy work started within it runs before the arrow comes back. No tick comes between the call
// and the work, and a key pressed after the call reaches the window after the work (a page, which
// runs the work later, holds the key until then); the timer goes on afterwards.
TEST_P(BackendContract, BusyWorkRunsOnceUnderTheBusyPointerAndTicksAndKeysWaitForIt) {
    WindowHandle owner = make({100, 100, 100 + 300, 100 + 200});
    WindowHandle owned = make({500, 100, 500 + 200, 100 + 150}, ws_overlapped_window, owner);
    for (WindowHandle w : {owner, owned}) {
        show_window(w, ShowCommand::show);
        target->wait_shown(w);
    }
    target->activate(owner, owner);
    constexpr std::uintptr_t id = 7;
    ASSERT_TRUE(set_timer(owner, id, 5));
    ASSERT_TRUE(target->run_until([&] { return !of(owner, Msg::timer).empty(); }, 2000));
    received.clear();
    int runs = 0, inner_runs = 0;
    std::size_t work_at = 0;  // received.size() when the work ran
    std::vector<std::optional<CursorShape>> during, inner_during;
    run_busy([&] {
        ++runs;
        work_at = received.size();
        during = {target->cursor_over(owner), target->cursor_over(owned)};
        run_busy([&] {
            ++inner_runs;
            inner_during = {target->cursor_over(owner), target->cursor_over(owned)};
        });
    });
    target->key('A', L'a');
    const auto ticks_after_work = [&] {
        std::size_t n = 0;
        for (std::size_t i = work_at; runs > 0 && i < received.size(); ++i)
            n += received[i].window == owner && received[i].msg == Msg::timer;
        return n;
    };
    ASSERT_TRUE(
        target->run_until([&] { return runs > 0 && !of(owner, Msg::key_up).empty() && ticks_after_work() >= 2; }, 3000))
        << runs << " runs, " << ticks_after_work() << " ticks after the work";
    kill_timer(owner, id);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inner_runs, 1);
    const std::vector<std::optional<CursorShape>> busy(2, CursorShape::busy), arrow(2, CursorShape::arrow);
    EXPECT_EQ(during, busy);
    EXPECT_EQ(inner_during, busy);
    EXPECT_EQ(std::vector<std::optional<CursorShape>>({target->cursor_over(owner), target->cursor_over(owned)}), arrow);
    for (std::size_t i = 0; i < work_at; ++i)
        EXPECT_NE(received[i].msg, Msg::timer) << "a tick came before the work, at " << i;
    EXPECT_GE(position_of(owner, Msg::key_down), work_at) << "the key came before the work";
    EXPECT_LT(position_of(owner, Msg::key_down), received.size());
}

TEST_P(BackendContract, TheClassIconIsTheIconTheWindowShows) {
    REQUIRE_FEATURE(Feature::icon);
    // A colour image (red with a blue square and a green bar) and a mask that is white
    // (transparent) in its left quarter and in one corner square.
    DcHandle dc = create_compatible_dc(nullptr);
    BitmapHandle colour = create_compatible_bitmap(dc, 32, 32);
    BitmapHandle mask = create_compatible_bitmap(dc, 32, 32);
    BitmapHandle original = select_object(dc, colour);
    fill(dc, {0, 0, 32, 32}, rgb(200, 30, 30));
    fill(dc, {10, 10, 20, 20}, rgb(20, 40, 220));
    fill(dc, {0, 26, 32, 30}, rgb(10, 180, 60));
    std::vector<std::uint32_t> expected(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const ColorRef c = get_pixel(dc, x, y);
            expected[std::size_t(y * 32 + x)] =
                0xFF000000u | (std::uint32_t(red_of(c)) << 16) | (std::uint32_t(green_of(c)) << 8) | blue_of(c);
        }
    select_object(dc, mask);
    fill(dc, {0, 0, 32, 32}, rgb(0, 0, 0));
    fill(dc, {0, 0, 8, 32}, rgb(255, 255, 255));
    fill(dc, {24, 0, 32, 6}, rgb(255, 255, 255));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (get_pixel(dc, x, y) == rgb(255, 255, 255)) expected[std::size_t(y * 32 + x)] = 0;
    select_object(dc, original);
    IconHandle icon = create_icon(colour, mask);
    ASSERT_NE(icon, nullptr);
    static int icon_classes = 0;
    const std::wstring class_name = L"ContractIcon" + std::to_wstring(++icon_classes);
    ASSERT_TRUE(register_class({class_name, record, icon}));

    WindowHandle window = make({250, 250, 250 + 200, 250 + 100}, ws_overlapped_window, nullptr, class_name);
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    const std::optional<std::vector<std::uint32_t>> shown = target->window_icon(window);
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->size(), expected.size()) << "no 32 x 32 icon on the window";
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Fully transparent pixels carry no colour worth comparing.
        const bool same = expected[i] == 0 ? ((*shown)[i] >> 24) == 0 : (*shown)[i] == expected[i];
        if (!same && wrong++ < 5)
            ADD_FAILURE() << "icon pixel (" << i % 32 << ", " << i / 32 << ") is " << std::hex << (*shown)[i]
                          << ", expected " << expected[i];
    }
    EXPECT_EQ(wrong, 0);
    destroy_window(window);
    destroy_icon(icon);
    delete_object(colour);
    delete_object(mask);
    delete_dc(dc);
}

// --- Closing -------------------------------------------------------------------------------------

TEST_P(BackendContract, TheCloseBoxSendsCloseAndARefusalKeepsTheWindow) {
    WindowHandle window = make({300, 200, 300 + 240, 200 + 160});
    refusing_close.insert(window);
    show_window(window, ShowCommand::show);
    target->wait_shown(window);
    target->activate(window, window);
    received.clear();
    target->press_close_box(window);
    ASSERT_TRUE(target->run_until([&] { return !of(window, Msg::close).empty(); }, 2000));
    target->run_for(100);
    EXPECT_TRUE(is_window(window)) << "a refused close keeps the window";
    EXPECT_EQ(target->native_visible(window), std::optional<bool>(true));
    EXPECT_EQ(messages_of(window), std::vector<Msg>{Msg::close}) << "one close and nothing else";

    // The default procedure destroys it.
    refusing_close.erase(window);
    target->press_close_box(window);
    ASSERT_TRUE(target->run_until([&] { return !is_window(window); }, 2000));
    const std::vector<Msg> seen = messages_of(window);
    const std::vector<Msg> tail(seen.end() - std::min<std::ptrdiff_t>(3, std::ptrdiff_t(seen.size())), seen.end());
    EXPECT_EQ(tail, (std::vector<Msg>{Msg::close, Msg::destroy, Msg::nc_destroy}));
}

TEST_P(BackendContract, ClosingAWindowDestroysItsOwnedWindowsPopupsAndEditBoxesFirst) {
    WindowHandle owner = make({300, 200, 300 + 240, 200 + 160});
    WindowHandle owned = make({700, 200, 700 + 200, 200 + 100}, ws_overlapped_window, owner);
    WindowHandle popup = make({310, 420, 310 + 40, 420 + 20}, ws_popup, owner);
    WindowHandle edit = create_edit(owner, {5, 5, 80, 25}, L"text", 0);
    set_window_proc(edit, record_edit);
    show_window(owner, ShowCommand::show);
    target->wait_shown(owner);
    target->activate(owner, owner);
    std::vector<std::uintptr_t> ids;
    for (WindowHandle w : {owner, owned, popup, edit})
        ids.push_back(target->native_id(w));
    received.clear();
    target->press_close_box(owner);
    ASSERT_TRUE(target->run_until([&] { return !is_window(owner); }, 2000));

    EXPECT_EQ(messages_of(owner), (std::vector<Msg>{Msg::close, Msg::destroy, Msg::nc_destroy}));
    for (WindowHandle w : {owned, popup, edit}) {
        EXPECT_FALSE(is_window(w));
        std::vector<Msg> seen = messages_of(w);
        // An edit box with the focus in its window may lose it first.
        seen.erase(std::remove(seen.begin(), seen.end(), Msg::kill_focus), seen.end());
        EXPECT_EQ(seen, (std::vector<Msg>{Msg::destroy, Msg::nc_destroy}));
        EXPECT_LT(position_of(w, Msg::nc_destroy), position_of(owner, Msg::destroy))
            << "what belongs to the window goes before it hears of its own destruction";
    }
    for (std::uintptr_t id : ids)
        EXPECT_TRUE(target->run_until([&] { return !target->native_exists(id); }, 2000)) << "a native window stays";
}

bool run_message_loop_until(const std::function<bool()>& done, unsigned timeout_ms) {
    // Registered once per process (false afterwards: classes outlive backends).
    register_class({L"ContractPump", [](WindowHandle w, Msg m, WParam wp, LParam lp) -> LResult {
                        if (m == Msg::timer) {
                            auto* check = static_cast<std::function<void()>*>(get_user_data(w));
                            if (check) (*check)();
                            return 0;
                        }
                        return default_window_proc(w, m, wp, lp);
                    }});
    CreateInfo info;
    info.class_name = L"ContractPump";
    info.x = 0;
    info.y = 0;
    info.w = 1;
    info.h = 1;
    WindowHandle pump = create_window(info);
    if (!pump) return false;
    const std::uint32_t start = tick_count();
    bool satisfied = done();
    std::function<void()> check = [&] {
        if (!satisfied) satisfied = done();
        if (satisfied || tick_count() - start >= timeout_ms) post_quit_message(0);
    };
    set_user_data(pump, &check);
    if (!satisfied) {
        set_timer(pump, 1, 5);
        Message message;
        while (get_message(message))
            dispatch_message(message);
    }
    set_user_data(pump, nullptr);
    destroy_window(pump);
    return satisfied;
}

}  // namespace Winlet::platform::contract
