#include "tools/soak/soak.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Packlead::Soak {
namespace {

constexpr int exit_fault = 1;

const std::string main_title = "Packlead>* : Action view";
const std::string history_title = "Packlead>* : History view";
const std::string info_title = "Dog info.";
const std::string narrative_title = "Packlead>* : Narrative";

constexpr double check_interval_s = 3.0;  // between two checks that the program answers
constexpr int answer_limit_ms = 2000;     // for the main window's picture to change after a key
// A jump of 500000 encounters runs on the program's main thread; with a large population, in the
// sanitizer build, it takes longer than the answer limit. While the program keeps a core busy it is
// working, not hung: the check waits on, up to this long, for the key's change to reach the screen.
constexpr double busy_limit_s = 600.0;
constexpr double busy_share = 0.5;  // of one core, over the last 2 s: the program is working
// The smallest main window the answer check works on: K changes the layout of the whole diagram.
constexpr int check_min_w = 400, check_min_h = 300;

// The processor time the process has used so far (user and system), in seconds; negative when it
// cannot be read.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return -1;
    // The command name in parentheses may hold blanks: the fields are counted after its end.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state (field 3) ... utime is field 14 and stime field 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

// After a wait that ended without what it waited for: while the program keeps a core busy, it is
// still working on an earlier action (a long jump on its main thread), not hung, so this waits on in
// steps of 2 s, up to busy_limit_s from since. True once done_within (which waits up to the
// milliseconds it is given) sees it done.
bool Soak::done_while_busy(const std::function<bool(int)>& done_within, double cpu_before, Clock::time_point since) {
    const Clock::time_point limit =
        since + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(busy_limit_s));
    for (;;) {
        const Clock::time_point now = Clock::now();
        const double wall = std::chrono::duration<double>(now - since).count();
        const double cpu = cpu_seconds(pid);
        if (cpu < 0 || cpu_before < 0 || cpu - cpu_before < busy_share * wall || now > limit) return false;
        cpu_before = cpu;
        since = now;
        if (done_within(2000)) return true;
    }
}

// The keys that answer the close question on the platform: GTK's question takes its buttons'
// mnemonics (alt+y, alt+n); a message box of USER takes the answers' letters alone (y, n), which
// is how the end-to-end test answers it under Wine.
void Soak::answer_question(bool yes) {
    const KeySym key = yes ? XK_y : XK_n;
    x.key(key, false, false, options.platform == Platform::gtk);
}

std::string Soak::answer_keys(bool yes) const {
    return std::string(options.platform == Platform::gtk ? "alt+" : "") + (yes ? "y" : "n");
}

// Asks the window manager to close the main window (restored first, as a user sees it) and answers
// the program's question. The question may come late while the program is busy.
void Soak::answer_close_question(bool yes, const std::string& when) {
    restore(main_window);
    const auto asked = Clock::now();
    const double cpu_asked = cpu_seconds(pid);
    x.close(main_window);
    std::vector<Window> question;
    const auto question_in = [&](int ms) {
        for (int waited = 0; (question = dialogs()).empty(); waited += 50) {
            if (waited >= ms) return false;
            wait_ms(50);
        }
        return true;
    };
    if (!question_in(5000) && !done_while_busy(question_in, cpu_asked, asked))
        fail("closing the main window" + when +
             " asked no question within 5 s (nor later while the program kept a core busy)");
    if (x.iconic(question.front())) restore(main_window);
    activate_dialog(question.front());
    wait_ms(200);  // the question must have the keyboard before its answer is typed
    answer_question(yes);
}

void Soak::note(const std::string& line) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%9.3f  ", elapsed());
    const std::string full = stamp + line;
    std::fprintf(log, "%s\n", full.c_str());
    std::fflush(log);
    last_lines.push_back(full);
    if (last_lines.size() > 25) last_lines.pop_front();
}

