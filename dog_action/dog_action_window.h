#pragma once
// The application's main window, "Action view": it lays out the two bars, the three info panes, the
// "Narrative" button and the diagram, carries out every command of its bars, and listens to the
// model: after each step it decides whether that encounter is shown and relays the followed dog's
// status to the DogInfoWin.

#include <cstdint>
#include <string>

#include "dog_action/bottom_bar.h"
#include "dog_action/dog_action_diagram.h"
#include "dog_action/info_panes.h"
#include "dog_action/narrative_win.h"
#include "dog_action/top_bar.h"
#include "model/dog_model.h"
#include "model/tether.h"
#include "population_history/population_history_window.h"
#include "winlet/controls/button.h"
#include "winlet/toolkit/pane.h"
#include "winlet/toolkit/window.h"

namespace Packlead::DogAction {

// The model's listener comes first among the bases: the model calls it after every step, and as the
// first base it is reached without adjusting the object's address.
class DogActionWindow final : public DogModelListener, public Winlet::Window {
public:
    explicit DogActionWindow(DogModel* model);
    ~DogActionWindow() override;

    DogModel* model;
    GuiBits::TopBar top_bar;
    GuiBits::BottomBar bottom_bar;
    // The keys of the diagram, shown while show_keys is on.
    struct : Winlet::Pane {
        void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override { paint_top_info(canvas, area); }
    } topInfoPane;
    struct : Winlet::Pane {
        void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override { paint_bottom_info(canvas, area); }
    } bottomInfoPane;
    struct : Winlet::Pane {
        void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override { paint_right_info(canvas, area); }
    } rightInfoPane;
    Winlet::Button narrative_button;
    DogActionDiagram diagram;
    bool show_keys = true;
    tetherref<NarrativeWin> narrative_window;
    tetherref<PopulationHistory::PopulationHistoryWindow> history_window;

    // The window's own scheme (inherited by the bars) and the Narrative button's.
    static const Winlet::ColourScheme window_scheme;
    static const Winlet::ColourScheme narrative_scheme;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    bool on_command(Winlet::CommandEvent* event) override;
    // owned_closed, close_requested and encounter_done (from the model).
    bool on_notify(Winlet::NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;

    // The reaction to one model step: stops on extinction; repaints a shown encounter.
    void on_encounter(Outcome outcome);
    // The followed dog's new status (from the model); empty once the dog is gone.
    void relay_followed_status(const std::wstring& text) override;
    // The phrase and statistics texts of the bars.
    void update_status_texts();

    // Keep an open Population History window in step with the model.
    void history_refresh(bool force);
    void history_restart();

private:
    // The parts of on_notify, on_encounter and relay_followed_status past their quick tests. They
    // stay out of line: inlined, they would make the quick tests of every step save and restore
    // the registers that only they need.
    [[gnu::noinline]] bool on_window_notify(Winlet::NotifyCode code, std::intptr_t info);
    [[gnu::noinline]] void show_encounter(Outcome outcome, bool hidden);
    [[gnu::noinline]] void show_followed_status(const std::wstring& text);
    void choose_default_size();
    void stop_animation();
    void start_animation();
    void change_speed(bool slower);
    void toggle_births_deaths();
    void begin_reset();
    void confirm_reset();
    void cancel_reset();
    void toggle_keys();
    void open_narrative();
    void open_history();
    // Leaves the reset pending with the edit focused and its text selected, after a refused entry.
    void refuse_initial_population();
    // Asks the close question; true when the window may close now.
    bool close_on_yes();
};

}  // namespace Packlead::DogAction
