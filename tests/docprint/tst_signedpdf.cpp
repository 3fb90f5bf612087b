// Computerised documents: the PDF of the document just issued, its
// signature, and the hand-off to the mail program.
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include "docprint/DocFixture.h"
#include "docprint/SignedPdf.h"
#include "settings/frmHagdarotHatima.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/HandOff.h"
#include "platform/PdfSign.h"
#include "platform/SecretStore.h"
#include "printengine/PdfOutput.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/optionflags.h"
#include "shared/tikhooks.h"
#include "support/CountedCalls.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCertificate.h"

using namespace kem;
using namespace kem::test;

namespace {

// MakeP12 runs once in the test process, on the first call; later calls return a reference to the
// same bytes. The fixture writes them out for each test, so its tests share one certificate, and a
// test that needs a different one calls MakeP12 itself with another password.
const QByteArray& TestP12() {
    static const QByteArray p12 = MakeP12("secret");
    return p12;
}

// Waits up to 60 seconds and returns standard output followed by standard error as one text, so a
// caller finds a phrase whichever stream carried it. The exit code is not looked at: a program
// that does not start gives an empty text, in which a search for an expected phrase fails.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Searches the output of pdfinfo for its page line and drops the six characters of the label, so
// "Pages:          3" gives 3. A missing file or a failed run has no such line and gives -1, which
// no real page count can equal.
int PdfPages(const QString& file) {
    for (const QString& l : Tool(QStringLiteral("pdfinfo"), {file}).split(QChar('\n')))
        if (l.startsWith(QStringLiteral("Pages:"))) return l.mid(6).trimmed().toInt();
    return -1;
}

// The "-" sends the text to standard output, where Tool collects it; without it pdftotext would
// write a text file beside the PDF.
QString PdfText(const QString& file) { return Tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}); }

// The constructor sets up a business with documents, one consenting customer, a certificate, a
// stamp and complete signing and mail settings, so a test only changes the one thing it is about.
// Tests then print through printJustIssued and look at what is left: the PDF at makor, the signed
// copy at yaad, the request files under mail, the messages shown and the launches recorded in
// started. The destructor takes back the hooks and globals that outlive the object.
class SignedPdfTest : public DocTest {
protected:
    SignedPdfTest() : file2013(QStringLiteral("0001"), 2013) {
        // The lambda reads the global each time it is called, so a later change of gMismachKind is
        // seen without setting the hook again.
        SetCurrentMismachKindSource([] { return gMismachKind; });
        // Records the launch in place of making it, and returns true so that the caller takes it
        // as started. An entry is program, arguments joined by commas and folder, separated by
        // bars, as in "/usr/local/bin/sendmail-tilo|--from-folder|" and the folder. The lambda
        // holds this, so it must be cleared before the fixture goes.
        SetHandOffStarter([this](const QString& program, const QStringList& args, const QString& folder) {
            started.append(program + QChar('|') + args.join(QChar(',')) + QChar('|') + folder);
            return true;
        });
        gDrive = QStringLiteral("C");
        SetOptionFlag(gRecHgdrWin, HgdrFlag::ComputerisedDocsOn, QChar('1'));  // computerised documents on
        file2013.drive().writeFile(QStringLiteral("C:\\certs\\tilo.p12"), TestP12());
        QImage stamp(120, 60, QImage::Format_RGB32);
        stamp.fill(Qt::darkRed);
        stamp.save(file2013.drive().host(QStringLiteral("C:\\certs\\stamp.png")));
        hms(2, 1001, 1);
        for (int n = 1; n <= 12; ++n) customer(n, QStringLiteral("לקוח %1").arg(n));
        // Customer 12 is the only one who agrees to computerised documents. The consent is edited
        // into an existing record, so this comes after the loop that makes the customers.
        consent(12);
        // Of the documents 1001 to 1005 only the last belongs to customer 12; the others are
        // customer 3's. That makes 1005 the one that gets signed and leaves 1004 as an otherwise
        // similar document without consent.
        for (std::int32_t number = 1001; number <= 1005; ++number) {
            linesDoc(2, 1001, number, number == 1005 ? 12 : 3, QStringLiteral("15032013"),
                     {{5, 100, 117, QStringLiteral("ייעוץ")}});
            Payment cheque;
            // The same 117 as in the document's line, so the cheque covers the document.
            cheque.amount = 117;
            payments(2, 1001, number, number == 1005 ? 12 : 3, QStringLiteral("15032013"), {cheque}, 0, true);
        }
        settings(QStringLiteral("secret"));
        MailSettings mail;
        mail.folder = QStringLiteral("C:\\HATKANOT\\Send_Mail_Tilo");
        // The program need not exist on the machine that runs the tests, since the starter hook
        // above only notes its name.
        mail.program = QStringLiteral("/usr/local/bin/sendmail-tilo");
        mail.arguments = {QStringLiteral("--from-folder")};
        WriteMailSettings(mail);
    }
    // Both hooks are emptied because the starter's lambda points into this object, and a call
    // after its end would use freed memory. The two globals are put back to 0 here as well, so a
    // test that stops halfway does not pass its mode on to the next one.
    ~SignedPdfTest() override {
        SetCurrentMismachKindSource({});
        SetHandOffStarter({});
        gSignedPdfMode = 0;
        gMismachMemuhshav = 0;
    }
    // Reads the whole record, sets one field and writes it back to the same number, so the
    // customer's other fields stay as they were. The file is found through gIndPath, which must
    // already point at the business.
    void consent(int n) {
        RecordFile f;
        f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
        RecLkh r;
        f.read(n, r);
        r.computerisedDocs.set(QStringLiteral("1"));
        f.write(n, r);
    }
    // Only the password varies: a wrong one leaves a certificate file that exists but does not
    // open. Calling it again also makes signing.ini anew after a test has deleted it.
    void settings(const QString& password) {
        SigningSettings s;
        s.certificateFile = QStringLiteral("C:\\certs\\tilo.p12");
        s.password = password;
        s.stampPicture = QStringLiteral("C:\\certs\\stamp.png");
        WriteSigningSettings(s);
    }
    // The flag is what sets a first issue apart from a reprint: with it off, the same print call
    // makes no PDF for signing. It is cleared straight after the print so that a plain print()
    // later in the test counts as a reprint.
    void printJustIssued(std::int32_t number, int copies = 1) {
        gJustIssued = true;
        print(2, number, number, copies);
        gJustIssued = false;
    }
    QString host(const QString& p) { return file2013.drive().host(p); }
    // Asks pdfsig, a tool outside the program, so the signature is not judged by the code that
    // made it. A missing signed copy gives a report without the phrase, hence false.
    bool signedValid() {
        const QString report = Tool(QStringLiteral("pdfsig"), {file2013.drive().host(yaad)});
        return report.contains(QStringLiteral("Signature is Valid"));
    }

