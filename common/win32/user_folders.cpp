#include "common/user_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <string_view>

#include "common/files.h"
#include "common/win32/wide_text.h"

namespace brindle::common {
namespace {

using win32::longPath;
using win32::narrow;

// The variable's value when it is an absolute path ("C:\...", "\\server\..."), less its trailing
// backslashes; else empty. Read through the wide API: Wine's ANSI one cuts a value with Chinese
// characters short.
std::wstring absoluteFolderFrom(const wchar_t* variable) {
    std::wstring value(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(variable, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return {};
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length);
    }
    const bool drive = value.size() >= 3 && value[1] == L':' && value[2] == L'\\';
    const bool share = value.compare(0, 2, L"\\\\") == 0;
    if (!drive && !share) return {};
    while (value.size() > 3 && value.back() == L'\\') value.pop_back();
    return value;
}

}  // namespace

bool canCreateFileIn(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe =
            joinPath(folder, "Brindle-write-check-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(counter++) + ".tmp");
        // Deleted when closed, and by the system should the program end before that.
        const HANDLE file = CreateFileW(
            longPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

std::string userSettingsFolder() {
    std::wstring appData = absoluteFolderFrom(L"APPDATA");
    if (appData.empty()) {
        wchar_t path[MAX_PATH + 1] = {};
        // A redirected folder on a share that is away for the moment is still the user's folder.
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr,
                                       SHGFP_TYPE_CURRENT, path)))
            appData = path;
    }
    if (appData.empty()) return {};
    return joinPath(narrow(appData), "Brindle");
}

}  // namespace brindle::common
