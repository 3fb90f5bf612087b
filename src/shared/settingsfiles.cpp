/*
 * Opens the settings and table files through global file objects, gives several of them their
 * first content when they are empty, and saves changes to the settings. The year record and the
 * workstation record each have a copy as last read; reading refreshes both, and saving compares
 * the two so that just the changed fields are written. The paths come from globals such as
 * gTikNumber, gShnatMas, gRoot and gIndPath, which must be set before an opener runs. Most openers
 * keep a file that is already open, so it has to be closed before a changed path takes effect.
 */
#include "shared/settingsfiles.h"

#include <cstring>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFields.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/printlink.h"
#include "shared/records.h"

namespace kem {
namespace {

// The number of equal records a new workstation file is filled with; the functions here read and
// save record 1 alone.
constexpr int kHagdarotKllRecords = 32;
constexpr int kKlaliHevrotRecords = 10000;
constexpr int kKlaliHevrotLength = 256;
// These lengths stand in for record types on files opened by length alone. A wrong one would shift
// the records and falsify their count.
constexpr int kPzlLength = 128;
constexpr int kTofes6111Length = 128;
constexpr int kMadadLength = 96;
constexpr int kLkhLength = 2048;
constexpr int kHkzLength = 384;

// Overwrites the whole record, so it must run before Zero. A 16-bit number left with blanks would
// read as 8224 (two bytes of 20 hex).
template <class R> void FillBlanks(R& rec) { std::memset(static_cast<void*>(&rec), ' ', sizeof(R)); }
// Zero bytes over a field of a packed record (it lies at any address: no
// reference to it is made).
template <class R, class F> void Zero(R& rec, F R::*field) {
    std::memset(static_cast<void*>(&(rec.*field)), 0, sizeof(F));
}

// A year settings record with every text blank and every number 0.
RecHgdrWin BlankHgdrWin() {
    // The blanks go in first and the numeric fields are then cleared one by one; a numeric field
    // added to the record needs its own line here.
    RecHgdrWin r;
    FillBlanks(r);
    Zero(r, &RecHgdrWin::txtBL);
    Zero(r, &RecHgdrWin::docPrint);
    Zero(r, &RecHgdrWin::motamSettings);
    Zero(r, &RecHgdrWin::motamAmounts);
    Zero(r, &RecHgdrWin::printSettings);
    Zero(r, &RecHgdrWin::unused550);
    Zero(r, &RecHgdrWin::fontSize);
    Zero(r, &RecHgdrWin::fontColor);
    Zero(r, &RecHgdrWin::fontBold);
    Zero(r, &RecHgdrWin::fontUnderline);
    Zero(r, &RecHgdrWin::fontItalic);
    Zero(r, &RecHgdrWin::partnerNumber);
    Zero(r, &RecHgdrWin::unused7770);
    Zero(r, &RecHgdrWin::rvListChoice);
    Zero(r, &RecHgdrWin::netProfit);
    return r;
}

// What a new tax year does not take over from the record it starts from.
void ResetForNewYear(RecHgdrWin& r) {
    // Applies to whatever the record started from: last year's file, the template or blanks.
    for (auto& line : r.rvRemarks) line.clear();
    r.motamSettings[0] = 1;
    r.motamSettings[4] = 0;
    r.netProfit = 0;
    r.rvSetting8265.clear();
    r.fiscalYearEnd.set(QStringLiteral("3112"));
    r.filler.clear();
}

// Fills the empty year settings file `path` (open on gHagdarotFile) and
// leaves it open again with record 1 written.
void CreateYearSettings(const QString& path) {
    // The copies below go to the same path, so the file is closed first and opened again once they
    // are done.
    gHagdarotFile.close();
    // Last year's copy; while the previous year itself is open this names the
    // file being created, which is empty, and the template is taken.
    const QString lastYear =
        TikFolder() + gTikNumber + gShnatMasPrev.right(2) + QStringLiteral("m.hgdr_WIN");
    const QString templ = gRoot + QStringLiteral("Kem_Win.cfg");
    const FileCopy fromLastYear = FileHasData(lastYear) ? CopyFileTo(lastYear, path) : FileCopy{};
    bool copied = fromLastYear.copied();
    // Last year's file is refused when it is a link (another station user's
    // put in its place): nothing of it is read, the year starts from the
    // template, and the user is told.
    if (LookAtFile(lastYear).refused || (fromLastYear.sourceFailed && fromLastYear.error == kErrBadRecordLength))
        ShowMessage(QStringLiteral("הגדרות השנה לא הועתקו מהשנה הקודמת:\r\n") + LinkRefusedText(lastYear), QString(), true);
    // The template is tried only if nothing was taken from last year's file.
    if (!copied) copied = FileHasData(templ) && CopyFileTo(templ, path).copied();
    // The file must be open again before record 1 is read and written below.
    gHagdarotFile.open(path, int(sizeof(RecHgdrWin)));

    RecHgdrWin rec;
    if (copied) gHagdarotFile.read(1, rec);
    else rec = BlankHgdrWin(); // no last year and no template: start from blanks
    // The reset has to follow the read, which would otherwise bring the old year's values back.
    ResetForNewYear(rec);
    // With record 1 written the file is no longer empty, so the next OpenFileHagdarot does not
    // create it again.
    gHagdarotFile.write(1, rec);
}

// Follows the pattern of BlankHgdrWin: blanks throughout, then zero bytes in the numeric fields.
RecKll BlankKll() {
    RecKll r;
    FillBlanks(r);
    Zero(r, &RecKll::labelsPerPage);
    Zero(r, &RecKll::labelsPerRow);
    Zero(r, &RecKll::zero4);
    Zero(r, &RecKll::cmFromStartPage);
    Zero(r, &RecKll::rightMargin);
    Zero(r, &RecKll::labelWidth);
    Zero(r, &RecKll::labelHeight);
    Zero(r, &RecKll::gapWidth);
    Zero(r, &RecKll::gapHeight);
    Zero(r, &RecKll::zero44);
    return r;
}

// One record of a new workstation file; OpenFileHagdarotKll writes it to all the record positions
// it creates.
RecHagdarotKll NewHagdarotKll() {
    RecHagdarotKll r;
    FillBlanks(r);
    Zero(r, &RecHagdarotKll::numbers);
    Zero(r, &RecHagdarotKll::logoPlacement);
    Zero(r, &RecHagdarotKll::backColor);     // black
    Zero(r, &RecHagdarotKll::unused880);     // never written
    return r;
}

RecRhn NewRhn() {
    RecRhn r;
    FillBlanks(r);
    Zero(r, &RecRhn::code);
    Zero(r, &RecRhn::amount);
    const std::int16_t gains[] = {5210, 5220, 5310, 5320};   // slots 1..4
    const std::int16_t stock[] = {1400, 1450, 2005, 2095};   // slots 11..14
    // Slots count from 1 and the array from 0, so slot 11 is code[10]. The codes of the other
    // slots and all amounts stay 0.
    for (int i = 0; i < 4; ++i) {
        r.code[i] = gains[i];
        r.code[10 + i] = stock[i];
    }
    return r;
}

// Opens a table of the data root that the program only reads: shared when
// possible, read-only when the installed copy cannot be written.
void OpenReadTable(RecordFile& file, const QString& path, int recordLength) {
    // tryOpen returns 0 on success; any other result leads to the read-only attempt.
    if (file.tryOpen(path, recordLength) != 0)
        file.open(path, recordLength, RecordFile::Access::ReadOnly);
}

// The values of the settings records, for saves that write only what this
// station changed. Option flags are one setting per character.
const RecordFields& HgdrWinFields() {
    using R = RecHgdrWin;
    // Built once, at the first call, and shared afterwards. A field added to the record belongs in
    // this list too, because SaveChangedFields works from it. The flags are listed by character,
    // so that changing one does not write its neighbours.
    static const RecordFields fields = RecordFieldsOf<R>()
        .characters(&R::flags).field(&R::vatPeriod).field(&R::advancesPeriod).field(&R::advanceRate)
        .field(&R::txtBL).field(&R::docPrint).field(&R::motamSettings).field(&R::motamAmounts)
        .field(&R::printSettings).field(&R::unused550).field(&R::fontName).field(&R::fontSize)
        .field(&R::fontColor).field(&R::fontBold).field(&R::fontUnderline).field(&R::fontItalic)
        .field(&R::motamTexts).field(&R::docTexts).field(&R::osekCaption).field(&R::partnerName)
        .field(&R::partnerShare).field(&R::partnerTikMas).field(&R::partnerAdvance).field(&R::partnerNumber)
        .field(&R::partnerPeriod).field(&R::unused7770).field(&R::rvText).field(&R::rvListChoice)
        .field(&R::f6111Text1).field(&R::f6111Text2).field(&R::f6111Text3).field(&R::f6111Num)
        .field(&R::f6111Text8).field(&R::f6111Text9).field(&R::f6111Text10).field(&R::f6111Text11)
        .field(&R::f6111Text12).field(&R::f6111Text13).field(&R::f6111Text14).field(&R::unused8051)
        .field(&R::unused8054).field(&R::unused8099).field(&R::unused8107).field(&R::netProfit)
        .characters(&R::flags2).field(&R::withholding).field(&R::maxForTaktash).field(&R::letterTexts)
        .field(&R::letterFlag).field(&R::unused8263).field(&R::rvSetting8265).field(&R::rvRemarks)
        .field(&R::fiscalYearEnd).field(&R::noHatach99).field(&R::filler);
    return fields;
}

const RecordFields& HagdarotKllFields() {
    using R = RecHagdarotKll;
    static const RecordFields fields = RecordFieldsOf<R>()
        .characters(&R::flags).field(&R::numbers).field(&R::logoPlacement).field(&R::blank760)
        .field(&R::blank790).field(&R::backColor).field(&R::blank824).field(&R::letterhead825)
        .field(&R::letterhead826).field(&R::blank830).field(&R::blank860).field(&R::unused880)
        .field(&R::blank900).field(&R::blank909).field(&R::blank939).field(&R::blank942)
        .field(&R::blank949);
    return fields;
}

// The settings records as this station read them last: a save writes what
// changed since.
RecHgdrWin loadedHgdrWin;
// Must be refreshed together with gRecHagdarotKll through ReadRecordAsLoaded. Filling the global
// record alone would make values read from the file look like changes of this station.
RecHagdarotKll loadedHagdarotKll;

} // namespace

// ---- Year settings ------------------------------------------------------

void OpenFileHagdarot() {
    const QString path = gMismachPath + QStringLiteral("hgdr_WIN");
    // Opened at each call without asking whether it is open already, so the file follows the
    // current gMismachPath.
    gHagdarotFile.open(path, int(sizeof(RecHgdrWin)));
    // Length 0 means the file has no year settings yet; record 1 must exist before the read below.
    if (gHagdarotFile.length() == 0) CreateYearSettings(path);

    ReadRecordAsLoaded(gHagdarotFile, 1, gRecHgdrWin, loadedHgdrWin);
    if (!gRecHgdrWin.fiscalYearEnd.isBlank()) {
        const QString ddmm = gRecHgdrWin.fiscalYearEnd.str();
        // The stored text is day and month: "3006" with tax year 2013 gives "30/06/2013".
        gFiscalYearEnd = ddmm.left(2) + QLatin1Char('/') + ddmm.right(2) + QLatin1Char('/') + gShnatMas;
    } else {
        // Has to be set before the save. SaveHagdarotRecord calls this function again, and that
        // inner call stops here only because it finds the saved year end no longer blank.
        gRecHgdrWin.fiscalYearEnd.set(QStringLiteral("3112"));
        gFiscalYearEnd = QStringLiteral("31/12/") + gShnatMas;
        SaveHagdarotRecord();
    }
}

void ReadHagdarotRecord() {
    // Replaces the record in memory, so changes not yet saved are lost.
    if (gHagdarotFile.isOpen()) ReadRecordAsLoaded(gHagdarotFile, 1, gRecHgdrWin, loadedHgdrWin);
}

void WriteHagdarotRecord() {
    // Writes without reading the record again; SaveHagdarotRecord adds that step.
    if (gHagdarotFile.isOpen()) SaveChangedFields(gHagdarotFile, 1, gRecHgdrWin, loadedHgdrWin, HgdrWinFields());
}

void SaveHagdarotRecord() {
    // Without this return a closed file would be opened, and perhaps created, by the call below.
    if (!gHagdarotFile.isOpen()) return;
    WriteHagdarotRecord();
    // Reading back after the write brings in what other stations saved meanwhile and works out
    // gFiscalYearEnd again. The net profit below is therefore taken from the file's state.
    OpenFileHagdarot();
    gStoredNetProfit = gRecHgdrWin.netProfit;
}

// ---- Multi-year settings of the business file ---------------------------

void OpenFileKll() {
    // A business number that is empty, not numeric or 0 opens nothing and leaves gRecKll as it
    // was.
    if (gTikNumber.toInt() == 0) return;
    if (!gKllFile.isOpen())
        gKllFile.open(TikFolder() + gTikNumber + QStringLiteral(".kll"), int(sizeof(RecKll)));
    // An empty file gets a blank record first, so that the read below finds record 1.
    if (gKllFile.length() == 0) gKllFile.write(1, BlankKll());
    gKllFile.read(1, gRecKll);
}

// ---- Workstation settings -------------------------------------------------

QString HagdarotKllPath() {
    // Trailing backslashes are removed before the name is added, so a drive root gives
    // "C:\hagdarot.kll" with a single backslash.
    QString folder = CurrentFolder();
    while (folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    // A folder of the balance-sheet program keeps its settings in ours.
    if (folder.toLower().endsWith(QStringLiteral("vq0")))
        return QString(CurrentDrive()) + QStringLiteral(":\\") + gProductFolder +
               QStringLiteral("\\hagdarot.kll");
    return folder + QStringLiteral("\\hagdarot.kll");
}

void OpenFileHagdarotKll() {
    if (!gHagdarotKllFile.isOpen())
        gHagdarotKllFile.open(HagdarotKllPath(), int(sizeof(RecHagdarotKll)));
    if (gHagdarotKllFile.length() == 0) {
        const RecHagdarotKll rec = NewHagdarotKll();
        // Record numbers start at 1, so the loop runs up to and including the last one.
        for (int n = 1; n <= kHagdarotKllRecords; ++n) gHagdarotKllFile.write(n, rec);
    }
    // Runs for an already open file too, so each call drops unsaved changes and takes the file's
    // current values.
    ReadRecordAsLoaded(gHagdarotKllFile, 1, gRecHagdarotKll, loadedHagdarotKll);
}

void ReadHagdarotKllRecord() {
    if (gHagdarotKllFile.isOpen()) ReadRecordAsLoaded(gHagdarotKllFile, 1, gRecHagdarotKll, loadedHagdarotKll);
}

void SaveHagdarotKllRecord() {
    if (!gHagdarotKllFile.isOpen()) return;
    // The record is not read again afterwards, unlike in SaveHagdarotRecord.
    SaveChangedFields(gHagdarotKllFile, 1, gRecHagdarotKll, loadedHagdarotKll, HagdarotKllFields());
}

// ---- KlaliHevrot.hvr ------------------------------------------------------

void OpenFileKlaliHevrot() {
    if (!gKlaliHevrotFile.isOpen()) {
        const QString path = gDrive + QStringLiteral(":\\kem_win\\KlaliHevrot.hvr");
        gDialogPath = path;
        gKlaliHevrotFile.open(path, kKlaliHevrotLength);
    }
    // Only an empty file is filled; one that already has data keeps its length, whatever that is.
    if (gKlaliHevrotFile.length() == 0) {
        char rec[kKlaliHevrotLength];
        std::memset(rec, ' ', sizeof rec);
        // A new record is the character "0" followed by 255 blanks.
        rec[0] = '0';
        // 10000 records of 256 bytes make a file of 2,560,000 bytes.
        for (int n = 1; n <= kKlaliHevrotRecords; ++n) gKlaliHevrotFile.write(n, rec);
    }
}

// ---- Report pages ---------------------------------------------------------

void ReportSpacingLine() {
    // Does nothing unless the year settings ask for the spacing line, so gRecHgdrWin must have
    // been read before.
    if (!OptionOn(gRecHgdrWin, HgdrFlag::ReportSpacingLine)) return;
    ReportPrintLink* link = GetReportPrintLink();
    if (!link) return;
    // The font size and print style set here are not put back; what is printed next has to set its
    // own.
    link->sFontSize(12);
    link->JumpToNextLine();
    link->SetPrintStyle(1);
}

// ---- Openers of files laid out elsewhere ----------------------------------

std::int32_t OpenFileLkh() {
    if (!gLkhFile.isOpen()) gLkhFile.open(gIndPath + QStringLiteral("lkh"), kLkhLength);
    // The count is taken at each call, also for a file already open, so records added since then
    // are included.
    gLkhCount = gLkhFile.count();
    return gLkhCount;
}

void OpenFileHkz() {
    if (!gHkzFile.isOpen()) gHkzFile.open(gIndPath + QStringLiteral("hkz"), kHkzLength);
    gHkzCount = gHkzFile.count();
}

void OpenFilePzl() {
    // While the file is open, gPzlPath keeps the path it was opened with, even if the business or
    // year has changed.
    if (gPzlFile.isOpen()) return;
    gPzlPath = TikFolder() + gTikNumber + gShnatMas + QStringLiteral(".pzl");
    gPzlFile.open(gPzlPath, kPzlLength);
}

void OpenFileTofes6111() {
    if (!gTofes6111File.isOpen())
        OpenReadTable(gTofes6111File, gRoot + QStringLiteral("tofes.6111"), kTofes6111Length);
    gTofes6111Count = gTofes6111File.count();
    // The code looked for depends on gRv6111Mode, so a change of that mode needs another call to
    // find the matching record.
    const std::int16_t wanted = gRv6111Mode ? 5510 : 670;
    RecordScanner scan(gTofes6111File, 1, gTofes6111Count);
    while (const char* rec = scan.next()) {
        std::int16_t code;
        // The code is the first two bytes of the record. They are copied out because the record is
        // a plain byte pointer that need not be aligned for a 16-bit number.
        std::memcpy(&code, rec, sizeof code);
        if (code == wanted) {
            // The first record with the code wins and ends the scan.
            gTofes6111ProfitRecord = scan.number();
            break;
        }
    }
}

std::int64_t OpenFileRhn() {
    // Closed and opened again at each call, so the file matches the current business and year.
    gRhnFile.close();
    gRhnFile.open(TikFolder() + gTikNumber + gShnatMas + QStringLiteral(".rhn"), int(sizeof(RecRhn)));
    const std::int64_t length = gRhnFile.length();
    // An existing file gives back its length, and gRecRhn is not filled; reading it is left to the
    // caller.
    if (length > 0) return length;
    gRhnFile.write(1, NewRhn());
    gRhnFile.read(1, gRecRhn);
    // 0 means the file was empty before this call. By now it holds record 1, which is also in
    // gRecRhn.
    return 0;
}

void OpenFileMadad() {
    if (!gMadadFile.isOpen()) gMadadFile.open(gRoot + QStringLiteral("madadwin.mdd"), kMadadLength);
    gMadadCount = gMadadFile.count();
}

void OpenFileFirma856() {
    if (!gFirma856File.isOpen())
        gFirma856File.open(gRoot + QStringLiteral("firma856.856"), int(sizeof(RecFirma856)));
    // Tells whether the file held data when this call began, so it is settled before the blank
    // record is written.
    gFirma856Filled = true;
    if (gFirma856File.length() == 0) {
        gFirma856Filled = false;
        RecFirma856 blank;
        // The record is left entirely blank; no field is set to zero bytes as in the other new
        // records.
        FillBlanks(blank);
        gFirma856File.write(1, blank);
    }
    gFirma856File.read(1, gRecFirma856);
}

} // namespace kem