void Soak::fail(const std::string& message) {
    note("FAULT: " + message);
    std::fprintf(stderr, "packlead-soak: FAULT after %.1f s (seed %u): %s\n", elapsed(), options.seed, message.c_str());
    std::fprintf(stderr, "--- the last log lines:\n");
    for (const std::string& line : last_lines)
        std::fprintf(stderr, "%s\n", line.c_str());
    const std::string tail = errors.tail(60);
    if (!tail.empty()) std::fprintf(stderr, "--- the end of packlead's standard error:\n%s", tail.c_str());
    if (pid > 0) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    std::exit(exit_fault);
}

// The process is alive and its standard error holds no fault.
void Soak::check_health() {
    if (const auto fault = errors.poll()) fail("packlead's standard error reports: " + *fault);
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
        pid = -1;
        errors.poll();
        if (WIFSIGNALED(status))
            fail("packlead ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
                 ")");
        fail("packlead ended by itself with exit code " + std::to_string(WEXITSTATUS(status)));
    }
}

void Soak::wait_ms(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        x.pump(std::min<int>(
            50,
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) + 1));
        check_health();
    }
}

bool Soak::start_program() {
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The child: standard error to the file, standard input and output to /dev/null.
        const int null = ::open("/dev/null", O_RDWR);
        const char* path = getenv("PACKLEAD_SOAK_STDERR");
        const int error = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        if (error >= 0) dup2(error, 2);
        if (getenv("ASAN_OPTIONS") == nullptr) setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const std::string seed = std::to_string(options.seed);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(options.program.c_str()));
        for (const std::string& argument : options.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(const_cast<char*>("--seed"));
        argv.push_back(const_cast<char*>(seed.c_str()));
        argv.push_back(nullptr);
        execv(options.program.c_str(), argv.data());
        std::fprintf(stderr, "packlead-soak: cannot start %s: %s\n", options.program.c_str(), std::strerror(errno));
        _exit(127);
    }
    std::string command = options.program;
    for (const std::string& argument : options.arguments)
        command += " " + argument;
    note("started " + command + " --seed " + std::to_string(options.seed) + " (pid " + std::to_string(pid) + ")");
    // Its main window: a viewable one with the title, within 20 s (a sanitizer build starts slowly),
    // or 60 s under Wine (the first program of a Wine session starts Wine's desktop process too).
    const int first_window_s = options.platform == Platform::wine ? 60 : 20;
    const auto limit = Clock::now() + std::chrono::seconds(first_window_s);
    while (Clock::now() < limit) {
        for (Window window : x.windows_titled(main_title))
            if (x.viewable(window)) {
                main_window = window;
                break;
            }
        if (main_window != 0) break;
        wait_ms(50);
    }
    if (main_window == 0)
        fail("no viewable window titled '" + main_title + "' within " + std::to_string(first_window_s) + " s");
    char line[128];
    std::snprintf(line, sizeof line, "main window 0x%lx", main_window);
    note(line);
    // A size at which the bars fit, as a user would give it, at the top left of the screen.
    x.resize(main_window, std::min(1240, x.screen_width() - 20), std::min(900, x.screen_height() - 60));
    wait_ms(300);
    x.activate(main_window, 2000);
    return true;
}

void Soak::track_windows() {
    // A window counts once it has its title (a window on its way out may have none left).
    for (Window window : x.client_windows())
        if (!seen_windows.contains(window))
            if (const std::string title = x.title(window); !title.empty()) {
                seen_windows.insert(window);
                ++opened_by_title[title];
            }
}

// The windows titled like the main window that are not it: the question and the error message.
std::vector<Window> Soak::dialogs() {
    std::vector<Window> found;
    for (Window window : x.windows_titled(main_title))
        if (window != main_window && x.viewable(window)) found.push_back(window);
    return found;
}

// Gives a message box the keyboard, asking again while it does not have it: keys typed while
// another of the program's windows has it (the history and narrative windows stay enabled while the
// box is up) would go to that window.
bool Soak::activate_dialog(Window dialog) {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (x.activate(dialog, 1000)) return true;
    return false;
}

