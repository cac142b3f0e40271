/*
 * Builds the front-end's starting state: platform defaults first, then folders derived from the
 * program's location, then the settings files, which can only replace values already set.
 */
#include "core/startup.h"

#include <utility>

#include "core/path_rules.h"
#include "core/settings_files.h"
#include "core/settings_location.h"

namespace brindle {

std::string fillFrontEndState(Platform& platform, FrontEndState& state) {
    const PathStyle& style = platform.pathStyle();
    const PlatformDefaults& defaults = platform.defaults();
    const std::string windowsFolder = platform.windowsFolder();

    platform.setCurrentDirectory(windowsFolder + style.separator + kStartMenuFolder);

    state.sourceFolder = defaults.sourceFolder;

    const std::string programFolder = folderOf(platform.programPath(), style);
    SettingsLocation location = settingsLocationFor(platform, programFolder);
    state.settingsFolder = std::move(location.settingsFolder);
    state.defaultOutputFolder = std::move(location.defaultOutputFolder);
    // Starting from the default keeps that value when CodeOut.ini is absent or its value is
    // refused.
    state.outputFolder = state.defaultOutputFolder;

    state.viewerCommand = defaults.viewerCommand;
    // The trailing blank lets arguments follow directly; e.g. a Windows folder of C:\WINDOWS gives
    // "C:\WINDOWS\Jad.exe ".
    state.enginePath = windowsFolder + style.separator + defaults.engineName + ' ';

    // Read only after settingsFolder is set above, since both files are looked up there.
    if (auto viewer = readViewerCommand(state.settingsFolder))
        state.viewerCommand = std::move(*viewer);
    if (auto output = readOutputFolder(state.settingsFolder, style))
        state.outputFolder = std::move(*output);
    return programFolder;
}

StartMode startModeFor(const std::string& commandTail) {
    return commandTail.empty() ? StartMode::Window : StartMode::SingleFile;
}

}  // namespace brindle
