#include "issuing/mdlShmor.h"

#include <algorithm>

#include "issuing/DocumentSave.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "platform/RecordUpdate.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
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
        const std::int32_t iska = save.headerRecord();
        save.update<RecLkh>(gLkhFile, head.customer, [iska](RecLkh& customer) {
            if (customer.openIska != 0) return false;
            customer.openIska = iska;
            return true;
        });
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
                const double paidNow = l.paidNow;
                save.update<RecMismachLine>(gHimFile, l.iskaLine, [paidNow](RecMismachLine& paid) {
                    paid.PaidSoFar += paidNow;
                    // Paid in full, within the rounding of the amounts.
                    if (!AmountReachesTolerance(paid.PaidSoFar - paid.SumGross)) paid.Paid.set(QStringLiteral("1"));
                    return true;
                });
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
            save.update<RecMismachHead>(gHirFile, l.iskaHeader, [](RecMismachHead& closed) {
                closed.Closed.set(QStringLiteral("1"));
                return true;
            });
        }
    }

    const RecMismachHead header = HeaderRecord(head, save.number(), firstLine, today);
    save.commit(&header);
    if (part) {
        gKabalaHeadCount = gKabalaHeadFile.count();
        gKabalaLineCount = gKabalaLineFile.count();
    }
    return save.number();
}

} // namespace kem

// ---- Receipt-type documents ---------------------------------------------------------

