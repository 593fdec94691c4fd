// The backend contract on the web backend, in headless Chromium: the user acts through the page's
// own events, dispatched on the elements the backend made (pointer events on the canvases, the
// title bars, the grips and the close boxes; key events on the focused element; text typed into an
// edit box with the browser's editing command), and the "native side" is the page: the elements'
// sizes and places, their stacking, the canvases' pixels, the icon's canvas, the pointer's style.
// The loop is the backend's frame, run with the page's time.

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "tests/winlet/platform/contract/contract_target.h"
#include "winlet/platform/backends/web/web_backend.h"
#include "winlet/platform/core/window_core.h"

namespace Winlet::platform::contract {
namespace {

// clang-format off
EM_JS(void, target_pointer, (int id, int type, int x, int y, int part), {
    // part 0: the client area's canvas (or the element under the point), 1: the title bar,
    // 2: the sizing grip. Points are the desktop's.
    const page = Module.winletPage;
    const desktop = document.querySelector(".winlet-desktop").getBoundingClientRect();
    const cx = desktop.left + x + 0.5, cy = desktop.top + y + 0.5;
    const types = ["pointerdown", "pointermove", "pointerup"];
    let element = null;
    if (type !== 0 && Module.targetGrab) element = Module.targetGrab;
    else if (part === 1) element = page.element(id).querySelector(".winlet-title");
    else if (part === 2) element = page.element(id).querySelector(".winlet-grip");
    else element = document.elementFromPoint(cx, cy);
    if (!element) return;
    if (type === 0) Module.targetGrab = element;
    if (type === 2) Module.targetGrab = null;
    element.dispatchEvent(new PointerEvent(types[type], { bubbles: true, cancelable: true, clientX: cx, clientY: cy,
                                                          button: type === 1 ? -1 : 0, buttons: type === 2 ? 0 : 1,
                                                          pointerId: 1, pointerType: "mouse", isPrimary: true }));
});

// Sends a move with no button down. While target_pointer holds a grab, the move goes to the
// grabbed element instead of the one under the point. The added 0.5 aims at the middle of a pixel,
// so a point never lies on the edge between two elements.
EM_JS(void, target_hover, (int x, int y), {
    const desktop = document.querySelector(".winlet-desktop").getBoundingClientRect();
    const cx = desktop.left + x + 0.5, cy = desktop.top + y + 0.5;
    const element = Module.targetGrab || document.elementFromPoint(cx, cy);
    if (element) element.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX: cx, clientY: cy,
                                                                           button: -1, buttons: 0, pointerId: 1 }));
});

// Key name and code are derived from vk, with ch as the first choice for the name: vk 65 with ch 0
// gives code "KeyA" and key "a", while vk 13 gives "Enter" for both, whatever ch is. The target is
// read once, so keyup goes to the element that got keydown even if a handler moved the focus in
// between.
EM_JS(void, target_key, (int vk, int ch), {
    const target = document.activeElement || document.body;
    const inEdit = target.classList && target.classList.contains("winlet-edit");
    let key = ch ? String.fromCodePoint(ch) : "", code = "";
    if (vk >= 65 && vk <= 90) code = "Key" + String.fromCharCode(vk);
    else if (vk >= 48 && vk <= 57) code = "Digit" + String.fromCharCode(vk);
    const named = { 32: ["Space", " "], 13: ["Enter", "Enter"], 9: ["Tab", "Tab"], 27: ["Escape", "Escape"],
                    8: ["Backspace", "Backspace"], 37: ["ArrowLeft", "ArrowLeft"], 38: ["ArrowUp", "ArrowUp"],
                    39: ["ArrowRight", "ArrowRight"], 40: ["ArrowDown", "ArrowDown"] };
    if (named[vk]) { code = named[vk][0]; key = named[vk][1]; }
    if (!key && code.startsWith("Key")) key = code.slice(3).toLowerCase();
    const down = new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true });
    target.dispatchEvent(down);
    // The browser types what an untrusted key event would have typed into an edit box.
    if (inEdit && !down.defaultPrevented) {
        // Backspace is told by vk, so its ch does not matter. Other characters below 32, such as
        // those of Enter or Escape, and a ch of 0 insert nothing.
        if (vk === 8) document.execCommand("delete");
        else if (ch >= 32) document.execCommand("insertText", false, String.fromCodePoint(ch));
    }
    target.dispatchEvent(new KeyboardEvent("keyup", { key, code, bubbles: true, cancelable: true }));
});

