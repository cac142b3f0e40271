#include "engine/core/engine_choice.h"

#include <algorithm>
#include <cctype>

#include "common/files.h"

namespace brindle::engine {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

EngineChoice engineChoice(const std::optional<common::SettingsLine>& line) {
    if (!line || line->cut) return EngineChoice::Better;
    if (sameLetters(line->value, "procyon")) return EngineChoice::Procyon;
    if (sameLetters(line->value, "vineflower")) return EngineChoice::Vineflower;
    return EngineChoice::Better;
}

EngineChoice readEngineChoice(const std::string& programFolder) {
    if (programFolder.empty()) return EngineChoice::Better;
    std::string bytes;
    // Two bytes past the limit tell a line that ends there (CR LF) from one that is cut.
    const common::ReadStatus read = common::readWholeFile(
        programFolder + kEngineSettingsFile, common::kSettingsReadLimit + 2, bytes, nullptr);
    if (read != common::ReadStatus::Ok) return EngineChoice::Better;
    return engineChoice(common::parseSettingsLine(bytes));
}

std::string_view engineName(EngineChoice choice) {
    switch (choice) {
        case EngineChoice::Procyon:
            return "procyon";
        case EngineChoice::Vineflower:
            return "vineflower";
        case EngineChoice::Better:
            break;
    }
    return "default";
}

}  // namespace brindle::engine
