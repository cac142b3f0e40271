/*
 * Converts dialog-template units to pixels for one font, the way Windows lays out dialogs. The
 * horizontal base is the font's average letter width, rounded, and the vertical base is its line
 * height. x divides by 4 and y by 8, and both round halves away from zero.
 */
#include "ui/qt/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace brindle::ui {
namespace {

// MulDiv's rounding, as MapDialogRect uses it.
int scaled(int units, int base, int divisor) {
    // The product is taken in 64 bits so it cannot overflow. For example, units 10 and base 7 give
    // 70, and (70 + 2) / 4 = 18; units -10 give (-70 - 2) / 4 = -18.
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // width / 26 is twice the average width of the 52 letters, so (x + 1) / 2 rounds it to the
    // nearest pixel. For example, a width of 364 gives 14, then 15 / 2 = 7.
    baseX_ = (width / 26 + 1) / 2;
    baseY_ = metrics.height();
    // The bases are clamped to at least 1, so x and y never scale everything to zero.
    if (baseX_ < 1) baseX_ = 1;
    if (baseY_ < 1) baseY_ = 1;
}

int DialogUnits::x(int units) const {
    return scaled(units, baseX_, 4);
}
int DialogUnits::y(int units) const {
    return scaled(units, baseY_, 8);
}

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    return QRect(x(left), y(top), x(width), y(height));
}

QSize DialogUnits::size(int width, int height) const {
    return QSize(x(width), y(height));
}

QFont dialogFont(const Texts& texts) {
    return QFont(QString::fromUtf8(texts.dialogFont), 9);
}

}  // namespace brindle::ui
