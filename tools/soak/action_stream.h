#pragma once
// A seeded stream of the things a user does to packlead: clicks, double clicks, drags and flings,
// keys, typed and pasted text, resizing, minimising, closing windows and asking to close the main
// window. The same seed gives the same stream on every machine, so a run on a display and a run on
// the headless backend can be replayed from the seed and the log.
//
// An action names its window by role and its points as fractions of that window's client size, so
// that each driver maps it onto the windows it finds; fractions below 0 or above 1 lie outside the
// window (a release outside it, say).

#include <cstdint>
#include <random>
#include <string>
#include <utility>

namespace Packlead::Soak {

// The windows an action may be aimed at. A driver that finds no window of the role skips the
// action (and counts it as skipped).
enum class Role : std::uint8_t { action_view, history_view, dog_info, narrative, any_open };

// Every kind of action, once: KIND(identifier, its name in the log, its share of the stream in
// percent). The stream draws a kind by these shares in this order, so the list is part of what a
// seed means: a change to it changes the streams. Besides its line here a kind has, named after it:
//   draw_<kind> and details_<kind> in tools/soak/action_stream.cpp (its parameters, the rest of its
//   log line), and perform_<kind> in each driver (Soak in tools/soak/soak.cpp on the display,
//   HeadlessSoak in tests/app/headless_soak.cpp), which perform() below calls.
// The compiler names each of them that a new kind still lacks.
#define PACKLEAD_SOAK_ACTION_KINDS(KIND)                                                                        \
    KIND(click, "click", 22)              /* press and release at (x, y) */                                     \
    KIND(double_click, "double-click", 5) /* two clicks at (x, y) in quick succession */                        \
    KIND(drag, "drag", 13)       /* press at (x, y), `steps` moves to (x2, y2), `pause_ms` between, release */  \
    KIND(key, "key", 32)         /* press and release of `key`, with Shift when `shift` is set */               \
    KIND(type_text, "type", 6)   /* `text` typed character by character */                                      \
    KIND(paste_text, "paste", 3) /* `text` given to the focused edit box in one piece, as a paste does */       \
    KIND(resize, "resize", 5)    /* the window's client area becomes `width` x `height` (1 x 1 and up) */       \
    KIND(minimise_restore, "minimise", 2) /* minimised, then restored after `pause_ms` */                       \
    KIND(close_window, "close", 4)        /* the window manager's close (on a display, of the window restored \
                                       first if minimised); for the main window the question that      \
                                       follows is answered No */ \
    KIND(wait, "wait", 8)                 /* nothing for `pause_ms`: timers and the animation go on */

enum class Kind : std::uint8_t {
#define PACKLEAD_SOAK_KIND_ENUMERATOR(id, name, share) id,
    PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_KIND_ENUMERATOR)
#undef PACKLEAD_SOAK_KIND_ENUMERATOR
};
#define PACKLEAD_SOAK_KIND_ONE(id, name, share) +1
constexpr int kind_count = 0 PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_KIND_ONE);
#undef PACKLEAD_SOAK_KIND_ONE

// The keys of the stream: both windows' shortcuts and the keys of the toolkit's own navigation.
enum class Key : std::uint8_t {
    space,
    a,
    b,
    d,
    h,
    j,
    k,
    n,
    r,
    s,
    y,
    up,
    down,
    left,
    right,
    tab,
    enter,
    escape,
    backspace,
    digit0,
    digit5,
    digit9,
    letter_q,
};
constexpr int key_count = 23;

struct Action {
    std::uint64_t index = 0;  // counts from 0 in the stream
    Kind kind = Kind::wait;
    Role role = Role::action_view;
    double x = 0.5, y = 0.5;    // fractions of the client size
    double x2 = 0.5, y2 = 0.5;  // the end of a drag
    int steps = 0;              // moves of a drag
    int pause_ms = 0;           // between the moves of a drag, before a restore, or of a wait
    Key key = Key::space;
    bool shift = false;
    std::string text;  // ASCII, for type_text and paste_text
    int width = 0, height = 0;
};

class ActionStream {
public:
    explicit ActionStream(std::uint32_t seed);
    Action next();

private:
    std::mt19937_64 random;
    std::uint64_t count = 0;
};

// Carries out the action with its driver's perform_<kind>(action, extra...), which every driver
// defines for every kind, and gives back what that returns.
template <class Driver, class... Extra>
decltype(auto) perform(Driver& driver, const Action& action, Extra&&... extra) {
    switch (action.kind) {
#define PACKLEAD_SOAK_PERFORM_KIND(id, name, share) \
    case Kind::id:                                  \
        return driver.perform_##id(action, std::forward<Extra>(extra)...);
        PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_PERFORM_KIND)
#undef PACKLEAD_SOAK_PERFORM_KIND
    }
    __builtin_unreachable();  // a Kind is always one of the list's
}

// One line for the log, with everything needed to see what was done: "17 drag history 0.412 0.733
// -> 1.205 0.730 in 12 steps of 8 ms".
std::string describe(const Action& action);
const char* kind_name(Kind kind);
const char* key_name(Key key);
const char* role_name(Role role);

}  // namespace Packlead::Soak
