// The host platform on Linux: POSIX calls and UTF-8 texts.

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

#include "common/files.h"
#include "common/process.h"
#include "common/program_path.h"
#include "core/batch_paths.h"
#include "core/path_rules.h"
#include "core/process_output.h"
#include "os/host_platform.h"

namespace brindle {
namespace {

// Only a to z change, so UTF-8 bytes of 0x80 and above pass as they are: ".jar" becomes ".JAR"
// while "é" stays.
void upperAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

constexpr PathStyle kPosixStyle{'/', 1, nullptr, upperAscii, false};

// xdg-open serves both as viewer and as folder opener; its trailing blank lets a target follow.
constexpr PlatformDefaults kPosixDefaults{"/opt/tarnwick/servlets", "xdg-open ", "xdg-open ", "jad",
                                          "typebind"};

// An environment variable that names an absolute path, less its trailing slashes; else empty.
std::string absoluteFolderFrom(const char* variable) {
    const char* value = std::getenv(variable);
    // An unset, empty or relative value yields empty, so HOME="" or HOME="u" is never used as a
    // folder.
    if (value == nullptr || value[0] != '/') return {};
    return withoutTrailingSeparators(value, kPosixStyle);
}

// Owns the DIR and closes it once on destruction, hence no copying. folder_ keeps its trailing '/'
// or is empty for the current directory, so folder_ + name forms each path.
class PosixFolderSearch final : public FolderSearch {
public:
    PosixFolderSearch(DIR* dir, std::string folder) : dir_(dir), folder_(std::move(folder)) {}
    ~PosixFolderSearch() override { closedir(dir_); }
    PosixFolderSearch(const PosixFolderSearch&) = delete;
    PosixFolderSearch& operator=(const PosixFolderSearch&) = delete;

    bool next(FolderEntry& entry) override {
        while (const dirent* found = readdir(dir_)) {
            struct stat info {};
            const std::string path = folder_ + found->d_name;
            // An entry gone between readdir and lstat is skipped.
            if (lstat(path.c_str(), &info) != 0) continue;
            bool isDirectory = S_ISDIR(info.st_mode);
            if (S_ISLNK(info.st_mode)) {
                // A link to a folder could lead back to an ancestor or walk a folder twice;
                // the batch follows real folders only. Links to files are kept.
                struct stat target {};
                if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) continue;
            }
            entry.name = found->d_name;
            // Taken from lstat, so a kept link to a file, or a dangling link, reports false.
            entry.isDirectory = isDirectory;
            return true;
        }
        return false;
    }

private:
    DIR* dir_;
    std::string folder_;
};

class PosixPlatform final : public Platform {
public:
    const PathStyle& pathStyle() const override { return kPosixStyle; }
    const PlatformDefaults& defaults() const override { return kPosixDefaults; }

    // The engine is installed beside the front-end.
    std::string windowsFolder() override {
        std::string folder = folderOf(programPath(), kPosixStyle);
        // Drops the trailing '/' that folderOf keeps: "/opt/b/brindle" gives "/opt/b"; a program
        // at the root keeps "/".
        if (folder.size() > 1) folder.pop_back();
        return folder;
    }

    std::string programPath() override { return common::programPath(); }

