// A folder of a test's own: made fresh in the system's temporary folder, under a name no other test
// of any running program takes, and removed with all it holds when the object goes.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace Packlead::Testing {

class ScratchFolder {
public:
    // The folder is named prefix followed by a random number; path() is empty when none could be
    // made.
    explicit ScratchFolder(std::string_view prefix) {
        std::random_device random;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
            const std::filesystem::path candidate = temporary / (std::string(prefix) + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) folder = candidate.string();
        }
    }
    ~ScratchFolder() {
        if (folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return folder; }
    // The name of a file in the folder.
    std::string file(std::string_view name) const { return folder + "/" + std::string(name); }

private:
    std::string folder;
};

}  // namespace Packlead::Testing
