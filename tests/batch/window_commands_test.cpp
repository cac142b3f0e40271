// The main window's commands without a window: labels, started commands, the two choices that
// write a settings file, the start/stop command and the row a double-click opens.

#include "core/window_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "batch/memory_platform.h"
#include "batch/recording_sink.h"
#include "core/path_styles.h"
#include "core/settings_files.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace brindle {
namespace {

using testing::kLinux;
using testing::kWindows;
using testing::MemoryPlatform;

// Fixture for each test: a Windows-style in-memory platform, a front-end state with fixed folders
// and a viewer command, the UTF-8 texts, and a temporary folder that serves as the settings
// folder, so any settings file a command writes lands there.
class WindowCommands : public ::testing::Test {
protected:
    WindowCommands() {
        state.sourceFolder = "C:\\Tarnwick\\Servlets";
        state.defaultOutputFolder = "C:\\Brindle\\JavaSourceCode";
        state.outputFolder = "D:\\out";
        // The trailing blank is part of the stored viewer command. The double-click test shows it
        // kept in the started text, but dropped from the program in argv.
        state.viewerCommand = "Notepad.exe ";
        // The tests join file names straight onto settingsFolder.text(), as in
        // settingsFolder.text() + "ShellApp.ini", so the text ends with its separator.
        state.settingsFolder = settingsFolder.text();
    }
    MemoryPlatform platform{kWindows};
    FrontEndState state;
    const Texts& texts = utf8Texts();
    testing::TempFolder settingsFolder;
};

// Each label is a text prefix followed by the folder. The output label uses one prefix AtOpening
// and the other AfterChange, for the same folder D:\out.
TEST_F(WindowCommands, LabelsReadPrefixAndFolderWithTheOpeningDifference) {
    EXPECT_EQ(sourceLabelText(state, texts), "操作路径：C:\\Tarnwick\\Servlets");
    EXPECT_EQ(outputLabelText(state, texts, OutputLabel::AtOpening), "源代码输出：D:\\out");
    EXPECT_EQ(outputLabelText(state, texts, OutputLabel::AfterChange), "源文件输出：D:\\out");
}

// MemoryPlatform records each start as a (command, show state) pair in call order. The registrar
// path is joined directly to Typebind.exe, so the folder passed in must already end with its
// separator.
TEST_F(WindowCommands, FolderButtonsAndRegistrarStartTheirCommands) {
    openDefaultOutputFolder(platform, state);
    openOutputFolder(platform, state);
    startRegistrar(platform, "C:\\Tools\\");
    ASSERT_EQ(platform.starts.size(), 3u);
    EXPECT_EQ(platform.starts[0].first.text, "Explorer.exe C:\\Brindle\\JavaSourceCode");
    EXPECT_EQ(platform.starts[0].second, ShowState::Maximized);
    EXPECT_EQ(platform.starts[1].first.text, "Explorer.exe D:\\out");
    EXPECT_EQ(platform.starts[2].first.text, "C:\\Tools\\Typebind.exe");
    EXPECT_EQ(platform.starts[2].second, ShowState::Hidden);
}

// An empty choice leaves the viewer command as it was and creates no ShellApp.ini. A real choice
// replaces the command and is written with a CRLF line end.
TEST_F(WindowCommands, ViewerChoiceIsWrittenAndUsedWithoutItsBlank) {
    applyViewerChoice(platform, state, "");
    EXPECT_EQ(state.viewerCommand, "Notepad.exe ");
    EXPECT_FALSE(std::filesystem::exists(settingsFolder.path() / "ShellApp.ini"));

    applyViewerChoice(platform, state, "C:\\Tools\\vi.exe");
    EXPECT_EQ(state.viewerCommand, "C:\\Tools\\vi.exe");
    EXPECT_EQ(testing::readFile(settingsFolder.text() + "ShellApp.ini"), "C:\\Tools\\vi.exe\r\n");
}

TEST_F(WindowCommands, OutputChoiceRefusesARootAndWritesAnyOtherFolder) {
    struct Case {
        const PathStyle& style;
        std::string chosen;
        OutputChoice expected;
    };
    // long279 is "/" plus 278 characters, 279 in all, which is the longest line a settings file
    // gives back uncut. long280 would come back cut, so it is refused before anything is written.
    const std::string long279 = "/" + std::string(278, 'o');
    const std::string long280 = long279 + "o";
    const Case cases[] = {
        {kWindows, "E:\\", OutputChoice::RootRefused},
        {kWindows, "E:", OutputChoice::RootRefused},
        {kWindows, "E:\\a", OutputChoice::Changed},
        {kLinux, "/", OutputChoice::RootRefused},
        {kLinux, "/a", OutputChoice::Changed},
        // Longer than CodeOut.ini can give back.
        {kLinux, long280, OutputChoice::TooLongRefused},
        {kLinux, long279, OutputChoice::Changed},
    };
    MemoryPlatform linuxPlatform{kLinux};
    for (const Case& c : cases) {
        // Each case starts from the same folder and with no file. Otherwise a file left by a
        // Changed case would make a later refused case look written.
        state.outputFolder = "D:\\out";
        std::filesystem::remove(settingsFolder.path() / "CodeOut.ini");
        // Styles are matched by address, so a case gets the Linux platform only if it holds the
        // shared kLinux object itself.
        Platform& styled = &c.style == &kLinux ? static_cast<Platform&>(linuxPlatform) : platform;
        EXPECT_EQ(applyOutputChoice(styled, state, c.chosen), c.expected) << c.chosen;
        const bool changed = c.expected == OutputChoice::Changed;
        EXPECT_EQ(state.outputFolder, changed ? c.chosen : "D:\\out") << c.chosen;
        EXPECT_EQ(readOutputFolder(settingsFolder.text(), c.style),
                  changed ? std::optional<std::string>(c.chosen) : std::nullopt)
            << c.chosen;
        EXPECT_EQ(std::filesystem::exists(settingsFolder.path() / "CodeOut.ini"), changed);
    }
    // The last Changed case in the table is long279, so the file left after the loop holds it with
    // CRLF.
    EXPECT_EQ(testing::readFile(settingsFolder.text() + "CodeOut.ini"), long279 + "\r\n");
}

// A row opens only when it is at least 0 and below producedCount. Rows already held in
// producedFiles are not enough while the count is still 0.
TEST_F(WindowCommands, DoubleClickOpensTheMarkedRowOnlyWhenThereIsOne) {
    state.producedFiles.append("D:\\out\\\\A.java");
    state.producedFiles.append("D:\\out\\p\\\\B.java");
    state.producedCount = 0;  // the first engine run has not come back yet
    EXPECT_FALSE(openProducedFile(platform, state, 0));
    state.producedCount = 2;
    EXPECT_FALSE(openProducedFile(platform, state, -1));
    EXPECT_FALSE(openProducedFile(platform, state, 2));  // a mark left from an earlier batch
    EXPECT_TRUE(platform.starts.empty());

    // The viewer text is followed by a blank and then the path. Because the viewer command already
    // ends in a blank, the text holds two blanks. The argv holds the bare program and the path as
    // one element, with the doubled backslash kept as stored.
    EXPECT_TRUE(openProducedFile(platform, state, 1));
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].first.text, "Notepad.exe  D:\\out\\p\\\\B.java");
    EXPECT_EQ(platform.starts[0].first.argv,
              (std::vector<std::string>{"Notepad.exe", "D:\\out\\p\\\\B.java"}));
    EXPECT_EQ(platform.starts[0].second, ShowState::Maximized);
}

