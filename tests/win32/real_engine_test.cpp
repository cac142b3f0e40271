// The real thing under Wine: Brindle.exe with the real Jad.exe in the Windows folder and the real
// service with its decompilers on the real Java (the Linux one, through tests/fakes/java_bridge
// as java.exe found by JAVA_HOME; no Node anywhere), over real class files from Debian's
// commons-lang3. What the service writes must be byte for byte what Jad.exe's cold run writes,
// and what the Linux jad writes.

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/java_command.h"
#include "fakes/fake_log.h"
#include "support/files.h"
#include "support/win32_files.h"
#include "support/win32_launch.h"
#include "texts/texts.h"
#include "ui/resource.h"

namespace brindle {
namespace {

using testing::fromLinuxPath;
using testing::removeTree;
using testing::windowsFolder;

const std::string kChinese = "\xb3\xcc\xd0\xf2";  // 程序

// Returns the .class names in folder without their path, sorted because FindFirstFileA promises no
// order; the list is empty when none match.
std::vector<std::string> classFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "\\*.class").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Polls every 50 ms until limitMs is reached, looking for a visible top-level window of processId
// whose title equals caption exactly; returns null on timeout. For example, 10000 ms allows at
// most 200 enumerations.
HWND waitForWindow(DWORD processId, const std::string& caption, int limitMs) {
    struct Search {
        DWORD processId;
        const std::string& caption;
        HWND found;
    } search{processId, caption, nullptr};
    for (int waited = 0; waited < limitMs && search.found == nullptr; waited += 50) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                char text[256] = {};
                // Titles are cut at 255 bytes, so a longer caption could never match.
                GetWindowTextA(window, text, sizeof text);
                if (owner != s->processId || !IsWindowVisible(window) || s->caption != text)
                    return TRUE;
                s->found = window;
                // FALSE stops EnumWindows at the first matching window.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) Sleep(50);
    }
    return search.found;
}

class RealEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u) << "run under a Chinese locale (LC_ALL=zh_CN.UTF-8)";
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id and counter_ make each test's root unique, so leftovers from another run
        // or test are never taken for this one's.
        root_ = std::string(temp) + "real engine " + kChinese + " " +
                std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++);
        CreateDirectoryA(root_.c_str(), nullptr);
        program_ = root_ + "\\Brindle " + kChinese + "\\";
        CreateDirectoryA(program_.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(fromLinuxPath(BRINDLE_EXE).c_str(),
                              (program_ + "Brindle.exe").c_str(), FALSE));
        // What a user does: Jad.exe into the Windows folder.
        ASSERT_TRUE(CopyFileA(fromLinuxPath(JAD_EXE).c_str(),
                              (windowsFolder() + "\\Jad.exe").c_str(), FALSE));
        const std::string jdk = root_ + "\\jdk";
        CreateDirectoryA(jdk.c_str(), nullptr);
        CreateDirectoryA((jdk + "\\bin").c_str(), nullptr);
        // The bridge stands in as java.exe inside a JDK layout, found through JAVA_HOME in
        // environment_.
        ASSERT_TRUE(CopyFileA(fromLinuxPath(JAVA_BRIDGE).c_str(), (jdk + "\\bin\\java.exe").c_str(),
                              FALSE));
        ASSERT_TRUE(testing::writeFile(jdk + "\\release", "JAVA_VERSION=\"17\"\n"));
        CreateDirectoryA((root_ + "\\appdata").c_str(), nullptr);
        out_ = root_ + "\\out " + kChinese;
        // This program folder is writable, so CodeOut.ini and ShellApp.ini are placed beside
        // Brindle.exe.
        ASSERT_TRUE(testing::writeFile(program_ + "CodeOut.ini", out_ + "\r\n"));
        viewer_ = root_ + "\\viewer.exe";
        ASSERT_TRUE(CopyFileA(fromLinuxPath(FAKE_VIEWER).c_str(), viewer_.c_str(), FALSE));
        ASSERT_TRUE(testing::writeFile(program_ + "ShellApp.ini", viewer_ + "\r\n"));

        // Applied only to processes launched through start(); BRINDLE_JAD_COLD is empty so that it
        // is removed and runs stay warm unless coldSource sets it. LOCALAPPDATA puts the payload
        // folders under root_, where TearDown looks for them.
        environment_ = {{"JAVA_HOME", jdk},
                        {"LOCALAPPDATA", root_ + "\\appdata"},
                        {"BRINDLE_JAD_SERVICE_IDLE", "30"},
                        {"BRINDLE_JAD_COLD", ""}};
    }
    void TearDown() override {
        // Engine.ini sits in the shared Windows folder outside root_, so removeTree would miss it,
        // and a later test would still see it.
        DeleteFileA(engineIni().c_str());
        // The service's stand-in, the relay; the Linux service behind it ends when idle.
        WIN32_FIND_DATAA entry;
        // Each subfolder here is a payload folder; the last line of its service- file is read as
        // the relay's process id.
        const std::string payloads = root_ + "\\appdata\\Brindle\\Jad\\";
        const HANDLE search = FindFirstFileA((payloads + "*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string text =
                    testing::readFile(payloads + entry.cFileName + "\\service-" +
                                      serviceFileName(payloads + entry.cFileName));
                // Finds the start of the last line while skipping a final newline. For "a\n123\n"
                // (size 6), rfind from index 4 finds the '\n' at index 1, and stoul("123\n") gives
                // 123. A text of two bytes or fewer is skipped.
                const std::size_t last =
                    text.size() > 2 ? text.rfind('\n', text.size() - 2) : std::string::npos;
                if (last == std::string::npos) continue;
                const HANDLE relay =
                    OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                static_cast<DWORD>(std::stoul(text.substr(last + 1))));
                if (relay == nullptr) continue;
                // The wait of up to five seconds lets the relay end before removeTree walks root_.
                TerminateProcess(relay, 1);
                WaitForSingleObject(relay, 5000);
                CloseHandle(relay);
            } while (FindNextFileA(search, &entry));
            FindClose(search);
        }
        removeTree(root_);
        if (madeSource_) removeTree("C:\\Tarnwick");
    }
    // The name after "service-" of the port file in a payload folder.
    static std::string serviceFileName(const std::string& folder) {
        WIN32_FIND_DATAA entry;
        const HANDLE search = FindFirstFileA((folder + "\\service-*.port").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) return "none";
        FindClose(search);
        // Only the first match is used; "service-" is eight characters, so "service-a.port" gives
        // "a.port". The result is "none" when there is no port file.
        return std::string(entry.cFileName).substr(8);
    }

    using Env = std::map<std::string, std::string>;  // an empty value removes the variable

    // Starts commandLine with the test's environment changed by env. (Handed over as the
    // test's own environment: Wine takes the display from it, not from an explicit block.)
    static bool start(const std::string& commandLine, PROCESS_INFORMATION& process,
                      const Env& env) {
        // Only the variables that env names are saved and restored.
        std::map<std::string, std::string> saved;
        for (const auto& [name, value] : env) {
            char old[4096];
            const DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
            // A variable that is absent, empty, or 4096 bytes or longer is saved as empty, so
            // restoring it removes it.
            saved[name] =
                length > 0 && length < sizeof old ? std::string(old, length) : std::string();
            SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
        }
        std::string line = commandLine;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // The null environment argument makes the child copy this process's variables as just
        // changed; no handles are inherited.
        const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                                            nullptr, nullptr, &startup, &process) != FALSE;
        // Restored right after creation, since by then the child already holds its own copy.
        for (const auto& [name, value] : saved)
            SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
        return started;
    }
    static DWORD run(const std::string& commandLine, const Env& env) {
        PROCESS_INFORMATION process{};
        // 0xFFFFFFFF stands both for a failed start and for a run not ended within 300 s, so
        // neither passes a check for 0.
        if (!start(commandLine, process, env)) return 0xFFFFFFFF;
        DWORD code = 0xFFFFFFFF;
        if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }
    // Beside Jad.exe: where it reads which decompiler it runs.
    static std::string engineIni() { return windowsFolder() + "\\Engine.ini"; }

    // The class file through Jad.exe's cold run.
    std::string coldSource(const std::string& classFile, const std::string& name) {
        // Every cold run writes into the same folder, so a later run over the same class name
        // replaces the earlier file.
        const std::string folder = root_ + "\\cold";
        Env env = environment_;
        // Only this copy is changed; environment_ keeps warm runs for later calls.
        env["BRINDLE_JAD_COLD"] = "1";
        EXPECT_EQ(
            run("\"" + windowsFolder() + "\\Jad.exe\" -d\"" + folder + "\" \"" + classFile + "\"",
                env),
            0u);
        // The file read back is named after name, not derived from classFile.
        return testing::readFile(folder + "\\" + name + ".java");
    }

    // What the Linux jad writes for the class file: its cold run's command line (the engine
    // core's, without the Windows options) on the Linux java, which the bridge hands it to,
    // under the C.UTF-8 locale jad gives java. Its output is the source as it is written.
    std::string linuxSource(const std::string& classFile,
                            engine::EngineChoice choice = engine::EngineChoice::Better) {
        std::vector<std::string> jars;
        const std::string decompilers = DECOMPILER_JARS;
        for (std::size_t start = 0; start < decompilers.size();) {
            // find returns npos after the last jar and min turns that into size(), so the final
            // piece is still taken. For "a.jar:b.jar" this gives "a.jar" (0 to 5), then start 6
            // and "b.jar".
            const std::size_t end = std::min(decompilers.find(':', start), decompilers.size());
            jars.push_back(fromLinuxPath(decompilers.substr(start, end - start)));
            start = end + 1;
        }
        jars.push_back(fromLinuxPath(SERVICE_JAR));
        // The bridge is run directly, not through Jad.exe, with the cold-run arguments the engine
        // core builds, and the class path is joined with ';' as on Windows.
        std::string line = "\"" + root_ + "\\jdk\\bin\\java.exe\"";
        for (const std::string& arg :
             engine::coldRunArguments(engine::joinClassPath(jars, ';'), choice, classFile))
            line += " \"" + arg + "\"";
        const std::string outFile = root_ + "\\linux.out";
        // The handle is inheritable so that the child's stdout and stderr both land in linux.out;
        // the TRUE inherit flag below passes it on.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const HANDLE out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                       CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(out, INVALID_HANDLE_VALUE);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = out;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        // Set only around CreateProcessA, so the child inherits C.UTF-8 but this process does not
        // keep it.
        SetEnvironmentVariableA("LC_ALL", "C.UTF-8");
        PROCESS_INFORMATION process{};
        const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &startup, &process) != FALSE;
        SetEnvironmentVariableA("LC_ALL", nullptr);
        CloseHandle(out);
        EXPECT_TRUE(started) << line;
        // An empty result after a failed start then differs from any source it is compared with.
        if (!started) return {};
        DWORD code = 0xFFFFFFFF;
        if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // stderr shares the file, so a failing run also shows up as a mismatch in the compared
        // text.
        EXPECT_EQ(code, 0u) << line;
        return testing::readFile(outFile);
    }

    std::string root_, program_, out_, viewer_;
    Env environment_;
    bool madeSource_ = false;  // the batch's default source folder C:\Tarnwick\Servlets
    // Shared by every fixture instance in this process, so each test gets its own number.
    static inline int counter_ = 0;
};

