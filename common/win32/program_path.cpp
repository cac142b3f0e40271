// Where the running program is, on Windows (UTF-8, as common's other paths there).

#include "common/program_path.h"

#include <windows.h>

#include <vector>

#include "common/win32/wide_text.h"

namespace brindle::common {

// Starts at MAX_PATH (260) wide characters and doubles when the name is cut: 260, 520 and so on up
// to 33280. A path that still fills that buffer gives empty, and so does a failed call.
std::string programPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // When the name is cut, GetModuleFileNameW returns the full buffer size, so only a shorter
        // length means the name is whole.
        if (length < buffer.size()) return win32::narrow(std::wstring_view(buffer.data(), length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string programFolder() {
    const std::string path = programPath();
    const std::size_t slash = path.find_last_of("\\/");
    // The separator is kept, so "C:\Tools\x.exe" gives "C:\Tools\". A path with no separator, or
    // an empty one, gives empty.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace brindle::common
