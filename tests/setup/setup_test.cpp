// BrindleSetup.exe under Wine, in a Wine prefix made for this program alone (in_fresh_prefix.sh):
// silent installs, what they leave (files, registry, Start-menu entry), a class file opened
// through the association with the real Jad.exe on the real Java (the Linux one, through
// tests/fakes/java_bridge as java.exe), an upgrade from an older setup, and the uninstaller.
// Paths are ANSI bytes of code page 936: the prefix runs with a Chinese locale.

#include <windows.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/win32_files.h"

namespace brindle {
namespace {

using testing::fromLinuxPath;
using testing::readFile;
using testing::removeTree;
using testing::windowsFolder;
using testing::writeFile;

const std::string kChinese = "\xb3\xcc\xd0\xf2";  // 程序
// The program's entry in the machine's uninstall list. forgetInstalls() takes InstallLocation from
// it, and uninstall() counts its removal as the end of the uninstall.
const std::string kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brindle";
// The default value of this key below HKEY_CLASSES_ROOT is the command the shell runs to open a
// class file. The tests compare it with the program folder and overwrite it to stand for another
// copy's registration.
const std::string kAssociation = "CoolBrindle\\Shell\\Open\\Command";

// Returns the current path of a shell folder, or an empty string when SHGetFolderPathA does not
// return S_OK. A path built on that empty string then starts with a bare backslash.
std::string shellFolder(int id) {
    char path[MAX_PATH] = {};
    return SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : "";
}

// Jad.exe goes into the Windows folder, not the program folder. expectInstalledIn checks both
// sides of that.
std::string engine() {
    return windowsFolder() + "\\Jad.exe";
}
// The Start-menu entry in the all-users Programs folder.
std::string shortcut() {
    return shellFolder(CSIDL_COMMON_PROGRAMS) + "\\Brindle.lnk";
}
std::string defaultFolder() {
    return shellFolder(CSIDL_PROGRAM_FILES) + "\\Brindle";
}

// Any attributes count, so a folder counts as existing as well as a file.
bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs commandLine and waits up to five minutes; its exit code, 0xFFFFFFFF when it could not be
// started or did not end.
DWORD run(const std::string& commandLine) {
    // CreateProcessA may write into the command-line buffer, so it gets a writable copy.
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With no application name, the first token of the line names the program. Callers therefore
    // quote paths that hold blanks.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFF;
    // 300000 ms is the five minutes. On a timeout, code keeps 0xFFFFFFFF and the child is left
    // running; only the handles are closed.
    if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// A string value (REG_SZ or REG_EXPAND_SZ, unexpanded) of the 64-bit registry.
std::optional<std::string> readString(HKEY root, const std::string& key, const char* name) {
    // A value longer than 2048 bytes makes RegGetValueA fail, which gives nullopt here like a
    // missing value.
    char buffer[2048];
    DWORD size = sizeof buffer;
    // RRF_NOEXPAND keeps "%1" and any %VAR% as stored. RRF_SUBKEY_WOW6464KEY reads the 64-bit view
    // whatever this test program's bitness.
    if (RegGetValueA(root, key.c_str(), name,
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND | RRF_SUBKEY_WOW6464KEY,
                     nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // RegGetValueA ends string data with a zero, so the text runs up to the first one.
    return std::string(buffer);
}
// Only a REG_DWORD is accepted; a value of any other type gives nullopt.
std::optional<DWORD> readNumber(HKEY root, const std::string& key, const char* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(root, key.c_str(), name, RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}
// The key is opened for reading in the 64-bit view, so a key that exists but cannot be read counts
// as missing.
bool keyExists(HKEY root, const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}
// Creates the key if needed and sets its default value as REG_EXPAND_SZ, with size + 1 so the
// terminating zero is stored. A failed create ends only this function, through ASSERT_EQ.
void writeString(HKEY root, const std::string& key, const std::string& value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                              nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(opened, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(opened);
}

// The program a shortcut starts, as the shell reads it.
std::string shortcutTarget(const std::string& link) {
    std::string target;
    // Each call does its own COM setup, balanced by the CoUninitialize below.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkA* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(
                shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t wide[MAX_PATH] = {};
            // IPersistFile::Load takes a wide path, so the code page 936 link path is converted
            // through the ANSI code page.
            MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
            char path[MAX_PATH] = {};
            // SLGP_RAWPATH asks for the stored path without expanding environment strings. If Load
            // or GetPath fails, target stays empty.
            if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
                target = path;
            file->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return target;
}

// The application manifest a program carries (resource 1 of type RT_MANIFEST).
std::string manifestOf(const std::string& program) {
    // The program is loaded only as data for its resources, so none of its code runs.
    const HMODULE module = LoadLibraryExA(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return {};
    std::string text;
    // If the resource is missing or cannot be loaded, the text stays empty, and so does every
    // find() on it.
    if (const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        if (const HGLOBAL loaded = LoadResource(module, found))
            text.assign(static_cast<const char*>(LockResource(loaded)),
                        SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

// One file of the install layout the setup was made from.
struct LaidOut {
    std::string place;   // below the program folder, with backslashes
    std::string source;  // the staged file
};

// Walks folder depth-first. Each file becomes a place (its path below the starting folder, built
// from prefix) and a source (its full path). Folders are recursed into but never recorded, and "."
// and ".." are skipped so the walk cannot loop on itself.
void walk(const std::string& folder, const std::string& prefix, std::vector<LaidOut>& files) {
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            walk(folder + "\\" + name, prefix + name + "\\", files);
        } else {
            files.push_back({prefix + name, folder + "\\" + name});
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

// What `cmake --install` laid out: the engine, and everything else, which goes into the
// program folder at the same place.
struct Layout {
    LaidOut engine;
    std::vector<LaidOut> program;
    unsigned long long bytes = 0;
};

// Every staged file adds its size to bytes, the engine's included. A file whose last name
// component equals ENGINE_NAME, ignoring case, becomes the engine wherever it sits; the last such
// file found wins. For example, "engine\\licenses\\a.txt" has the name "a.txt" and goes to the
// program list.
Layout layout() {
    std::vector<LaidOut> files;
    walk(fromLinuxPath(SETUP_STAGE), "", files);
    Layout laidOut;
    for (const LaidOut& file : files) {
        laidOut.bytes += readFile(file.source).size();
        const std::size_t slash = file.place.rfind('\\');
        const std::string name =
            slash == std::string::npos ? file.place : file.place.substr(slash + 1);
        if (lstrcmpiA(name.c_str(), ENGINE_NAME) == 0) {
            laidOut.engine = file;
        } else {
            laidOut.program.push_back(file);
        }
    }
    return laidOut;
}

// The names in folder (files and folders), sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<LaidOut> files;
    walk(folder, "", files);
    std::vector<std::string> names;
    for (const LaidOut& file : files) names.push_back(file.place);
    std::sort(names.begin(), names.end());
    return names;
}

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        // The locale is checked first because every path here holds code page 936 bytes.
        ASSERT_EQ(GetACP(), 936u) << "run under a Chinese locale (LC_ALL=zh_CN.UTF-8)";
        // Leftovers of an earlier run go before this test starts. The root's name is fixed, so it
        // is removed and made again, or CreateDirectoryA would fail on a stale copy.
        forgetInstalls();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        root_ = std::string(temp) + "setup " + kChinese;
        removeTree(root_);
        ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
        // The layout is read again for each test. A stage without an engine, or with nothing
        // besides it, stops the test here.
        layout_ = layout();
        ASSERT_FALSE(layout_.engine.source.empty())
            << "no " << ENGINE_NAME << " in " << SETUP_STAGE;
        ASSERT_FALSE(layout_.program.empty());
    }
    void TearDown() override {
        forgetInstalls();
        removeTree(root_);
    }

    // Whatever an install left, so that each test starts from a machine without Brindle.
    void forgetInstalls() {
        // A registered earlier install is uninstalled silently from its own folder; _?= makes the
        // uninstaller run in place, so run() waits for it.
        if (const auto folder = readString(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"))
            run("\"" + *folder + "\\Uninstall.exe\" /S _?=" + *folder);
        // Both possible program folders are removed, and the engine, shortcut, association and
        // uninstall key are deleted directly. Anything an uninstaller left, or a missing
        // uninstaller, is covered this way.
        for (const std::string& folder : {kFolder, defaultFolder()}) removeTree(folder);
        DeleteFileA(engine().c_str());
        DeleteFileA(shortcut().c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "CoolBrindle");
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ".Class");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey.c_str());
    }

    static DWORD install(const std::string& setup, const std::string& folder) {
        // /S makes the setup silent. /D= comes last and unquoted even when the folder holds
        // blanks. With an empty folder, /D= is left out and the setup picks its own folder.
        return run("\"" + fromLinuxPath(setup) + "\" /S" + (folder.empty() ? "" : " /D=" + folder));
    }

    // Uninstalls as Programs and Features does without asking: the quiet uninstall command. The
    // uninstaller goes on from a copy of itself, so its end is its last step: the uninstall key
    // gone.
    static void uninstall() {
        // The command is run exactly as stored, as Programs and Features would run it.
        const auto command = readString(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString");
        ASSERT_TRUE(command.has_value());
        ASSERT_EQ(run(*command), 0u) << *command;
        // 600 tries at 100 ms give the uninstaller's copy up to a minute to remove the key.
        for (int i = 0; i < 600 && keyExists(HKEY_LOCAL_MACHINE, kUninstallKey); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the uninstaller did not end";
    }

    void expectInstalledIn(const std::string& folder) {
        // Each program file must match its staged source byte for byte.
        for (const LaidOut& file : layout_.program)
            EXPECT_EQ(readFile(folder + "\\" + file.place), readFile(file.source)) << file.place;
        EXPECT_FALSE(exists(folder + "\\" + layout_.engine.place))
            << "the engine belongs in " << windowsFolder();
        EXPECT_EQ(readFile(engine()), readFile(layout_.engine.source));
        // The command is read unexpanded: Brindle.exe in quotes, then "%1" in quotes.
        EXPECT_EQ(readString(HKEY_CLASSES_ROOT, kAssociation, ""),
                  "\"" + folder + "\\Brindle.exe\" \"%1\"");
        EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".Class", ""), "CoolBrindle");
        EXPECT_EQ(shortcutTarget(shortcut()), folder + "\\Brindle.exe");
    }

    void expectGone(const std::string& folder) {
        for (const LaidOut& file : layout_.program)
            EXPECT_FALSE(exists(folder + "\\" + file.place)) << file.place;
        EXPECT_FALSE(exists(folder + "\\Uninstall.exe"));
        EXPECT_FALSE(exists(shortcut()));
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    }

    // Files a user makes in the program folder. Upgrade and uninstall tests expect them to
    // survive. The viewer named here is never run.
    void addSettings(const std::string& folder) {
        ASSERT_TRUE(writeFile(folder + "\\ShellApp.ini", kViewer + "\r\n"));
        ASSERT_TRUE(writeFile(folder + "\\CodeOut.ini", root_ + "\\out\r\n"));
        ASSERT_TRUE(CreateDirectoryA((folder + "\\JavaSourceCode").c_str(), nullptr));
        ASSERT_TRUE(writeFile(folder + "\\JavaSourceCode\\Hello.java", "class Hello {}\n"));
    }

    // A folder with a blank and Chinese bytes, unlike the default folder.
    const std::string kFolder = "C:\\Program Files\\Brindle " + kChinese;
    const std::string kViewer = "C:\\viewer " + kChinese + ".exe";
    std::string root_;
    Layout layout_;
};

TEST_F(Setup, SilentInstallLaysOutTheProgramAndRegistersItAndItsUninstaller) {
    ASSERT_EQ(install(SETUP_EXE, kFolder), 0u);
    expectInstalledIn(kFolder);

    const auto value = [](const char* name) {
        return readString(HKEY_LOCAL_MACHINE, kUninstallKey, name);
    };
    EXPECT_EQ(value("DisplayName"), "Brindle");
    EXPECT_EQ(value("DisplayVersion"), BRINDLE_VERSION);
    EXPECT_NE(value("Publisher").value_or(""), "");
    EXPECT_EQ(value("DisplayIcon"), kFolder + "\\Brindle.exe,0");
    EXPECT_EQ(value("InstallLocation"), kFolder);
    EXPECT_EQ(value("UninstallString"), "\"" + kFolder + "\\Uninstall.exe\"");
    EXPECT_EQ(value("QuietUninstallString"), "\"" + kFolder + "\\Uninstall.exe\" /S");
    // In KiB: the laid-out files and the uninstaller.
    const auto size = readNumber(HKEY_LOCAL_MACHINE, kUninstallKey, "EstimatedSize");
    ASSERT_TRUE(size.has_value());
    // EstimatedSize is in KiB. With 3,000,000 laid-out bytes, the checks allow 2930 to 3441 KiB:
    // at least the files, and at most 512 KiB more for the uninstaller.
    EXPECT_GE(*size * 1024ull, layout_.bytes);
    EXPECT_LE(*size * 1024ull, layout_.bytes + 512 * 1024);

    // Both write to the Windows folder and the machine's registry: they ask for an
    // administrator.
    for (const std::string& program : {fromLinuxPath(SETUP_EXE), kFolder + "\\Uninstall.exe"})
        EXPECT_NE(manifestOf(program).find("level=\"requireAdministrator\""), std::string::npos)
            << program;
}

TEST_F(Setup, WithoutAFolderItInstallsIntoProgramFilesAndAClassFileOpensInBrindle) {
    ASSERT_EQ(install(SETUP_EXE, ""), 0u);
    const std::string folder = defaultFolder();
    // Pinning the exact default folder makes the command and shortcut checks below compare against
    // a known path.
    ASSERT_EQ(folder, "C:\\Program Files\\Brindle");
    expectInstalledIn(folder);

    // Settings as the user leaves them: the viewer a recording fake, the output folder below
    // the test's own. Java for Jad.exe through JAVA_HOME; a cold run, so that no service
    // outlives the test.
    const std::string viewer = root_ + "\\viewer.exe";
    ASSERT_TRUE(CopyFileA(fromLinuxPath(FAKE_VIEWER).c_str(), viewer.c_str(), FALSE));
    ASSERT_TRUE(writeFile(folder + "\\ShellApp.ini", viewer + "\r\n"));
    const std::string out = root_ + "\\out " + kChinese;
    ASSERT_TRUE(writeFile(folder + "\\CodeOut.ini", out + "\r\n"));
    const std::string jdk = root_ + "\\jdk";
    ASSERT_TRUE(CreateDirectoryA(jdk.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((jdk + "\\bin").c_str(), nullptr));
    ASSERT_TRUE(
        CopyFileA(fromLinuxPath(JAVA_BRIDGE).c_str(), (jdk + "\\bin\\java.exe").c_str(), FALSE));
    ASSERT_TRUE(writeFile(jdk + "\\release", "JAVA_VERSION=\"17\"\n"));
    ASSERT_TRUE(CreateDirectoryA((root_ + "\\appdata").c_str(), nullptr));
    // These variables are set in this process and reach Brindle through ShellExecuteExA, which
    // starts it with this process's environment.
    SetEnvironmentVariableA("JAVA_HOME", jdk.c_str());
    SetEnvironmentVariableA("LOCALAPPDATA", (root_ + "\\appdata").c_str());
    SetEnvironmentVariableA("BRINDLE_JAD_COLD", "1");
    const std::string classes = root_ + "\\classes " + kChinese;
    ASSERT_TRUE(CreateDirectoryA(classes.c_str(), nullptr));
    const std::string classFile = classes + "\\Hello.class";
    ASSERT_TRUE(CopyFileA(fromLinuxPath(HELLO_CLASS).c_str(), classFile.c_str(), FALSE));

    // What a double-click does: the shell's open verb for the file.
    SHELLEXECUTEINFOA open{};
    open.cbSize = sizeof open;
    // NOCLOSEPROCESS hands back the process handle to wait on. NOASYNC makes the call complete
    // before it returns. FLAG_NO_UI keeps an error dialog from hanging the run.
    open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.lpVerb = "open";
    open.lpFile = classFile.c_str();
    open.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExA(&open)) << GetLastError();
    ASSERT_NE(open.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(open.hProcess, 300000), WAIT_OBJECT_0);
    // If the wait timed out, the exit code is STILL_ACTIVE rather than 0, so the check below fails
    // either way.
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(open.hProcess, &code);
    CloseHandle(open.hProcess);
    EXPECT_EQ(code, 0u);

    const std::string source = readFile(out + "\\Hello.java");
    EXPECT_NE(source.find("public class Hello"), std::string::npos) << source;
    const auto calls = testing::waitForCalls(viewer + ".log", 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0][0].find(out + "\\Hello.java"), std::string::npos) << calls[0][0];
}

TEST_F(Setup, AnUpgradeKeepsTheSettingsAndRemovesWhatOnlyTheOlderInstallHad) {
    ASSERT_EQ(install(OLDER_SETUP_EXE, kFolder), 0u);
    ASSERT_EQ(readString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion"), OLDER_VERSION);
    // OLDER_ONLY names a file only the older setup installs. Its removal after the upgrade is
    // checked below.
    ASSERT_TRUE(exists(kFolder + "\\" + OLDER_ONLY));
    addSettings(kFolder);
    const std::string shellApp = readFile(kFolder + "\\ShellApp.ini");
    const std::string codeOut = readFile(kFolder + "\\CodeOut.ini");
    // The older program.
    ASSERT_TRUE(writeFile(kFolder + "\\Brindle.exe", "older"));

    // No folder given: the earlier install's is used.
    ASSERT_EQ(install(SETUP_EXE, ""), 0u);
    expectInstalledIn(kFolder);
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion"), BRINDLE_VERSION);
    EXPECT_EQ(readFile(kFolder + "\\ShellApp.ini"), shellApp);
    EXPECT_EQ(readFile(kFolder + "\\CodeOut.ini"), codeOut);
    EXPECT_EQ(readFile(kFolder + "\\JavaSourceCode\\Hello.java"), "class Hello {}\n");
    const std::string olderOnly = OLDER_ONLY;
    EXPECT_FALSE(exists(kFolder + "\\" + olderOnly));
    // OLDER_ONLY holds a backslash. Its first folder must be gone as well: for a place like
    // "a\\b.dll", that is folder "a".
    EXPECT_FALSE(exists(kFolder + "\\" + olderOnly.substr(0, olderOnly.find('\\'))));
    // Taking the earlier install's folder means nothing lands in the default folder.
    EXPECT_FALSE(exists(defaultFolder()));
    EXPECT_TRUE(exists(kFolder + "\\Uninstall.exe"));
}

TEST_F(Setup, UninstallRemovesWhatTheSetupPutThereAndKeepsTheUsersFiles) {
    struct Case {
        const char* what;
        bool userFiles;
    };
    // Two rounds in one test. forgetInstalls() at the end of each round gives the second a clean
    // machine.
    for (const Case& c : {Case{"nothing of the user's", false}, Case{"the user's files", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(install(SETUP_EXE, kFolder), 0u);
        std::vector<std::string> kept;
        if (c.userFiles) {
            addSettings(kFolder);
            // A file the user put in a folder of the install.
            ASSERT_TRUE(writeFile(kFolder + "\\engine\\notes.txt", "mine"));
            kept = {"CodeOut.ini", "JavaSourceCode\\Hello.java", "ShellApp.ini",
                    "engine\\notes.txt"};
        }
        uninstall();
        expectGone(kFolder);
        EXPECT_FALSE(exists(engine()));
        EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, "CoolBrindle"));
        // .Class may be removed or changed, as long as it no longer points at CoolBrindle.
        EXPECT_NE(readString(HKEY_CLASSES_ROOT, ".Class", ""), "CoolBrindle");
        if (c.userFiles) {
            // Only the user's files remain. namesIn lists files only, so folders left around them
            // do not show up here.
            EXPECT_EQ(namesIn(kFolder), kept);
            // The installed licenses folder goes, even though its parent folder stays for the
            // user's file.
            EXPECT_FALSE(exists(kFolder + "\\engine\\licenses"));
        } else {
            EXPECT_FALSE(exists(kFolder));
        }
        forgetInstalls();
    }
}

TEST_F(Setup, UninstallLeavesAnAssociationAndAnEngineThatAreNoLongerItsOwn) {
    ASSERT_EQ(install(SETUP_EXE, kFolder), 0u);
    // Another copy of Brindle registered itself, and the user put another Jad.exe in place.
    const std::string other = "\"C:\\Tools\\Brindle.exe\" \"%1\"";
    // Another copy's command replaces the one this install wrote. The uninstaller must leave it,
    // and with it .Class.
    writeString(HKEY_CLASSES_ROOT, kAssociation, other);
    ASSERT_TRUE(writeFile(engine(), "the user's own engine"));

    uninstall();
    expectGone(kFolder);
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, kAssociation, ""), other);
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".Class", ""), "CoolBrindle");
    EXPECT_EQ(readFile(engine()), "the user's own engine");
}

TEST_F(Setup, AJadExeFoundInTheWindowsFolderComesBackOnUninstall) {
    // A Jad.exe already in the Windows folder. The setup replaces it, as expectInstalledIn checks,
    // and the uninstall must put it back.
    ASSERT_TRUE(writeFile(engine(), "another Jad.exe"));
    ASSERT_EQ(install(SETUP_EXE, kFolder), 0u);
    expectInstalledIn(kFolder);

    uninstall();
    expectGone(kFolder);
    EXPECT_EQ(readFile(engine()), "another Jad.exe");
    EXPECT_FALSE(exists(kFolder));
}

}  // namespace
}  // namespace brindle
