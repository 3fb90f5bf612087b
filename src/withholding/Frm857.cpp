/*
 * Shows the window that prints yearly confirmation letters to suppliers, one page each, for a
 * range of account and cut numbers. The sums are taken once when the window opens and serve both
 * the checks and the letters. A click on the print button tests the ranges, the business's own
 * details and the suppliers' identifiers, and opens the preview only when all of them pass. The
 * business record read during the checks stays in gRecHkm, from which each letter takes the
 * payer's details.
 */
#include "withholding/Frm857.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "withholding/Form856.h"
#include "withholding/frm856.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar Q(u'"');

void Tell(const QString& text) { ShowMessage(text, QString(), true); }

} // namespace

// The order matters: the supplier index is opened first, because both the default upper account
// number and the size of the sums depend on gLkhCount.
Frm857::Frm857(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frm857"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("טופס 0857 0837 0806 - אישור שנתי לספקים/קבלני משנה"));
    auto* g = new QGridLayout(this);
    // Adds one captioned box to the grid. The object name given here is what box() searches for,
    // so the two must agree.
    const auto row = [&](int r, const char* caption, const char* name, const QString& text) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(6);
        SetTextAlign(e, TextAlign::Right);
        g->addWidget(l, r, 0);
        g->addWidget(e, r, 1);
        return e;
    };
    OpenFileLkh();
    txtFromNumberKM = row(0, "ממספר ספק", "txtFromNumberKM", QStringLiteral("1"));
    txtToNumberKM = row(1, "עד מספר ספק", "txtToNumberKM", QString::number(gLkhCount));
    txtFromHatach = row(2, "ממספר חתך", "txtFromHatach", QStringLiteral("0"));
    txtToHatach = row(3, "עד מספר חתך", "txtToHatach", QStringLiteral("99"));
    cmdIshur = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    g->addWidget(cmdIshur, 4, 0, 1, 2, Qt::AlignHCenter);
    setFixedSize(TwipsToPixels(7440), TwipsToPixels(3450));
    PlaceFormCentred(this);
    connect(cmdIshur, &QPushButton::clicked, this, &Frm857::cmdIshur_Click);
    // Taken once: payments saved while the window is open do not reach its letters until it is
    // opened again.
    sums_ = SumYearWithholding();
}

Frm857::~Frm857() = default;

// The window is created without a parent and deletes itself on closing, so the returned pointer
// must not be used after that.
Frm857* Frm857::Show857() {
    auto* w = new Frm857;
    ShellShowChildWindow(w);
    return w;
}

