// frmHafaka: the save button. The checks of the document on screen, the
// saver of its kind, the print right after the save, and the window closed
// or cleared for the next document.
#include <cmath>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlShmor.h"
#include "issuing/records.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/TypedText.h"
#include "platform/VsGrid.h"
#include "shared/amounts.h"
#include "shared/docprintlink.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"
#include "shared/windowregistry.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLrmText = QString(QChar(kLrm));

void Tell(const QString& text) { HafakaMessage(text); }
bool Ask(const QString& text, int defaultButton) { return HafakaQuestion(text, defaultButton); }

QString Lines(const QStringList& lines) { return lines.join(kCrLf); }

// The row prefix of the lines grid's messages.
QString RowPrefix(int n) {
    return QStringLiteral("נא שים לב") + kCrLf + QStringLiteral("בשורה ") + QString::number(n) + QStringLiteral(" ");
}

int Int16Of(double value) { return CIntRound(value).value_or(0); }

// A due-date cell that holds no date: empty, or only the mask's blanks and
// separators.
bool NoDateText(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/')) return false;
    return true;
}

} // namespace

// ---- The save button ---------------------------------------------------------------

void frmHafaka::cmdShmor_Click() {
    if (!checkDocument()) return;
    cmdShmor->setEnabled(false);
    const int rowsBefore = vsHafaka->Rows();
    if (kind_ == kMismachHeshKab) addRepaymentRemarks();
    const bool saved = KindHasLinesGrid(kind_) ? ShmorHeshbonit() : ShmorKabala();
    if (!saved) {
        // Nothing was written: the remark rows go again and the button
        // waits for the next try.
        while (vsHafaka->Rows() > rowsBefore) vsHafaka->RemoveItem(vsHafaka->Rows() - 1);
        cmdShmor->setEnabled(true);
        return;
    }

    printed_ = false;
    if (gMismachMemuhshav && (kind_ == kMismachHeshKab || kind_ == kMismachKbz)) {
        gMsgAnswer = kMsgYes;
    } else {
        MsgBoxRequest q;
        q.text = kLrmText + QStringLiteral("?") + QStringLiteral("האם להדפיס את המסמך");
        q.title = ProgramTitle();
        q.buttons = MsgButtons::YesNo;
        q.defaultButton = 0;
        q.icon = MsgIcon::Question;
        gMsgAnswer = ShowMsgBox(q);
    }
    if (gMsgAnswer == kMsgYes) printSaved();
    afterSave();
}

// ---- Checks before saving ----------------------------------------------------------

