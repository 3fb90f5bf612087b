/*
 * Manages the year's reconciliation file of 128 records and the template it starts from. The
 * template is built from a text source, and a new year's file is seeded either from it or from
 * another file with the amounts zeroed. Seeding prepares all bytes in memory and writes them under
 * a lock only while the file is still empty. The grid shows each record as two rows, its first and
 * second half, so saving folds grid rows back into records. gMtnPath, gMtnFile and the settings
 * record are shared state that these steps leave set for their callers.
 */
#include "form6111/MotamFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "form6111/MotamSettings.h"
#include "form6111/Tofes6111Table.h"
#include "form6111/globals.h"
#include "masterdata/globals.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFileDamage.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCfgName = QStringLiteral("motam.cfg");
const QString kCfgTextName = QStringLiteral("motam.txt");
const QString kCarriedHeading = QStringLiteral("הפסד מועבר משנה קודמת");

std::int32_t ShekelsOf(double v) { return CLngRoundOr0(v); }

// Records 1..128 of gMtnFile, changed by `change`, written back in one call.
template <class Change> void RewriteMtnRecords(Change change) {
    // All records are read and changed before anything is written, so an error while reading
    // leaves the file as it was.
    std::vector<RecMtn> recs(kMtnRecords);
    for (int n = 1; n <= kMtnRecords; ++n) {
        gMtnFile.read(n, recs[std::size_t(n - 1)]);
        change(n, recs[std::size_t(n - 1)]);
    }
    gMtnFile.writeRecords(1, recs.data(), kMtnRecords);
}

void ZeroAmounts(RecMtn& r) {
    r.Amount = 0;
    for (std::int32_t& a : r.SecondAmount) a = 0;
}

// The third text is not touched; a caller that needs it emptied does so itself.
void SetSecondTexts(RecMtn& r, const QString& first, const QString& second) {
    r.SecondText[0].set(first);
    r.SecondText[1].set(second);
}

} // namespace

QString MtnDamagedText() {
    return QStringLiteral("חל שיבוש בקובץ התנועות של דוח התאמה") + kCrLf +
           QStringLiteral("יש צורך במחיקת תנועות לדוח התאמה באמצעות תוכניות שרות") + kCrLf +
           QStringLiteral("וקליטה מחדש של התנועות");
}

void ShowMtnDamagedMessage() {
    Beep();
    MsgBoxRequest r;
    r.text = MtnDamagedText();
    r.title = ProgramTitle();
    gMsgAnswer = ShowMsgBox(r);
}

bool OpenFileMtn() {
    gMtnFile.close();
    gMtnPath = MtnPath();
    gMtnFile.open(gMtnPath, int(sizeof(RecMtn)));
    // On a damaged file the result is false, but gMtnFile stays open and the template is not
    // opened.
    if (gMtnFile.length() > kMtnFullLength) {
        ShowMtnDamagedMessage();
        return false;
    }
    OpenMotamCfg();
    return true;
}

// ---- The template ------------------------------------------------------------

RecMtn BlankMtnRecord() {
    RecMtn r;
    // The records are written to disk byte for byte, so the whole structure is given defined
    // content before its fields are set.
    std::memset(&r, 0, sizeof r);
    r.Details.clear();
    r.DetailsMore.clear();
    for (FixedText<1>& p : r.PrintAlways) p.clear();
    r.PrintAlways[0].set(QStringLiteral("2"));
    r.PrintAlways[1].set(QStringLiteral("2"));
    std::memset(r.unused132, ' ', sizeof r.unused132);
    for (FixedText<70>& t : r.SecondText) t.clear();
    std::memset(r.unused395, ' ', sizeof r.unused395);
    std::memset(r.unused434, ' ', sizeof r.unused434);
    std::memset(r.unused473, ' ', sizeof r.unused473);
    return r;
}

