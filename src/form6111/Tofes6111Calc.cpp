/*
 * Works out the totals of form 6111 in one table of sums indexed by code, and prints the form.
 * PrintTofes6111Form runs the steps in order: partner, identifiers, changes to the sums, the walk
 * over the form's lines, and a check that decides whether the printout is kept. The walk writes
 * totals back into the table, where later rows and the check read them, so the amounts must be in
 * place before it starts. The run's early exits come before its own first change to the table.
 */
#include "form6111/Tofes6111Calc.h"

#include <algorithm>
#include <limits>

#include "form6111/Form6111Load.h"
#include "form6111/GeneralDetails6111.h"
#include "form6111/Tofes6111Print.h"
#include "form6111/frmIdkunKlali6111.h"
#include "form6111/frmKodForTofes6111.h"
#include "form6111/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"
#include "shell/Guards.h"
#include "shell/globals.h"
#include "vat/frmShootafim.h"
#include "vat/globals.h"
#include "shared/publisher.h"

namespace kem {

Tofes6111RunState gTofes6111Run;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Codes whose sums the walk calculates; the check leaves them out, as adding them would count
// their details twice.
constexpr int kTotalCodes[] = {104,  370,  400,  500,  1000, 1300, 2000, 3000, 3500, 5000, 5100, 5200, 5300,
                               5500, 5600, 5700, 5800, 7100, 7200, 7300, 7400, 7600, 7700, 7800, 8000, 8200,
                               8300, 8400, 8500, 8600, 9100, 9200, 9400, 9500, 9600, 9700, 9800, 9900};

std::int32_t& Sum(int code) { return gKod6111Sum[std::size_t(code)]; }

// Sums are added in 64 bits and brought to the nearest 32-bit limit here, so an overflow stops at
// the limit instead of changing sign.
std::int32_t Clamp(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

std::int64_t SumRange(int from, int to) {
    std::int64_t s = 0;
    for (int c = from; c <= to; ++c) s += Sum(c);
    return s;
}

bool IsHeadingRecord(int code) { return (code > 20000 && code != 20104) || code == 100; }

bool TakesSecondLine(int code) { return code == 320 || code == 330 || code == 490 || code == 510; }

QString Attention() { return QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב"); }

void Warn(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
}

bool PartnerForm() { return IsPartnership() && gShnatMasNum > 2010; }

// The partners window in its picking mode.
void PickPartner() {
    gShootafimChooseMode = true;
    frmShootafim::ShowShootafim();
    gShootafimChooseMode = false;
}

// Step 1; false when the run ends.
bool ChoosePartner() {
    if (!PartnerForm()) return true;
    CheckShootafim();
    if (gCancelAction) return false;
    // A cancelled pick must not fall back on the partner of the load.
    gChosenPartner = 0;
    PickPartner();
    // Anything outside 1 to 10 counts as no choice and cancels the run.
    if (gChosenPartner >= 1 && gChosenPartner <= 10) return true;
    gChosenPartner = 0;
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("לא בחרת שותף");
    gMsgAnswer = ShowMsgBox(r);
    gCancelAction = true;
    ShellBackToMainMenu();
    return false;
}

// Step 4; false (after the window that corrects the value) when a check failed.
bool SettleIdentifiers() {
    Tofes6111RunState& s = gTofes6111Run;
    const Identifiers6111 ids = Identifiers6111Checked();
    const bool partner = PartnerForm();
    if (partner) {
        // Partners count from 1 and the array from 0, so ChoosePartner must already have settled
        // on 1 to 10. The one number, padded to nine, serves as both identity and file number.
        s.MisparZehut = PadZeros(gRecHgdrWin.partnerTikMas[gChosenPartner - 1].trimmed(), 9);
        s.MisparTikMas = s.MisparZehut;
    } else {
        s.MisparZehut = ids.zehut;
        s.MisparTikMas = PadZeros(ids.tikMas, 9);
    }
    // Opens the window where the failing number is kept and ends the run, even if the number is
    // corrected there. The last two numbers come from the general details for a partner as well,
    // so they never lead to the partners window.
    const auto fail = [](bool partnersWindow) {
        if (partnersWindow) PickPartner();
        else OpenGeneralDetails();
        gCancelAction = true;
        return false;
    };
    // A company has no identity number (nine zeros); every file number is required.
    if (CheckIdNumber(s.MisparZehut, QStringLiteral("מספר תעודת זהות"), 1) != 0) return fail(partner);
    if (CheckIdNumber(s.MisparTikMas, QStringLiteral("מספר תיק מס הכנסה"), 0) != 0) return fail(partner);
    gMisparTikNikooiim = ids.tikNikooiim;
    if (CheckIdNumber(gMisparTikNikooiim, QStringLiteral("מספר תיק ניכויים"), 1) != 0) return fail(false);
    gMisparTikMam = ids.tikMam;
    if (CheckIdNumber(gMisparTikMam, QStringLiteral("מספר תיק מע'מ"), 1) != 0) return fail(false);
    return true;
}

// Step 8: the capital-gain and stock amounts of record 1 of the .rhn file.
void ApplyRhnAmounts() {
    OpenFileRhn();
    gRhnFile.read(1, gRecRhn);
    const std::int32_t* a = gRecRhn.amount;
    // The amounts are applied to what the table holds, so a second call on the same table would
    // apply them twice. With 1000 in code 5210 and 300 in a[0], 700 remains.
    Sum(5210) = Clamp(std::int64_t(Sum(5210)) - a[0]);
    Sum(5220) = Clamp(std::int64_t(Sum(5220)) - a[1]);
    Sum(5310) = Clamp(std::int64_t(Sum(5310)) + a[2]);
    Sum(5320) = Clamp(std::int64_t(Sum(5320)) + a[3]);
    Sum(1400) = Clamp(std::int64_t(Sum(1400)) + a[10]);
    Sum(1450) = Clamp(std::int64_t(Sum(1450)) - a[11]);
    Sum(2005) = Clamp(std::int64_t(Sum(2005)) + a[12]);
    Sum(2095) = Clamp(std::int64_t(Sum(2095)) - a[13]);
}

} // namespace

bool IsTotalCode6111(int code) { return std::find(std::begin(kTotalCodes), std::end(kTotalCodes), code) != std::end(kTotalCodes); }

// Goes through the lines once in their given order, gathering details until a total row takes
// them. If rows 1010 and 1020 with -300 and -200 are all that was gathered before the row of 1000,
// that total becomes -500 and gathering starts again from 0. Without a printer only the sums are
// worked out. NetProfitSum6111 is not reset here, so the caller has to clear it first.
void WalkTofes6111Rows(const std::vector<Tofes6111Line>& lines, Tofes6111Printer* printer) {
    Tofes6111RunState& s = gTofes6111Run;
    s.RunningTotal6111 = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Tofes6111Line& line = lines[i];
        const int code = line.code;
        if (IsHeadingRecord(code)) {
            if (printer) printer->Heading(line);
        } else if (IsTotalCode6111(code)) {
            // Four totals are read from the table instead of the running total. 400 needs 104 and
            // 370, and 500 needs 400, so their rows must come in that order.
            std::int64_t total = s.RunningTotal6111;
            if (code == 104) total = std::int64_t(Sum(100)) + Sum(103);
            else if (code == 370) total = SumRange(110, 369);
            else if (code == 400) total = std::int64_t(Sum(104)) + Sum(370) + Sum(383);
            else if (code == 500) total = SumRange(430, 490) + Sum(400);
            s.RunningTotal6111 = Clamp(total);
            Sum(code) = s.RunningTotal6111;
            if (printer) printer->TotalRow(line, s.RunningTotal6111);
            // The total of 400 goes on growing with the rows that follow it.
            if (code != 400) s.RunningTotal6111 = 0;
            continue;
        } else if (code == 6666) {
            // The profit is what rows 1001 to 5599 have gathered so far, so they have to come
            // before this row. Code 104 reads 100, so its row has to come after.
            s.RunningTotal6111 = s.NetProfitSum6111;
            Sum(100) = Sum(6666) = s.NetProfitSum6111;
            if (printer) printer->TotalRow(line, s.RunningTotal6111);
            s.RunningTotal6111 = 0;
        }
        // Heading rows and 6666 reach this test too; total rows have already left.
        if (line.kind != 0) continue;
        const bool inTable = code >= 1 && code <= 9999;
        const std::int32_t amount = inTable ? Sum(code) : 0;
        const Tofes6111Line* second = nullptr;
        // Steps over the line taken as second, so the loop does not handle it again as a row of
        // its own.
        if (TakesSecondLine(code) && i + 1 < lines.size()) second = &lines[++i];
        if (printer) printer->DetailRow(line, amount, second);
        if (amount == 0) continue;
        // Codes 510 to 699 are printed but stay out of the running total. Total rows do not get
        // this far, so the net profit does not count their details twice.
        if (code < 510 || code > 699) s.RunningTotal6111 = Clamp(std::int64_t(s.RunningTotal6111) + amount);
        if (code >= 1001 && code <= 5599) s.NetProfitSum6111 = Clamp(std::int64_t(s.NetProfitSum6111) + amount);
    }
}

// Adds the table up again by code, independently of the line order, and compares at each group's
// last code: at 1098 the gathered sum must equal code 1000. It goes on after a mismatch, so each
// wrong group gets its own warning.
bool CheckTofes6111Sums() {
    Tofes6111RunState& s = gTofes6111Run;
    s.SumCheckFailed6111 = false;
    if (Sum(6666) != Sum(100)) {
        Warn(Attention() + kCrLf + QStringLiteral("סכום קבוצה 6666 חייב להיות זהה לסכום קבוצה 100"));
        s.SumCheckFailed6111 = true;
    }
    static const std::pair<int, int> kCheckPoints[] = {{1098, 1000}, {1499, 1300}, {2098, 2000}, {3199, 3000},
                                                      {3699, 3500}, {5098, 5000}, {5199, 5100}, {5298, 5200},
                                                      {5398, 5300}, {5598, 5500}, {5698, 5600}, {5798, 5700},
                                                      {5898, 5800}};
    std::int64_t sum = 0;
    for (int c = 100; c <= 9989; ++c) {
        if (IsTotalCode6111(c) || c == 6666 || c == 7000 || c == 8888 || c == 9000) continue;
        if (c >= 501 && c <= 699) {
            // Keeps the codes up to 500 out of the first checked group, which would otherwise
            // include them.
            sum = 0;
            continue;
        }
        sum += Sum(c);
        const auto* point = std::find_if(std::begin(kCheckPoints), std::end(kCheckPoints),
                                         [c](const auto& p) { return p.first == c; });
        if (point == std::end(kCheckPoints)) continue;
        const int group = point->second;
        if (sum != Sum(group)) {
            s.SumCheckFailed6111 = true;
            Warn(Attention() + kCrLf + QStringLiteral("סכום קבוצה") + QStringLiteral(" ") + QString::number(group) +
                 QStringLiteral(" ") + QStringLiteral("הינו") + QStringLiteral(" ") + QString::number(Sum(group)) +
                 kCrLf + QStringLiteral("בעוד שסיכום הסכומים בתוך הקבוצה מגיע לסך") + QStringLiteral(" ") +
                 QString::number(sum) + kCrLf + QString(QChar(kLrm)) + QStringLiteral(".") +
                 WithMakerLine(QStringLiteral("נא בדוק ותקן"), kCrLf,
                               QString(QChar(kLrm)) + QStringLiteral(".") +
                                   QStringLiteral("אם אינך מאתר את התקלה נא פנה לתמיכה של חברת ")));
        }
        // Cleared after a mismatch as well, so one wrong group does not spoil the next.
        sum = 0;
    }
    return !s.SumCheckFailed6111;
}

void PrintTofes6111Form() {
    Tofes6111RunState& s = gTofes6111Run;
    gCancelAction = false;
    if (!ChoosePartner()) return;
    s.NetProfitSum6111 = 0;
    gCancelAction = false;
    if (gCodingData.MtnCodeMissing) {
        gCancelAction = true;
        return;
    }
    if (!SettleIdentifiers()) return;
    // The sign is turned before the walk, so the running total and the net profit take these codes
    // reversed. Negating in 64 bits lets -2147483648 become 2147483647 instead of overflowing.
    for (int c = 1001; c <= 1099; ++c) Sum(c) = Clamp(-std::int64_t(Sum(c)));
    // Code 480 lies within 430 to 490, so from tax year 2008 the carried losses enter the total of
    // code 500.
    if (CarriedLosses() > 0 && gShnatMasNum > 2007) Sum(480) = CarriedLosses();
    Tofes6111Printer printer;
    printer.Start();
    ApplyRhnAmounts();
    OpenTofes6111();
    WalkTofes6111Rows(ReadTofes6111Lines(), &printer);
    // The rows have already gone to the printer when the check runs, so a failed check has to
    // discard them.
    if (CheckTofes6111Sums()) printer.Finish();
    else printer.Discard();
}

void OpenGeneralDetails() {
    frmIdkunKlali6111::ShowIdkunKlali6111();
    // A null from current() means there is no such window to close.
    if (frmKodForTofes6111* w = frmKodForTofes6111::current()) w->close();
}

} // namespace kem