bool frmHafaka::checkDocument() {
    // The year of the date the header will take.
    const QString year = QString::number(ProgramToday().year());
    if (year != gShnatMas) {
        Tell(kLrmText + QStringLiteral("!") + Lines({QStringLiteral("לתשומת ליבך"),
                                                     QStringLiteral("הינך נמצא בתיק בשנת מס ") + gShnatMas,
                                                     QStringLiteral("אולם השנה של תאריך המסמך היא ") + year,
                                                     QStringLiteral("ולכן התוכנה לא תשמור את המסמך"),
                                                     QStringLiteral("השנה בתאריך הפקת מסמך חייבת להיות ") + gShnatMas}));
        close();
        return false;
    }
    // The customer first: until one is chosen the 'for' line and the grids
    // are disabled, and a message that sent the user there would lead nowhere.
    if (Val(lblMisparLakoah->text()) == 0) {
        if (kind_ != kMismachHafkada)
            Tell(Lines({QStringLiteral("נא לשלוף קודם את פרטי הלקוח לצורך הפקת המסמך"),
                        QStringLiteral("אפשר לשלוף את פרטי הלקוח על ידי לחיצה עם העכבר"),
                        QStringLiteral("על קוד לקוח, מס' לקוח, שם לקוח, רחוב או עיר"),
                        QStringLiteral("כדי לקבל רשימת לקוחות ממויינת כמבוקש"), QStringLiteral("ולשלוף פרטי לקוח מהרשימה")}));
        else
            Tell(Lines({QStringLiteral("נא לשלוף קודם את פרטי הבנק לצורך ההפקדה"),
                        QStringLiteral("אפשר לשלוף את פרטי הבנק על ידי לחיצה עם העכבר"),
                        QStringLiteral("על קוד בנק, מס' בנק, שם בנק, רחוב או עיר"),
                        QStringLiteral("כדי לקבל רשימת בנקים שלך ממויינת כמבוקש"), QStringLiteral("ולשלוף פרטי בנק מהרשימה")}));
        return false;
    }
    if (kind_ != kMismachHafkada && txtAvur1->text().isEmpty()) {
        Tell(kLrmText + QStringLiteral("'") + QStringLiteral("נא רשום פרטים בשדה 'עבור"));
        txtAvur1->setFocus();
        return false;
    }
    reselectKind();
    if (kind_ == kMismachHeshKab || kind_ == kMismachShovar) {
        PrintSikumHesh();
        PrintSikumTakbul();
        if (lblSachTakbul->text() != lblSchoomKollel->text()) {
            Tell(kind_ == kMismachHeshKab
                     ? QStringLiteral("סך הכל סכום כולל מע'מ של חשבונית המס ") + QStringLiteral("אינו מתאים לסך התקבול") +
                           kCrLf + QStringLiteral("נא בדוק ותקן בהתאם")
                     : QStringLiteral("סך הכל פרוט לפי פקדון/הוצ לקוח אינו מתאים לסך התשלום") + kCrLf +
                           QStringLiteral("נא בדוק ותקן בהתאם"));
            return false;
        }
    }
    if (kind_ != kMismachHafkada && txtAvur1->text().trimmed().isEmpty()) {
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("נא רשום פרטים בשדה עבור");
        r.title = ProgramTitle();
        ShowMsgBox(r);
        return false;
    }
    linesPassed_ = false;
    if (KindHasLinesGrid(kind_) && !checkLinesGrid()) return false;
    PrintSikumHesh();
    if (TotalHasOppositeSign(kind_, sumGross_) && !Ask(OppositeSignQuestion(kind_, gMismachTitle, sumGross_), 1))
        return false;
    if (KindHasPaymentsGrid(kind_) && !checkPaymentsGrid()) return false;
    return true;
}

void frmHafaka::reselectKind() {
    if (kind_ == kMismachHeshKab && (gPeraonFound[0] || gPeraonFound[1])) {
        OpenMismachHeshKab();
    } else if (gMismachKind != kind_) {
        gMismachKind = kind_;
        gMismachLayout = MismachLayoutOf(kind_);
        OpenMismachKind(kind_);
    }
}

