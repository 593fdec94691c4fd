#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Packlead::Soak {

// Reads the lines that the program adds to its standard error and sorts out the faults among them.
class ErrorWatch {
public:
    explicit ErrorWatch(std::string path) : path(std::move(path)) {}

    // The first new line that reports a fault, if any.
    std::optional<std::string> poll();

    std::string tail(std::size_t lines) const;

    std::vector<std::string> others;  // lines that are no fault (warnings and the like)

private:
    std::string path;
    std::size_t offset = 0;
};

}  // namespace Packlead::Soak
