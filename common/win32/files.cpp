// Files and folders on Windows. Paths are UTF-8 and reach the wide API in their "\\?\" form, so
// that paths in any script and of any length work, whatever the ANSI code page.

#include "common/files.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cwchar>

#include "common/win32/file_names.h"
#include "common/win32/unique_handle.h"
#include "common/win32/wide_text.h"

namespace brindle::common {
namespace {

using win32::errorText;
using win32::longPath;
using win32::narrow;
using win32::UniqueHandle;

// A null error means the caller wants no message; otherwise the message is the action, the path
// and the system's text for the error number.
void setError(std::string* error, std::string_view what, const std::string& path, DWORD number) {
    if (error != nullptr) *error = std::string(what) + " " + path + ": " + errorText(number);
}

// While a file is being replaced, a console's Ctrl+C, Ctrl+Break or close waits until the new
// file is in place (or the temporary file gone), then ends the program as it would have.
std::atomic<int> g_replacing{0};

// Runs on the console's handler thread; it waits until no replacement is under way, and returning
// FALSE passes the event on to the next handler, so the default ending still happens, only later.
BOOL WINAPI holdWhileReplacing(DWORD) {
    while (g_replacing.load() > 0) Sleep(10);
    return FALSE;
}

// Registers the handler and counts one replacement for its lifetime; a count rather than a flag
// lets replacements on several threads overlap, with the handler waiting until the last ends.
// Copying is deleted so that one object never decrements twice.
class InterruptsHeld {
public:
    InterruptsHeld() {
        SetConsoleCtrlHandler(holdWhileReplacing, TRUE);
        ++g_replacing;
    }
    ~InterruptsHeld() {
        --g_replacing;
        SetConsoleCtrlHandler(holdWhileReplacing, FALSE);
    }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// False for a missing path as well as for a file.
bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "D:P(A;OICI;FA;;;<user>)": full access for the user alone, inherited by what is created
// inside; empty when the user's identity cannot be read.
std::wstring privateDescriptor() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::wstring sddl;
    DWORD size = 0;
    // The first call, without a buffer, only reports the size the user's information needs; the
    // second fills the buffer.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* sid = nullptr;
        // The string form of the identity is allocated by the system and freed with LocalFree once
        // copied into the descriptor text.
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return sddl;
}

bool createFolder(const std::wstring& folder, NewFolders access) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // When the private descriptor cannot be built, the folder is still created, with the default
    // inherited security.
    if (access == NewFolders::Private) {
        const std::wstring sddl = privateDescriptor();
        if (!sddl.empty() && ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                 sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            attributes.lpSecurityDescriptor = descriptor;
    }
    const BOOL made = CreateDirectoryW(folder.c_str(), &attributes);
    // The error is saved and restored around LocalFree so that the caller's GetLastError reports
    // CreateDirectoryW's result.
    const DWORD error = GetLastError();
    if (descriptor != nullptr) LocalFree(descriptor);
    SetLastError(error);
    return made != FALSE;
}

// The path as the user knows it: without the "\\?\" prefix.
std::string shown(const std::wstring& path) {
    // "\\?\UNC\server\share\x" becomes "\\server\share\x"; "\\?\C:\x" becomes "C:\x".
    if (path.starts_with(L"\\\\?\\UNC\\")) return narrow(L"\\\\" + path.substr(8));
    if (path.starts_with(L"\\\\?\\")) return narrow(path.substr(4));
    return narrow(path);
}

}  // namespace

// A backslash is added only when folder is not empty and does not already end in either separator:
// "C:\a" and "b" give "C:\a\b", "" and "b" give "b".
std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
    return path;
}

bool makeFolders(const std::string& folder, NewFolders access, std::string* error) {
    const std::wstring wide = longPath(folder);
    if (wide.empty()) {
        setError(error, "cannot create folder", folder, ERROR_INVALID_NAME);
        return false;
    }
    if (isFolder(wide)) return true;
    // Create each missing level from the top, past "\\?\C:\" or "\\?\UNC\server\share\".
    std::size_t start = 0;
    // For "\\?\UNC\server\share\dir" the search starts past "UNC\" and skips the backslashes after
    // server and share, so the first level tried is the whole path. For "\\?\C:\a\b" it starts at
    // the backslash after "C:", and the levels tried are "\\?\C:\a", then "\\?\C:\a\b".
    if (wide.compare(4, 4, L"UNC\\") == 0) {
        start = wide.find(L'\\', 8);
        start = start == std::wstring::npos ? wide.size() : wide.find(L'\\', start + 1);
    } else {
        start = wide.find(L'\\', 4);
    }
    while (start != std::wstring::npos && start < wide.size()) {
        const std::size_t end = wide.find(L'\\', start + 1);
        const std::wstring level = wide.substr(0, end);
        if (!createFolder(level, access)) {
            const DWORD number = GetLastError();
            // An existing level is accepted only when it is a folder; a file in its place is
            // reported as ERROR_DIRECTORY rather than as already existing.
            if (number != ERROR_ALREADY_EXISTS || !isFolder(level)) {
                setError(error, "cannot create folder", shown(level),
                         number == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : number);
                return false;
            }
        }
        start = end;
    }
    // Checked again because the loop may not run at all, when no backslash follows the root.
    if (isFolder(wide)) return true;
    setError(error, "cannot create folder", folder, ERROR_PATH_NOT_FOUND);
    return false;
}