bool frmHafaka::checkLinesGrid() {
    VsGrid* g = vsHafaka;
    bool amount = false;
    for (int r = 2; r < g->Rows(); ++r) {
        const int n = r - 1;
        const int code = Int16Of(g->ValueMatrix(r, lc_.kodhachnasa));
        const double incl = g->ValueMatrix(r, lc_.schoomkollelmam);
        const double excl = g->ValueMatrix(r, lc_.schoomlelomam);
        const bool realCode = code >= 1 && code <= 97;
        const QString L4 = RowPrefix(n) + QStringLiteral("בטבלת החשבונית חסרה כותרת של פרטים מקוצרים") + kCrLf +
                           QStringLiteral("נא רשום בשורה את כותרת הפרטים המקוצרים והקשר אנטר") + kCrLf +
                           QStringLiteral("או רשום קוד פרטים מקוצרים בשדה קודם והקש אנטר");
        const QString L5 = MissingIncomeCodeText(n);
        const bool noPm = g->ValueMatrix(r, lc_.kodpm) == 0;
        const bool noTitle = g->TextMatrix(r, lc_.koteretpm).isEmpty();

        if (kind_ == kMismachShovar) {
            g->setTextMatrix(r, lc_.schoomlelomam, g->TextMatrix(r, lc_.schoomkollelmam));
            const std::int32_t account = realCode && code < int(gKddToInd.size()) ? gKddToInd[std::size_t(code)] : 0;
            if (incl != 0 && realCode && gShovarKind == 1 && account != gSysAccPikadon) {
                Tell(RowPrefix(n) + Lines({QStringLiteral("בטבלת החשבונית רשמת קוד הכנסה שאינו פקדון"),
                                           QStringLiteral("בהפקת שובר תשלום פקדון, בשורה שיש בה סכום חייבים לרשום קוד של פקדון"),
                                           QStringLiteral("אם הינך מעונין לרשום פרטים בגוף המסמך ללא סכום, רשום קוד הכנסה 888"),
                                           QStringLiteral("לידיעתך, באפשרותך לבחור את קוד הפקדון באמצעות לחיצה ימנית של העכבר בשדה קוד הכנסה"),
                                           QStringLiteral("אם הינך מעונין לרשום הערות בתחתית המסמך, רשום קוד הכנסה 98")}));
                return false;
            }
            if (incl != 0 && realCode && gShovarKind == 2 && account != gSysAccHotzLakoach) {
                Tell(RowPrefix(n) + Lines({QStringLiteral("בטבלת החשבונית רשמת קוד הכנסה שאינו הוצ' לקוח"),
                                           QStringLiteral("בהפקת שובר תשלום הוצ' לקוח, בשורה שיש בה סכום חייבים לרשום קוד של הוצ' לקוח"),
                                           QStringLiteral("אם הינך מעונין לרשום פרטים בגוף המסמך ללא סכום, רשום קוד הכנסה 888"),
                                           QStringLiteral("אם הינך מעונין לרשום הערות בתחתית המסמך, רשום קוד הכנסה 98")}));
                return false;
            }
            // A sum needs an income code: the saver writes no line without one.
            if (incl != 0 && !realCode) {
                Tell(L5);
                return false;
            }
            if (incl != 0 && noPm) {
                Tell(MissingShortDetailsCodeText(n));
                return false;
            }
            if (incl != 0 && noTitle) {
                Tell(L4);
                return false;
            }
            if (incl != 0) amount = true;
        } else {
            if (!realCode && (incl != 0 || excl != 0)) {
                Tell(L5);
                return false;
            }
            if (realCode) {
                if (incl != 0) {
                    amount = true;
                    RecKdd rec{};
                    if (gKddFile.isOpen()) gKddFile.read(code, rec);
                    if (!IncomeKeyQualifies(rec.indKey.str())) {
                        Tell(kLrmText + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf +
                             QStringLiteral("בשורה מספר ") + QString::number(n) + QStringLiteral(" ") +
                             QStringLiteral("בטבלת החשבונית קיים קוד הכנסה ") + QString::number(code) +
                             QStringLiteral(" ") + QStringLiteral("שלא מוגדר לו מפתח חשבון") + kCrLf +
                             QStringLiteral("ולכן יש לתקן ולרשום קוד הכנסה אחר") + kCrLf +
                             QStringLiteral("כדאי לבדוק גם את קוד ההכנסה בשאר שורות החשבונית"));
                        OpenRegisteredWindow(QStringLiteral("frmHagdarotHachnasot"));
                        return false;
                    }
                    if (!IncomeCodeDefined(rec)) {
                        Tell(UndefinedIncomeCodeText(n, code));
                        OpenRegisteredWindow(QStringLiteral("frmHagdarotHachnasot"));
                        return false;
                    }
                    if (rec.vatFlag.str() == QLatin1String("1")) {
                        if (!AmountReachesTolerance(incl - excl) &&
                            !Ask(RowPrefix(n) + Lines({QStringLiteral("בטבלת החשבונית רשום קוד הכנסה שחייבת במע'מ"),
                                                       QStringLiteral("אך הסכום כולל מע'מ שווה לסכום ללא מע'מ כלומר מע'מ אפס"),
                                                       QStringLiteral("האם בכל אופן להמשיך?")}),
                                 0))
                            return false;
                        if (std::fabs(incl) > 1 && std::fabs(excl) > 1) {
                            vatPercent_ = VatPercentOf(incl, excl);
                            if (vatPercent_ > 0 && std::fabs(vatPercent_ - gVatRate[0]) > 0.5) {
                                const QString mask = QStringLiteral("##0.##0");
                                Tell(RowPrefix(n) + QStringLiteral("בטבלת החשבונית רשום קוד הכנסה שחייבת במע'מ") +
                                     kCrLf + QStringLiteral("אך % המע'מ המחושב ") + Format(vatPercent_, mask) +
                                     QStringLiteral("%") + QStringLiteral(" ") + QStringLiteral("שונה משיעור מע'מ במשק ") +
                                     Format(gVatRate[0], mask) + QStringLiteral("%") + kCrLf +
                                     QStringLiteral("סכום המע'מ מחושב ע'י הצבת הסמן בשדה סכום והקשת אנטר") + kCrLf +
                                     QStringLiteral("נא בצע את התיקון"));
                                return false;
                            }
                        }
                    }
                }
                if (incl == 0) {
                    Tell(RowPrefix(n) + Lines({QStringLiteral("בטבלת החשבונית רשום קוד הכנסה אך לא רשום סכום כולל מע'מ"),
                                               QStringLiteral("נא רשום בשורה סכום כולל מע'מ והקשר אנטר"),
                                               QStringLiteral("או בטל את קוד ההכנסה בשורה")}));
                    return false;
                }
                if (excl == 0) {
                    Tell(RowPrefix(n) + Lines({QStringLiteral("בטבלת החשבונית רשום קוד הכנסה אך לא רשום סכום ללא מע'מ"),
                                               QStringLiteral("נא רשום בשורה סכום כולל מע'מ והקשר אנטר")}));
                    return false;
                }
                if (noPm) {
                    Tell(MissingShortDetailsCodeText(n));
                    return false;
                }
                if (noTitle) {
                    Tell(L4);
                    return false;
                }
            }
        }
        if (((code >= 1 && code <= 99) || code == 888) && g->TextMatrix(r, lc_.pratim).trimmed().isEmpty()) {
            Tell(QStringLiteral("בשורה ") + QString::number(n) + QStringLiteral(" ") +
                 QStringLiteral("בטבלת החשבונית חסרים פרטים בשורת המסמך"));
            return false;
        }
    }
    if (!amount) {
        Tell(QStringLiteral("לא קיימים נתונים בטבלת החשבונית") + kCrLf +
             QStringLiteral("צריך לפחות שורה אחת עם קוד הכנסות וסכום"));
        return false;
    }
    linesPassed_ = true;
    return true;
}

