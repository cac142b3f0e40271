/*
 * Carries out the main window's commands on the shared front-end state: label texts are built in
 * one scratch string, buttons start external programs through the platform, and setting choices
 * are checked before the state or the settings files change. Reads of the produced-file list check
 * the handed-over count first.
 */
#include "core/window_commands.h"

#include "core/batch_paths.h"
#include "core/engine_command.h"
#include "core/settings_files.h"
#include "core/settings_location.h"

namespace brindle {

const std::string& sourceLabelText(FrontEndState& state, const Texts& texts) {
    // Both label functions write the same scratch string, so a returned reference holds only until
    // the next call to either of them.
    state.labelScratch.assign(texts.sourceLabelPrefix).append(state.sourceFolder);
    return state.labelScratch;
}

const std::string& outputLabelText(FrontEndState& state, const Texts& texts, OutputLabel when) {
    state.labelScratch.assign(when == OutputLabel::AtOpening ? texts.firstOutputLabelPrefix
                                                             : texts.outputLabelPrefix);
    state.labelScratch.append(state.outputFolder);
    return state.labelScratch;
}

bool openDefaultOutputFolder(Platform& platform, const FrontEndState& state) {
    return platform.start(
        commandWithTarget(platform.defaults().folderOpener, state.defaultOutputFolder),
        ShowState::Maximized);
}

bool openOutputFolder(Platform& platform, const FrontEndState& state) {
    return platform.start(commandWithTarget(platform.defaults().folderOpener, state.outputFolder),
                          ShowState::Maximized);
}

bool startRegistrar(Platform& platform, const std::string& programFolder) {
    // programFolder already ends with its separator, so e.g. "C:\Brindle\" + "Typebind.exe" gives
    // the full path.
    return platform.start(programCommand(programFolder + platform.defaults().registrarName),
                          ShowState::Hidden);
}

bool isSourceChoice(Platform& platform, const std::string& path) {
    // The POSIX kindOf follows links, so there a link to a folder counts as a folder; missing
    // paths and devices fall to the default case.
    switch (platform.kindOf(path)) {
        case PathKind::Folder:
            return true;
        case PathKind::File:
            return isArchiveName(path, platform.pathStyle());
        default:
            return false;
    }
}

bool applySourceChoice(Platform& platform, FrontEndState& state, const std::string& path) {
    if (!isSourceChoice(platform, path)) return false;
    state.sourceFolder = path;
    return true;
}

void applyViewerChoice(Platform& platform, FrontEndState& state, const std::string& chosenPath) {
    if (chosenPath.empty()) return;
    makeSettingsFolder(platform, state.settingsFolder);
    writeViewerCommand(state.settingsFolder, chosenPath);
    state.viewerCommand = chosenPath;
}

OutputChoice applyOutputChoice(Platform& platform, FrontEndState& state,
                               const std::string& chosenPath) {
    // Checked before anything is touched, so a refused path leaves both the state and CodeOut.ini
    // as they were.
    switch (outputFolderFault(chosenPath, platform.pathStyle())) {
        case OutputFolderFault::Root:
            return OutputChoice::RootRefused;
        case OutputFolderFault::TooLong:
            return OutputChoice::TooLongRefused;
        case OutputFolderFault::None:
            break;
    }
    state.outputFolder = chosenPath;
    makeSettingsFolder(platform, state.settingsFolder);
    writeOutputFolder(state.settingsFolder, chosenPath);
    return OutputChoice::Changed;
}

bool startOrStopBatch(BatchWalker& walker, const Texts& texts, std::string_view commandText) {
    // Only the first 79 characters are compared, as many as the caption read gives; a shorter text
    // is compared whole.
    if (commandText.substr(0, kStartCommandTextLimit) == texts.stopBatch) {
        walker.stop();
        return false;
    }
    return walker.start();
}

std::optional<std::string> producedFileAt(const FrontEndState& state, int selectionMark) {
    // producedCount is atomic, so it is loaded rather than read plainly; the index cast below runs
    // only on a mark already known to be non-negative.
    if (selectionMark < 0 || state.producedCount.load() <= 0) return std::nullopt;
    return state.producedFiles.at(static_cast<std::size_t>(selectionMark));
}

bool openProducedFile(Platform& platform, const FrontEndState& state, int selectionMark) {
    const std::optional<std::string> file = producedFileAt(state, selectionMark);
    if (!file) return false;
    return platform.start(commandWithTarget(state.viewerCommand + ' ', *file),
                          ShowState::Maximized);
}

std::optional<std::string> openOrExplainRow(Platform& platform, const FrontEndState& state,
                                            int selectionMark) {
    // A failure is looked up only for a row that has a file; openProducedFile's own result is
    // dropped, so a program that could not be started also yields nothing.
    if (producedFileAt(state, selectionMark)) {
        std::optional<std::string> failure =
            state.producedFiles.failureAt(static_cast<std::size_t>(selectionMark));
        if (failure) return failure;
    }
    openProducedFile(platform, state, selectionMark);
    return std::nullopt;
}

}  // namespace brindle
