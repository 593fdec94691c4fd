// DogActionDiagram: the population drawn as squares on two guide lines, the click that follows a dog,
// and the timer tick that runs the model forward.

#include "dog_action/dog_action_diagram.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "winlet/drawing/drawing.h"
#include "winlet/toolkit/window.h"

namespace Packlead::DogAction {

namespace pf = Winlet::platform;
using Winlet::Rgb;

namespace {

constexpr Rgb background{255, 255, 220};
constexpr Rgb guide_line{220, 220, 220};
constexpr Rgb olive{120, 120, 0};
constexpr Rgb black{0, 0, 0};
constexpr Rgb newborn_ring{255, 255, 255};
constexpr Rgb victor_ring{0, 0, 255};
constexpr Rgb defeated_ring{255, 0, 0};
constexpr Rgb speaker_ring{0, 255, 0};
constexpr Rgb died_of_age_ring{125, 0, 80};
constexpr Rgb newbie_packlead{250, 250, 250};
constexpr Rgb plain_trooper{200, 200, 200};
constexpr Rgb seasoned_trooper{250, 250, 100};
constexpr Rgb super_trooper{255, 180, 100};

constexpr std::int32_t max_slot = 25;

// The width of one dog's slot: the width shared out among the dogs, but never more than 25 px.
std::int32_t slot_size(std::int32_t width, std::size_t dogs) {
    const std::size_t shared = static_cast<std::size_t>(static_cast<std::uint32_t>(width)) / dogs;
    return static_cast<std::int32_t>(std::min<std::size_t>(shared, max_slot));
}

// How far a dog sits above (negative) or below its guide line: quarter / 100 px per point of
// strength away from 50. Strengths are unbounded in principle; the offset is held to a range in
// which the coordinates built from it cannot overflow, which no real strength comes near.
std::int32_t strength_offset(double strength, std::int32_t quarter) {
    const double offset = (strength - 50.0) * quarter / -100.0;
    constexpr double limit = 1 << 28;
    return static_cast<std::int32_t>(std::clamp(offset, -limit, limit));
}

// The brushes of one paint, one per colour, made when a colour is first needed: a paint of
// thousands of dogs uses a handful of colours. The context's own brush is selected again and the
// brushes deleted when the paint ends.
class Brushes {
public:
    explicit Brushes(pf::DcHandle dc) : dc(dc) {}
    ~Brushes() {
        if (selected) pf::select_object(dc, previous);
        for (const auto& [value, brush] : made)
            pf::delete_object(brush);
    }
    Brushes(const Brushes&) = delete;
    Brushes& operator=(const Brushes&) = delete;

