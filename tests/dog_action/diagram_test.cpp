// The Dog Action diagram on the headless backend: its picture of hand-made populations read as
// pixels, the anchor points, the click that opens a dog information window, and the number of
// encounters that advance and the timer tick run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "dog_action/dog_action_diagram.h"
#include "view_fixture.h"
#include "winlet/platform/core/objects.h"

namespace dog_action_test {
namespace {

using Packlead::current_encounter;
using Packlead::Dog;
using Packlead::DogModel;
using Packlead::Outcome;
using Packlead::DogAction::DogActionDiagram;
using Packlead::DogAction::DogInfoWin;
using Winlet::Rect;
using Winlet::Rgb;

constexpr Rgb background{255, 255, 220};
constexpr Rgb guide{220, 220, 220};
constexpr Rgb olive{120, 120, 0};
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 255, 0};
constexpr Rgb plum{125, 0, 80};

// Where the host paints the diagram: 250 x 200, so mid = 100 and quarter = 50. The guide lines are
// the rows 50 and 150; with up to 10 dogs a slot is 25 px, the square 20 px at x = 25 i + 5, on row
// 38 (upper line) or 138 (lower line) for a dog of strength 50, and the anchor point is 12 px right
// of and 8 px below the square's corner.
constexpr Rect diagram_area{20, 30, 250, 200};
constexpr int upper_row = 38;
constexpr int lower_row = 138;

std::int32_t square_x(int slot) { return 25 * slot + 5; }

// The diagram of a model, painted at diagram_area of its host window.
struct HostedDiagram {
    explicit HostedDiagram(DogModel* model) : diagram(model) {}
    void lay_out(Winlet::Canvas& canvas, Winlet::Window& host) { diagram.paint_child(canvas, diagram_area, &host); }

    DogActionDiagram diagram;
};
using Host = DiagramHost<HostedDiagram>;

// Records what the model reports after each step.
class Recorder final : public Packlead::DogModelListener {
public:
    bool on_notify(std::int32_t, std::intptr_t, std::int32_t detail, std::int32_t) override {
        outcomes.push_back(static_cast<Outcome>(detail));
        return false;
    }
    void relay_followed_status(const std::wstring&) override {}

    std::vector<Outcome> outcomes;
};

class DiagramTest : public ViewTest {
protected:
    void TearDown() override {
        model.listener = nullptr;
        ViewTest::TearDown();
    }

    // Replaces the model's population by n dogs of strength 50 with no boss and no strokes.
    void population(int n) {
        model.dogs.clear();
        for (int i = 0; i < n; ++i)
            model.dogs.emplace_back(new Dog(50.0, 10));
    }
    Dog& dog(int i) { return *model.dogs[static_cast<std::size_t>(i)]; }
    void follows(int follower, int boss) { dog(follower).boss.watch(model.dogs[static_cast<std::size_t>(boss)]); }

    // Opens the host (which paints the diagram) and gives it the keyboard focus.
    Host& open() {
        host = Winlet::DisplaySystem::open_main_window<Host>(L"Diagram", Rect{100, 80, 400, 300}, &model);
        read_pixels_of(host->diagram);
        backend->activate(host->handle());
        backend->pump();
        return *host.get();
    }
    DogActionDiagram& diagram() { return host->diagram; }
    // Paints the diagram again from the current state of the model.
    void repaint() {
        diagram().invalidate(true);
        host->repaint_now();
    }

    // The user moves the open dog information windows off the diagram, which they cover.
    void move_info_windows_away() {
        for (DogInfoWin* info : info_windows())
            backend->user_move(info->handle(), pf::Point{1200, 700}, pf::Size{140, 140});
    }
    // How many pixels of a dog information window's text area are not its background.
    int status_pixels(const DogInfoWin& info) const {
        int count = 0;
        for (int y = 4; y < 60; ++y)
            for (int x = 4; x < 136; ++x)
                count += at(info, x, y) == background ? 0 : 1;
        return count;
    }
    // A click at a point of the diagram, through the window's mouse handling.
    void click(int x, int y) { backend->click(host->handle(), pf::Point{diagram_area.x + x, diagram_area.y + y}); }

