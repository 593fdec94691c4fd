#pragma once
// Regions: sets of pixels made of rectangles, for clip regions and invalid areas.
//
// A region is kept in the canonical banded form: its rectangles are sorted by top, then left; the
// rectangles of one band share top and bottom and neither touch nor overlap; two bands that touch
// never have the same horizontal spans (they would be one band). Any set of pixels has exactly one
// such form, so two equal regions list the same rectangles.

#include <vector>

#include "winlet/platform/core/image.h"

namespace Winlet::platform {

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);

    bool empty() const { return rects_.empty(); }
    const std::vector<Rect>& rects() const { return rects_; }
    // The smallest rectangle holding the region (all zero when empty).
    Rect extents() const;
    bool contains(int x, int y) const;

    void intersect(const Region& other);
    void intersect(const Rect& r);
    void unite(const Region& other);
    void unite(const Rect& r);
    void subtract(const Region& other);
    void subtract(const Rect& r);
    // Moves every rectangle by (dx, dy).
    void translate(int dx, int dy);

    bool operator==(const Region&) const = default;

private:
    enum class Op { intersect, unite, subtract };
    void combine(const Region& other, Op op);
    std::vector<Rect> rects_;
};

}  // namespace Winlet::platform