std::vector<MotamTemplateEntry> ReadMotamTemplateText(const QString& hostPath) {
    std::vector<MotamTemplateEntry> out;
    for (const QString& line : ReadForm6111DataLines(hostPath)) {
        const QStringList parts = line.split(QChar('|'));
        if (parts.size() < 3) continue;
        bool ok = false;
        const int record = parts[0].trimmed().toInt(&ok);
        if (!ok || record < 1 || record > kMtnRecords) continue;
        MotamTemplateEntry e;
        e.record = record;
        e.field = parts[1].trimmed();
        // The value may itself contain the separator: "12|details|a|b" gives record 12, field
        // "details" and value "a|b".
        e.value = parts.mid(2).join(QChar('|')).trimmed();
        out.push_back(e);
    }
    return out;
}

std::vector<RecMtn> BuildMotamTemplate(const std::vector<MotamTemplateEntry>& entries) {
    std::vector<RecMtn> recs(kMtnRecords, BlankMtnRecord());
    for (const MotamTemplateEntry& e : entries) {
        // Needs record numbers from 1 to 128, which ReadMotamTemplateText has already ensured.
        // Several entries may set one record, and for the same field the last one wins.
        RecMtn& r = recs[std::size_t(e.record - 1)];
        bool ok = false;
        const int number = e.value.toInt(&ok);
        // A number that does not fit the 16-bit fields, or is no number, is passed over, and the
        // field keeps its blank value.
        const bool small = ok && number >= 0 && number <= 32767;
        const QString f = e.field.toLower();
        if (f == QLatin1String("details")) r.Details.set(e.value);
        else if (f == QLatin1String("detailsmore")) r.DetailsMore.set(e.value);
        else if (f == QLatin1String("amountside") && small && number <= 3) r.AmountSide = std::int16_t(number);
        else if (f == QLatin1String("code6111") && small) r.Code6111 = std::int16_t(number);
        else if (f == QLatin1String("code6111second") && small) r.Code6111Second = std::int16_t(number);
        else if (f == QLatin1String("printalways1")) r.PrintAlways[0].set(e.value == QLatin1String("1") ? e.value : QStringLiteral("2"));
        else if (f == QLatin1String("printalways2")) r.PrintAlways[1].set(e.value == QLatin1String("1") ? e.value : QStringLiteral("2"));
        else if (f == QLatin1String("secondtext1")) r.SecondText[0].set(e.value);
        else if (f == QLatin1String("secondtext2")) r.SecondText[1].set(e.value);
        else if (f == QLatin1String("secondtext3")) r.SecondText[2].set(e.value);
    }
    return recs;
}

void InstallMotamCfg() {
    // The table is not replaced while this program has it open.
    if (gMotamCfgFile.isOpen()) return;
    const QString table = gRoot + kCfgName;
    const QString source = Form6111TableSource(table, kCfgTextName);
    if (source.isEmpty()) return;
    const std::vector<RecMtn> recs = BuildMotamTemplate(ReadMotamTemplateText(source));
    WriteFileAtomically(table, QByteArray(reinterpret_cast<const char*>(recs.data()),
                                          qsizetype(recs.size() * sizeof(RecMtn))));
}

void OpenMotamCfg() {
    if (gMotamCfgFile.isOpen()) return;
    InstallMotamCfg();
    // The open may fail without an error here, so callers test gMotamCfgFile.isOpen() before
    // relying on the template.
    gMotamCfgFile.tryOpen(gRoot + kCfgName, int(sizeof(RecMtn)), RecordFile::Access::ReadOnly);
}

// ---- Seeding ------------------------------------------------------------------

