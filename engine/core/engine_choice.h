#pragma once
// Which decompiler writes a class file's source: by default the service's choice (Vineflower,
// and Procyon where Vineflower's source is not whole and Procyon's is), or one decompiler that
// Engine.ini beside the program names for good. The service makes the choice; the engine only
// passes it on.

#include <optional>
#include <string>
#include <string_view>

#include "common/settings_line.h"

namespace brindle::engine {

enum class EngineChoice {
    Better,      // the service's rule, each source compiled to choose the one that compiles
    Fast,        // the service's rule without compiling: Vineflower, Procyon where it is not whole
    Procyon,     // Procyon alone
    Vineflower,  // Vineflower alone
    Cfr,         // CFR alone
};

inline constexpr const char* kEngineSettingsFile = "Engine.ini";

// The choice a settings line names: "fast", "procyon", "vineflower" or "cfr" in any letter
// case; anything else, an empty line or no line at all: the default (Better).
EngineChoice engineChoice(const std::optional<common::SettingsLine>& line);

// Where Engine.ini is read: in the program folder where a file can be created there (a portable
// copy), else in the user's settings folder (an installed engine: the program folder is the
// system's); empty when neither is known. programFolder ends in a separator or is empty.
std::string engineSettingsFile(const std::string& programFolder);

// Reads the Engine.ini at path (empty: no file).
EngineChoice readEngineChoice(const std::string& path);

// The name the service and its cold run take for a choice.
std::string_view engineName(EngineChoice choice);

}  // namespace brindle::engine