    std::vector<DogInfoWin*> info_windows() const {
        std::vector<DogInfoWin*> found;
        for (const anchor_ptr<Winlet::Window>& owned : host->owned_windows)
            if (auto* info = dynamic_cast<DogInfoWin*>(owned.get())) found.push_back(info);
        return found;
    }

    DogModel model{20240611u};
    tetherref<Host> host;
};

// Squares are filled by the dog's strokes: packleads (no living boss, packlead strokes) on the
// upper line, pale up to 3 strokes, then in the fertile shade 221 - 23 * (strokes mod 10); every
// other dog on the lower line by its trooper strokes. A dog whose boss died counts as bossless.
TEST_F(DiagramTest, SquaresAreFilledAndPlacedByTheirStrokes) {
    enum Boss { none, living, dead };
    struct Case {
        int packlead_strokes;
        int trooper_strokes;
        Boss boss;
        int row;
        Rgb fill;
    };
    // The living boss is the last dog, on the lower line, so that the boss lines run along the
    // anchor row 146 and stay clear of the pixels looked at.
    const Case cases[] = {
        {1, 0, none, upper_row, Rgb{250, 250, 250}},    {3, 0, none, upper_row, Rgb{250, 250, 250}},
        {4, 0, none, upper_row, Rgb{255, 129, 129}},    {9, 0, none, upper_row, Rgb{255, 14, 14}},
        {10, 0, none, upper_row, Rgb{255, 221, 221}},   {13, 0, dead, upper_row, Rgb{255, 152, 152}},
        {0, 8, living, lower_row, Rgb{200, 200, 200}},  {0, 9, living, lower_row, Rgb{250, 250, 100}},
        {5, 19, living, lower_row, Rgb{255, 180, 100}},  // a trooper: its packlead strokes do not count
        {0, 18, none, lower_row, Rgb{250, 250, 100}},    // bossless without packlead strokes: lower line
    };
    const int n = static_cast<int>(std::size(cases));
    population(n);
    anchor_ptr<Dog> dead_boss(new Dog(50.0, 10));
    for (int i = 0; i < n; ++i) {
        dog(i).packlead_strokes = cases[i].packlead_strokes;
        dog(i).trooper_strokes = cases[i].trooper_strokes;
        if (cases[i].boss == living) follows(i, n - 1);
        if (cases[i].boss == dead) dog(i).boss.watch(dead_boss);
    }
    dead_boss.reset();
    open();

    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("dog " + std::to_string(i));
        const int sx = square_x(i);
        const int y = cases[i].row;
        EXPECT_EQ(at(sx, y), olive);
        EXPECT_EQ(at(sx + 19, y + 19), olive);
        EXPECT_EQ(at(sx + 2, y + 2), cases[i].fill);
        EXPECT_EQ(at(sx + 17, y + 17), cases[i].fill);
        EXPECT_NE(at(sx + 3, y - 1), olive);
        EXPECT_NE(at(sx + 3, y + 20), olive);
    }
    // The guide lines show in the gaps between the squares.
    for (int x : {0, 228}) {
        EXPECT_EQ(at(x, 50), guide);
        EXPECT_EQ(at(x, 150), guide);
    }
}

