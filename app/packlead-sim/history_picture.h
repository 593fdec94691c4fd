// The whole run as a picture: the history window's compressed band (its scale column and the
// compressed view beside it) drawn by the view's own code on the headless backend, at any size.
#pragma once

#include "model/dog_model.h"

#include <cstdint>
#include <string>

namespace Packlead::Sim {

inline constexpr std::int32_t picture_max_side = 8192;

// Draws `history` as the history window's compressed band draws it, scaled to width x height in
// all: the scale column as wide as the window makes it, and the compressed view over the rest. Both
// sides from 1 to picture_max_side. Draws on the headless backend, which it installs where no
// backend is installed (nothing is ever shown). False when the file cannot be written, with errno
// telling why: the system's reason, as save_png leaves it, or EINVAL for a size out of range.
bool write_history_png(const HistoryLog& history, std::int32_t width, std::int32_t height, const std::string& path);

}  // namespace Packlead::Sim