// Those that the window manager minimised with the main window (under Wine a box whose owner is
// minimised goes with it): still open, and waiting for an answer.
std::vector<Window> Soak::minimised_dialogs() {
    std::vector<Window> found;
    for (Window window : x.windows_titled(main_title))
        if (window != main_window && x.iconic(window)) found.push_back(window);
    return found;
}

// Brings a minimised or hidden window back as a user would. A window minimised together with the
// main window (the window manager minimises an owned window's owner with it, and the owner's other
// owned windows) comes back when the main window does, from its task bar entry: under Wine only
// then, because USER hides the owned windows of a minimised window, and mapping such a window from
// outside shows it on the screen while the program still has it hidden. The main window is
// restored first; the window itself only if it is still not back.
std::string Soak::restore(Window window) {
    std::string done;
    auto back = [&](Window w) { return x.viewable(w) && !x.iconic(w); };
    if (back(window)) return done;
    if (window != main_window && !back(main_window)) {
        x.map_raised(main_window);
        for (int i = 0; i < 40 && !(back(main_window) && back(window)); ++i)
            wait_ms(25);
        done = "restored the main window first; ";
    }
    if (!back(window)) {
        x.map_raised(window);
        for (int i = 0; i < 40 && !back(window); ++i)
            wait_ms(25);
        done += "restored it; ";
    }
    return done;
}

// A message box that an action left open (the question after a click on the close box of the
// frame, the error message after OK with a bad number) is answered as a user would: No to the
// question (answer_question); Escape closes the error message. A box minimised with the main window
// comes back with it first. While the program keeps a core busy after the answer (a jump that
// earlier keys started), the box may stay on the screen: the program takes it down once it reads
// its messages again, so the soak waits, without typing more, as the answer check does.
void Soak::dismiss_dialogs() {
    const std::string keys = answer_keys(false);
    const auto gone_within = [&](int ms) {
        for (int waited = 0; !dialogs().empty() || !minimised_dialogs().empty(); waited += 50) {
            if (waited >= ms) return false;
            wait_ms(50);
        }
        return true;
    };
    for (int round = 0; round < 6; ++round) {
        if (!minimised_dialogs().empty()) {
            restore(main_window);
            note("  a message box was minimised with the main window: restored the main window");
        }
        const std::vector<Window> open = dialogs();
        if (open.empty()) return;
        const Window dialog = open.front();
        const bool active = activate_dialog(dialog);
        wait_ms(150);
        const auto answered = Clock::now();
        const double cpu_answered = cpu_seconds(pid);
        answer_question(false);
        wait_ms(300);
        if (x.exists(dialog) && x.viewable(dialog)) {
            x.key(XK_Escape);
            wait_ms(300);
        }
        ++dialogs_dismissed;
        char line[200];
        std::snprintf(line, sizeof line, "  a message box 0x%lx was open%s: %s, then Escape if it stayed", dialog,
                      active ? "" : " (and did not become active)", keys.c_str());
        note(line);
        if (!gone_within(500) && done_while_busy(gone_within, cpu_answered, answered)) {
            const double s = std::chrono::duration<double>(Clock::now() - answered).count();
            ++dialogs_gone_while_busy;
            std::snprintf(line, sizeof line, "  the message box went after %.1f s of a busy core", s);
            note(line);
        }
    }
    if (!dialogs().empty() || !minimised_dialogs().empty())
        fail("a message box stays open after " + keys + " and Escape while the program leaves the processor idle" +
             describe_dialogs());
}

// For the report of a box that stays: each such window's place, size and owner, the main window's
// state, and the box's picture next to the log.
std::string Soak::describe_dialogs() {
    std::string text;
    std::vector<Window> boxes = dialogs();
    const std::vector<Window> minimised = minimised_dialogs();
    boxes.insert(boxes.end(), minimised.begin(), minimised.end());
    for (Window box : boxes) {
        const auto area = x.client_rect(box);
        char line[200];
        std::snprintf(line, sizeof line, "; 0x%lx: %dx%d at %d,%d, %s, owner 0x%lx", box, area ? area->w : 0,
                      area ? area->h : 0, area ? area->x : 0, area ? area->y : 0, x.iconic(box) ? "minimised" : "shown",
                      x.owner_of(box));
        text += line;
        if (area && !options.log.empty() && !x.iconic(box)) {
            char name[64];
            std::snprintf(name, sizeof name, ".box-0x%lx.ppm", box);
            text += save_picture(x.capture(*area), options.log + name);
        }
    }
    char line[120];
    std::snprintf(line, sizeof line, "; the main window 0x%lx is %s", main_window,
                  !x.exists(main_window)    ? "gone"
                  : x.iconic(main_window)   ? "minimised"
                  : x.viewable(main_window) ? "shown"
                                            : "hidden");
    return text + line;
}