// Vineflower's source, which has no header: it starts with the package.
void expectJavaSource(const std::string& source, const std::string& what) {
    // rfind from position 0 matches only at the very start, so this checks that the source begins
    // with the package line.
    EXPECT_EQ(source.rfind("package org.apache.commons.lang3.tuple;\n", 0), 0u)
        << what << ":\n"
        << source.substr(0, 200);
    // No carriage return anywhere: the line ends are LF only, as on Linux.
    EXPECT_EQ(source.find('\r'), std::string::npos) << what;
}

TEST_F(RealEngine, SingleFileDecompilesARealClassAndOpensIt) {
    const std::string classFile = root_ + "\\lib " + kChinese + "\\Pair.class";
    CreateDirectoryA((root_ + "\\lib " + kChinese).c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(
        (fromLinuxPath(REAL_CLASSES) + "\\org\\apache\\commons\\lang3\\tuple\\Pair.class").c_str(),
        classFile.c_str(), FALSE));

    // Single-file mode; the class path is quoted because it holds a blank and code page 936 bytes.
    ASSERT_EQ(run("\"" + program_ + "Brindle.exe\" \"" + classFile + "\"", environment_), 0u);

    const std::string source = testing::readFile(out_ + "\\Pair.java");
    expectJavaSource(source, "Pair.java");
    EXPECT_NE(source.find("public abstract class Pair<L, R>"), std::string::npos) << source;
    // The warm output of Brindle.exe, Jad.exe's cold run and the Linux run must all be byte for
    // byte equal.
    EXPECT_EQ(source, coldSource(classFile, "Pair"));
    EXPECT_EQ(source, linuxSource(classFile));
    const auto calls = testing::waitForCalls(viewer_ + ".log", 1);
    ASSERT_EQ(calls.size(), 1u);
    // Only checks that the viewer's first logged call names the written source.
    EXPECT_NE(calls[0][0].find(out_ + "\\Pair.java"), std::string::npos);
}

