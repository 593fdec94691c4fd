// packlead-sim's output: the buffered writer of the CSV files and standard output, and the opening of
// the files it writes.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Packlead::Sim {

// A buffered writer for the CSV files and standard output; rows are formatted straight into the buffer.
class Output {
public:
    Output(std::FILE* file, std::string name, bool owned) : file_(file), name_(std::move(name)), owned_(owned) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (owned_ && file_ != nullptr) std::fclose(file_);
    }

    void text(std::string_view s) {
        if (s.size() > room()) flush_buffer();
        if (s.size() > sizeof buffer_) {
            write_out(s.data(), s.size());
            return;
        }
        std::memcpy(buffer_ + used_, s.data(), s.size());
        used_ += s.size();
    }
    void ch(char c) {
        if (room() < 1) flush_buffer();
        buffer_[used_++] = c;
    }
    template <class Integer>
    void number(Integer value) {
        if (room() < 24) flush_buffer();
        used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
    }

    // Writes out everything buffered; false, with errno set to the first failure's reason, when the
    // system refused.
    bool finish() {
        flush_buffer();
        if (std::fflush(file_) != 0) fail();
        if (owned_) {
            if (std::fclose(file_) != 0) fail();
            file_ = nullptr;
        }
        if (failed_) errno = error_;
        return !failed_;
    }
    const std::string& name() const { return name_; }

private:
    std::size_t room() const { return sizeof buffer_ - used_; }
    void flush_buffer() {
        write_out(buffer_, used_);
        used_ = 0;
    }
    void write_out(const char* data, std::size_t size) {
        if (size != 0 && !failed_ && std::fwrite(data, 1, size, file_) != size) fail();
    }
    void fail() {
        if (!failed_) error_ = errno != 0 ? errno : EIO;
        failed_ = true;
    }

    std::FILE* file_;
    std::string name_;
    bool owned_;
    bool failed_ = false;
    int error_ = 0;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

// A file that packlead-sim writes, written under a temporary name beside it (PATH.tmp-PID) and renamed
// to PATH when complete, so that a run that fails or is stopped never leaves a file that looks finished:
// the temporary file is removed unless commit() succeeded. A path that exists and is not a regular
// file (a device such as /dev/null, a pipe) is written directly; a symbolic link is written through.
class OutputFile {
public:
    // Opens the temporary file; throws OpenError, naming `option`, when it cannot be opened.
    OutputFile(const std::string& option, const std::string& path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    Output& out() { return *output_; }
    // Writes out everything and gives the file its name; throws WriteError naming the file and the reason.
    void commit();

private:
    std::string option_;
    std::string path_;       // the name the user gave
    std::string final_;      // the file it names (the target of a link)
    std::string temporary_;  // where it is written, or empty when it is written directly
    std::unique_ptr<Output> output_;
    bool committed_ = false;
};

// Where a file of `path` is written before it is complete, or `path` itself when it is written
// directly (see OutputFile); and the renaming that completes it. Throws WriteError naming `option`,
// the file and the reason.
struct PendingName {
    std::string final_path;
    std::string temporary;  // equal to final_path when written directly
};
PendingName pending_name(const std::string& path);
void complete(const std::string& option, const PendingName& name);

// Writes a whole file at once through `write` (a picture, say), which is given the temporary name and
// returns false with errno set when it cannot write it; removes the temporary file then and throws
// WriteError naming `option`, `path` and the reason.
void write_whole_file(const std::string& option, const std::string& path,
                      const std::function<bool(const std::string& name)>& write);

// Checks, before any work is done, that a file can be created in the folder of `path` (with its
// temporary name, removed again at once); throws OpenError naming `option` when it cannot.
void check_writable(const std::string& option, const std::string& path);

// The path of a file name, which is UTF-8 on every system (std::filesystem reads a narrow string in
// the ANSI code page on Windows), and the name of a path.
inline std::filesystem::path path_of(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
inline std::string name_of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// "--runs-csv: cannot write 'out.csv': No space left on device"
std::string write_error(const std::string& option, const std::string& path, int error);

}  // namespace Packlead::Sim