    BusinessFile file2013;
    // One entry for each launch, in order. An empty list is how the tests show that nothing
    // reached the mail program.
    QStringList started;
    // The file name is made of the customer padded to four digits, the 2 the document was made
    // with, and its number: customer 12 and document 1005 give 0012_2_1005. The year in the folder
    // name is that of file2013.
    const QString makor = QStringLiteral("C:\\kem_win\\0001\\PDF\\2013makor\\0012_2_1005.pdf");
    const QString yaad = QStringLiteral("C:\\kem_win\\0001\\PDF\\2013yaad\\0012_2_1005.pdf");
    // Ends with a backslash so that a file name can be appended directly. Where the folder itself
    // is compared, chopped(1) takes the backslash off.
    const QString mail = QStringLiteral("C:\\HATKANOT\\Send_Mail_Tilo\\");
};

// The complete successful run: one print must leave the PDF, the signed copy, both request files
// and exactly one launch. The failure tests below check for the absence of these same things.
TEST_F(SignedPdfTest, JustIssuedDocumentIsSignedAndHandedToTheMail) {
    printJustIssued(1005);
    ASSERT_TRUE(QFile::exists(host(makor)));
    ASSERT_TRUE(QFile::exists(host(yaad)));
    const QString report = Tool(QStringLiteral("pdfsig"), {host(yaad)});
    EXPECT_TRUE(report.contains(QStringLiteral("Signature is Valid"))) << report.toStdString();
    // A valid signature may cover only part of a file. This phrase means that its byte range
    // reaches over the whole file, so nothing was added after signing.
    EXPECT_TRUE(report.contains(QStringLiteral("Total document signed"))) << report.toStdString();
    // The signed copy is the original with the signature added.
    QFile original(host(makor)), signedCopy(host(yaad));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && signedCopy.open(QIODevice::ReadOnly));
    // A PDF can be extended by appending to it, and the signature must be added that way. Were the
    // file written anew, its beginning would no longer match the original byte for byte.
    EXPECT_TRUE(signedCopy.readAll().startsWith(original.readAll()));
    // The request names the document without folder or extension and ends the line with CR and LF;
    // the comparison is exact, so a changed line end fails too.
    EXPECT_EQ(file2013.drive().readFile(mail + QStringLiteral("sendm.txt")), QByteArray("0012_2_1005\r\n"));
    EXPECT_EQ(file2013.drive().readFile(mail + QStringLiteral("fromheshkab.txt")), QByteArray("1\r\n"));
    ASSERT_EQ(started.size(), 1);
    // The folder is passed as a real path and without the closing separator, since the program
    // started is a native one.
    EXPECT_EQ(started[0], QStringLiteral("/usr/local/bin/sendmail-tilo|--from-folder|") + host(mail.chopped(1)));
    EXPECT_EQ(w.unloaded, 0);
    EXPECT_EQ(gSignedPdfMode, 0);
    // The password is kept encrypted.
    const QByteArray ini = file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini"));
    EXPECT_FALSE(ini.contains("secret"));
    // Needed beside the check above it: a password that was simply lost would also be absent from
    // the file. Reading it back shows that it was stored, only not in plain form.
    EXPECT_EQ(ReadSigningSettings().password, QStringLiteral("secret"));
}

// In a business folder that several users share, the signing settings, the
// document's PDF and its signed copy are the folder group's to write whatever
// the user's umask, as the folders made for them.
// A folder that keeps the others out (o-rwx) gives them nothing of them.
TEST_F(SignedPdfTest, ThePdfsOfASharedBusinessFolderAreTheGroupsToWrite) {
    const QString business = host(QStringLiteral("C:\\kem_win\\0001"));
    const QString ini = business + QStringLiteral("/signing.ini");
    // Each row has the business folder's mode, then the modes expected of files and of folders
    // made in it. Files take the folder's bits without execute: 0775 gives 0664 and 0770 gives
    // 0660. Made folders take the mode itself.
    const struct {
        unsigned folder, file, made;
    } cases[] = {{0775, 0664, 0775}, {0770, 0660, 0770}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.folder));
        // The PDF folders and signing.ini are deleted so that this round creates them under the
        // new mode. Files left from the round before would keep their old permissions and prove
        // nothing.
        QDir(business + QStringLiteral("/PDF")).removeRecursively();
        ASSERT_TRUE(QFile::remove(ini));
        ASSERT_EQ(::chmod(QFile::encodeName(business).constData(), c.folder), 0);
        // This umask takes away group write: a file created with 0666 would come out as 0644. The
        // expected 0664 is therefore reached only if the code sets the mode itself. The old umask
        // is put back before the checks, as it belongs to the whole process.
        const mode_t umaskBefore = ::umask(022);
        settings(QStringLiteral("secret"));
        printJustIssued(1005);
        ::umask(umaskBefore);
        // Masks out the file type and keeps the nine permission bits. The structure starts zeroed,
        // so a failed stat gives 0, which matches none of the expected modes.
        const auto mode = [](const QString& path) {
            struct stat st {};
            EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
            return unsigned(st.st_mode & 0777);
        };
        EXPECT_EQ(mode(ini), c.file);
        EXPECT_EQ(mode(QFileInfo(host(makor)).path()), c.made);
        EXPECT_EQ(mode(QFileInfo(host(yaad)).path()), c.made);
        EXPECT_EQ(mode(host(makor)), c.file);
        EXPECT_EQ(mode(host(yaad)), c.file);
        EXPECT_TRUE(signedValid());
    }
}

