/*
 * Supplies the engine's host services on POSIX systems: environment and path lookups, the class
 * files lying beside the one being read, input copies made through ClassCopyFolder, and the
 * backends. offerBackends must run before any backend is used. It searches for java, checks that
 * every jar on the class path exists, then builds the cold-run backend and the socket service from
 * one shared class path and environment. The host owns the backends and their transport, so the
 * pointers it hands out stay valid only while the host lives and until offerBackends runs again.
 */
#include "engine/posix/posix_engine_host.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/files.h"
#include "common/program_path.h"
#include "engine/core/class_input.h"
#include "engine/core/java_command.h"
#include "engine/posix/class_copy_folder.h"
#include "engine/service_jars.h"

extern char** environ;

namespace brindle::engine {
namespace {

constexpr const char* kServiceJarName = "jad-service.jar";

// The decompilers' jars in the lib folder beside jad.
std::vector<std::string> bundledJars(const std::string& programFolder) {
    // Each entry is programFolder, then kServiceLibFolder, a '/' and the jar's name, in the order
    // of kServiceJars; nothing here checks that the files exist.
    std::vector<std::string> jars;
    for (const std::string_view jar : kServiceJars)
        jars.push_back(programFolder + std::string(kServiceLibFolder) + "/" + std::string(jar));
    return jars;
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A name with a '/' is used as it is; a bare name is looked up on PATH.
std::optional<std::string> findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? std::optional(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    const std::string search = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The loop runs while start <= size, so a trailing colon still yields one more, empty element,
    // and an empty element means the current folder: PATH "/usr/bin::/bin" tries /usr/bin, . and
    // /bin, and an empty PATH tries only "." once.
    while (start <= search.size()) {
        const std::size_t end = std::min(search.find(':', start), search.size());
        const std::string dir = end > start ? search.substr(start, end - start) : ".";
        const std::string candidate = common::joinPath(dir, name);
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Java decodes its arguments by the locale; under a C locale a path holding non-ASCII
// characters would reach Procyon as question marks.
std::vector<std::string> javaEnvironment() {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view e = *entry;
        if (!e.starts_with("LC_ALL=")) env.emplace_back(e);
    }
    // Every inherited LC_ALL is dropped first, so exactly one remains; because LC_ALL overrides
    // LANG and each LC_* variable, those are left as they are.
    env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

}  // namespace

std::optional<std::string> PosixEngineHost::environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string PosixEngineHost::absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    return common::joinPath(workingFolder(), path);
}

std::string PosixEngineHost::workingFolder() {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE when the buffer is too short, so the size doubles (4096, 8192, ...)
    // until it fits; any other failure gives "." rather than an error.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::vector<std::string> PosixEngineHost::nestedClassCandidates(const std::string& classFile) {
    std::vector<std::string> found;
    const std::size_t slash = classFile.rfind('/');
    // A file directly under the root, such as "/A.class", has its slash at 0 and lists "/"; a path
    // with no slash returns nothing at the next check.
    const std::string folder = slash == 0 ? "/" : classFile.substr(0, slash);
    struct stat self {};
    if (slash == std::string::npos || stat(classFile.c_str(), &self) != 0) return found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    while (const dirent* entry = readdir(dir)) {
        if (!mayHoldNestedClass(entry->d_name)) continue;
        const std::string path = common::joinPath(folder, entry->d_name);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Device and inode are compared rather than names, so the class file itself is skipped
        // even when it is reached through another name, such as a hard link.
        if (st.st_dev == self.st_dev && st.st_ino == self.st_ino) continue;
        found.push_back(path);
    }
    closedir(dir);
    // readdir's order depends on the file system, so sorting by name gives the same result on
    // every run.
    std::sort(found.begin(), found.end());
    return found;
}

Outcome PosixEngineHost::copyForDecompiler(const std::vector<CopiedFile>& files,
                                           std::unique_ptr<DecompilerInput>& input) {
    std::string error;
    input = ClassCopyFolder::create(files, error);
    if (!input) return Outcome::failure(OutcomeKind::CannotReadClassFile, error);
    return Outcome::withSource({});
}

Outcome PosixEngineHost::offerBackends(const Settings& settings,
                                       std::vector<OfferedBackend>& offered) {
    offered.clear();
    const std::optional<std::string> java = findProgram(settings.java);
    // A name holding a '/' was only tried at that exact path, so the reason names it; otherwise
    // the reason names PATH.
    if (!java)
        return Outcome::failure(
            OutcomeKind::JavaNotFound,
            settings.java.find('/') != std::string::npos ? "at " + settings.java : "on PATH");
    const std::string folder = common::programFolder();
    // A classPath from the settings replaces the bundled jars entirely, and an empty one is
    // refused rather than run with only the service jar.
    std::vector<std::string> jars = settings.classPath.value_or(bundledJars(folder));
    if (jars.empty()) return Outcome::failure(OutcomeKind::DecompilerNotFound, "empty class path");
    // The service jar always goes last because serviceFile reads it back with jars.back(); it is
    // joined straight onto the program folder, or used as a bare name when that folder is empty.
    jars.push_back(folder.empty() ? std::string(kServiceJarName) : folder + kServiceJarName);
    for (const std::string& jar : jars) {
        struct stat st {};
        if (stat(jar.c_str(), &st) != 0)
            return Outcome::failure(OutcomeKind::DecompilerNotFound, "missing " + jar);
    }
    const std::vector<std::string> env = javaEnvironment();
    const std::string classPath = joinClassPath(jars, ':');
    cold_ = std::make_unique<ColdRunBackend>(runner_, ColdRunSetup{*java, classPath, env, {}});

    ServiceProgram program;
    program.name = "jad";
    program.program = *java;
    program.serviceFile = jars.back();
    program.keyParts = jars;
    program.env = env;
    const ServiceShape shape{settings.serviceDecompilers, settings.serviceAheadResults,
                             settings.serviceIdleSeconds};
    program.arguments = [classPath, shape](const std::string& socketPath, const std::string& key) {
        return serviceArguments(classPath, socketPath, key, shape);
    };
    // service_ keeps a reference to *transport_, so the transport has to be built first.
    transport_ = std::make_unique<UnixSocketTransport>(std::move(program));
    service_ = std::make_unique<ServiceBackend>(*transport_, settings.serviceDelayMillis);

    offered.push_back({service_.get(), BackendRole::Resident});
    offered.push_back({cold_.get(), BackendRole::Cold});
    return Outcome::withSource({});
}

void PosixEngineHost::tell(const std::string& line) {
    const std::string text = line + "\n";
    // Nothing useful is left to do when stderr itself fails.
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    (void)std::fflush(stderr);
}

}  // namespace brindle::engine
