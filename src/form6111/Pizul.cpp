/*
 * Keeps the parts into which an account's amount is divided among form codes, and prints them
 * account by account. Both work on one shared record file in which account 0 marks a free record,
 * so saving reuses places and giving up a split does not shorten the file. Printing first sums the
 * whole year and marks the divided accounts, then prints a block for each marked one.
 */
#include "form6111/Pizul.h"

#include <cstring>

#include "form6111/Form6111Load.h"
#include "form6111/Tofes6111Table.h"
#include "form6111/globals.h"
#include "form6111/records.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "printengine/ByRef.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {

// A file that is not open gives an empty list, the same answer as an account without parts, so the
// caller cannot tell the two apart.
std::vector<PizulPart> ReadPizulParts(std::int16_t account) {
    std::vector<PizulPart> out;
    if (!gPzlFile.isOpen()) return out;
    RecordScanner scan(gPzlFile, 1, gPzlFile.count());
    while (const RecPzl* r = scan.nextAs<RecPzl>())
        if (r->account == account && r->amount != 0) out.push_back({r->code, r->amount});
    return out;
}

// Writes front to back, then clears what is left over. If the records belong to accounts 7, 3, 0
// and 7, two rows for account 7 go to records 1 and 3, and record 4 is freed. Without rows, last
// stays 0 and the clearing pass covers the whole file.
void SavePizulParts(std::int16_t account, const std::vector<PizulPart>& rows, bool withRows) {
    std::int32_t last = 0;   // the last record written
    // The account's records and the free ones it takes are chosen and
    // written as one step.
    RecordFileLock lock(gPzlFile);
    if (withRows) {
        std::int32_t start = 1;
        bool appending = false;
        for (const PizulPart& part : rows) {
            if (part.amount == 0 || part.code <= 0) continue;
            std::int32_t target = 0;
            const std::int32_t count = gPzlFile.count();
            if (!appending)
                for (std::int32_t n = start; n <= count; ++n) {
                    RecPzl r;
                    gPzlFile.read(n, r);
                    if (r.account == 0 || r.account == account) {
                        target = n;
                        break;
                    }
                }
            if (target == 0) {
                // Once the search fails, no later record can be reused, so the remaining rows go
                // straight to the end.
                appending = true;
                target = count + 1;
            }
            RecPzl rec;
            // Clears the whole record first, so bytes not assigned below do not reach the file
            // with stray contents.
            std::memset(&rec, 0, sizeof rec);
            rec.account = account;
            rec.code = part.code;
            rec.amount = part.amount;
            rec.reserved38.clear();
            gPzlFile.write(target, rec);
            last = target;
            start = target + 1;
        }
    }
    const std::int32_t count = gPzlFile.count();
    // Records up to last need no look: each was either rewritten above or belongs to another
    // account.
    for (std::int32_t n = last + 1; n <= count; ++n) {
        RecPzl r;
        gPzlFile.read(n, r);
        if (r.account != account) continue;
        r.account = 0;
        r.code = 0;
        r.amount = 0;
        gPzlFile.write(n, r);
    }
}

namespace {

constexpr std::int32_t kStay = 1, kNewLine = 2;

void Heading() {
    TiloPrintEngine& e = ReportEngine();
    e.sCurrentY(e.gtTopMargin());
    e.sFontName(QStringLiteral("arial"));
    e.sFontSize(16);
    e.sFontbold(true);
    e.sFontunderline(true);
    e.sForeColor(0x0000FF);   // red (RGB 255, 0, 0)
    e.centerIT(gTikName + QStringLiteral(" - ") + QStringLiteral("חברה מספר ") + gTikNumber, kNewLine);
    e.JumpToNextLine();
    e.centerIT(QStringLiteral("פרוט סכומים שפוצלו בטופס 6111"), kNewLine);
    e.JumpToNextLine();
    e.centerIT(QStringLiteral("לשנת המס ") + gShnatMas, kNewLine);
    e.JumpToNextLine();
    e.JumpToNextLine();
}

void BlockFont() {
    TiloPrintEngine& e = ReportEngine();
    e.sFontSize(10);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.sForeColor(0);
}

void TextAt(float x, const QString& text, std::int32_t entr = kStay) {
    ReportEngine().sCurrentX(x);
    ReportEngine().printText(text, entr);
}

void Rule(float from, float to, std::int16_t code, std::int32_t kind = 0) {
    std::int32_t entr = kNewLine;
    ReportEngine().fxPrintingChars(from, to, code, 0, entr, kind);
}

// Heading leaves a large, red, underlined font behind, so the block font has to be set again
// before printing goes on.
void HeadingAfterBreak() {
    if (!ReportEngine().gtAfterPage()) return;
    Heading();
    BlockFont();
}

void PageIfNeeded() {
    float reserve = 0;
    NewPageIfNeeded(reserve);
    HeadingAfterBreak();
}

} // namespace

