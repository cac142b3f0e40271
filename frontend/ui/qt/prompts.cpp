/*
 * Implements the test seam of prompts.h with function-local statics: a queue of prepared chooser
 * answers, a count of message boxes still to answer, a record of every chooser and box call, and
 * an optional replacement link opener. Each public call records itself first. It then takes a
 * prepared answer if one is waiting, and only when none is waiting does it show the Qt dialog.
 * This state belongs to the whole process, so tests call clearRecord between cases.
 */
#include "ui/qt/prompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <deque>
#include <utility>

namespace brindle::ui {
namespace {

// Function-local statics are built on first use, so no file depends on the order in which other
// files initialise their statics.
std::deque<std::optional<QString>>& chooserAnswers() {
    static std::deque<std::optional<QString>> answers;
    return answers;
}

std::vector<FileDialog::Asked>& chooserRecord() {
    static std::vector<FileDialog::Asked> record;
    return record;
}

int& messageAnswers() {
    static int count = 0;
    return count;
}

std::vector<MessageBox::Shown>& messageRecord() {
    static std::vector<MessageBox::Shown> record;
    return record;
}

std::function<void(const QUrl&)>& linkOpener() {
    static std::function<void(const QUrl&)> opener;
    return opener;
}

// The prepared answer of a test, if there is one.
bool takeChooserAnswer(std::optional<QString>& answer) {
    if (chooserAnswers().empty()) return false;
    answer = std::move(chooserAnswers().front());
    chooserAnswers().pop_front();
    return true;
}

std::optional<QString> confirmed(const QString& path) {
    // An empty path from Qt is reported the same way as a cancel.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                 const QString& text) {
    // The box is recorded before the answer check, so shown() lists answered boxes too.
    messageRecord().push_back({icon, caption, text});
    // Each pending count answers one box. For example, answerNext(2) skips the next two boxes, and
    // the third one is shown.
    if (messageAnswers() > 0) {
        --messageAnswers();
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

// A folder chooser that lists archives too. Qt's own folder mode will not confirm a file, so
// an acceptable one is confirmed here; anything else goes the usual way (a folder is confirmed,
// a file that is not acceptable is not).
class SourceDialog final : public QFileDialog {
public:
    SourceDialog(QWidget* parent, const QString& title, const QString& startFolder,
                 std::function<bool(const QString&)> acceptable)
        : QFileDialog(parent, title, startFolder), acceptable_(std::move(acceptable)) {
        // The accept override below only takes effect in Qt's own widget dialog, so the native one
        // is turned off.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        // Files are listed beside folders; the name filter limits them to archives in either
        // letter case.
        setOption(QFileDialog::ShowDirsOnly, false);
        setNameFilter(QStringLiteral("*.jar *.war *.ear *.zip *.JAR *.WAR *.EAR *.ZIP"));
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        const bool acceptableFile =
            chosen.size() == 1 && QFileInfo(chosen.front()).isFile() && acceptable_(chosen.front());
        if (acceptableFile) {
            // Going straight to QDialog::accept skips QFileDialog's directory-mode handling and
            // ends exec with Accepted.
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    std::function<bool(const QString&)> acceptable_;
};

}  // namespace

std::optional<QString> FileDialog::chooseSource(
    QWidget* parent, const QString& title, const QString& startFolder,
    const std::function<bool(const QString&)>& acceptable) {
    // The call is recorded before any prepared answer is taken, so asked() covers shown and
    // answered calls alike.
    chooserRecord().push_back({title, startFolder});
    std::optional<QString> answer;
    if (takeChooserAnswer(answer)) return answer;
    SourceDialog dialog(parent, title, startFolder, acceptable);
    // A cancel or an empty selection gives nothing; otherwise only the first selected path is
    // used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return confirmed(dialog.selectedFiles().constFirst());
}

std::optional<QString> FileDialog::chooseFolder(QWidget* parent, const QString& title,
                                                const QString& startFolder) {
    chooserRecord().push_back({title, startFolder});
    std::optional<QString> answer;
    if (takeChooserAnswer(answer)) return answer;
    // Only folders can be picked; the start folder is the one shown selected when it opens.
    return confirmed(
        QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly));
}

std::optional<QString> FileDialog::chooseProgram(QWidget* parent, const QString& title) {
    chooserRecord().push_back({title, QString()});
    std::optional<QString> answer;
    if (takeChooserAnswer(answer)) return answer;
    // Programs on Linux carry no extension: the chooser lists the files that can be run.
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // AllDirs lists folders regardless of the other filters, so the user can still navigate. Files
    // together with Executable limit the files shown to ones that can be run.
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return confirmed(dialog.selectedFiles().constFirst());
}

void FileDialog::setNextAnswer(std::optional<QString> answer) {
    chooserAnswers().push_back(std::move(answer));
}

const std::vector<FileDialog::Asked>& FileDialog::asked() {
    return chooserRecord();
}

void FileDialog::clearRecord() {
    // Pending answers are cleared along with the record, so an unused answer cannot carry into the
    // next test.
    chooserRecord().clear();
    chooserAnswers().clear();
}

void MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                      const QString& text) {
    showMessage(parent, icon, caption, text);
}

void MessageBox::answerNext(int count) {
    // Counts add up, so calling answerNext(1) twice answers two boxes.
    messageAnswers() += count;
}

const std::vector<MessageBox::Shown>& MessageBox::shown() {
    return messageRecord();
}

void MessageBox::clearRecord() {
    messageRecord().clear();
    messageAnswers() = 0;
}

void LinkOpener::open(const QUrl& url) {
    // An empty std::function tests false, so setOpener({}) sends later calls back to the desktop's
    // handler.
    if (linkOpener()) {
        linkOpener()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void LinkOpener::setOpener(std::function<void(const QUrl&)> opener) {
    linkOpener() = std::move(opener);
}

}  // namespace brindle::ui