namespace {

// The bytes of `records` records (at least 128) of a new year's file, the
// first ones from `from` (its whole length, the rest zero).
QByteArray MtnBytes(const RecordFile& from, std::int64_t length) {
    constexpr std::int64_t kLength = std::int64_t(sizeof(RecMtn));
    // Rounds a partial last record up to a whole one: 128 records and one more byte give 129. A
    // shorter source still gives 128, with zeros after its end.
    const std::int64_t records = std::max<std::int64_t>(kMtnRecords, (length + kLength - 1) / kLength);
    QByteArray bytes(qsizetype(records * qsizetype(sizeof(RecMtn))), '\0');
    // A short read stops the seeding, so a new year never starts from half a source.
    if (length > 0 && from.readAt(0, bytes.data(), length) != length)
        throw FileError(kErrBadRecordLength, from.path());
    return bytes;
}

// Records 1..128 of a new year's file in `bytes`, changed by `change`.
template <class Change> void ChangeMtnBytes(QByteArray& bytes, Change change) {
    for (int n = 1; n <= kMtnRecords; ++n) {
        char* at = bytes.data() + qsizetype(n - 1) * qsizetype(sizeof(RecMtn));
        RecMtn r = RecordAt<RecMtn>(at);
        change(n, r);
        std::memcpy(at, &r, sizeof r);
    }
}

// Writes the new year's records into the year's file as it stands, under
// the file's lock, only while it is still empty, and flushes them. Another
// station that seeded the file meanwhile (its question was answered first)
// keeps its lines, and what its user typed since: nothing is written then.
// gMtnFile is open on the file after.
MtnSeeding SeedMtn(const QByteArray& bytes) {
    OpenFileMtn();
    {
        RecordFileLock lock(gMtnFile);
        // The length is tested after the lock is taken; tested before it, two stations could both
        // find the file empty and the second would overwrite the first.
        if (gMtnFile.length() != 0) return MtnSeeding::TakenAsItStands;
        try {
            gMtnFile.writeRecords(1, bytes.constData(), std::int32_t(bytes.size() / qsizetype(sizeof(RecMtn))));
            gMtnFile.sync();
        } catch (const FileError&) {
            // Not on the disk as a whole: the file is left empty, as not seeded.
            try {
                // A failure to empty the file is swallowed, so that the throw below passes on the
                // original write error.
                gMtnFile.truncate(0);
            } catch (const FileError&) {
            }
            throw;
        }
    }
    // A source longer than a whole file makes a damaged one, told as
    // opening it tells.
    if (gMtnFile.length() > kMtnFullLength) ShowMtnDamagedMessage();
    return MtnSeeding::Seeded;
}

} // namespace

MtnSeeding CreateMtnFromCfg() {
    gMtnPath = MtnPath();
    OpenMotamCfg();
    QByteArray bytes;
    if (gMotamCfgFile.isOpen() && gMotamCfgFile.length() > 0) {
        bytes = MtnBytes(gMotamCfgFile, gMotamCfgFile.length());
    } else {
        // No template: 128 blank lines, so that the year's file is whole.
        const std::vector<RecMtn> blank(kMtnRecords, BlankMtnRecord());
        bytes = QByteArray(reinterpret_cast<const char*>(blank.data()), qsizetype(blank.size() * sizeof(RecMtn)));
    }
    // From record 13 on, the third text belongs to a note row and may hold what was typed in its
    // amount columns, so it is cleared along with the amounts.
    ChangeMtnBytes(bytes, [](int n, RecMtn& r) {
        ZeroAmounts(r);
        if (n >= 13 && n <= kMtnSecondRecords) r.SecondText[2].clear();
    });
    // Leaves before the settings are touched: when another station seeded the file, the carried
    // loss saved with it must not be reset to 0.
    if (SeedMtn(bytes) == MtnSeeding::TakenAsItStands) return MtnSeeding::TakenAsItStands;
    SetMotamCarried(gRecHgdrWin, kCarriedHeading, 0);
    SaveHagdarotRecord();
    return MtnSeeding::Seeded;
}

QString PrevYearMtnPath() {
    // The file name is the folder number and the last two digits of the previous year, so 2023
    // adds "23".
    return gRoot + gTikFolderNumber + QStringLiteral("\\") + gTikFolderNumber + gShnatMasPrev.right(2) +
           QStringLiteral(".mtn");
}

bool PrevYearMtnOffered() {
    const QString p = PrevYearMtnPath();
    return FileExists(p) && FileSize(p) > kMtnPrevYearMinLength;
}

void ZeroMtnAmounts() {
    RewriteMtnRecords([](int, RecMtn& r) { ZeroAmounts(r); });
}

