// Jad.exe under Wine, with a fake java.exe found through JAVA_HOME (tests/fakes/fake_java.cpp)
// and a fresh %LOCALAPPDATA% for every test. Jad.exe is started with CreateProcessA and an ANSI
// command line of code page 936 bytes, exactly as Brindle.exe starts it.

#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/limits.h"
#include "fakes/fake_log.h"
#include "support/files.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;
using Env = std::map<std::string, std::optional<std::string>>;  // nullopt removes a variable

const std::string kChinese = "\xb3\xcc\xd0\xf2";  // 程序
const std::string kTrail = "\x94\x5c";            // 擻, whose trail byte is a backslash

// Maps a Linux path from the build, such as FAKE_JAVA or JAD_EXE, onto the Z: drive by turning
// every '/' into '\\', so /tmp/x becomes Z:\\tmp\\x.
std::string fromLinuxPath(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return "Z:" + path;
}

std::wstring ansiToWide(const std::string& ansi) {
    // The first call only measures the length in wide characters and the second fills the buffer.
    // CP_ACP is the code page 936 that SetUp asserts.
    const int length =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
    return wide;
}

std::string wideToUtf8(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

// The UTF-8 form of an ANSI path, used to compare with what the fake java logs and writes into the
// source's first line.
std::string utf8(const std::string& ansi) {
    return wideToUtf8(ansiToWide(ansi));
}

std::wstring longForm(const std::string& ansi) {
    return L"\\\\?\\" + ansiToWide(ansi);
}

bool exists(const std::string& ansiPath) {
    return GetFileAttributesW(longForm(ansiPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readWhole(const std::string& ansiPath) {
    const HANDLE file = CreateFileW(longForm(ansiPath).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened reads as empty, and callers take that to mean missing, as with
    // the .child file.
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    // Stops when ReadFile fails or reports zero bytes at the end of the file.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

void writeWhole(const std::string& ansiPath, const std::string& bytes) {
    const HANDLE file = CreateFileW(longForm(ansiPath).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, 0, nullptr);
    // An ASSERT here only returns from this helper; the calling test carries on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << ansiPath;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void makeFolder(const std::string& ansiPath) {
    // The result is ignored, so calling it for a folder that already exists does no harm, which
    // folder() relies on.
    CreateDirectoryW(longForm(ansiPath).c_str(), nullptr);
}

std::set<std::string> listFolder(const std::string& ansiPath) {
    std::set<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((longForm(ansiPath) + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        // Names are kept as UTF-8 so tests can compare them with UTF-8 literals.
        if (name != L"." && name != L"..") names.insert(wideToUtf8(name));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            // A read-only file, such as the older result AwkwardPaths marks, cannot be deleted
            // until its attributes are reset.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// True when the process has ended (or never was), waiting up to ten seconds.
bool processEnds(DWORD pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // OpenProcess fails for a process id that no longer exists, and that counts as ended.
    if (process == nullptr) return true;
    const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

void endProcess(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    // A process that is already gone leaves nothing to end.
    if (process == nullptr) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

// A class file that defines `internalName` and nothing else.
std::string minimalClass(const std::string& internalName) {
    std::string b = "\xCA\xFE\xBA\xBE";
    auto u2 = [&b](unsigned v) {
        b += static_cast<char>((v >> 8) & 0xFF);
        b += static_cast<char>(v & 0xFF);
    };
    // Minor version 0, then the major version noted on the next line.
    u2(0);
    u2(61);  // Java 17
    u2(3);   // pool: #1 Utf8, #2 Class
    b += '\x01';
    u2(static_cast<unsigned>(internalName.size()));
    b += internalName;
    b += '\x07';
    u2(1);
    u2(0x21);
    u2(2);  // this_class
    // super_class, interfaces, fields, methods and attributes, all zero.
    for (int i = 0; i < 5; ++i) u2(0);
    return b;
}

struct JadRun {
    // 0xFFFFFFFF remains when the process could not start or did not end within the limit, so it
    // never matches an expected 0 or 1.
    DWORD exitCode = 0xFFFFFFFF;
    std::string err;
    bool stderrHeldOpen = false;  // by another process, five seconds after Jad.exe ended
};

// Starts commandLine (ANSI bytes) with the test's environment changed by env; its exit code and
// what it printed on stderr.
JadRun runAnsi(const std::string& commandLine, const Env& env, DWORD limitMs = 60000) {
    std::map<std::string, std::string> vars;
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; *entry != '\0'; entry += strlen(entry) + 1) {
        const std::string e = entry;
        // The search for '=' starts at index 1 because Windows keeps entries whose names begin
        // with '=', such as a drive's current folder.
        const std::size_t eq = e.find('=', 1);
        if (eq != std::string::npos) vars[e.substr(0, eq)] = e.substr(eq + 1);
    }
    FreeEnvironmentStringsA(block);
    for (const auto& [name, value] : env) {
        // Names match without regard to case, as Windows does, so replacing PATH also removes a
        // 'Path' entry.
        for (auto it = vars.begin(); it != vars.end();) {
            it = _stricmp(it->first.c_str(), name.c_str()) == 0 ? vars.erase(it) : std::next(it);
        }
        if (value) vars[name] = *value;
    }
    std::string environment;
    // Each name=value ends in a NUL and one more NUL ends the block, the layout CreateProcessA
    // expects.
    for (const auto& [name, value] : vars) environment += name + "=" + value + '\0';
    environment += '\0';

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    // Only the write end is inheritable, so once the child and anything it passed the handle to
    // are gone the pipe has no writers left.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    // stdout and stderr share the pipe, so run.err holds both.
    startup.hStdError = writeEnd;
    std::string line = commandLine;
    PROCESS_INFORMATION process{};
    JadRun run;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                                        environment.data(), nullptr, &startup, &process);
    // Closing the parent's copy of the write end right after the start is what lets PeekNamedPipe
    // fail once the child's copies close.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return run;
    }
    // Read to the pipe's end. A program that holds on to Jad.exe's stderr (a resident service
    // given Jad.exe's handles) would keep it open after Jad.exe ends.
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    ULONGLONG endedAt = 0;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
            break;  // all writers gone
        if (available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr)) break;
            run.err.append(buffer, got);
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        // The first moment the process is seen ended is remembered, and from then on the pipe gets
        // five more seconds.
        if (endedAt == 0 && WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            endedAt = now;
        // Say Jad.exe ends at t but a service keeps its stderr: at t + 5000 ms the loop stops with
        // stderrHeldOpen true. Hitting the overall limit while Jad.exe still runs leaves it false.
        if ((endedAt != 0 && now > endedAt + 5000) || now > deadline) {
            run.stderrHeldOpen = endedAt != 0;
            break;
        }
        Sleep(10);
    }
    CloseHandle(readEnd);
    // The exit code is read only if the process ends within the limit; otherwise exitCode keeps
    // its sentinel value.
    if (WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

class JadExe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u) << "run under a Chinese locale (LC_ALL=zh_CN.UTF-8)";
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id and a static counter make each root unique, and the blank and the
        // characters in the name make every path in a test carry both.
        root_ = std::string(temp) + "jad " + kChinese + " " +
                std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++);
        makeFolder(root_);
        makeFolder(jdk());
        makeFolder(jdk() + "\\bin");
        // FAKE_JAVA is a Linux path from the build, copied in as java.exe where JAVA_HOME will
        // point.
        ASSERT_TRUE(CopyFileA(fromLinuxPath(FAKE_JAVA).c_str(), java().c_str(), FALSE));
        // The release file says 17, the level the java finder checks for.
        writeWhole(jdk() + "\\release", "JAVA_VERSION=\"17.0.9\"\n");
        makeFolder(appData());
        makeFolder(folder("src"));
        writeWhole(folder("src") + "\\Hello.class", minimalClass("demo/Hello"));
    }
    void TearDown() override {
        // The services this test started, and a hanging fake's child.
        for (const std::string& payload : listFolder(appData() + "\\Brindle\\Jad")) {
            const std::string dir = appData() + "\\Brindle\\Jad\\" + payload;
            for (const std::string& name : listFolder(dir)) {
                if (!name.ends_with(".port")) continue;
                const std::string text = readWhole(dir + "\\" + name);
                // The port file's last line is the service's process id. For text 'P\n...\nN\n',
                // rfind from size()-2 skips the final newline and finds the one before N, and
                // stoul stops at the trailing newline.
                const std::size_t last = text.rfind('\n', text.size() - 2);
                if (last != std::string::npos)
                    endProcess(static_cast<DWORD>(std::stoul(text.substr(last + 1))));
            }
        }
        // The fake java records a child's process id in java.exe.child. It is ended here as well,
        // in case a test stopped before Jad.exe ended it.
        if (const std::string child = readWhole(java() + ".child"); !child.empty())
            endProcess(static_cast<DWORD>(std::stoul(child)));
        removeTree(longForm(root_));
    }

    std::string jdk() const { return root_ + "\\jdk"; }
    std::string java() const { return jdk() + "\\bin\\java.exe"; }
    std::string appData() const { return root_ + "\\appdata"; }
    // folder() creates the folder as it returns its path, so asking for a path is enough to make
    // the folder exist.
    std::string folder(const std::string& name) const {
        const std::string path = root_ + "\\" + name;
        makeFolder(path);
        return path;
    }
    // The fake java logs the arguments of each call to java.exe.log, which readCalls reads back
    // one call per entry.
    Calls javaCalls() const { return brindle::fakes::readCalls(java() + ".log"); }
    // The calls that started a service (the service program with an endpoint, not --cold).
    Calls serviceCalls() const {
        Calls found;
        for (const auto& call : javaCalls()) {
            const auto at = std::find(call.begin(), call.end(), "brindle.jad.JadService");
            // A service start has a 'tcp:' endpoint right after the class name, a cold run has
            // '--cold' there, and requests are logged as 'request' without the class name.
            if (at != call.end() && at + 1 != call.end() && at[1].starts_with("tcp:"))
                found.push_back(call);
        }
        return found;
    }
    std::size_t serviceStarts() const { return serviceCalls().size(); }

    // The environment of a test: the fake java through JAVA_HOME, its own %LOCALAPPDATA%.
    Env env(Env more = {}) const {
        // emplace does not overwrite, so a test's own value for any of these names wins.
        // BRINDLE_JAD_JAVA is removed so java is found through JAVA_HOME, and the 60 s idle time
        // reappears among the service's arguments.
        more.emplace("JAVA_HOME", jdk());
        more.emplace("LOCALAPPDATA", appData());
        more.emplace("BRINDLE_JAD_JAVA", std::nullopt);
        more.emplace("BRINDLE_JAD_SERVICE_IDLE", "60");
        return more;
    }
    // Jad.exe as Brindle.exe starts it: "<engine> -sjava -8 -ff -d"<folder>" <tail>".
    JadRun jad(const std::string& folderText, const std::string& tail, const Env& e) const {
        // The folder is always written -d"..." with no blank, while the tail goes in as given, so
        // each test decides whether the class file is quoted.
        return runAnsi(
            "\"" + fromLinuxPath(JAD_EXE) + "\" -sjava -8 -ff -d\"" + folderText + "\" " + tail, e);
    }

    std::string root_;
    static inline int counter_ = 0;
};

// The fake java's source ends with this line, after a first line naming the mode and the class
// file's UTF-8 path.
const std::string kSourceTail = "class \xe7\xa8\x8b\xe5\xba\x8f {}\n";  // UTF-8, LF

TEST_F(JadExe, AwkwardPathsReachJavaWholeAndTheSourceLandsByteForByte) {
    for (const bool cold : {true, false}) {
        SCOPED_TRACE(cold ? "cold" : "service");
        // Separate folders for each mode keep the two runs apart. The class file sits in a folder
        // named by the trail-byte character, and its own name starts with that character.
        const std::string src = folder("src " + kChinese + (cold ? " c" : " s")) + "\\" + kTrail;
        makeFolder(src);
        const std::string classFile = src + "\\" + kTrail + " x.class";
        writeWhole(classFile, minimalClass("demo/Hello"));
        // The folder ends in the trail-byte character, right before the closing quote.
        const std::string out = root_ + "\\out " + kChinese + (cold ? " c\\" : " s\\") + kTrail;
        const std::string older = out + "\\Hello.java";
        makeFolder(root_ + "\\out " + kChinese + (cold ? " c" : " s"));
        makeFolder(out);
        writeWhole(older, "older");
        // The older result is read-only, yet the new source is expected to replace it.
        SetFileAttributesW(longForm(older).c_str(), FILE_ATTRIBUTE_READONLY);

        const JadRun run =
            jad(out, "\"" + classFile + "\"", env(cold ? Env{{"BRINDLE_JAD_COLD", "1"}} : Env{}));
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string kind = cold ? "cold" : "service";
        EXPECT_EQ(readWhole(older),
                  "// " + kind + " source of " + utf8(classFile) + "\n" + kSourceTail);
        // Only Hello.java: no temporary or extra file is left in the output folder.
        EXPECT_EQ(listFolder(out), std::set<std::string>{"Hello.java"});
        const Calls calls = javaCalls();
        ASSERT_FALSE(calls.empty());
        if (cold) {
            // The service program's cold mode with the default engine, with the platform's java
            // options before it.
            const std::vector<std::string>& call = calls.back();
            EXPECT_EQ(call.back(), utf8(classFile));
            // Counted from the end, the last four arguments are the class name, --cold, the engine
            // and the class file.
            EXPECT_EQ(call.end()[-2], "default");
            EXPECT_EQ(call.end()[-3], "--cold");
            EXPECT_EQ(call.end()[-4], "brindle.jad.JadService");
            const auto options = std::find_if(
                call.begin(), call.end(), [](const std::string& a) { return a.starts_with("@"); });
            ASSERT_NE(options, call.end()) << "no java options file";
            const auto cp = std::find(call.begin(), call.end(), "-cp");
            ASSERT_NE(cp, call.end());
            EXPECT_LT(options, cp);
            EXPECT_NE(cp[1].find("\\jad-service.jar"), std::string::npos) << cp[1];
        } else {
            // A request to a service is logged as 'request' followed by the class file.
            EXPECT_EQ(calls.back()[0], "request");
            EXPECT_EQ(calls.back()[1], utf8(classFile));
        }
    }
}

// Procyon opens only names ending in ".class": another name reaches java as a private copy,
// which is gone afterwards.
TEST_F(JadExe, AClassFileOfAnyNameGoesThroughAPrivateCopy) {
    const std::string classFile = folder("src") + "\\Hello.bin";
    writeWhole(classFile, minimalClass("demo/Hello"));
    const std::string out = folder("out");
    for (const bool cold : {true, false}) {
        const JadRun run =
            jad(out, "\"" + classFile + "\"", env(cold ? Env{{"BRINDLE_JAD_COLD", "1"}} : Env{}));
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        const std::string source = readWhole(out + "\\Hello.java");
        // The fake java writes the path it was given into the source. A copies folder and a .class
        // name there show that java saw the copy and not the .bin file.
        EXPECT_NE(source.find("\\copies\\"), std::string::npos) << source;
        EXPECT_NE(source.find("\\Hello.class\n"), std::string::npos) << source;
    }
    // Exactly one payload folder exists, and its copies folder is empty after both runs.
    const std::set<std::string> payloads = listFolder(appData() + "\\Brindle\\Jad");
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(listFolder(appData() + "\\Brindle\\Jad\\" + *payloads.begin() + "\\copies"),
              std::set<std::string>{});
}

TEST_F(JadExe, UnquotedTailWithBlanksAndADriveRoot) {
    const std::string classFile = folder("lib dir " + kChinese) + "\\Hello.class";
    // RootTestHello has no package, so its source lands directly in C:\\.
    writeWhole(classFile, minimalClass("RootTestHello"));
    // Brindle.exe's output folder C:\ comes as -d"C:\\".
    const JadRun run = jad("C:\\\\", classFile + "  ", env({{"BRINDLE_JAD_COLD", "1"}}));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(readWhole("C:\\RootTestHello.java"),
              "// cold source of " + utf8(classFile) + "\n" + kSourceTail);
    // The file is outside root_, so TearDown would not remove it.
    DeleteFileA("C:\\RootTestHello.java");
}

TEST_F(JadExe, PathsBeyond260Characters) {
    std::string deep = root_;
    // Folders that hold non-ASCII characters are added until the path is at least 280 ANSI bytes
    // long.
    while (deep.size() < 280) {
        deep += "\\deep " + kChinese + " folder";
        makeFolder(deep);
    }
    const std::string classFile = deep + "\\Hello.class";
    writeWhole(classFile, minimalClass("demo/Hello"));
    // The output folder does not exist yet, so Jad.exe has to create both of its levels.
    const std::string out = deep + "\\out\\not yet there";
    for (const bool cold : {true, false}) {
        const JadRun run =
            jad(out, "\"" + classFile + "\"", env(cold ? Env{{"BRINDLE_JAD_COLD", "1"}} : Env{}));
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_EQ(readWhole(out + "\\Hello.java"), std::string("// ") +
                                                       (cold ? "cold" : "service") + " source of " +
                                                       utf8(classFile) + "\n" + kSourceTail);
    }
    // Measured in UTF-8, the form the source's first line carries, where each of the two
    // characters takes three bytes instead of two.
    EXPECT_GT(utf8(out + "\\Hello.java").size(), 300u);
}

TEST_F(JadExe, FailuresPrintOneLineAndLeaveTheOlderResult) {
    const std::string out = folder("out");
    const std::string classFile = folder("src") + "\\Hello.class";
    const std::string textFile = folder("src") + "\\Text.class";
    writeWhole(textFile, "not a class");
    struct Case {
        std::string mode;
        std::string file;
        std::string reason;
    };
    // FAKE_JAVA_MODE makes the fake java fail or print nothing in the first two cases. The last
    // three pass a text file, a missing file and a folder.
    const Case cases[] = {
        {"fail", classFile,
         "decompiler failed (java exit status 1): Error: the fake decompiler failed"},
        {"empty", classFile, "decompiler produced no output"},
        {"", textFile, "not a class file"},
        {"", folder("src") + "\\Missing.class", "cannot open: "},
        {"", folder("src"), "is a folder, not a class file"},
    };
    for (const Case& c : cases) {
        // The older result is written again for every case, so each case shows on its own that a
        // failure leaves it alone.
        writeWhole(out + "\\Hello.java", "older");
        const JadRun run = jad(out, "\"" + c.file + "\"",
                               env({{"BRINDLE_JAD_COLD", "1"}, {"FAKE_JAVA_MODE", c.mode}}));
        EXPECT_EQ(run.exitCode, 1u) << c.mode << c.file;
        const std::string prefix = "jad: " + c.file + ": ";
        EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(readWhole(out + "\\Hello.java"), "older");
        EXPECT_EQ(listFolder(out), std::set<std::string>{"Hello.java"});
    }
}

TEST_F(JadExe, ServiceThatCannotStartGivesWayToAColdRun) {
    const std::string out = folder("out");
    const JadRun run =
        jad(out, "\"" + folder("src") + "\\Hello.class\"", env({{"FAKE_JAVA_MODE", "no-service"}}));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(readWhole(out + "\\Hello.java").rfind("// cold source of ", 0), 0u);
    // Exactly one start was attempted, and the source shows a cold run followed it.
    EXPECT_EQ(serviceStarts(), 1u);
}

TEST_F(JadExe, LaterRunsAskTheSameService) {
    const std::string out = folder("out");
    for (int i = 0; i < 3; ++i) {
        const JadRun run = jad(out, "\"" + folder("src") + "\\Hello.class\"", env());
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_FALSE(run.stderrHeldOpen) << "the service holds Jad.exe's stderr";
    }
    EXPECT_EQ(serviceStarts(), 1u);
    std::size_t requests = 0;
    // Each of the three runs sent one request, all to the one service started by the first run.
    for (const auto& call : javaCalls()) requests += call[0] == "request" ? 1u : 0u;
    EXPECT_EQ(requests, 3u);
}

// The service's decompilers and the results it holds ahead come from the environment, its heap
// from the decompilers; the platform's java options come before the engine's own arguments.
TEST_F(JadExe, TheServiceIsStartedWithTheShapeTheEnvironmentGives) {
    const std::string out = folder("out");
    const JadRun run = jad(out, "\"" + folder("src") + "\\Hello.class\"",
                           env({{"BRINDLE_JAD_WORKERS", "3"}, {"BRINDLE_JAD_AHEAD", "5"}}));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    const Calls calls = serviceCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<std::string>& call = calls[0];
    const auto service = std::find(call.begin(), call.end(), "brindle.jad.JadService");
    ASSERT_EQ(call.end() - service, 6);
    EXPECT_EQ(std::vector<std::string>(service + 3, call.end()),
              (std::vector<std::string>{"60", "3", "5"}));
    const auto options = std::find_if(call.begin(), call.end(),
                                      [](const std::string& a) { return a.starts_with("@"); });
    using namespace brindle::engine;
    const auto heap = std::find(
        call.begin(), call.end(),
        "-Xmx" + std::to_string((kServiceHeapBase + 3 * kServiceHeapPerDecompiler) / kMiB) + "m");
    const auto cp = std::find(call.begin(), call.end(), "-cp");
    ASSERT_NE(options, call.end());
    ASSERT_NE(heap, call.end());
    EXPECT_LT(options, cp);
    EXPECT_LT(heap, cp);
}

// The port of a service that ended may come to another program: without the service's proof
// its answer is not taken, and a new service of the user's own is started.
TEST_F(JadExe, AProgramHoldingTheServicesPortIsNotTakenForIt) {
    const std::string out = folder("out");
    const std::string classFile = folder("src") + "\\Hello.class";
    ASSERT_EQ(jad(out, "\"" + classFile + "\"", env()).exitCode, 0u);
    const std::set<std::string> payloads = listFolder(appData() + "\\Brindle\\Jad");
    ASSERT_EQ(payloads.size(), 1u);
    const std::string payload = appData() + "\\Brindle\\Jad\\" + *payloads.begin();
    std::string portFile;
    for (const std::string& name : listFolder(payload))
        if (name.ends_with(".port")) portFile = payload + "\\" + name;
    ASSERT_FALSE(portFile.empty());
    const std::string published = readWhole(portFile);
    const std::size_t last = published.rfind('\n', published.size() - 2);
    // Ends the service that wrote the port file, using the process id on its last line.
    endProcess(static_cast<DWORD>(std::stoul(published.substr(last + 1))));

    // The other program: it listens where the port file points and answers without the proof.
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    const SOCKET other = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binds to a loopback port the system picks. getsockname reads it back, and the port file is
    // rewritten to name it while every line after the first is kept.
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(other, 4), 0);
    int size = sizeof address;
    getsockname(other, reinterpret_cast<sockaddr*>(&address), &size);
    writeWhole(portFile,
               std::to_string(ntohs(address.sin_port)) + published.substr(published.find('\n')));
    std::thread answering([other] {
        const SOCKET client = accept(other, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        char secret[64];
        // Reads up to the client's first 64 bytes, whatever they hold, before answering.
        recv(client, secret, sizeof secret, MSG_WAITALL);
        const std::string body = "// not the service\n";
        // The reply is 64 filler bytes and then frames laid out like the protocol's, coming from a
        // program that never had the service's proof.
        std::string answer =
            std::string(64, 'x') + "BRJ3" + '\3' + std::string(4, '\0') + "BRJ3" + '\0';
        for (int shift = 24; shift >= 0; shift -= 8)
            answer += static_cast<char>((body.size() >> shift) & 0xFF);
        answer += body;
        send(client, answer.data(), static_cast<int>(answer.size()), 0);
        // Holds the connection for half a second before closing it.
        Sleep(500);
        closesocket(client);
    });
    const JadRun run = jad(out, "\"" + classFile + "\"", env());
    closesocket(other);
    answering.join();
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(readWhole(out + "\\Hello.java").rfind("// service source of ", 0), 0u);
    // A second service start and a source from a service show the stranger's answer was not taken.
    EXPECT_EQ(serviceStarts(), 2u);
}

TEST_F(JadExe, TimeLimitEndsJavaAndWhatItStarted) {
    for (const bool cold : {true, false}) {
        SCOPED_TRACE(cold ? "cold" : "service");
        // A .child file from the previous iteration would let the checks below pass without a new
        // child.
        DeleteFileA((java() + ".child").c_str());
        // Long enough for java and its child to start under a loaded Wine with a fresh prefix,
        // where starting a process can take seconds: the child must exist before the limit.
        Env e = env({{"FAKE_JAVA_MODE", "hang"}, {"BRINDLE_JAD_TIMEOUT", "8"}});
        if (cold) e["BRINDLE_JAD_COLD"] = "1";
        const std::string out = folder("out");
        const std::string classFile = folder("src") + "\\Hello.class";
        const JadRun run = jad(out, "\"" + classFile + "\"", e);
        EXPECT_EQ(run.exitCode, 1u);
        // The message names the limit from BRINDLE_JAD_TIMEOUT and ends in a Windows line end.
        EXPECT_EQ(run.err, "jad: " + classFile + ": timed out after 8 s\r\n");
        const std::string child = readWhole(java() + ".child");
        ASSERT_FALSE(child.empty()) << "java started no child";
        // The child has to be gone within ten seconds: Jad.exe ends what java started, not just
        // java.
        EXPECT_TRUE(processEnds(static_cast<DWORD>(std::stoul(child))));
        EXPECT_FALSE(exists(out + "\\Hello.java"));
    }
}

TEST_F(JadExe, FindsJavaInTheRegistryAndSaysWhenThereIsNone) {
    // JAVA_HOME is removed and PATH cut to the system folders, so the registry is the only place
    // left to find java.
    const Env noJava = env({{"JAVA_HOME", std::nullopt},
                            {"PATH", "C:\\windows\\system32;C:\\windows"},
                            {"BRINDLE_JAD_COLD", "1"}});
    const std::string out = folder("out");
    const std::string classFile = folder("src") + "\\Hello.class";
    JadRun run = jad(out, "\"" + classFile + "\"", noJava);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err.rfind("jad: " + classFile + ": java not found (install Java 17 or later", 0),
              0u)
        << run.err;

    const std::wstring adoptium = L"Software\\Eclipse Adoptium\\JDK\\17.0.9.9\\hotspot\\MSI";
    const std::wstring javaSoft = L"Software\\JavaSoft\\JDK\\11.0.2";
    // Writes one string value under HKEY_CURRENT_USER; the size in bytes includes the terminating
    // NUL.
    auto record = [](const std::wstring& key, const wchar_t* value, const std::wstring& home) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &k, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(k, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(home.c_str()),
                       static_cast<DWORD>((home.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
    };
    // Only a Java too old for the service.
    const std::string oldJdk = folder("jdk11");
    makeFolder(oldJdk + "\\bin");
    CopyFileA(java().c_str(), (oldJdk + "\\bin\\java.exe").c_str(), FALSE);
    writeWhole(oldJdk + "\\release", "JAVA_VERSION=\"11.0.2\"\n");
    // Recorded as JavaHome under the JavaSoft key, with a release file saying 11, below the 17
    // that is needed.
    record(javaSoft, L"JavaHome", ansiToWide(oldJdk));
    run = jad(out, "\"" + classFile + "\"", noJava);
    EXPECT_EQ(run.err, "jad: " + classFile + ": Java 17 or later is needed, found only Java 11 (" +
                           oldJdk + "\\bin\\java.exe)\r\n");

    // The newer one that Eclipse Adoptium's installer recorded is taken.
    record(adoptium, L"Path", ansiToWide(jdk() + "\\"));
    run = jad(out, "\"" + classFile + "\"", noJava);
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(readWhole(out + "\\Hello.java").rfind("// cold source of ", 0), 0u);
    // Registry keys outlive the test's folder, so they are removed here.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Eclipse Adoptium");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\JavaSoft");
}

TEST_F(JadExe, UnpacksIntoAFreshLocalAppDataAndReusesWhatIsIntact) {
    const std::string out = folder("out");
    const std::string classFile = folder("src") + "\\Hello.class";
    const Env cold = env({{"BRINDLE_JAD_COLD", "1"}});
    ASSERT_EQ(jad(out, "\"" + classFile + "\"", cold).exitCode, 0u);

    const std::set<std::string> payloads = listFolder(appData() + "\\Brindle\\Jad");
    ASSERT_EQ(payloads.size(), 1u);
    const std::string payload = appData() + "\\Brindle\\Jad\\" + *payloads.begin();
    // java's options, the service and the decompilers' jars, as the build made or brought them.
    std::map<std::string, std::string> shipped = {
        {"java-options.txt", JAVA_OPTIONS},
        {"jad-service.jar", SERVICE_JAR},
    };
    // SERVICE_JAR_NAMES is a ':'-separated list. For 'a.jar:b.jar' the first pass takes 0 to 5,
    // and in the second find returns npos and min clamps it to 11, so 'b.jar' ends where the
    // string does and start becomes 12.
    const std::string jarNames = SERVICE_JAR_NAMES;
    for (std::size_t start = 0; start < jarNames.size();) {
        const std::size_t end = std::min(jarNames.find(':', start), jarNames.size());
        const std::string name = jarNames.substr(start, end - start);
        shipped.emplace("lib\\" + name, SERVICE_LIB "/" + name);
        start = end + 1;
    }
    ASSERT_GE(shipped.size(), 5u) << "Vineflower's and Procyon's jars";
    for (const auto& [name, source] : shipped)
        EXPECT_TRUE(readWhole(payload + "\\" + name) == readWhole(fromLinuxPath(source))) << name;
    // The cold run had the payload's jars on its class path.
    const std::vector<std::string> call = javaCalls().back();
    const auto cp = std::find(call.begin(), call.end(), "-cp");
    ASSERT_NE(cp, call.end());
    EXPECT_NE(cp[1].find(utf8(payload) + "\\lib\\vineflower-"), std::string::npos) << cp[1];
    EXPECT_NE(std::find(call.begin(), call.end(), "@" + utf8(payload) + "\\java-options.txt"),
              call.end());

    // Damage one file; leave another as it is.
    const std::string damaged = payload + "\\lib\\procyon-core-0.6.0.jar";
    // One appended byte makes the file differ from the shipped one.
    writeWhole(damaged, readWhole(damaged) + "x");
    FILETIME before{};
    const HANDLE kept = CreateFileW(longForm(payload + "\\jad-service.jar").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    GetFileTime(kept, nullptr, nullptr, &before);
    CloseHandle(kept);
    // Waits past a second so that rewriting the intact jar would give it a different last-write
    // time.
    Sleep(1100);
    ASSERT_EQ(jad(out, "\"" + classFile + "\"", cold).exitCode, 0u);
    EXPECT_TRUE(readWhole(damaged) ==
                readWhole(fromLinuxPath(shipped.at("lib\\procyon-core-0.6.0.jar"))))
        << "the damaged file was not replaced";
    FILETIME after{};
    const HANDLE again = CreateFileW(longForm(payload + "\\jad-service.jar").c_str(), GENERIC_READ,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    GetFileTime(again, nullptr, nullptr, &after);
    CloseHandle(again);
    EXPECT_EQ(CompareFileTime(&before, &after), 0) << "an intact file was written again";
    // Unpacking leaves no file with the .brindle- prefix in the payload folder.
    for (const std::string& name : listFolder(payload))
        EXPECT_FALSE(name.starts_with(".brindle-")) << name;
}

}  // namespace
