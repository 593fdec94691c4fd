#pragma once
// The upper band of the history window: the whole run at once, as the largest and the smallest
// population of each pixel-wide segment of the history. It also writes the top bar's text, which
// states the compression.

#include <cstdint>
#include <string>
#include <vector>

#include "model/dog_model.h"
#include "population_history/scale_controls.h"
#include "winlet/toolkit/control.h"

namespace Packlead::PopulationHistory {

// One column of the compressed view.
struct Segment {
    std::int32_t first_encounter;  // where the segment starts; sets its x
    std::int32_t maximum;          // largest population of the records seen in it
    std::int32_t minimum;          // smallest population of the records seen in it

    friend bool operator==(const Segment&, const Segment&) = default;
};

class CompressedHistoryDiagram final : public Winlet::Control {
public:
    CompressedHistoryDiagram(const HistoryLog* history, const GuiBits::ScaleControl* scale_control);
    ~CompressedHistoryDiagram() override;

    const HistoryLog* history;
    Winlet::Rect last_area;
    // The log's applied_count when the polylines were last drawn.
    std::int32_t drawn_count = 0;
    // Recomputed completely on every full paint.
    std::vector<Segment> segments;
    const GuiBits::ScaleControl* scale_control;
    // The points of the two curves last drawn (maxima, minima), and the range they were drawn at:
    // a paint onto the same picture draws again only between the points that moved.
    std::vector<Winlet::platform::Point> maxima, minima;
    double drawn_range = 0;
    bool drawn_curves = false;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    // Appends the segments of the log up to encounter min(limit, applied_count - 1) at the given width.
    void build_segments(std::int32_t limit, std::int32_t width);
    // The top bar's text: empty while the history is shorter than the view is wide.
    std::wstring caption_text() const;
};

}  // namespace Packlead::PopulationHistory