bool frmHafaka::checkPaymentsGrid() {
    VsGrid* g = vsHafaka1;
    const QString word = kind_ == kMismachShovar ? QStringLiteral("בטבלת התשלום") : QStringLiteral("בטבלת התקבול");
    if (IsReceiptTypeKind(kind_)) PrintSikumTakbul();
    bool amount = (kind_ == kMismachHeshKab || kind_ == kMismachKabala || kind_ == kMismachKbz) &&
                  AmountOfBox(txtMasbamakor->text()) != 0;
    for (int r = 3; r < g->Rows(); ++r) {
        const QString n = QString::number(r - 2);
        const QString S = QStringLiteral("נא שים לב בשורה ") + n + QStringLiteral(" ") + word;
        const QString first = g->TextMatrix(r, 0);
        if (!first.isEmpty()) gCurPaymentType = PaymentTypeOfText(g->TextDisplay(r, 0));
        const double sum = g->ValueMatrix(r, pc_.schoomtakbul);
        const double bank = g->ValueMatrix(r, pc_.misparbank);
        const double branch = g->ValueMatrix(r, pc_.misparsnif);
        const QString due = g->TextMatrix(r, pc_.peraon);
        const bool details = !g->TextMatrix(r, pc_.pratim).isEmpty();
        if (sum != 0) {
            amount = true;
            if (gCurPaymentType == kPaymentCheque && (bank == 0 || branch == 0 || NoDateText(due) || !details)) {
                Tell(QStringLiteral("בשורה ") + n + QStringLiteral(" ") + word + QStringLiteral(" ") +
                     QStringLiteral("קיים סכום אך חסרים פרטים"));
                return false;
            }
            if (NoDateText(due)) {
                // A due date never typed is named as missing, not as wrong.
                Tell(QStringLiteral("בשורה ") + n + QStringLiteral(" ") + word + QStringLiteral(" ") +
                     QStringLiteral("חסר ז.פ. (תאריך הפרעון) של הסכום") + kCrLf +
                     QStringLiteral("נא רשום בטור ז.פ. את תאריך הפרעון, למשל ") + documentDate());
                g->setFocus();
                g->Select(r, pc_.peraon);
                return false;
            }
            CheckDate(due, QStringLiteral("בשורה ") + n + QStringLiteral(" ") + word + QStringLiteral(" ") +
                               QStringLiteral("ז.פ. הסכום אינו חוקי"));
            if (gDateError) return false;
            if (kind_ == kMismachHafkada) continue;
            if (first.isEmpty()) {
                Tell(S + kCrLf + QStringLiteral("לא ציינת את סוג אמצעי התשלום"));
                return false;
            }
            gCurPaymentType = PaymentTypeOfText(g->TextDisplay(r, 0));
            const QString bankText = g->TextMatrix(r, pc_.misparbank).trimmed();
            const QString branchText = g->TextMatrix(r, pc_.misparsnif).trimmed();
            if (gCurPaymentType == kPaymentCreditCard) {
                if (!QStringList{"1", "2", "3", "4", "6"}.contains(bankText)) {
                    Tell(S + kCrLf + Lines({QStringLiteral("מאחר וסוג אמצעי התשלום הוא כרטיס אשראי"),
                                            QStringLiteral("חובה לרשום בטור המתאים את קוד החברה הסולקת"),
                                            QStringLiteral("את הקודים של חברה סולקת אפשר לראות מתחת לטבלה"),
                                            QStringLiteral("כאשר נכנסים לתא של קוד חברה סולקת")}));
                    return false;
                }
                if (!QStringList{"1", "2", "3"}.contains(branchText)) {
                    Tell(S + kCrLf + Lines({QStringLiteral("מאחר וסוג אמצעי התשלום הוא כרטיס אשראי"),
                                            QStringLiteral("חובה לרשום בטור המתאים את סוג עסקת האשראי"),
                                            QStringLiteral("את סוגי עסקת האשראי אפשר לראות מתחת לטבלה"),
                                            QStringLiteral("כאשר נכנסים לתוך התא של סוג עסקת האשראי")}));
                    return false;
                }
            } else if (gCurPaymentType == kPaymentCheque) {
                if (bank <= 0) {
                    Tell(S + kCrLf + Lines({QStringLiteral("מאחר וסוג התשלום הינו המחאה נא רשום מספר בנק"),
                                            QStringLiteral("אם הינך מעונין לשלוף מספר מתוך טבלת בנקים"),
                                            QStringLiteral("לחץ לחיצה שמאלית כפולה עם העכבר בתא של מספר בנק")}));
                    return false;
                }
                if (!IsKnownBankCode(Int16Of(bank)) &&
                    !Ask(S + kCrLf + QStringLiteral("רשמת מספר בנק שהתוכנה לא מזהה") + kCrLf + kLrmText +
                             QStringLiteral("?") + QStringLiteral("האם בכל אופן לאשר את המספר"),
                         1))
                    return false;
                if (g->TextMatrix(r, pc_.misparheshbon).isEmpty()) {
                    Tell(S + kCrLf + QStringLiteral("מאחר וסוג אמצעי התשלום הוא המחאה") + kCrLf +
                         QStringLiteral("חובה לרשום בטור הרביעי את מספר חשבון הבנק של ההמחאה"));
                    return false;
                }
                if (g->ValueMatrix(r, pc_.misparcheck) <= 0) {
                    Tell(S + kCrLf + QStringLiteral("מאחר וסוג אמצעי התשלום הוא המחאה") + kCrLf +
                         QStringLiteral("חובה לרשום בטור המתאים את מספר ההמחאה"));
                    return false;
                }
            } else if (receivesIntoOwnBank(r) && !IsOwnBankAccount(CLngRoundOr0(g->ValueMatrix(r, pc_.misparlk)))) {
                Tell(S + kCrLf + Lines({QStringLiteral("מאחר וסוג אמצעי התשלום הוא העברה בנקאית"),
                                        QStringLiteral("חובה לבחור בטור \"מס' בנק של התיק במערכת\" את חשבון הבנק של העסק"),
                                        QStringLiteral("שאליו נכנסה ההעברה")}));
                return false;
            }
        } else if (bank > 0 && branch > 0 && !NoDateText(due) && details) {
            Tell(QStringLiteral("נא רשום סכום בשורה ") + n + QStringLiteral(" ") + word);
            return false;
        }
    }
    if (!amount && (kind_ != kMismachHeshKab || !linesPassed_)) {
        Tell(QStringLiteral("לא קיימים נתונים ") + word + kCrLf + QStringLiteral("צריך לפחות שורה אחת עם  סכום "));
        return false;
    }
    return true;
}

