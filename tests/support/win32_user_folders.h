#pragma once
// Windows tests: the user's own folders pointed somewhere of the test's, and given back when it
// ends. %APPDATA% is an environment variable, which programs the test starts inherit; the
// documents folder is the shell's, which the prefix's registry names (under Wine it leads to
// the Linux home folder, which no test may write into).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace brindle::testing {

// An environment variable set (or, for null, removed) while the object lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        std::vector<char> old(32768);
        const DWORD length = GetEnvironmentVariableA(name, old.data(), 32768);
        if (length > 0 && length < 32768) old_ = std::string(old.data(), length);
        SetEnvironmentVariableA(name, value);
    }
    ScopedVariable(const char* name, const std::string& value)
        : ScopedVariable(name, value.c_str()) {}
    ~ScopedVariable() { SetEnvironmentVariableA(name_, old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The shell's documents folder (CSIDL_PERSONAL) is folder, which must exist, while the object
// lives.
class RedirectedDocuments {
public:
    explicit RedirectedDocuments(const std::string& folder) {
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        char old[MAX_PATH * 2] = {};
        DWORD size = sizeof old - 1;
        if (RegQueryValueExA(key_, "Personal", nullptr, &type_, reinterpret_cast<BYTE*>(old),
                             &size) == ERROR_SUCCESS) {
            old_ = old;
        }
        set(folder, REG_EXPAND_SZ);
    }
    ~RedirectedDocuments() {
        if (key_ == nullptr) return;
        if (old_) {
            set(*old_, type_);
        } else {
            RegDeleteValueA(key_, "Personal");
        }
        RegCloseKey(key_);
    }
    RedirectedDocuments(const RedirectedDocuments&) = delete;
    RedirectedDocuments& operator=(const RedirectedDocuments&) = delete;

private:
    static constexpr const char* kKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    void set(const std::string& value, DWORD type) {
        RegSetValueExA(key_, "Personal", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    }

    HKEY key_ = nullptr;
    DWORD type_ = REG_EXPAND_SZ;
    std::optional<std::string> old_;
};

}  // namespace brindle::testing