std::optional<Window> Soak::window_of(Role role, const Action& action) {
    auto first_titled = [&](const std::string& title) -> std::optional<Window> {
        for (Window window : x.windows_titled(title))
            if (title != main_title || window == main_window) return window;
        return std::nullopt;
    };
    switch (role) {
        case Role::action_view:
            return first_titled(main_title);
        case Role::history_view:
            return first_titled(history_title);
        case Role::dog_info:
            return first_titled(info_title);
        case Role::narrative:
            return first_titled(narrative_title);
        case Role::any_open: {
            std::vector<Window> open;
            for (Role each : {Role::action_view, Role::history_view, Role::dog_info, Role::narrative})
                if (const auto window = window_of(each, action)) open.push_back(*window);
            if (open.empty()) return std::nullopt;
            return open[action.index % open.size()];
        }
    }
    return std::nullopt;
}

namespace {

std::string point_text(int px, int py, const Rect& area) {
    char text[96];
    const bool inside = px >= area.x && py >= area.y && px < area.x + area.w && py < area.y + area.h;
    std::snprintf(text, sizeof text, "(%d, %d)%s", px, py, inside ? "" : " outside the window");
    return text;
}

}  // namespace

std::pair<int, int> Soak::point_on(double fx, double fy, const Rect& area) const {
    return {area.x + static_cast<int>(std::floor(fx * area.w)), area.y + static_cast<int>(std::floor(fy * area.h))};
}

std::string Soak::click_at(const Action& action, const Rect& area, bool twice) {
    auto [px, py] = point_on(action.x, action.y, area);
    px = std::clamp(px, 0, x.screen_width() - 1);
    py = std::clamp(py, 0, x.screen_height() - 1);
    x.click(px, py);
    if (twice) {
        x.pump(60);
        x.button(1, true);
        x.pump(20);
        x.button(1, false);
    }
    return std::string(twice ? "double-clicked at " : "clicked at ") + point_text(px, py, area);
}

// A minimised window is restored before it is closed, as a user sees the window that he closes.
std::string Soak::close_action(Window window) {
    const std::string restored = restore(window);
    if (window != main_window) {
        const std::string title = x.title(window);
        x.close(window);
        for (int i = 0; i < 40 && x.exists(window) && x.viewable(window); ++i)
            wait_ms(50);
        return restored + (x.exists(window) && x.viewable(window)
                               ? "asked the window manager to close '" + title + "'; it stays"
                               : "closed '" + title + "' through the window manager");
    }
    answer_close_question(false, "");
    for (int i = 0; i < 60 && !dialogs().empty(); ++i)
        wait_ms(50);
    if (!dialogs().empty()) {
        dismiss_dialogs();
        return restored + "asked to close the main window: the question stayed after " + answer_keys(false) +
               ", dismissed";
    }
    wait_ms(200);
    if (!x.viewable(main_window)) fail("the main window is gone after No to the question");
    ++questions_answered;
    return restored + "asked to close the main window; answered No: it stays and the program goes on";
}

std::string Soak::apply(const Action& action) { return perform(*this, action); }

std::string Soak::on_target(const Action& action, const std::function<std::string(Window, const Rect&)>& act) {
    const auto target = window_of(action.role, action);
    if (!target) return skip_text(action);
    const Window window = *target;
    std::string done = restore(window);
    const bool active = x.activate(window, 1000);
    if (!active) done += "not active; ";
    const auto area = x.client_rect(window);
    if (!area) return done + "skipped: the window went away";
    return done + act(window, *area);
}

