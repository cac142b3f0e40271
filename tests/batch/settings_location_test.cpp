// Where start-up finds the settings files and the default output folder: the program folder
// while a file can be made in it (a portable copy), the user's own folders where none can (an
// installed program); and the user's settings folder made only when a setting is written.

#include "core/settings_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/memory_platform.h"
#include "core/path_styles.h"
#include "core/settings_files.h"
#include "core/startup.h"
#include "core/window_commands.h"
#include "os/host_platform.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace brindle {
namespace {

using testing::kLinux;
using testing::kWindows;
using testing::MemoryPlatform;

TEST(SettingsLocation, TheProgramFolderWhileItTakesAFileElseTheUsersOwnFolders) {
    struct Case {
        const char* name;
        const PathStyle& style;
        std::string program;
        bool writable;
        std::string userSettings, userDocuments;
        std::string settingsFolder, defaultOutput;
        bool asked;  // whether the program folder was tried
    };
    const std::string roaming = "C:\\Users\\\xb3\xcc\\AppData\\Roaming\\Brindle";  // 程
    const std::string documents = "C:\\Users\\\xb3\xcc\\Documents";
    const std::string config = "/home/brindle-user/.config/brindle";
    const Case cases[] = {
        {"portable on Windows", kWindows, "D:\\Tools\\Brindle\\Brindle.exe", true, roaming,
         documents, "D:\\Tools\\Brindle\\", "D:\\Tools\\Brindle\\JavaSourceCode", true},
        {"installed on Windows", kWindows, "C:\\Program Files\\Brindle\\Brindle.exe", false,
         roaming, documents, roaming + "\\", documents + "\\JavaSourceCode", true},
        {"portable on Linux", kLinux, "/home/brindle-user/brindle/brindle", true, config,
         "/home/brindle-user", "/home/brindle-user/brindle/",
         "/home/brindle-user/brindle/JavaSourceCode", true},
        {"installed on Linux", kLinux, "/usr/lib/brindle/brindle", false, config,
         "/home/brindle-user", config + "/", "/home/brindle-user/JavaSourceCode", true},
        {"documents at a drive root", kWindows, "C:\\Program Files\\Brindle\\Brindle.exe", false,
         roaming, "D:\\", roaming + "\\", "D:\\JavaSourceCode", true},
        {"home at the root", kLinux, "/usr/lib/brindle/brindle", false, "/.config/brindle", "/",
         "/.config/brindle/", "/JavaSourceCode", true},
        // Nowhere better to go: the settings are lost at exit, as before.
        {"installed, the user's folders unknown", kLinux, "/usr/lib/brindle/brindle", false, "", "",
         "/usr/lib/brindle/", "/usr/lib/brindle/JavaSourceCode", true},
        {"the program's own path unknown", kLinux, "", true, config, "/home/brindle-user",
         config + "/", "/home/brindle-user/JavaSourceCode", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPlatform platform(c.style);
        platform.program = c.program;
        platform.writable = c.writable;
        platform.userSettings = c.userSettings;
        platform.userDocuments = c.userDocuments;
        FrontEndState state;

        const std::string programFolder = fillFrontEndState(platform, state);

        EXPECT_EQ(state.settingsFolder, c.settingsFolder);
        EXPECT_EQ(state.defaultOutputFolder, c.defaultOutput);
        EXPECT_EQ(state.outputFolder, c.defaultOutput);
        EXPECT_EQ(platform.probed,
                  c.asked ? std::vector<std::string>{programFolder} : std::vector<std::string>{});
        // Nothing is made at start-up.
        EXPECT_TRUE(platform.created.empty());
    }
}

// On the real file system: a settings folder two levels below anything that exists.
TEST(SettingsLocation, TheUsersSettingsFolderIsMadeWhenASettingIsFirstWritten) {
    Platform& platform = hostPlatform();
    const char separator = platform.pathStyle().separator;
    const testing::TempFolder temp;
    const std::string folder = temp.text() + "config" + separator + "brindle";
    FrontEndState state;
    state.settingsFolder = folder + separator;

    // A choice that writes nothing makes nothing.
    applyViewerChoice(platform, state, "");
    const std::string root = separator == '/' ? "/" : "C:\\";
    EXPECT_EQ(applyOutputChoice(platform, state, root), OutputChoice::RootRefused);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "config"));

    const std::string out = temp.text() + "out";
    EXPECT_EQ(applyOutputChoice(platform, state, out), OutputChoice::Changed);
    EXPECT_EQ(testing::readFile(state.settingsFolder + kOutputSettingsFile), out + "\r\n");
    const std::string viewer = temp.text() + "viewer";
    applyViewerChoice(platform, state, viewer);
    EXPECT_EQ(testing::readFile(state.settingsFolder + kViewerSettingsFile), viewer + "\r\n");

    EXPECT_EQ(readOutputFolder(state.settingsFolder, platform.pathStyle()), out);
    EXPECT_EQ(readViewerCommand(state.settingsFolder), viewer + " ");
}

}  // namespace
}  // namespace brindle