// Windows has no file modes to keep and Jad.exe no links to follow: options are not used. A
// name that Windows' own programs cannot open (isWindowsFileName) is refused.
bool replaceFile(const std::string& path, std::string_view bytes, const ReplaceOptions&,
                 std::string* error) {
    const std::wstring target = longPath(path);
    const std::size_t slash = target.find_last_of(L'\\');
    // A backslash within the first four characters leaves no folder part in which to create the
    // temporary file.
    if (target.empty() || slash == std::wstring::npos || slash < 4) {
        setError(error, "cannot write", path, ERROR_INVALID_NAME);
        return false;
    }
    const std::wstring folder = target.substr(0, slash);
    if (!win32::isWindowsFileName(narrow(target.substr(slash + 1)))) {
        setError(error, "cannot write", path, ERROR_INVALID_NAME);
        return false;
    }

    // Held until the function returns, so a console interrupt cannot end the program while the
    // temporary file exists and is neither renamed nor deleted.
    InterruptsHeld held;
    std::wstring temp;
    UniqueHandle file;
    for (unsigned attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        // A short name: the target's may already be close to the length limit.
        wchar_t name[32];
        // Ten hex digits from the process id, the tick count and the attempt. CREATE_NEW fails
        // with ERROR_FILE_EXISTS on a name that is taken, which moves on to the next attempt; any
        // other error ends at once, and 100 taken names in a row are reported as
        // ERROR_FILE_EXISTS.
        swprintf(name, 32, L"\\.brindle-%08lx%02x", GetCurrentProcessId() ^ GetTickCount(),
                 attempt);
        temp = folder + name;
        file.reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS) {
            setError(error, "cannot write", path, GetLastError());
            return false;
        }
    }
    if (!file.valid()) {
        setError(error, "cannot write", path, ERROR_FILE_EXISTS);
        return false;
    }
    DWORD number = 0;
    while (number == 0 && !bytes.empty()) {
        // At most 1 MiB per call, so the count always fits a DWORD whatever the size of bytes.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
            number = GetLastError();
        } else {
            bytes.remove_prefix(written);
        }
    }
    // Flushed before the rename so that the new bytes are on disk when the name takes the target's
    // place; the first error found is the one reported.
    if (number == 0 && !FlushFileBuffers(file.get())) number = GetLastError();
    if (!file.close() && number == 0) number = GetLastError();
    if (number == 0) {
        // A rename replaces a read-only file on Linux; the same here.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
        // The temporary file replaces the target in one rename; on any failure here or before, it
        // is deleted and the error reported.
        if (!MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            number = GetLastError();
    }
    if (number != 0) {
        DeleteFileW(temp.c_str());
        setError(error, "cannot write", path, number);
        return false;
    }
    return true;
}

// IsFolder, NotRegular and TooLarge leave systemError unset; it is filled only for a failed system
// call. bytes is cleared only once the checks pass, and a read that fails partway leaves the part
// already read in it.
ReadStatus readWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                         std::string* systemError) {
    auto fail = [systemError](ReadStatus status, DWORD number) {
        if (systemError != nullptr) *systemError = errorText(number);
        return status;
    };
    const std::wstring wide = longPath(path);
    if (wide.empty()) return fail(ReadStatus::CannotOpen, ERROR_INVALID_NAME);
    if (isFolder(wide)) return ReadStatus::IsFolder;
    // Sharing writes lets a file that another program has open for writing still be read.
    UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD number = GetLastError();
        const bool missing = number == ERROR_FILE_NOT_FOUND || number == ERROR_PATH_NOT_FOUND;
        return fail(missing ? ReadStatus::Missing : ReadStatus::CannotOpen, number);
    }
    // Consoles, pipes and other devices are refused as NotRegular.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return ReadStatus::NotRegular;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return fail(ReadStatus::CannotRead, GetLastError());
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return ReadStatus::TooLarge;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
            return fail(ReadStatus::CannotRead, GetLastError());
        if (got == 0) return ReadStatus::Ok;
        // Checked for each chunk too, since the file can grow while it is read: with maxBytes
        // 100000 and 90000 bytes at open, a file grown to 120000 gives a second chunk of 54464
        // bytes, a total of 120000, and TooLarge.
        if (bytes.size() + got > maxBytes) return ReadStatus::TooLarge;
        bytes.append(buffer, got);
    }
}

}  // namespace brindle::common