std::string Soak::skip_text(const Action& action) {
    return std::string("skipped: no ") + role_name(action.role) + " window is open";
}

std::string Soak::perform_click(const Action& action) {
    return on_target(action, [&](Window, const Rect& area) { return click_at(action, area, false); });
}

std::string Soak::perform_double_click(const Action& action) {
    return on_target(action, [&](Window, const Rect& area) { return click_at(action, area, true); });
}

std::string Soak::perform_drag(const Action& action) {
    return on_target(action, [&](Window, const Rect& area) {
        // A drag starts inside the window (a press outside would be another window's) and may end
        // outside it.
        auto [px, py] = point_on(action.x, action.y, area);
        px = std::clamp(px, area.x, area.x + std::max(area.w, 1) - 1);
        py = std::clamp(py, area.y, area.y + std::max(area.h, 1) - 1);
        auto [ex, ey] = point_on(action.x2, action.y2, area);
        // The pointer stays on the screen.
        ex = std::clamp(ex, 0, x.screen_width() - 1);
        ey = std::clamp(ey, 0, x.screen_height() - 1);
        x.pointer_to(px + 1, py);
        x.pump(5);
        x.pointer_to(px, py);
        x.pump(10);
        x.button(1, true);
        const int steps = std::max(action.steps, 1);
        for (int i = 1; i <= steps; ++i) {
            x.pointer_to(px + (ex - px) * i / steps, py + (ey - py) * i / steps);
            x.pump(std::max(action.pause_ms, 1));
        }
        x.button(1, false);
        return "dragged from " + point_text(px, py, area) + " to " + point_text(ex, ey, area);
    });
}

std::string Soak::perform_key(const Action& action) {
    return on_target(action, [&](Window, const Rect&) {
        if (action.key == Key::j) ++jumps;
        x.key(XStringToKeysym(key_name(action.key)), action.shift);
        return std::string("pressed ") + (action.shift ? "shift+" : "") + key_name(action.key);
    });
}

std::string Soak::perform_type_text(const Action& action) {
    return on_target(action, [&](Window, const Rect&) {
        int typed = 0;
        for (char c : action.text) {
            typed += x.type_char(c) ? 1 : 0;
            x.pump(10);
        }
        return "typed " + std::to_string(typed) + " of " + std::to_string(action.text.size()) + " characters";
    });
}

std::string Soak::perform_paste_text(const Action& action) {
    return on_target(action, [&](Window, const Rect&) {
        const std::uint64_t before = x.selection_requests_served();
        x.offer_text(action.text);
        x.key(XK_v, false, true);
        wait_ms(250);
        const std::uint64_t served = x.selection_requests_served() - before;
        return "ctrl+v with the text on the clipboard; " + std::to_string(served) +
               (served > 0 ? " request(s) for it served" : " request for it (no edit box had the focus)");
    });
}

std::string Soak::perform_resize(const Action& action) {
    return on_target(action, [&](Window window, const Rect&) {
        x.resize(window, action.width, action.height);
        wait_ms(150);
        const auto now = x.client_rect(window);
        char text[96];
        std::snprintf(text, sizeof text, "resized: client %d x %d", now ? now->w : 0, now ? now->h : 0);
        return std::string(text);
    });
}

std::string Soak::perform_minimise_restore(const Action& action) {
    return on_target(action, [&](Window window, const Rect&) {
        x.iconify(window);
        wait_ms(action.pause_ms);
        const bool was_iconic = x.iconic(window);
        const bool main_too = window != main_window && x.iconic(main_window);
        restore(window);
        return std::string(was_iconic ? "minimised" : "asked to minimise (not iconic yet)") +
               (main_too ? " with the main window, " : ", ") +
               (x.viewable(window) && !x.iconic(window) ? "restored" : "restore asked, not back yet");
    });
}

// A close goes to the window as it is, without restoring or activating it first.
std::string Soak::perform_close_window(const Action& action) {
    const auto target = window_of(action.role, action);
    return target ? close_action(*target) : skip_text(action);
}

