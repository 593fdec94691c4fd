// The drawing of packlead-sim's pictures, or the handing over to packlead-sim-pictures, which draws
// them; compiled into each of the two programs, with PACKLEAD_SIM_PICTURES for the second.

#include "app/packlead-sim/picture_program.h"

#include "app/packlead-sim/errors.h"
#include "app/packlead-sim/history_picture.h"
#ifdef PACKLEAD_SIM_PICTURES
#include "app/packlead-sim/runs_picture.h"
#endif
#include "app/packlead-sim/system.h"

namespace Packlead::Sim {

// The drawing libraries (Cairo, Pango and what they pull in) take several milliseconds to load at every
// start, longer than many short runs take. So packlead-sim is built twice: without them, and as
// packlead-sim-pictures with them, beside it. A call with --history-png goes on in the second program
// with the same arguments; every other call starts as fast as the model alone.
#ifdef PACKLEAD_SIM_PICTURES
bool write_picture(const Packlead::HistoryLog& history, std::int32_t width, std::int32_t height,
                   const std::string& path) {
    return Sim::write_history_png(history, width, height, path);
}

bool write_survival_picture(std::span<const std::int32_t> encounters, const BatchStatistics& statistics,
                            std::uint32_t first_seed, std::int32_t width, std::int32_t height,
                            const std::string& path) {
    return Sim::write_survival_png(encounters, statistics, first_seed, width, height, path);
}
#else
int hand_over_to_picture_program(char** argv, std::string_view option) {
    const System::SiblingRun run = System::run_sibling("packlead-sim-pictures", argv);
    if (!run.error.empty())
        throw WriteError{std::string(option) + ": cannot start " + CommandLine::quoted(run.path) +
                         ", which draws the pictures: " + run.error};
    return run.exit_code;
}

// Never called: main hands every call with a picture over to packlead-sim-pictures.
bool write_picture(const Packlead::HistoryLog&, std::int32_t, std::int32_t, const std::string&) { return false; }
bool write_survival_picture(std::span<const std::int32_t>, const BatchStatistics&, std::uint32_t, std::int32_t,
                            std::int32_t, const std::string&) {
    return false;
}
#endif

}  // namespace Packlead::Sim