TEST_F(SignedPdfTest, TheSignedFileIsTheOriginalWithAllItsPagesAndNoCopy) {
    // 1006: a document long enough for pages of its own.
    std::vector<Line> lines;
    // Eighty lines overflow a single page, and their numbered texts let the test look for the very
    // last one. At 11.7 each they come to 936, the amount of the cheque below.
    for (int i = 1; i <= 80; ++i) lines.push_back({5, 10, 11.7, QStringLiteral("line-%1").arg(i)});
    linesDoc(2, 1001, 1006, 12, QStringLiteral("15032013"), lines);
    Payment cheque;
    cheque.amount = 936;
    payments(2, 1001, 1006, 12, QStringLiteral("15032013"), {cheque}, 0, true);
    const struct {
        std::int32_t number;
        int copies;
    } cases[] = {{1005, 2}, {1006, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " x " + std::to_string(c.copies));
        printJustIssued(c.number, c.copies);
        // The page count covers the whole job, both copies together, while the PDF must hold one
        // of them. A job of 6 pages in 2 copies, for instance, must give a PDF of 3. The remainder
        // is checked first so that the division is exact.
        const int jobPages = pages();
        ASSERT_EQ(jobPages % c.copies, 0);
        const int original = jobPages / c.copies;
        const QString name = QStringLiteral("0012_2_%1.pdf").arg(c.number);
        const QString made = host(QStringLiteral("C:\\kem_win\\0001\\PDF\\2013makor\\") + name);
        EXPECT_EQ(PdfPages(made), original) << "the original's pages, every one of them";
        EXPECT_EQ(PdfPages(host(QStringLiteral("C:\\kem_win\\0001\\PDF\\2013yaad\\") + name)), original);
        const QString text = PdfText(made);
        // The mark of the original, and none of a copy (the reader joins the spaced letters).
        EXPECT_TRUE(text.contains(QStringLiteral("מקור"))) << text.toStdString();
        // Means something only together with the check before it: had no text been extracted, the
        // copy mark would be absent as well. Finding the original's mark first rules that out.
        EXPECT_FALSE(text.contains(QStringLiteral("העתק"))) << text.toStdString();
        if (c.number == 1006) {
            // Makes sure the long document really runs over a page; otherwise finding its last
            // line would say nothing about the later pages.
            EXPECT_GT(original, 1);
            EXPECT_TRUE(text.contains(QStringLiteral("line-80"))) << "the original's last line is signed";
        }
    }
}