std::string Soak::perform_wait(const Action& action) {
    wait_ms(action.pause_ms);
    return "waited";
}

// The program answers: the main window, raised and large enough, changes its picture within 2 s
// of K (which hides or shows the info panes). With the keyboard in the reset's edit box, K is
// refused there; then Tab (which leaves the edit box) and K again.
void Soak::check_answers() {
    ++checks;
    std::string prepared;
    const Rect area = prepare_for_check(prepared);

    // Only the parts of the window that nothing covers count.
    const UncoveredPicture picture = capture_uncovered(area);
    if (picture.visible < 2000) {
        ++checks_covered;
        note("check: the main window is covered (" + std::to_string(picture.visible) +
             " pixels visible); not checked this time");
        return;
    }
    if (answers_k(picture, prepared)) return;
    fail_unanswered(picture, prepared);
}

// Makes the main window restored, big enough, on the screen and active, the pointer away; returns its client area.
Rect Soak::prepare_for_check(std::string& prepared) {
    dismiss_dialogs();
    // A click outside the window may have hit the frame's icon and opened the window manager's
    // menu, which then holds the keyboard: Escape closes it (and means nothing to the program).
    x.key(XK_Escape);
    wait_ms(100);
    if (!restore(main_window).empty()) prepared += " restored;";
    auto area = x.client_rect(main_window);
    if (!area) fail("the main window is gone");
    if (area->w < check_min_w || area->h < check_min_h || area->x < 0 || area->y < 0 ||
        area->x + area->w > x.screen_width() || area->y + area->h > x.screen_height()) {
        x.resize(main_window, std::max(area->w, 640), std::max(area->h, 480));
        wait_ms(300);
        area = x.client_rect(main_window);
        if (area && (area->x + area->w > x.screen_width() || area->y + area->h > x.screen_height() || area->x < 0 ||
                     area->y < 0)) {
            x.move_frame(main_window, 0, 0);
            wait_ms(300);
            area = x.client_rect(main_window);
        }
        prepared += " resized;";
    }
    if (!area) fail("the main window is gone");
    if (!x.activate(main_window, 1500)) prepared += " not active;";
    // The pointer away from the window, so that no hover or tooltip changes the picture.
    x.pointer_to(x.screen_width() - 2, x.screen_height() - 2);
    wait_ms(100);
    return *area;
}

// Captures the main window's client area and marks the pixels that no other window covers.
Soak::UncoveredPicture Soak::capture_uncovered(const Rect& area) {
    const std::vector<Rect> covered = x.covering(main_window);
    Picture before = x.capture(area);
    std::vector<char> counted(before.pixels.size(), 1);
    std::size_t visible = before.pixels.size();
    for (const Rect& c : covered)
        for (int yy = std::max(c.y, before.area.y); yy < std::min(c.y + c.h, before.area.y + before.area.h); ++yy)
            for (int xx = std::max(c.x, before.area.x); xx < std::min(c.x + c.w, before.area.x + before.area.w); ++xx) {
                char& flag =
                    counted[static_cast<std::size_t>(yy - before.area.y) * static_cast<std::size_t>(before.area.w) +
                            static_cast<std::size_t>(xx - before.area.x)];
                visible -= flag;
                flag = 0;
            }
    return {std::move(before), std::move(counted), visible};
}

// True once an uncovered pixel of the picture differs on the screen, within ms.
bool Soak::picture_changed_within(const UncoveredPicture& picture, int ms) {
    const Picture& before = picture.before;
    const std::vector<char>& counted = picture.counted;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        wait_ms(50);
        const Picture now = x.capture(before.area);
        if (now.pixels.size() != before.pixels.size())
            return true;  // the window moved or changed size: it was painted anew
        for (std::size_t i = 0; i < now.pixels.size(); ++i)
            if (counted[i] && now.pixels[i] != before.pixels[i]) return true;
    }
    return false;
}