namespace kem {
namespace {

const QString kWithholding = QStringLiteral("מס במקור");

RecKabalaHead ReceiptHeader(const DocumentHead& head, std::int32_t number, std::int32_t firstLine,
                            const QString& today) {
    RecKabalaHead h{};
    h.ForText1.set(head.forText1);
    h.ForText2.set(head.forText2);
    h.Date.set(today);
    h.blank103.clear();
    h.ExecCaseNo.set(head.execCaseNo);
    h.blank98.clear();
    h.TaxWithheld = float(head.taxWithheld);
    h.Customer = std::int16_t(head.customer);
    h.Number = number;  // readers match the lines by it
    h.FirstLine = firstLine;
    h.Structure.set(head.structure == 2 ? QStringLiteral("@") : head.structure == 1 ? QStringLiteral("#")
                                                                                    : QStringLiteral("0"));
    h.blank104.clear();
    h.ExecOffice.set(QString::number(head.execOffice));
    h.PrintedOriginal.set(QStringLiteral("0"));
    h.Closed.set(QStringLiteral("0"));
    h.zero108.set(QStringLiteral("0"));
    h.CashDeposit.set(gMismachKind == kMismachHafkada && gHafkadaKind == 2 ? QStringLiteral("1") : QStringLiteral("0"));
    h.blank143.clear();
    return h;
}

// A payment or withholding movement carries no income code: the journal takes
// movements only below code 100, and the line codes are not the payment's.
void NoLineCodes() {
    gCurKod = 0;
    gPratimCode = 0;
    gTnuaKoteretPm.clear();
}

void WriteWithholding(DocumentSave& save, const ReceiptDocument& doc, int kind, const QString& today) {
    RecKabalaLine l{};
    l.Cheque.set(QStringLiteral("@"));
    l.Details.set(kWithholding);
    l.Account.clear();
    l.Number = gNextMismachNumber;
    l.Customer = std::int16_t(gDocLakoach);
    l.DueDate.set(today);
    l.Amount = doc.head.taxWithheld;
    l.blank97.clear();
    gRecKabalaLine = l;
    save.append(gKabalaLineFile, &l);

    gTnuaMisparCheck = QStringLiteral("@     ");
    gTnuaMisparBank = 0;
    gTnuaMisparSnif = 0;
    gTnuaText = kWithholding;
    gSchoomLeloMam = 0;
    gSchoomKollelMam = doc.head.taxWithheld;
    gTnuaSoogTashlum = 0;
    gTnuaMisparHeshbon = QString(10, QLatin1Char(' '));
    gTnuaPeraon = today;
    gTnuaMismachNifra = QString(6, QLatin1Char(' '));
    gTnuaMisparLk = 0;
    NoLineCodes();
    gMismachKind = PaymentMovementKindsOf(kind).withheld;
    AddTnuaMismach();
    gMismachKind = kind;

    // The record of tax withheld by the customer.
    gMakorKind = 1;
    OpenFileNikooiMakor();
    RecKlk k{};
    k.date.set(today);
    k.lakoach = std::int16_t(gDocLakoach);
    const bool row = !doc.rows.isEmpty();
    k.chequeNumber.set(row ? doc.rows.front().cheque : QString());
    k.bank = std::int16_t(row ? CIntRound(doc.rows.front().bank).value_or(0) : 0);
    k.branch = std::int16_t(row ? CIntRound(doc.rows.front().branch).value_or(0) : 0);
    k.account.set(row ? doc.rows.front().account : QString());
    k.deductionDate.set(row ? DueDateRecordText(doc.rows.front().due) : today);
    k.month = std::int16_t(today.mid(2, 2).toInt());
    k.gross = doc.totalReceived;
    k.tax = doc.head.taxWithheld;
    k.vat = 0;
    k.docNumber.set(kind == kMismachKbz ? QString() : QString::number(gNextMismachNumber));
    k.filler.clear();
    save.appendShared(
        gMakorFile, &k, [](void* r, std::int32_t n) { static_cast<RecKlk*>(r)->ownNumber = std::int16_t(n); },
        [](void* r) {
            // Until the document exists: no amount and no document number.
            RecKlk& e = *static_cast<RecKlk*>(r);
            e.gross = 0;
            e.tax = 0;
            e.vat = 0;
            e.docNumber.clear();
        });
    gMakorCount = gMakorFile.count();
}

// Closes every temporary receipt the rows redeemed whose lines are all redeemed.
void CloseRedeemedKbz(DocumentSave& save, const ReceiptDocument& doc) {
    OpenFileKdr();
    OpenFileKdm();
    std::int32_t previous = 0;
    for (const PaymentRow& row : doc.rows) {
        const std::int32_t h = row.kbzHeader;
        if (h < 1 || h > gKdrCount || h == previous) continue;
        previous = h;
        RecKabalaHead kbz;
        gKdrFile.read(h, kbz);
        const std::int32_t r = kbz.FirstLine;
        if (r < 1 || r > gKdmCount) continue;
        RecKabalaLine line;
        gKdmFile.read(r, line);
        const std::int32_t d = line.Number;
        bool open = false;
        for (std::int32_t m = r; m <= gKdmCount; ++m) {
            gKdmFile.read(m, line);
            if (line.Number != d) break;
            if (line.Redeemed.str() != QLatin1String("1")) {
                open = true;
                break;
            }
        }
        if (open) continue;
        save.update<RecKabalaHead>(gKdrFile, h, [](RecKabalaHead& closed) {
            closed.Closed.set(QStringLiteral("1"));
            return true;
        });
    }
}

RecKabalaHead WriteReceipt(DocumentSave& save, const ReceiptDocument& doc, int kind) {
    const QString today = DdmmyyyyFromDate(ProgramToday());
    gDocLakoach = doc.head.customer;
    const std::int32_t firstLine = gKabalaLineFile.count() + 1;
    const RecKabalaHead header = ReceiptHeader(doc.head, gNextMismachNumber, firstLine, today);

    if (doc.head.taxWithheld != 0) WriteWithholding(save, doc, kind, today);

    const int rowsKind = PaymentMovementKindsOf(kind).payments;
    gMismachKind = rowsKind;
    bool redeems = false;
    for (const PaymentRow& row : doc.rows) {
        if (rowsKind == 80 && row.kbzHeader > 0) redeems = true;
        if (row.amount == 0) continue;
        RecKabalaLine l{};
        l.LineKind = 0;
        const int type = PaymentTypeOfText(row.typeText);
        gTnuaSoogTashlum = type;
        l.PaymentType = std::int16_t(type);
        l.Bank = std::int16_t(CIntRound(row.bank).value_or(0));
        l.Branch = std::int16_t(CIntRound(row.branch).value_or(0));
        gTnuaMisparBank = l.Bank;
        gTnuaMisparSnif = l.Branch;
        const QString account = type == kPaymentCash ? QStringLiteral("מזומנים") : row.account;
        l.Account.set(account);
        gTnuaMisparHeshbon = account;
        l.Cheque.set(row.cheque);
        gTnuaMisparCheck = row.cheque;
        l.Number = gNextMismachNumber;
        l.Customer = std::int16_t(gDocLakoach);
        const double kbzNumber = Val(row.kbzNumber);
        l.KbzNumber = kbzNumber > 0 ? CLngRoundOr0(kbzNumber) : 0;
        gTnuaMismachNifra = kbzNumber > 0 ? row.kbzNumber.trimmed() : QString(6, QLatin1Char(' '));
        l.KbzLine = row.kbzLine > 0 ? row.kbzLine : 0;
        if (rowsKind == kMismachHafkada && row.tnaRecord > 0 && row.tnaRecord <= gTnaFile.count()) {
            save.update<RecTna>(gTnaFile, row.tnaRecord, [](RecTna& deposited) {
                deposited.KupaClosed.set(QStringLiteral("1"));
                return true;
            });
        }
        if (rowsKind == 80 && row.kbzLine > 0) {
            OpenFileKdm();
            if (row.kbzLine <= gKdmCount) {
                const std::int32_t by = gNextMismachNumber;
                save.update<RecKabalaLine>(gKdmFile, row.kbzLine, [by](RecKabalaLine& redeemed) {
                    redeemed.Redeemed.set(QStringLiteral("1"));
                    redeemed.KbzNumber = by;
                    return true;
                });
            }
        }
        gTnuaPeraon = DueDateRecordText(row.due);
        l.DueDate.set(gTnuaPeraon);
        gTnuaText = row.details;
        l.Details.set(row.details);
        gSchoomLeloMam = 0;
        gSchoomKollelMam = row.amount;
        l.Amount = row.amount;
        gTnuaMisparLk = OwnBankAccountOfRow(kind, row);
        l.BankAccount = std::int16_t(gTnuaMisparLk);
        l.blank97.clear();
        gRecKabalaLine = l;
        save.append(gKabalaLineFile, &l);
        NoLineCodes();
        AddTnuaMismach();
    }
    if (rowsKind == 80 && redeems) CloseRedeemedKbz(save, doc);

    const LastPaymentDetails& last = doc.lastPayment;
    if (last.type >= 1 && last.type <= 7 && gDocLakoach > 0) {
        OpenFileLkh();
        save.update<RecLkh>(gLkhFile, gDocLakoach, [&last](RecLkh& customer) {
            customer.lastPayType = std::int16_t(last.type);
            customer.lastPayBank = std::int16_t(last.bank);
            customer.lastPayBranch = std::int16_t(last.branch);
            customer.lastPayAccount.set(last.account);
            return true;
        });
    }
    return header;
}

} // namespace

std::int32_t OwnBankAccountOfRow(int kind, const PaymentRow& row) {
    if (kind == kMismachShovar) return row.accountLk;
    if (KindReceivesPayments(kind) && PaymentTypeOfText(row.typeText) == kPaymentBankTransfer && row.kbzLine <= 0)
        return row.accountLk;
    return 0;
}

QString DueDateRecordText(const QString& screen) {
    if (screen.trimmed().isEmpty()) return QString(8, QLatin1Char(' '));
    return screen.mid(0, 2) + screen.mid(3, 2) + screen.right(4);
}

std::int32_t SaveReceiptDocument(const ReceiptDocument& doc) {
    const int kind = gMismachKind;
    DocumentSave save(gKabalaHeadFile, gFirstNumbers[std::size_t(kind - 1)]);
    gNextMismachNumber = save.number();
    const RecKabalaHead header = WriteReceipt(save, doc, kind);
    gMismachKind = kind;
    save.commit(&header);
    return save.number();
}

void KeepShortDetailsTitles(const QList<DocumentLine>& lines) {
    if (!gKddFile.isOpen()) return;
    const std::int32_t codes = std::min<std::int32_t>(99, gKddFile.count());  // short-details codes 1..99
    for (const DocumentLine& l : lines) {
        const QString title = l.pratimTitle.trimmed();
        if (!BecomesLineRecord(l) || l.pratimCode < 1 || l.pratimCode > codes || title.isEmpty()) continue;
        RecKdd r{};
        UpdateRecord(gKddFile, l.pratimCode, r, [&title](RecKdd& kdd) {
            if (!kdd.shortDetails.isBlank()) return false;
            kdd.shortDetails.set(title);
            return true;
        });
    }
}

QList<RecTna> DocumentMovements(int kind, const DocumentHead& head, const QList<DocumentLine>& lines,
                                const QList<PaymentRow>& payments) {
    QList<RecTna> out;
    const auto movement = [&](int madeAs, double amount) -> RecTna& {
        RecTna t{};
        t.SourceKind = std::int16_t(TnaSourceKindOf(madeAs));
        t.Customer = std::int16_t(head.customer);
        t.Amount = amount;
        out << t;
        return out.back();
    };
    if (KindHasLinesGrid(kind)) {
        for (const DocumentLine& l : lines) {
            if (!BecomesLineRecord(l) || l.sumGross == 0) continue;
            RecTna& t = movement(kind, l.sumGross);
            t.AmountNet = l.sumNet;
            t.IncomeCode = std::int16_t(l.incomeCode);
            if (kind == kMismachHeshKab) t.PaysIska.set(l.iskaLine > 0 ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    if (!KindHasPaymentsGrid(kind)) return out;
    const PaymentMovementKinds made = PaymentMovementKindsOf(kind);
    if (head.taxWithheld != 0) movement(made.withheld, head.taxWithheld);
    const int rowsKind = made.payments;
    for (const PaymentRow& row : payments) {
        if (row.amount == 0) continue;
        RecTna& t = movement(rowsKind, row.amount);
        t.BankAccount = std::int16_t(OwnBankAccountOfRow(kind, row));
        if (rowsKind == 80) t.RedeemsKbz.set(row.kbzLine > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return out;
}

void SaveReceiptPart(DocumentSave& save, const ReceiptDocument& doc) {
    const int kind = gMismachKind;
    const RecKabalaHead header = WriteReceipt(save, doc, kind);
    // The part of the document in header record r is record r of the part file.
    save.put(gKabalaHeadFile, save.headerRecord(), &header);
}

} // namespace kem
