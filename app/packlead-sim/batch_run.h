// packlead-sim's batch run (--runs): the seeds of a range on worker processes, with the runs' CSV,
// pictures and the batch's summary line; and the merge of a batch's shards (--merge), which ends the
// same way.
#pragma once

#include "app/packlead-sim/options.h"
#include "app/packlead-sim/picture_program.h"

namespace Packlead::Sim {

// Runs the batch that `options` describe and writes what they ask for; returns the exit code. Throws
// ArgumentError and OpenError for what is wrong before the runs, WriteError for a run or write that
// failed.
int batch_run(const Options& options, PictureWriter write_picture, SurvivalWriter write_survival);

// Joins the shards that `options` name (--merge) and writes what they ask for, as a batch of the same
// seeds would; returns the exit code. Throws ArgumentError for shards that do not make up one batch,
// OpenError for a file that cannot be opened, WriteError for a write that failed.
int merge_run(const Options& options, SurvivalWriter write_survival);

}  // namespace Packlead::Sim