// ---- Saving -------------------------------------------------------------------------

void frmHafaka::addRepaymentRemarks() {
    const auto numbersOf = [](VsGrid* g, int firstRow, int col) {
        QStringList numbers;
        for (int r = firstRow; r < g->Rows(); ++r) {
            if (g->ValueMatrix(r, col) <= 0) continue;
            const QString n = g->TextMatrix(r, col).trimmed();
            if (!numbers.contains(n)) numbers << n;
        }
        return numbers;
    };
    const QStringList iska = numbersOf(vsHafaka, 2, lc_.mispariskanifra);
    const QStringList kbz = numbersOf(vsHafaka1, 3, pc_.misparkbznifra);
    QStringList remarks = RepaymentRemarks(iska, QStringLiteral("פרעון עסקה "), QString(13, QLatin1Char(' ')));
    remarks += RepaymentRemarks(kbz, QStringLiteral("פרעון ק. זמנית "), QString(15, QLatin1Char(' ')));
    for (const QString& text : remarks) {
        vsHafaka->AddItem(QString());
        const int r = vsHafaka->Rows() - 1;
        vsHafaka->setTextMatrix(r, lc_.kodhachnasa, QStringLiteral("98"));
        vsHafaka->setTextMatrix(r, lc_.schoomlelomam, QStringLiteral("0"));
        vsHafaka->setTextMatrix(r, lc_.schoommam, QStringLiteral("0"));
        vsHafaka->setTextMatrix(r, lc_.schoomkollelmam, QStringLiteral("0"));
        vsHafaka->setTextMatrix(r, lc_.pratim, text);
    }
}

