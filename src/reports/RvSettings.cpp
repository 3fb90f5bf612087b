#include "reports/RvSettings.h"

#include <QDate>

namespace kem {

int RvLinesToCurrency(const RecHgdrWin& w) {
    const QChar c = OptionFlag(w, HgdrFlag::RvLinesToCurrency);
    return c.isDigit() ? c.digitValue() : 0;
}

QString RvTitleInUse(const RecHgdrWin& w) {
    if (OptionFlag(w, HgdrFlag::RvTitleOn) != QChar('1')) return {};
    return w.rvText.trimmed();
}

std::int16_t RvRowSpacing(const RecHgdrWin& w) { return w.rvListChoice; }

bool RvPrintsRemarks(const RecHgdrWin& w) { return w.rvSetting8265.str() == kRvPrintRemarksOn; }

QString RvRemark(const RecHgdrWin& w, int line) { return w.rvRemarks[std::size_t(line - 1)].str(); }

std::int16_t& RvWpSpacingRows(RecHgdrWin& w) { return w.printSettings[13]; }

RvSettingsBoxes RvSettingsFromRecord(RecHgdrWin& w) {
    RvSettingsBoxes b;
    const int lines = RvLinesToCurrency(w);
    b.cboRevahim1 = lines <= 4 ? lines : -1;
    const int spacing = w.rvListChoice;
    b.cboRevahim2 = spacing >= 0 && spacing <= 7 ? spacing : -1;
    b.txtKoteretRV = w.rvText.trimmed();
    const QChar on = OptionFlag(w, HgdrFlag::RvTitleOn);
    if (on != QChar('0') && on != QChar('1')) SetOptionFlag(w, HgdrFlag::RvTitleOn, QChar('0'));
    b.chkKoteretRV = OptionFlag(w, HgdrFlag::RvTitleOn) == QChar('1');
    b.chkRevahKoteret = OptionFlag(w, HgdrFlag::ReportSpacingLine) == QChar('1');
    b.chkHdpRemark = RvPrintsRemarks(w);
    const QString end = w.fiscalYearEnd.str();
    b.mskDateSiumRV = w.fiscalYearEnd.isBlank() ? QStringLiteral("31-12") : end.left(2) + QChar('-') + end.right(2);
    return b;
}

void RvSettingsToRecord(const RvSettingsBoxes& b, RecHgdrWin& w) {
    SetOptionFlag(w, HgdrFlag::RvLinesToCurrency,
                  b.cboRevahim1 < 0 ? QChar('-') : QString::number(b.cboRevahim1).at(0));
    w.rvListChoice = std::int16_t(b.cboRevahim2);
    w.rvText.set(b.txtKoteretRV.trimmed().left(kRvTitleLength));
    SetOptionFlag(w, HgdrFlag::RvTitleOn, b.chkKoteretRV ? QChar('1') : QChar('0'));
    SetOptionFlag(w, HgdrFlag::ReportSpacingLine, b.chkRevahKoteret ? QChar('1') : QChar('0'));
    w.rvSetting8265.set(b.chkHdpRemark ? kRvPrintRemarksOn : QString());
    const QString t = b.mskDateSiumRV;
    w.fiscalYearEnd.set(t.left(2) + t.right(2));
}

bool RvYearEndValid(const QString& ddmm, int taxYear) {
    QString digits = ddmm;
    digits.remove(QChar('-'));
    if (digits.size() != 4) return false;
    for (QChar c : digits)
        if (!c.isDigit()) return false;
    const int day = digits.left(2).toInt();
    const int month = digits.right(2).toInt();
    // Without a year, 29 February counts as a real day.
    return QDate(taxYear > 0 ? taxYear : 2000, month, day).isValid();
}

} // namespace kem