void PrintPizul() {
    OpenTofes6111();
    OpenFilePzl();
    OpenFileTik6111();
    // Accounts count from 1, so the list has one place more than there are accounts and place 0
    // stays unused.
    gIndHasPizul.assign(std::size_t(std::max(gIndCount, 0)) + 1, false);
    // The month range must be set before the summing, so that the sums cover the whole year.
    gFromMonth = 1;
    gToMonth = 12;
    SumIndexByMonths();
    const auto none = [] {
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("לא קיימים פיצולים של סכומים");
        r.title = ProgramTitle();
        ShowMsgBox(r);
    };
    // A single record is a split like any other.
    if (gPzlFile.count() == 0) {
        none();
        return;
    }
    MarkSplitAccounts();
    bool any = false;
    for (std::int32_t n = 1; n <= gIndCount; ++n) any = any || gIndHasPizul[std::size_t(n)];
    if (!any) {
        none();
        ShellBackToMainMenu();
        ShellEnableMainMenus();
        return;
    }
    const std::vector<Tofes6111Line> lines = ReadTofes6111Lines();
    const std::vector<std::int16_t> record = BuildKod6111Record(lines);
    OpenPrintPreview();
    Heading();
    TiloPrintEngine& e = ReportEngine();
    for (std::int32_t n = 1; n <= gIndCount; ++n) {
        if (!gIndHasPizul[std::size_t(n)]) continue;
        HeadingAfterBreak();
        gIndFile.read(n, gRecInd);
        BlockFont();
        const QString number = Format(n, QStringLiteral("####"));
        TextAt(850.5f, QStringLiteral("מספר קוד: ") + number);
        TextAt(2300, gRecInd.name.str());
        TextAt(8150, QStringLiteral("סכום קוד ") + number);
        // An account beyond the end of the sums list prints 0 instead of reading past it.
        const double sum = n < std::int32_t(gIndNetSums.size()) ? gIndNetSums[std::size_t(n)] : 0.0;
        TextAt(9500, Format(sum, QStringLiteral("#,##0")), kNewLine);
        Rule(9500, 10500, '=');
        // The parts are 32-bit amounts, so their total is kept in 64 bits to avoid overflow.
        std::int64_t total = 0;
        for (const PizulPart& part : ReadPizulParts(std::int16_t(n))) {
            TextAt(850.5f, QStringLiteral("קוד בטופס 6111: ") + Format(part.code, QStringLiteral("####")));
            QString title;
            // record holds positions in lines counted from 1, with 0 for a code that has no line:
            // 12 leads to lines[11]. A code without a line, or outside 1 to 9999, prints an empty
            // title.
            if (part.code >= 1 && part.code <= 9999 && record[std::size_t(part.code)] > 0)
                title = lines[std::size_t(record[std::size_t(part.code)] - 1)].title;
            TextAt(3500, QStringLiteral("כותרת הקוד: ") + title);
            TextAt(7500, QStringLiteral("סכום הקוד בטופס 6111: "));
            TextAt(9500, Format(part.amount, QStringLiteral("#,##0")), kNewLine);
            total += part.amount;
            PageIfNeeded();
        }
        Rule(9500, 10500, 150);
        TextAt(9500, Format(double(total), QStringLiteral("#,##0")), kNewLine);
        Rule(9500, 10500, '=');
        Rule(0, 0, 150, 1);
        e.JumpToNextLine();
        e.JumpToNextLine();
        PageIfNeeded();
    }
    e.printLastPage();
}

} // namespace kem
