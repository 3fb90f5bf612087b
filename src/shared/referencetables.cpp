/*
 * Supplies VAT rates by tax year and month, works out the VAT contained in a gross amount, and
 * turns bank, execution-office and assessing-office codes into names. The VAT part works through
 * globals: SetVatRate stores the rate that CalcVatFromKod later applies to the current income code
 * and amount. Bank and town names come from tables compiled in here, while assessing offices lie
 * in a fixed-length record file built from a text list. That file has to be installed before
 * anything opens it, since the lookups open it on first use and then keep it open with its record
 * count.
 */
#include "shared/referencetables.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QFile>
#include <QTextStream>

#include "platform/RegularFile.h"
#include "platform/FileRewrite.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "shared/sourcedata.h"

namespace kem {

// Years are tested one by one and the first match returns, so a new rate needs its own line ahead
// of the open-ended 2025 test. A split year passes the last month of the old rate: for 2012, month
// 8 gives 16 and month 9 gives 17.
double VatRateForMonth(int taxYear, int month) {
    // A split year: the months up to `lastOld` have the old rate. The tests are
    // open-ended, as callers give 1..12.
    const auto split = [month](int lastOld, double oldRate, double newRate) {
        return month <= lastOld ? oldRate : newRate;
    };
    if (taxYear == 1991 || taxYear == 1992) return 18;
    if (taxYear >= 1993 && taxYear <= 2001) return 17;
    if (taxYear == 2002) return split(5, 17, 18);     // 18% from 1 June 2002
    if (taxYear == 2003) return 18;
    if (taxYear == 2004) return split(2, 18, 17);     // 17% from 1 March 2004
    if (taxYear == 2005) return split(8, 17, 16.5);
    if (taxYear == 2006) return split(6, 16.5, 15.5);
    if (taxYear == 2007 || taxYear == 2008) return 15.5;
    if (taxYear == 2009) return split(6, 15.5, 16.5);
    if (taxYear == 2010 || taxYear == 2011) return 16;
    if (taxYear == 2012) return split(8, 16, 17);
    if (taxYear == 2013) return split(5, 17, 18);
    if (taxYear == 2014) return 18;
    if (taxYear == 2015) return (month >= 1 && month <= 9) ? 18 : 17;
    if (taxYear >= 2025) return 18;                   // 18% from 1 January 2025
    return 17;                                        // before 1991, 2016..2024
}

// Takes the year from gShnatMasNum, so that must be set first. Both elements get the same rate;
// CalcVatFromKod reads element 0.
void SetVatRate(int month) {
    const double rate = VatRateForMonth(gShnatMasNum, month);
    gVatRate[0] = rate;
    gVatRate[1] = rate;
}

void CalcVatFromKod() {
    // Cleared before the early returns, so a missing or non-liable code leaves 0 and not the VAT
    // of the previous call.
    gVatOfAmount = 0;
    if (gCurKod < 1) return; // no income code: nothing to read, no VAT
    gKddFile.read(gCurKod, gRecKdd);
    // "1" liable; "0", "2" (box cleared in the income-keys window) and blank not.
    if (gRecKdd.vatFlag.at(0) != QChar('1')) return;
    // The amount already includes VAT, so the tax is the share r / (r + 100) of it: 118 at 18
    // percent holds 18.
    const double r = gVatRate[0];
    gVatOfAmount = gAmountWithVat * r / (r + 100);
}

namespace {

struct CodeName {
    int code;
    const char16_t* name;
};

const CodeName kBanks[] = {
    {2, u"בנק צפון אמריקה (כיום בבנק פאג'י)"},
    {4, u"בנק יהב"},
    {8, u"בנק ספנות (כיום בבנק הפועלים)"},
    {9, u"בנק הדואר"},
    {10, u"בנק לאומי"},
    {11, u"בנק דיסקונט"},
    {12, u"בנק הפועלים"},
    {13, u"בנק איגוד"},
    {14, u"בנק אוצר החייל"},
    {17, u"בנק מרכנתיל דיסקונט"},
    {20, u"בנק מזרחי טפחות"},
    {22, u"בנק סיטי-בנק"},
    {23, u"בנק HSBC"},
    {24, u"בנק אמריקאי ישראלי (כיום בבנק הפועלים)"},
    {25, u"בנק BNP PARIBAS"},
    {26, u"בנק יובנק"},
    {28, u"בנק קונטיננטל (כיום בבנק הפועלים)"},
    {31, u"בנק בינלאומי"},
    {33, u"בנק מרכנתיל (כיום בבנק דיסקונט)"},
    {34, u"בנק ערבי ישראלי"},
    {37, u"בנק אוף ג'ורדן"},
    {38, u"בנק קומרשיאל בנק אוף פלשתין"},
    {39, u"בנק סטייט בנק אוף אינדייה"},
    {43, u"בנק ג'ורדן נשיונל בנק פי.אל.סי. עמן"},
    {46, u"בנק מסד"},
    {48, u"בנק עובד לראומי נתניה (כיום בבנק אוצר החיל)"},
    {49, u"בנק ערב בנק"},
    {52, u"בנק פאג\"י"},
    {54, u"בנק ירושלים"},
    {66, u"בנק קהיר-עמן"},
    {67, u"בנק ערב-לנד"},
    {68, u"בנק אוצר השלטון המקומי"},
    {71, u"בנק קומרשיאל ג'ורדן"},
    {73, u"בנק ערב איסמליק"},
    {74, u"בנק בריטיש בנק אוף מידל איסט"},
    {76, u"בנק השקעות פלשתין"},
    {81, u"בנק פלשתין איסלמיק"},
    {82, u"בנק אלקודס לפיתוח והשקעות"},
    {83, u"בנק יוניון בנק"},
    {84, u"בנק האוזינג"},
    {89, u"בנק פלשתין"},
    {93, u"בנק ג'ורדן כווית"},
    {99, u"בנק ישראל"},
};

const CodeName kExecutionOffices[] = {
    {1, u"אילת"},       {2, u"אשדוד"},      {3, u"אשקלון"},     {4, u"באר שבע"},
    {5, u"בית שאן"},    {6, u"דימונה"},     {7, u"הרצליה"},     {8, u"חיפה"},
    {9, u"חדרה"},       {10, u"טבריה"},     {11, u"ירושלים"},   {12, u"כפר סבא"},
    {13, u"נצרת"},      {14, u"נתניה"},     {15, u"עכו"},       {16, u"עפולה"},
    {17, u"פתח תקוה"},  {18, u"צפת"},       {19, u"קריות"},     {20, u"קרית גת"},
    {21, u"קרית שמונה"}, {22, u"ראש\"צ"},   {23, u"רחובות"},    {24, u"רמלה"},
    {25, u"תל אביב"},
};

// Linear search, so the order of a table's rows is free. An unknown code gives a null string, not
// an error.
template <std::size_t N>
QString LookUp(const CodeName (&table)[N], int code) {
    for (const CodeName& e : table)
        if (e.code == code) return QString::fromUtf16(e.name);
    return QString();
}

} // namespace

QString GetBankName(int bankCode) { return LookUp(kBanks, bankCode); }

QString GetExecutionOfficeTown(int officeCode) { return LookUp(kExecutionOffices, officeCode); }

void OpenFilePshooma() {
    // The count is taken only when the file is opened here; later calls return early and keep it.
    if (gPshoomaFile.isOpen()) return;
    const QString path = gRoot + QStringLiteral("pshooma");
    // The table is only read: a copy installed read-only still opens.
    if (gPshoomaFile.tryOpen(path, int(sizeof(RecPshooma))) != 0)
        gPshoomaFile.open(path, int(sizeof(RecPshooma)), RecordFile::Access::ReadOnly);
    gPshoomaCount = gPshoomaFile.count();
}

// Reads lines of the form number|name in UTF-8. Blank lines, lines starting with # and lines
// without a bar are skipped, as are entries with a bad number or no name. Only the first bar
// separates, so a further one stays in the name.
QList<PshoomaEntry> ReadPshoomaText(const QString& hostPath) {
    QList<PshoomaEntry> out;
    QFile f;
    if (hostPath.isEmpty() || !OpenRegularFileForReading(f, hostPath, QIODevice::Text)) return out;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QChar('#'))) continue;
        const qsizetype bar = line.indexOf(QChar('|'));
        if (bar < 0) continue;
        bool ok = false;
        PshoomaEntry e;
        e.number = line.left(bar).trimmed().toInt(&ok);
        e.name = line.mid(bar + 1).trimmed();
        // The upper limit keeps the number within the two digits that BuildPshoomaTable writes.
        if (ok && e.number >= 1 && e.number <= 99 && !e.name.isEmpty()) out.append(e);
    }
    return out;
}