// A dog of strength 50 sits on its line; a stronger one higher, a weaker one lower, by quarter / 100
// px per point, computed in floating point and truncated towards zero, without clamping. The
// anchor point follows the square.
TEST_F(DiagramTest, StrengthRaisesOrLowersTheSquareAndItsAnchor) {
    struct Case {
        bool upper;
        double strength;
        int row;
    };
    const Case cases[] = {
        {false, 50.0, lower_row},       {false, 71.9, lower_row - 10},  // -10.95 truncates to -10, not -11
        {false, 33.0, lower_row + 8},                                   // 8.5 truncates to 8
        {false, -30.0, lower_row + 40}, {false, 150.0, lower_row - 50}, {true, 50.0, upper_row},
        {true, 90.0, upper_row - 20},   {true, 10.0, upper_row + 20},   {true, 71.9, upper_row - 10},
    };
    const int n = static_cast<int>(std::size(cases));
    population(n);
    for (int i = 0; i < n; ++i) {
        dog(i).strength = cases[i].strength;
        dog(i).packlead_strokes = cases[i].upper ? 1 : 0;
    }
    open();

    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("dog " + std::to_string(i));
        const int sx = square_x(i);
        const int y = cases[i].row;
        EXPECT_EQ(at(sx + 3, y), olive);
        EXPECT_NE(at(sx + 3, y - 1), olive);
        EXPECT_EQ(at(sx + 3, y + 19), olive);
        EXPECT_NE(at(sx + 3, y + 20), olive);
        EXPECT_EQ(dog(i).diagram_x, sx + 12);
        EXPECT_EQ(dog(i).diagram_y, y + 8);
    }
}

// The slot is the width shared among the dogs, at most 25 px; the inset is a fifth of it,
// truncated. With more dogs than pixels every slot is 0 px: the squares vanish and only the discs
// remain, at x = 0.
TEST_F(DiagramTest, SlotsShrinkWithThePopulation) {
    struct Case {
        int dogs;
        int probe;  // the dog whose anchor is checked
        int anchor_x;
        int anchor_y;
    };
    const Case cases[] = {
        {1, 0, 17, 146},                         // slot 25, inset 5, square 20
        {4, 3, 92, 146},      {20, 3, 44, 148},  // slot 12, inset 2, square 10: corner (38, 144)
        {125, 100, 201, 150},                    // slot 2, inset 0, square 2: corner (200, 149)
        {300, 299, 0, 150},                      // slot 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dogs) + " dogs");
        population(c.dogs);
        if (!host) open();
        repaint();
        EXPECT_EQ(dog(c.probe).diagram_x, c.anchor_x);
        EXPECT_EQ(dog(c.probe).diagram_y, c.anchor_y);
        // The guide lines still span the whole width.
        EXPECT_EQ(at(249, 50), guide);
        if (c.dogs * 25 <= 245) {
            EXPECT_EQ(at(249, 150), guide);
        }
    }

    // 300 dogs: no square anywhere, but a new-born dog's ring, 20 px wide, around x = 0.
    dog(7).newborn = true;
    repaint();
    EXPECT_EQ(at(3, 150), white);
    EXPECT_EQ(differing(Rect{11, 120, 239, 29}, background), 0);
    EXPECT_EQ(differing(Rect{11, 151, 239, 29}, background), 0);
}

// Squares of 1 or 2 px are all outline: wholly olive, whatever their brush. The brushes of a paint
// (one per colour, shared by the squares and discs) are all gone when it ends.
TEST_F(DiagramTest, TinySquaresAreWhollyOliveAndAPaintLeavesNoBrushBehind) {
    const auto& objects = Winlet::platform::Objects::instance();
    population(125);  // slot 2, inset 0, square 2 x 2 at (2 i, 149)
    for (int i = 0; i < 125; i += 3)
        dog(i).trooper_strokes = 20;  // another square colour than their neighbours'
    open();
    current_encounter = Packlead::EncounterState{};
    current_encounter.proposer.watch(model.dogs[100]);
    const int brushes = objects.brushes.owned_count();
    repaint();
    EXPECT_EQ(objects.brushes.owned_count(), brushes);
    for (int i : {0, 1, 3, 50, 124}) {
        SCOPED_TRACE("dog " + std::to_string(i));
        EXPECT_EQ(differing(Rect{2 * i, 149, 2, 2}, olive), 0);
        EXPECT_EQ(at(2 * i, 148), background);
        EXPECT_EQ(at(2 * i + 1, 151), background);
    }
    // The proposer's ring, the disc (190, 139) to (212, 161), lies under the squares drawn after it.
    EXPECT_EQ(at(201, 143), green);
    EXPECT_EQ(differing(Rect{200, 149, 2, 2}, olive), 0);
    current_encounter = Packlead::EncounterState{};
}

