// brindle installed where it cannot write: the program folder, holding brindle and the fake
// engine as jad, is read-only (tests/support/read_only_folder.sh makes it so, also for root).
// Its settings are then the user's, in $XDG_CONFIG_HOME/brindle (or ~/.config/brindle), its
// default output folder is ~/JavaSourceCode, and nothing is written beside it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_log.h"
#include "os/host_platform.h"
#include "support/files.h"
#include "support/posix_launch.h"
#include "support/temp_folder.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(testing::writeFile(path.string(), bytes)) << path;
}

class ReadOnlyProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("BRINDLE_TEST_READ_ONLY_FOLDER");
        ASSERT_NE(folder, nullptr) << "run by tests/support/read_only_folder.sh";
        program_ = folder;
        // Without that the test would prove nothing.
        ASSERT_FALSE(testing::writeFile((program_ / "probe").string(), "x"))
            << program_ << " can be written";
        ASSERT_EQ(namesIn(program_), (std::set<std::string>{"brindle", "jad"}));
        fs::create_directories(tools());
        fs::copy_file(FAKE_VIEWER, viewer());
        fs::copy_file(FAKE_VIEWER, tools() / "xdg-open");
        writeFile(classFile(), "not really a class");
    }
    void TearDown() override {
        EXPECT_EQ(namesIn(program_), (std::set<std::string>{"brindle", "jad"}));
    }

    fs::path home() const { return temp_.path() / "home 家"; }
    fs::path tools() const { return temp_.path() / "tools"; }
    fs::path viewer() const { return tools() / "viewer"; }
    fs::path classFile() const { return temp_.path() / "src" / "Foo.class"; }

    // brindle in single-file mode with this environment besides PATH and HOME.
    int start(const Args& environment) const {
        Args all{"PATH=" + tools().string() + ":/usr/bin:/bin", "HOME=" + home().string()};
        all.insert(all.end(), environment.begin(), environment.end());
        return testing::run((program_ / "brindle").string(), {classFile().string()}, all);
    }

    testing::TempFolder temp_;
    fs::path program_;
};

TEST_F(ReadOnlyProgram, CannotTakeAFile) {
    EXPECT_FALSE(hostPlatform().canCreateFileIn(program_.string() + "/"));
}

// The user's ShellApp.ini and CodeOut.ini are read from the user's settings folder, wherever
// XDG puts it.
TEST_F(ReadOnlyProgram, ReadsTheSettingsFromTheUsersSettingsFolder) {
    struct Case {
        const char* name;
        Args environment;
        fs::path settings;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME",
         {"XDG_CONFIG_HOME=" + (temp_.path() / "cfg").string()},
         temp_.path() / "cfg" / "brindle"},
        {"its default", {}, home() / ".config" / "brindle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = temp_.path() / ("out " + std::string(c.name));
        writeFile(c.settings / "ShellApp.ini", viewer().string() + "\r\n");
        writeFile(c.settings / "CodeOut.ini", out.string() + "\r\n");

        ASSERT_EQ(start(c.environment), 0);

        EXPECT_NE(testing::readFile((out / "Foo.java").string()).find("fake engine"),
                  std::string::npos);
        EXPECT_EQ(testing::waitForCalls(viewer().string() + ".log", 1),
                  (std::vector<Args>{{(out / "Foo.java").string()}}));
        fs::remove_all(c.settings);
        fs::remove(viewer().string() + ".log");
    }
}

TEST_F(ReadOnlyProgram, WithoutSettingsTheOutputGoesToJavaSourceCodeInTheHomeFolder) {
    ASSERT_EQ(start({"XDG_CONFIG_HOME=" + (temp_.path() / "cfg").string()}), 0);

    const fs::path expected = home() / "JavaSourceCode" / "Foo.java";
    EXPECT_NE(testing::readFile(expected.string()).find("fake engine"), std::string::npos);
    EXPECT_EQ(testing::waitForCalls((tools() / "xdg-open.log").string(), 1),
              (std::vector<Args>{{expected.string()}}));
    // Reading makes no settings folder.
    EXPECT_FALSE(fs::exists(temp_.path() / "cfg"));
}

}  // namespace
}  // namespace brindle