// The start text starts a batch and returns true. The folder exists but holds no class file, so no
// engine run is recorded. The stop text returns false, clears runFlag and leaves the walker not
// running.
TEST_F(WindowCommands, StartCommandStartsABatchAndItsStopTextStopsIt) {
    platform.addFolder("C:\\Tarnwick\\Servlets");
    testing::RecordingSink sink;
    BatchWalker walker(platform, state, sink, texts);
    EXPECT_TRUE(startOrStopBatch(walker, texts, texts.startBatch));
    walker.wait();
    EXPECT_EQ(platform.runs.size(), 0u);

    // runFlag is set by hand, so the check below shows that the stop command itself clears it.
    state.runFlag = 1;
    EXPECT_FALSE(startOrStopBatch(walker, texts, texts.stopBatch));
    EXPECT_EQ(state.runFlag.load(), 0);
    EXPECT_FALSE(walker.running());
}

// The completion message is closed, but the worker has not returned from it yet (a box shown
// on the worker under Wine returns about two seconds after its OK): the start text is back, so
// a click starts the next batch, once the ending worker has returned.
TEST_F(WindowCommands, AStartRightAfterTheCompletionMessageWaitsForTheEndingWorker) {
    // A single class file gives one engine run per batch, so two runs at the end prove that both
    // batches ran.
    platform.addFile("C:\\Tarnwick\\Servlets\\A.class");
    testing::RecordingSink sink;
    std::atomic<int> closed{0};
    // The callback counts the closed message, then keeps the worker busy for 300 ms. This means
    // the worker is still running after the close is counted.
    sink.onMessage = [&] {
        ++closed;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    BatchWalker walker(platform, state, sink, texts);
    ASSERT_TRUE(startOrStopBatch(walker, texts, texts.startBatch));
    while (closed.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker is still running even though the last sink call has already put the start text
    // back.
    EXPECT_TRUE(walker.running());
    EXPECT_EQ(sink.calls().back(), std::string("start text ") + texts.startBatch);

    // The second start is accepted while the first worker is ending. Two runs and two completion
    // messages show that the second batch ran in full.
    EXPECT_TRUE(startOrStopBatch(walker, texts, texts.startBatch));
    walker.wait();
    EXPECT_EQ(platform.runs.size(), 2u);
    EXPECT_EQ(closed.load(), 2);
}

}  // namespace
}  // namespace brindle
