/*
 * Runs one of two batches of documents: transaction accounts by customer tariff (mode 1), or tax
 * invoice/receipts from open cheques of temporary receipts (mode 2). A click on cmdIshoor checks
 * the open folder and the tax year, collects the choices into an AutoRunInput, reads the kind's
 * first number and hands over to run(), which tells the outcome and prints what was made. When a
 * run stops, keepChoices() stores the choices in runInput_, disables the fields and sets
 * resuming_, so that the next click continues with them instead of reading the fields. For mode 1
 * a run stopped earlier is also looked for, at opening and at the click, and taken up in the same
 * way. progress_ lives in the window and is passed to every run, so it carries over from click to
 * click.
 */
#include "issuing/frmAutoMismach.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "issuing/globals.h"
#include "issuing/mdlAutoMismach.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/reclkh.h"
#include "shared/runmark.h"
#include "shared/settingsfiles.h"
#include "shared/runtime.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A message in a plain box (default alignment), after a beep.
void Plain(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

QLineEdit* Field(QWidget* parent, const char* name, int length) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(length);
    SetTextAlign(e, TextAlign::Right);
    return e;
}

} // namespace

frmAutoMismach::frmAutoMismach(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmAutoMismach"));
    // Open() creates the window without a parent and no one deletes it; this attribute frees it
    // when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הפקת מסמכים אוטומטיים ברצף"));
    // Any value but 2 becomes 1. The rest of the class relies on that, since mode_ serves as the
    // document kind, as a record number and, less one, as an index.
    mode_ = gAutoMismachMode == 2 ? 2 : 1;
    // Kept for openedHere(): gMismachPath is global and can point to another file or year while
    // this window stays open.
    openedIn_ = gMismachPath;

    static const char16_t* const captions[5] = {u"פרטים לשדה 'עבור' בחשבון העסקה", u"קוד חשבון הכנסה",
                                                u"קוד פרטים מקוצרים", u"כותרת הפרטים המקוצרים",
                                                u"פרטים לשורה בחשבון העסקה"};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 5; ++i) {
        Label1[i] = new QLabel(QString::fromUtf16(captions[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    txtAvur = Field(this, "txtAvur", 40);
    cboHeshbonHachnasa = new QComboBox(this);
    cboHeshbonHachnasa->setObjectName(QStringLiteral("cboHeshbonHachnasa"));
    cboPratimMekuzarim = new QComboBox(this);
    cboPratimMekuzarim->setObjectName(QStringLiteral("cboPratimMekuzarim"));
    txtPratimMekuzarim = Field(this, "txtPratimMekuzarim", 15);
    txtShoora = Field(this, "txtShoora", 40);
    txtFromHatach = Field(this, "txtFromHatach", 2);
    txtToHatach = Field(this, "txtToHatach", 2);
    mskDate = new DateBox(this, QStringLiteral("##-##-####"));
    mskDate->setObjectName(QStringLiteral("mskDate"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    auto* lblHatach = new QLabel(QStringLiteral("מחתך"), this);
    auto* lblToHatach = new QLabel(QStringLiteral("עד חתך"), this);
    auto* lblDate = new QLabel(QStringLiteral("עד תאריך פרעון"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    cmdIshoor = new QPushButton(QStringLiteral("אישור"), this);
    cmdIshoor->setObjectName(QStringLiteral("cmdIshoor"));
    cmdBitul = new QPushButton(QStringLiteral("ביטול"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));

    // Row i pairs Label1[i] with fields[i], so this order must match the captions above. Mode 2
    // rewrites labels 0 and 4 by the same positions.
    QWidget* fields[5] = {txtAvur, cboHeshbonHachnasa, cboPratimMekuzarim, txtPratimMekuzarim, txtShoora};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(Label1[i], i, 0);
        grid->addWidget(fields[i], i, 1, 1, 3);
    }
    grid->addWidget(lblHatach, 5, 0);
    grid->addWidget(txtFromHatach, 5, 1);
    grid->addWidget(lblToHatach, 5, 2);
    grid->addWidget(txtToHatach, 5, 3);
    grid->addWidget(Label2, 6, 0, 1, 4);
    grid->addWidget(lblDate, 7, 0);
    grid->addWidget(mskDate, 7, 1);
    grid->addWidget(cmdIshoor, 8, 1);
    grid->addWidget(cmdBitul, 8, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    txtAvur->setMinimumWidth(TwipsToPixels(4800));

    connect(cmdIshoor, &QPushButton::clicked, this, [this] { cmdIshoor_Click(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { close(); });
    // txtPratimMekuzarim is not in this list: Enter in that title field is not handled by
    // eventFilter, and Enter in the code list goes past it to txtShoora.
    for (QWidget* w : std::initializer_list<QWidget*>{txtAvur, cboHeshbonHachnasa, cboPratimMekuzarim, txtShoora,
                                                      txtFromHatach, txtToHatach, mskDate})
        w->installEventFilter(this);

    // Load.
    cboHeshbonHachnasa->addItems(AutoIncomeCodeItems());
    cboPratimMekuzarim->addItems(AutoPratimItems());
    // The fields take two characters, so 0 to 99 covers every cut that can be typed until the user
    // narrows it.
    txtFromHatach->setText(QStringLiteral("0"));
    txtToHatach->setText(QStringLiteral("99"));
    const bool run2 = mode_ == 2;
    if (!run2) {
        setWindowTitle(QStringLiteral("הפקת חשבונות עסקה אוטומטיות לפי תעריף מוגדר ללקוחות שמוגדר להם תעריף"));
        gMismachPrintKind = 1;
    } else {
        setWindowTitle(QStringLiteral("הפקת חשבוניות מס/קבלה אוטומטיות מקבלות זמניות פתוחות"));
        // The format must keep the layout of the ##-##-#### mask, because readInput() cuts day,
        // month and year out of the text by position.
        mskDate->setText(ProgramToday().toString(QStringLiteral("dd-MM-yyyy")));
        Label1[0]->setText(QStringLiteral("פרטים לשדה 'עבור' בחשבונית מס/קבלה"));
        Label1[4]->setText(QStringLiteral("פרטים לשורה בחשבונית מס/קבלה"));
        Label2->setText(QStringLiteral(
            "התוכנית תפיק חשבונית מס/קבלה אוטומטיות לכל שיק פתוח הקיים בקבלה זמנית וזמן פרעונו עד וכולל התאריך "
            "שתגדיר להלן. באפשרותך לשנות את התאריך לכל תאריך עד סוף החודש"));
        gMismachPrintKind = 2;
    }
    Label2->setVisible(run2);
    lblDate->setVisible(run2);
    mskDate->setVisible(run2);
    // Row 0 of both lists means that nothing is chosen: pratimChosen() and readInput() refuse it,
    // and findStoppedRun() searches from row 1.
    cboHeshbonHachnasa->setCurrentIndex(0);
    cboPratimMekuzarim->setCurrentIndex(0);
    SetKeyboardHebrew();
    adjustSize();
    PlaceFormCentred(this);
    // Comes last because it may fill and disable the fields, which needs the lists loaded and
    // would otherwise be overwritten by the defaults above. Its message appears before Open()
    // shows the window. The result is not needed here: a run that was found is finished by the
    // first click.
    if (mode_ == 1) findStoppedRun(true);
}

// The returned pointer is valid until the window closes, when it deletes itself; a caller must not
// delete it.
frmAutoMismach* frmAutoMismach::Open() {
    auto* w = new frmAutoMismach;
    ShellShowChildWindow(w);
    return w;
}

// Does two jobs: it notices when the short-details list is really left, and it makes Enter walk
// through the fields. Every event but a handled Enter returns false and so reaches its widget as
// usual.
bool frmAutoMismach::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut && watched == cboPratimMekuzarim) {
        // The list's own popup, a message box or another window take the
        // keyboard for a while: the list is not left for another field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        const QWidget* to = QApplication::focusWidget();
        const QWidget* popup = cboPratimMekuzarim->view()->window();
        // If the list's view has no window of its own yet, popup is this form itself. Without the
        // comparison with window(), a move to any other field of the form would then pass for a
        // move into the popup, and the check would be skipped.
        const bool intoPopup = to && popup != window() && to->window() == popup;
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !intoPopup && !inLostFocus_) {
            // The handler can open a message box, which moves the focus again; the flag keeps a
            // second FocusOut from starting the handler inside itself.
            inLostFocus_ = true;
            cboPratimMekuzarim_LostFocus();
            inLostFocus_ = false;
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    if (VbKeyCode(static_cast<QKeyEvent*>(e)) != kKeyReturn) return false;
    QWidget* next = nullptr;
    // The date is part of the walk in mode 2 alone, as it is hidden in mode 1. The last step gives
    // cmdIshoor the focus without clicking it, so Enter in a field never starts a run.
    if (watched == txtAvur) next = cboHeshbonHachnasa;
    else if (watched == cboHeshbonHachnasa) next = cboPratimMekuzarim;
    else if (watched == cboPratimMekuzarim) next = txtShoora;
    else if (watched == txtShoora) next = txtFromHatach;
    else if (watched == txtFromHatach) next = txtToHatach;
    else if (watched == txtToHatach) next = mode_ == 2 ? static_cast<QWidget*>(mskDate) : cmdIshoor;
    else if (watched == mskDate) next = cmdIshoor;
    if (!next) return false;
    next->setFocus();
    return true;
}

// The short-details code chosen, and its text when none was typed.
bool frmAutoMismach::pratimChosen() {
    // Returning before anything is set leaves gPratimCode and gTnuaKoteretPm with their earlier
    // values; a caller may use them only after true.
    if (cboPratimMekuzarim->currentIndex() <= 0) return false;
    gPratimCode = AutoItemCode(cboPratimMekuzarim->currentText());
    // A title already in the field is kept. An empty one is filled from the code's record, or from
    // a zeroed record when the codes file is not open.
    if (txtPratimMekuzarim->text().trimmed().isEmpty()) {
        RecKdd r{};
        if (gKddFile.isOpen()) gKddFile.read(gPratimCode, r);
        txtPratimMekuzarim->setText(r.shortDetails.trimmed());
    }
    gTnuaKoteretPm = txtPratimMekuzarim->text().trimmed();
    return true;
}

// Leaving the list also fills the title field, through pratimChosen(). A missing choice is only
// told here; readInput() is what stops the run for it.
void frmAutoMismach::cboPratimMekuzarim_LostFocus() {
    if (!pratimChosen()) Plain(QStringLiteral("נא בחר קוד פרטים מקוצרים"));
}

namespace {

// The kind's words: "חשבונות עסקה", and with the article.
QString KindWords(int mode) {
    return mode == 1 ? QStringLiteral("חשבונות עסקה") : QStringLiteral("חשבוניות מס/קבלה");
}
QString KindWordsThe(int mode) {
    return mode == 1 ? QStringLiteral("חשבונות העסקה") : QStringLiteral("חשבוניות המס/קבלה");
}
QString PrintPrompt(int mode) {
    return mode == 1 ? QStringLiteral("לחץ על אישור להדפסת חשבונות העסקה הנ'ל")
                     : QStringLiteral("לחץ על אישור להדפסת חשבוניות מס/קבלה הנ'ל");
}
QString MadeLines(const AutoRunResult& r, int mode) {
    return QStringLiteral("הופקו ") + QString::number(r.count()) + QStringLiteral(" ") + KindWords(mode) + kCrLf +
           QStringLiteral("ממספר ") + QString::number(r.first) + QStringLiteral(" עד מספר ") +
           QString::number(r.last);
}

} // namespace

// The window writes only into the business file and year it was opened in.
bool frmAutoMismach::openedHere() const {
    // Letter case is ignored, so another spelling of the same folder is not taken for another
    // year.
    if (gMismachPath.compare(openedIn_, Qt::CaseInsensitive) == 0) return true;
    HafakaMessage(QStringList{QStringLiteral("חלון זה נפתח בתיק או בשנת מס אחרים מאלה הפתוחים כעת"),
                              QStringLiteral("ולכן התוכנה לא תפיק את המסמכים"),
                              QStringLiteral("נא סגור את החלון ופתח אותו מחדש מהתפריט")}
                      .join(kCrLf));
    return false;
}

// The kind's first number, as the year's document settings hold it now.
bool frmAutoMismach::firstNumberSet() const {
    // Read again at each click, so a number set in the year's settings while the window is open
    // counts at once. mode_ is the record number and, less one, the slot in gFirstNumbers: mode 2
    // reads record 2 and fills slot 1. Zero means that no number was set. A FileError is left to
    // the caller.
    OpenFileHms();
    gHmsFile.read(mode_, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    gFirstNumbers[std::size_t(mode_ - 1)] = gRecHms.firstNumber;
    if (gFirstMismachNumber != 0) return true;
    HafakaMessage(QStringLiteral("לא קבעת מספר ראשון למסמך מסוג ") +
                  (mode_ == 1 ? QStringLiteral("חשבון עסקה") : QStringLiteral("חש/קבלה")) + kCrLf +
                  QStringLiteral("נא קבע קודם מספר ראשון למסמך") + kCrLf +
                  QStringLiteral("באמצעות אופצית הגדרות, הגדרות שנתיות"));
    return false;
}

// The checks of the fields, in their order; the run's choices into `in`.
bool frmAutoMismach::readInput(AutoRunInput& in) {
    if (txtAvur->text().trimmed().isEmpty()) {
        HafakaMessage(QString(QChar(kLrm)) + QStringLiteral("נא לרשום פרטי 'עבור'"));
        return false;
    }
    // Text that gives no integer counts as 0. Equal ends are allowed: 7 to 7 passes, 8 to 7 is
    // refused.
    in.fromCut = CIntRound(Val(txtFromHatach->text())).value_or(0);
    in.toCut = CIntRound(Val(txtToHatach->text())).value_or(0);
    if (in.fromCut > in.toCut) {
        HafakaMessage(QStringLiteral("נא לרשום חתך הגיוני"));
        return false;
    }
    if (cboHeshbonHachnasa->currentIndex() <= 0) {
        Plain(QStringLiteral("נא בחר קוד הכנסה"));
        return false;
    }
    // Must come before the copies below: it sets gPratimCode and gTnuaKoteretPm, from which
    // pratimCode and pratimTitle are taken.
    if (!pratimChosen()) {
        Plain(QStringLiteral("נא בחר קוד פרטים מקוצרים"));
        return false;
    }
    if (mode_ == 2) {
        // CheckDate reports through gDateError, which has to be read before anything else checks a
        // date.
        CheckDate(mskDate->Text(), QString());
        if (gDateError) return false;
        const QString d = mskDate->Text();
        // In the mask ##-##-#### the day starts at position 0, the month at 3 and the year at 6.
        // In mode 1 upTo is not set at all.
        in.upTo = QDate(d.mid(6, 4).toInt(), d.mid(3, 2).toInt(), d.left(2).toInt());
    }
    in.incomeCode = AutoItemCode(cboHeshbonHachnasa->currentText());
    in.pratimCode = gPratimCode;
    in.pratimTitle = gTnuaKoteretPm;
    in.forText = txtAvur->text();
    in.details = txtShoora->text();
    return true;
}

// The order matters: folder and year are checked before any field is read, and a stopped run is
// looked for before a new one may begin, since a customer it already billed could otherwise be
// billed twice.
void frmAutoMismach::cmdIshoor_Click() {
    if (!openedHere()) return;
    // Documents are issued only in the tax year of their date: today's, or
    // the day of the run this click finishes.
    const QString year = mode_ == 1 && resuming_ && runDay_.size() == 8 ? runDay_.right(4)
                                                                          : QString::number(ProgramToday().year());
    if (year != gShnatMas) {
        HafakaMessage(QString(QChar(kLrm)) + QStringLiteral("!") +
                      QStringList{QStringLiteral("לתשומת ליבך"), QStringLiteral("הינך נמצא בתיק בשנת מס ") + gShnatMas,
                                  QStringLiteral("אולם השנה של תאריך המסמך היא ") + year,
                                  QStringLiteral("ולכן התוכנה לא תפיק את המסמכים"),
                                  QStringLiteral("השנה בתאריך הפקת מסמך חייבת להיות ") + gShnatMas}
                          .join(kCrLf));
        return;
    }
    // When resuming, these kept choices are used as they are; otherwise readInput() fills them
    // from the fields.
    AutoRunInput in = runInput_;
    if (!resuming_ && !readInput(in)) return;
    // A run left unfinished is told, and finished by the next click.
    if (mode_ == 1 && !resuming_ && findStoppedRun(false) != Stopped::None) return;
    // Customers' tariffs half deleted are billed by no new run.
    if (mode_ == 1 && !resuming_ && RepairLeftTold(QString::fromLatin1(kTariffsRepairKind))) return;
    try {
        // A file error here is told like a stopped run, but keepChoices() is not called, so fields
        // that were open stay open for changes.
        if (!firstNumberSet()) return;
    } catch (const FileError& e) {
        AutoRunResult r;
        r.outcome = AutoRunResult::Stopped;
        r.error = e.number();
        r.errorPath = e.path();
        tellStopped(r);
        return;
    }
    run(in);
}

void frmAutoMismach::run(const AutoRunInput& in) {
    const QDate today = ProgramToday();
    // These globals are set anew from `in` on every click, so a resumed run does not depend on
    // what other windows left in them meanwhile.
    gTodayDate = DdmmyyyyFromDate(today);
    SetVatRate(today.month());
    gCurKod = in.incomeCode;
    gPratimCode = in.pratimCode;
    gTnuaKoteretPm = in.pratimTitle;

    AutoRunResult r;
    {
        // The inner block ends the hourglass before any of the messages below opens.
        HourglassScope hourglass;
        r = mode_ == 1 ? RunIskaByTariff(in, progress_) : RunHeshKabFromKbz(in, progress_);
    }
    if (r.outcome == AutoRunResult::Stopped) {
        tellStopped(r);
        // The rest is made with the same choices (run 1: the run's mark
        // holds them, and what it made).
        if (mode_ == 1 && !r.day.isEmpty()) runDay_ = r.day;
        // In mode 1 the choices are kept after every stop. In mode 2 they stay open for change if
        // the first click made nothing and did not stop in the marking. The message comes before
        // the printing because it holds the print prompt.
        if (r.made > 0 || r.marking || resuming_ || mode_ == 1) keepChoices(in);
        if (r.made > 0) print(r);
        return;
    }
    if (r.outcome == AutoRunResult::EarlierCheques) {
        HafakaMessage(QString(QChar(kLrm)) + QStringLiteral("!") +
                      QStringList{QStringLiteral("נא שים לב"), QStringLiteral("קיימים שיקים פתוחים שזמן פרעונם בחודשים קודמים"),
                                  QStringLiteral("נא הפק קודם חש/קבלה בגין שיקים אלה"),
                                  QStringLiteral("או לחילופין, סמן אותם, על אחריותך, כנפרעים באמצעות תוכניות שרות"),
                                  QStringLiteral("ואח'כ תוכל לחזור לתוכנית זאת ולהפיק חש/קבלה כפי שביקשת")}
                          .join(kCrLf));
        return;
    }
    if (r.outcome == AutoRunResult::NothingFound || r.outcome == AutoRunResult::NoChequeThisMonth) {
        // Finding nothing means success here: what the stopped click left over is none. On a first
        // click the same outcome means that there was nothing to bill, and the reason is told
        // below.
        if (resuming_) {
            // A click after a stop that finds nothing left: the run is whole.
            HafakaMessage(QStringLiteral("לא נותרו ") + KindWords(mode_) + QStringLiteral(" להפקה") + kCrLf +
                          QStringLiteral("כל ") + KindWordsThe(mode_) + QStringLiteral(" של ההפקה הופקו"));
            cmdIshoor->setEnabled(false);
            cmdBitul->setEnabled(false);
            return;
        }
        const QString why = mode_ == 1 ? QStringLiteral("מאחר ולא נמצאו כלל תעריפי לקוחות")
                            : r.outcome == AutoRunResult::NoChequeThisMonth
                                ? QStringLiteral("מאחר ולא נמצאו שיקים פתוחים עד התאריך המוגדר בחודש זה")
                                : QStringLiteral("מאחר ולא נמצאו שיקים פתוחים עד סוף חודש זה");
        HafakaMessage((mode_ == 1 ? QStringLiteral("לא הופקו חשבונות עסקה אוטומטיות")
                                  : QStringLiteral("לא הופקו חשבוניות/מס קבלה אוטומטיות מקבלות זמניות פתוחות")) +
                      kCrLf + why);
        return;
    }
    HafakaMessage(MadeLines(r, mode_) + kCrLf + PrintPrompt(mode_));
    print(r);
    // Disabled after a whole run, so that a second click cannot start the same run again from this
    // window.
    cmdIshoor->setEnabled(false);
    cmdBitul->setEnabled(false);
}

// A run stopped by a file error: what it made, and that the rest waits for
// the next click.
void frmAutoMismach::tellStopped(const AutoRunResult& r) {
    QStringList lines;
    // marking means that the stop came while paid temporary receipts were being marked, not while
    // documents were being made, so the text must not say that documents are lacking.
    if (r.marking) {
        lines << QStringLiteral("ארעה שגיאה בסימון הקבלות הזמניות שנפרעו");
    } else {
        lines << QStringLiteral("ארעה שגיאה בהפקת ") + KindWordsThe(mode_) + QStringLiteral(" ולכן ההפקה נעצרה");
    }
    lines << QStringLiteral("שגיאה מספר ") + QString::number(r.error) + QStringLiteral(" בקובץ ") + r.errorPath;
    if (r.made > 0) lines << MadeLines(r, mode_);
    if (r.marking) {
        lines << QStringLiteral("סימון הקבלות הזמניות שכל שיקיהן נפרעו לא הושלם")
              << QStringLiteral("נא בדוק את הכונן ולחץ שוב על אישור להשלמתו");
    } else {
        // resuming_ counts as well as made: if the first click made 4 documents and the second
        // stops with 0, the text must still speak of the rest, not say that none were made.
        lines << (r.made > 0 || resuming_ ? QStringLiteral("יתר ") + KindWordsThe(mode_) + QStringLiteral(" לא הופקו")
                                          : QStringLiteral("לא הופקו ") + KindWords(mode_))
              << QStringLiteral("נא בדוק את הכונן ולחץ שוב על אישור להפקת ") +
                     (r.made > 0 || resuming_ ? QStringLiteral("היתר") : KindWordsThe(mode_));
    }
    if (r.made > 0) lines << PrintPrompt(mode_);
    HafakaMessage(lines.join(kCrLf));
}

// The documents this click made, printed as a run's documents are.
void frmAutoMismach::print(const AutoRunResult& r) {
    // PrintAutoMismachim is given just the two numbers; the kind is set in the global before the
    // call.
    gMismachKind = mode_;
    // The documents are already saved at this point. A printing error is therefore told by itself
    // and not passed on, and run() goes on as after a good print.
    try {
        PrintAutoMismachim(r.first, r.last);
    } catch (const FileError& e) {
        HafakaMessage(QStringLiteral("המסמכים הופקו אולם ארעה שגיאה בהדפסתם") + kCrLf + QStringLiteral("שגיאה מספר ") +
                      QString::number(e.number()) + QStringLiteral(" בקובץ ") + e.path() + kCrLf +
                      QStringLiteral("ניתן להדפיסם באמצעות אופצית הדפסת מסמכים"));
    }
}

// cmdBitul comes here too, through close(). Accepting the event lets the window be destroyed.
void frmAutoMismach::closeEvent(QCloseEvent* e) {
    ShellBackToMainMenu();
    e->accept();
}

// Disabling the fields keeps what the user sees equal to what the next click uses. resuming_ is
// not cleared again, so after a stop the window serves that one run until it closes.
void frmAutoMismach::keepChoices(const AutoRunInput& in) {
    runInput_ = in;
    resuming_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{txtAvur, cboHeshbonHachnasa, cboPratimMekuzarim,
                                                      txtPratimMekuzarim, txtShoora, txtFromHatach, txtToHatach,
                                                      mskDate})
        w->setEnabled(false);
}

namespace {

QString CustomerName(std::int32_t r) {
    // A closed file or a number outside 1 to count gives an empty name, so the messages can still
    // list the customer by number.
    if (!gLkhFile.isOpen() || r < 1 || r > gLkhFile.count()) return QString();
    RecLkh c;
    gLkhFile.read(r, c);
    return c.name.trimmed();
}

QString DamagedMarkQuestion(const QString& path) {
    return QStringLiteral("סימון ההפקה ") + path +
           QStringLiteral(" אינו קריא, ולכן לא ידוע אילו חשבונות עסקה הופקו בהפקה האוטומטית האחרונה") + kCrLf +
           QStringLiteral("נא בדוק את חשבונות העסקה האחרונים (לקוח שחויב בהם אין לחייב שוב)") + kCrLf +
           QStringLiteral("האם לבטל את הסימון ולהפיק חשבונות עסקה כפי שביקשת") + QChar(kLrm) + QStringLiteral("?");
}

} // namespace

// None lets the click go on, Told means that the run found was shown and taken up, Refused that no
// run may be made now. At opening, errors and a damaged mark pass silently, because the click
// searches again and names them. Both callers ask in mode 1 only.
frmAutoMismach::Stopped frmAutoMismach::findStoppedRun(bool atOpening) {
    std::optional<StoppedIskaRun> s;
    // The outer try also covers the handler of the damaged mark: a FileError thrown while the mark
    // is settled there ends in the outer catch and refuses the run.
    try {
        try {
            s = FindStoppedIskaRun();
        } catch (const RunMarkDamaged& damaged) {
            // Named with its repair at the click: the mark given up, the
            // documents kept as they are, with the user's word.
            if (atOpening) return Stopped::None;
            Beep();
            // The answer comes back in gMsgAnswer. With yes the mark is settled and None returned,
            // so the same click goes on to a new run; with any other answer the mark stays and the
            // next click asks again.
            AskYesNo(DamagedMarkQuestion(damaged.path()), QString(), 99);
            if (gMsgAnswer != kMsgYes) return Stopped::Refused;
            RunMark(damaged.path()).settle(0);
            return Stopped::None;
        }
    } catch (const FileError& e) {
        // What the mark holds is not known: no run is made over it.
        if (atOpening) return Stopped::None;
        // Told as a run that stopped with nothing made, carrying the error's number and path.
        AutoRunResult r;
        r.outcome = AutoRunResult::Stopped;
        r.error = e.number();
        r.errorPath = e.path();
        tellStopped(r);
        return Stopped::Refused;
    }
    if (!s) return Stopped::None;
    OpenFileLkh();
    QStringList lines{QStringLiteral("הפקת חשבונות עסקה אוטומטיות מיום ") + DdmmyyyyToScreen(s->date) +
                      QStringLiteral(" נעצרה לפני שהושלמה")};
    const int made = s->made();
    if (made > 0) {
        lines << QStringLiteral("הופקו ") + QString::number(made) + QStringLiteral(" חשבונות עסקה:");
        // An item's number tells the two lists apart: above 0 it is the document made for that
        // customer, 0 means still to be made. A list that would be empty is left out with its
        // heading.
        for (const StoppedIskaRun::Item& i : s->items)
            if (i.number > 0)
                lines << QStringLiteral("לקוח ") + QString::number(i.customer) + QStringLiteral(" ") +
                             CustomerName(i.customer) + QStringLiteral(" - חשבון עסקה מספר ") +
                             QString::number(i.number);
    }
    if (made < int(s->items.size())) {
        lines << QStringLiteral("לא הופקו חשבונות עסקה ללקוחות:");
        for (const StoppedIskaRun::Item& i : s->items)
            if (i.number == 0)
                lines << QStringLiteral("לקוח ") + QString::number(i.customer) + QStringLiteral(" ") +
                             CustomerName(i.customer);
    }
    lines << QStringLiteral("לחץ על אישור להשלמת ההפקה בפרטים שבהם החלה; כל לקוח יחויב פעם אחת בלבד");
    if (made > 0) lines << QStringLiteral("את חשבונות העסקה שהופקו ניתן להדפיס באמצעות אופצית הדפסת מסמכים");
    HafakaMessage(lines.join(kCrLf));
    // The window shows the run's choices, kept for the click.
    txtAvur->setText(s->input.forText);
    // The rows are found by code, as their positions may have changed since the run. A code no
    // longer listed leaves the box as it was; the run still uses the code in s->input, not the
    // box.
    for (QComboBox* box : {cboHeshbonHachnasa, cboPratimMekuzarim}) {
        const int code = box == cboHeshbonHachnasa ? s->input.incomeCode : s->input.pratimCode;
        for (int i = 1; i < box->count(); ++i)
            if (AutoItemCode(box->itemText(i)) == code) box->setCurrentIndex(i);
    }
    // The run's own title is shown, not the one the code has now in the codes file.
    txtPratimMekuzarim->setText(s->input.pratimTitle);
    txtShoora->setText(s->input.details);
    txtFromHatach->setText(QString::number(s->input.fromCut));
    txtToHatach->setText(QString::number(s->input.toCut));
    // Lets the year check of the next click go by the day of the stopped run.
    runDay_ = s->date;
    progress_.finishing = true;
    // From here on resuming_ is set, so the next click skips readInput() and this search and goes
    // on to finish the run.
    keepChoices(s->input);
    return Stopped::Told;
}

} // namespace kem
