// packlead-sim's output: the buffered writer of the CSV files and standard output, and the opening of
// the files it writes.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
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
        if (owned_ && file_ != nullptr)
            std::fclose(file_);
    }

    void text(std::string_view s) {
        if (s.size() > room())
            flush_buffer();
        if (s.size() > sizeof buffer_) {
            write_out(s.data(), s.size());
            return;
        }
        std::memcpy(buffer_ + used_, s.data(), s.size());
        used_ += s.size();
    }
    void ch(char c) {
        if (room() < 1)
            flush_buffer();
        buffer_[used_++] = c;
    }
    template <class Integer>
    void number(Integer value) {
        if (room() < 24)
            flush_buffer();
        used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
    }

    // Writes out everything buffered; false (with errno kept) when the system refused.
    bool finish() {
        flush_buffer();
        if (std::fflush(file_) != 0)
            failed_ = true;
        if (owned_) {
            if (std::fclose(file_) != 0)
                failed_ = true;
            file_ = nullptr;
        }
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
        if (size != 0 && !failed_ && std::fwrite(data, 1, size, file_) != size)
            failed_ = true;
    }

    std::FILE* file_;
    std::string name_;
    bool owned_;
    bool failed_ = false;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

// The file `path` opened for writing; throws OpenError, naming `option`, when it cannot be opened.
std::FILE* open_for_writing(const std::string& option, const std::string& path);

// Opens and closes the file, so that a path that cannot be written is an argument error before any work
// is done; the file is written in full later.
void check_writable(const std::string& option, const std::string& path);

}  // namespace Packlead::Sim
