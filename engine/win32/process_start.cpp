/*
 * Starts a program hidden, with a given environment, working folder and three standard handles,
 * letting the child inherit only those handles. startHidden fills STARTUPINFOEXW and uses a NUL
 * handle for any standard handle not given. It then builds an InheritOnly list over the chosen
 * handles, the command line from quoteArgument and the sorted wide environment block from
 * environmentBlock, and calls CreateProcessW. The InheritOnly object must stay alive until
 * CreateProcessW returns, since the startup record points into its list.
 */
#include "engine/win32/process_start.h"

#include <algorithm>
#include <memory>

#include "common/win32/child_handles.h"
#include "common/win32/wide_text.h"
#include "engine/win32/quote_argument.h"

namespace brindle::engine::win32 {

using common::win32::fullPath;
using common::win32::openNulForChild;
using common::win32::UniqueHandle;
using common::win32::widen;
namespace {

// Widens each "NAME=value" entry, sorts the entries and joins them, each ending in a NUL, with one
// more NUL after the last; for {"b=1", "A=2"} the block is A=2\0b=1\0\0.
std::wstring environmentBlock(const std::vector<std::string>& env) {
    std::vector<std::wstring> entries;
    for (const std::string& entry : env) entries.push_back(widen(entry));
    // Windows keeps an environment block sorted by name, without regard to case.
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const std::wstring& entry : entries) block += entry + L'\0';
    block += L'\0';
    return block;
}

// The list of the only handles a child may inherit.
class InheritOnly {
public:
    explicit InheritOnly(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        // The same handle twice is refused.
        std::sort(handles_.begin(), handles_.end());
        handles_.erase(std::unique(handles_.begin(), handles_.end()), handles_.end());
        SIZE_T size = 0;
        // The first call, with no list, only reports the size the list needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_ = std::make_unique<char[]>(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        // If the list cannot be set up, list_ stays null and startHidden starts the process
        // without a handle list.
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        // The attribute points at handles_, so the vector is kept as a member for as long as the
        // list lives; three standard handles that all fall back to NUL come down to one entry
        // here.
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            list_ = list;
        } else {
            DeleteProcThreadAttributeList(list);
        }
    }
    ~InheritOnly() {
        if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::unique_ptr<char[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

bool startHidden(const HiddenStart& start, PROCESS_INFORMATION& process) {
    const UniqueHandle null = openNulForChild();
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = start.input != nullptr ? start.input : null.get();
    startup.StartupInfo.hStdOutput = start.output != nullptr ? start.output : null.get();
    startup.StartupInfo.hStdError = start.error != nullptr ? start.error : null.get();
    InheritOnly only({startup.StartupInfo.hStdInput, startup.StartupInfo.hStdOutput,
                      startup.StartupInfo.hStdError});
    startup.lpAttributeList = only.list();
    // The block from environmentBlock is wide, hence CREATE_UNICODE_ENVIRONMENT.
    DWORD flags = start.flags | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
    // Without a list, the extended flag is left off and only StartupInfo is read.
    if (startup.lpAttributeList != nullptr) flags |= EXTENDED_STARTUPINFO_PRESENT;

    const std::wstring program = fullPath(start.program);
    // The command line begins with the program as given, quoted, as the child's first argument,
    // while its full path is passed separately, so no search for the program takes place.
    std::wstring line = quoteArgument(widen(start.program));
    for (const std::string& arg : start.args) line += L" " + quoteArgument(widen(arg));
    std::wstring env = environmentBlock(start.env);
    const std::wstring folder =
        start.workingFolder.empty() ? std::wstring() : fullPath(start.workingFolder);
    // Cleared so that the caller finds zero handles and ids when the start fails.
    process = PROCESS_INFORMATION{};
    // Inheriting must be on for the handle list to apply; line.data() is passed because
    // CreateProcessW may write into the command-line buffer; an empty folder passes null, so the
    // child gets the current one.
    return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, env.data(),
                          folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo,
                          &process) != FALSE;
}

}  // namespace brindle::engine::win32