// An edit box gets its text through editing commands alone, and any other focused element gets key
// events alone. The focus is looked up once, before the first character.
EM_JS(void, target_type, (const char* text), {
    const target = document.activeElement || document.body;
    if (target.classList && target.classList.contains("winlet-edit")) {
        // One character at a time, as typed.
        for (const ch of UTF8ToString(text)) {
            // A backspace character in the text deletes backwards from the caret, or deletes the
            // selection if there is one.
            if (ch === "\b") document.execCommand("delete");
            else document.execCommand("insertText", false, ch);
        }
        return;
    }
    for (const ch of UTF8ToString(text)) {
        // "a" gives "KeyA", "7" gives "Digit7" and a space gives "Space"; other characters are
        // sent with an empty code and are known by their key only.
        const code = /[a-z]/i.test(ch) ? "Key" + ch.toUpperCase() : /[0-9]/.test(ch) ? "Digit" + ch : ch === " " ? "Space" : "";
        target.dispatchEvent(new KeyboardEvent("keydown", { key: ch, code, bubbles: true }));
        target.dispatchEvent(new KeyboardEvent("keyup", { key: ch, code, bubbles: true }));
    }
});

EM_JS(void, target_close_box, (int id), { Module.winletPage.element(id).querySelector(".winlet-close").click(); });

// The question box open now, answered: 1 yes, 0 no; writes what it saw.
EM_JS(int, target_answer, (int yes, int* owner), {
    const box = document.querySelector(".winlet-question");
    if (!box) return 0;
    HEAP32[owner >> 2] = Number(box.dataset.owner);
    const text = box.querySelector(".winlet-question-text").textContent;
    Module.targetQuestionText = text;
    const buttons = box.querySelectorAll("button");
    let chosen = null;
    for (const button of buttons) if (button.textContent === (yes ? "Yes" : "No")) chosen = button;
    if (!chosen) return 0;
    chosen.click();
    return 1;
});
// Hands over the text that target_answer stored before its click, so it can be read even if the
// box has gone by then. The copy is allocated on the C heap and the caller must free it. The extra
// byte is for the terminator, which lengthBytesUTF8 does not count.
EM_JS(char*, target_question_text, (), {
    const text = Module.targetQuestionText || "";
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});

// Asking for 8 is the way to tell a missing element from a real value, so it is answered before
// the -1 that every other question gets for one. An element with no client canvas, such as an edit
// box, is measured by its own box on the page.
EM_JS(int, target_geometry, (int id, int what), {
    // 0, 1: the canvas's width and height; 2, 3: its place on the desktop; 4: shown; 5: active;
    // 6: z order; 7: the owner's number; 8: the element exists.
    const element = document.getElementById("winlet-window-" + id);
    if (what === 8) return element ? 1 : 0;
    if (!element) return -1;
    const canvas = element.tagName === "CANVAS" ? element : element.querySelector("canvas:not(.winlet-icon)");
    const desktop = document.querySelector(".winlet-desktop").getBoundingClientRect();
    switch (what) {
    // This is the canvas's pixel buffer width, not its laid-out width, so it shows whether the
    // drawing surface itself was resized.
    case 0: return canvas ? canvas.width : Math.round(element.getBoundingClientRect().width);
    case 1: return canvas ? canvas.height : Math.round(element.getBoundingClientRect().height);
    // Page rectangles are relative to the viewport, so the desktop's own corner is taken off: a
    // canvas at 58 on a desktop that starts at 8 is at 50.
    case 2: return Math.round((canvas || element).getBoundingClientRect().left - desktop.left);
    case 3: return Math.round((canvas || element).getBoundingClientRect().top - desktop.top);
    case 4: return element.isConnected && getComputedStyle(element).display !== "none" ? 1 : 0;
    case 5: return element.classList.contains("winlet-active") ? 1 : 0;
    // Reads the inline style only; a window with none set counts as 0.
    case 6: return Number(element.style.zIndex || 0);
    // No owner reads as 0, the same number WebTarget::id gives for a null handle.
    case 7: return Number(element.dataset.owner || 0);
    }
    return -1;
});