// Presses K (then Tab and K) and waits for the picture to change, on while a core is busy; true once it did.
bool Soak::answers_k(const UncoveredPicture& picture, const std::string& prepared) {
    auto changed_within = [&](int ms) { return picture_changed_within(picture, ms); };
    // While the picture stays the same and the program keeps a core busy, it waits on without
    // sending anything more, because a second K queued behind the first would undo its change
    // before the screen shows it.
    auto changed_while_busy = [&](double cpu_before, Clock::time_point since) {
        return done_while_busy(changed_within, cpu_before, since);
    };
    auto note_busy = [&](Clock::time_point asked, const std::string& how) {
        const double s = std::chrono::duration<double>(Clock::now() - asked).count();
        ++checks_busy;
        longest_busy_s = std::max(longest_busy_s, s);
        char line[200];
        std::snprintf(line, sizeof line,
                      "check:%s alive, clean standard error, %s changed the picture after %.1f s "
                      "of a busy core (busy, not hung)",
                      prepared.c_str(), how.c_str(), s);
        note(line);
    };
    const auto asked = Clock::now();
    const double cpu_asked = cpu_seconds(pid);
    x.key(XK_k);
    if (changed_within(1000)) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
        char line[160];
        std::snprintf(line, sizeof line, "check:%s alive, clean standard error, K changed the picture within %.0f ms",
                      prepared.c_str(), ms);
        note(line);
        return true;
    }
    if (changed_while_busy(cpu_asked, asked)) {
        note_busy(asked, "K");
        return true;
    }
    const auto asked_again = Clock::now();
    const double cpu_asked_again = cpu_seconds(pid);
    x.key(XK_Tab);
    x.key(XK_k);
    if (changed_within(answer_limit_ms)) {
        ++checks_after_tab;
        note("check:" + prepared + " alive; K alone changed nothing, Tab and K changed the picture");
        return true;
    }
    if (changed_while_busy(cpu_asked_again, asked_again)) {
        ++checks_after_tab;
        note_busy(asked_again, "Tab and K");
        return true;
    }
    return false;
}

// Where the program's main thread is, as gdb shows it; empty when there is no gdb.
std::string Soak::main_thread_backtrace() {
    std::string where;
    if (access("/usr/bin/gdb", X_OK) == 0) {
        const std::string command = "/usr/bin/gdb -p " + std::to_string(pid) +
                                    " -batch -ex 'thread 1' -ex bt 2>/dev/null | grep '^#' | head -40";
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                where += buffer;
            pclose(pipe);
        }
    }
    return where;
}

