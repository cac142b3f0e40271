// Brindle.exe on displays of 100 %, 150 % and 200 %: Wine's screen DPI (LogPixels, which a
// program reads when it starts) is set before each start, a batch fills the list with a row,
// and the list is measured from outside. Its images, its rows and its columns grow with the DPI.

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/win32_files.h"
#include "support/win32_launch.h"
#include "texts/texts.h"
#include "ui/resource.h"

namespace brindle {
namespace {

using testing::fromLinuxPath;
using testing::windowsFolder;

// The screen DPI for programs started while the object lives; the old setting is given back.
class ScreenDpi {
public:
    // Opens or creates the current user's Control Panel\Desktop key with query and set rights. If
    // that fails, key_ stays null, so nothing is written or given back, and the program starts at
    // whatever DPI is already set.
    explicit ScreenDpi(DWORD dpi) {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD old = 0;
        DWORD size = sizeof old;
        // Only a DWORD-sized value is read. If LogPixels is missing or the read fails, old_ stays
        // empty, and the destructor then deletes the value instead of writing one back.
        if (RegQueryValueExA(key_, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old),
                             &size) == ERROR_SUCCESS) {
            old_ = old;
        }
        set(dpi);
    }
    ~ScreenDpi() {
        if (key_ == nullptr) return;
        // Both branches of the conditional must be void, hence the cast. With no old value,
        // LogPixels is removed so the key looks as it did before.
        old_ ? set(*old_) : static_cast<void>(RegDeleteValueA(key_, "LogPixels"));
        RegCloseKey(key_);
    }
    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

private:
    // Stored as REG_DWORD; the result of the write is not checked.
    void set(DWORD dpi) {
        RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof dpi);
    }
    HKEY key_ = nullptr;
    std::optional<DWORD> old_;
};

// Polls up to 500 times with 20 ms pauses, about ten seconds in all. It looks for a top-level
// window of the dialog class with this caption that is also visible, and gives null on timeout.
HWND waitForVisibleWindow(const char* caption) {
    for (int i = 0; i < 500; ++i) {
        if (HWND window = FindWindowA("#32770", caption);
            window != nullptr && IsWindowVisible(window)) {
            return window;
        }
        Sleep(20);
    }
    return nullptr;
}

// An item rectangle of a list in another process: the list writes it into memory of its own.
RECT remoteItemRect(HWND list, int item, LONG part) {
    // On input LVM_GETITEMRECT takes the wanted part, LVIR_ICON or LVIR_BOUNDS, from the left
    // member, so part goes there.
    RECT rect{part, 0, 0, 0};
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    const HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    // Without access to the other process, the caller gets an all-zero rectangle.
    if (process == nullptr) return {};
    // The pointer sent with the message must be valid inside the list's process. The RECT is
    // therefore copied into memory allocated there, filled in by the list, and read back.
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE);
    if (remote != nullptr && WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr) &&
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(remote)) != 0) {
        ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    } else {
        // Any failed step gives an all-zero rectangle, so every size measured from it is 0 and the
        // expectations fail instead of the test reading garbage.
        rect = {};
    }
    if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return rect;
}

// Pixel sizes of row 0's icon and bounds, and the widths of the first two columns; all stay 0 when
// measuring failed.
struct ListMeasure {
    int iconWidth = 0, iconHeight = 0, rowHeight = 0;
    int columns[2] = {};
};

class DpiTest : public ::testing::Test {
protected:
    // The folder name carries this process's id, so runs side by side do not share a copy of
    // Brindle.exe.
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        program_ = std::string(temp) + "brindle-dpi-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(program_.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(fromLinuxPath(BRINDLE_EXE).c_str(),
                              (program_ + "\\Brindle.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(fromLinuxPath(FAKE_ENGINE).c_str(), engine().c_str(), FALSE));
        // The batch walks the default source folder.
        made_ = GetFileAttributesA(kSource) == INVALID_FILE_ATTRIBUTES;
        CreateDirectoryA("C:\\Tarnwick", nullptr);
        CreateDirectoryA(kSource, nullptr);
        ASSERT_TRUE(testing::writeFile(classFile(), "class"));
    }
    void TearDown() override {
        DeleteFileA(classFile().c_str());
        // The source folders are removed only when SetUp created them, so a folder that was
        // already there is left alone.
        if (made_) {
            RemoveDirectoryA(kSource);
            RemoveDirectoryA("C:\\Tarnwick");
        }
        DeleteFileA((engine() + ".log").c_str());
        testing::removeTree(program_);
    }