// The record position is the office number, so the table runs to the highest number given and gaps
// stay as cleared records. Numbers must be 1 or more, as they index the vector; of duplicates the
// last one wins.
QByteArray BuildPshoomaTable(const QList<PshoomaEntry>& offices) {
    int last = 0;
    for (const PshoomaEntry& e : offices) last = std::max(last, e.number);
    std::vector<RecPshooma> recs(static_cast<std::size_t>(last));
    for (RecPshooma& r : recs) r.text.clear();
    for (const PshoomaEntry& e : offices) {
        const QString number = QString::number(e.number).rightJustified(2, QChar('0'));
        // Matches the offsets RecPshooma reads: 4 blanks, the name cut or padded to 16, then 40
        // blanks put the number at offset 60. Office 7 is stored as "07".
        const QString text = QString(4, QChar(' ')) + e.name.left(16).leftJustified(16, QChar(' ')) +
                             QString(40, QChar(' ')) + number;
        recs[std::size_t(e.number - 1)].text.set(text);
    }
    return QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(RecPshooma)));
}

void InstallPshoomaTable() {
    // An open table is left alone, so this has to run before the first lookup.
    if (gPshoomaFile.isOpen()) return;
    const QString table = gRoot + QStringLiteral("pshooma");
    const QString source = TableTextSource(table, QStringLiteral("pshooma.txt"),
                                           ShippedDataFile(QStringLiteral("pshooma"), QStringLiteral("pshooma.txt")));
    if (source.isEmpty()) return;
    const QList<PshoomaEntry> offices = ReadPshoomaText(source);
    // A list without a single valid entry must not replace an existing table with an empty one.
    if (offices.isEmpty()) return;
    WriteFileAtomically(table, BuildPshoomaTable(offices));
}

