/*
 * Decides where settings live: the program folder when a file can be made there, else the user's
 * settings and documents folders. Each keeps the program folder's value when the platform knows no
 * user folder. makeSettingsFolder creates the chosen folder level by level.
 */
#include "core/settings_location.h"

#include "core/batch_paths.h"
#include "core/path_rules.h"
#include "core/startup.h"

namespace brindle {

SettingsLocation settingsLocationFor(Platform& platform, const std::string& programFolder) {
    const PathStyle& style = platform.pathStyle();
    SettingsLocation location{programFolder, programFolder + kOutputFolderName};
    // An unknown program folder is no folder to write in either.
    if (!programFolder.empty() && platform.canCreateFileIn(programFolder)) return location;

    if (const std::string settings = platform.userSettingsFolder(); !settings.empty()) {
        location.settingsFolder = withTrailingSeparator(settings, style);
    }
    if (const std::string documents = platform.userDocumentsFolder(); !documents.empty()) {
        location.defaultOutputFolder = withTrailingSeparator(documents, style) + kOutputFolderName;
    }
    return location;
}

void makeSettingsFolder(Platform& platform, const std::string& settingsFolder) {
    // Stripping the separator lets kindOf test the folder itself; an existing folder needs no
    // creation.
    const std::string folder = withoutTrailingSeparators(settingsFolder, platform.pathStyle());
    if (platform.kindOf(folder) == PathKind::Folder) return;
    for (const std::string& level : folderLevels(folder, platform.pathStyle())) {
        platform.createFolder(level);
    }
}

}  // namespace brindle
