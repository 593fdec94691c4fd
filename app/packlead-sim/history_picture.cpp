#include "app/packlead-sim/history_picture.h"

#include "app/packlead-sim/picture_bitmap.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "population_history/compressed_history_diagram.h"
#include "population_history/scale_controls.h"
#include "winlet/drawing/drawing.h"
#include "winlet/platform/platform.h"

namespace Packlead::Sim {

namespace pf = Winlet::platform;
using Winlet::Rect;

namespace {

// The history window's compressed band: its scale column and the compressed view, with the range
// the window starts with.
struct CompressedBand {
    explicit CompressedBand(const HistoryLog* history) : scale(&scale_control), view(history, &scale_control) {
        // As in the window, the view draws into a back buffer of its own.
        view.enable_buffer();
    }

    // Lays the two out over area as the window lays out its compressed band: the scale column at
    // the left, as wide as "555" plus a fifth in the toolkit font, and the view over the rest.
    void paint(Winlet::Canvas& canvas, const Rect& area) {
        const pf::DcHandle dc = canvas.dc();
        const std::int32_t scale_width = static_cast<std::int32_t>(pf::text_extent(dc, L"555").w * 1.2);
        const auto cell = [](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
            return Rect{x, y, std::max(w, 0), std::max(h, 0)};
        };
        const Rect scale_area = cell(area.x, area.y, scale_width, area.h);
        scale.rect = scale_area;
        if (scale_area.w > 0 && scale_area.h > 0) scale.paint(canvas, scale_area);
        view.paint_child(canvas, cell(area.x + scale_width, area.y, area.w - scale_width, area.h), nullptr);
    }

    PopulationHistory::GuiBits::ScaleControl scale_control;
    PopulationHistory::GuiBits::ScaleDisplay scale;
    PopulationHistory::CompressedHistoryDiagram view;
};

}  // namespace

bool write_history_png(const HistoryLog& history, std::int32_t width, std::int32_t height, const std::string& path) {
    if (width < 1 || height < 1 || width > picture_max_side || height > picture_max_side) {
        errno = EINVAL;
        return false;
    }
    PictureBitmap picture(width, height);
    {
        Winlet::Canvas canvas;
        canvas.parms = std::make_unique<Winlet::_internal::win_canvas_parms>();
        canvas.parms->dc = picture.dc();
        canvas.area.set(0, 0, width, height);
        canvas.full = true;
        CompressedBand band(&history);
        band.paint(canvas, canvas.area);
    }
    return picture.save_png(path);
}

}  // namespace Packlead::Sim
