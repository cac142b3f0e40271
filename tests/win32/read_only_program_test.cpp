// Brindle.exe installed where it cannot write: the program folder, holding Brindle.exe, is
// read-only (tests/support/read_only_folder.sh makes it a read-only mount, and starts Wine's
// server anew to see it). Its settings are then the user's, in %APPDATA%\Brindle, its default
// output folder is JavaSourceCode in the user's documents, and nothing is written beside it.
// %APPDATA% and the documents folder are the test's own (support/win32_user_folders.h).

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/settings_files.h"
#include "core/settings_location.h"
#include "fakes/fake_log.h"
#include "os/host_platform.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "support/win32_files.h"
#include "support/win32_launch.h"
#include "support/win32_user_folders.h"
#include "texts/texts.h"
#include "ui/resource.h"
#include "ui/win32/brindle_dlg.h"
#include "win32/dialog_driver.h"

namespace brindle {
namespace {

using Calls = std::vector<std::vector<std::string>>;
using testing::fromLinuxPath;
using testing::windowsFolder;

const std::string kChinese = "\xb3\xcc\xd0\xf2";  // 程序

// Lists the entries of folder, which must end in a backslash because "*" is appended directly; a
// folder that cannot be searched gives an empty set.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        // The search also reports "." and "..", which would spoil every comparison with
        // {"Brindle.exe"}.
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

// The result of CreateDirectoryA is ignored, so a folder that already exists is reused; the path
// is returned so that members can be initialised in one expression.
std::string makeFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// The assertion names the failing path; inside this void helper a failed ASSERT returns only from
// the helper, not from the calling test.
void writeFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(testing::writeFile(path, bytes)) << path;
}

class ReadOnlyProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths below carry code page 936 bytes in their names, so under any other ANSI code
        // page they would name different files.
        ASSERT_EQ(GetACP(), 936u) << "run under a Chinese locale (LC_ALL=zh_CN.UTF-8)";
        const char* folder = std::getenv("BRINDLE_TEST_READ_ONLY_FOLDER");
        ASSERT_NE(folder, nullptr) << "run by tests/support/read_only_folder.sh";
        // fromLinuxPath gives the Windows path under which Wine shows the mount; the trailing
        // backslash lets program_ + name and namesIn(program_) work directly.
        program_ = fromLinuxPath(folder) + "\\";
        // Without that the test would prove nothing.
        ASSERT_FALSE(testing::writeFile(program_ + "probe", "x")) << program_ << " can be written";
        // The folder must hold Brindle.exe and nothing else, so the same check in TearDown proves
        // that nothing was written beside it.
        ASSERT_EQ(namesIn(program_), std::set<std::string>{"Brindle.exe"});

        // The fake engine goes into the Windows folder rather than beside Brindle.exe, and its old
        // log is removed so that fakes::readCalls sees only this test's calls.
        ASSERT_TRUE(CopyFileA(fromLinuxPath(FAKE_ENGINE).c_str(), engine().c_str(), FALSE));
        DeleteFileA(engineLog().c_str());
        ASSERT_TRUE(CopyFileA(fromLinuxPath(FAKE_VIEWER).c_str(), viewer().c_str(), FALSE));
        writeFile(classFile(), "class");
    }
    void TearDown() override {
        // EXPECT rather than ASSERT, so that the engine log is still deleted when the check fails.
        EXPECT_EQ(namesIn(program_), std::set<std::string>{"Brindle.exe"});
        DeleteFileA(engineLog().c_str());
    }

    static std::string engine() { return windowsFolder() + "\\Jad.exe"; }
    static std::string engineLog() { return engine() + ".log"; }
    // In a folder whose path holds no blank: Wine would quote the program's name.
    std::string viewer() const { return temp_.text() + "viewer.exe"; }
    std::string classFile() const { return root_ + "\\Foo.class"; }
    // Where Brindle keeps the user's settings and output.
    std::string settings() const { return appData_ + "\\Brindle\\"; }
    std::string userOutput() const { return documents_ + "\\JavaSourceCode"; }

    // Waits until the fake viewer has logged one call, then returns its logged calls.
    Calls viewerCalls() const { return testing::waitForCalls(viewer() + ".log", 1); }

    // Declared first because members are initialised in declaration order, and root_ and the
    // folders below are built from temp_.text(); being destroyed last, it outlives redirected_ and
    // appDataVariable_.
    testing::TempFolder temp_;
    const std::string root_ = makeFolder(temp_.text() + "ro " + kChinese);
    const std::string appData_ = makeFolder(root_ + "\\appdata " + kChinese);
    const std::string documents_ = makeFolder(root_ + "\\documents " + kChinese);
    // APPDATA is set in this process for the fixture's lifetime, and Brindle.exe launched from
    // here inherits it.
    const testing::ScopedVariable appDataVariable_{"APPDATA", appData_};
    const testing::RedirectedDocuments redirected_{documents_};
    std::string program_;
};