TEST_F(SignedPdfTest, WrongPasswordKeepsTheUnsignedPdfAndWritesNoRequest) {
    // The settings are complete and the certificate file exists, so the print goes through and the
    // failure comes only when the certificate is to be opened.
    settings(QStringLiteral("wrong"));
    file2013.drive().writeFile(mail + QStringLiteral("sendm.txt"), "0003_2_1001\r\n");  // a stale request
    printJustIssued(1005);
    // Two messages are expected at the end, the error code and then the general one. The size is
    // checked first because the next line counts back from the end of the list.
    ASSERT_GE(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[ui.shown.size() - 2].text, QStringLiteral("Error code=3"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("קיימת שגיאה בניסיון לחתימה דיגיטלית\r\nולכן אין אפשרות לשלוח ללקוח קובץ חתום"));
    // The order of work shows here: the PDF is written before signing, and a failed signature does
    // not take it away. Only the signed copy and the request are missing.
    EXPECT_TRUE(QFile::exists(host(makor)));
    EXPECT_FALSE(QFile::exists(host(yaad)));
    // The stale request written above has to go too. It names another document, and left in place
    // it could be taken for the request of this print.
    EXPECT_FALSE(QFile::exists(host(mail + QStringLiteral("sendm.txt"))));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(w.unloaded, 1);
    EXPECT_EQ(gSignedPdfMode, 0);
    EXPECT_EQ(gMismachMemuhshav, 0);
}

// A PDF of the document left from an earlier print, in a folder that now
// refuses both its removal and the new file (another user's, read-only): the
// earlier print is never signed nor handed to the mail as this one.
TEST_F(SignedPdfTest, AnEarlierPdfThatCannotBeReplacedIsNeverSignedAsThisOne) {
    // Both routes to the PDF are tried, since printing through the preview also has a frame to
    // close when the file cannot be made.
    for (const bool inPreview : {false, true}) {
        SCOPED_TRACE(inPreview ? "through the preview" : "without a preview");
        frmTiloPP1RTL* preview = inPreview ? &InstallPrintPreview() : nullptr;
        // Deletes the preview at the end of each round, also when an ASSERT returns early. In the
        // round without a preview the pointer is null and the delete does nothing.
        const auto closePreview = qScopeGuard([preview] { delete preview; });
        // This first print is undisturbed and makes a real, signable PDF. Its bytes are kept, to
        // show later that the second print left that file alone.
        printJustIssued(1005);
        ASSERT_TRUE(signedValid());
        const QByteArray earlier = file2013.drive().readFile(makor);
        ASSERT_FALSE(earlier.isEmpty());
        // The first print's signed copy and request files are cleared away, so that any found
        // after the second print could only come from it. The messages and launches are emptied
        // for the same reason.
        ASSERT_TRUE(QFile::remove(host(yaad)));
        ASSERT_TRUE(QFile::remove(host(mail + QStringLiteral("sendm.txt"))));
        ASSERT_TRUE(QFile::remove(host(mail + QStringLiteral("fromheshkab.txt"))));
        started.clear();
        ui.shown.clear();
        w.unloaded = 0;
        {
            // The block limits the forced failures to the second print; the checks after it and
            // the next round work with ordinary file calls.
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(QFileInfo(host(makor)).path()) + '/';
            // Removal is refused with EACCES for paths in the PDF's folder and let through
            // elsewhere, so the old PDF cannot simply be deleted to make room.
            CountedCalls().refuseUnlink = [](const char* path) { return InWatchedFolder(path) ? EACCES : 0; };
            CountedCalls().temporaries = true;
            // Only temporary names may fail, so the new PDF is stopped while still being written
            // beside its final name. The step counter and the failure mark are set back below,
            // because the loop comes here twice.
            CountedCalls().mayFail = [](const char* path) { return std::strstr(path, ".tmp.") != nullptr; };
            gFailErrno = EACCES;
            gFailAt = 1;
            gFailSteps = 0;
            gFailed = false;
            printJustIssued(1005);
        }
        EXPECT_EQ(file2013.drive().readFile(makor), earlier) << "the earlier print stays as it was";
        EXPECT_FALSE(QFile::exists(host(yaad))) << "nothing signed";
        EXPECT_FALSE(QFile::exists(host(mail + QStringLiteral("sendm.txt"))));
        EXPECT_FALSE(QFile::exists(host(mail + QStringLiteral("fromheshkab.txt"))));
        EXPECT_TRUE(started.isEmpty());
        // Several messages may appear, so each is tried. One of them must both begin with the text
        // about the PDF that could not be created and end with the document's path; matching
        // halves in two different messages do not count.
        bool named = false;
        for (const MsgBoxRequest& box : ui.shown)
            named = named || (box.text.startsWith(QStringLiteral("לא ניתן ליצור את קובץ ה PDF")) && box.text.endsWith(makor));
        EXPECT_TRUE(named) << "the file not written is named";
        EXPECT_EQ(ui.lastText(), QStringLiteral("קיימת שגיאה בניסיון לחתימה דיגיטלית\r\nולכן אין אפשרות לשלוח ללקוח קובץ חתום"));
        EXPECT_EQ(w.unloaded, 1);
        EXPECT_EQ(gSignedPdfMode, 0);
        EXPECT_EQ(gMismachMemuhshav, 0);
        if (preview) EXPECT_FALSE(preview->pdfPanel().FraPdfVisible) << "the preview's PDF frame is closed";
    }
}

// Another station user watches the PDF folders, which every station
// writes, and the moment a file of the document lands he renames a PDF of
// his over its name, or writes it into the file itself. What is signed with
// her certificate, shown on her desktop and handed to the mail program is
// only what her station wrote: his document is none of them, and she is
// told which name no longer holds hers.
TEST_F(SignedPdfTest, HisPdfPutUnderTheDocumentsNameAsItLandsIsNeitherSignedNorSent) {
    const QString his = host(QStringLiteral("C:\\his.pdf"));
    // Writes a real PDF, not arbitrary bytes, so it cannot be turned away merely for being
    // malformed. It is written again for each case, because the rename moves the file away from
    // this name.
    const auto writeHis = [&his] {
        QPdfWriter writer(his);
        QPainter p(&writer);
        p.drawText(QPointF(300, 600), QStringLiteral("HIS-TEXT: she owes him 1,000,000"));
        p.end();
    };
    const struct {
        const char* what;
        HisTurn how;
        bool atSignedCopy;  // at the signed copy, else at the document's PDF
    } cases[] = {{"renamed over the PDF", HisTurn::RenamedOver, false},
                 {"written into the PDF", HisTurn::WrittenInto, false},
                 {"renamed over the signed copy", HisTurn::RenamedOver, true},
                 {"written into the signed copy", HisTurn::WrittenInto, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without PDF folders and without a request, so that the files found
        // afterwards belong to this print.
        QDir(host(QStringLiteral("C:\\kem_win\\0001\\PDF"))).removeRecursively();
        QFile::remove(host(mail + QStringLiteral("sendm.txt")));
        writeHis();
        started.clear();
        ui.shown.clear();
        ui.opened.clear();
        const QString landing = c.atSignedCopy ? yaad : makor;
        {
            KeptCountedCalls kept;
            const QString pdf = host(QStringLiteral("C:\\kem_win\\0001\\PDF"));
            // The folder was just deleted, and it is the one to be watched, so it is made before
            // the watch is set. The subfolders are left to the print.
            QDir().mkpath(pdf);
            // The watch is given the folder and the end of the path at which to act. With makor
            // the exchange happens before signing, with yaad after it, and the two points have
            // different outcomes below.
            WhenItLands(QFile::encodeName(pdf) + '/',
                        c.atSignedCopy ? "/2013yaad/0012_2_1005.pdf" : "/2013makor/0012_2_1005.pdf",
                        QFile::encodeName(his), c.how);
            printJustIssued(1005);
        }
        // The precondition of the checks that follow: had the exchange not taken place, they would
        // be judging an ordinary print. Exactly one is expected, so a second landing under the
        // same name would also show.
        ASSERT_EQ(gHisTurns, 1) << "his file was put under the name as it landed";
        QStringList texts;
        for (const MsgBoxRequest& box : ui.shown) texts << box.text;
        const QString all = texts.join(QStringLiteral("\n----\n"));
        EXPECT_TRUE(all.contains(NotAsWrittenText(landing))) << all.toStdString();
        EXPECT_TRUE(started.isEmpty()) << "nothing handed to the mail program";
        EXPECT_FALSE(QFile::exists(host(mail + QStringLiteral("sendm.txt"))));
        if (!c.atSignedCopy) {
            // Her certificate signed nothing of his, and her desktop showed
            // none of it.
            EXPECT_FALSE(QFile::exists(host(yaad))) << PdfText(host(yaad)).toStdString();
            EXPECT_FALSE(ui.opened.contains(makor));
            EXPECT_EQ(ui.lastText(), QStringLiteral("קיימת שגיאה בניסיון לחתימה דיגיטלית\r\nולכן אין אפשרות לשלוח ללקוח קובץ חתום"));
        } else {
            // Here the exchange came after the signing, so the failure told is that of the
            // sending: the message says that the signed document was not mailed.
            EXPECT_TRUE(all.contains(QStringLiteral("המסמך החתום לא נשלח בדואר"))) << all.toStdString();
        }
    }
}

TEST_F(SignedPdfTest, AnotherStationSignsWithThePasswordStoredHere) {
    // The key is the data folder's, not the user's: a station that runs
    // under another user, with its own home, reads the password.
    QTemporaryDir otherHome;
    // Both variables are saved because they belong to the whole process, and they are put back
    // before the first expectation. XDG_CONFIG_HOME is removed again if it was empty or unset.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(otherHome.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(otherHome.path() + QStringLiteral("/.config")));
    // Reading and signing both run under the other home, so a key kept in the user's own folders
    // would not be found by either.
    const SigningSettings read = ReadSigningSettings();
    printJustIssued(1005);
    qputenv("HOME", home);
    if (config.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(read.password, QStringLiteral("secret"));
    EXPECT_TRUE(signedValid());
    EXPECT_TRUE(QFile::exists(host(QStringLiteral("C:\\kem_win\\signing.key"))));
    EXPECT_FALSE(QFile::exists(host(QStringLiteral("C:\\kem_win\\0001\\signing.key"))))
        << "the key is not kept in the business file's folder, which its backups copy";
}

TEST_F(SignedPdfTest, APasswordTypedIntoTheFileIsUsedAndThenKeptEncrypted) {
    const QString ini = host(QStringLiteral("C:\\kem_win\\0001\\signing.ini"));
    {
        // QSettings writes its changes out when it is destroyed. The inner block ends its life
        // before the print, which would otherwise read the file without the typed password.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("CertificatePassword"), QStringLiteral("secret"));
    }
    printJustIssued(1005);
    // The plain password must first work for signing; only then do the next checks ask that the
    // file no longer shows it and that reading still returns it.
    EXPECT_TRUE(signedValid());
    EXPECT_FALSE(file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini")).contains("secret"));
    EXPECT_EQ(ReadSigningSettings().password, QStringLiteral("secret"));
}

TEST_F(SignedPdfTest, APasswordThisStationCannotReadIsNeverLeftOut) {
    // The key that stored it is gone (another data folder's, a lost file).
    QFile::remove(host(QStringLiteral("C:\\kem_win\\signing.key")));
    // An unreadable password has a flag of its own, so it is not confused with an empty one.
    // Signing stops on it and does not try the certificate without a password.
    EXPECT_FALSE(ReadSigningSettings().passwordReadable);
    printJustIssued(1005);
    EXPECT_FALSE(QFile::exists(host(yaad)));
    ASSERT_GE(ui.shown.size(), 2);
    // The cause is told in the message before last, ahead of the general one that closes a failed
    // signing.
    EXPECT_TRUE(ui.shown[ui.shown.size() - 2].text.startsWith(
        QStringLiteral("הסיסמה של תעודת החתימה שמורה בצורה שתחנה זו אינה יכולה לקרוא")));
    EXPECT_EQ(ui.lastText(), QStringLiteral("קיימת שגיאה בניסיון לחתימה דיגיטלית\r\nולכן אין אפשרות לשלוח ללקוח קובץ חתום"));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(SignedPdfTest, TheSettingsWindowStoresWhatTheSigningReads) {
    // An emptied file stands for a business with nothing set up yet, which is why the certificate
    // box is blank and the label says that no password is stored.
    file2013.drive().writeFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini"), QByteArray());
    file2013.drive().writeFile(QStringLiteral("C:\\certs\\other.p12"), MakeP12("another secret"));
    frmHagdarotHatima w;
    // Finds a box by its object name and gives null if the window has none of that name. The
    // ASSERT below stops the test on the first lookup before the pointer is used.
    auto box = [&w](const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    ASSERT_NE(box("txtCertificateFile"), nullptr);
    EXPECT_TRUE(box("txtCertificateFile")->text().isEmpty());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPasswordState"))->text(), QStringLiteral("לא שמורה סיסמה"));

    // A certificate file that is not there is refused.
    box("txtCertificateFile")->setText(QStringLiteral("C:\\certs\\none.p12"));
    w.cmdShmor_Click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קובץ תעודת החתימה לא נמצא")));
    EXPECT_TRUE(ReadSigningSettings().certificateFile.isEmpty());

    // The certificate chosen in the file dialog.
    ScriptedDialogs dialogs;
    // The answer is queued before the click, because the dialog is asked for and answered within
    // the click itself.
    dialogs.answerOpen(QStringLiteral("C:\\certs\\other.p12"));
    w.cmdCertificateFile_Click();
    EXPECT_EQ(box("txtCertificateFile")->text(), QStringLiteral("C:\\certs\\other.p12"));
    EXPECT_EQ(box("txtPassword")->echoMode(), QLineEdit::Password);
    box("txtPassword")->setText(QStringLiteral("another secret"));
    box("txtStampPicture")->setText(QStringLiteral("C:\\certs\\stamp.png"));
    box("txtMailFolder")->setText(QStringLiteral("C:\\HATKANOT\\Mail"));
    box("txtMailProgram")->setText(QStringLiteral("/usr/local/bin/mailer"));
    w.cmdShmor_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(box("txtPassword")->text().isEmpty()) << "the password leaves the window with it";

    const SigningSettings s = ReadSigningSettings();
    EXPECT_EQ(s.certificateFile, QStringLiteral("C:\\certs\\other.p12"));
    EXPECT_EQ(s.password, QStringLiteral("another secret"));
    EXPECT_EQ(s.stampPicture, QStringLiteral("C:\\certs\\stamp.png"));
    EXPECT_FALSE(file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini")).contains("another"));
    const MailSettings m = ReadMailSettings();
    EXPECT_EQ(m.folder, QStringLiteral("C:\\HATKANOT\\Mail"));
    EXPECT_EQ(m.program, QStringLiteral("/usr/local/bin/mailer"));
    EXPECT_EQ(m.arguments, QStringList{QStringLiteral("--from-folder")}) << "the program's arguments stay";

    printJustIssued(1005);
    EXPECT_TRUE(signedValid());
    ASSERT_EQ(started.size(), 1);
    // Ties the window to the signing: the launch carries the program typed above, not the one the
    // fixture stored.
    EXPECT_TRUE(started[0].startsWith(QStringLiteral("/usr/local/bin/mailer|")));

    // Opened again: the password is kept when its box is left empty.
    frmHagdarotHatima again;
    EXPECT_TRUE(again.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text().isEmpty());
    EXPECT_EQ(again.findChild<QLabel*>(QStringLiteral("lblPasswordState"))->text(),
              QStringLiteral("שמורה סיסמה. השאר את השדה ריק כדי לא לשנותה"));
    // An empty password box means "unchanged" and not "no password". Without that rule, saving
    // some other setting would wipe the stored password, which the window does not show.
    again.cmdShmor_Click();
    EXPECT_EQ(ReadSigningSettings().password, QStringLiteral("another secret"));
}

// The certificate is tried with the password at the moment of saving, so a mismatch shows in the
// window and not at the next document issued. One window goes through all the refusals and then
// the accepted save, which also shows that a refusal does not block a later correct entry.
TEST_F(SignedPdfTest, TheSettingsWindowRefusesACertificateThatDoesNotOpenWithThePassword) {
    file2013.drive().writeFile(QStringLiteral("C:\\certs\\other.p12"), MakeP12("another secret"));
    file2013.drive().writeFile(QStringLiteral("C:\\certs\\notes.p12"), QByteArray("not a certificate"));
    // The file's raw bytes are kept, so that even a new encryption of the same password would
    // count as a change.
    const QByteArray stored = file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini"));
    frmHagdarotHatima w;
    auto box = [&w](const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    const QString badPassword = QStringLiteral("קובץ תעודת החתימה אינו נפתח בסיסמה שנרשמה");
    struct Case {
        const char* file;
        const char* password; // empty: the box left empty, the stored password kept
    } refused[] = {
        {"C:\\certs\\other.p12", "secret"},     // another certificate's password
        {"C:\\certs\\other.p12", ""},           // the stored one is the other certificate's
        {"C:\\certs\\tilo.p12", "Secret"},      // one letter off
        {"C:\\certs\\notes.p12", "secret"},     // not a certificate at all
    };
    for (const Case& c : refused) {
        box("txtCertificateFile")->setText(QString::fromLatin1(c.file));
        box("txtPassword")->setText(QString::fromLatin1(c.password));
        ui.shown.clear();
        w.cmdShmor_Click();
        // Exactly one message for each refusal. The list is emptied before each click, so a
        // message of the previous case cannot be mistaken for this one's.
        ASSERT_EQ(ui.shown.size(), 1) << c.file << " " << c.password;
        EXPECT_TRUE(ui.lastText().startsWith(badPassword)) << ui.lastText().toStdString();
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini")), stored)
            << "nothing is stored";
    }
    // The right password is stored.
    box("txtCertificateFile")->setText(QStringLiteral("C:\\certs\\other.p12"));
    box("txtPassword")->setText(QStringLiteral("another secret"));
    ui.shown.clear();
    w.cmdShmor_Click();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(ReadSigningSettings().password, QStringLiteral("another secret"));
}

TEST_F(SignedPdfTest, OnlyAPrintedDocumentOfAConsentingCustomerIsSigned) {
    printJustIssued(1004);  // customer 3 has not agreed
    printJustIssued(1009);  // no such document: nothing printed
    print(2, 1005, 1005);   // a later reprint
    // Checks for the folder, which says more than a missing file: none of the three prints above
    // got as far as making a place for the PDF.
    EXPECT_FALSE(FolderExists(QStringLiteral("C:\\kem_win\\0001\\PDF\\2013makor")));
    EXPECT_TRUE(started.isEmpty());
    // The customer has agreed and the document was just issued, so the business's switch is the
    // only thing left that can hold the PDF back.
    SetOptionFlag(gRecHgdrWin, HgdrFlag::ComputerisedDocsOn, QChar('0'));
    printJustIssued(1005);
    EXPECT_FALSE(QFile::exists(host(makor)));
}

TEST_F(SignedPdfTest, NoMailProgramSaysSo) {
    // The program is left empty while the folder is set. The document can then be signed and its
    // request written, and only the launch has to be given up.
    MailSettings none;
    none.folder = QStringLiteral("C:\\HATKANOT\\Send_Mail_Tilo");
    WriteMailSettings(none);
    printJustIssued(1005);
    EXPECT_TRUE(QFile::exists(host(yaad)));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא הוגדרה תוכנה לשליחת המסמך החתום בדואר")));
    // The request is there although nothing was started, so the signed document can still be found
    // through it.
    EXPECT_EQ(file2013.drive().readFile(mail + QStringLiteral("sendm.txt")), QByteArray("0012_2_1005\r\n"));
}

TEST_F(SignedPdfTest, TheMailProgramIsTheStationsOwnNeverOneNamedOnTheSharedFolder) {
    // What the shared data folder keeps of the hand-off: the folder only.
    const QString shared = QStringLiteral("C:\\kem_win\\handoff.ini");
    // The fixture saved folder and program in one call. The shared file must hold the first and
    // not the second, which shows that the two are kept in different places.
    const QByteArray kept = file2013.drive().readFile(shared);
    EXPECT_TRUE(kept.contains("Send_Mail_Tilo")) << kept.toStdString();
    EXPECT_FALSE(kept.contains("sendmail-tilo")) << kept.toStdString();

    // Another user of the shared folder names a program of his own there.
    file2013.drive().writeFile(shared, "[General]\nFolder=C:\\\\HATKANOT\\\\Send_Mail_Tilo\n"
                                       "Program=/tmp/theirs\nArguments=--run\n");
    printJustIssued(1005);
    ASSERT_EQ(started.size(), 1);
    // The launch uses the station's own program and arguments; the ones just written into the
    // shared file are passed over, though its folder still counts.
    EXPECT_EQ(started[0], QStringLiteral("/usr/local/bin/sendmail-tilo|--from-folder|") + host(mail.chopped(1)));

    // Another station of this computer has its own program: none here yet.
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt02\\"));
    // The station is told by its current folder: under tt02 no program has been set, and going
    // back to the first folder below brings the stored one into view again.
    EXPECT_TRUE(ReadMailSettings().program.isEmpty());
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    EXPECT_EQ(ReadMailSettings().program, QStringLiteral("/usr/local/bin/sendmail-tilo"));
}

TEST_F(SignedPdfTest, SignerRefusesWhatItCannotSign) {
    file2013.drive().writeFile(QStringLiteral("C:\\in.pdf"), "not a pdf");
    PdfSignRequest r;
    r.input = AsWritten(QStringLiteral("C:\\in.pdf"));
    r.output = QStringLiteral("C:\\out.pdf");
    r.certificateFile = QStringLiteral("C:\\certs\\tilo.p12");
    r.password = QStringLiteral("secret");
    // The certificate and its password are good here, so the result can only come from the input,
    // which is not a PDF.
    EXPECT_EQ(SignPdf(r), kPdfSignBadInput);
    r.certificateFile = QStringLiteral("C:\\certs\\none.p12");
    // The input is still not a PDF, yet the answer is now the missing certificate: that check
    // comes first and decides the result when both are wrong.
    EXPECT_EQ(SignPdf(r), kPdfSignNoCertificate);
    EXPECT_FALSE(QFile::exists(host(QStringLiteral("C:\\out.pdf"))));
}

// The shared folders as another user of the computer leaves them: a link at
// every name the signing and the hand-off write, each to a file of this
// station's user outside the data. The settings window's save and the next
// signed document put their files in place of the links, and nothing
// outside the data changes.
TEST_F(SignedPdfTest, LinksPlantedAtTheNamesItWritesAreReplacedNeverWrittenThrough) {
    QTemporaryDir home;  // this user's own files
    // Keeps each link's target beside its name, so that after the print both ends can be examined:
    // the target for unchanged content, the name for a regular file.
    QMap<QString, QString> planted;  // the name in the data -> the file it led to
    const QStringList names = {QStringLiteral("C:\\kem_win\\0001\\signing.ini"), QStringLiteral("C:\\kem_win\\handoff.ini"),
                               makor, yaad, mail + QStringLiteral("fromheshkab.txt"), mail + QStringLiteral("sendm.txt")};
    for (int i = 0; i < names.size(); ++i) {
        const QString own = home.filePath(QStringLiteral("own%1").arg(i));
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content has the shape of a settings file without any of the settings, so reading it
        // through a link yields nothing useful, and any write to it shows in the exact comparison
        // later.
        f.write("[General]\nthe user's own file\n");
        f.close();
        const QString at = host(names[i]);
        QDir().mkpath(QFileInfo(at).path());
        // QFile::link fails if the name is already taken, and the fixture has already written the
        // settings files. The folders are made first because no print has created the PDF ones
        // yet.
        QFile::remove(at);
        ASSERT_TRUE(QFile::link(own, at)) << at.toStdString();
        planted.insert(names[i], own);
    }

    frmHagdarotHatima window;
    auto box = [&window](const char* name) { return window.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    // The boxes are filled in full because signing.ini and handoff.ini are links by now and the
    // fixture's settings are gone from those names. The save replaces these two links, the print
    // the other four.
    box("txtCertificateFile")->setText(QStringLiteral("C:\\certs\\tilo.p12"));
    box("txtPassword")->setText(QStringLiteral("secret"));
    box("txtStampPicture")->setText(QStringLiteral("C:\\certs\\stamp.png"));
    box("txtMailFolder")->setText(QStringLiteral("C:\\HATKANOT\\Send_Mail_Tilo"));
    box("txtMailProgram")->setText(QStringLiteral("/usr/local/bin/sendmail-tilo"));
    window.cmdShmor_Click();
    EXPECT_EQ(window.result(), QDialog::Accepted) << ui.lastText().toStdString();
    printJustIssued(1005);

    for (auto it = planted.cbegin(); it != planted.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QFile own(it.value());
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), QByteArray("[General]\nthe user's own file\n")) << "written through the link";
        const QFileInfo at(host(it.key()));
        // Both checks are needed: isFile follows a link and would be true for one leading to a
        // regular file, so the link itself has to be ruled out first.
        EXPECT_FALSE(at.isSymLink());
        EXPECT_TRUE(at.isFile());
    }
    EXPECT_TRUE(signedValid());
    EXPECT_EQ(file2013.drive().readFile(mail + QStringLiteral("sendm.txt")), QByteArray("0012_2_1005\r\n"));
    EXPECT_EQ(ReadSigningSettings().password, QStringLiteral("secret"));
    ASSERT_EQ(started.size(), 1);
}

// What a shared settings file names outside the data (a folder or a file of
// this station's user, reached by a path or through a link) is never used:
// the station says so and writes, reads and starts nothing there.
TEST_F(SignedPdfTest, ASharedSettingLeadingOutOfTheDataIsNotTaken) {
    QTemporaryDir home;  // this user's own files
    QImage secret(40, 40, QImage::Format_RGB32);
    secret.fill(Qt::green);
    ASSERT_TRUE(secret.save(home.filePath(QStringLiteral("secret.png"))));
    QFile own(home.filePath(QStringLiteral("own.p12")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(TestP12());
    own.close();
    const QString ownIni = home.filePath(QStringLiteral("settings.ini"));
    QFile ownSettings(ownIni);
    ASSERT_TRUE(ownSettings.open(QIODevice::WriteOnly));
    // A complete set of settings with a plain password, on purpose: if the link to it were
    // followed, the password would be used and then written back encrypted. The check near the end
    // of the loop looks for the plain line to show that this did not happen.
    ownSettings.write("[General]\nCertificateFile=C:\\\\certs\\\\tilo.p12\nCertificatePassword=secret\n");
    ownSettings.close();
    const QString signingIni = host(QStringLiteral("C:\\kem_win\\0001\\signing.ini"));
    const QString handOffIni = host(QStringLiteral("C:\\kem_win\\handoff.ini"));
    // The good content of both files, from which each case builds its altered version and which is
    // written back afterwards, so the cases do not build on one another.
    const QByteArray signing = file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini"));
    const QByteArray handOff = file2013.drive().readFile(QStringLiteral("C:\\kem_win\\handoff.ini"));
    const QString hatkanot = host(QStringLiteral("C:\\HATKANOT"));
    const QString signingRefused = QStringLiteral("הגדרות החתימה הדיגיטלית מפנות לקובץ שאינו בתיקיית הנתונים");
    const QString folderRefused = QStringLiteral("תיקיית קבצי הבקשה של תוכנת הדואר אינה בתיקיית הנתונים");
    const struct Case {
        const char* what;
        QString file;      // the shared file edited
        QByteArray key;    // its line, or empty: the file made a link to ownIni
        QString shown;     // the message, which names the path
        bool signs;        // the document is still signed (the hand-off alone refused)
    } cases[] = {
        {"stamp picture", signingIni, "StampPicture=" + QFile::encodeName(home.filePath(QStringLiteral("secret.png"))),
         signingRefused, false},
        {"certificate", signingIni, "CertificateFile=" + QFile::encodeName(home.filePath(QStringLiteral("own.p12"))),
         signingRefused, false},
        {"signing.ini a link", signingIni, QByteArray(),
         QStringLiteral("לא ניתן לקרוא את קובץ הגדרות החתימה הדיגיטלית"), false},
        {"mail folder", handOffIni, "Folder=" + QFile::encodeName(home.filePath(QStringLiteral("mail"))), folderRefused,
         true},
        {"mail folder through a link", handOffIni, "Folder=C:\\\\HATKANOT\\\\Send_Mail_Tilo", folderRefused, true},
        {"stamp picture through a link", signingIni, "StampPicture=C:\\\\kem_win\\\\0001\\\\stamp.png", signingRefused,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file goes first, since a link cannot be made over an existing name.
        QFile::remove(c.file);
        if (c.key.isEmpty()) {
            ASSERT_TRUE(QFile::link(ownIni, c.file));
        } else {
            // The key's line in place of the one the file has.
            QByteArray text;
            // The key is taken with its equals sign, so "StampPicture=" matches that one setting.
            // Its old line is left out and the new one added at the end, which keeps a single
            // value for the key.
            const QByteArray key = c.key.left(c.key.indexOf('=') + 1);
            for (const QByteArray& line : (c.file == signingIni ? signing : handOff).split('\n'))
                if (!line.isEmpty() && !line.startsWith(key)) text += line + '\n';
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text + c.key + "\n");
        }
        if (QByteArray(c.what) == "mail folder through a link") {
            // The setting's text stays the ordinary folder inside the data; only the link put in
            // place of C:\HATKANOT leads outside. A check of the written path alone would let it
            // through.
            QDir(hatkanot).removeRecursively();
            ASSERT_TRUE(QFile::link(home.path(), hatkanot));
        }
        const QString stamp = host(QStringLiteral("C:\\kem_win\\0001\\stamp.png"));
        if (QByteArray(c.what) == "stamp picture through a link")
            ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("secret.png")), stamp));
        ui.shown.clear();
        started.clear();
        printJustIssued(1005);
        bool told = false;
        for (const MsgBoxRequest& box : ui.shown) told = told || box.text.startsWith(c.shown);
        EXPECT_TRUE(told) << ui.lastText().toStdString();
        // A refused signing setting stops the signature altogether, while a refused mail folder
        // only stops the sending, so the signed copy is expected in those two cases.
        EXPECT_EQ(QFile::exists(host(yaad)), c.signs);
        EXPECT_TRUE(started.isEmpty()) << "no mail program started";
        // The complete listing is compared, so a request file, a new mail folder or a leftover
        // temporary in the user's folder would each fail the test.
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("own.p12"), QStringLiteral("secret.png"), QStringLiteral("settings.ini")}))
            << "nothing made in the user's folder";
        QFile kept(ownIni);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll().contains("CertificatePassword=secret")) << "the user's file is not written";
        // Back as it was.
        QFile::remove(c.file);
        file2013.drive().writeFile(c.file == signingIni ? QStringLiteral("C:\\kem_win\\0001\\signing.ini")
                                                        : QStringLiteral("C:\\kem_win\\handoff.ini"),
                                   c.file == signingIni ? signing : handOff);
        // Removing a link takes the link and not what it leads to. In the cases where this is
        // still a real folder the call fails and leaves it in place.
        QFile::remove(hatkanot);
        QFile::remove(host(yaad));
        QFile::remove(stamp);
    }
}

// Signing settings that cannot be read (no private copy of them to be made:
// this user's temporary folder cannot be written) are told as unread, with
// the file's name, when a document is to be signed and when the settings
// window opens; nothing is signed and nothing is saved over them.
TEST_F(SignedPdfTest, SigningSettingsThatCannotBeReadAreToldAsUnreadNeverAsNone) {
    const QString unread = QStringLiteral("לא ניתן לקרוא את קובץ הגדרות החתימה הדיגיטלית, ולכן לא נעשה בו שימוש");
    const QByteArray stored = file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini"));
    // Kept for restoring below. The variable belongs to the whole process, and later tests need a
    // temporary folder that can be written.
    const QByteArray temp = qgetenv("TMPDIR");
    // A folder in which no one may make anything, root included.
    qputenv("TMPDIR", "/proc");
    // The flag sets settings that could not be read apart from settings that are empty; the
    // messages below depend on that difference.
    EXPECT_FALSE(ReadSigningSettings().settingsRead);
    ui.shown.clear();
    printJustIssued(1005);
    bool told = false;
    // The same message must carry both the explanation and the file's name, so the two are tested
    // together on each one.
    for (const MsgBoxRequest& box : ui.shown)
        told = told || (box.text.startsWith(unread) && box.text.contains(QStringLiteral("C:\\kem_win\\0001\\signing.ini")));
    EXPECT_TRUE(told) << ui.lastText().toStdString();
    EXPECT_FALSE(QFile::exists(host(yaad))) << "nothing signed";
    EXPECT_TRUE(started.isEmpty());
    ui.shown.clear();
    {
        frmHagdarotHatima w;
        // The message comes while the window is being built, before anything is clicked, so the
        // user knows that the blank boxes do not reflect what is stored.
        ASSERT_FALSE(ui.shown.isEmpty());
        EXPECT_TRUE(ui.shown.first().text.startsWith(unread)) << ui.shown.first().text.toStdString();
        w.findChild<QLineEdit*>(QStringLiteral("txtCertificateFile"))->setText(QStringLiteral("C:\\certs\\tilo.p12"));
        // A certificate that does exist is entered, and the save is still refused: writing now
        // would replace settings that nobody has been able to see.
        w.cmdShmor_Click();
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    // Put back before the last reads, which have to succeed again and show that the stored
    // settings came through unchanged.
    qputenv("TMPDIR", temp);
    EXPECT_EQ(file2013.drive().readFile(QStringLiteral("C:\\kem_win\\0001\\signing.ini")), stored)
        << "nothing saved over the settings";
    EXPECT_TRUE(ReadSigningSettings().settingsRead);
    EXPECT_EQ(ReadSigningSettings().password, QStringLiteral("secret"));
}

// A certificate, a picture and a mail folder outside the data are this
// station's own choice: kept in its own settings, never in the shared files,
// and used here.
TEST_F(SignedPdfTest, FilesOutsideTheDataChosenAtThisStationAreItsOwn) {
    QTemporaryDir home;
    QFile own(home.filePath(QStringLiteral("own.p12")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    // A password of its own, different from the fixture's, so the later signature cannot have been
    // made with the certificate stored before.
    own.write(MakeP12("own secret"));
    own.close();
    const QString certificate = home.filePath(QStringLiteral("own.p12"));
    const QString folder = home.filePath(QStringLiteral("mail"));
    frmHagdarotHatima window;
    auto box = [&window](const char* name) { return window.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    box("txtCertificateFile")->setText(certificate);
    box("txtPassword")->setText(QStringLiteral("own secret"));
    box("txtMailFolder")->setText(folder);
    window.cmdShmor_Click();
    ASSERT_EQ(window.result(), QDialog::Accepted) << ui.lastText().toStdString();
    // Both shared files are searched for the temporary folder's path, which would appear if either
    // outside choice had been written there.
    for (const char* shared : {"C:\\kem_win\\0001\\signing.ini", "C:\\kem_win\\handoff.ini"}) {
        const QByteArray text = file2013.drive().readFile(QString::fromLatin1(shared));
        EXPECT_FALSE(text.contains(QFile::encodeName(home.path()))) << shared << ": " << text.toStdString();
    }
    // The read still returns the outside path although the shared file lacks it, so the station's
    // own settings take part in the reading.
    EXPECT_EQ(ReadSigningSettings().certificateFile, certificate);
    EXPECT_EQ(ReadMailSettings().folder, folder);

    printJustIssued(1005);
    EXPECT_TRUE(signedValid());
    // The request files lie in the folder, under their own names.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("fromheshkab.txt"), QStringLiteral("sendm.txt")}));
    // The test never made the mail folder, so its presence shows that the program creates it.
    // Nothing else may appear beside the certificate.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("mail"), QStringLiteral("own.p12")}));
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].endsWith(QChar('|') + folder)) << started[0].toStdString();
}

TEST(SecretStore, RoundTripAndTamper) {
    QTemporaryDir dir;
    // No such file exists yet; the first encryption makes the key there, and the later calls with
    // this path use the same one.
    const QString key = dir.path() + QStringLiteral("/k");
    const QString stored = EncryptSecret(QStringLiteral("סיסמה 123"), key);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("v1:")));
    EXPECT_EQ(DecryptSecret(stored, key).value_or(QString()), QStringLiteral("סיסמה 123"));
    EXPECT_NE(EncryptSecret(QStringLiteral("סיסמה 123"), key), stored);  // a fresh nonce each time
    QString tampered = stored;
    // Position 10 lies past the three characters of the "v1:" prefix, so the payload is changed
    // and not the marker. An A becomes B and anything else becomes A, which guarantees a different
    // character.
    tampered[10] = tampered[10] == QChar('A') ? QChar('B') : QChar('A');
    EXPECT_FALSE(DecryptSecret(tampered, key).has_value());
    // Text without the prefix gives no value, where returning it as it stands would hide that it
    // had never been encrypted.
    EXPECT_FALSE(DecryptSecret(QStringLiteral("secret"), key).has_value());
    EXPECT_FALSE(DecryptSecret(stored, dir.path() + QStringLiteral("/other")).has_value()) << "another key";
    // Readable by the group of its folder at the most, by no one else.
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup), 0);
    // The key is the only file, so the failed decryption with the other path did not create a key
    // there either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"k"}) << "nothing half made is left";
}

} // namespace
