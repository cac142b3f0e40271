/*
 * Supplies the engine's host services on Windows: environment and path queries, the listing of
 * nested-class files, private copies of class files, messages to standard error, and the backends.
 * offerBackends finds java, then builds a cold backend wrapped so the payload is unpacked before
 * each use. It also builds a resident service backend over a TcpTransport whose files lie in the
 * payload folder. The host owns every backend it offers; offered holds only pointers into them,
 * which the next call replaces.
 */
#include "engine/win32/win32_engine_host.h"

#include <windows.h>

#include <algorithm>

#include "common/files.h"
#include "common/win32/wide_text.h"
#include "engine/core/class_input.h"
#include "engine/core/java_command.h"
#include "engine/win32/java_finder.h"

namespace brindle::engine::win32 {
namespace {

using common::win32::ansiSafePath;
using common::win32::fullPath;
using common::win32::longPath;
using common::win32::narrow;
using common::win32::widen;

// The path as java is to read it (see absolutePath).
std::string forJava(const std::string& path) {
    return narrow(ansiSafePath(widen(path)));
}

// Copies every entry of this process's environment block as UTF-8, including names that begin with
// "="; the block ends at the first empty entry, and an unavailable block gives an empty list.
std::vector<std::string> javaEnvironment() {
    std::vector<std::string> env;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return env;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
        env.push_back(narrow(entry));
    FreeEnvironmentStringsW(block);
    return env;
}

// A cold run whose files are made intact first: only when its program is to start at all.
class UnpackingBackend final : public Backend {
public:
    // Both members are references, so the inner backend and the payload must outlive this object.
    UnpackingBackend(Backend& inner, const Payload& payload) : inner_(inner), payload_(payload) {}
    Outcome decompile(DecompileJob& job) override {
        if (std::string error = unpackPayload(payload_); !error.empty())
            return Outcome::failure(OutcomeKind::DecompilerNotFound, error);
        return inner_.decompile(job);
    }

private:
    Backend& inner_;
    const Payload& payload_;
};

// Private copies of class files, removed with their folder.
class ClassCopies final : public DecompilerInput {
public:
    ClassCopies(std::string folder, std::vector<std::string> files)
        : folder_(std::move(folder)),
          files_(std::move(files)),
          first_(common::joinPath(folder_, files_.front())) {}
    // Each listed file is deleted, then the folder; RemoveDirectoryW leaves the folder in place if
    // anything else is still inside.
    ~ClassCopies() override {
        for (const std::string& name : files_)
            DeleteFileW(longPath(common::joinPath(folder_, name)).c_str());
        RemoveDirectoryW(longPath(folder_).c_str());
    }
    ClassCopies(const ClassCopies&) = delete;
    ClassCopies& operator=(const ClassCopies&) = delete;
    const std::string& path() const override { return first_; }

private:
    std::string folder_;
    std::vector<std::string> files_;
    std::string first_;
};

}  // namespace

std::optional<std::string> Win32EngineHost::environment(const char* name) {
    const std::wstring wide = widen(name);
    // With this 256-character buffer and a 300-character value, the first call returns 301, the
    // size with its terminator; after resizing, the second returns 300, below the size, and the
    // value is taken.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // Clearing the last error first means a 0 return with no error set reads as an empty value
        // rather than an unset one.
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                            : std::optional<std::string>("");
        if (length < buffer.size()) return narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(length);
    }
}

std::string Win32EngineHost::absolutePath(const std::string& path) {
    const std::wstring full = fullPath(path);
    // When no full path can be formed, the path is returned as given.
    return full.empty() ? path : narrow(ansiSafePath(full));
}

std::string Win32EngineHost::workingFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // The same size rule as in environment applies: a buffer too small returns the needed size
        // with its terminator, and a 0 return gives ".".
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return ".";
        if (length < buffer.size()) return narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(length);
    }
}