// A record comes out as Vineflower writes it, through the service and cold alike; with
// Engine.ini naming Procyon, as Procyon does.
TEST_F(RealEngine, ARecordIsWrittenAsVineflowerWritesIt) {
    const std::string classFile = root_ + "\\Point.class";
    ASSERT_TRUE(CopyFileA((fromLinuxPath(REAL_CLASSES) + "\\demo\\record\\Point.class").c_str(),
                          classFile.c_str(), FALSE));
    const std::string folder = root_ + "\\warm";
    // Jad.exe is run directly with environment_, so this run goes through the service, not the
    // cold path.
    ASSERT_EQ(run("\"" + windowsFolder() + "\\Jad.exe\" -d\"" + folder + "\" \"" + classFile + "\"",
                  environment_),
              0u);
    const std::string warm = testing::readFile(folder + "\\Point.java");
    EXPECT_NE(warm.find("\npublic record Point(int x, int y) {\n"), std::string::npos) << warm;
    EXPECT_EQ(warm, coldSource(classFile, "Point"));
    EXPECT_EQ(warm, linuxSource(classFile));

    ASSERT_TRUE(testing::writeFile(engineIni(), "procyon\r\n"));
    const std::string procyon = coldSource(classFile, "Point");
    // Procyon's output begins with its own comment header, unlike Vineflower's.
    EXPECT_EQ(procyon.rfind("// \n// Decompiled by Procyon v0.6.0\n", 0), 0u) << procyon;
    EXPECT_NE(procyon.find("\nrecord Point(int x, int y) {\n"), std::string::npos) << procyon;
    EXPECT_EQ(procyon, linuxSource(classFile, engine::EngineChoice::Procyon));
}

