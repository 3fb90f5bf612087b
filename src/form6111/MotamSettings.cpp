/*
 * Moves the income-tax report's layout settings between the packed year record and the list
 * positions and texts a dialog shows. The flag helpers read and write single characters of one
 * flag string, and the two converters build on them in both directions. Loading also fills in
 * defaults in the record it reads, so it needs a writable one, while saving limits only the flag
 * digits and the text length.
 */
#include "form6111/MotamSettings.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

namespace kem {
namespace {

constexpr int kHeadingSlot = 5;     // motamTexts[5], offset 6700
constexpr int kAmountSlot = 4;      // motamSettings[4], offset 216
constexpr int kManagerSlot = 2;     // docTexts[2], offset 6890
constexpr int kVerticalSlot = 10;   // motamAmounts[10], offset 380
constexpr int kHorizontalSlot = 11; // motamAmounts[11], offset 388

int Clamp(int v, int last) { return std::clamp(v, 0, last); }
QChar Digit(int v) { return QChar('0' + std::clamp(v, 0, 9)); }

} // namespace

// Flags count from 1 and the string from 0, so flag 34 sits at index 33; flag 0 would wrap round
// to a huge index.
QChar MotamFlag(const RecHgdrWin& w, int flag) { return w.flags2.at(std::size_t(flag - 1)); }
void SetMotamFlag(RecHgdrWin& w, int flag, QChar value) { w.flags2.setAt(std::size_t(flag - 1), value); }
int MotamFlagValue(const RecHgdrWin& w, int flag) {
    const QChar c = MotamFlag(w, flag);
    return c.isDigit() ? c.digitValue() : 0;
}

QString MotamCarriedHeading(const RecHgdrWin& w) { return w.motamTexts[kHeadingSlot].trimmed(); }
std::int32_t MotamCarriedAmount(const RecHgdrWin& w) { return w.motamSettings[kAmountSlot]; }
void SetMotamCarried(RecHgdrWin& w, const QString& heading, std::int32_t amount) {
    w.motamTexts[kHeadingSlot].set(heading.left(50));
    w.motamSettings[kAmountSlot] = amount;
}

MotamSettingsBoxes MotamSettingsFromRecord(RecHgdrWin& w) {
    MotamSettingsBoxes b;
    b.chkHatimatMenahel = MotamFlag(w, kMotamFlagSignature) == QChar('1');
    b.cboRevahim2 = Clamp(MotamFlagValue(w, kMotamFlagSpacing), 3);
    // These flags get a stored default of 1 before flag 37 is read below, so box position 0 and
    // the record agree on one line.
    for (int f : {37, 38, 40, 41})
        if (MotamFlagValue(w, f) == 0) SetMotamFlag(w, f, QChar('1'));
    b.cboRevahim8 = Clamp(MotamFlagValue(w, kMotamFlagLinesBefore), 2);
    b.cboRevahim9 = Clamp(MotamFlagValue(w, kMotamFlagLinesAfter), 2);
    b.cboRevahim1 = Clamp(MotamFlagValue(w, kMotamFlagHeadingLines) - 1, 4);
    b.cboRevahim7 = Clamp(MotamFlagValue(w, kMotamFlagSignatureLines), 4);
    // A copy of the packed field, written back when it changes.
    double v = w.motamAmounts[kVerticalSlot];
    // The negated test also catches a value that is not a number, which could not be turned into a
    // position.
    if (!(v >= 0.5)) w.motamAmounts[kVerticalSlot] = v = 0.5;
    // Rounding absorbs the binary error of the division: 1.25 cm gives 125, less 50 is position
    // 75, which saves as 1.25 again.
    b.cboVmenahel = Clamp(int(std::lround(v / 0.01)) - 50, kMotamVerticalEntries - 1);
    const double h = w.motamAmounts[kHorizontalSlot];
    // 2.5 cm gives position 25; a negative distance shows as 0 without being changed in the
    // record.
    b.cboHmenahel = Clamp(h >= 0 ? int(std::lround(h / 0.1)) : 0, kMotamHorizontalEntries - 1);
    b.txtMenahel = w.docTexts[kManagerSlot].trimmed();
    return b;
}

void MotamSettingsToRecord(const MotamSettingsBoxes& b, RecHgdrWin& w) {
    SetMotamFlag(w, kMotamFlagLinesBefore, Digit(b.cboRevahim8));
    SetMotamFlag(w, kMotamFlagLinesAfter, Digit(b.cboRevahim9));
    SetMotamFlag(w, kMotamFlagSpacing, Digit(b.cboRevahim2));
    SetMotamFlag(w, kMotamFlagSignatureLines, Digit(b.cboRevahim7));
    // Position 0 is stored as 1, the reverse of the subtraction on loading.
    SetMotamFlag(w, kMotamFlagHeadingLines, Digit(b.cboRevahim1 + 1));
    SetMotamFlag(w, kMotamFlagSignature, b.chkHatimatMenahel ? QChar('1') : QChar('0'));
    w.motamAmounts[kVerticalSlot] = 0.5 + 0.01 * b.cboVmenahel;
    w.motamAmounts[kHorizontalSlot] = 0.1 * b.cboHmenahel;
    w.docTexts[kManagerSlot].set(b.txtMenahel.left(20));
}

QStringList MotamVerticalEntries() {
    QStringList out;
    for (int i = 0; i < kMotamVerticalEntries; ++i) out << QString::number(0.5 + 0.01 * i, 'f', 2);
    return out;
}

QStringList MotamHorizontalEntries() {
    QStringList out;
    for (int i = 0; i < kMotamHorizontalEntries; ++i) out << QString::number(0.1 * i, 'f', 2);
    return out;
}

} // namespace kem