std::vector<std::string> Win32EngineHost::nestedClassCandidates(const std::string& classFile) {
    std::vector<std::string> found;
    const std::size_t slash = classFile.find_last_of("\\/");
    // A bare name without a separator yields no candidates.
    if (slash == std::string::npos) return found;
    const std::string folder = classFile.substr(0, slash);
    const std::wstring self = widen(classFile.substr(slash + 1));
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((longPath(folder) + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string name = narrow(entry.cFileName);
        if (!mayHoldNestedClass(name)) continue;
        // The class file itself is left out, compared without regard to case, as Windows compares
        // file names.
        if (CompareStringOrdinal(entry.cFileName, -1, self.c_str(), -1, TRUE) == CSTR_EQUAL)
            continue;
        found.push_back(common::joinPath(folder, name));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // Sorting makes the result independent of the order in which the folder listing returns names.
    std::sort(found.begin(), found.end());
    return found;
}

Outcome Win32EngineHost::copyForDecompiler(const std::vector<CopiedFile>& files,
                                           std::unique_ptr<DecompilerInput>& input) {
    const std::string copies = common::joinPath(payload_.folder, "copies");
    std::string error;
    // An empty list fails here too, with an empty error text, since ClassCopies needs a first
    // file.
    if (files.empty() || !common::makeFolders(copies, common::NewFolders::Private, &error))
        return Outcome::failure(OutcomeKind::CannotReadClassFile, error);
    std::string folder;
    // Names combine process id, tick count and attempt number; CreateDirectoryW fails on a name
    // that exists, so up to 100 names are tried.
    for (unsigned attempt = 0; folder.empty() && attempt < 100; ++attempt) {
        const std::string name = std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(GetTickCount64()) + "-" + std::to_string(attempt);
        const std::string candidate = common::joinPath(copies, name);
        if (CreateDirectoryW(longPath(candidate).c_str(), nullptr)) folder = candidate;
    }
    if (folder.empty())
        return Outcome::failure(OutcomeKind::CannotReadClassFile,
                                "cannot create a folder in " + copies + ": " +
                                    common::win32::errorText(GetLastError()));
    std::vector<std::string> names;
    for (const CopiedFile& file : files) names.push_back(file.name);
    // Made before writing so that, when a write fails and the function returns, its destructor
    // removes the files written so far and the folder.
    auto made = std::make_unique<ClassCopies>(folder, names);
    for (const CopiedFile& file : files) {
        if (!common::replaceFile(common::joinPath(folder, file.name), file.bytes, {}, &error))
            return Outcome::failure(OutcomeKind::CannotReadClassFile, error);
    }
    // input is set only after every file has been written.
    input = std::move(made);
    return Outcome::withSource({});
}

Outcome Win32EngineHost::offerBackends(const Settings& settings,
                                       std::vector<OfferedBackend>& offered) {
    offered.clear();
    std::string java;
    // The setting "java" means search; anything else is a path that must name an existing file,
    // not a folder.
    if (settings.java == "java") {
        const JavaSearch search = findJava();
        if (search.java) {
            java = search.java->program;
        } else if (search.newestTooOld) {
            return Outcome::failure(OutcomeKind::JavaTooOld,
                                    "Java " + std::to_string(search.newestTooOld->release) + " (" +
                                        search.newestTooOld->program + ")",
                                    kMinimumJavaRelease);
        } else {
            return Outcome::failure(OutcomeKind::JavaNotFound,
                                    "(install Java " + std::to_string(kMinimumJavaRelease) +
                                        " or later; JAVA_HOME, the registry entries of Java "
                                        "installers and PATH were searched)");
        }
    } else {
        const DWORD attributes = GetFileAttributesW(longPath(settings.java).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return Outcome::failure(OutcomeKind::JavaNotFound, "at " + settings.java);
        java = narrow(fullPath(settings.java));
    }

    if (std::string error = payloadFolder(payload_); !error.empty())
        return Outcome::failure(OutcomeKind::DecompilerNotFound, error);
    std::vector<std::string> jars;
    // The settings' class path, when present, replaces the payload's default one.
    for (const std::string& jar : settings.classPath.value_or(payload_.classPath))
        jars.push_back(forJava(jar));
    if (jars.empty()) return Outcome::failure(OutcomeKind::DecompilerNotFound, "empty class path");
    // The same bytes as on Linux whatever the code page and the Java release (UTF-8, LF):
    // package/java-options.txt, read by java as an argument file.
    const std::vector<std::string> javaOptions = {"@" + forJava(payload_.javaOptions)};
    const std::vector<std::string> env = javaEnvironment();

    const std::string serviceJar = forJava(payload_.serviceJar);
    // The cold run decompiles with the service program's own code (its cold mode), so that a
    // source is the service's byte for byte; the payload always carries it.
    std::vector<std::string> coldJars = jars;
    coldJars.push_back(serviceJar);
    cold_ = std::make_unique<ColdRunBackend>(
        runner_, ColdRunSetup{java, joinClassPath(coldJars, ';'), env, javaOptions});
    unpackingCold_ = std::make_unique<UnpackingBackend>(*cold_, payload_);
    TcpServiceSetup service;
    service.name = "service";
    service.program = java;
    service.keyParts = coldJars;  // the decompilers' jars and the service jar
    const ServiceShape shape{settings.serviceDecompilers, settings.serviceAheadResults,
                             settings.serviceIdleSeconds};
    // Captured by value so that the transport can build arguments after this call has returned.
    service.arguments = [classPath = joinClassPath(coldJars, ';'), javaOptions, shape](
                            const std::string& endpoint, const std::string& key) {
        return serviceArguments(classPath, endpoint, key, shape, javaOptions);
    };
    service.env = env;
    service.folder = payload_.folder;
    // Captures this, so the transport, which the host owns, must not outlive the host.
    service.prepare = [this] { return unpackPayload(payload_); };
    transport_ = std::make_unique<TcpTransport>(std::move(service));
    service_ = std::make_unique<ServiceBackend>(*transport_, settings.serviceDelayMillis);

    // The resident backend is offered first and the cold one second, each tagged with its role.
    offered.push_back({service_.get(), BackendRole::Resident});
    offered.push_back({unpackingCold_.get(), BackendRole::Cold});
    return Outcome::withSource({});
}

void Win32EngineHost::tell(const std::string& line) {
    // The line ends in CRLF; a console gets the wide text through WriteConsoleW, and anything
    // else, such as a pipe or a file, gets it converted by toAnsi.
    const std::wstring text = widen(line + "\r\n");
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // A missing or invalid standard error handle drops the message.
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(err, &mode)) {
        WriteConsoleW(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string ansi = common::win32::toAnsi(text);
    WriteFile(err, ansi.data(), static_cast<DWORD>(ansi.size()), &written, nullptr);
}

}  // namespace brindle::engine::win32
