#pragma once
// The parts of a window's backing store that changed and are not on the screen yet, gathered until
// the backend copies them there (once a frame): a few rectangles rather than the one that holds
// them all, so that changes far apart (a diagram and a text field at the other end of the window)
// do not copy everything between them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "winlet/platform/core/types.h"

namespace Winlet::platform {

class GatheredAreas {
public:
    // Past this many rectangles, the two whose joint rectangle adds the least area become one.
    static constexpr std::size_t most = 8;

    bool empty() const { return areas.empty(); }

    void add(Bounds area) {
        if (area.right <= area.left || area.bottom <= area.top) return;
        // A rectangle that overlaps or touches one gathered, or costs little more joined to it
        // than apart, is joined to it, and the result to the others in turn.
        for (std::size_t i = 0; i < areas.size();) {
            if (!worth_joining(areas[i], area)) {
                ++i;
                continue;
            }
            area = joined(areas[i], area);
            areas.erase(areas.begin() + std::ptrdiff_t(i));
            i = 0;
        }
        areas.push_back(area);
        while (areas.size() > most) {
            std::size_t best_i = 0, best_j = 1;
            std::int64_t best = -1;
            for (std::size_t i = 0; i < areas.size(); ++i)
                for (std::size_t j = i + 1; j < areas.size(); ++j) {
                    const std::int64_t extra = size(joined(areas[i], areas[j])) - size(areas[i]) - size(areas[j]);
                    if (best < 0 || extra < best) {
                        best = extra;
                        best_i = i;
                        best_j = j;
                    }
                }
            areas[best_i] = joined(areas[best_i], areas[best_j]);
            areas.erase(areas.begin() + std::ptrdiff_t(best_j));
        }
    }

    // The rectangles gathered, and none any more.
    std::vector<Bounds> take() { return std::exchange(areas, {}); }

private:
    static std::int64_t size(const Bounds& b) { return std::int64_t(b.width()) * b.height(); }
    static Bounds joined(const Bounds& a, const Bounds& b) {
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
    // Overlapping or touching, or the joint rectangle at most a quarter larger than the two.
    static bool worth_joining(const Bounds& a, const Bounds& b) {
        if (a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom) return true;
        const std::int64_t apart = size(a) + size(b);
        return size(joined(a, b)) * 4 <= apart * 5;
    }

    std::vector<Bounds> areas;
};

}  // namespace Winlet::platform
