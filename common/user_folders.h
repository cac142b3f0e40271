#pragma once
// Where a Brindle program that cannot write its own folder (an installed one) keeps its
// settings, and how it tells. Paths are UTF-8 (any bytes on POSIX).

#include <string>

namespace brindle::common {

// Whether a file can be created in folder: one of a name of its own is created there and
// removed at once (on Windows the system removes it should the program end before that).
bool canCreateFileIn(const std::string& folder);

// The user's own settings folder for Brindle, which need not exist yet: $XDG_CONFIG_HOME/brindle
// where XDG_CONFIG_HOME is an absolute path, else $HOME/.config/brindle; on Windows
// %APPDATA%\Brindle where APPDATA is an absolute path, else the shell's application data folder
// and Brindle. Without a trailing separator; empty when neither is known.
std::string userSettingsFolder();

}  // namespace brindle::common
