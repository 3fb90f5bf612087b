#include "docprint/SignedPdf.h"

#include <cerrno>
#include <optional>

#include <QFile>

#include "docprint/HadpasaText.h"
#include "docprint/globals.h"
#include "masterdata/globals.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/HandOff.h"
#include "platform/Interaction.h"
#include "platform/PdfSign.h"
#include "platform/WrittenFile.h"
#include "printengine/PdfOutput.h"
#include "printengine/PrinterSettings.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"

#include <QPushButton>

namespace kem {
namespace {

QString MailFolder() {
    QString folder = ReadMailSettings().folder;
    while (folder.endsWith(QChar('\\'))) folder.chop(1);
    return folder;
}

// Replaces the whole file with one line ended by CR LF, in place of
// whatever lies under its name (a link there is never written through).
bool WriteCommandFile(const QString& path, const QString& line) {
    try {
        WriteFileAtomically(path, line.toLatin1() + "\r\n");
        return true;
    } catch (const FileError&) {
        return false;
    }
}

// What the settings name outside the data is never used: told with the
// path, and where it is set again.
void TellRefused(const QString& what, const QString& path, const QString& again) {
    ShowMessage(what + kCrLf + QChar(kLrm) + path + kCrLf + again +
                    QStringLiteral(" שוב בהגדרות חתימה דיגיטלית ושליחת מסמכים ממוחשבים"),
                QString(), true);
}

QString PdfPath() { return gPdfFolder + QChar('\\') + gPdfName; }

// The job written to the PDF the engine names, through the preview's PDF
// command; the file is complete when the command returns. A file of the
// name left from an earlier print is removed first, so that the file there
// afterwards is this job's: one that cannot be removed is never taken for
// it, and nothing is written (false, the file named).
bool WriteJobPdf() {
    TiloPrintEngine& e = ReportEngine();
    frmTiloPP1RTL* preview = PrintPreviewWindow();
    const bool inPreview = preview && &preview->engine() == &e;
    std::optional<PrinterPanel> printer;
    std::optional<PdfPanel> pdf;
    if (inPreview) {
        preview->cmd_Click(8);
    } else {
        printer.emplace(e);
        pdf.emplace(*printer);
        pdf->cmdPdf_Click();
    }
    const QString path = PdfPath();
    if (RemoveFile(path) != kErrNone) {
        if (inPreview)
            preview->cmdCancel1->click();
        else
            pdf->cmdCancel1_Click();
        ShowMessage(PdfNotWrittenText(path), QString(), true);
        return false;
    }
    bool written;
    if (inPreview) {
        preview->cmdOK1->click();
        written = true;  // told by the file the PDF device put in place
    } else {
        written = pdf->cmdOK1_Click();
    }
    // The job's own file, under the name it was given: what is signed is
    // read back from it as it was written.
    return written && gPdfWritten.made() && gPdfWritten.size() > 0 && gPdfWritten.host() == HostPath(path);
}

} // namespace

bool ProduceAndSignPdf(std::int32_t number, int customer) {
    // 1.
    gMismachMemuhshav = 1;
    gSignedPdfMode = 1;
    gPdfDocNumber = number;
    gPdfCustomerNumber = customer;
    // 2..5. The PDF is written before the command returns: no waiting.
    const bool written = WriteJobPdf();
    // 6.
    if (written)
        SignPdfDocument();
    else
        gSignError = true;
    // 8.
    if (gSignError) {
        ShowMessage(QStringLiteral("קיימת שגיאה בניסיון לחתימה דיגיטלית") + kCrLf +
                        QStringLiteral("ולכן אין אפשרות לשלוח ללקוח קובץ חתום"),
                    QString(), true);
        gSignError = false;
        gSignedPdfMode = 0;
        gMismachMemuhshav = 0;
        return false;
    }
    return true;
}

void SignPdfDocument() {
    const SigningSettings settings = ReadSigningSettings();
    gSignError = false;
    gSignedPdf = {};
    if (!settings.passwordReadable) {
        // Never signed without the password the certificate was set up with.
        ShowMessage(SigningPasswordUnreadText(settings), QString(), true);
        gSignError = true;
    } else if (!settings.settingsRead) {
        ShowMessage(SigningSettingsUnreadText(), QString(), true);
        gSignError = true;
    } else if (!settings.refused.isEmpty()) {
        TellRefused(QStringLiteral("הגדרות החתימה הדיגיטלית מפנות לקובץ שאינו בתיקיית הנתונים, ולכן לא נעשה בו שימוש"),
                    settings.refused.join(kCrLf), QStringLiteral("נא בחר את הקובץ"));
        gSignError = true;
    } else {
        PdfSignRequest r;
        // The document as the PDF device wrote it, never what its name in the
        // shared folder holds by now.
        r.input = gPdfWritten.host() == HostPath(PdfPath()) ? gPdfWritten : WrittenFile();
        r.output = gPdfFolder.left(gPdfFolder.size() - 5) + QStringLiteral("yaad\\") + gPdfName;
        r.certificateFile = settings.certificateFile;
        r.password = settings.password;
        r.stampPicture = settings.stampPicture;
        r.leftCm = 0;
        r.topCm = 0;
        r.widthCm = 4.3;
        r.heightCm = 2;
        const int result = SignPdf(r, &gSignedPdf);
        if (result != kPdfSignOk) {
            MsgBoxRequest box;
            box.text = QStringLiteral("Error code=") + QString::number(result) +
                       (result == kPdfSignNotAsWritten ? ReadBackRefusalNote(PdfPath(), ESTALE) : LinkRefusalNote(PdfPath())) +
                       LinkRefusalNote(r.stampPicture);
            ShowMsgBox(box);
            gSignError = true;
        }
    }
    // A stale request never survives a signing, failed or not.
    const QString folder = MailFolder();
    const QString stale = folder + QStringLiteral("\\sendm.txt");
    if (!folder.isEmpty() && FileExists(stale)) DeleteFile(stale);
}

void HandOffToMail(int customer, int kind, std::int32_t number) {
    const MailSettings settings = ReadMailSettings();
    if (!settings.refused.isEmpty()) {
        TellRefused(QStringLiteral("תיקיית קבצי הבקשה של תוכנת הדואר אינה בתיקיית הנתונים, ולכן לא נעשה בה שימוש"),
                    settings.refused, QStringLiteral("נא רשום את התיקייה"));
        return;
    }
    QString folder = settings.folder;
    while (folder.endsWith(QChar('\\'))) folder.chop(1);
    const QString name = PadZeros(qint64(customer), 4) + QChar('_') + QString::number(kind) + QChar('_') +
                         QString::number(number);
    // The mail program finds the signed copy by its name: it is sent only
    // while that name still holds the copy this signing wrote, whole.
    const QString signedCopy = gPdfFolder.left(gPdfFolder.size() - 5) + QStringLiteral("yaad\\") + name +
                               QStringLiteral(".pdf");
    const int held = gSignedPdf.host() == HostPath(signedCopy) ? ReadBackWritten(gSignedPdf, {}) : ESTALE;
    if (held != 0) {
        const QString note = ReadBackRefusalNote(signedCopy, held);
        ShowMessage(QStringLiteral("המסמך החתום לא נשלח בדואר") +
                        (note.isEmpty() ? kCrLf + QStringLiteral("לא ניתן לקרוא את הקובץ ") + QChar(kLrm) + signedCopy : note),
                    QString(), true);
        return;
    }
    if (!FolderExists(folder)) CreateFolder(folder);
    const bool written = WriteCommandFile(folder + QStringLiteral("\\fromheshkab.txt"), QStringLiteral("1")) &&
                         WriteCommandFile(folder + QStringLiteral("\\sendm.txt"), name);
    if (!written) {
        ShowMessage(QStringLiteral("לא ניתן לכתוב את קבצי הבקשה לשליחת המסמך החתום בתיקייה") + kCrLf + QChar(kLrm) + folder,
                    QString(), true);
        return;
    }
    if (settings.program.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("לא הוגדרה תוכנה לשליחת המסמך החתום בדואר") + kCrLf +
                        QStringLiteral("המסמך החתום נשמר, ובקשת השליחה נכתבה בתיקייה") + kCrLf + QChar(kLrm) + folder,
                    QString(), true);
        return;
    }
    if (!StartHandOffProgram(settings.program, settings.arguments, HostPath(folder)))
        ShowMessage(QStringLiteral("לא ניתן להפעיל את תוכנת שליחת הדואר") + kCrLf + QChar(kLrm) + settings.program,
                    QString(), true);
}

} // namespace kem
