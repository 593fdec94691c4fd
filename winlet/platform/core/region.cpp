// Regions in the canonical banded form (see region.h).
//
// Every operation works band by band: the tops and bottoms of both regions' bands cut the plane
// into horizontal strips; in each strip both regions are a sorted list of disjoint spans, which are
// combined span list against span list; strips with the same spans that touch are joined again.
// Clip regions and invalid areas hold a handful of rectangles, so this simple form is fast enough.

#include "winlet/platform/core/region.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace Winlet::platform {

namespace {

struct Span {
    int left = 0;
    int right = 0;
    bool operator==(const Span&) const = default;
};

// The spans of the region's band that covers row y (empty if none does). rects is banded.
std::vector<Span> spans_at(const std::vector<Rect>& rects, int y) {
    std::vector<Span> spans;
    for (const Rect& r : rects) {
        if (r.y > y) break;
        if (y < r.y + r.height) spans.push_back({r.x, r.x + r.width});
    }
    return spans;
}

// Combines two sorted lists of disjoint spans; the result is sorted, disjoint and has no two spans
// that touch.
template <class Keep>
std::vector<Span> combine_spans(const std::vector<Span>& a, const std::vector<Span>& b, Keep keep) {
    std::vector<int> edges;
    for (const Span& s : a)
        edges.insert(edges.end(), {s.left, s.right});
    for (const Span& s : b)
        edges.insert(edges.end(), {s.left, s.right});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto inside = [](const std::vector<Span>& spans, int x) {
        for (const Span& s : spans)
            if (s.left <= x && x < s.right) return true;
        return false;
    };
    std::vector<Span> out;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int left = edges[i], right = edges[i + 1];
        if (!keep(inside(a, left), inside(b, left))) continue;
        if (!out.empty() && out.back().right == left)
            out.back().right = right;
        else
            out.push_back({left, right});
    }
    return out;
}

}  // namespace

Region::Region(const Rect& r) {
    if (!r.empty()) rects_.push_back(r);
}

Rect Region::extents() const {
    if (rects_.empty()) return {};
    int left = rects_.front().x, right = rects_.front().x + rects_.front().width;
    for (const Rect& r : rects_) {
        left = std::min(left, r.x);
        right = std::max(right, r.x + r.width);
    }
    const int top = rects_.front().y, bottom = rects_.back().y + rects_.back().height;
    return {left, top, right - left, bottom - top};
}

bool Region::contains(int x, int y) const {
    for (const Rect& r : rects_)
        if (r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height) return true;
    return false;
}

void Region::combine(const Region& other, Op op) {
    std::vector<int> rows;
    for (const std::vector<Rect>* rects : std::initializer_list<const std::vector<Rect>*>{&rects_, &other.rects_})
        for (const Rect& r : *rects)
            rows.insert(rows.end(), {r.y, r.y + r.height});
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    std::vector<Rect> out;
    std::vector<Span> previous;
    int previous_bottom = 0;
    std::size_t band_start = 0;  // where the rectangles of the last band begin in out
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const int top = rows[i], bottom = rows[i + 1];
        const std::vector<Span> a = spans_at(rects_, top), b = spans_at(other.rects_, top);
        std::vector<Span> spans;
        switch (op) {
            case Op::intersect:
                spans = combine_spans(a, b, [](bool x, bool y) { return x && y; });
                break;
            case Op::unite:
                spans = combine_spans(a, b, [](bool x, bool y) { return x || y; });
                break;
            case Op::subtract:
                spans = combine_spans(a, b, [](bool x, bool y) { return x && !y; });
                break;
        }
        if (spans.empty()) {
            previous.clear();
            continue;
        }
        if (!previous.empty() && previous_bottom == top && spans == previous) {
            // The same spans as the band right above: that band grows down.
            for (std::size_t k = band_start; k < out.size(); ++k)
                out[k].height = bottom - out[k].y;
        } else {
            band_start = out.size();
            for (const Span& s : spans)
                out.push_back({s.left, top, s.right - s.left, bottom - top});
        }
        previous = std::move(spans);
        previous_bottom = bottom;
    }
    rects_ = std::move(out);
}

void Region::intersect(const Region& other) { combine(other, Op::intersect); }
void Region::intersect(const Rect& r) {
    if (rects_.size() == 1) {
        // One rectangle cut by another stays one rectangle (or none).
        const Rect part = intersection(rects_.front(), r);
        if (part.empty())
            rects_.clear();
        else
            rects_.front() = part;
        return;
    }
    combine(Region(r), Op::intersect);
}
void Region::unite(const Region& other) {
    // A window is invalidated again and again while it waits for its paint: where one rectangle
    // holds the other, the union is the larger one.
    if (other.rects_.empty()) return;
    if (rects_.size() == 1 && other.rects_.size() == 1) {
        const Rect& a = rects_.front();
        const Rect& b = other.rects_.front();
        if (intersection(a, b) == b) return;
        if (intersection(a, b) == a) {
            rects_.front() = b;
            return;
        }
    }
    combine(other, Op::unite);
}
void Region::unite(const Rect& r) { unite(Region(r)); }
void Region::translate(int dx, int dy) {
    for (Rect& r : rects_) {
        r.x += dx;
        r.y += dy;
    }
}

void Region::subtract(const Region& other) { combine(other, Op::subtract); }
void Region::subtract(const Rect& r) { combine(Region(r), Op::subtract); }

}  // namespace Winlet::platform