// The ring of a dog: the first of new born, victor, defeated, proposer, replier, died of age; the
// proposer carries "P" and the replier "R" in its square.
TEST_F(DiagramTest, RingsFollowTheirPrecedenceAndTheSpeakersCarryTheirLetters) {
    enum Mark { newborn = 1, victor = 2, defeated = 4, proposer = 8, replier = 16, died_of_age = 32 };
    struct Case {
        int marks;
        Rgb ring;
        const char* letter;
    };
    const Case cases[] = {
        {newborn | victor, white, ""},  {victor | proposer, blue, "P"},
        {defeated | replier, red, "R"}, {proposer, green, "P"},
        {replier, green, "R"},          {died_of_age | replier, green, "R"},
        {died_of_age, plum, ""},        {0, background, ""},
    };
    population(4);
    open();
    // Dog 1: square (30, 138) to (49, 157); its ring is the disc (20, 128) to (60, 168).
    const Rect inside{31, 139, 18, 18};
    const Rgb plain{200, 200, 200};
    std::vector<Rgb> p_square, r_square;
    for (const Case& c : cases) {
        SCOPED_TRACE("marks " + std::to_string(c.marks));
        current_encounter = Packlead::EncounterState{};
        dog(1).newborn = (c.marks & newborn) != 0;
        dog(1).died_of_age = (c.marks & died_of_age) != 0;
        if (c.marks & victor) current_encounter.victor.watch(model.dogs[1]);
        if (c.marks & defeated) current_encounter.defeated.watch(model.dogs[1]);
        if (c.marks & proposer) current_encounter.proposer.watch(model.dogs[1]);
        if (c.marks & replier) current_encounter.replier.watch(model.dogs[1]);
        repaint();

        EXPECT_EQ(at(40, 131), c.ring);
        EXPECT_EQ(at(40, 165), c.ring);
        const std::string letter = c.letter;
        if (letter.empty()) {
            EXPECT_EQ(differing(inside, plain), 0);
            continue;
        }
        // The letter is drawn in the olive of the outlines.
        EXPECT_GT(differing(inside, plain), 10);
        int olive_pixels = 0;
        std::vector<Rgb> picture;
        for (int y = inside.y; y < inside.y + inside.h; ++y)
            for (int x = inside.x; x < inside.x + inside.w; ++x) {
                picture.push_back(at(x, y));
                olive_pixels += at(x, y) == olive ? 1 : 0;
            }
        EXPECT_GT(olive_pixels, 0);
        (letter == "P" ? p_square : r_square) = picture;
    }
    EXPECT_NE(p_square, r_square);
}

