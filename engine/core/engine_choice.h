#pragma once
// Which decompiler writes a class file's source: by default the service's choice (Vineflower,
// and Procyon where Vineflower's source is not whole and Procyon's is), or one engine that
// Engine.ini beside the program names for good. The service makes the choice; the engine only
// passes it on.

#include <optional>
#include <string>
#include <string_view>

#include "common/settings_line.h"

namespace brindle::engine {

enum class EngineChoice {
    Better,      // the service's rule
    Procyon,     // Procyon alone
    Vineflower,  // Vineflower alone
};

inline constexpr const char* kEngineSettingsFile = "Engine.ini";

// The choice a settings line names: "procyon" or "vineflower" in any letter case; anything
// else, an empty line or no line at all: the default (Better).
EngineChoice engineChoice(const std::optional<common::SettingsLine>& line);

// Reads programFolder + Engine.ini (programFolder ends in a separator; empty: no file).
EngineChoice readEngineChoice(const std::string& programFolder);

// The name the service and its cold run take for a choice.
std::string_view engineName(EngineChoice choice);

}  // namespace brindle::engine