// Packs the pixel with red in the lowest byte, as ColorRef has it: red 200, green 10, blue 20
// becomes 0x140AC8. The top byte of a real pixel is always zero, so 0xFFFFFFFF can stand for "no
// canvas". Alpha is dropped.
EM_JS(unsigned, target_pixel, (int id, int x, int y), {
    const element = document.getElementById("winlet-window-" + id);
    const canvas = element && (element.tagName === "CANVAS" ? element : element.querySelector("canvas:not(.winlet-icon)"));
    if (!canvas) return 0xFFFFFFFF;
    const p = canvas.getContext("2d").getImageData(x, y, 1, 1).data;
    return (p[2] << 16 | p[1] << 8 | p[0]) >>> 0;
});

// Writes 1024 words, row by row from the top, with alpha in the highest byte and blue in the
// lowest: opaque red 200, green 10, blue 20 becomes 0xFFC80A14. The caller's buffer must have room
// for all of them. Shifting out by 2 turns the byte address into an index of 32-bit words, and >>>
// 0 undoes the sign that a high alpha gives. Nothing is written unless the icon is exactly 32 by
// 32.
EM_JS(int, target_icon, (int id, unsigned* out), {
    const icon = document.getElementById("winlet-window-" + id).querySelector(".winlet-icon");
    if (!icon || icon.width !== 32 || icon.height !== 32) return 0;
    const p = icon.getContext("2d").getImageData(0, 0, 32, 32).data;
    for (let i = 0; i < 32 * 32; ++i)
        HEAPU32[(out >> 2) + i] = ((p[4 * i + 3] << 24) | (p[4 * i] << 16) | (p[4 * i + 1] << 8) | p[4 * i + 2]) >>> 0;
    return 1;
});

// Packs the look into bits that edit_look takes apart again, so the two must change together: 1
// right-aligned, 2 multi-line, 4 read-only, 8 vertical scroll bar, 16 wrapping. The last two are
// set for a text area only. A read-only one that scrolls and wraps gives 2 + 4 + 8 + 16 = 30.
EM_JS(int, target_edit_look, (int id), {
    const e = document.getElementById("winlet-window-" + id);
    if (!e) return -1;
    const multi = e.tagName === "TEXTAREA";
    return (getComputedStyle(e).textAlign === "right" ? 1 : 0) | (multi ? 2 : 0) | (e.readOnly ? 4 : 0) |
           (multi && getComputedStyle(e).overflowY === "scroll" ? 8 : 0) | (multi && e.wrap !== "off" ? 16 : 0);
});

EM_JS(int, target_busy, (int id), {
    const element = document.getElementById("winlet-window-" + id);
    return element && getComputedStyle(element).cursor === "wait" ? 1 : 0;
});

EM_JS(int, target_screen, (int what), {
    const desktop = document.querySelector(".winlet-desktop");
    return what === 0 ? desktop.clientWidth : desktop.clientHeight;
});
// clang-format on

class WebTarget final : public ContractTarget {
public:
    std::string install() override {
        // The other methods use this pointer without a check, so install must come first. The
        // target does not own the backend.
        backend = &web::install();
        return "";
    }
    std::string lacks(Feature feature) const override {
        switch (feature) {
            default:
                return "";
        }
    }