// Saves the picture as a PPM file; returns the words naming it for the report, empty when not saved.
std::string Soak::save_picture(const Picture& picture, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::string();
    std::fprintf(file, "P6\n%d %d\n255\n", picture.area.w, picture.area.h);
    for (const std::uint32_t p : picture.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
    return "; the picture is in " + path;
}

// Saves the picture next to the log; returns the words naming it for the report, empty when not saved.
std::string Soak::save_unanswered_picture(const Picture& before) {
    return options.log.empty() ? std::string() : save_picture(before, options.log + ".unanswered.ppm");
}

// Fails the soak for a program that did not answer, with what the report needs to see why.
void Soak::fail_unanswered(const UncoveredPicture& picture, const std::string& prepared) {
    const Picture& before = picture.before;
    const std::size_t visible = picture.visible;
    // For the report: whether it answers late or not at all (hung), and where it is.
    const bool late = picture_changed_within(picture, 30000);
    const std::string where = late ? std::string() : main_thread_backtrace();
    // The picture that did not change, next to the log, to see what the window showed.
    const std::string saved = save_unanswered_picture(before);
    char more[256];
    std::snprintf(more, sizeof more, "%s (area %d,%d %dx%d, %zu pixels visible;%s)",
                  late ? " (it changed later)" : " (nor in 30 s more)", before.area.x, before.area.y, before.area.w,
                  before.area.h, visible, prepared.c_str());
    fail("the main window's picture did not change within " + std::to_string(answer_limit_ms) +
         " ms of K (nor of Tab and K) while the program left the processor idle, or within " +
         std::to_string(static_cast<int>(busy_limit_s)) + " s of a busy core: the program does not answer" + more +
         saved + (where.empty() ? std::string() : "\n--- its main thread:\n" + where));
}

// Closes the main window with the window manager, answers Yes and expects exit code 0.
void Soak::finish() {
    dismiss_dialogs();
    note("closing: the window manager's close of the main window, then Yes (" + answer_keys(true) + ")");
    answer_close_question(true, " at the end");
    const auto limit = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (true) {
        x.pump(50);
        if (const auto fault = errors.poll()) fail("packlead's standard error reports: " + *fault);
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (Clock::now() >= limit) fail("packlead did not end within 10 s of Yes");
    }
    pid = -1;
    if (const auto fault = errors.poll()) fail("packlead's standard error reports: " + *fault);
    if (WIFSIGNALED(status)) fail("packlead ended by signal " + std::to_string(WTERMSIG(status)) + " after Yes");
    if (WEXITSTATUS(status) != 0)
        fail("packlead ended with exit code " + std::to_string(WEXITSTATUS(status)) + " after Yes, not 0");
    note("packlead ended with exit code 0");
}

int Soak::run() {
    started = Clock::now();
    if (!start_program()) fail("cannot start " + options.program);
    track_windows();
    const double min_gap = 1.0 / options.rate;
    double next_check = check_interval_s;
    int actions = 0;
    while (elapsed() < options.seconds) {
        const double began = elapsed();
        const Action action = stream.next();
        const std::string result = apply(action);
        const bool skipped = result.rfind("skipped", 0) == 0;
        ++(skipped ? skipped_by_kind : done_by_kind)[kind_name(action.kind)];
        ++actions;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%9.3f  ", began);
        const std::string line = describe(action) + "  ->  " + result;
        // The time is the action's start, so that a replay meets the same state of the timers.
        std::fprintf(log, "%s%s\n", stamp, line.c_str());
        std::fflush(log);
        last_lines.push_back(stamp + line);
        if (last_lines.size() > 25) last_lines.pop_front();
        check_health();
        track_windows();
        if (!dialogs().empty() || !minimised_dialogs().empty()) dismiss_dialogs();
        if (elapsed() >= next_check) {
            check_answers();
            next_check = elapsed() + check_interval_s;
        }
        const double gap = began + min_gap - elapsed();
        if (gap > 0) wait_ms(static_cast<int>(gap * 1000));
    }
    check_answers();
    finish();
    track_windows();

    std::printf("packlead-soak: seed %u, %.1f s, %d actions, all checks held\n", options.seed, elapsed(), actions);
    std::printf("  actions done by kind:");
    for (const auto& [kind, n] : done_by_kind)
        std::printf(" %s %d", kind.c_str(), n);
    std::printf("\n  skipped (no window of the role):");
    for (const auto& [kind, n] : skipped_by_kind)
        std::printf(" %s %d", kind.c_str(), n);
    std::printf("\n  windows opened by title:");
    for (const auto& [title, n] : opened_by_title)
        std::printf(" '%s' %d", title.c_str(), n);
    std::printf("\n  J presses sent: %d (each runs 500000 encounters where it reaches a window that takes it)\n",
                jumps);
    std::printf(
        "  answer checks %d (after Tab: %d, window covered: %d, answered after a busy core: %d, the longest "
        "%.1f s), questions answered No %d, message boxes dismissed %d (gone after a busy core: %d)\n",
        checks, checks_after_tab, checks_covered, checks_busy, longest_busy_s, questions_answered, dialogs_dismissed,
        dialogs_gone_while_busy);
    std::printf("  clipboard requests served %llu, X errors ignored %llu\n",
                static_cast<unsigned long long>(x.selection_requests_served()),
                static_cast<unsigned long long>(x.x_errors()));
    if (!errors.others.empty()) {
        std::printf("  other lines on packlead's standard error (%zu), the first: %s\n", errors.others.size(),
                    errors.others.front().c_str());
    }
    return 0;
}

}  // namespace Packlead::Soak