// Where Procyon cannot decompile a method it writes the stack trace into the source: its frames
// and line ends too are the same warm, cold and on Linux.
TEST_F(RealEngine, AStackTraceInASourceIsTheSameWarmColdAndOnLinux) {
    // Written before any run, so the warm run uses Procyon as well.
    ASSERT_TRUE(testing::writeFile(engineIni(), "procyon\r\n"));
    const std::string classFile = root_ + "\\Fail.class";
    // With its local classes beside it, where Procyon looks for them.
    const std::string compiled = fromLinuxPath(REAL_CLASSES) + "\\demo\\service";
    // Copies every class of demo\service, Fail.class among them, into root_.
    for (const std::string& name : classFiles(compiled))
        ASSERT_TRUE(
            CopyFileA((compiled + "\\" + name).c_str(), (root_ + "\\" + name).c_str(), FALSE));
    const std::string folder = root_ + "\\warm";
    ASSERT_EQ(run("\"" + windowsFolder() + "\\Jad.exe\" -d\"" + folder + "\" \"" + classFile + "\"",
                  environment_),
              0u);
    const std::string warm = testing::readFile(folder + "\\Fail.java");
    // A frame from Procyon's own packages, written into the source as an indented comment.
    EXPECT_NE(warm.find("\n                //     at com.strobel."), std::string::npos) << warm;
    EXPECT_EQ(warm.find('\r'), std::string::npos) << warm;
    EXPECT_EQ(warm, coldSource(classFile, "Fail"));
    EXPECT_EQ(warm, linuxSource(classFile, engine::EngineChoice::Procyon));
}

TEST_F(RealEngine, FolderBatchDecompilesEveryClassFile) {
    const std::string source = "C:\\Tarnwick\\Servlets";
    // Refused when the folder already exists, because TearDown removes C:\Tarnwick whenever
    // madeSource_ is set.
    ASSERT_EQ(GetFileAttributesA(source.c_str()), INVALID_FILE_ATTRIBUTES)
        << "left over: " << source;
    // Set before anything is created, so cleanup still happens if a later assertion fails.
    madeSource_ = true;
    CreateDirectoryA("C:\\Tarnwick", nullptr);
    CreateDirectoryA(source.c_str(), nullptr);
    const std::string tuple = source + "\\tuple";
    CreateDirectoryA(tuple.c_str(), nullptr);
    const std::string real = fromLinuxPath(REAL_CLASSES) + "\\org\\apache\\commons\\lang3\\tuple";
    const std::vector<std::string> names = classFiles(real);
    ASSERT_GE(names.size(), 8u);
    for (const std::string& name : names)
        ASSERT_TRUE(CopyFileA((real + "\\" + name).c_str(), (tuple + "\\" + name).c_str(), FALSE));

    PROCESS_INFORMATION process{};
    // No class file argument, so Brindle.exe opens its window; start is used instead of run
    // because the test must drive that window while the process runs.
    ASSERT_TRUE(start("\"" + program_ + "Brindle.exe\"", process, environment_));
    const Texts& t = gb2312Texts();
    HWND window = waitForWindow(process.dwProcessId, t.mainCaption, 10000);
    DWORD ended = 0;
    // Read before the assertion so that its message shows the exit code if Brindle.exe ended
    // before showing a window; while it runs the value is STILL_ACTIVE.
    GetExitCodeProcess(process.hProcess, &ended);
    ASSERT_NE(window, nullptr) << "Brindle.exe: " << ended;
    testing::pressButton(window, IDC_START_BATCH);
    // The end of the batch shows as a box captioned systemNotice; the wait allows up to four
    // minutes.
    HWND done = waitForWindow(process.dwProcessId, t.systemNotice, 240000);
    EXPECT_NE(done, nullptr) << "the batch did not end";
    // Confirming the box with IDOK lets the main window take the close request.
    if (done != nullptr) SendMessageA(done, WM_COMMAND, IDOK, 0);
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Forced to end if it has not exited within ten seconds of the close request.
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    for (const std::string& name : names) {
        // Drops ".class", six characters, so "Pair.class" gives "Pair".
        const std::string base = name.substr(0, name.size() - 6);
        // The output keeps the tuple subfolder of the source folder beneath out_.
        const std::string produced = testing::readFile(out_ + "\\tuple\\" + base + ".java");
        // package-info is spared the package-line check but still compared cold and on Linux.
        if (base != "package-info") expectJavaSource(produced, base);
        EXPECT_EQ(produced, coldSource(tuple + "\\" + name, base)) << base;
        EXPECT_EQ(produced, linuxSource(tuple + "\\" + name)) << base;
    }
}

}  // namespace
}  // namespace brindle
