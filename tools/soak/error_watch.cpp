/*
 * Follows a growing file by byte offset, sorting each newly completed line into fault or other,
 * and separately rereads the whole file for its last lines.
 */
#include "tools/soak/error_watch.h"

#include <deque>
#include <fstream>
#include <iterator>

#include "tools/soak/fault_lines.h"

namespace Packlead::Soak {

std::optional<std::string> ErrorWatch::poll() {
    // Binary mode keeps characters read equal to bytes in the file, which offset counts.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(static_cast<std::streamoff>(offset));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<std::string> fault;
    // Ends one past the last newline: 3 for "ab\ncd", 0 when no line is complete.
    std::size_t start = 0;
    for (std::size_t end; (end = chunk.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = chunk.substr(start, end - start);
        if (reports_fault(line)) {
            // Later faults in the same chunk are consumed too, but neither returned nor added to
            // others.
            if (!fault) fault = line;
        } else if (!line.empty()) {
            others.push_back(line);
        }
    }
    offset += start;  // an unfinished line is read again next time
    return fault;
}

std::string ErrorWatch::tail(std::size_t lines) const {
    std::ifstream in(path, std::ios::binary);
    std::deque<std::string> last;
    for (std::string line; std::getline(in, line);) {
        last.push_back(line);
        // Trimming after each push holds memory to the lines asked for, however long the file; 0
        // gives an empty text.
        if (last.size() > lines) last.pop_front();
    }
    std::string text;
    for (const std::string& line : last)
        text += line + "\n";
    return text;
}

}  // namespace Packlead::Soak