    bool canCreateFileIn(const std::string& folder) override {
        // One counter for all calls and threads, plus the process id, keeps probe names apart; a
        // taken name costs one of 100 tries, any other error ends at once. folder must end with
        // '/'.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string probe = folder + ".brindle-write-check-" + std::to_string(getpid()) +
                                      "-" + std::to_string(counter++);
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

    // The XDG base-directory rules: $XDG_CONFIG_HOME where it is an absolute path, else
    // $HOME/.config.
    std::string userSettingsFolder() override {
        std::string config = absoluteFolderFrom("XDG_CONFIG_HOME");
        if (config.empty()) {
            const std::string home = absoluteFolderFrom("HOME");
            if (home.empty()) return {};
            config = common::joinPath(home, ".config");
        }
        // E.g. no XDG_CONFIG_HOME and HOME=/home/u give "/home/u/.config/brindle"; empty when HOME
        // is unusable too.
        return common::joinPath(config, "brindle");
    }

    std::string userDocumentsFolder() override { return absoluteFolderFrom("HOME"); }

    bool setCurrentDirectory(const std::string& folder) override {
        return chdir(folder.c_str()) == 0;
    }

    ProcessOutcome runAndWait(const ProcessCommand& command, ShowState) override {
        // The show state is ignored; of the collected error output only its first error line is
        // kept.
        const common::ProcessRun run = common::runCollectingErrors(command.argv, kErrorOutputKept);
        return ProcessOutcome{run.started, run.exitStatus, firstErrorLine(run.errors, kPosixStyle)};
    }

    bool start(const ProcessCommand& command, ShowState) override {
        // The child shares the front-end's standard streams.
        const common::ProcessId process =
            common::startProcess(command.argv, common::Streams::Inherited);
        if (process == common::kNoProcess) return false;
        // Nobody waits for a viewer, but its exit must still be collected.
        std::thread([process] { common::waitForProcess(process); }).detach();
        return true;
    }

    void clearAttributes(const std::string& path) override {
        struct stat info {};
        // lstat means only a regular file itself is touched, never a link's target; its mode bits
        // are kept and owner read and write added, e.g. 0444 becomes 0644.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            chmod(path.c_str(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
        }
    }

    // unlink removes a link itself, not what it points to; failure is ignored.
    void deleteFile(const std::string& path) override { unlink(path.c_str()); }

    std::unique_ptr<FolderSearch> findFirst(const std::string& pattern) override {
        const std::string folder = folderOf(pattern, kPosixStyle);
        DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
        if (dir == nullptr) return nullptr;
        return std::make_unique<PosixFolderSearch>(dir, folder);
    }

    // Mode 0777 is narrowed by the umask; failure, including an existing folder, is ignored.
    void createFolder(const std::string& path) override { mkdir(path.c_str(), 0777); }

    std::optional<FolderIdentity> folderIdentity(const std::string& path) override {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
        // stat follows links, so two paths to one folder give equal device and inode pairs.
        return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                              static_cast<std::uint64_t>(info.st_ino)};
    }

    PathKind kindOf(const std::string& path) override {
        struct stat info {};
        // stat follows links: a dangling one is Missing, and FIFOs, sockets and devices are Other.
        if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
        if (S_ISDIR(info.st_mode)) return PathKind::Folder;
        return S_ISREG(info.st_mode) ? PathKind::File : PathKind::Other;
    }

    std::string createPrivateFolder() override {
        const char* base = std::getenv("TMPDIR");
        // TMPDIR counts only when absolute; one trailing '/' is dropped, so "/var/tmp/" gives
        // "/var/tmp/brindle-XXXXXX".
        std::string pattern = base != nullptr && *base == '/' ? base : "/tmp";
        if (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
        pattern += "/brindle-XXXXXX";
        // mkdtemp makes the folder with mode 0700: the user's alone.
        if (mkdtemp(pattern.data()) == nullptr) return {};
        return pattern;
    }

    void removeFolderTree(const std::string& path) override {
        // Depth first, links as themselves (FTW_PHYS), never crossing to another file system.
        nftw(
            path.c_str(),
            [](const char* entry, const struct stat*, int type, FTW*) {
                // With FTW_DEPTH a folder is reported as FTW_DP after its contents, so rmdir meets
                // it emptied; everything else is unlinked.
                if (type == FTW_DP) {
                    rmdir(entry);
                } else {
                    unlink(entry);
                }
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    }

    // Linux takes any bytes but '/' and NUL in a name, and Brindle's names are UTF-8.
    std::optional<std::string> fileNameFromUtf8(std::string_view name) override {
        // The explicit length 2 keeps the NUL in the set; "/\0" alone would stop at the NUL and
        // search for '/' only.
        if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(name);
    }
};

}  // namespace

Platform& hostPlatform() {
    // Built on the first call, with thread-safe initialisation, and the same object every time
    // after.
    static PosixPlatform platform;
    return platform;
}

const Texts& hostTexts() {
    return utf8Texts();
}

}  // namespace brindle