QList<DocumentLine> frmHafaka::documentLines() const {
    QList<DocumentLine> out;
    const VsGrid* g = vsHafaka;
    for (int r = 2; r < g->Rows(); ++r) {
        DocumentLine l;
        l.incomeCode = Int16Of(g->ValueMatrix(r, lc_.kodhachnasa));
        l.pratimCode = Int16Of(g->ValueMatrix(r, lc_.kodpm));
        l.pratimTitle = g->TextMatrix(r, lc_.koteretpm);
        l.details = g->TextMatrix(r, lc_.pratim);
        l.sumNet = g->ValueMatrix(r, lc_.schoomlelomam);
        l.sumGross = g->ValueMatrix(r, lc_.schoomkollelmam);
        l.iskaNumber = g->TextMatrix(r, lc_.mispariskanifra);
        l.iskaLine = CLngRoundOr0(g->ValueMatrix(r, lc_.sidurimishniiska));
        l.paidNow = g->ValueMatrix(r, lc_.schoomiskanifra);
        l.iskaHeader = CLngRoundOr0(g->ValueMatrix(r, lc_.sidurirashiiskanifrea));
        out << l;
    }
    return out;
}

DocumentHead frmHafaka::documentHead() const {
    DocumentHead h;
    h.customer = gDocLakoach;
    h.forText1 = txtAvur1->text();
    h.forText2 = txtAvur2->text();
    h.structure = gMismachStructure;
    h.execCaseNo = txtTikHozlap->text();
    h.execOffice = std::max(0, cboLishkatHozlap->currentIndex());
    h.taxWithheld = AmountOfBox(txtMasbamakor->text());
    h.transactionType = std::max(0, cboSookIska->currentIndex()) + 1;
    return h;
}