// Texts and codes of the source are kept and only the amounts go. Unlike CreateMtnFromCfg, the
// carried-loss settings are left as they are.
MtnSeeding CopyMtnWithoutAmounts(const QString& source) {
    gMtnPath = MtnPath();
    QByteArray bytes;
    {
        RecordFile from;
        from.open(source, int(sizeof(RecMtn)), RecordFile::Access::ReadOnly);
        bytes = MtnBytes(from, from.length());
    }
    ChangeMtnBytes(bytes, [](int, RecMtn& r) { ZeroAmounts(r); });
    return SeedMtn(bytes);
}

MtnChoice CheckChosenMtn(const QString& path) {
    if (path.right(3) != QLatin1String("mtn")) return MtnChoice::NotMtn;
    // The year's own file is recognised by its name in any letter case, or by resolving to the
    // same host path under another name.
    if (path.toLower() == MtnPath().toLower() || HostPath(path) == HostPath(MtnPath())) return MtnChoice::SameFile;
    return MtnChoice::Accepted;
}

void ChooseMtnFile() {
    FileDialogRequest req;
    req.title = QStringLiteral("סמן את הקובץ ואח'כ לחץ על 'פתח'");
    const QString pattern = QStringLiteral("??????.mtn");
    req.filter = pattern + QChar('|') + pattern;
    req.filterIndex = 2;
    req.initDir = gRoot + gTikFolderNumber;
    req.mustExist = true;
    QString chosen;
    // When the dialog is cancelled, gDialogPath keeps its earlier value.
    if (ShowOpenDialog(req, chosen)) gDialogPath = chosen;
}

// ---- Writing the grid back ----------------------------------------------------------

QString MotamRightTrimmed(const QString& s) {
    // Cuts spaces at the end only; leading ones stay, so a typed indent survives.
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QChar(' ')) --e;
    return s.left(e);
}

double MotamCellValue(const QString& text) {
    QString t = text.trimmed();
    // Thousands separators are removed before conversion, so "1,250" gives 1250.
    t.remove(QChar(','));
    return t.isEmpty() ? 0.0 : Val(t);
}

namespace {

std::int32_t SignedAmount(const MotamRow& row) {
    // Two grid columns share one stored amount, with the sign telling them apart: 300 in column 3
    // is stored as -300. A positive value in column 2 wins, and column 3 is then ignored.
    const double add = MotamCellValue(row.text[2]);
    return add > 0 ? ShekelsOf(add) : ShekelsOf(-MotamCellValue(row.text[3]));
}

std::int16_t CodeOf(const QString& text) {
    const double v = MotamCellValue(text);
    // A code has to be a whole number that fits 16 bits; 5010.5, -1 or 40000 all become 0, meaning
    // no code.
    return v >= 0 && v <= 32767 && v == std::floor(v) ? std::int16_t(v) : std::int16_t(0);
}

QChar CheckDigit(int check) { return QChar('0' + (check == 1 ? 1 : check == 2 ? 2 : 0)); }

// Grid rows 1 to 128 fill the first half of a record. Rows 129 to 139 fill the second half with
// text and amount, 140 holds text only, and the rows after it are notes. Fields that a row does
// not own are left as read.
void WriteRow(int gridRow, const MotamRow& row, RecMtn& r) {
    if (gridRow <= kMtnRecords) {
        r.Details.set(row.text[0]);
        r.DetailsMore.set(row.text[1]);
        r.Amount = SignedAmount(row);
        r.PrintAlways[0].setAt(0, CheckDigit(row.check));
        r.Code6111 = CodeOf(row.text[5]);
        return;
    }
    const QString text0 = MotamRightTrimmed(row.text[0]);
    if (gridRow <= 139) {
        // A text longer than 70 characters continues in the second field: 100 characters are split
        // into 70 and 30.
        if (text0.size() > 70) SetSecondTexts(r, text0.left(70), MotamRightTrimmed(text0.mid(70)));
        else SetSecondTexts(r, text0, QString());
        r.SecondAmount[0] = SignedAmount(row);
        r.PrintAlways[1].setAt(0, CheckDigit(row.check));
        // Row 129 has an amount but no second code of its own, so the record's stored value is
        // left alone.
        if (gridRow >= 130) r.Code6111Second = CodeOf(row.text[5]);
        return;
    }
    if (gridRow == 140) {
        SetSecondTexts(r, text0, QString());
        return;
    }
    // A note: a first text longer than 70 characters goes on into the second,
    // ahead of column 1, so that nothing typed is lost.
    const QString text1 = MotamRightTrimmed(row.text[1]);
    if (text0.size() > 70) SetSecondTexts(r, text0.left(70), text0.mid(70) + text1);
    else SetSecondTexts(r, text0, text1);
    const double add = MotamCellValue(row.text[2]);
    const double less = MotamCellValue(row.text[3]);
    if (add > 0) {
        r.SecondAmount[0] = ShekelsOf(add);
        r.SecondText[2].clear();
    } else if (less > 0) {
        r.SecondAmount[0] = ShekelsOf(-less);
        r.SecondText[2].clear();
    } else {
        r.SecondAmount[0] = 0;
        const QString a = row.text[2].trimmed(), b = row.text[3].trimmed();
        // With no positive amount in either column, whatever was typed there is kept as text,
        // column 2 before column 3. A real amount clears this text, so a note holds one or the
        // other.
        r.SecondText[2].set(!a.isEmpty() ? a : b);
    }
}

} // namespace

