/*
 * Gives jad's tests scratch folders that delete themselves, small file helpers, and ways to run
 * jad and other programs. Every jad run gets an environment from jadEnvironment: the test's own
 * variables without the BRINDLE_JAD_* ones, plus XDG_RUNTIME_DIR pointing at a ServiceFolder, so
 * jad's service sockets land in a private folder the test owns. ServiceFolder finds the services
 * behind those sockets by connecting to each *.sock file and asking the kernel for the peer's
 * process id. It then kills them and polls /proc until they are gone. JadInstall destroys
 * services_ before dir_, so its services stop before its copied files are removed.
 */
#include "jad_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace jadtest {

// mkdtemp replaces the trailing XXXXXX in place, which is why the pattern's own buffer is passed
// and then kept as the path; an empty TMPDIR counts as unset.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/brindle-jad-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

// Errors are ignored, so a folder that is already gone or cannot be fully removed never throws
// from a destructor.
TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// The stream state is checked only after the write, so a file that cannot be opened and a failed
// write both end in the same exception.
void writeFile(const fs::path& path, std::string_view contents) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& contents) {
    writeFile(path,
              std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()));
}

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Passing error selects the non-throwing iterator constructor, so a missing folder yields an empty
// set instead of an exception.
std::set<std::string> listFolder(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// fs::permissions replaces by default, so the mode ends up exactly 0750, whatever the umask gave.
void writeScript(const fs::path& path, const std::string& body) {
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

ServiceFolder::ServiceFolder() {
    // Replacing sets the mode to exactly 0700, so only the owner can reach the sockets inside.
    fs::permissions(dir_.path(), fs::perms::owner_all, fs::perm_options::replace);
}

ServiceFolder::~ServiceFolder() {
    stopServices();
}

std::vector<fs::path> ServiceFolder::sockets() const {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir_.path(), error)) {
        if (entry.path().extension() == ".sock") found.push_back(entry.path());
    }
    return found;
}

// A socket whose path is too long, that refuses the connection, or whose peer reports no pid is
// skipped, so only services that still accept connections are listed.
std::vector<pid_t> ServiceFolder::services() const {
    std::vector<pid_t> pids;
    for (const fs::path& socketPath : sockets()) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = socketPath.string();
        // The path and its terminating NUL must both fit in sun_path, so its size must stay below
        // sizeof sun_path.
        if (text.size() >= sizeof address.sun_path) continue;
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        ucred cred{};
        socklen_t size = sizeof cred;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.pid > 0)
            pids.push_back(cred.pid);
        close(fd);
    }
    return pids;
}

// Each service is awaited before the next is killed; the ten-second limit of waitUntilGone applies
// to each one, and a false result is ignored.
void ServiceFolder::stopServices() const {
    for (const pid_t pid : services()) {
        kill(pid, SIGKILL);
        waitUntilGone(pid);
    }
}

// The function-local static is built on first use and destroyed at program exit, when its
// destructor kills the services still listening in it.
const ServiceFolder& defaultServiceFolder() {
    static const ServiceFolder folder;
    return folder;
}

// In /proc/<pid>/stat the state letter sits two characters after the last ')'; rfind is used
// because a command name may itself contain ')'. For example, "42 (a) b) Z 1" gives 'Z'. A stat
// file that cannot be read counts as gone.
bool processGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t paren = line.rfind(')');
    // Any state other than zombie, or a line too short to hold a state, counts as still running.
    if (paren == std::string::npos || line.size() <= paren + 2 || line[paren + 2] != 'Z')
        return false;
    // A zombie leader whose other threads still exit keeps its files open.
    std::error_code error;
    const auto tasks = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
    // A task folder that cannot be read counts as gone; a single entry means only the leader is
    // left.
    return error || std::distance(fs::begin(tasks), fs::end(tasks)) <= 1;
}

// Checks every 20 ms and returns false once the limit has passed with the process still there; the
// default 10 s allows about 500 checks.
bool waitUntilGone(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!processGone(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

// Keeps each NAME=value entry of the test's environment except those that start with prefix.
std::vector<std::string> environmentWithout(std::string_view prefix) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view(*e).starts_with(prefix)) env.emplace_back(*e);
    }
    return env;
}

}  // namespace