// Runs a saver; a file error is reported and leaves nothing saved.
bool frmHafaka::runSaver(const std::function<std::int32_t()>& save) {
    try {
        savedNumber_ = save();
        return true;
    } catch (const FileError& e) {
        gMismachKind = kind_;
        Tell(QStringLiteral("ארעה שגיאה בשמירת המסמך ולכן המסמך לא נשמר") + kCrLf + QStringLiteral("שגיאה מספר ") +
             QString::number(e.number()) + kCrLf + QStringLiteral("נא בדוק את הכונן ונסה שוב"));
        return false;
    }
}

bool frmHafaka::ShmorHeshbonit() {
    const QList<DocumentLine> lines = documentLines();
    const LinesRefusal refusal = CheckLinesForSaving(kind_, lines);
    if (refusal.reason == LinesRefusal::ZeroSumWithCode) {
        Tell(kLrmText + QStringLiteral("!") + Lines({QStringLiteral("נא שים לב"),
                                                     QStringLiteral("קיימת שורה עם קוד הכנסות אולם הסכום 0"),
                                                     QStringLiteral("סכום 0 יכול להיות בשורה רק אם קוד ההכנסות הינו 0"),
                                                     QStringLiteral("נא לתקן בהתאם")}));
        vsHafaka->setFocus();
        vsHafaka->Select(refusal.row + 2, lc_.schoomkollelmam);
        return false;
    }
    if (refusal.reason == LinesRefusal::NoAmount) {
        Tell(QStringLiteral("לא קלטת נתונים ולכן לא תבוצע שמירה"));
        return false;
    }
    PartSaver part;
    if (kind_ == kMismachHeshKab || kind_ == kMismachShovar) {
        const ReceiptDocument receipt = receiptDocument();
        part = [receipt](DocumentSave& save) { SaveReceiptPart(save, receipt); };
    }
    if (!runSaver([&] { return SaveLinesDocument(documentHead(), lines, part); })) return false;
    // The document is saved: a title that cannot be kept now is asked for again.
    try {
        KeepShortDetailsTitles(lines);
    } catch (const FileError&) {
    }
    return true;
}

ReceiptDocument frmHafaka::receiptDocument() {
    ReceiptDocument doc;
    doc.head = documentHead();
    doc.totalReceived = paymentsTotal_;
    doc.lastPayment = {storePayment_.type, storePayment_.bank, storePayment_.branch, storePayment_.account};
    VsGrid* g = vsHafaka1;
    // Cash is paid in "מזומנים", in the record and on screen.
    for (int r = 3; r < g->Rows(); ++r)
        if (PaymentTypeOfText(g->TextDisplay(r, 0)) == kPaymentCash && g->ValueMatrix(r, pc_.schoomtakbul) != 0)
            g->setTextMatrix(r, pc_.misparheshbon, QStringLiteral("מזומנים"));
    doc.rows = paymentRows();
    return doc;
}

