// jad installed where it cannot write: the program folder, holding jad, its service and an
// Engine.ini that names Procyon, is read-only (tests/support/read_only_folder.sh makes it so,
// also for root). Engine.ini is then the user's, in $XDG_CONFIG_HOME/brindle, and the one in
// the program folder is not read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "jad_test_support.h"

namespace {

using namespace jadtest;

TEST(JadReadOnly, EngineIniIsTheUsersWhereTheProgramFolderCannotBeWritten) {
    const char* folder = std::getenv("BRINDLE_TEST_READ_ONLY_FOLDER");
    ASSERT_NE(folder, nullptr) << "run by tests/support/read_only_folder.sh";
    const fs::path program = folder;
    ASSERT_EQ(listFolder(program), (std::set<std::string>{"jad", "jad-service.jar", "Engine.ini"}));

    const TempDir user;
    const ServiceFolder services;
    const fs::path classFile = fs::path(BRINDLE_SOURCE_DIR) / "samples" / "Hello.class";
    // The decompilers' jars from the build: the program folder holds no lib folder.
    std::string jars;
    for (const auto& jar : fs::directory_iterator(fs::path(JAD_PATH).parent_path() / "lib"))
        jars += (jars.empty() ? "" : ":") + jar.path().string();
    const auto decompile = [&](const std::string& name) {
        const fs::path out = user.path() / name;
        const JadRun run =
            runJadAt((program / "jad").string(), {"-d" + out.string(), classFile.string()},
                     {{"XDG_CONFIG_HOME", (user.path() / "config").string()},
                      {"XDG_RUNTIME_DIR", services.path().string()},
                      {"BRINDLE_JAD_CLASSPATH", jars}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return readFile(out / "Hello.java").value_or("");
    };
    const auto isProcyons = [](const std::string& source) {
        return source.find("// Decompiled by Procyon") != std::string::npos;
    };

    EXPECT_FALSE(isProcyons(decompile("default"))) << "the program folder's Engine.ini is not read";
    fs::create_directories(user.path() / "config" / "brindle");
    writeFile(user.path() / "config" / "brindle" / "Engine.ini", "procyon\r\n");
    EXPECT_TRUE(isProcyons(decompile("procyon"))) << "the user's Engine.ini names Procyon";
    EXPECT_EQ(listFolder(program), (std::set<std::string>{"jad", "jad-service.jar", "Engine.ini"}));
}

}  // namespace
