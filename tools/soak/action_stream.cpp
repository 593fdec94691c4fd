// The random stream of user actions. Every draw comes straight from the 64-bit Mersenne Twister,
// whose sequence the C++ standard fixes, through the small helpers below (the standard's
// distributions may differ between libraries), so a seed means the same stream everywhere.

#include "tools/soak/action_stream.h"

#include <cstdio>

namespace Packlead::Soak {

namespace {

// A whole number from 0 to n - 1.
int below(std::mt19937_64& random, int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); }

// A fraction in [0, 1).
double fraction(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// A point on the window most of the time; now and then one outside it, up to half a size away.
double coordinate(std::mt19937_64& random) {
    return below(random, 10) == 0 ? fraction(random) * 2.0 - 0.5 : fraction(random);
}

Role pick_role(std::mt19937_64& random) {
    // The main window gets most of the actions; the owned windows get theirs when they are open.
    const int r = below(random, 20);
    if (r < 9) return Role::action_view;
    if (r < 15) return Role::history_view;
    if (r < 17) return Role::dog_info;
    if (r < 19) return Role::narrative;
    return Role::any_open;
}

std::string random_text(std::mt19937_64& random) {
    // Digits mostly (the edit takes only digits), and letters, blanks and signs that it refuses.
    static constexpr char digits[] = "0123456789";
    static constexpr char others[] = "abcxyzQ -+.,";
    std::string text;
    const int length = 1 + below(random, below(random, 8) == 0 ? 25 : 7);
    for (int i = 0; i < length; ++i)
        text += below(random, 5) == 0 ? others[below(random, sizeof others - 1)] : digits[below(random, 10)];
    return text;
}

// The parameters of each kind, drawn after its role and point.
void draw_click(std::mt19937_64&, Action&) {}
void draw_double_click(std::mt19937_64&, Action&) {}

void draw_drag(std::mt19937_64& random, Action& action) {
    // Drags of every length and speed: short and slow ones, long fast flings, and releases outside
    // the window.
    action.x2 = coordinate(random);
    action.y2 = below(random, 2) == 0 ? action.y : coordinate(random);
    action.steps = 1 + below(random, below(random, 4) == 0 ? 60 : 12);
    action.pause_ms = below(random, 3) == 0 ? 0 : below(random, 30);
}

void draw_key(std::mt19937_64& random, Action& action) {
    action.key = static_cast<Key>(below(random, key_count));
    action.shift = action.key == Key::tab && below(random, 2) == 0;
}

void draw_type_text(std::mt19937_64& random, Action& action) { action.text = random_text(random); }
void draw_paste_text(std::mt19937_64& random, Action& action) { action.text = random_text(random); }

void draw_resize(std::mt19937_64& random, Action& action) {
    // Very small sizes now and then, otherwise anything up to a large screen's share.
    if (below(random, 4) == 0) {
        action.width = 1 + below(random, 60);
        action.height = 1 + below(random, 60);
    } else {
        action.width = 100 + below(random, 1400);
        action.height = 80 + below(random, 900);
    }
}

void draw_minimise_restore(std::mt19937_64& random, Action& action) { action.pause_ms = below(random, 300); }
void draw_close_window(std::mt19937_64&, Action&) {}

void draw_wait(std::mt19937_64& random, Action& action) {
    action.pause_ms = below(random, below(random, 5) == 0 ? 1500 : 200);
}

#define PACKLEAD_SOAK_ADD_SHARE(id, name, share) +share
static_assert(0 PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_ADD_SHARE) == 100, "the shares of the kinds add up to 100");
#undef PACKLEAD_SOAK_ADD_SHARE

// What the log line of each kind says after its index and name.
std::string format(const char* pattern, auto... values) {
    char text[224];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string details_click(const Action& a) { return format(" %s %.3f %.3f", role_name(a.role), a.x, a.y); }
std::string details_double_click(const Action& a) { return details_click(a); }

std::string details_drag(const Action& a) {
    return format(" %s %.3f %.3f -> %.3f %.3f in %d steps of %d ms", role_name(a.role), a.x, a.y, a.x2, a.y2, a.steps,
                  a.pause_ms);
}

std::string details_key(const Action& a) {
    return format(" %s %s%s", role_name(a.role), a.shift ? "shift+" : "", key_name(a.key));
}

std::string details_type_text(const Action& a) { return format(" %s \"%s\"", role_name(a.role), a.text.c_str()); }
std::string details_paste_text(const Action& a) { return details_type_text(a); }
std::string details_resize(const Action& a) { return format(" %s %d x %d", role_name(a.role), a.width, a.height); }

std::string details_minimise_restore(const Action& a) {
    return format(" %s, restore after %d ms", role_name(a.role), a.pause_ms);
}

std::string details_close_window(const Action& a) { return format(" %s", role_name(a.role)); }
std::string details_wait(const Action& a) { return format(" %d ms", a.pause_ms); }

}  // namespace

ActionStream::ActionStream(std::uint32_t seed) : random(seed) {}

Action ActionStream::next() {
    Action action;
    action.index = count++;
    action.role = pick_role(random);
    action.x = coordinate(random);
    action.y = coordinate(random);
    // The kind: the first whose shares, added up in the list's order, pass the draw.
    const int r = below(random, 100);
    int shares = 0;
#define PACKLEAD_SOAK_DRAW_KIND(id, name, share) \
    shares += share;                             \
    if (r < shares) {                            \
        action.kind = Kind::id;                  \
        draw_##id(random, action);               \
        return action;                           \
    }
    PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_DRAW_KIND)
#undef PACKLEAD_SOAK_DRAW_KIND
    __builtin_unreachable();  // the shares add up to 100
}

const char* kind_name(Kind kind) {
    switch (kind) {
#define PACKLEAD_SOAK_KIND_NAME(id, name, share) \
    case Kind::id:                               \
        return name;
        PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_KIND_NAME)
#undef PACKLEAD_SOAK_KIND_NAME
    }
    return "?";
}

const char* key_name(Key key) {
    static constexpr const char* names[key_count] = {
        "space", "a",    "b",     "d",   "h",      "j",      "k",         "n", "r", "s", "y", "Up",
        "Down",  "Left", "Right", "Tab", "Return", "Escape", "BackSpace", "0", "5", "9", "q",
    };
    const auto i = static_cast<int>(key);
    return i >= 0 && i < key_count ? names[i] : "?";
}

const char* role_name(Role role) {
    switch (role) {
        case Role::action_view:
            return "action";
        case Role::history_view:
            return "history";
        case Role::dog_info:
            return "info";
        case Role::narrative:
            return "narrative";
        case Role::any_open:
            return "any";
    }
    return "?";
}

std::string describe(const Action& a) {
    const std::string details = [&] {
        switch (a.kind) {
#define PACKLEAD_SOAK_DETAILS(id, name, share) \
    case Kind::id:                             \
        return details_##id(a);
            PACKLEAD_SOAK_ACTION_KINDS(PACKLEAD_SOAK_DETAILS)
#undef PACKLEAD_SOAK_DETAILS
        }
        return std::string();
    }();
    return std::to_string(a.index) + " " + kind_name(a.kind) + details;
}

}  // namespace Packlead::Soak
