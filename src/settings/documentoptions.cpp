/*
 * Translates between the one-character option flags of the year record and the numbers and marks
 * that document printing uses. The readers go through FlagCount(), so an unset or unknown
 * character ends up as 0, while the two print-mode routines give direct access to the record.
 */
#include "settings/documentoptions.h"

#include <algorithm>

namespace kem {

// The colon follows "9" in the character table, so ":" - "0" gives 10, while the next character,
// ";", already falls outside and gives 0.
int FlagCount(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u':' ? int(u - u'0') : 0;
}

// Counts outside the range are clamped: 12 is stored as ":" and -1 as "0".
QChar CountFlag(int count) { return QChar(char16_t(u'0' + std::clamp(count, 0, 10))); }

int OsekLinesBefore(const RecHgdrWin& rec) { return FlagCount(OptionFlag(rec, HgdrFlag::BlankLinesBeforeOsekMorshe)); }

int OsekAlign(const RecHgdrWin& rec) {
    const int a = FlagCount(OptionFlag(rec, HgdrFlag::OsekMorsheAlign));
    return a >= 1 && a <= 3 ? a : 0;
}

int OsekLinesAfter(const RecHgdrWin& rec) { return FlagCount(OptionFlag(rec, HgdrFlag::BlankLinesAfterOsekMorshe)); }

QString OsekWording(const RecHgdrWin& rec) { return rec.osekCaption[0].trimmed(); }

QString DocumentNameMark(const RecHgdrWin& rec) {
    switch (FlagCount(OptionFlag(rec, HgdrFlag::TitleMarkingCode))) {
    case 1: return QStringLiteral("=");
    case 2: return QStringLiteral("*");
    case 3: return QString(QChar(0x2013));  // code 150 of the Hebrew code page
    default: return {};
    }
}

// Returns a reference into rec, so assigning to it changes the record. The kind is clamped to the
// array: 0 uses element 0 like kind 1, and 50 uses element 44.
std::int16_t& ZevaPrintMode(RecHgdrWin& rec, int printKind) {
    return rec.docPrint[std::size_t(std::clamp(printKind, 1, 45) - 1)];
}

std::int16_t& SemelPrintMode(RecHgdrWin& rec, int printKind) {
    return rec.printSettings[std::size_t(std::clamp(printKind, 1, 25) - 1)];
}

QString ManagerTerm(const RecHgdrWin& rec) { return rec.docTexts[0].trimmed(); }
QString ManagerName(const RecHgdrWin& rec) { return rec.docTexts[1].trimmed(); }

} // namespace kem
