#pragma once
// The reconciliation lines <tik><yy>.mtn of a business file and tax year and
// their default template motam.cfg in the data root: opening, seeding a new
// year from the template or from another file without its amounts, writing
// the entry grid back and restoring the template's form-6111 codes. Every
// reader of the lines (the entry window, the printed report, the form-6111
// coding) opens them here.
//
// The template is built in the data root from its text source, like the
// form-6111 code table: data/form6111/motam.txt as shipped, or motam.txt in
// the data root when the user wrote one (newer than the table). The text
// layout is described at the head of the shipped file.
#include <cstdint>
#include <vector>

#include <QString>

#include "form6111/records.h"

namespace kem {

inline constexpr int kMtnRecords = 128;
inline constexpr std::int64_t kMtnFullLength = 65536;     // 128 records of 512 bytes
inline constexpr std::int64_t kMtnPrevYearMinLength = 64000;
inline constexpr int kMtnSecondRecords = 63;              // records with a second-section line
inline constexpr int kMotamGridRows = 191;                // rows of the entry grid below its heading

// The three lines of the damaged-file message, joined by CR LF.
QString MtnDamagedText();
// Beep and the damaged-file message (OK button).
void ShowMtnDamagedMessage();

// Closes and reopens gMtnFile on gMtnPath of the current file and year
// (created empty when absent). A file longer than 65,536 bytes shows the
// damaged-file message and the template is not opened; otherwise
// OpenMotamCfg. True when the file is not damaged.
bool OpenFileMtn();
// Opens the template on gMotamCfgFile once (read only), building it first
// from its text source when the data root has none.
void OpenMotamCfg();
// Builds <gRoot>motam.cfg from motam.txt of the data root when that is newer
// than the table, else from the shipped text when the table is missing or
// empty. Nothing while the template is open.
void InstallMotamCfg();

// One entry of the template's text source: field of a record.
struct MotamTemplateEntry {
    int record = 0;      // 1..128
    QString field;       // Details, DetailsMore, AmountSide, Code6111, Code6111Second,
                         // PrintAlways1, PrintAlways2, SecondText1..3
    QString value;
};
std::vector<MotamTemplateEntry> ReadMotamTemplateText(const QString& hostPath);
// The 128 records of a template from its entries (blank records elsewhere).
std::vector<RecMtn> BuildMotamTemplate(const std::vector<MotamTemplateEntry>& entries);
RecMtn BlankMtnRecord();

// How a seeding of the year's empty file ended: the new records written and
// flushed, or the file found holding lines under its lock (another station
// seeded it meanwhile) and left as it stands, nothing written.
enum class MtnSeeding { Seeded, TakenAsItStands };

// Seeds the current file from the template: every amount 0, the notes'
// short texts blank, the carried losses of the year settings reset and
// saved. Without a template the file gets 128 blank records. The records are
// written into the file under its name, under its lock, only while it is
// still empty; the year settings are left alone when it was not. gMtnFile is
// open on the file after.
MtnSeeding CreateMtnFromCfg();
// The previous tax year's file of the same business file, and whether it is
// offered for copying (it exists and is larger than 64,000 bytes).
QString PrevYearMtnPath();
bool PrevYearMtnOffered();
// Seeds the current file as above with the records of `source` with every
// amount zeroed (texts, codes, marks and sides kept). gMtnFile is open on the
// file after.
MtnSeeding CopyMtnWithoutAmounts(const QString& source);
// Sets Amount and SecondAmount[1..4] of records 1..128 of gMtnFile to 0.
void ZeroMtnAmounts();

// The check of a file chosen in the file dialog.
enum class MtnChoice { Accepted, NotMtn, SameFile };
MtnChoice CheckChosenMtn(const QString& path);
// The file dialog of ChooseMtnFile; the chosen path goes to gDialogPath (left
// unchanged when cancelled).
void ChooseMtnFile();

// A grid row as the entry grid holds it: the texts of columns 0 to 5 (4 is
// the check box) and the check state of column 4.
struct MotamRow {
    QString text[6];
    int check = 2;       // 1 checked, 2 unchecked, 0 no check box
};
// The numeric value of a cell's text (blank or no number: 0).
double MotamCellValue(const QString& text);
// The text without its trailing blanks.
QString MotamRightTrimmed(const QString& s);

// Writes grid rows 1..n (rows[0] is grid row 1) into the file, reading each
// record first, then closes and reopens the file; stores the carried-loss
// heading and amount in the year settings and saves them; clears gDirty.
void SaveMotamGrid(const std::vector<MotamRow>& rows, const QString& carriedHeading, const QString& carriedAmount);

// Copies Code6111 and Code6111Second of every template record into the
// file's record at once; the template's first-section codes, records 1..128.
// Empty when there is no template (a message was shown).
std::vector<std::int16_t> RestoreMotamCodes();

} // namespace kem
