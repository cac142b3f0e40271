#include "engine/core/engine_choice.h"

#include <algorithm>
#include <cctype>

#include "common/files.h"
#include "common/user_folders.h"

namespace brindle::engine {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    // Compares byte by byte, ignoring letter case. The cast to unsigned char keeps tolower defined
    // for bytes above 127. "FAST" matches "fast", but "fast " does not, because the sizes differ.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

EngineChoice engineChoice(const std::optional<common::SettingsLine>& line) {
    // A line marked cut went past the read limit, so its value is not used and the default stands.
    if (!line || line->cut) return EngineChoice::Better;
    if (sameLetters(line->value, "fast")) return EngineChoice::Fast;
    if (sameLetters(line->value, "procyon")) return EngineChoice::Procyon;
    if (sameLetters(line->value, "vineflower")) return EngineChoice::Vineflower;
    if (sameLetters(line->value, "cfr")) return EngineChoice::Cfr;
    return EngineChoice::Better;
}

std::string engineSettingsFile(const std::string& programFolder) {
    // Plain concatenation relies on programFolder ending in a separator: "C:\Tools\" gives
    // "C:\Tools\Engine.ini". The write check creates and deletes a probe file there.
    if (!programFolder.empty() && common::canCreateFileIn(programFolder))
        return programFolder + kEngineSettingsFile;
    const std::string user = common::userSettingsFolder();
    // An unknown user folder gives an empty path, which readEngineChoice treats as no file.
    return user.empty() ? user : common::joinPath(user, kEngineSettingsFile);
}

EngineChoice readEngineChoice(const std::string& path) {
    if (path.empty()) return EngineChoice::Better;
    std::string bytes;
    // Two bytes past the limit tell a line that ends there (CR LF) from one that is cut.
    const common::ReadStatus read =
        common::readWholeFile(path, common::kSettingsReadLimit + 2, bytes, nullptr);
    // A missing, unreadable or oversized file all leave the default.
    if (read != common::ReadStatus::Ok) return EngineChoice::Better;
    return engineChoice(common::parseSettingsLine(bytes));
}

std::string_view engineName(EngineChoice choice) {
    switch (choice) {
        case EngineChoice::Fast:
            return "fast";
        case EngineChoice::Procyon:
            return "procyon";
        case EngineChoice::Vineflower:
            return "vineflower";
        case EngineChoice::Cfr:
            return "cfr";
        case EngineChoice::Better:
            break;
    }
    // Better, and any value outside the listed cases, are named "default".
    return "default";
}

}  // namespace brindle::engine