    // The backend's frame at the page's time, over and over, as the animation frames would run it.
    bool run_until(const std::function<bool()>& done, unsigned timeout_ms) override {
        // Each pass runs a frame, then busy work, then a waiting answer, and only then asks done,
        // so the condition sees the results of the same pass. It is asked before the deadline is
        // checked, so even a timeout of 0 gets one full pass.
        const double end = emscripten_get_now() + timeout_ms;
        for (;;) {
            backend->frame(emscripten_get_now());
            // As the page does, busy work runs once a frame has gone by since it was queued.
            if (backend->busy_waiting() && ++busy_frames > 1) {
                // The first pass that finds work waiting raises the count to 1 and leaves it; the
                // second raises it to 2 and runs it. Starting again from 0 gives the next work the
                // same wait.
                busy_frames = 0;
                backend->run_busy_work();
            }
            // The question may not be on the page yet. target_answer then returns 0 and the answer
            // stays pending for the next pass; once given, it is cleared so that a later question
            // is not answered by it.
            if (pending_answer) {
                int owner = 0;
                if (target_answer(*pending_answer, &owner)) {
                    seen.shown = true;
                    seen.owned_by_owner = asked_for && owner == backend->id_of(*asked_for);
                    char* text = target_question_text();
                    // Each byte becomes one wide character, which is right for ASCII text only.
                    seen.text = std::wstring(text, text + std::strlen(text));
                    std::free(text);
                    pending_answer.reset();
                }
            }
            if (done()) return true;
            if (emscripten_get_now() >= end) return false;
            // Spins for a millisecond so that the next frame gets a later time. The wait itself
            // does not go back to the browser's event loop.
            const double pause = emscripten_get_now() + 1;
            while (emscripten_get_now() < pause) {}
        }
    }
    // Lets time pass without running a frame, so the next frame finds the whole gap at once.
    void stall(unsigned ms) override {
        const double end = emscripten_get_now() + ms;
        while (emscripten_get_now() < end) {}
    }

    void wait_shown(WindowHandle) override { backend->frame(emscripten_get_now()); }
    // Presses and releases on the title bar, just inside the frame's top left corner. The title
    // bar is found by the window's number and not by what lies under the point, so a window
    // covered by another can be activated too. The wait ends when the focus arrives or after a
    // second, whichever is first.
    void activate(WindowHandle window, WindowHandle focus) override {
        const Bounds frame = get_window_rect(window);
        const int x = frame.left + 8, y = frame.top + 4;
        target_pointer(id(window), 0, x, y, 1);
        target_pointer(id(window), 2, x, y, 1);
        run_until([&] { return get_focus() == focus; }, 1000);
    }
    // The grip is dragged by the difference between the wanted and the present client size, since
    // the frame around it keeps its thickness: from 300 x 200 to 420 x 260 the pointer moves 120
    // right and 60 down. The client rectangle starts at 0, 0, so its right and bottom are its
    // size.
    void resize_by_user(WindowHandle window, Size client) override {
        const Bounds frame = get_window_rect(window);
        const Point origin = client_to_screen(window, {0, 0});
        const int gx = frame.right - 4, gy = frame.bottom - 4;
        const Size now = {get_client_rect(window).right, get_client_rect(window).bottom};
        target_pointer(id(window), 0, gx, gy, 2);
        target_pointer(id(window), 1, gx + client.w - now.w, gy + client.h - now.h, 2);
        target_pointer(id(window), 2, gx + client.w - now.w, gy + client.h - now.h, 2);
        (void)origin;
    }
    void press_close_box(WindowHandle window) override { target_close_box(id(window)); }

    void key(int vk, wchar_t character) override { target_key(vk, int(character)); }
    void type(std::wstring_view text) override {
        std::string utf8;
        // Each wide character is cut to one byte, so anything beyond ASCII would reach the page as
        // broken UTF-8.
        for (wchar_t ch : text)
            utf8 += char(ch);  // the cases type ASCII
        target_type(utf8.c_str());
    }
    // The press lands on whatever element is topmost at that point, which may be an edit box or
    // another window. That element is then grabbed until release.
    void press(WindowHandle window, Point client) override {
        const Point at = client_to_screen(window, client);
        target_pointer(id(window), 0, at.x, at.y, 0);
    }
    // After a press the move goes to the grabbed element, so the point may lie outside the window,
    // with negative coordinates too. With no press before it, the element under the point gets the
    // move.
    void drag(WindowHandle window, Point client) override {
        const Point at = client_to_screen(window, client);
        target_pointer(id(window), 1, at.x, at.y, 0);
    }
    // Ends the grab, so later moves go by the point again.
    void release(WindowHandle window, Point client) override {
        const Point at = client_to_screen(window, client);
        target_pointer(id(window), 2, at.x, at.y, 0);
    }
    void move_pointer(WindowHandle window, Point client) override {
        const Point at = client_to_screen(window, client);
        target_hover(at.x, at.y);
    }

