// The opening of the files that packlead-sim writes.

#include "tools/packlead-sim/output.h"

#include "tools/packlead-sim/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace Packlead::Sim {

std::FILE* open_for_writing(const std::string& option, const std::string& path) {
    // Mode "wb" empties an existing file at once and, on Windows, keeps each "\n" a single byte.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw OpenError{option + ": cannot open '" + path + "' for writing: " + std::strerror(errno)};
    return file;
}

void check_writable(const std::string& option, const std::string& path) {
    // open_for_writing throws rather than return null, so fclose gets an open stream; the file
    // stays behind, empty.
    if (std::fclose(open_for_writing(option, path)) != 0)
        throw OpenError{option + ": cannot write '" + path + "': " + std::strerror(errno)};
}

}  // namespace Packlead::Sim