QString PshoomaPrompt() { return QStringLiteral("נא בחר פקיד שומה           "); }

QString PshoomaEntryText(const RecPshooma& rec) {
    return rec.name() + QStringLiteral("  ") + rec.code();
}

// Returns the named offices up to maxOffice or the end of the table, whichever comes first. Each
// read overwrites the shared gRecPshooma, which is left holding the last record read.
QList<PshoomaOffice> PshoomaPickList(int maxOffice) {
    OpenFilePshooma();
    QList<PshoomaOffice> list;
    const std::int32_t last = std::min<std::int32_t>(gPshoomaCount, maxOffice);
    for (std::int32_t n = 1; n <= last; ++n) {
        gPshoomaFile.read(n, gRecPshooma);
        // Numbers without an office have no name and are left out, so a list position is not an
        // office number; the entry carries its own.
        if (gRecPshooma.name().trimmed().isEmpty()) continue;
        list.append({int(n), PshoomaEntryText(gRecPshooma)});
    }
    return list;
}

QString PshoomaName(int officeNo) {
    OpenFilePshooma();
    // Office 0 means none in the business details, and it gives an empty name here without a read.
    if (officeNo < 1 || officeNo > gPshoomaCount) return {};
    gPshoomaFile.read(officeNo, gRecPshooma);
    return gRecPshooma.name().trimmed();
}

} // namespace kem
