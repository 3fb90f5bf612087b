/*
 * Supplies the figures for the annual comparison of income-tax advances: it reads and stores month
 * figures, checks the rows of the grid and totals the books and the tax withheld. The month
 * functions share gMamFile and gRecMam, so each call replaces the record held there. The two
 * totals scan whole files and rely on the record counts and paths kept in globals.
 */
#include "vat/AdvanceCompare.h"

#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "vat/Advances.h"
#include "vat/globals.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

// Four blanks (0x20 each) read as one 32-bit number, 538976288. PaymentField turns exactly this
// value into 0 and passes any other through.
constexpr std::int32_t kBlankField = 0x20202020;

} // namespace

std::int32_t PaymentField(std::int32_t stored) { return stored == kBlankField ? 0 : stored; }

// Partner 0 reads single fields by byte offset; partner n reads element n - 1 of the partner
// arrays. The number is not checked here, so the caller must keep it within 0 to 10. Only the
// payment can hold blanks and goes through PaymentField.
ReportedAdvances ReadReportedAdvances(int m, int partner) {
    gMamFile.read(m, gRecMam);
    ReportedAdvances r;
    if (partner == 0) {
        r.turnover = gRecMam.at(96);
        r.offset = gRecMam.at(100);
        r.advance = gRecMam.at(104);
        r.payment = PaymentField(gRecMam.at(524));
    } else {
        const std::size_t i = std::size_t(partner - 1);
        r.turnover = gRecMam.partners[5][i];
        r.offset = gRecMam.partners[6][i];
        r.advance = gRecMam.partners[7][i];
        r.payment = PaymentField(gRecMam.partners528[i]);
    }
    return r;
}

// Sets the same four fields that ReadReportedAdvances reads and no others, so the produced figures
// in the month record are not altered by it.
void StoreReportedAdvances(int m, int partner, const ReportedAdvances& r) {
    UpdateRecord(gMamFile, m, gRecMam, [&](RecMam& rec) {
        if (partner == 0) {
            rec.at(96) = r.turnover;
            rec.at(100) = r.offset;
            rec.at(104) = r.advance;
            rec.at(524) = r.payment;
        } else {
            const std::size_t i = std::size_t(partner - 1);
            rec.partners[5][i] = r.turnover;
            rec.partners[6][i] = r.offset;
            rec.partners[7][i] = r.advance;
            rec.partners528[i] = r.payment;
        }
    });
}

// Reads what StoreBusinessAdvance and StorePartnerAdvance wrote for the month.
ProducedAdvances ReadProducedAdvances(int m, int partner) {
    gMamFile.read(m, gRecMam);
    ProducedAdvances p;
    if (partner == 0) {
        p.turnover = gRecMam.at(72);
        p.offset = gRecMam.at(76);
        p.advance = gRecMam.at(80);
    } else {
        const std::size_t i = std::size_t(partner - 1);
        p.turnover = gRecMam.partners[0][i];
        p.offset = gRecMam.partners[1][i];
        p.advance = gRecMam.partners[2][i];
    }
    return p;
}

bool AdvancesTwoMonthly(int partner) {
    if (partner == 0) return AdvancesBimonthly();
    return PartnerOf(partner).twoMonths();
}

// With two-month periods only the even, closing month counts: 4 stands for March and April, and 3
// gives false.
bool IsReportedAdvanceMonth(int month, bool twoMonthly) {
    return month >= 1 && month <= 12 && (!twoMonthly || month % 2 == 0);
}

// Within a month kind 'A' is tested before 'B', as column 6 builds on column 4. With 1000, 200 and
// 800 in columns 2 to 4 'A' passes; 50 in column 5 and 800 in column 6 then leave a difference of
// 50 for 'B'. When 0 is returned, kind is left unset.
int FirstWrongAdvanceRow(const std::array<AdvanceRow, 13>& rows, char& kind) {
    for (int m = 1; m <= 12; ++m) {
        const AdvanceRow& c = rows[std::size_t(m)];
        if (AmountExceedsTolerance(c[2] - c[3] - c[4])) {
            kind = 'A';
            return m;
        }
        if (AmountExceedsTolerance(c[4] + c[5] - c[6])) {
            kind = 'B';
            return m;
        }
    }
    return 0;
}

QString WrongAdvanceMessage(int month, char kind) {
    const QString crlf = QStringLiteral("\r\n");
    QString t = QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + crlf +
                QStringLiteral("בשורה של חודש ") + MonthName(month) + QStringLiteral(" ");
    if (kind == 'A')
        t += QStringLiteral("סכום סך הכל לתשלום אינו נכון") + crlf +
             QStringLiteral("נא וודא גם בשאר השורות שהסכומים לתשלום נכונים");
    else
        t += QStringLiteral("סכום סך הכל שולם בטור אחרון אינו נכון") + crlf +
             QStringLiteral("נא וודא גם בשאר השורות שהיתרה נכונה");
    return t;
}

// "1,250" becomes "1250" first, since Val would stop at the comma.
double AdvanceCellValue(const QString& text) { return Val(QString(text).remove(QChar(','))); }

// Works in two passes: the first marks the accounts liable to advances, the second adds up their
// journal lines, so no account has to be looked up again for each line.
std::int32_t ComputeBooksTurnover() {
    // One element more than there are accounts, so an account number is its own index; element 0
    // stays false.
    std::vector<bool> flags(std::size_t(std::max(gIndCount, 0)) + 1, false);
    {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            const QChar t = rec->type.at(0);
            flags[std::size_t(scan.number())] =
                (t == QChar('1') || t == QChar('5')) && rec->advancesFlag.at(0) == QChar('1');
        }
    }
    double sum = 0;
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const int account = rec->misparindex;
        // The account must be checked before it indexes flags; lines outside months 1 to 12 are
        // left out as well.
        if (account < 1 || account > gIndCount || rec->chodesh < 1 || rec->chodesh > 12) continue;
        if (flags[std::size_t(account)]) sum += rec->net();
    }
    // Rounded once, at the end, so that the rounding of single lines does not add up.
    return CLngRoundOr0(sum);
}

KlkTaxWithheld SumKlkTaxWithheld() {
    KlkTaxWithheld k;
    gWorkPath = gIndPath + QStringLiteral("klk");
    // A file of 0 to 512 bytes returns before it is opened. A negative size is not taken as empty
    // and goes on to the open.
    const qint64 size = FileSize(gWorkPath);
    if (size >= 0 && size <= 512) {
        k.noEntries = true;
        return k;
    }
    gMakorKind = 1;
    OpenFileNikooiMakor();
    double sum = 0;
    // Starts at record 2, because the first record is the header.
    RecordScanner scan(gMakorFile, 2, gMakorCount);
    while (const RecKlk* r = scan.nextAs<RecKlk>())
        if (r->month >= 1 && r->month <= 12 && r->lakoach >= 1 && r->lakoach <= gLkhCount) sum += r->tax;
    k.total = CLngRoundOr0(sum);
    return k;
}

} // namespace kem
