/*
 * Builds the About dialog as a fixed-size window whose texts come from a Texts table and whose
 * controls are placed in dialog units taken from the dialog font. The home-page line is a
 * ClickableLabel that calls openHomePage, which hands the homePage text to LinkOpener as a URL.
 * The OK button accepts the dialog.
 */
#include "ui/qt/about_dlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QUrl>
#include <functional>
#include <utility>

#include "ui/qt/dialog_units.h"
#include "ui/qt/prompts.h"
#include "ui/resource.h"

namespace brindle {
namespace {

// Decodes as UTF-8, so the Texts passed in must be the UTF-8 table.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A static text that reports clicks: a left button released over it.
class ClickableLabel final : public QLabel {
public:
    ClickableLabel(const QString& label, QWidget* parent, std::function<void()> onClick)
        : QLabel(label, parent), onClick_(std::move(onClick)) {}

protected:
    // Accepting the left press makes the label the receiver of the matching release.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            event->accept();
            return;
        }
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the label cancels the click, so dragging off before letting go opens
        // nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            event->accept();
            onClick_();
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

// The font is set first because the units are derived from font().
CAbout::CAbout(const Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setFont(ui::dialogFont(texts));
    const ui::DialogUnits units(font());

    setWindowTitle(text(texts.aboutCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(units.size(347, 130));

    // Only controls with a non-zero id get an object name.
    auto staticText = [&](const char* label, int id, QRect place) {
        auto* line = new QLabel(text(label), this);
        if (id != 0) line->setObjectName(QString::number(id));
        line->setGeometry(place);
        return line;
    };
    staticText(texts.aboutTitle, 0, units.rect(13, 11, 151, 8));
    staticText(texts.aboutCredit, 0, units.rect(15, 36, 317, 8));
    // Starts empty and gets its text once all controls exist.
    QLabel* author = staticText("", IDC_AUTHOR, units.rect(15, 56, 49, 8));
    staticText(texts.aboutContact, 0, units.rect(17, 76, 165, 8));

    link_ = new ClickableLabel(text(texts.homePage), this, [this] { openHomePage(); });
    link_->setObjectName(QString::number(IDC_HOME_PAGE));
    link_->setGeometry(units.rect(19, 93, 93, 8));

    auto* ok = new QPushButton(text(texts.ok), this);
    ok->setObjectName(QString::number(IDC_ABOUT_OK));
    ok->setGeometry(units.rect(273, 97, 50, 14));
    // Makes Enter press OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Opening: the author line, then the link in the dialog's font underlined, drawn in blue.
    author->setText(text(texts.authorPrefix) + text(texts.authorName));
    // Copies the inherited dialog font, so only the underline changes.
    QFont underlined = link_->font();
    underlined.setUnderline(true);
    link_->setFont(underlined);
    QPalette blue = link_->palette();
    // QLabel draws its text in the WindowText role.
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    link_->setPalette(blue);
}

void CAbout::openHomePage() {
    ui::LinkOpener::open(QUrl(text(texts_.homePage)));
}

}  // namespace brindle