    // Starts Brindle.exe at dpi, runs a batch over one class file and measures the list.
    ListMeasure measureAt(DWORD dpi) {
        ListMeasure measure;
        // Declared before the start and alive until the return, so LogPixels is set when Brindle
        // reads it at start-up. It is given back only after the process has ended or been killed.
        const ScreenDpi screen(dpi);
        PROCESS_INFORMATION process;
        if (!testing::startProcess("\"" + program_ + "\\Brindle.exe\"", process)) {
            ADD_FAILURE() << "Brindle.exe did not start";
            return measure;
        }
        const Texts& t = gb2312Texts();
        HWND window = waitForVisibleWindow(t.mainCaption);
        EXPECT_NE(window, nullptr) << "no main window";
        if (window != nullptr) {
            testing::pressButton(window, IDC_START_BATCH);
            HWND done = waitForVisibleWindow(t.systemNotice);
            EXPECT_NE(done, nullptr) << "no completion message";
            // The completion box is dismissed as if OK was pressed; the list is measured after it.
            if (done != nullptr) SendMessageA(done, WM_COMMAND, IDOK, 0);
            HWND list = GetDlgItem(window, IDC_PRODUCED_LIST);
            // Row 0 is the one row the batch adds for the single class file.
            const RECT icon = remoteItemRect(list, 0, LVIR_ICON);
            const RECT row = remoteItemRect(list, 0, LVIR_BOUNDS);
            measure.iconWidth = icon.right - icon.left;
            measure.iconHeight = icon.bottom - icon.top;
            measure.rowHeight = row.bottom - row.top;
            for (int column = 0; column < 2; ++column) {
                measure.columns[column] = static_cast<int>(
                    SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
            }
            // Posted rather than sent, so this thread never blocks on the other process's window.
            // The wait below then allows ten seconds for the exit.
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "still running after its window was closed";
            TerminateProcess(process.hProcess, 1);
        }
        testing::exitCodeAndClose(process);
        return measure;
    }

    static constexpr const char* kSource = "C:\\Tarnwick\\Servlets";
    static std::string engine() { return windowsFolder() + "\\Jad.exe"; }
    static std::string classFile() { return std::string(kSource) + "\\BrindleDpiTest.class"; }

    std::string program_;
    bool made_ = false;
};

TEST_F(DpiTest, TheListsImagesRowsAndColumnsGrowWithTheDpi) {
    int lastRow = 0;
    for (const DWORD dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        const ListMeasure measure = measureAt(dpi);
        // Worked numbers: side is 16, 24 and 32 at 96, 144 and 192 DPI. Column 0 should be 150,
        // 225 and 300, and column 1 should be 400, 600 and 800.
        const int side = MulDiv(16, static_cast<int>(dpi), 96);
        EXPECT_EQ(measure.iconWidth, side);
        EXPECT_EQ(measure.iconHeight, side);
        EXPECT_GE(measure.rowHeight, side);
        // lastRow starts at 0, so at 96 DPI any positive height passes. At each later DPI the row
        // must be strictly taller than before.
        EXPECT_GT(measure.rowHeight, lastRow);
        lastRow = measure.rowHeight;
        EXPECT_EQ(measure.columns[0], MulDiv(150, static_cast<int>(dpi), 96));
        EXPECT_EQ(measure.columns[1], MulDiv(400, static_cast<int>(dpi), 96));
    }
}

}  // namespace
}  // namespace brindle
