/*
 * Checks the one-line settings files: parsing their raw bytes, writing and reading them back in a
 * temporary folder, and how missing or empty files are read. parseSettingsLine takes the first
 * line, strips its line end, keeps at most 279 characters and marks a line that had to be cut. The
 * writers store a value followed by CRLF. readViewerCommand appends a blank, and readOutputFolder
 * also rejects any value the window would refuse.
 */
#include "core/settings_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/path_styles.h"
#include "support/temp_folder.h"

namespace brindle {
namespace {

using testing::kLinux;
using testing::kWindows;
using testing::TempFolder;

// A nullopt line means the bytes hold no line at all.
struct LineCase {
    std::string bytes;
    std::optional<SettingsLine> line;
};

// A line ends at the first LF, together with any CR just before it, or at a NUL. A lone CR stays
// in the value. Cases of 277 to 279 characters mark the limit: anything past 279 characters, even
// just a CR, is cut to 279 and flagged.
TEST(SettingsLine, RemovesOnlyARealLineEndAndTellsACutLine) {
    const std::string long279(279, 'x');
    const LineCase cases[] = {
        {"C:\\Tools\\Editor.exe\r\n", SettingsLine{"C:\\Tools\\Editor.exe"}},
        {"D:\\src\\out\r\n", SettingsLine{"D:\\src\\out"}},
        {"\r\n", SettingsLine{""}},
        {"\n", SettingsLine{""}},
        {"D:\\out\n", SettingsLine{"D:\\out"}},  // a lone LF is a line end too
        {"D:\\out", SettingsLine{"D:\\out"}},    // no line end: every character stays
        {"x", SettingsLine{"x"}},
        {"D:\\out\r", SettingsLine{"D:\\out\r"}},  // a CR alone is no line end
        {"first\r\nsecond\r\n", SettingsLine{"first"}},
        {"", std::nullopt},  // no line at all: the setting keeps its value
        {std::string("ab\0cd\r\n", 7), SettingsLine{"ab"}},
        {std::string(277, 'x') + "\r\n", SettingsLine{std::string(277, 'x')}},
        {std::string(278, 'x') + "\r\n", SettingsLine{std::string(278, 'x')}},
        {long279 + "\r\n", SettingsLine{long279}},
        {long279 + "\n", SettingsLine{long279}},
        {long279, SettingsLine{long279}},
        // Longer than the limit: cut at the limit, and known to be cut.
        {long279 + "yyyy\r\n", SettingsLine{long279, true}},
        {long279 + "y", SettingsLine{long279, true}},
        {long279 + "\r", SettingsLine{long279, true}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(parseSettingsLine(c.bytes), c.line) << '"' << c.bytes << '"';
    }
}

// Every value, from the empty string to 279 characters, reads back exactly, and the viewer command
// returns with a blank appended. Each round writes the same two files, so the byte check after the
// loop sees the last value.
TEST(SettingsFiles, WhatIsWrittenReadsBackExactly) {
    const TempFolder folder;
    for (const std::string& value : {std::string(), std::string("C"), std::string("D:\\src\\out"),
                                     std::string("/home/u/my out/源码"), std::string(279, 'p')}) {
        ASSERT_TRUE(writeOutputFolder(folder.text(), value));
        EXPECT_EQ(readSettingsFile(folder.text(), kOutputSettingsFile), SettingsLine{value});
        ASSERT_TRUE(writeViewerCommand(folder.text(), value));
        EXPECT_EQ(readViewerCommand(folder.text()), value + " ");
    }

    // Reading the file as raw bytes shows CRLF was really written, not just accepted by the
    // parser.
    std::ifstream written(folder.path() / kOutputSettingsFile, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), {}};
    EXPECT_EQ(bytes, std::string(279, 'p') + "\r\n");
}

// CodeOut.ini is held to the window's rules: what the window would refuse leaves the default.
TEST(SettingsFiles, AnOutputFolderTheWindowWouldRefuseIsNotTaken) {
    const TempFolder folder;
    struct Case {
        const PathStyle* style;
        std::string bytes;
        std::optional<std::string> folder;
    };
    // long278 is 279 characters with its slash, so it is accepted. One more character is cut, and
    // a cut folder is refused.
    const std::string long278 = "/" + std::string(278, 'o');
    const Case cases[] = {
        {&kLinux, "/srv/out\r\n", "/srv/out"},
        {&kLinux, long278 + "\r\n", long278},
        {&kLinux, "\r\n", std::nullopt},  // an empty line would name the root
        {&kLinux, "\n", std::nullopt},
        {&kLinux, "/\r\n", std::nullopt},
        {&kLinux, long278 + "o\r\n", std::nullopt},  // cut at the limit
        {&kLinux, long278 + "o", std::nullopt},
        {&kWindows, "D:\\out\r\n", "D:\\out"},
        {&kWindows, "\r\n", std::nullopt},
        {&kWindows, "D:\\\r\n", std::nullopt},
        {&kWindows, "D:\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        // The temporary stream is flushed and closed at the end of this statement, before
        // readOutputFolder opens the file.
        std::ofstream(folder.path() / kOutputSettingsFile, std::ios::binary) << c.bytes;
        EXPECT_EQ(readOutputFolder(folder.text(), *c.style), c.folder) << '"' << c.bytes << '"';
    }
}

// Both a missing file and a zero-byte file give nullopt. A lone CRLF is an empty line, so it reads
// as a command of a single blank.
TEST(SettingsFiles, MissingOrEmptyFileGivesNothing) {
    const TempFolder folder;
    EXPECT_EQ(readViewerCommand(folder.text()), std::nullopt);
    std::ofstream(folder.path() / kViewerSettingsFile, std::ios::binary).flush();
    EXPECT_EQ(readViewerCommand(folder.text()), std::nullopt);
    std::ofstream(folder.path() / kViewerSettingsFile, std::ios::binary) << "\r\n";
    EXPECT_EQ(readViewerCommand(folder.text()), " ");
}

// Writing into a folder that does not exist returns false.
TEST(SettingsFiles, WriteIntoAMissingFolderFails) {
    const TempFolder folder;
    EXPECT_FALSE(writeOutputFolder(
        folder.text() + "missing" + static_cast<char>(std::filesystem::path::preferred_separator),
        "D:\\out"));
}

}  // namespace
}  // namespace brindle
