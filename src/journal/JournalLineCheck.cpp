#include "journal/JournalLineCheck.h"

#include "journal/JournalMessages.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {


void Report(const QString& text) { ShowMessage(text, ProgramTitle(), true); }


LineCheckResult Fault(int col) {
    LineCheckResult r;
    r.failed = true;
    r.faultCol = col;
    return r;
}

void PadTwo(QString& cell) {
    if (cell.size() == 1) cell.prepend(QLatin1Char('0'));
}

// One date question and, after Yes, the question whether to go on asking.
bool AskDate(const QString& question, LineCheckContext& ctx, LineCheckResult& result) {
    Beep();
    if (!JournalAsk(question + kCrLf + QChar(kLrm) + QStringLiteral("?") + QStringLiteral("האם לאשר"))) return false;
    if (!JournalAsk(QString(QChar(kLrm)) + QStringLiteral("?") + QStringLiteral("האם להמשיך בבדיקות תאריך בקליטה") + kCrLf))
        ctx.skipDateChecks = true;
    result.dateConfirmed = true;
    return true;
}

} // namespace

bool CheckPikadonLine(const JournalLine& line, int& faultCol) {
    gPikadonRuleFailed = false;
    const QString code = line[kJcKod].trimmed();
    if (code != PikadonKey() && code != HotzLakoachKey()) return true;
    const QString head = QStringLiteral("מאחר ורשמת קוד ") + code + kCrLf;
    if (gLkhRecNo < 1 || gLkhRecNo > gLkhCount) {
        Report(head + QStringLiteral("חובה לרשום מספר לקוח"));
        faultCol = kJcMisparlk;
        gPikadonRuleFailed = true;
        return false;
    }
    const double amount = line.value(kJcSchoomKollelMam);
    const QString mark = line.mark();
    if ((amount > 0 && mark == kMarkHova) || (amount < 0 && mark == kMarkZchoot)) {
        Report(head + QStringLiteral("צריך לסמן ח וסכום במינוס") + kCrLf + QStringLiteral("או לסמן ז וסכום לא במינוס"));
        faultCol = kJcDbcr;
        gPikadonRuleFailed = true;
        return false;
    }
    return true;
}

bool AskLineDateQuestions(const JournalLine& line, LineCheckContext& ctx, LineCheckResult& result) {
    if (line[kJcHodesh] != gKlitaMonthText && !ctx.skipDateChecks) {
        if (!AskDate(QStringLiteral("החודש שרשמת בתאריך שונה מחודש הקליטה ") + gKlitaMonthName, ctx, result)) {
            result.failed = true;
            result.faultCol = kJcHodesh;
            return false;
        }
    }
    if (line[kJcShana] != gShnatMas && !ctx.skipDateChecks) {
        if (!AskDate(QStringLiteral("שנת המס שנרשמה שונה משנת מס ") + gShnatMas, ctx, result)) {
            result.failed = true;
            result.faultCol = kJcShana;
            return false;
        }
    }
    return true;
}

LineCheckResult CheckKltLine(JournalLine& line, LineCheckContext& ctx) {
    PadTwo(line[kJcYom]);
    PadTwo(line[kJcHodesh]);

    CheckDate(line.dateText(), QString());
    if (gDateError) return Fault(kJcYom);

    if (ctx.unsavedNewRow && (line[kJcKod].isEmpty() || line[kJcPratim].isEmpty())) {
        LineCheckResult r = Fault(line[kJcKod].isEmpty() ? kJcKod : kJcPratim);
        r.incompleteNewRow = true;
        return r;
    }

    gChosenIndAccount = line.whole(kJcMisparIndex);
    if (gChosenIndAccount < 1 || gChosenIndAccount > gIndCount) {
        Report(QStringLiteral("רשמת קוד שאינו נכון"));
        return Fault(kJcKod);
    }
    if (line[kJcPratim].trimmed().isEmpty()) {
        Report(QStringLiteral("נא רשום פרטים בשורה"));
        return Fault(kJcPratim);
    }
    gLkhRecNo = line.whole(kJcMisparlk);
    if (gLkhRecNo > gLkhCount) {
        Report(QStringLiteral("רשמת מספר לקוח/ספק גבוה מהמותר בתיק זה"));
        return Fault(kJcMisparlk);
    }
    int col = -1;
    if (!CheckPikadonLine(line, col)) return Fault(col);

    const QString mark = line.mark();
    const bool sided = mark == kMarkHova || mark == kMarkZchoot;
    if (gLkhRecNo >= 1 && gLkhRecNo <= gLkhCount && !sided && line[kJcKod] != QStringLiteral("קופה")) {
        Report(QStringLiteral("מאחר ורשמת מספר לקוח/ספק, חובה לרשום בשדה הבא ח או ז"));
        return Fault(kJcDbcr);
    }
    if (sided && gLkhRecNo == 0) {
        Report(QStringLiteral("חובה לרשום מספר לקוח/ספק אם רשמת בשדה הבא ח או ז"));
        return Fault(kJcMisparlk);
    }

    LineCheckResult result;
    if (ctx.draft) AskLineDateQuestions(line, ctx, result);
    return result;
}

} // namespace kem
