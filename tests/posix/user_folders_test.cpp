// The POSIX layer's answers for the settings' place: the user's folders by the XDG
// base-directory rules, and whether a folder takes a new file (leaving none behind).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/host_platform.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

using testing::ScopedVariable;

TEST(PosixUserFolders, FollowTheXdgBaseDirectoryRules) {
    struct Case {
        const char* config;  // XDG_CONFIG_HOME; null: not set
        const char* home;    // HOME; null: not set
        std::string settings, documents;
    };
    const Case cases[] = {
        {"/srv/u config", "/home/u", "/srv/u config/brindle", "/home/u"},
        {"/srv/cfg//", "/home/u/", "/srv/cfg/brindle", "/home/u"},
        {nullptr, "/home/用户", "/home/用户/.config/brindle", "/home/用户"},
        // Set but empty, or not absolute: as if it were not set.
        {"", "/home/u", "/home/u/.config/brindle", "/home/u"},
        {"relative/cfg", "/home/u", "/home/u/.config/brindle", "/home/u"},
        {"/srv/cfg", nullptr, "/srv/cfg/brindle", ""},
        {nullptr, "relative/home", "", ""},
        {nullptr, nullptr, "", ""},
        {nullptr, "/", "/.config/brindle", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config ? c.config : "(unset)") + " " + (c.home ? c.home : ""));
        const ScopedVariable config("XDG_CONFIG_HOME", c.config);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(hostPlatform().userSettingsFolder(), c.settings);
        EXPECT_EQ(hostPlatform().userDocumentsFolder(), c.documents);
    }
}

TEST(PosixUserFolders, AFolderTakesAFileWhereOneCanBeMadeAndKeepsNone) {
    const testing::TempFolder temp;
    EXPECT_TRUE(hostPlatform().canCreateFileIn(temp.text()));
    EXPECT_TRUE(hostPlatform().canCreateFileIn(temp.text()));
    EXPECT_TRUE(fs::is_empty(temp.path()));
    EXPECT_FALSE(hostPlatform().canCreateFileIn(temp.text() + "missing/"));
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
}  // namespace brindle