// The followed dog gets a black halo (a 3 px ring outside its own ring) and a 2 px black line to
// its boss; both go when nobody is followed.
TEST_F(DiagramTest, TheFollowedDogHasAHaloAndAThickLineToItsBoss) {
    population(4);
    dog(3).packlead_strokes = 1;  // upper line, anchor (92, 46)
    follows(0, 3);                // from (17, 146)
    follows(1, 3);                // from (42, 146)
    dog(1).newborn = true;
    model.followed_dog.watch(model.dogs[1]);
    open();

    // Dog 1's square is (30, 138) to (49, 157), centre (40, 148): the halo's black ring lies
    // between 22 and 25 px from the centre, the new-born ring within 20 px, the square on top.
    EXPECT_EQ(at(40, 125), black);
    EXPECT_EQ(at(40, 171), black);
    EXPECT_EQ(at(17, 148), black);
    EXPECT_EQ(at(40, 127), background);
    EXPECT_EQ(at(40, 131), white);
    EXPECT_EQ(at(32, 140), (Rgb{200, 200, 200}));

    // The line to the boss: 2 px wide, black, while dog 0's line to the same boss is 1 px olive.
    // Halfway, at (67, 96), the thick line (which rises 2 px per column) covers 2 or 3 pixels of
    // each row.
    EXPECT_EQ(at(67, 96), black);
    int black_in_row = 0;
    for (int x = 60; x < 75; ++x)
        black_in_row += at(x, 96) == black ? 1 : 0;
    EXPECT_GE(black_in_row, 2);
    EXPECT_LE(black_in_row, 3);
    int olive_in_row = 0;
    for (int x = 48; x < 60; ++x)
        olive_in_row += at(x, 96) == olive ? 1 : 0;
    EXPECT_EQ(olive_in_row, 1);

    model.followed_dog.reset();
    repaint();
    EXPECT_EQ(at(40, 125), background);
    EXPECT_EQ(at(67, 96), olive);
    EXPECT_EQ(at(40, 131), white);
}

// Fewer than 2 dogs: "Dogs are extinct." in the middle of the diagram, over the dog if there is one.
TEST_F(DiagramTest, FewerThanTwoDogsAreExtinct) {
    const Rect message_band{0, 88, 250, 24};  // the text is 17 px high, centred on row 100
    for (int n : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(n) + " dogs");
        population(n);
        if (!host) open();
        repaint();
        EXPECT_EQ(at(5, 5), background);
        EXPECT_EQ(at(0, 50), guide);
        EXPECT_EQ(at(249, 150), guide);
        if (n >= 1) {
            EXPECT_EQ(at(5, lower_row), olive);
        }
        if (n < 2) {
            EXPECT_GT(differing(message_band, background), 50);
        } else {
            EXPECT_EQ(differing(message_band, background), 0);
        }
    }
    // A click on an empty diagram hits nothing.
    population(0);
    repaint();
    click(17, 146);
    EXPECT_TRUE(info_windows().empty());
    EXPECT_EQ(model.followed_dog.get(), nullptr);
}

// A click inside a dog's box opens one DogInfoWin at the middle of the diagram with the dog's
// status, follows the dog and shows the halo at once. The box is size x size px around the anchor
// point and its border is not inside.
TEST_F(DiagramTest, AClickOnADogFollowsItInADogInfoWin) {
    population(3);
    open();
    ASSERT_EQ(dog(1).diagram_x, 42);
    ASSERT_EQ(dog(1).diagram_y, 146);

    struct Case {
        int x, y;
        int hit;  // the dog clicked, or -1
    };
    const Case cases[] = {
        {42, 146, 1},  {31, 135, 1},  {54, 158, 1},  {30, 146, -1},
        {55, 146, -1}, {42, 134, -1}, {42, 159, -1}, {67, 146, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("click " + std::to_string(c.x) + "," + std::to_string(c.y));
        model.followed_dog.reset();
        move_info_windows_away();
        const std::size_t open_before = info_windows().size();
        click(c.x, c.y);
        if (c.hit < 0) {
            EXPECT_EQ(model.followed_dog.get(), nullptr);
            EXPECT_EQ(info_windows().size(), open_before);
            continue;
        }
        EXPECT_EQ(model.followed_dog.get(), &dog(c.hit));
        ASSERT_EQ(info_windows().size(), 1u);
        EXPECT_EQ(diagram().info_window.get(), info_windows()[0]);
    }

    // The last click was on dog 2. The window is 140 x 140 at the middle of the diagram less half a
    // slot and 70 px: the host's client area starts at (101, 104) on the screen, the diagram at
    // (20, 30) in it, and (125 - 12 - 70, 100 - 12 - 70) = (43, 18) in the diagram.
    DogInfoWin* info = diagram().info_window.get();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->owner, host.get());
    const pf::Bounds frame = pf::get_window_rect(info->handle());
    EXPECT_EQ(frame.left, 101 + 20 + 43);
    EXPECT_EQ(frame.top, 104 + 30 + 18);
    const pf::Bounds client = pf::get_client_rect(info->handle());
    EXPECT_EQ(client.width(), 140);
    EXPECT_EQ(client.height(), 140);
    EXPECT_EQ(info->status_text, dog(2).status_text());
    // The status is on the screen as soon as the click has been handled: the window was repainted
    // with it, not left to a later paint.
    EXPECT_GT(status_pixels(*info), 50);
    move_info_windows_away();
    diagram().on_mouse(Winlet::MouseAction::press, 17, 146);
    ASSERT_NE(diagram().info_window.get(), nullptr);
    EXPECT_EQ(info_windows().size(), 1u);
    EXPECT_GT(status_pixels(*diagram().info_window.get()), 50);
    // The halo of dog 2 (square (55, 138), centre (65, 148)) is drawn at once.
    EXPECT_EQ(at(65, 125), black);
}