    // Only records the answer; run_until gives it once the box is open, so this has to be called
    // before the question is asked. Clearing seen keeps an earlier question's findings from
    // passing for this one's.
    void answer_question(WindowHandle owner, std::wstring_view, bool yes) override {
        pending_answer = yes;
        asked_for = owner;
        seen = {};
    }
    QuestionSeen question_seen() override { return seen; }

    std::optional<Size> native_client_size(WindowHandle window) override {
        if (target_geometry(id(window), 8) == 0) return std::nullopt;
        return Size{target_geometry(id(window), 0), target_geometry(id(window), 1)};
    }
    std::optional<Point> native_client_origin(WindowHandle window) override {
        if (target_geometry(id(window), 8) == 0) return std::nullopt;
        return Point{target_geometry(id(window), 2), target_geometry(id(window), 3)};
    }
    // A window with no element counts as hidden, not as unknown, unlike the size and place above.
    std::optional<bool> native_visible(WindowHandle window) override {
        if (target_geometry(id(window), 8) == 0) return false;
        return target_geometry(id(window), 4) == 1;
    }
    std::optional<bool> native_active(WindowHandle window) override { return target_geometry(id(window), 5) == 1; }
    // Both must hold: the element names the owner, and it is stacked strictly above it.
    std::optional<bool> natively_owned_by(WindowHandle owned, WindowHandle owner) override {
        return target_geometry(id(owned), 7) == id(owner) &&
               target_geometry(id(owned), 6) > target_geometry(id(owner), 6);
    }
    // The number is part of the element's id on the page, so native_exists can still look for the
    // element when the window handle is no longer usable.
    std::uintptr_t native_id(WindowHandle window) override { return std::uintptr_t(id(window)); }
    bool native_exists(std::uintptr_t native) override { return target_geometry(int(native), 8) == 1; }
    std::optional<std::vector<ColorRef>> screen_pixels(WindowHandle window, const std::vector<Point>& client) override {
        // The canvases are read directly below, so the backend is flushed first instead of waiting
        // for the next frame.
        backend->flush();
        std::vector<ColorRef> pixels;
        for (Point p : client)
            pixels.push_back(target_pixel(id(window), p.x, p.y));
        return pixels;
    }
    std::optional<EditLook> edit_look(WindowHandle edit) override {
        const int look = target_edit_look(id(edit));
        if (look < 0) return std::nullopt;
        return EditLook{(look & 1) != 0, (look & 2) != 0, (look & 4) != 0, (look & 8) != 0, (look & 16) != 0};
    }
    std::optional<std::vector<std::uint32_t>> window_icon(WindowHandle window) override {
        // Sized before the call because the page writes straight into this memory.
        std::vector<std::uint32_t> pixels(32 * 32);
        if (!target_icon(id(window), pixels.data())) return std::nullopt;
        return pixels;
    }
    std::optional<CursorShape> cursor_over(WindowHandle window) override {
        // The page is asked only about the wait pointer, so any other style is reported as the
        // arrow.
        return target_busy(id(window)) ? CursorShape::busy : CursorShape::arrow;
    }
    Size default_client_size() override { return {640, 480}; }
    Size native_screen_size() override { return {target_screen(0), target_screen(1)}; }

private:
    // Zero stands for no window, which matches an element without an owner.
    int id(WindowHandle window) const { return window ? backend->id_of(*window) : 0; }

    web::WebBackend* backend = nullptr;
    int busy_frames = 0;  // frames run while busy work waits
    // Empty while no answer is due; a held false means "No" and is still to be given.
    std::optional<bool> pending_answer;
    WindowHandle asked_for = nullptr;
    QuestionSeen seen;
};

// Makes a new target for each call, so grab-free C++ state such as the pending answer starts
// empty.
std::unique_ptr<ContractTarget> make_web_target() { return std::make_unique<WebTarget>(); }

}  // namespace

// Runs every case of the shared contract suite once, with the web target as its single parameter.
INSTANTIATE_TEST_SUITE_P(Web, BackendContract, ::testing::Values(TargetKind{"web", &make_web_target}), kind_name);

}  // namespace Winlet::platform::contract
