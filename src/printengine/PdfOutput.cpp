// The PDF button, the PDF panel and the folders and names of PDF files.
#include "printengine/PdfOutput.h"

#include "shared/tikhooks.h"

#include <algorithm>

#include <QFile>

#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "printengine/PrinterOutput.h"
#include "printengine/PrinterSettings.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/publisher.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

int Box(const QString& text, MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0) {
    MsgBoxRequest req;
    req.text = text;
    req.buttons = buttons;
    req.defaultButton = defaultButton;
    return ShowMsgBox(req);
}

QString PageText(int number) { return QString::number(number); }

// The report name found taken by the last proposal, and the file proposed
// in its place.
QString gTakenPdfName, gProposedInstead;

} // namespace

QString BusinessPdfFolder() { return gRoot + gTikFolderNumber + QStringLiteral("\\PDF"); }

QString DocumentPdfName(std::int32_t customer, int kind, std::int32_t number) {
    return PadZeros(qint64(customer), 4) + QChar('_') + QString::number(kind) + QChar('_') + QString::number(number) +
           QStringLiteral(".pdf");
}

bool SigningPdfDocument() {
    const int kind = CurrentMismachKind();
    return gSignedPdfMode == 1 && (kind == 2 || kind == 5);
}

void ProposePdfFile() {
    if (!gPdfFolder.isEmpty() && !gPdfName.isEmpty()) return;
    const QString pdf = BusinessPdfFolder();
    if (!FolderExists(pdf)) CreateFolder(pdf);
    if (SigningPdfDocument()) {
        // The signed copy goes beside the original, into "<yyyy>yaad"; a
        // folder that cannot be made is passed over here.
        const QString makor = pdf + QChar('\\') + gShnatMas + QStringLiteral("makor");
        const QString yaad = pdf + QChar('\\') + gShnatMas + QStringLiteral("yaad");
        if (!FolderExists(makor)) CreateFolder(makor);
        if (!FolderExists(yaad)) CreateFolder(yaad);
        gPdfFolder = makor;
        gPdfName = DocumentPdfName(gPdfCustomerNumber, CurrentMismachKind(), gPdfDocNumber);
    } else {
        gPdfFolder = pdf;
        gPdfName = gPdfDocumentName.isEmpty() ? gTikFolderNumber + QStringLiteral(".pdf") : gPdfDocumentName;
    }
    // Every report is proposed the same name: one that holds an earlier
    // report is kept, and the next free name is proposed in its place. A
    // document's PDF keeps its own name.
    gTakenPdfName.clear();
    if (!SigningPdfDocument() && gPdfDocumentName.isEmpty() && FileHasData(gPdfFolder + QChar('\\') + gPdfName)) {
        gTakenPdfName = gPdfName;
        for (int n = 2;; ++n) {
            const QString name = gTikFolderNumber + QChar('_') + QString::number(n) + QStringLiteral(".pdf");
            if (LookAtFile(gPdfFolder + QChar('\\') + name).state == FileLook::Absent) {
                gPdfName = name;
                gProposedInstead = gPdfFolder + QChar('\\') + name;
                break;
            }
        }
    }
}

QString ProposeReportPdfFile(const QString& reportName) {
    if (gTikFolderNumber.isEmpty()) return QString();
    const QString folder = BusinessPdfFolder();
    // A folder that is a link (or leads through one) is proposed all the
    // same: its name is refused when the PDF printer is chosen.
    if (!FolderExists(folder) && !CreateFolder(folder) && LinkRefusalNote(folder).isEmpty()) return QString();
    // A report's name is a file's name: the characters a file name cannot
    // hold become blanks.
    QString base = reportName.trimmed();
    static const QString kNotInNames = QStringLiteral("\\/:*?\"<>|");
    for (QChar& ch : base)
        if (kNotInNames.contains(ch) || ch.unicode() < 32) ch = QLatin1Char(' ');
    base = base.simplified();
    if (base.isEmpty()) base = gTikFolderNumber;
    // The first free name, looked at with no link followed; a folder whose
    // names cannot be looked at (one of them may hold an earlier print)
    // gets no proposal. A link at the name, or on its way, is proposed as it
    // stands: the PDF printer refuses it and tells so, and nothing is
    // written through it.
    for (int n = 1; n < 1000; ++n) {
        const QString file = folder + QChar('\\') + base +
                             (n == 1 ? QString() : QChar('_') + QString::number(n)) + QStringLiteral(".pdf");
        const FileLook look = LookAtFile(file);
        if (look.state == FileLook::Absent || look.refused) return file;
        if (look.state == FileLook::Unknown) return QString();
    }
    return QString();
}