// Gives null when no box has that object name.
QLineEdit* Frm857::box(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

// Each failed check shows its message and returns before the preview is opened, so a refused run
// leaves no partial output. The user corrects the entry and clicks again.
void Frm857::cmdIshur_Click() {
    const QString lrm = QString(QChar(kLrm));
    const QString head = lrm + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf;
    const double from = Val(txtFromNumberKM->text()), to = Val(txtToNumberKM->text());
    if (to < from) {
        Tell(head + QStringLiteral("ממספר ספק עד מספר ספק") + kCrLf + QStringLiteral("אסור שהמספר הראשון יהיה גדול מהשני"));
        return;
    }
    // Boxes outside the range are set to the nearest limit after the message, but the run still
    // stops so that the user sees the new values. With 250 accounts, 0 to 900 becomes 1 to 250.
    if (from < 1 || from > gLkhCount || to < 1 || to > gLkhCount) {
        Tell(head + QStringLiteral("ממספר ספק עד מספר ספק") + kCrLf + QStringLiteral("מספר ספק צ.ל. בין 1 ל ") +
             QString::number(gLkhCount));
        for (QLineEdit* b : {txtFromNumberKM, txtToNumberKM}) {
            const double v = Val(b->text());
            if (v < 1) b->setText(QStringLiteral("1"));
            else if (v > gLkhCount) b->setText(QString::number(gLkhCount));
        }
        return;
    }
    const double cutFrom = Val(txtFromHatach->text()), cutTo = Val(txtToHatach->text());
    if (cutTo < cutFrom) {
        Tell(head + QStringLiteral("ממספר חתך עד מספר חתך") + kCrLf + QStringLiteral("אסור שהמספר הראשון יהיה גדול מהשני"));
        return;
    }
    // Handled like the account range, with fixed limits: 120 becomes 99 and a negative number
    // becomes 0.
    if (cutFrom < 0 || cutFrom > 99 || cutTo < 0 || cutTo > 99) {
        Tell(head + QStringLiteral("ממספר חתך עד מספר חתך") + kCrLf + QStringLiteral("מספר חתך צ.ל. בין 0 ל 99"));
        for (QLineEdit* b : {txtFromHatach, txtToHatach}) {
            const double v = Val(b->text());
            if (v > 99) b->setText(QStringLiteral("99"));
            else if (v < 0) b->setText(QStringLiteral("0"));
        }
        return;
    }

    // Must come before any letter, since printLetter reads the payer's name, address and
    // deductions number from gRecHkm without loading it.
    gHkmFile.read(1, gRecHkm);
    QString deductions = PadRight(gRecHkm.TikNikoiim.trimmed(), 9);
    if (CheckIdNumber(deductions, QStringLiteral("מספר תיק ניכויים של התיק במערכת"), 1) != 0) {
        gCancelAction = true;
        return;
    }
    if (StopWithoutTaxOffice(this)) return;
    const QString office = PshoomaName(gRecHkm.Pshooma);

    // Every supplier with payments must carry a valid identifier.
    for (std::int32_t n = 1; n <= gLkhCount; ++n) {
        // The loop runs over the whole index and not just the chosen range, so a supplier outside
        // the range with a failing number also stops the run. Payments are judged after rounding:
        // 0.5 rounds to 0 and is passed over, 0.6 rounds to 1 and counts.
        if (!(RoundHalfEven(sums_.gross[std::size_t(n)]) > 0)) continue;
        RecLkh r;
        gLkhFile.read(n, r);
        if (!IsGroupOfKind(r.group, kKindSuppliers)) continue;
        SupplierIdentifier id = CheckedIdentifierOf(r, n);
        if (CheckIdNumber(id.number, id.fieldName, 0) != 0) {
            Tell(SupplierIdMessage(n, QStringLiteral("857")));
            return;
        }
    }

    // Reached only when every check has passed. The engine settings that follow apply to the whole
    // run.
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    e.tfCenterPages(true);
    e.sDontPrintNumberPage(true);
    e.sFontName(QStringLiteral("arial"));
    e.sFontSize(11);
    for (std::int32_t n = 1; n <= gLkhCount; ++n) {
        // Both ends of the range are included, and the payment test is the same rounded one as in
        // the identifier check.
        if (n < from || n > to || !(RoundHalfEven(sums_.gross[std::size_t(n)]) > 0)) continue;
        RecLkh r;
        gLkhFile.read(n, r);
        if (r.cut < cutFrom || r.cut > cutTo) continue;
        printLetter(n, office);
    }
    // Called once after the loop; each letter has already ended its own page with printPage.
    e.printLastPage();
}

// Prints one letter on a page of its own. It expects gRecHkm to be loaded and n to be an account
// of the index, as it reads record n and takes slot n of the sums.
void Frm857::printLetter(std::int32_t n, const QString& office) {
    TiloPrintEngine& e = ReportEngine();
    RecLkh r;
    gLkhFile.read(n, r);
    const RecHkm& h = gRecHkm;
    // Places text at a horizontal position. The calls below pass 1 where more text follows on the
    // same line and 2 where the line is finished.
    const auto at = [&](float x, const QString& text, std::int32_t entr) {
        e.sCurrentX(x);
        e.printText(text, entr);
    };
    const auto advance = [&](int k) {
        for (int i = 0; i < k; ++i) e.JumpToNextLine();
    };
    e.sFontName(QStringLiteral("arial"));
    e.sFontSize(11);
    e.sForeColor(0);
    e.centerIT(QStringLiteral("במקום טופס 0806, 0857"), 2);
    e.sFontunderline(true);
    e.centerIT(QStringLiteral("אישור על ניכוי מס הכנסה מתשלומים החייבים בניכוי במקור"), 2);
    advance(1);
    e.centerIT(QStringLiteral("שנת המס ") + gShnatMas + QStringLiteral(" ") + QStringLiteral("(1/1/") + gShnatMas +
                   QStringLiteral(" - ") + QStringLiteral("31/12/") + gShnatMas + QStringLiteral(")"),
               2);
    advance(1);
    at(850.5f, QStringLiteral("פרטי המשלם:"), 2);
    e.sFontunderline(false);
    at(1000, h.ShamHevra.trimmed(), 1);
    at(6500, QStringLiteral("מס' תיק ניכויים: ") + h.TikNikoiim.str(), 2);
    at(1000, h.Street.trimmed() + QStringLiteral(" ") + h.MisparBait.trimmed(), 2);
    // The postcode the business details window edits.
    at(1000, h.Town.trimmed() + QStringLiteral(" ") + (h.Mikood.isBlank() ? h.Mikood5.trimmed() : h.Mikood.trimmed()), 2);
    advance(2);
    at(2000, QStringLiteral("אני מאשר ששילמתי ל - :"), 2);
    advance(2);
    e.sFontunderline(true);
    at(850.5f, QStringLiteral("פרטי המקבל:"), 2);
    e.sFontunderline(false);
    at(1000, r.name.trimmed(), 1);
    const SupplierIdentifier id = PrintedIdentifierOf(r);
    at(6500, (id.dealer ? QStringLiteral("מס' עוסק מורשה: ") : QStringLiteral("מס' זהות/תיק: ")) + id.number, 2);
    at(1000, r.street.trimmed() + QStringLiteral(" ") + r.houseNumber.trimmed(), 2);
    at(1000, r.town.trimmed() + QStringLiteral(" ") + r.zip.trimmed(), 2);
    advance(2);
    at(1000, QStringLiteral("סוג התשלום:"), 1);
    // Measured after the caption is printed, so every line of the kind of payment starts at the
    // same place beside it.
    const float kindX = e.gCurrentX() + 200;
    const QStringList kinds = KindOfPaymentLines(r.withholdingType.str());
    // The caption left its line open; with no description to close it, the line has to be ended
    // here or the amounts would move up.
    if (kinds.isEmpty()) e.JumpToNextLine();
    for (const QString& line : kinds) at(kindX, line, 2);
    advance(2);
    at(1500, QStringLiteral("סה") + Q + QStringLiteral("כ תשלומים ברוטו"), 1);
    const float amountX = e.gCurrentX() + 200;
    at(amountX, Format(RoundHalfEven(sums_.gross[std::size_t(n)]), QStringLiteral("#,###")), 1);
    // The room is reserved for a fixed sample and not for the actual amount, so the currency word
    // stands at the same place in the gross and tax rows.
    const float shekelX = amountX + e.gTextWidth(QStringLiteral("999,999")) + 200;
    const QString shekel = QStringLiteral("ש") + Q + QStringLiteral("ח");
    at(shekelX, shekel, 2);
    at(1500, QStringLiteral("מס הכנסה שנוכה"), 1);
    at(amountX, Format(RoundHalfEven(sums_.tax[std::size_t(n)]), QStringLiteral("#,###")), 1);
    at(shekelX, shekel, 2);
    advance(2);
    e.centerIT(QStringLiteral("ניכויי המס הועברו לפקיד שומה ") + office, 1);
    advance(4);
    // Set to 0 again before the second call, so that both closing lines start from the same value.
    float y = 0;
    e.sDontConsiderForCenter(true);
    e.SpecialCenter(5000, 10000, QStringLiteral("בכבוד רב,"), 2, y, 0, 0);
    advance(1);
    y = 0;
    e.sDontConsiderForCenter(true);
    e.SpecialCenter(5000, 10000, h.ShamHevra.trimmed(), 2, y, 0, 0);
    // The issue date is placed by the page-number position and not by the text above it, so it
    // stays at the same height however many payment lines a letter has.
    e.sCurrentY(e.gCurrentYofPageNumber() - 500);
    e.sFontSize(8);
    e.sForeColor(0xC0C0C0);
    at(850.5f, QStringLiteral("הופק בתאריך: ") + ComputerDate().toString(QStringLiteral("dd/MM/yyyy")), 2);
    // Black and size 11 are put back before the page is ended, so the small grey print stays
    // limited to the date.
    e.sForeColor(0);
    e.sFontSize(11);
    e.printPage();
}

// The main menu is brought back after the base class has handled the closing.
void Frm857::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