// Overlapping boxes go to the dog earlier in the population, even when the point is nearer the
// later one; a second click closes the first window and opens a new one for the new dog.
TEST_F(DiagramTest, TheEarlierDogWinsAndASecondClickReplacesTheWindow) {
    population(3);
    dog(0).strength = 40.0;
    dog(2).strength = 60.0;
    open();
    // Anchors as a paint would leave them for dogs that share a place (a pup not yet painted has
    // (0, 0)); the click reads them as they are.
    dog(0).diagram_x = 100;
    dog(0).diagram_y = 100;
    dog(2).diagram_x = 110;
    dog(2).diagram_y = 100;
    click(108, 100);
    EXPECT_EQ(model.followed_dog.get(), &dog(0));
    tetherref<DogInfoWin> first = diagram().info_window;
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first->status_text, dog(0).status_text());

    // The click repainted the diagram, which put the anchors back in their slots.
    EXPECT_EQ(dog(2).diagram_x, 67);
    move_info_windows_away();
    click(dog(2).diagram_x, dog(2).diagram_y);
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_EQ(info_windows().size(), 1u);
    EXPECT_EQ(info_windows()[0], diagram().info_window.get());
    EXPECT_EQ(info_windows()[0]->status_text, dog(2).status_text());
    EXPECT_NE(dog(0).status_text(), dog(2).status_text());
    EXPECT_EQ(model.followed_dog.get(), &dog(2));
    EXPECT_EQ(pf::get_window_text(info_windows()[0]->handle()), L"Dog info.");
}

// The timer tick runs one encounter, or 12 - delay_ms of them below 12 ms, replacing any count
// still to skip; from 12 ms up a count left to skip stays for advance to run off.
TEST_F(DiagramTest, ATimerTickRunsOneOrSeveralEncounters) {
    Recorder recorder;
    model.listener = &recorder;
    open();
    struct Case {
        int delay;
        int skip_before;
        std::size_t steps;
    };
    const Case cases[] = {{1, 0, 11}, {1, 100, 11}, {11, 0, 1}, {12, 0, 1}, {12, 3, 3}, {500, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + ", skip " + std::to_string(c.skip_before));
        recorder.outcomes.clear();
        diagram().delay_ms = c.delay;
        diagram().skip_count = c.skip_before;
        diagram().timer.start(static_cast<std::uint32_t>(c.delay));
        backend->advance(static_cast<unsigned>(c.delay));
        diagram().timer.stop();
        EXPECT_EQ(recorder.outcomes.size(), c.steps);
        EXPECT_EQ(diagram().skip_count, 0);
    }

    // A tick of another timer runs nothing; the diagram's own tick is not reported as handled.
    Winlet::TimerSlot other(&diagram());
    recorder.outcomes.clear();
    Winlet::TimerEvent foreign{&other};
    EXPECT_FALSE(diagram().on_timer(&foreign));
    EXPECT_TRUE(recorder.outcomes.empty());
    diagram().delay_ms = 500;
    Winlet::TimerEvent own{&diagram().timer};
    EXPECT_FALSE(diagram().on_timer(&own));
    EXPECT_EQ(recorder.outcomes.size(), 1u);
}