// The order matters. BRINDLE_JAD_* variables and any inherited XDG_RUNTIME_DIR are dropped first.
// The default service folder is added, and created, only when env names no folder. Then each env
// entry replaces any variable of the same name. For example, {XDG_RUNTIME_DIR: "/x"} leaves
// exactly one XDG_RUNTIME_DIR=/x.
std::vector<std::string> jadEnvironment(const std::map<std::string, std::string>& env) {
    std::vector<std::string> result = environmentWithout("BRINDLE_JAD_");
    std::erase_if(result, [](const std::string& e) { return e.starts_with("XDG_RUNTIME_DIR="); });
    if (!env.contains("XDG_RUNTIME_DIR"))
        result.push_back("XDG_RUNTIME_DIR=" + defaultServiceFolder().path().string());
    for (const auto& entry : env) {
        const std::string prefix = entry.first + "=";
        std::erase_if(result, [&prefix](const std::string& e) { return e.starts_with(prefix); });
        result.push_back(prefix + entry.second);
    }
    return result;
}

JadRun runJad(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              int timeoutSeconds) {
    return runJadAt(JAD_PATH, args, env, timeoutSeconds);
}

// exitCode stays -1 unless the child exited normally, so a timeout or a signal shows as -1 while
// out and err are still kept.
JadRun runJadAt(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env, int timeoutSeconds) {
    brindle::engine::RunRequest request;
    request.program = program;
    request.args = args;
    request.env = jadEnvironment(env);
    request.timeout = std::chrono::seconds(timeoutSeconds);
    const brindle::engine::RunResult r = brindle::engine::runChild(request);
    JadRun run;
    if (r.ending == brindle::engine::RunResult::Ending::Exited) run.exitCode = r.status;
    run.out = r.out;
    run.err = r.err;
    return run;
}

// jad and the jar are copied but lib is only linked. copy_file throws if a destination already
// exists.
JadInstall::JadInstall(std::optional<std::string> engineIni) {
    const fs::path built = fs::path(JAD_PATH).parent_path();
    fs::copy_file(built / "jad", program());
    fs::copy_file(built / "jad-service.jar", dir_.path() / "jad-service.jar");
    fs::create_directory_symlink(built / "lib", dir_.path() / "lib");
    if (engineIni) writeFile(dir_.path() / "Engine.ini", *engineIni);
}

JadRun JadInstall::run(const fs::path& classFile, const fs::path& outFolder,
                       std::map<std::string, std::string> env) const {
    // try_emplace keeps a caller's XDG_RUNTIME_DIR and otherwise puts this install's own service
    // folder in place of the default one.
    env.try_emplace("XDG_RUNTIME_DIR", services_.path().string());
    return runJadAt(program().string(),
                    {"-sjava", "-8", "-ff", "-d" + outFolder.string(), classFile.string()}, env);
}

// argv and envp point into argvText and envText, which must outlive posix_spawn; both live until
// the function returns.
pid_t startJad(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const fs::path& log, const std::string& program) {
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = jadEnvironment(env);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is opened as fd 1 first and only then duplicated onto 2, so both streams go to it; a
    // new log gets mode 0600.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a path to the file.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

brindle::engine::RunResult runProgram(const std::string& program,
                                      const std::vector<std::string>& args) {
    brindle::engine::RunRequest request;
    request.program = program;
    request.args = args;
    request.env = environmentWithout("BRINDLE_JAD_");
    return brindle::engine::runChild(request);
}

// Tries each colon-separated entry in order. Empty entries, such as the middle of "a::b" or a
// trailing ':', are skipped rather than read as the current folder.
std::optional<std::string> findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    std::size_t start = 0;
    // When start equals the size, the loop still runs once so a final empty entry is seen; end + 1
    // then passes the size and ends the loop. An unset PATH gives a single empty entry and
    // nullopt.
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find(':', start), rest.size());
        const fs::path candidate = fs::path(rest.substr(start, end - start)) / name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace jadtest
