// packlead-sim's single run: one seed, with its trace, history, picture and summary line.
#pragma once

#include "app/packlead-sim/options.h"
#include "app/packlead-sim/picture_program.h"

namespace Packlead::Sim {

// Runs the model as `options` say and writes what they ask for; returns the exit code. Throws
// ArgumentError and OpenError for what is wrong before the run, WriteError for a write that failed.
int single_run(const Options& options, PictureWriter write_picture);

}  // namespace Packlead::Sim
