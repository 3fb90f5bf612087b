/*
 * Gathers, for the chosen months, the income and expense accounts that have an amount and totals
 * them per form-6111 code in gKod6111Sum. LoadCodingData drives the work, and its order matters:
 * split marks and month sums first, then the sums are zeroed, the code table is read, and the
 * accounts, the reconciliation lines and the splits follow. Later steps correct what earlier ones
 * added, so a step run alone or twice gives wrong totals. The results stay in gCodingData and the
 * shared sums for outputs that run later. A small per-file map, one record per account, is kept
 * here too.
 */
#include "form6111/Form6111Load.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "form6111/MotamFile.h"
#include "form6111/globals.h"
#include "form6111/records.h"
#include "masterdata/MasterDataLink.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shell/globals.h"
#include "platform/RecordUpdate.h"

namespace kem {

CodingData gCodingData;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Every change to a code's sum goes through here, so an amount beyond 32 bits is pinned to the
// limit instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
std::int32_t Clamp32(double v) {
    const double r = RoundHalfEven(v);
    if (r > double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (r < double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

void Tell(const QString& text, const QString& title = ProgramTitle()) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = title;
    gMsgAnswer = ShowMsgBox(r);
}

bool IsIncomeOrExpense(QChar type) { return type == QChar('1') || type == QChar('2') || type == QChar('5'); }

} // namespace

// Two lookups: the code gives a 1-based record number (0 means no line), and record n is lines[n -
// 1]. The pointer refers into `lines`, so it must not be kept across another load, which replaces
// that vector.
const Tofes6111Line* CodingData::lineOf(int code) const {
    if (code < 1 || code > 9999) return nullptr;
    const int r = Kod6111Record[std::size_t(code)];
    if (r < 1 || r > int(lines.size())) return nullptr;
    return &lines[std::size_t(r - 1)];
}

// The vector has one place more than there are accounts, so the account number itself is the index
// and place 0 stays unused. With no split file open, all marks are false.
void MarkSplitAccounts() {
    gIndHasPizul.assign(std::size_t(std::max(gIndCount, 0)) + 1, false);
    if (!gPzlFile.isOpen()) return;
    RecordScanner scan(gPzlFile, 1, gPzlFile.count());
    while (const RecPzl* r = scan.nextAs<RecPzl>())
        if (r->account >= 1 && r->account <= gIndCount) gIndHasPizul[std::size_t(r->account)] = true;
}

CodingLoadEnd AddMtnAmounts() {
    gMtnFile.close();
    const QString path = MtnPath();
    // An empty file counts as no reconciliation at all: it is removed and the load goes on.
    if (FileExists(path) && FileSize(path) == 0) {
        DeleteFile(path);
        return CodingLoadEnd::Complete;
    }
    gMtnPath = path;
    gMtnFile.open(path, int(sizeof(RecMtn)));
    if (gMtnFile.length() > kMtnFullLength) {
        ShowMtnDamagedMessage();
        ShellBackToMainMenu();
        return CodingLoadEnd::MtnDamaged;
    }
    RecordScanner scan(gMtnFile, 1, gMtnFile.count());
    while (const RecMtn* r = scan.nextAs<RecMtn>()) {
        // Tested before the code, so a line without an amount needs no code and does not stop the
        // load.
        if (r->Amount == 0) continue;
        // A code the amounts have no place for counts as none: its amount is
        // never dropped silently.
        if (r->Code6111 > 0 && r->Code6111 <= 9999) {
            std::int32_t& sum = gKod6111Sum[std::size_t(r->Code6111)];
            // Reconciliation amounts are subtracted: a sum of 500 and an amount of 200 leave 300.
            // The arithmetic is done in double, so it cannot overflow before the clamp.
            sum = Clamp32(double(sum) - r->Amount);
            continue;
        }
        gCodingData.MtnCodeMissing = true;
        Tell(QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf +
             QStringLiteral("קיימים סכומי התאמה בדוח התאמה למס הכנסה") + kCrLf +
             QStringLiteral("שלא מוגדר להם קוד של טופס 6111") + kCrLf +
             QStringLiteral("נא עבור לקליטת תנועות לדוח התאמה למס הכנסה") + kCrLf +
             QStringLiteral("והשלם שם את הגדרות הקודים של טופס 6111"));
        return CodingLoadEnd::MtnCodeMissing;
    }
    return CodingLoadEnd::Complete;
}

// Must follow ListAccounts, whose rows and additions it corrects. Example: an expense account of
// 1,000 on code 3010 with parts of 600 on 3020 and 400 on 3030 ends with nothing on 3010, 600 on
// 3020 and 400 on 3030.
void AddSplitAmounts() {
    gIndHasPizul.assign(std::size_t(std::max(gIndCount, 0)) + 1, false);
    // Every record counts, a single one too. A part enters its code with the
    // sign its account's own amount would have there.
    if (gPzlFile.isOpen()) {
        RecordScanner scan(gPzlFile, 1, gPzlFile.count());
        while (const RecPzl* r = scan.nextAs<RecPzl>()) {
            if (r->account < 1 || r->account > gIndCount) continue;
            if (r->code >= 1 && r->code <= 9999) {
                RecInd ind;
                gIndFile.read(r->account, ind);
                // Split records hold no kind, so it is taken from the account's index record by
                // the rule ListAccounts uses: type 2 is "2", anything else "9".
                const QString kind = ind.type.at(0) == QChar('2') ? QStringLiteral("2") : QStringLiteral("9");
                std::int32_t& sum = gKod6111Sum[std::size_t(r->code)];
                sum = Clamp32(double(sum) + Kod6111AccountSign(kind, r->code) * double(r->amount));
            }
            // Set even when the part has no usable code: the account still counts as split.
            gIndHasPizul[std::size_t(r->account)] = true;
        }
    }
    // A split account counts only through its parts: what its own amount
    // added is taken out again.
    for (const CodingRow& row : gCodingData.rows) {
        if (row.account < 1 || row.account > gIndCount || !row.split || row.code < 1 || row.code > 9999) continue;
        // ListAccounts adds an amount only when its code has a table line; without the same test
        // here, an amount that was never added would be taken out.
        if (!gCodingData.lineOf(row.code)) continue;
        std::int32_t& sum = gKod6111Sum[std::size_t(row.code)];
        sum = Clamp32(double(sum) - Kod6111AccountSign(row.kind, row.code) * RoundHalfEven(row.sum));
    }
}

// Example: income of 800 on code 5210 enters form 6111 as -800, but the profit and loss by codes
// as 800. An expense on 5510 keeps its sign in both, while 2068 and 3568 turn the sign whatever
// the kind or mode.
int Kod6111AccountSign(const QString& kind, int code) {
    if (code == 2068 || code == 3568) return -1;
    const bool creditCode = (code >= 5110 && code <= 5290) || code == 5510 || code == 5810;
    if (!gRv6111Mode && kind == QLatin1String("9") && creditCode) return -1;
    return 1;
}

namespace {

void PartnerDefaults() {
    if (gBusinessKind != QLatin1String("3")) return;
    for (int i = 0; i < 10; ++i) {
        const double share = Val(gRecHgdrWin.partnerShare[i].str());
        // This keeps the number of the last slot that qualifies, not how many do: with slots 1 and
        // 3 filled the result is 3.
        if (!gRecHgdrWin.partnerName[i].isBlank() && share > 0 && share <= 100) gPartnerCount = i + 1;
    }
    gChosenPartner = 1;
}

void PlaceRhnAmounts() {
    if (OpenFileRhn() > 0) gRhnFile.read(1, gRecRhn);
    const std::pair<int, int> rhnSlots[8] = {{5210, 0}, {5220, 1}, {5310, 2}, {5320, 3},
                                          {1400, 10}, {1450, 11}, {2005, 12}, {2095, 13}};
    // These amounts are assigned, not added, so this must run after the sums are zeroed and before
    // ListAccounts; run later, it would wipe out account amounts on the same codes.
    for (const auto& [code, slot] : rhnSlots) gKod6111Sum[std::size_t(code)] = gRecRhn.amount[slot];
}

void ListAccounts() {
    CodingData& d = gCodingData;
    d.rows.clear();
    RecordScanner scan(gIndFile, 1, gIndCount);
    while (const RecInd* rec = scan.nextAs<RecInd>()) {
        const std::int32_t n = scan.number();
        const QChar type = rec->type.at(0);
        const double sum = n < std::int32_t(gIndNetSums.size()) ? gIndNetSums[std::size_t(n)] : 0.0;
        // Sums of at most 0.999 either way are left out, so 0.50 is not listed and -1.00 is.
        // Written as a negation, the test also drops a sum that is not a number.
        if (!IsIncomeOrExpense(type) || !(std::fabs(sum) > 0.999)) continue;
        CodingRow row;
        row.account = n;
        row.kind = type == QChar('2') ? QStringLiteral("2") : QStringLiteral("9");
        // Relies on MarkSplitAccounts having run in this load.
        row.split = n < std::int32_t(gIndHasPizul.size()) && gIndHasPizul[std::size_t(n)];
        row.name = rec->name.trimmed();
        row.sum = sum;
        const int c = rec->code6111;
        // A code outside the range leaves row.code at 0; the row is still listed, and
        // FindMissingCode reports it.
        if (c >= 1 && c <= 9999) {
            row.code = c;
            if (const Tofes6111Line* line = d.lineOf(c)) {
                row.codeTitle = line->title;
                std::int32_t& total = gKod6111Sum[std::size_t(c)];
                total = Clamp32(double(total) + Kod6111AccountSign(row.kind, c) * sum);
            } else if (!d.TableCodeWarned) {
                // The flag limits the message to one per load, however many accounts have such a
                // code. The row keeps the code without a title, and its amount enters no sum.
                d.TableCodeWarned = true;
                Beep();
                MsgBoxRequest r;
                r.text = QStringLiteral("נא שים לב!") + kCrLf + QStringLiteral("קבעת באינדכס הכנסות והוצאות שיוך לקוד ") +
                         QString::number(c) + QStringLiteral(" של טופס 6111") + kCrLf +
                         QStringLiteral("אולם הקוד אינו קיים בטופס 6111.") + kCrLf +
                         QStringLiteral("נא בדוק בקליטת הכנסות והוצאות את תקינות שיוך הקודים של טופס 6111");
                gMsgAnswer = ShowMsgBox(r);
            }
        }
        d.rows.push_back(row);
    }
}

} // namespace

CodingLoadEnd LoadCodingData() {
    CodingData& d = gCodingData;
    d.CodesChanged = false;
    d.TableCodeWarned = false;
    d.MtnCodeMissing = false;
    d.rows.clear();
    if (gIndCount == 0) return CodingLoadEnd::NoIndex;
    OpenTofes6111();
    OpenFileTik6111();
    OpenFileRhn();
    OpenFilePzl();
    MarkSplitAccounts();
    SumIndexByMonths();
    std::fill(gKod6111Sum.begin(), gKod6111Sum.end(), 0);
    if (gRv6111Mode) PlaceRhnAmounts();
    d.lines = ReadTofes6111Lines();
    // Must be built from the lines just read and before ListAccounts, because lineOf needs both.
    d.Kod6111Record = BuildKod6111Record(d.lines);
    ListAccounts();
    const CodingLoadEnd end = AddMtnAmounts();
    if (end != CodingLoadEnd::Complete) return end;
    AddSplitAmounts();
    PartnerDefaults();
    return CodingLoadEnd::Complete;
}

// The ranges of the two kinds are separate except for 5510 and 5810, which suit both: 5200 fits
// only "9" and 5350 only "2". Any other kind accepts every code.
bool Kod6111FitsRowKind(const QString& kind, int c) {
    const auto in = [c](int a, int b) { return c >= a && c <= b; };
    if (kind == QLatin1String("2")) return in(1320, 5099) || in(5310, 5390) || c == 5510 || c == 5810;
    if (kind == QLatin1String("9"))
        return in(1010, 1099) || in(5110, 5290) || c == 2068 || c == 3568 || c == 5510 || c == 5810;
    return true;
}

int FindMissingCode(const std::vector<CodingRow>& rows, QString& message) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CodingRow& row = rows[i];
        // A row without an amount may lack a code, as it adds nothing to the form.
        if (row.sum == 0) continue;
        if (row.code == 0) {
            message = QString(QChar(kLrm)) + QStringLiteral("קיימים סכומים בטבלה שלא יוחס להם קוד מטופס 6111") + kCrLf +
                      QStringLiteral("נא לוודא שבכל השורות קיים קוד מטופס 6111");
            return int(i);
        }
        // Checked against the table of the last load, so LoadCodingData must have run for the same
        // tax year.
        if (!gCodingData.lineOf(row.code)) {
            message = QString(QChar(kLrm)) + QStringLiteral("קיימים סכומים בטבלה שהקוד שיוחס להם אינו קיים בטופס 6111 לשנת המס ") +
                      gShnatMas + kCrLf + QStringLiteral("קוד ") + QString::number(row.code) +
                      QStringLiteral(" בשורה של קוד תבלית ") + QString::number(row.account) + kCrLf +
                      QStringLiteral("נא לוודא שבכל השורות קיים קוד מטופס 6111");
            return int(i);
        }
    }
    return -1;
}

// ---- The per-file map ----------------------------------------------------------

void OpenFileTik6111() {
    gTik6111File.close();
    gTik6111File.open(TikFolder() + gTikNumber + QStringLiteral(".6111"), int(sizeof(RecTik6111)));
    if (gTik6111File.length() == 0) InitFileTik6111();
}

// Writes one record with code 0 per account, so that record n belongs to account n. With no
// accounts nothing is written and the file stays empty, so the next open tries again.
void InitFileTik6111() {
    std::vector<RecTik6111> recs(std::size_t(std::max(gIndCount, 0)));
    for (RecTik6111& r : recs) {
        r.code = 0;
        r.reserved.clear();
    }
    if (!recs.empty()) gTik6111File.writeRecords(1, recs.data(), std::int32_t(recs.size()));
}

void WriteTik6111Code(std::int32_t account, std::int16_t code) {
    UpdateRecord(gTik6111File, account, gRecTik6111, [code](RecTik6111& r) { r.code = code; });
}

} // namespace kem