void SaveMotamGrid(const std::vector<MotamRow>& rows, const QString& carriedHeading, const QString& carriedAmount) {
    if (!gMtnFile.isOpen()) OpenFileMtn();
    const int last = int(rows.size());
    if (last >= 1) {
        std::vector<RecMtn> recs(kMtnRecords);
        // The records are read first because the grid does not hold all their fields; starting
        // from blank records would lose the rest.
        for (int n = 1; n <= kMtnRecords; ++n) gMtnFile.read(n, recs[std::size_t(n - 1)]);
        for (int g = 1; g <= last && g <= kMotamGridRows; ++g) {
            // Row 129 returns to record 1 and row 141 to record 13, so one record can be changed
            // twice in this loop, once for each half.
            const int rec = g <= kMtnRecords ? g : g - kMtnRecords;
            WriteRow(g, rows[std::size_t(g - 1)], recs[std::size_t(rec - 1)]);
        }
        gMtnFile.writeRecords(1, recs.data(), kMtnRecords);
    }
    gMtnFile.close();
    gMtnFile.open(gMtnPath, int(sizeof(RecMtn)));
    // The carried loss is not a line of the file; its heading and amount go to the year settings
    // record, which is saved separately.
    SetMotamCarried(gRecHgdrWin, carriedHeading.trimmed(), ShekelsOf(MotamCellValue(carriedAmount)));
    SaveHagdarotRecord();
    // Reached only when both saves went through; an error thrown earlier leaves the grid marked as
    // changed.
    gDirty = false;
}

// Puts the template's codes back into the year's file and leaves texts and amounts alone. The
// result holds the first code of each record, with record n at [n - 1], and is empty when there is
// no template; second codes are restored in the file only.
std::vector<std::int16_t> RestoreMotamCodes() {
    OpenMotamCfg();
    if (!gMotamCfgFile.isOpen()) {
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("לא נמצא קובץ ברירת המחדל של דוח ההתאמה ") + kCfgName + kCrLf +
                 QStringLiteral("הקודים של טופס 6111 לא שוחזרו");
        r.title = ProgramTitle();
        gMsgAnswer = ShowMsgBox(r);
        return {};
    }
    if (!gMtnFile.isOpen()) OpenFileMtn();
    std::vector<std::int16_t> codes(kMtnRecords, 0);
    RewriteMtnRecords([&codes](int n, RecMtn& r) {
        gMotamCfgFile.read(n, gRecMotamCfg);
        r.Code6111 = gRecMotamCfg.Code6111;
        r.Code6111Second = gRecMotamCfg.Code6111Second;
        codes[std::size_t(n - 1)] = gRecMotamCfg.Code6111;
    });
    gMtnFile.read(kMtnRecords, gRecMtn);
    return codes;
}

} // namespace kem
