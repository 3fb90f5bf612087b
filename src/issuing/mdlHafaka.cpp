/*
 * Answers the questions that arise while a document is being issued: which grids and structures
 * its kind number allows, how an amount splits into VAT and net, which due date follows, and which
 * warning text to show. Nearly all of it is stateless, a plain value in and text or a flag out.
 * The exceptions read the shared customer file and the option records, which must be loaded before
 * the call, and one writes a customer record. Kind numbers and the leading digit of a payment text
 * are the keys that tie the functions together.
 */
#include "issuing/mdlHafaka.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "issuing/records.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/mdlFunctions.h"
#include "shared/globals.h"
#include "shared/optionflags.h"
#include "shared/reclkh.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "platform/RecordUpdate.h"

namespace kem {

void HafakaMessage(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    r.icon = MsgIcon::Exclamation;
    ShowMsgBox(r);
}

// True only when the answer is Yes, so anything else the box returns counts as a no. The raw
// answer also stays in gMsgAnswer.
bool HafakaQuestion(const QString& text, int defaultButton) {
    Beep();
    MsgBoxRequest q;
    q.text = text;
    q.title = ProgramTitle();
    q.buttons = MsgButtons::YesNo;
    q.defaultButton = defaultButton;
    q.icon = MsgIcon::Question;
    gMsgAnswer = ShowMsgBox(q);
    return gMsgAnswer == kMsgYes;
}

bool KindHasLinesGrid(int kind) {
    switch (kind) {
    case 1: case 2: case 4: case 6: case 7: case 8: case 9: case 11: case 12: return true;
    default: return false;
    }
}

// Kinds 2 and 12 have both grids, since KindHasLinesGrid accepts them too.
bool KindHasPaymentsGrid(int kind) {
    return kind == 2 || kind == 3 || kind == 5 || kind == 10 || kind == 12;
}

// These are exactly the kinds with a payments grid and no lines grid, so a change to either list
// above must be matched here.
bool IsReceiptTypeKind(int kind) { return kind == 3 || kind == 5 || kind == 10; }

bool KindReceivesPayments(int kind) { return kind == 2 || kind == 3 || kind == 5; }

// Counts the matching accounts and keeps the record number of the first one. With the customer
// file closed the result is returned as constructed, so look at count before using first.
OwnBanks OwnBankAccounts() {
    OwnBanks banks;
    if (!gLkhFile.isOpen()) return banks;
    RecordScanner scan(gLkhFile, 1, gLkhFile.count());
    while (const RecLkh* r = scan.nextAs<RecLkh>()) {
        if (!BelongsToChooseGrid(kKindBanks, r->group, r->cut)) continue;
        // The count is tested before it is raised, so only the first match sees 0 and sets first.
        if (banks.count++ == 0) banks.first = scan.number();
    }
    return banks;
}

// The range is checked before the read because record numbers start at 1. Only the group is tested
// here, while OwnBankAccounts also passes the cut to its test.
bool IsOwnBankAccount(std::int32_t account) {
    if (!gLkhFile.isOpen() || account < 1 || account > gLkhFile.count()) return false;
    RecLkh r{};
    return gLkhFile.read(account, r) && IsGroupOfKind(r.group, kKindBanks);
}

QString VatRateCaption(double rate) {
    return QStringLiteral("מע\"מ ") + NumberText(rate) + QStringLiteral("%");
}

// Order matters: the third structure is offered only to kinds that also get the second, so each
// text keeps the same position, 0, 1 or 2, in every list where it appears.
QStringList MivneMismachItems(int kind) {
    QStringList items{QStringLiteral("מבנה מסמך רגיל")};
    if (kind != 10) items << QStringLiteral("מבנה לקוחות שונים");
    if (kind == 2 || kind == 3 || kind == 5) items << QStringLiteral("מבנה הוצל\"פ");
    return items;
}

// Any value other than 1 and 2 falls back to "0", the same value AutoHeader writes into Structure.
QString StructureCode(int structure) {
    switch (structure) {
    case 1: return QStringLiteral("#");
    case 2: return QStringLiteral("@");
    default: return QStringLiteral("0");
    }
}

// The leading "ignore" item takes position 0, so an office's position in the list equals its code,
// 1 to 25.
QStringList LishkatHozlapItems() {
    QStringList items{QStringLiteral("התעלם")};
    for (int code = 1; code <= 25; ++code) items << GetExecutionOfficeTown(code);
    return items;
}

QStringList SookIskaItems() {
    return {QStringLiteral("שירות"), QStringLiteral("מכר"), QStringLiteral("שירות ומכר")};
}

// The list opens with type 2, so a position is not a payment type. The type is the leading digit,
// which PaymentTypeOfText reads back.
QStringList PaymentMeansItems() {
    return {QStringLiteral("2-המחאה"),        QStringLiteral("3-כרטיס אשראי"), QStringLiteral("1-מזומן"),
            QStringLiteral("4-העברה בנקאית"), QStringLiteral("5-תווי קניה"),   QStringLiteral("6-תלוש החלפה"),
            QStringLiteral("7-שטר")};
}

QString PaymentMeansText(int paymentType) {
    static const char16_t* const texts[] = {u"1-מזומן", u"2-המחאה", u"3-כרטיס אשראי", u"4-העברה בנקאית",
                                            u"5-תווי קניה", u"6-תלוש החלפה", u"7-שטר"};
    // An unknown type, including the 0 PaymentTypeOfText gives for unreadable text, is shown as
    // type 2. This also keeps the index below within the table.
    if (paymentType < 1 || paymentType > 7) paymentType = 2;
    return QString::fromUtf16(texts[paymentType - 1]);
}

PaymentCells PaymentCellsOf(int paymentType) {
    if (paymentType == kPaymentCash) return PaymentCells::None;
    return paymentType == kPaymentCreditCard ? PaymentCells::Card : PaymentCells::Bank;
}

// Reads the first character only and does not check the range: "3-" and any text gives 3, "9"
// gives 9, and empty text or a leading letter gives 0.
int PaymentTypeOfText(const QString& text) {
    if (text.isEmpty() || !text.at(0).isDigit()) return 0;
    return text.at(0).digitValue();
}

// The parts are cut by position, so the text must be dd/mm/yyyy. "15/09/2024" becomes
// "15/10/2024", and "15/12/2024" rolls the year over to "15/01/2025".
QString NextMonthDueDate(const QString& due) {
    const int month = due.mid(3, 2).toInt();
    if (month == 12) return due.left(3) + QStringLiteral("01/") + QString::number(due.right(4).toInt() + 1);
    return due.left(3) + PadZeros(QString::number(month + 1), 2) + QStringLiteral("/") + due.right(4);
}

// The date is the 10th of the next month. A day in March 2024 gives "10/04/2024". In December the
// year is built from taxYear, so 2024 gives "10/01/2025"; in other months it comes from today.
QString KbzCardDueDate(const QDate& today, int taxYear) {
    if (today.month() == 12) return QStringLiteral("10/01/") + QString::number(taxYear + 1);
    return QStringLiteral("10/") + PadZeros(QString::number(today.month() + 1), 2) + QStringLiteral("/") +
           QString::number(today.year());
}

bool KbzCardDueNextMonth() { return gRecKll.filler.at(0) == QLatin1Char('1'); }

QString CardCompanyHint() {
    return QStringLiteral("קוד חברה סולקת: 1-ישראכרט,   2-כאל,   3-דיינרס,   4-אמריקן אקספרס,  6-לאומי כרד");
}

QString CreditDealHint() { return QStringLiteral("סוג עסקת אשראי: 1-רגיל,   2-תשלומים,   3-קרדיט"); }

// An odd space goes after the text: 7 characters in a width of 10 get 1 space before and 2 after.
// Text longer than the width is returned whole, not cut.
QString CentredIn(const QString& text, int width) {
    const int pad = std::max(0, width - int(text.size()));
    const int before = pad / 2;
    return QString(before, QLatin1Char(' ')) + text + QString(pad - before, QLatin1Char(' '));
}

// The table is static, so the returned reference stays valid. The last row, which returns without
// a change of kind, is the one with an empty menu name.
const std::array<KindChoice, kKindChoiceCount>& KindChooserRows() {
    static const std::array<KindChoice, kKindChoiceCount> rows = {{
        {u"חשבון עסקה/תעודת חיוב", "mnuIska"},
        {u"חשבונית מס/קבלה", "mnuHeshKab"},
        {u"קבלה זמנית לממסרים דחויים", "mnuKBZ"},
        {u"שובר הפקדת שיקים לבנק", "mnuHafkadaBankChecks"},
        {u"שובר הפקדת מזומנים לבנק", "mnuHafkadaBankMezuman"},
        {u"שובר הפקדה לחברת כרטיסי אשראי", "mnuHafkadaAshrai"},
        {u"שובר הוצאה", "mnuHozaa"},
        {u"חשבונית מס", "mnuHesh"},
        {u"קבלה", "mnuKabala"},
        {u"שובר תשלום פקדון (עו'ד)", "mnuShovarPK"},
        {u"שובר תשלום הוצאות לקוח (עו'ד)", "mnuShovarHZ"},
        {u"תעודת חיוב עסקה", "mnuThIska"},
        {u"תעודת זיכוי עסקה", "mnuTzIska"},
        {u"תעודת חיוב מס", "mnuThMas"},
        {u"תעודת זיכוי מס", "mnuTzMas"},
        {u"תעודת משלוח", "mnuTM"},
        {u"חזרה ללא מעבר לסוג מסמך אחר", ""},
    }};
    return rows;
}

// ---- Lines: VAT and remarks ----------------------------------------------------

VatSplit SplitFromNet(double net, double rate, bool liable) {
    const QString mask = QStringLiteral("##0.#0");
    if (!liable) return {Format(net, mask), QStringLiteral("0"), QString()};
    // The gross is rounded first and the VAT is what remains after the net, so the two shown
    // figures add up. A net of 99.99 at 17% gives 116.9883, shown as 116.99, and a VAT of 17. The
    // net comes back empty, as the caller already has it.
    const QString gross = Format(net * (rate + 100) / 100, mask);
    return {gross, Format(Val(gross) - net, mask), QString()};
}

// Here the VAT is rounded first and the net is the remainder: a gross of 100 at 17% gives a VAT of
// 14.53 and a net of 85.47. The gross comes back empty.
VatSplit SplitFromGross(double gross, double rate, bool liable) {
    const QString mask = QStringLiteral("##0.#0");
    if (!liable) return {QString(), QStringLiteral("0"), NumberText(gross)};
    const QString vat = Format(gross * rate / (rate + 100), mask);
    return {QString(), vat, Format(gross - Val(vat), mask)};
}

// A zero net returns 0 instead of dividing by it. The sign is dropped, and rounded amounts can
// shift the last decimals: 116.99 against 99.99 gives 17.002, not 17.
double VatPercentOf(double incl, double excl) {
    if (excl == 0) return 0;
    return RoundDecimals(std::fabs(100 * (incl - excl) / excl), 3);
}

bool IsKnownBankCode(int code) {
    static const int codes[] = {4, 7, 9, 10, 11, 12, 13, 14, 17, 20, 22, 23, 25, 26, 31, 34, 39, 46, 52, 54};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Both the account key and the name are required, the two things UndefinedIncomeCodeText names as
// missing.
bool IncomeCodeDefined(const RecKdd& code) { return IncomeKeyQualifies(code.indKey.str()) && !code.name.isBlank(); }

QString UndefinedIncomeCodeText(int line, int code) {
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("נא שים לב") + crLf + QStringLiteral("בשורה ") + QString::number(line) +
           QStringLiteral(" קוד הכנסה ") + QString::number(code) +
           QStringLiteral(" עדיין לא הוגדר: חסרים לו שם או מפתח חשבון") + crLf +
           QStringLiteral("ולכן אין אפשרות לרשום אותו במסמך ולחשב את המע\"מ של השורה") + crLf +
           QStringLiteral("נא הגדר את קוד ההכנסה בהגדרות מפתחות חשבון של הכנסות שייפתחו כעת");
}

QString MissingIncomeCodeText(int line) {
    const QString crLf = QStringLiteral("\r\n");
    const QString lrm = QString(QChar(kLrm));
    // The join covers only the inner list, so its first sentence continues the line that names the
    // row. The text also announces the remark codes outside 1 to 97: 99 in the body, 888 before an
    // exempt amount and 98 at the bottom, the code HeshKabRun writes for its remark.
    return QStringLiteral("נא שים לב") + crLf + QStringLiteral("בשורה ") + QString::number(line) + QStringLiteral(" ") +
           QStringList{QStringLiteral("בטבלת החשבונית חסר קוד הכנסות"), QStringLiteral("קוד הכנסות צ.ל. מ 1 ועד 97"),
                       QStringLiteral("באפשרותך לראות את קודי ההכנסות ולשלוף את הקוד המבוקש"),
                       QStringLiteral("על ידי לחיצה ימנית עם העכבר על התא של קוד הכנסה"),
                       lrm + QStringLiteral("אם ברצונך שורת הערות בגוף המסמך רשום קוד הכנסה 99"),
                       lrm + QStringLiteral("אם שורת ההערות הינה לפני סכום פטור מע'מ רשום קוד הכנסה 888"),
                       lrm + QStringLiteral("אם ברצונך שורת הערות בתחתית המסמך רשום קוד הכנסה 98")}
               .join(crLf);
}

QString MissingShortDetailsCodeText(int line) {
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("נא שים לב") + crLf + QStringLiteral("בשורה ") + QString::number(line) + QStringLiteral(" ") +
           QStringList{QStringLiteral("בטבלת החשבונית חסר קוד פרטים מקוצרים"),
                       QStringLiteral("נא רשום בתא המתאים בשורה קוד פרטים מקוצרים והקשר אנטר"),
                       QStringLiteral("הקוד (מ 1 ועד 99) נרשם בעמודה 'קוד פ.מ.' של הטבלה"),
                       QStringLiteral("באפשרותך לראות את הפרטים המקוצרים ולבחור את הקוד המבוקש"),
                       QStringLiteral("על ידי לחיצה ימנית עם העכבר על התא של קוד פ.מ."),
                       QStringLiteral("את הפרטים המקוצרים קובעים בתפריט הגדרות - הגדרות שנתיות - "
                                      "הגדרות שנתיות למסמכים - הגדרות פרטים מקוצרים")}
               .join(crLf);
}

QString NoShortDetailsText() {
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("עדיין לא הוגדרו פרטים מקוצרים") + crLf +
           QStringLiteral("נא רשום את הפרטים המקוצרים בטבלה שתיפתח כעת וסגור אותה") + crLf +
           QStringLiteral("לאחר מכן תוצג רשימת הפרטים המקוצרים לבחירה");
}

// Packs the numbers into as few remark lines as their order allows, up to 40 characters each with
// two spaces between numbers. With an opening of 15 characters and numbers of 5, the line grows
// 20, 27, 34, and the fourth number would make 41, so it starts a continuation line. No numbers
// give no lines.
QStringList RepaymentRemarks(const QStringList& numbers, const QString& opening, const QString& continuation) {
    QStringList out;
    for (const QString& n : numbers) {
        // The empty test must come first, as last() needs an item. A line's first number is added
        // without a length check.
        if (out.isEmpty())
            out << opening + n;
        else if (out.last().size() + 2 + n.size() > 40)
            out << continuation + n;
        else
            out.last() += QStringLiteral("  ") + n;
    }
    return out;
}

// ---- Debit and credit notes -----------------------------------------------------

namespace {
bool IsCreditNote(int kind) { return kind == 7 || kind == 9; }
bool IsDebitNote(int kind) { return kind == 6 || kind == 8; }
} // namespace

// Credit notes are expected with negative totals and debit notes with positive ones. A total of
// zero never counts as opposite, and neither does any total of the other kinds.
bool TotalHasOppositeSign(int kind, double total) {
    // Amounts are compared to the agora, as the window shows them.
    if (IsCreditNote(kind)) return total >= 0.005;
    if (IsDebitNote(kind)) return total <= -0.005;
    return false;
}

// Every kind that is not a credit note gets the debit wording, so ask only after
// TotalHasOppositeSign has returned true.
QString OppositeSignQuestion(int kind, const QString& title, double total) {
    const bool credit = IsCreditNote(kind);
    const QString crLf = QStringLiteral("\r\n");
    const QString lrm = QString(QChar(kLrm));
    return QStringLiteral("!") + lrm + QStringLiteral("נא שים לב") + crLf + QStringLiteral("סך הכל של ") + title +
           (credit ? QStringLiteral(" חיובי: ") : QStringLiteral(" שלילי: ")) + lrm +
           AmountText(total) + crLf +
           (credit ? QStringLiteral("בתעודת זיכוי רושמים את הסכומים בסימן מינוס, ותעודת זיכוי בסכום חיובי תירשם כהכנסה")
                   : QStringLiteral("בתעודת חיוב רושמים את הסכומים בסימן פלוס, ותעודת חיוב בסכום שלילי תקטין את ההכנסות")) +
           crLf + QStringLiteral("?") + lrm + QStringLiteral("האם בכל אופן לשמור את המסמך כפי שנרשם");
}

// ---- The customer of a document ----------------------------------------------

void SetFirstOpenIska(RecordFile& lkh, std::int32_t lakoach, std::int32_t iska, RecLkh& rec) {
    // The callback changes openIska alone, laid over the record as it stands, as MarkRedeemedKbz
    // does with its mark.
    UpdateRecord(lkh, lakoach, rec, [iska](RecLkh& r) { r.openIska = iska; });
}

// The caller must trim the text first, since a stray space would break the test for exactly 9
// characters.
bool IdNumberCounts(const QString& trimmed) {
    return trimmed.size() == 9 && !StandsForNoNumber(trimmed);
}

bool IdCheckDue(int kind) {
    if (kind == 10) return false;
    // The option waives the check only for tax years up to 2011; from 2012 on it has no effect
    // here.
    return !(OptionOn(gRecHgdrWin, HgdrFlag::chkOmTz) && gShnatMasNum <= 2011);
}

bool ConsentQuestionDue(int kind, const RecLkh& rec) {
    if (kind != 2 && kind != 5) return false;
    if (!OptionOn(gRecHgdrWin, HgdrFlag::ComputerisedDocsOn)) return false;
    // "1" and "2" both count as an answer already given; any other content, blank included, means
    // the question is still due.
    const QString consent = rec.computerisedDocs.str();
    return consent != QLatin1String("1") && consent != QLatin1String("2");
}

// Returns the record number of the header in the file, not the document's own number, and 0 when
// there is none. The scan runs in file order and stops at the first match, and a header counts as
// open only when Closed is exactly "0", as AutoHeader writes it.
std::int32_t FirstOpenHeader(const RecordFile& headers, std::int32_t count, std::int32_t lakoach) {
    if (!headers.isOpen() || count < 1) return 0;
    RecordScanner scan(headers, 1, count);
    while (const RecMismachHead* h = scan.nextAs<RecMismachHead>())
        if (h->Customer == lakoach && h->Closed.str() == QLatin1String("0")) return scan.number();
    return 0;
}

} // namespace kem