QList<PaymentRow> frmHafaka::paymentRows() const {
    QList<PaymentRow> rows;
    const VsGrid* g = vsHafaka1;
    for (int r = 3; r < g->Rows(); ++r) {
        PaymentRow row;
        row.typeText = g->TextDisplay(r, 0);
        row.cheque = g->TextMatrix(r, pc_.misparcheck);
        row.bank = g->ValueMatrix(r, pc_.misparbank);
        row.branch = g->ValueMatrix(r, pc_.misparsnif);
        row.account = g->TextMatrix(r, pc_.misparheshbon);
        row.due = g->TextMatrix(r, pc_.peraon);
        row.details = g->TextMatrix(r, pc_.pratim);
        row.amount = g->ValueMatrix(r, pc_.schoomtakbul);
        row.kbzNumber = g->TextMatrix(r, pc_.misparkbznifra);
        row.kbzLine = CLngRoundOr0(g->ValueMatrix(r, pc_.sidurimishnikbz));
        row.tnaRecord = CLngRoundOr0(g->ValueMatrix(r, g->ColIndex(QStringLiteral("siduritna"))));
        row.kbzHeader = CLngRoundOr0(g->ValueMatrix(r, g->ColIndex(QStringLiteral("sidurirashikbz"))));
        row.accountLk = CLngRoundOr0(g->ValueMatrix(r, pc_.misparlk));
        rows << row;
    }
    return rows;
}

bool frmHafaka::ShmorKabala() {
    PrintSikumTakbul();
    const ReceiptDocument doc = receiptDocument();
    return runSaver([&] { return SaveReceiptDocument(doc); });
}

// ---- After the save ------------------------------------------------------------------

void frmHafaka::printSaved() {
    gPrintAfterSave = true;
    printed_ = true;
    OpenFileHms();
    gHmsFile.read(kind_, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    gMismachCopies = int(Val(gRecHms.copies.str()));
    RecountMismachFiles();
    // The document saved here, by its own number: another station may have
    // saved one of the same kind after it.
    MismachPrintRequest request;
    request.txtFromNumber = QString::number(savedNumber_);
    request.txtToNumber = request.txtFromNumber;
    gHadpasaMode = 1;
    request.txtOtek = QString::number(gMismachCopies);
    LoadMismachRemarks();
    PrintMismachim(request);
    gPrintAfterSave = false;
    gMismachPrinted = true;
}

void frmHafaka::afterSave() {
    gVatRate[0] = gVatRate[1];
    showVatRate();
    if (!OptionOn(gRecHgdrWin, HgdrFlag::chkStayHafaka)) {
        close();
        return;
    }
    ClearDocumentFields();
    paymentsTotal_ = 0;
    const bool keep = OptionOn(gRecHgdrWin, HgdrFlag::chkDontClean);
    if (!keep)
        ClearCustomerLabels();
    else
        txtAvur1->setEnabled(true);
    lblMisparMismach->setText(QStringLiteral("מספר ") + QString::number(NextMismachNumber()));
    gChosenLakoach = gDocLakoach = std::int32_t(Val(lblMisparLakoah->text()));
    if (keep && gDocLakoach > 0) {
        customer_ = gDocLakoach;
        if (kind_ == kMismachHeshKab) {
            if (!printed_) fxCustParameters1();
            gChooseSortCol = 1;
            vsHafaka->setEnabled(true);
            vsHafaka1->setEnabled(true);
            txtAvur1->setEnabled(true);
            txtAvur2->setEnabled(true);
        }
        ComputeCustomerBalance();
    }
    ShellHidePicRashi();
    if (txtAvur1->isVisible()) txtAvur1->setFocus();
}

} // namespace kem