    void select(Rgb colour) {
        const pf::ColorRef value = colour.value();
        if (selected && current == value) return;
        auto found = std::find_if(made.begin(), made.end(), [&](const auto& entry) { return entry.first == value; });
        if (found == made.end()) {
            made.emplace_back(value, pf::create_solid_brush(value));
            found = std::prev(made.end());
        }
        const pf::BrushHandle before = pf::select_object(dc, found->second);
        if (!selected) previous = before;
        selected = true;
        current = value;
    }

private:
    pf::DcHandle dc;
    std::vector<std::pair<pf::ColorRef, pf::BrushHandle>> made;
    pf::BrushHandle previous = nullptr;
    pf::ColorRef current = 0;
    bool selected = false;
};

// The disc of colour over the square (sx, sy, sq) grown by grow px on every side, outlined by the
// selected pen.
void disc_around(pf::DcHandle dc, Brushes& brushes, Rgb colour, std::int32_t sx, std::int32_t sy, std::int32_t sq,
                 std::int32_t grow) {
    brushes.select(colour);
    pf::ellipse(dc, sx - grow, sy - grow, sx + sq + grow, sy + sq + grow);
}

// The ring that marks a dog's part in the current encounter, or its birth or death of old age; the
// first that applies wins. None when the dog has no part in any of these.
std::optional<Rgb> ring_colour(const Dog* dog) {
    const EncounterState& encounter = current_encounter;
    if (dog->newborn) return newborn_ring;
    if (encounter.victor.get() == dog) return victor_ring;
    if (encounter.defeated.get() == dog) return defeated_ring;
    if (encounter.proposer.get() == dog || encounter.replier.get() == dog) return speaker_ring;
    if (dog->died_of_age) return died_of_age_ring;
    return std::nullopt;
}

// The square's colour: packleads by their packlead strokes, every other dog by its trooper strokes.
Rgb square_colour(const Dog* dog, bool upper) {
    if (upper) {
        if (dog->packlead_strokes >= 4) {
            // Darkens towards each count that ends in 9, pale again after it.
            const auto c = static_cast<std::uint8_t>(221 - 23 * (dog->packlead_strokes % 10));
            return Rgb{255, c, c};
        }
        return newbie_packlead;
    }
    if (dog->trooper_strokes > 18) return super_trooper;
    if (dog->trooper_strokes > 8) return seasoned_trooper;
    return plain_trooper;
}

void line(pf::DcHandle dc, const Dog* from, const Dog* to) {
    pf::move_to(dc, from->diagram_x, from->diagram_y);
    pf::line_to(dc, to->diagram_x, to->diagram_y);
}

}  // namespace

DogActionDiagram::DogActionDiagram(DogModel* model) : model(model), timer(this) { enable_buffer(); }

DogActionDiagram::~DogActionDiagram() { info_window.reset(); }

void DogActionDiagram::clear(Winlet::Canvas& canvas, const Winlet::Rect& area, std::int32_t sq) {
    const pf::DcHandle dc = canvas.dc();
    const pf::SurfacePoint at = pf::surface_point(dc, area.x, area.y);
    // Clearing what was drawn pays where it is less than the area: a pixel of a line costs about as
    // much as a few dozen of a fill (many dogs draw hundreds of long boss lines and no squares).
    std::int64_t cost = 0;
    for (const Winlet::Rect& box : drawn.boxes)
        cost += std::int64_t(box.w) * box.h;
    for (const Winlet::Rect& box : drawn.squares)
        cost += std::int64_t(box.w) * box.h;
    for (const DrawnLine& l : drawn.lines)
        cost += 32 * std::int64_t(std::max(std::abs(l.to.x - l.from.x), std::abs(l.to.y - l.from.y)) + 1) * l.width;
    if (canvas.full || !drawn.valid || area.differs(drawn.area) || !(at == drawn.at) ||
        cost >= std::int64_t(area.w) * area.h) {
        canvas.fill(area, background);
    } else {
        // Every pixel that is not background lies in one of the boxes, squares or lines, which are
        // drawn again over themselves in the background's colour: the same pixels. Squares and
        // 1-px lines that this paint draws again are left as they are.
        const auto line_key = [](const DrawnLine& l) {
            return std::tuple(l.from.x, l.from.y, l.to.x, l.to.y, l.width);
        };
        const auto square_key = [](const Winlet::Rect& r) { return std::tuple(r.x, r.y, r.w, r.h); };
        std::vector<DrawnLine> lines_again;
        std::vector<Winlet::Rect> squares_again;
        const std::vector<anchor_ptr<Dog>>& dogs = model->dogs;
        for (std::size_t i = 0; i < dogs.size(); ++i) {
            const Dog* dog = dogs[i].get();
            if (const Dog* boss = dog->boss.get())
                lines_again.push_back({{dog->diagram_x, dog->diagram_y}, {boss->diagram_x, boss->diagram_y}, 1});
            if (sq > 0) squares_again.push_back({placements[i].x, placements[i].y, sq, sq});
        }
        const auto by_line = [&](const DrawnLine& p, const DrawnLine& q) { return line_key(p) < line_key(q); };
        const auto by_square = [&](const Winlet::Rect& p, const Winlet::Rect& q) {
            return square_key(p) < square_key(q);
        };
        std::sort(lines_again.begin(), lines_again.end(), by_line);
        std::sort(squares_again.begin(), squares_again.end(), by_square);

        for (const Winlet::Rect& box : drawn.boxes)
            canvas.fill(box, background);
        for (const Winlet::Rect& box : drawn.squares)
            if (!std::binary_search(squares_again.begin(), squares_again.end(), box, by_square))
                canvas.fill(box, background);
        Winlet::PenScope pen(canvas);
        std::int32_t pen_width = 0;
        for (const DrawnLine& l : drawn.lines) {
            if (l.width == 1 && std::binary_search(lines_again.begin(), lines_again.end(), l, by_line)) continue;
            if (l.width != pen_width) {
                pen.set(background, l.width);
                pen_width = l.width;
            }
            pf::move_to(dc, l.from.x, l.from.y);
            pf::line_to(dc, l.to.x, l.to.y);
        }
    }
    drawn.valid = false;
    drawn.area = area;
    drawn.at = at;
    drawn.boxes.clear();
    drawn.squares.clear();
    drawn.lines.clear();
}

void DogActionDiagram::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    const pf::DcHandle dc = canvas.dc();
    const std::int32_t mid = area.y + area.h / 2;
    const std::int32_t quarter = area.h / 4;
    const std::vector<anchor_ptr<Dog>>& dogs = model->dogs;
    const std::size_t n = dogs.size();
    const std::int32_t size = n > 0 ? slot_size(area.w, n) : 0;
    const auto inner = static_cast<std::int32_t>(size * 0.2);
    const std::int32_t sq = size - inner;

