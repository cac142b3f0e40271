// The Windows layer's answers for the settings' place: %APPDATA%\Brindle (or the shell's
// application data folder), the shell's documents folder, and whether a folder takes a new
// file (leaving none behind).

#include <windows.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "os/host_platform.h"
#include "support/win32_files.h"
#include "support/win32_user_folders.h"

namespace brindle {
namespace {

using testing::ScopedVariable;

// Returns the shell's current path for a CSIDL folder; if the call fails, the zeroed buffer yields
// an empty string, which the settings test asserts against before using it.
std::string shellFolder(int folder) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Creates a folder in the temp directory named from the prefix plus this process's id, so parallel
// runs don't share it; a failed create (for example, one that already exists) is ignored.
std::string temporaryFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = temp + name + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Treats anything other than "." and ".." as content; a failed search, such as for a missing
// folder, counts as empty.
bool isEmpty(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    bool empty = true;
    if (search == INVALID_HANDLE_VALUE) return empty;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") empty = false;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return empty;
}

TEST(Win32UserFolders, AppDataNamesTheSettingsFolderWhereItIsAbsolute) {
    const std::string roaming = shellFolder(CSIDL_APPDATA);
    ASSERT_FALSE(roaming.empty());
    struct Case {
        const char* appData;  // null: not set
        std::string settings;
    };
    const Case cases[] = {
        {"D:\\Profiles\\\xb3\xcc\xd0\xf2", "D:\\Profiles\\\xb3\xcc\xd0\xf2\\Brindle"},  // 程序
        {"D:\\Profiles\\u\\\\", "D:\\Profiles\\u\\Brindle"},
        {"\\\\server\\profiles\\u", "\\\\server\\profiles\\u\\Brindle"},
        // Not an absolute path, or not set: the shell's folder.
        {"Profiles\\u", roaming + "\\Brindle"},
        {nullptr, roaming + "\\Brindle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appData ? c.appData : "(unset)");
        // APPDATA is set to this case's value, or left unset when it is null, for this pass of the
        // loop.
        const ScopedVariable appData("APPDATA", c.appData);
        EXPECT_EQ(hostPlatform().userSettingsFolder(), c.settings);
    }
}

TEST(Win32UserFolders, TheDocumentsFolderIsTheShells) {
    const std::string documents = temporaryFolder("brindle-documents-");
    {
        // While redirected is in scope, the reported documents folder must be the temporary one;
        // once the block closes, the next check expects the shell's folder again.
        const testing::RedirectedDocuments redirected(documents);
        EXPECT_EQ(hostPlatform().userDocumentsFolder(), documents);
    }
    EXPECT_EQ(hostPlatform().userDocumentsFolder(), shellFolder(CSIDL_PERSONAL));
    RemoveDirectoryA(documents.c_str());
}

TEST(Win32UserFolders, AFolderTakesAFileWhereOneCanBeMadeAndKeepsNone) {
    const std::string folder = temporaryFolder("brindle-takes-");
    // Asked twice and then checked for emptiness, so the probe must leave no file that would block
    // a repeat or remain in the folder.
    EXPECT_TRUE(hostPlatform().canCreateFileIn(folder + "\\"));
    EXPECT_TRUE(hostPlatform().canCreateFileIn(folder + "\\"));
    EXPECT_TRUE(isEmpty(folder));
    // A subfolder that doesn't exist must give false without being created, so the folder stays
    // empty.
    EXPECT_FALSE(hostPlatform().canCreateFileIn(folder + "\\missing\\"));
    EXPECT_TRUE(isEmpty(folder));
    testing::removeTree(folder);
}

}  // namespace
}  // namespace brindle
