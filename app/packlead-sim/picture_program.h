// Where packlead-sim's pictures are drawn: in this program when it is packlead-sim-pictures, otherwise
// by handing the call over to that program. Compiled into each of the two programs.
#pragma once

#include "app/packlead-sim/batch.h"
#include "model/dog_model.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Packlead::Sim {

// Writes `history` as a width x height picture into the file `path`; false when it cannot be written.
using PictureWriter = bool (*)(const Packlead::HistoryLog& history, std::int32_t width, std::int32_t height,
                               const std::string& path);

// Writes the survival curve of a batch of runs with these encounters (in any order, with their
// statistics; the seeds from first_seed on) as a width x height picture into the file `path`; false,
// with errno telling why, when it cannot be written.
using SurvivalWriter = bool (*)(std::span<const std::int32_t> encounters, const BatchStatistics& statistics,
                                std::uint32_t first_seed, std::int32_t width, std::int32_t height,
                                const std::string& path);

// This program's PictureWriter and SurvivalWriter.
bool write_survival_picture(std::span<const std::int32_t> encounters, const BatchStatistics& statistics,
                            std::uint32_t first_seed, std::int32_t width, std::int32_t height, const std::string& path);
bool write_picture(const Packlead::HistoryLog& history, std::int32_t width, std::int32_t height,
                   const std::string& path);

#ifndef PACKLEAD_SIM_PICTURES
// Returns the picture program's exit code where it runs as a process of its own (Windows); where it
// replaces this process (POSIX systems), returns only by throwing, when it cannot be started.
int hand_over_to_picture_program(char** argv, std::string_view option);
#endif

}  // namespace Packlead::Sim
