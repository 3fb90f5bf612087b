#include "issuing/mdlShmor.h"

#include <cmath>

#include "issuing/DocumentSave.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {

bool IsRemarkCode(int incomeCode) { return incomeCode == 98 || incomeCode == 99 || incomeCode == 888; }

bool BecomesLineRecord(const DocumentLine& line) {
    const int k = line.incomeCode;
    return (line.sumGross != 0 && k >= 1 && k <= 97) || IsRemarkCode(k);
}

LinesRefusal CheckLinesForSaving(int kind, const QList<DocumentLine>& lines) {
    bool amount = false;
    // From the last row up: the message names the lowest such row.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const DocumentLine& l = lines[i];
        if (l.sumGross != 0) {
            amount = true;
        } else if (kind != kMismachShovar && !l.details.trimmed().isEmpty() && l.incomeCode >= 1 &&
                   l.incomeCode <= 97) {
            return {LinesRefusal::ZeroSumWithCode, i};
        }
    }
    if (!amount) return {LinesRefusal::NoAmount, -1};
    return {};
}

namespace {

RecMismachHead HeaderRecord(const DocumentHead& head, std::int32_t number, std::int32_t firstLine,
                            const QString& today) {
    RecMismachHead h{};
    h.Customer = std::int16_t(head.customer);
    h.Number = number;
    h.Date.set(today);
    h.FirstLine = firstLine;
    h.ForText1.set(head.forText1);
    h.ForText2.set(head.forText2);
    h.blank98.clear();
    h.blank103.clear();
    h.blank104.clear();
    h.Structure.set(head.structure == 2 ? QStringLiteral("@") : head.structure == 1 ? QStringLiteral("#")
                                                                                    : QStringLiteral("0"));
    h.PrintedOriginal.set(QStringLiteral("0"));
    h.Closed.set(QStringLiteral("0"));
    h.zero108.set(QStringLiteral("0"));
    h.ExecCaseNo.set(head.execCaseNo);
    h.ExecOffice.set(QString::number(head.execOffice));
    h.TaxWithheld = float(head.taxWithheld);
    h.Total = 0;
    h.zero140.set(QStringLiteral("0"));
    h.TransactionType.set(QString::number(head.transactionType));
    h.blank142.clear();
    return h;
}

RecMismachLine LineRecord(const DocumentLine& l, std::int32_t customer, std::int32_t number) {
    RecMismachLine r{};
    r.Customer = std::int16_t(customer);
    r.Number = number;
    r.IncomeCode = std::int16_t(l.incomeCode);
    r.PratimCode = std::int16_t(l.pratimCode);
    r.PratimTitle.set(l.pratimTitle);
    r.SumNet = l.sumNet;
    r.SumGross = l.sumGross;
    r.Details.set(l.details);
    r.PaidIskaLine = l.iskaLine > 0 ? l.iskaLine : 0;
    r.Paid.set(QStringLiteral("0"));
    r.blank122.clear();
    return r;
}

} // namespace

std::int32_t SaveLinesDocument(const DocumentHead& head, const QList<DocumentLine>& lines, const PartSaver& part) {
    const int kind = gMismachKind;
    const QString today = DdmmyyyyFromDate(ProgramToday());
    DocumentSave save(gMismachHeadFile, gFirstNumbers[std::size_t(kind - 1)]);
    gNextMismachNumber = save.number();
    gDocLakoach = head.customer;
    gTnuaMisparLk = 0;
    const std::int32_t firstLine = gMismachLineFile.count() + 1;

    if (kind == kMismachIska) {
        OpenFileLkh();
        RecLkh customer;
        gLkhFile.read(head.customer, customer);
        if (customer.openIska == 0) {
            customer.openIska = save.headerRecord();
            save.put(gLkhFile, head.customer, &customer);
        }
    }

    if (kind == kMismachHeshKab) {
        OpenFileHir();
        OpenFileHim();
    }
    std::int32_t lineRecord = firstLine;
    for (const DocumentLine& l : lines) {
        if (!BecomesLineRecord(l)) continue;
        gRecMismachLine = LineRecord(l, head.customer, save.number());
        gCurKod = l.incomeCode;
        gPratimCode = l.pratimCode;
        gTnuaKoteretPm = l.pratimTitle;
        gTnuaText = l.details;
        gSchoomLeloMam = l.sumNet;
        gSchoomKollelMam = l.sumGross;
        const bool repays = kind == kMismachHeshKab && l.iskaLine > 0;
        gTnuaMismachNifra = repays ? l.iskaNumber.trimmed() : QString(6, QLatin1Char(' '));
        if (l.sumGross != 0) {
            if (repays && l.iskaLine <= gHimCount) {
                RecMismachLine paid;
                gHimFile.read(l.iskaLine, paid);
                paid.PaidSoFar += l.paidNow;
                // Paid in full, within the rounding of the amounts.
                if (std::fabs(paid.PaidSoFar - paid.SumGross) < 0.009) paid.Paid.set(QStringLiteral("1"));
                save.put(gHimFile, l.iskaLine, &paid);
            }
            gTnuaPeraon = today;
            AddTnuaMismach();
        }
        save.put(gMismachLineFile, lineRecord++, &gRecMismachLine);
    }

    if (part) {
        part(save);
        gMismachKind = kind;
    }

    if (kind == kMismachHeshKab) {
        for (const DocumentLine& l : lines) {
            if (l.iskaHeader < 1 || l.iskaHeader > gHirCount) continue;
            RecMismachHead closed;
            gHirFile.read(l.iskaHeader, closed);
            closed.Closed.set(QStringLiteral("1"));
            save.put(gHirFile, l.iskaHeader, &closed);
        }
    }

    const RecMismachHead header = HeaderRecord(head, save.number(), firstLine, today);
    save.commit(&header);
    return save.number();
}

} // namespace kem
