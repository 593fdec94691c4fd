#pragma once
// The soak itself: starts the program, sends it the seeded stream of actions on the display, checks
// all the time that it stays alive, keeps its standard error clean and still answers, closes it at
// the end and prints the summary.

#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/soak/action_stream.h"
#include "tools/soak/error_watch.h"
#include "tools/soak/soak_options.h"
#include "tools/soak/x11_driver.h"

namespace Packlead::Soak {

using Clock = std::chrono::steady_clock;

class Soak {
public:
    Soak(const Options& options, X11Driver& x, std::FILE* log, std::string error_path)
        : options(options), x(x), log(log), errors(std::move(error_path)), stream(options.seed) {}

    int run();

    // One function for each kind of action (action_stream.h), which apply() calls through perform():
    // each returns what happened, for the log.
#define PACKLEAD_SOAK_DECLARE_PERFORM(id, name, share) std::string perform_##id(const Action& action);
    PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_DECLARE_PERFORM)
#undef PACKLEAD_SOAK_DECLARE_PERFORM

private:
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
    void note(const std::string& line);
    [[noreturn]] void fail(const std::string& message);
    void check_health();
    void wait_ms(int ms);

    bool start_program();
    std::optional<Window> window_of(Role role, const Action& action);
    void track_windows();
    std::vector<Window> dialogs();
    std::vector<Window> minimised_dialogs();
    bool activate_dialog(Window dialog);
    void dismiss_dialogs();
    std::string describe_dialogs();
    // Brings the window back if it is minimised or hidden (see soak.cpp); what was done, for the log.
    std::string restore(Window window);
    std::string apply(const Action& action);
    // Restores and activates the window of the action's role and calls act with it and its client
    // area; what act returns follows what was done to the window first. Without the window, the
    // action is skipped.
    std::string on_target(const Action& action, const std::function<std::string(Window, const Rect&)>& act);
    static std::string skip_text(const Action& action);
    std::pair<int, int> point_on(double fx, double fy, const Rect& area) const;
    std::string click_at(const Action& action, const Rect& area, bool twice);
    std::string close_action(Window window);
    void check_answers();
    // The main window's picture at the start of a check, with the pixels that nothing covers marked.
    struct UncoveredPicture {
        Picture before;
        std::vector<char> counted;
        std::size_t visible = 0;
    };
    Rect prepare_for_check(std::string& prepared);
    UncoveredPicture capture_uncovered(const Rect& area);
    bool picture_changed_within(const UncoveredPicture& picture, int ms);
    bool answers_k(const UncoveredPicture& picture, const std::string& prepared);
    std::string main_thread_backtrace();
    std::string save_picture(const Picture& picture, const std::string& path);
    std::string save_unanswered_picture(const Picture& before);
    [[noreturn]] void fail_unanswered(const UncoveredPicture& picture, const std::string& prepared);
    bool done_while_busy(const std::function<bool(int)>& done_within, double cpu_before, Clock::time_point since);
    void answer_question(bool yes);
    std::string answer_keys(bool yes) const;
    void answer_close_question(bool yes, const std::string& when);
    void finish();

    const Options& options;
    X11Driver& x;
    std::FILE* log;
    ErrorWatch errors;
    ActionStream stream;
    Clock::time_point started = Clock::now();
    pid_t pid = -1;
    Window main_window = 0;
    std::deque<std::string> last_lines;

    // Figures for the summary.
    std::map<std::string, int> done_by_kind, skipped_by_kind;
    std::map<std::string, int> opened_by_title;
    std::set<Window> seen_windows;
    int checks = 0, checks_after_tab = 0, checks_covered = 0, dialogs_dismissed = 0, questions_answered = 0;
    int dialogs_gone_while_busy = 0;
    int checks_busy = 0;
    double longest_busy_s = 0;
    int jumps = 0;
};

}  // namespace Packlead::Soak
