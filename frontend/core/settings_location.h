#pragma once
// Where Brindle keeps its two settings files and which output folder it starts with.
//
// A program folder that takes a new file is a portable copy: the settings files live in it and
// the default output folder is its JavaSourceCode, as they always have. An installed program
// (C:\Program Files\..., /usr/lib/brindle) cannot write there, and its settings would be lost
// without a word; so its settings files live in the user's own settings folder and its default
// output folder is JavaSourceCode in the user's documents. The platform only says where those
// folders are and whether the program folder can be written.

#include <string>

#include "core/platform.h"

namespace brindle {

struct SettingsLocation {
    // Where ShellApp.ini and CodeOut.ini are read and written, ending in the separator. The
    // user's settings folder need not exist yet: it is made when a setting is first written.
    std::string settingsFolder;
    std::string defaultOutputFolder;
};

// programFolder ends in the separator. Where the program folder cannot be written but the
// platform does not know one of the user's folders, the program folder's value stays.
SettingsLocation settingsLocationFor(Platform& platform, const std::string& programFolder);

// Makes the settings folder, and every missing folder above it, unless it is there already.
// Failures are not reported: writing the file then fails, as in a folder that cannot be written.
void makeSettingsFolder(Platform& platform, const std::string& settingsFolder);

}  // namespace brindle
