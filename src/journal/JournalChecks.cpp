#include "journal/JournalChecks.h"

#include <algorithm>
#include <map>

#include "issuing/mdlMismachim.h"
#include "journal/JournalMessages.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/linesides.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

constexpr std::int32_t kStay = 1, kNewLine = 2;

struct IndexTypes {
    std::vector<int> type;
    std::int32_t pikadon = 0, hotzLakoach = 0;
};

// The type of every index account and the two trust accounts (a later
// account of the same key replacing an earlier one).
IndexTypes ReadIndexTypes() {
    IndexTypes t;
    t.type.assign(std::size_t(std::max(gIndCount, 0)) + 1, 0);
    RecordScanner scan(gIndFile, 1, gIndCount);
    while (const RecInd* rec = scan.nextAs<RecInd>()) {
        t.type[std::size_t(scan.number())] = int(Val(rec->type.str()));
        const QString key = rec->key.trimmed();
        if (key == PikadonKey()) t.pikadon = scan.number();
        if (key == HotzLakoachKey()) t.hotzLakoach = scan.number();
    }
    return t;
}

void Progress(ProgressBar* bar, std::int32_t max) {
    if (!bar) return;
    bar->setMin(0);
    bar->setMax(max);
    bar->setValue(0);
    bar->show();
}

void PrintGaps(const InvoiceGaps& g) {
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    PrintReportHeader(2, QString(), true);
    for (int i = 0; i < 4; ++i) e.JumpToNextLine();
    e.sCurrentX(850.5f);
    e.sFontbold(true);
    e.sFontSize(14);
    e.sFontunderline(true);
    e.printText(QStringLiteral("בוצעה בדיקת רציפות חשבוניות של הכנסות כדלקמן:"), kNewLine);
    e.sFontbold(false);
    e.sFontSize(12);
    e.sFontunderline(false);
    e.JumpToNextLine();
    e.JumpToNextLine();
    e.sCurrentX(850.5f);
    e.printText(QStringLiteral("מספר חשבונית ראשונה שזוהתה ") + QString::number(g.first), kNewLine);
    e.JumpToNextLine();
    e.sCurrentX(850.5f);
    e.printText(QStringLiteral("מספר חשבונית אחרונה שזוהתה ") + QString::number(g.last), kNewLine);
    e.JumpToNextLine();
    e.sCurrentX(850.5f);
    e.sFontbold(true);
    e.sFontSize(12);
    e.sFontunderline(true);
    e.printText(QStringLiteral("להלן אי הרציפויות שנתגלו:"), kNewLine);
    e.sFontbold(false);
    e.sFontunderline(false);
    e.JumpToNextLine();
    for (const QString& gap : g.gaps) {
        e.sCurrentX(850.5f);
        e.printText(gap, kNewLine);
        e.JumpToNextLine();
    }
    e.printLastPage();
}

void PrintDuplicates(const std::vector<DuplicateReference>& dups) {
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    PrintReportHeader(2, QString(), true);
    e.JumpToNextLine();
    e.JumpToNextLine();
    const auto heading = [&e](const QString& text) {
        e.sCurrentX(2500);
        e.sFontbold(true);
        e.sFontSize(12);
        e.sFontunderline(true);
        e.printText(text, kNewLine);
        e.sFontbold(false);
        e.sFontunderline(false);
        e.JumpToNextLine();
    };
    heading(QStringLiteral("להלן הכפילויות שנתגלו באסמכתאות של הוצאות:"));
    for (const DuplicateReference& d : dups) {
        if (e.gCurrentY() > e.gCurrentYofPageNumber() - 1700) {
            e.printPage();
            e.sForeColor(255);
            e.sFontunderline(true);
            e.sCurrentX(e.gtRightMargin());
            e.printText(QStringLiteral("מס' תיק במערכת: ") + gTikNumber, kStay);
            e.sCurrentX(e.gCurrentX() + 400);
            e.printText(QStringLiteral("שם התיק: ") + gTikName, kStay);
            e.sCurrentX(e.gCurrentX() + 400);
            e.printText(QStringLiteral("שנת המס: ") + gShnatMas, kNewLine);
            e.sForeColor(0);
            e.sFontunderline(false);
            e.JumpToNextLine();
            heading(QStringLiteral("המשך כפילויות שנתגלו באסמכתאות של הוצאות:"));
        }
        e.sCurrentX(2500);
        e.printText(QStringLiteral("מספר תנועה  ") + Format(d.record, QStringLiteral("0####")) + QStringLiteral("\t\t") +
                        QStringLiteral("    ") + QStringLiteral("מספר אסמכתה ") + QStringLiteral("\t\t") + d.reference,
                    kNewLine);
        e.JumpToNextLine();
    }
    e.printLastPage();
}

} // namespace

