// brindle_xdg_files SHARE PROGRAM ICON CLASS_FILE_ICON: writes the desktop entry and the MIME
// package that the Debian package installs below SHARE (its usr/share), with the texts typebind
// writes for a user: the entry starts PROGRAM and shows the icon-theme icon ICON, and class
// files show CLASS_FILE_ICON. Ends with status 1 and one line on stderr when a file cannot be
// written.

#include <cstdio>
#include <string>

#include "common/files.h"
#include "registrar/xdg/association.h"

namespace {

namespace common = brindle::common;
namespace xdg = brindle::xdg;

bool writeInto(const std::string& folder, std::string_view name, const std::string& bytes) {
    std::string error;
    if (common::makeFolders(folder, common::NewFolders::Shared, &error) &&
        common::replaceFile(folder + "/" + std::string(name), bytes, common::ReplaceOptions{},
                            &error))
        return true;
    std::fprintf(stderr, "brindle_xdg_files: %s/%s: %s\n", folder.c_str(),
                 std::string(name).c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: brindle_xdg_files SHARE PROGRAM ICON CLASS_FILE_ICON\n");
        return 2;
    }
    const std::string share = argv[1];
    const bool written =
        writeInto(share + "/applications", xdg::kDesktopFileName,
                  xdg::menuDesktopEntry(argv[2], argv[3])) &&
        writeInto(share + "/mime/packages", xdg::kMimePackageName, xdg::mimePackage(argv[4]));
    return written ? 0 : 1;
}
