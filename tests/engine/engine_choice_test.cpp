// Which engine writes the source: Engine.ini's line, and the name the service is given for it.
#include "engine/core/engine_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace brindle::engine;
using brindle::common::SettingsLine;

// A name matches in any letter case but otherwise exactly. A leading space, a trailing "2" or an
// unknown name such as fernflower falls back to Better, as do a missing line and an empty one. A
// line flagged as cut (the second field true) also falls back to Better, even when its value is a
// valid name.
TEST(EngineChoice, EngineIniNamesOneEngineInAnyLetterCase) {
    const struct {
        std::optional<SettingsLine> line;
        EngineChoice choice;
    } cases[] = {
        {SettingsLine{"procyon"}, EngineChoice::Procyon},
        {SettingsLine{"PROCYON"}, EngineChoice::Procyon},
        {SettingsLine{"Vineflower"}, EngineChoice::Vineflower},
        {SettingsLine{"vineFLOWER"}, EngineChoice::Vineflower},
        {std::nullopt, EngineChoice::Better},
        {SettingsLine{""}, EngineChoice::Better},
        {SettingsLine{"Cfr"}, EngineChoice::Cfr},
        {SettingsLine{"FAST"}, EngineChoice::Fast},
        {SettingsLine{"fernflower"}, EngineChoice::Better},
        {SettingsLine{" procyon"}, EngineChoice::Better},
        {SettingsLine{"procyon2"}, EngineChoice::Better},
        {SettingsLine{"procyon", true}, EngineChoice::Better},  // a cut line names nothing
    };
    // The message shows the line's value, or "(no line)" when there is none, so a failing row can
    // be found.
    for (const auto& c : cases)
        EXPECT_EQ(engineChoice(c.line), c.choice) << (c.line ? c.line->value : "(no line)");
    // The service is told each choice by a name that Engine.ini would give it too.
    for (EngineChoice choice : {EngineChoice::Better, EngineChoice::Fast, EngineChoice::Procyon,
                                EngineChoice::Vineflower, EngineChoice::Cfr})
        EXPECT_EQ(engineChoice(SettingsLine{std::string(engineName(choice))}), choice);
}

TEST(EngineChoice, EngineIniIsReadBesideTheProgram) {
    namespace fs = std::filesystem;
    // The folder name carries this run's gtest random seed, so the name varies with the seed
    // instead of being fixed.
    const fs::path folder =
        fs::temp_directory_path() /
        ("brindle-engine-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(folder);
    // The folder is passed with a trailing slash; the path that comes back must be that folder
    // joined with kEngineSettingsFile. The messages here and below show that the folder is also
    // checked for whether it can take a file.
    const std::string file = engineSettingsFile(folder.string() + "/");
    EXPECT_EQ(fs::path(file), folder / kEngineSettingsFile) << "a folder that takes a file";
    EXPECT_EQ(readEngineChoice(file), EngineChoice::Better) << "no file";
    // Only the first line counts: "vineflower\r\nprocyon\r\n" gives Vineflower. A CRLF ending is
    // stripped, and an empty file gives Better.
    for (const auto& [bytes, choice] :
         {std::pair{"Procyon\r\n", EngineChoice::Procyon},
          std::pair{"vineflower\n", EngineChoice::Vineflower},
          std::pair{"vineflower\r\nprocyon\r\n", EngineChoice::Vineflower},
          std::pair{"", EngineChoice::Better}}) {
        // The file is written in binary so that "\r\n" reaches it unchanged. Each pass overwrites
        // the previous contents.
        std::ofstream(folder / kEngineSettingsFile, std::ios::binary) << bytes;
        EXPECT_EQ(readEngineChoice(file), choice) << bytes;
    }
    // An empty path means no settings file is known, and the result falls back to Better without
    // reading anything.
    EXPECT_EQ(readEngineChoice(""), EngineChoice::Better) << "no file known";
    // After the loop, Engine.ini must be the first entry and, given the message, the only one left
    // in the folder.
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), kEngineSettingsFile)
        << "the check that the folder takes a file leaves nothing behind";
    fs::remove_all(folder);
}

}  // namespace
