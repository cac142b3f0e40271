#include "common/user_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "common/files.h"

namespace brindle::common {
namespace {

// The variable's value when it is an absolute path, less its trailing slashes; else empty.
std::string absoluteFolderFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return {};
    std::string folder = value;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

bool canCreateFileIn(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe =
            joinPath(folder, ".brindle-write-check-" + std::to_string(getpid()) + "-" +
                                 std::to_string(counter++));
        // O_EXCL: a name that is taken is neither opened nor removed.
        const int file = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file >= 0) {
            close(file);
            unlink(probe.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

std::string userSettingsFolder() {
    std::string config = absoluteFolderFrom("XDG_CONFIG_HOME");
    if (config.empty()) {
        const std::string home = absoluteFolderFrom("HOME");
        if (home.empty()) return {};
        config = joinPath(home, ".config");
    }
    return joinPath(config, "brindle");
}

}  // namespace brindle::common