    // Where every dog goes, and the point the boss lines and the click use; for a full slot it lies
    // 2 px right of and 2 px above the square's centre.
    placements.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Dog* dog = dogs[i].get();
        const auto slot_x = static_cast<std::int32_t>(i) * size;
        const bool has_boss = dog->boss.get() != nullptr;
        const bool upper = !has_boss && dog->packlead_strokes != 0;
        const std::int32_t base = upper ? mid - size / 2 - quarter : mid + quarter - size / 2;
        const std::int32_t y = base + strength_offset(dog->strength, quarter);
        const std::int32_t sx = slot_x + inner;
        placements[i] = {sx, y, upper};
        dog->diagram_x = sx + size / 2;
        dog->diagram_y = y + sq - size / 2;
    }

    clear(canvas, area, sq);

    Winlet::PenScope pen(canvas);
    pen.set(guide_line, 1);
    // The guide lines start at x = 0 whatever the area's left edge.
    pf::move_to(dc, 0, mid - quarter);
    pf::line_to(dc, area.x + area.w, mid - quarter);
    pf::move_to(dc, 0, mid + quarter);
    pf::line_to(dc, area.x + area.w, mid + quarter);

    // Squares, discs, boss lines and letters are olive, to the end of the paint.
    pen.set(olive, 1);

    if (n > 0) {
        const Dog* followed = model->followed_dog.get();
        Brushes brushes(dc);

        for (std::size_t i = 0; i < n; ++i) {
            Dog* dog = dogs[i].get();
            const std::int32_t sx = placements[i].x;
            const std::int32_t y = placements[i].y;

            // The decals lie under the square: the halo of the followed dog, then its ring.
            if (dog == followed) {
                disc_around(dc, brushes, black, sx, y, sq, 15);
                disc_around(dc, brushes, background, sx, y, sq, 12);
                drawn.boxes.push_back({sx - 15, y - 15, sq + 30, sq + 30});
            }
            if (const std::optional<Rgb> ring = ring_colour(dog)) {
                disc_around(dc, brushes, *ring, sx, y, sq, 10);
                drawn.boxes.push_back({sx - 10, y - 10, sq + 20, sq + 20});
            }

            // With more dogs than pixels across, the squares are 0 px wide and draw nothing (nor do
            // their letters).
            if (sq > 0) {
                brushes.select(square_colour(dog, placements[i].upper));
                pf::rectangle(dc, sx, y, sx + sq, y + sq);
                drawn.squares.push_back({sx, y, sq, sq});

                const Winlet::Rect square{sx, y, sq, sq};
                const bool proposer = current_encounter.proposer.get() == dog;
                const bool replier = current_encounter.replier.get() == dog;
                if (proposer) canvas.draw_text(L"P", square, pf::dt_center);
                if (replier) canvas.draw_text(L"R", square, pf::dt_center);
                if (proposer || replier) {
                    // The letter is as high as a line of text, centred on the square, whatever its size.
                    const std::int32_t line_h = pf::text_extent(dc, L"P").h;
                    drawn.boxes.push_back({sx, y - line_h, sq, sq + 2 * line_h});
                }
            }
        }

        for (const anchor_ptr<Dog>& dog : dogs)
            if (const Dog* boss = dog->boss.get()) {
                line(dc, dog.get(), boss);
                drawn.lines.push_back({{dog->diagram_x, dog->diagram_y}, {boss->diagram_x, boss->diagram_y}, 1});
            }

        if (followed != nullptr)
            if (const Dog* boss = followed->boss.get()) {
                Winlet::PenScope thick(canvas);
                thick.set(black, 2);
                line(dc, followed, boss);
                drawn.lines.push_back(
                    {{followed->diagram_x, followed->diagram_y}, {boss->diagram_x, boss->diagram_y}, 2});
            }
    }

    if (n < 2) {
        canvas.draw_text(L"Dogs are extinct.", area, 0);
        drawn.boxes.push_back(area);
    }
    drawn.valid = true;
}

