// The files that packlead-sim writes: opened under a temporary name, renamed when complete.

#include "app/packlead-sim/output.h"

#include "app/packlead-sim/errors.h"
#include "app/packlead-sim/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace Packlead::Sim {

namespace fs = std::filesystem;

std::string write_error(const std::string& option, const std::string& path, int error) {
    return option + ": cannot write " + CommandLine::quoted(path) + ": " + std::strerror(error);
}

// The two names tell the callers how to write: different names mean a temporary file to be
// renamed, equal names mean direct writing, with nothing to rename or remove.
PendingName pending_name(const std::string& path) {
    std::error_code error;
    std::string target = path;
    // symlink_status looks at the link itself, where status would follow it. Resolving the link
    // here makes the later rename replace the file it points to and not the link.
    if (fs::is_symlink(fs::symlink_status(path_of(path), error))) {
        const fs::path resolved = fs::canonical(path_of(path), error);
        if (!error) target = name_of(resolved);
    }
    const fs::file_status status = fs::status(path_of(target), error);
    if (fs::exists(status) && !fs::is_regular_file(status)) return {target, target};
    // The temporary name stays in the target's folder, so the rename need not cross file systems,
    // and the process id keeps simultaneous runs apart: out.csv in process 4711 is written as
    // out.csv.tmp-4711.
    return {target, target + ".tmp-" + std::to_string(System::process_id())};
}

void complete(const std::string& option, const PendingName& name) {
    if (name.temporary == name.final_path) return;
    if (!System::replace_file(name.temporary, name.final_path)) {
        // Saved first, because removing the file may change errno.
        const int error = errno;
        System::remove_file(name.temporary);
        throw WriteError{write_error(option, name.final_path, error)};
    }
}

OutputFile::OutputFile(const std::string& option, const std::string& path) : option_(option), path_(path) {
    const PendingName name = pending_name(path);
    final_ = name.final_path;
    if (name.temporary != name.final_path) temporary_ = name.temporary;
    std::FILE* file = System::open_file(name.temporary, "wb");
    if (file == nullptr)
        throw OpenError{option + ": cannot open " + CommandLine::quoted(path) +
                        " for writing: " + std::strerror(errno)};
    output_ = std::make_unique<Output>(file, path, true);
}

OutputFile::~OutputFile() {
    if (!committed_) {
        // Closes the file before its removal, which Windows can refuse while it is open.
        output_.reset();
        if (!temporary_.empty()) System::remove_file(temporary_);
    }
}

void OutputFile::commit() {
    // finish() also closes the file, so the rename comes after the last write. A throw here or in
    // complete() leaves committed_ false, and the destructor then cleans up.
    if (!output_->finish()) throw WriteError{write_error(option_, path_, errno)};
    complete(option_, {final_, temporary_.empty() ? final_ : temporary_});
    committed_ = true;
}

void write_whole_file(const std::string& option, const std::string& path,
                      const std::function<bool(const std::string& name)>& write) {
    const PendingName name = pending_name(path);
    // Set while the file is unfinished, so that a stop removes it (see set_unfinished_file).
    struct Unfinished {
        explicit Unfinished(const std::string& temporary) { System::set_unfinished_file(temporary.c_str()); }
        ~Unfinished() { System::set_unfinished_file(nullptr); }
    };
    const bool own_name = name.temporary != name.final_path;
    std::optional<Unfinished> unfinished;
    if (own_name) unfinished.emplace(name.temporary);
    // Cleared so that an older error is not reported as this one's reason; if the writer fails and
    // leaves it 0, EIO is reported.
    errno = 0;
    if (!write(name.temporary)) {
        const int error = errno != 0 ? errno : EIO;
        if (own_name) System::remove_file(name.temporary);
        throw WriteError{write_error(option, path, error)};
    }
    complete(option, name);
}

void check_writable(const std::string& option, const std::string& path) {
    const PendingName name = pending_name(path);
    // A target written directly is not tried out, since merely opening a pipe can block or disturb
    // its reader.
    if (name.temporary == name.final_path) return;
    std::FILE* file = System::open_file(name.temporary, "wb");
    if (file == nullptr)
        throw OpenError{option + ": cannot open " + CommandLine::quoted(path) +
                        " for writing: " + std::strerror(errno)};
    std::fclose(file);
    System::remove_file(name.temporary);
}

}  // namespace Packlead::Sim