PdfPanel::PdfPanel(PrinterPanel& printer) : p_(printer) {}

void PdfPanel::cmdPdf_Click() {
    TiloPrintEngine& e = p_.engine();
    // 1.
    p_.PrintWithDefinedZoom = false;
    p_.cboZoomPrintingIndex = 0;
    p_.PrintingToPdfFlag = true;
    // 2.
    const QString version = WindowsVersionName();
    if (version == QLatin1String("Windows 95") || version == QLatin1String("Windows 98") ||
        version == QLatin1String("Windows ME")) {
        Box(QStringLiteral("הדפסה ישירה ל PDF אינה פועלת במערכת ההפעלה ") + version + kCrLf +
            QStringLiteral("עדיין באפשרותך להדפיס ל PDF באמצעות לחיצה על כפתור הדפסה עם סמל מדפסת") + kCrLf +
            QStringLiteral("ולבחור מדפסת PDF995.") + kCrLf +
            WithMakerLine(QStringLiteral("אם אינך מוצא מדפסת PDF995 ברשימת המדפסות"), kCrLf,
                          QStringLiteral("נא פנה לחברת "), QStringLiteral(" להסבר כיצד להתקין מדפסת זאת.")));
        return;
    }
    // 3. The PDF device is built in: the search always ends on it.
    p_.cboDevicePrinter.clear();
    p_.cboDevicePrinterIndex = -1;
    p_.cboDevicePrinterText.clear();
    PdfDriverFound = false;
    for (const QString& name : InstalledPrinterNames()) {
        p_.cboDevicePrinter.append(name);
        if (IsTiloPdfName(name)) {
            PdfDriverFound = true;
            p_.BindPdfDevice();
            break;
        }
    }
    // 5. The panel.
    chkNoncolor1 = e.NoColorChecked;
    p_.PrintWithDefinedZoom = false;
    p_.cboZoomPrintingIndex = 0;
    p_.SetInitialPrinterQuality(5);
    p_.fraPrinterVisible = false;
    FraPdfVisible = true;
    p_.FromPage = 1;
    p_.ToPage = e.LastPageIndex + 1;
    p_.cboBeginPage.clear();
    p_.cboEndPage.clear();
    cboBeginPage1.clear();
    cboEndPage1.clear();
    for (int i = 0; i <= e.LastPageIndex; ++i) {
        const QString n = PageText(e.FirstPageNumber + i);
        p_.cboBeginPage.append(n);
        p_.cboEndPage.append(n);
        cboBeginPage1.append(n);
        cboEndPage1.append(n);
    }
    p_.selectBeginPage(0);
    p_.selectEndPage(int(p_.cboEndPage.size()) - 1);
    selectBeginPage1(0);
    selectEndPage1(int(cboEndPage1.size()) - 1);
    // A signed document is its original: the pages of the job's first copy,
    // however many they are, and none of the copies after it.
    if (SigningPdfDocument() && gPdfOriginalPages > 0) {
        const int last = std::min<int>(gPdfOriginalPages, int(cboEndPage1.size())) - 1;
        p_.selectEndPage(last);
        selectEndPage1(last);
    }
    p_.cboOTEK = {QStringLiteral("1"), QStringLiteral("2")};
    p_.selectCopies(0);
    p_.Copies = 1;
    ProposePdfFile();
    lblNamePdffile = gPdfFolder + QChar('\\') + gPdfName;
    UpdateExistsNote();
}

