/*
 * Checks the rows entered for one month of a withholding file and stores them in its records. Kind
 * 2 is the suppliers' file; other kinds are worded and checked as customers. CheckMakorRow decides
 * what becomes of a row, and SaveMakorMonth asks it again for each row, so only rows marked Write
 * reach the file. Saving reuses the month's own records and free ones, appends when these run out,
 * and frees what is left over.
 */
#include "withholding/MakorFile.h"

#include <cstring>

#include <QDate>

#include "masterdata/globals.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"

namespace kem {
namespace {

// Digits only: a sign, a decimal point or an inner space fails, as does an empty text.
bool Numeric(const QString& s) {
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

// A date part: digits, not 0, of its exact length.
bool DatePartOk(const QString& s, int length) { return Numeric(s) && Val(s) != 0 && s.trimmed().size() == length; }

} // namespace

QString MakorPartyWord(int makorKind) {
    return makorKind == 2 ? QStringLiteral("ספק/ק.משנה") : QStringLiteral("לקוח");
}

// The range is tested first because the account number is also the record number to read.
bool IsMakorParty(std::int32_t account, int makorKind) {
    if (account < 1 || account > gLkhCount) return false;
    RecLkh r;
    gLkhFile.read(account, r);
    return IsGroupOfKind(r.group, makorKind == 2 ? kKindSuppliers : kKindCustomers);
}

// The parts are tested before the whole date, so 3 for a day is refused for its length, while
// 31/02/2024 passes the parts and is left to the calendar test. An empty result means the date is
// good.
QString MakorDateProblem(const MakorRow& row) {
    if (!DatePartOk(row.year, 4)) return QStringLiteral("נא רשום שנה ב 4 ספרות");
    if (!DatePartOk(row.month, 2)) return QStringLiteral("נא רשום חודש ב 2 ספרות");
    if (!DatePartOk(row.day, 2)) return QStringLiteral("נא רשום יום ב 2 ספרות");
    const QString typed = row.day.trimmed() + QStringLiteral("/") + row.month.trimmed() + QStringLiteral("/") +
                          row.year.trimmed();
    const QDate d = DateFromScreen(typed);
    if (!d.isValid()) return QStringLiteral("התאריך לא חוקי");
    return {};
}

// The upper limit is tested before the number is narrowed to 32 bits, so an overlong entry cannot
// wrap into a valid account.
QString MakorNumberProblem(const QString& number, int makorKind) {
    const double v = Val(number);
    const QString word = MakorPartyWord(makorKind);
    if (v < 1) return QStringLiteral("נא רשום מספר ") + word;
    if (v > gLkhCount)
        return QStringLiteral("נא רשום מספר ") + word + QStringLiteral(" ") + QStringLiteral("חוקי") +
               QStringLiteral("\r\n") + QStringLiteral("המספר צ.ל. בין 1 ל ") + QString::number(gLkhCount);
    if (!IsMakorParty(std::int32_t(v), makorKind))
        return makorKind == 2 ? QStringLiteral("המספר שרשמת אינו של ספק/ק.משנה") : QStringLiteral("המספר שרשמת אינו של לקוח");
    return {};
}

// Equal amounts pass; a gross of -100 with tax 0 counts as above.
bool MakorTaxAboveGross(const MakorRow& row) { return row.tax > row.gross; }

// The order decides the outcome. An entirely empty row returns the default result, a bad date or
// excessive tax refuses a row even when it has no number, and only then do a missing number or
// zero amounts drop it. For example, tax 120 on gross 100 without a number is Refused, not
// Dropped.
MakorRowCheck CheckMakorRow(const MakorRow& row, int makorKind) {
    MakorRowCheck c;
    const bool noNumber = Val(row.number) == 0;
    const bool noAmounts = row.gross == 0 && row.tax == 0 && row.vat == 0;
    if (noNumber && noAmounts && row.cheque.trimmed().isEmpty() && row.invoice.trimmed().isEmpty()) return c;
    // A row to be written must be whole.
    if (QString p = MakorDateProblem(row); !p.isEmpty()) {
        c.use = MakorRowUse::Refused;
        c.problem = p;
        return c;
    }
    if (MakorTaxAboveGross(row)) {
        c.use = MakorRowUse::Refused;
        c.problem = QStringLiteral("סכום מס במקור צ.ל. נמוך מהסכום ברוטו");
        return c;
    }
    if (noNumber) {
        c.use = MakorRowUse::Dropped;
        c.problem = QStringLiteral("אין מספר ") + MakorPartyWord(makorKind);
        return c;
    }
    if (QString p = MakorNumberProblem(row.number, makorKind); !p.isEmpty()) {
        c.use = MakorRowUse::Refused;
        c.problem = p;
        return c;
    }
    if (row.gross == 0) {
        c.use = MakorRowUse::Dropped;
        c.problem = QStringLiteral("סכום ברוטו 0");
        return c;
    }
    if (makorKind == 1 && row.tax == 0) {
        c.use = MakorRowUse::Dropped;
        c.problem = QStringLiteral("מס במקור 0");
        return c;
    }
    c.use = MakorRowUse::Write;
    return c;
}

// Cuts by fixed positions, so it needs the part lengths CheckMakorRow insists on: 05, 03 and 2024
// give 05032024.
QString MakorRowDate(const MakorRow& row) {
    const QString s = row.day.trimmed() + QStringLiteral("/") + row.month.trimmed() + QStringLiteral("/") +
                      row.year.trimmed();
    return s.left(2) + s.mid(3, 2) + s.right(4);
}

void SaveMakorMonth(int month, const std::vector<MakorRow>& rows, int makorKind) {
    {
        // The month's records and the free ones it takes are chosen and
        // written as one step: a station saving another month takes other
        // records.
        RecordFileLock lock(gMakorFile);
        // The search raises k before reading, so the first record tried is 2.
        std::int32_t k = 1;
        // Counted again under the lock, since another station may have added records.
        gMakorCount = gMakorFile.count();
        for (const MakorRow& row : rows) {
            if (CheckMakorRow(row, makorKind).use != MakorRowUse::Write) continue;
            RecKlk rec{};
            bool isNew = false;
            for (;;) {
                ++k;
                if (k > gMakorCount) {
                    ++gMakorCount;
                    isNew = true;
                    break;
                }
                gMakorFile.read(k, rec);
                // Takes a record that is empty, freed or of this month. Saving two rows for month
                // 3 over records of months 3, 5 and 0 fills the first and third and leaves month 5
                // alone. As k only moves forward, no two rows share a record.
                if ((rec.gross == 0 && rec.tax == 0) || rec.month == month || rec.month == 0) break;
            }
            if (isNew) {
                rec = RecKlk{};
                // Blanks the text fields. The own number is then zeroed, because two space bytes
                // would read as 8224 and could pass for a real number in the test below.
                std::memset(&rec, ' ', sizeof rec);
                rec.ownNumber = 0;
            }
            rec.docNumber.set(row.invoice.trimmed());
            rec.month = std::int16_t(month);
            rec.bank = 0;
            rec.branch = 0;
            rec.chequeNumber.set(row.cheque.trimmed());
            rec.account.clear();
            rec.lakoach = std::int16_t(Val(row.number));
            rec.deductionDate.set(MakorRowDate(row));
            rec.date.clear();
            rec.gross = row.gross;
            rec.tax = row.tax;
            rec.vat = makorKind == 1 ? 0 : row.vat;
            const std::int32_t records = gMakorFile.count();
            // A reused record keeps its own number if that lies within the file; otherwise it gets
            // its position.
            if (rec.ownNumber < 1 || rec.ownNumber > records) rec.ownNumber = std::int16_t(k);
            rec.filler.clear();
            gMakorFile.write(k, rec);
        }
        // The month's records left over are freed.
        for (std::int32_t r = k + 1; r <= gMakorCount; ++r) {
            RecKlk rec;
            gMakorFile.read(r, rec);
            if (rec.month != month) continue;
            rec.month = 0;
            rec.gross = rec.tax = rec.vat = 0;
            rec.lakoach = 0;
            gMakorFile.write(r, rec);
        }
    }
    // Runs after the inner block has ended and released the lock.
    OpenFileNikooiMakor();
}

} // namespace kem
