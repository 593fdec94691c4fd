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
    if (r < 9)
        return Role::action_view;
    if (r < 15)
        return Role::history_view;
    if (r < 17)
        return Role::dog_info;
    if (r < 19)
        return Role::narrative;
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

}  // namespace

ActionStream::ActionStream(std::uint32_t seed) : random(seed) {}

Action ActionStream::next() {
    Action action;
    action.index = count++;
    action.role = pick_role(random);
    action.x = coordinate(random);
    action.y = coordinate(random);
    const int r = below(random, 100);
    if (r < 22) {
        action.kind = Kind::click;
    } else if (r < 27) {
        action.kind = Kind::double_click;
    } else if (r < 40) {
        // Drags of every length and speed: short and slow ones, long fast flings, and releases
        // outside the window.
        action.kind = Kind::drag;
        action.x2 = coordinate(random);
        action.y2 = below(random, 2) == 0 ? action.y : coordinate(random);
        action.steps = 1 + below(random, below(random, 4) == 0 ? 60 : 12);
        action.pause_ms = below(random, 3) == 0 ? 0 : below(random, 30);
    } else if (r < 72) {
        action.kind = Kind::key;
        action.key = static_cast<Key>(below(random, key_count));
        action.shift = action.key == Key::tab && below(random, 2) == 0;
    } else if (r < 78) {
        action.kind = Kind::type_text;
        action.text = random_text(random);
    } else if (r < 81) {
        action.kind = Kind::paste_text;
        action.text = random_text(random);
    } else if (r < 86) {
        action.kind = Kind::resize;
        // Very small sizes now and then, otherwise anything up to a large screen's share.
        if (below(random, 4) == 0) {
            action.width = 1 + below(random, 60);
            action.height = 1 + below(random, 60);
        } else {
            action.width = 100 + below(random, 1400);
            action.height = 80 + below(random, 900);
        }
    } else if (r < 88) {
        action.kind = Kind::minimise_restore;
        action.pause_ms = below(random, 300);
    } else if (r < 92) {
        action.kind = Kind::close_window;
    } else {
        action.kind = Kind::wait;
        action.pause_ms = below(random, below(random, 5) == 0 ? 1500 : 200);
    }
    return action;
}

const char* key_name(Key key) {
    static constexpr const char* names[key_count] = {
        "space", "a", "b", "d", "h", "j", "k", "n", "r", "s", "y", "Up", "Down", "Left", "Right", "Tab",
        "Return", "Escape", "BackSpace", "0", "5", "9", "q",
    };
    const auto i = static_cast<int>(key);
    return i >= 0 && i < key_count ? names[i] : "?";
}

const char* role_name(Role role) {
    switch (role) {
    case Role::action_view: return "action";
    case Role::history_view: return "history";
    case Role::dog_info: return "info";
    case Role::narrative: return "narrative";
    case Role::any_open: return "any";
    }
    return "?";
}

std::string describe(const Action& a) {
    char line[256];
    const char* role = role_name(a.role);
    const auto index = static_cast<unsigned long long>(a.index);
    switch (a.kind) {
    case Kind::click:
        std::snprintf(line, sizeof line, "%llu click %s %.3f %.3f", index, role, a.x, a.y);
        break;
    case Kind::double_click:
        std::snprintf(line, sizeof line, "%llu double-click %s %.3f %.3f", index, role, a.x, a.y);
        break;
    case Kind::drag:
        std::snprintf(line, sizeof line, "%llu drag %s %.3f %.3f -> %.3f %.3f in %d steps of %d ms", index, role, a.x,
                      a.y, a.x2, a.y2, a.steps, a.pause_ms);
        break;
    case Kind::key:
        std::snprintf(line, sizeof line, "%llu key %s %s%s", index, role, a.shift ? "shift+" : "", key_name(a.key));
        break;
    case Kind::type_text:
        std::snprintf(line, sizeof line, "%llu type %s \"%s\"", index, role, a.text.c_str());
        break;
    case Kind::paste_text:
        std::snprintf(line, sizeof line, "%llu paste %s \"%s\"", index, role, a.text.c_str());
        break;
    case Kind::resize:
        std::snprintf(line, sizeof line, "%llu resize %s %d x %d", index, role, a.width, a.height);
        break;
    case Kind::minimise_restore:
        std::snprintf(line, sizeof line, "%llu minimise %s, restore after %d ms", index, role, a.pause_ms);
        break;
    case Kind::close_window:
        std::snprintf(line, sizeof line, "%llu close %s", index, role);
        break;
    case Kind::wait:
        std::snprintf(line, sizeof line, "%llu wait %d ms", index, a.pause_ms);
        break;
    }
    return line;
}

}  // namespace Packlead::Soak