InvoiceGaps FindInvoiceGaps(std::int32_t fromRecord, ProgressBar* progress) {
    InvoiceGaps g;
    const IndexTypes t = ReadIndexTypes();
    // The numbers of each series: a transferred line's by the kind of its
    // document (each kind numbers its own documents), the typed lines'
    // together.
    std::map<int, std::vector<std::int64_t>> series;
    const std::int32_t from = std::max(fromRecord, 1);
    RecordScanner scan(gKltFile, from, gKltCount);
    while (const RecKlt* stored = scan.nextAs<RecKlt>()) {
        const std::int32_t n = scan.number();
        if (progress && (n & 0xff) == 0) progress->setValue(n);
        RecKlt rec = *stored;
        if (rec.asmachta.isBlank() && !rec.asmachtaOld.isBlank()) MigrateAsmachtaOf(n, rec);
        const std::int64_t value = CLngRoundOr0(Val(rec.asmachta.trimmed()));
        if (value == 0) continue;
        const std::int32_t a = rec.misparindex;
        if (a < 1 || a > gIndCount) continue;
        const int type = t.type[std::size_t(a)];
        const bool trust = type == 6 && (a == t.pikadon || a == t.hotzLakoach);
        if (type == 1 || type == 4 || trust) series[MismachKindOfMovement(rec.soogmismach)].push_back(value);
    }
    if (series.empty()) return g;
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
    g.any = true;
    bool firstSeries = true;
    for (auto& entry : series) {
        std::vector<std::int64_t>& numbers = entry.second;
        std::sort(numbers.begin(), numbers.end());
        g.first = firstSeries ? numbers.front() : std::min(g.first, numbers.front());
        g.last = firstSeries ? numbers.back() : std::max(g.last, numbers.back());
        firstSeries = false;
        for (std::size_t i = 1; i < numbers.size(); ++i)
            if (numbers[i] - numbers[i - 1] > 1) gaps.emplace_back(numbers[i - 1] + 1, numbers[i] - 1);
    }
    std::sort(gaps.begin(), gaps.end());
    for (const auto& [a, b] : gaps)
        g.gaps << QStringLiteral("ממספר ") + QString::number(a) + QStringLiteral(" ") + QStringLiteral("עד מספר ") +
                      QString::number(b);
    return g;
}

QString RetzifutMessage(const InvoiceGaps& g, int mode) {
    QString text = mode == 1 ? QStringLiteral("בוצעה בדיקת רציפות חשבוניות של הכנסות כדלקמן:")
                             : QStringLiteral("בוצעה בדיקת רציפות חשבוניות של הכנסות לחודש ") + MonthName(gToMonth) +
                                   QStringLiteral(" ") + QStringLiteral("כדלקמן:");
    text += kCrLf + QStringLiteral("מספר חשבונית ראשונה שזוהתה ") + QString::number(g.first) + kCrLf +
            QStringLiteral("מספר חשבונית אחרונה שזוהתה ") + QString::number(g.last) + kCrLf +
            QStringLiteral("להלן אי הרציפויות שנתגלו:");
    for (const QString& gap : g.gaps) text += kCrLf + gap;
    return text;
}

void CheckRetzifutHeshboniot(int mode, ProgressBar* progress) {
    gResultOk = false;
    Progress(progress, gKltCount);
    if (mode == 1) gRetzifutFromRecord = 1;
    const InvoiceGaps g = FindInvoiceGaps(gRetzifutFromRecord, progress);
    if (g.any) {
        if (!g.gaps.isEmpty()) {
            gResultOk = true;
            gMsgText = RetzifutMessage(g, mode);
            if (mode == 2) {
                JournalTell(gMsgText);
            } else if (JournalAsk(gMsgText + kCrLf + QStringLiteral("האם ברצונך להדפיס מידע זה?"))) {
                PrintGaps(g);
            }
        } else if (mode == 1) {
            JournalTell(QStringLiteral("לא נתגלו אי רציפויות בחשבוניות של ההכנסות"));
        }
    }
    if (progress) progress->hide();
}

bool CheckClashingLines() {
    const QString text = ClashingLinesMessage(FindClashingLines(gKltFile, gIndFile));
    if (text.isEmpty()) return false;
    Beep();
    JournalTell(text);
    return true;
}

std::vector<DuplicateReference> FindDuplicateReferences() {
    std::vector<DuplicateReference> candidates, dups;
    const IndexTypes t = ReadIndexTypes();
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const std::int32_t a = rec->misparindex;
        if (a < 1 || a > gIndCount) continue;
        const int type = t.type[std::size_t(a)];
        if (type != 2 && type != 3) continue;
        const QString ref = rec->asmachta.trimmed();
        if (!ref.isEmpty()) candidates.push_back({scan.number(), ref});
    }
    if (candidates.size() < 2) return dups;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DuplicateReference& x, const DuplicateReference& y) { return x.reference < y.reference; });
    QString previous;
    int run = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0 && candidates[i].reference == previous) {
            if (run == 0) dups.push_back(candidates[i - 1]);
            dups.push_back(candidates[i]);
            ++run;
        } else {
            previous = candidates[i].reference;
            run = 0;
        }
    }
    return dups;
}

void CheckKfilutAsmachtaot(int) {
    gResultOk = false;
    OpenFileKlt();
    if (gKltCount < 1) return;
    OpenFileInd();
    const std::vector<DuplicateReference> dups = FindDuplicateReferences();
    if (!dups.empty()) {
        gResultOk = true;
        if (JournalAsk(QStringLiteral("נמצאו כפילויות באסמכתאות של הוצאות") + kCrLf +
                       QStringLiteral("האם ברצונך להדפיס מידע זה?")))
            PrintDuplicates(dups);
    } else {
        ShowMessage(QStringLiteral("לא נתגלו כפילויות באסמכתאות של הוצאות"), QString(), true);
    }
}

} // namespace kem