TEST_F(ReadOnlyProgram, CannotTakeAFile) {
    // The host platform's probe must find the read-only program folder unwritable, and TearDown's
    // listing then shows the probe left no file there.
    EXPECT_FALSE(hostPlatform().canCreateFileIn(program_));
}

TEST_F(ReadOnlyProgram, SingleFileModeReadsTheSettingsFromTheUsersFolder) {
    struct Case {
        const char* name;
        bool codeOut;
        std::string out;
    };
    const Case cases[] = {
        {"CodeOut.ini", true, root_ + "\\out " + kChinese},
        {"the default output folder", false, userOutput()},
    };
    // The user's settings folder is made here so that ShellApp.ini can be placed in it before the
    // first run.
    makeFolder(settings());
    // Always a viewer of the test's: no Notepad.
    writeFile(settings() + "ShellApp.ini", viewer() + "\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without CodeOut.ini, so the second case falls back to the default
        // output folder, and with both logs cleared it sees only its own calls.
        DeleteFileA((settings() + "CodeOut.ini").c_str());
        if (c.codeOut) writeFile(settings() + "CodeOut.ini", c.out + "\r\n");
        DeleteFileA(engineLog().c_str());
        DeleteFileA((viewer() + ".log").c_str());

        ASSERT_EQ(testing::launchAndWait("\"" + program_ + "Brindle.exe\" \"" + classFile() + "\""),
                  0u);

        EXPECT_EQ(
            fakes::readCalls(engineLog()),
            (Calls{{engine() + " -sjava -8 -ff -d\"" + c.out + "\" \"" + classFile() + "\""}}));
        EXPECT_EQ(viewerCalls(), (Calls{{viewer() + " " + c.out + "\\Foo.java"}}));
    }
}

TEST_F(ReadOnlyProgram, TheWindowsChoicesGoToTheUsersSettingsFolder) {
    Platform& platform = hostPlatform();
    FrontEndState state;
    const SettingsLocation location = settingsLocationFor(platform, program_);
    state.settingsFolder = location.settingsFolder;
    state.defaultOutputFolder = location.defaultOutputFolder;
    state.outputFolder = state.defaultOutputFolder;
    state.sourceFolder = "C:\\Tarnwick\\Servlets";
    // These starting values differ from the prompts' answers, so the files read back afterwards
    // prove that the clicks changed them.
    state.viewerCommand = "Notepad.exe ";
    EXPECT_EQ(state.settingsFolder, settings());
    EXPECT_EQ(state.defaultOutputFolder, userOutput());

    const Texts& t = gb2312Texts();
    testing::FakePrompts prompts;
    const std::string out = root_ + "\\chosen";
    // Each click takes one answer: the folder dialog gets out and the file dialog gets viewer().
    prompts.folderAnswers = {out};
    prompts.fileAnswers = {viewer()};
    {
        win32::CBrindleDlg dialog(platform, state, t, program_, prompts);
        testing::ModalRun run(dialog);
        ASSERT_NE(run.window(), nullptr);
        EXPECT_EQ(testing::textOf(run.item(IDC_OUTPUT_LABEL)),
                  std::string(t.firstOutputLabelPrefix) + userOutput());
        testing::click(run.item(IDC_OUTPUT_FOLDER));
        testing::click(run.item(IDC_VIEWER_SETTINGS));
        EXPECT_TRUE(prompts.warnings.empty());
    }

    // Written into the settings folder, made for them, and read from there at the next start.
    EXPECT_EQ(testing::readFile(settings() + "CodeOut.ini"), out + "\r\n");
    EXPECT_EQ(testing::readFile(settings() + "ShellApp.ini"), viewer() + "\r\n");
    const SettingsLocation next = settingsLocationFor(platform, program_);
    EXPECT_EQ(readOutputFolder(next.settingsFolder, platform.pathStyle()), out);
    // The command is read back with a trailing blank, in the same form as "Notepad.exe " above.
    EXPECT_EQ(readViewerCommand(next.settingsFolder), viewer() + " ");
}

}  // namespace
}  // namespace brindle