void DogActionDiagram::on_mouse(Winlet::MouseAction action, std::int32_t x, std::int32_t y) {
    if (action != Winlet::MouseAction::press) return;
    const std::vector<anchor_ptr<Dog>>& dogs = model->dogs;
    if (dogs.empty()) return;
    const std::int32_t size = slot_size(rect.w, dogs.size());
    const std::int32_t half = size / 2;

    // The first dog in drawing order whose box around its anchor point strictly holds the point.
    std::size_t hit = dogs.size();
    for (std::size_t i = 0; i < dogs.size(); ++i) {
        const std::int32_t left = dogs[i]->diagram_x - half;
        const std::int32_t top = dogs[i]->diagram_y - half;
        if (left < x && x < left + size && top < y && y < top + size) {
            hit = i;
            break;
        }
    }
    if (hit == dogs.size()) return;
    Winlet::Window* top_window = root();
    if (top_window == nullptr) return;

    const std::wstring status = dogs[hit]->status_text();

    // A dog information window is never reused: the old one goes first (its closing also stops the
    // following of the old dog).
    if (DogInfoWin* old = info_window.get()) pf::destroy_window(old->handle());

    // 140 x 140 px, centred on the middle of the diagram and shifted up and left by half a slot.
    const pf::Point corner =
        pf::client_to_screen(top_window->handle(), pf::Point{rect.w / 2 - half - 70, rect.h / 2 - half - 70});
    const Winlet::Rect placement{corner.x + rect.x, corner.y + rect.y, 140, 140};
    info_window = top_window->open_owned_window<DogInfoWin>(placement, L"Dog info.");
    if (DogInfoWin* info = info_window.get()) {
        info->status_text = status;
        info->invalidate(true);
        const pf::WindowHandle handle = info->handle();
        const pf::Bounds client = pf::get_client_rect(handle);
        pf::invalidate_rect(handle, &client, false);
        pf::update_window(handle);
    }

    model->followed_dog.watch(dogs[hit]);
    // The halo shows at once.
    invalidate(true);
}

bool DogActionDiagram::on_timer(Winlet::TimerEvent* event) {
    if (event == nullptr || event->timer != &timer) return false;
    // Below 12 ms a tick runs several encounters instead of waiting for shorter intervals.
    if (delay_ms < 12) skip_count = 12 - delay_ms;
    advance();
    return false;
}

Outcome DogActionDiagram::advance() {
    for (;;) {
        const Outcome r = model->step();
        // Within a jump or a fast tick, before its last step: hidden whatever the filters say.
        if (skip_count > 1 && r != Outcome::too_few_dogs) {
            --skip_count;
            continue;
        }
        if (skip_count > 0) --skip_count;
        if (r == Outcome::too_few_dogs) return r;
        const bool hidden = (boss_changes_only && r == Outcome::no_change) ||
                            (births_deaths_only && (r == Outcome::no_change || r == Outcome::boss_change)) ||
                            skip_count > 0;
        if (!hidden) return r;
    }
}

}  // namespace Packlead::DogAction