// advance runs encounters until the count to skip is used up and the outcome passes the filters
// that are on, and returns that outcome.
TEST_F(DiagramTest, AdvanceRunsUntilAnEncounterMayBeShown) {
    Recorder recorder;
    model.listener = &recorder;
    DogActionDiagram diagram(&model);
    const auto boss_change_or_more = [](Outcome r) { return r != Outcome::no_change; };
    const auto birth_or_death = [](Outcome r) { return r != Outcome::no_change && r != Outcome::boss_change; };
    const auto any = [](Outcome) { return true; };
    struct Case {
        bool boss_changes_only;
        bool births_deaths_only;
        int skip;
        bool (*passes)(Outcome);
    };
    const Case cases[] = {
        {false, false, 0, any},
        {false, false, 50, any},
        {true, false, 0, boss_change_or_more},
        {true, false, 0, boss_change_or_more},
        {true, false, 20, boss_change_or_more},
        {false, true, 0, birth_or_death},
        {false, true, 0, birth_or_death},
        {true, true, 30, birth_or_death},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("filters " + std::to_string(c.boss_changes_only) + std::to_string(c.births_deaths_only) +
                     ", skip " + std::to_string(c.skip));
        recorder.outcomes.clear();
        diagram.boss_changes_only = c.boss_changes_only;
        diagram.births_deaths_only = c.births_deaths_only;
        diagram.skip_count = c.skip;
        const Outcome result = diagram.advance();
        const std::vector<Outcome>& run = recorder.outcomes;
        ASSERT_FALSE(run.empty());
        EXPECT_EQ(result, run.back());
        EXPECT_TRUE(c.passes(result));
        EXPECT_EQ(diagram.skip_count, 0);
        // It stopped at the first passing outcome once the skipping was over, not later.
        ASSERT_GE(run.size(), static_cast<std::size_t>(std::max(c.skip, 1)));
        for (std::size_t i = static_cast<std::size_t>(std::max(c.skip, 1)) - 1; i + 1 < run.size(); ++i)
            EXPECT_FALSE(c.passes(run[i])) << "step " << i;
    }
}

// Fewer than 2 dogs end advance at once, filters and skipping notwithstanding; the count left to
// skip stays.
TEST_F(DiagramTest, TooFewDogsEndAdvanceAtOnce) {
    Recorder recorder;
    model.listener = &recorder;
    DogActionDiagram diagram(&model);
    diagram.births_deaths_only = true;

    population(1);
    diagram.skip_count = 10;
    EXPECT_EQ(diagram.advance(), Outcome::too_few_dogs);
    EXPECT_EQ(diagram.skip_count, 9);
    EXPECT_EQ(recorder.outcomes, (std::vector<Outcome>{Outcome::too_few_dogs}));

    // Two dogs, one about to die of old age: the death, then a step that finds one dog and runs no
    // encounter, then too few dogs.
    recorder.outcomes.clear();
    population(2);
    dog(1).age = 119;
    diagram.skip_count = 10;
    EXPECT_EQ(diagram.advance(), Outcome::too_few_dogs);
    EXPECT_EQ(diagram.skip_count, 7);
    ASSERT_EQ(recorder.outcomes.size(), 2u);
    EXPECT_TRUE(recorder.outcomes[0] == Outcome::first_died_of_age ||
                recorder.outcomes[0] == Outcome::second_died_of_age);
    EXPECT_EQ(recorder.outcomes[1], Outcome::too_few_dogs);
    EXPECT_EQ(model.dogs.size(), 1u);
}

}  // namespace
}  // namespace dog_action_test