void PdfPanel::UpdateExistsNote() {
    lblPdfExists.clear();
    if (!lblNamePdffile.isEmpty() && FileHasData(lblNamePdffile))
        lblPdfExists = QStringLiteral("קובץ בשם זה כבר קיים: לפני שיוחלף תישאל אם להחליף אותו");
    else if (!gTakenPdfName.isEmpty() && lblNamePdffile == gProposedInstead)
        lblPdfExists = QStringLiteral("הקובץ ") + QChar(0x200E) + gTakenPdfName + QChar(0x200F) +
                       QStringLiteral(" כבר קיים ונשמר. מוצע שם חדש");
}

void PdfPanel::selectBeginPage1(int index) {
    if (index < 0 || index >= cboBeginPage1.size()) return;
    cboBeginPage1Index = index;
    cboBeginPage1_Click();
}

void PdfPanel::selectEndPage1(int index) {
    if (index < 0 || index >= cboEndPage1.size()) return;
    cboEndPage1Index = index;
    cboEndPage1_Click();
}

void PdfPanel::cboBeginPage1_Click() {
    if (cboBeginPage1Index >= 0) p_.FromPage = std::int32_t(Val(cboBeginPage1[cboBeginPage1Index]));
}

void PdfPanel::cboEndPage1_Click() {
    if (cboEndPage1Index >= 0) p_.ToPage = std::int32_t(Val(cboEndPage1[cboEndPage1Index]));
}

void PdfPanel::cmdCancel1_Click() {
    FraPdfVisible = false;
    p_.engine().MeasureSurface = &p_.engine().PIC;
}

void PdfPanel::ChoosePdfFileName() {
    FileDialogRequest req;
    req.title = QStringLiteral("בחר מיקום לשמירת הקובץ ולחץ על שמור");
    req.filter = QStringLiteral("*.pdf|*.pdf");
    req.filterIndex = 0;
    req.initDir = gPdfFolder;
    req.fileName = gPdfName;
    const QString kept = CurrentFolder();
    QString path;
    if (ShowSaveDialog(req, path)) lblNamePdffile = path;
    SetCurrentFolder(kept);
    UpdateExistsNote();
}

bool PdfPanel::cmdOK1_Click() {
    TiloPrintEngine& e = p_.engine();
    // 1. The PDF is written at 100 %.
    if (e.ZoomIndex != 8) e.SelectZoomEntry(8);
    p_.PrintingToPdfFlag = true;
    const QString name = lblNamePdffile;
    // 4. The printer panel takes the frame's choices.
    e.NoColorChecked = chkNoncolor1;
    p_.selectBeginPage(cboBeginPage1Index);
    p_.selectEndPage(cboEndPage1Index);
    FraPdfVisible = false;
    // 5. The default name is the same for every report: a file that holds
    // another job is replaced only when the user agrees.
    if (!name.isEmpty() && FileHasData(name)) {
        Beep();
        const int answer = Box(QStringLiteral("הקובץ") + kCrLf + QChar(0x200E) + name + kCrLf +
                                   QStringLiteral("כבר קיים. האם להחליף אותו בקובץ החדש?"),
                               MsgButtons::YesNo, 1);
        if (answer != kMsgYes) {
            FraPdfVisible = true; // for another name
            return false;
        }
        MakeWritableByOwner(name);
    }
    p_.PdfOutputFile = name;
    // 6. The file is complete when the pass returns.
    const bool ok = p_.lblOK_Click();
    // 8. Shown with the desktop's program for PDF files, or where it lies
    // when there is none.
    if (ok && !name.isEmpty()) OpenWrittenFile(gPdfWritten, QStringLiteral("המסמך"));
    return ok;
}

} // namespace kem
