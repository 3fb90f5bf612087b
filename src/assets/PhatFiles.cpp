/*
 * Builds the paths of the asset files from the current business folder, tax year and mode, and
 * opens each on its own global RecordFile. In mode 1 the register and this year's depreciation
 * file go through OpenBookCopy, which seeds them from the tax files. OpenFileRnp has to run before
 * OpenFilePhtNextYear, which takes the number of blank records from the open register;
 * OpenPhatFiles does not open the register itself.
 */
#include "assets/PhatFiles.h"

#include <vector>

#include "assets/globals.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/windowregistry.h"
#include "shell/globals.h"

namespace kem {

namespace {

// Record lengths in bytes. Blank records are written straight from arrays of RecPht, RecRkp and
// RecNsh, so a change to one of those structs must keep its size equal to the length here.
constexpr int kRnpLength = 1024;
constexpr int kPhtLength = 512;
constexpr int kRkpLength = 512;
constexpr int kGroupCount = 99;
constexpr int kFile4096 = 4096;
constexpr int kNshRecords = 8;

QString Folder() { return gHelpRoot + gTikFolderNumber + QChar('\\'); }

// Notes the path about to be opened in gWorkPath; tax files that serve only as a source for a copy
// are not noted there.
QString Built(const QString& path) {
    gWorkPath = path;
    return path;
}

// Copies the records of `from` past the end of `to` to the same numbers of
// `to`, in one pass; records already in `to` stay as they are.
void TopUp(const QString& from, RecordFile& to, int length) {
    const std::int64_t fromLength = FileSize(from);
    if (fromLength <= to.length()) return;
    RecordFile source;
    source.open(from, length, RecordFile::Access::ReadOnly);
    // With 10 records in the target and 12 in the source, records 11 and 12 are copied; at 512
    // bytes each, reading starts at byte 5120.
    const std::int32_t first = to.count() + 1;
    const std::int32_t last = source.count();
    // The source can be longer in bytes and still hold no further whole record.
    if (last < first) return;
    std::vector<char> block(std::size_t(last - first + 1) * std::size_t(length));
    source.readAt(std::int64_t(first - 1) * length, block.data(), std::int64_t(block.size()));
    to.writeRecords(first, block.data(), last - first + 1);
}

// The book copy of a tax file: a whole copy when the book file is missing or
// empty and the tax file has data, then opened on `file` and topped up.
void OpenBookCopy(const QString& taxPath, const QString& bookPath, RecordFile& file, int length) {
    // The copy replaces the whole file, so it is made only while the book file has no data, and
    // before that file is opened.
    if (!FileHasData(bookPath) && FileHasData(taxPath)) CopyFileTo(taxPath, bookPath, true);
    file.open(bookPath, length);
    // After a fresh whole copy the lengths are equal and TopUp returns at once; the work is for
    // tax records added since.
    if (FileExists(taxPath)) TopUp(taxPath, file, length);
}

} // namespace

QString RnpPath(int kind) { return Folder() + gTikFolderNumber + (kind == 1 ? QStringLiteral(".rn1") : QStringLiteral(".rnp")); }

QString PhtPath(int mode, int year) {
    return Folder() + gTikFolderNumber + QString::number(year) +
           (mode == 1 ? QStringLiteral(".ph1") : QStringLiteral(".pht"));
}

QString GraPath(int mode) {
    return Folder() + gTikFolderNumber + gShnatMas + (mode == 1 ? QStringLiteral(".grt") : QStringLiteral(".gra"));
}

QString RkpPath() { return Folder() + gTikFolderNumber + QStringLiteral(".rkp"); }
QString Rc1Path() { return Folder() + gTikFolderNumber + QStringLiteral(".rc1"); }
QString NshPath() { return Folder() + gTikFolderNumber + gShnatMas + QStringLiteral(".nsh"); }

std::int32_t OpenFileRnp() {
    gRnpFile.close();
    if (gPhatMode == 1) {
        OpenBookCopy(RnpPath(0), Built(RnpPath(1)), gRnpFile, kRnpLength);
    } else {
        gRnpFile.open(Built(RnpPath(0)), kRnpLength);
    }
    // The count is taken after any topping up, so in mode 1 it includes records just brought over
    // from the tax register.
    gRnpCount = gRnpFile.count();
    return gRnpCount;
}

void OpenFileRnpByKind(int kind) {
    gRnpFileByKind.close();
    gRnpFileByKind.open(Built(RnpPath(kind == 1 ? 1 : 0)), kRnpLength);
}

void OpenFilePht() {
    gPhtFile.close();
    const int year = gShnatMasNum;
    // Last year's file is only tested for data, in the same mode as this year's, and is not opened
    // here.
    const QString last = PhtPath(gPhatMode, year - 1);
    if (gPhatMode == 1)
        OpenBookCopy(PhtPath(0, year), Built(PhtPath(1, year)), gPhtFile, kPhtLength);
    else
        gPhtFile.open(Built(PhtPath(0, year)), kPhtLength);
    gAccumLockOn = true;
    gAccumFromLastYear = FileHasData(last);
}

void OpenFilePhtNextYear() {
    gPhtNextFile.close();
    gPhtNextFile.open(Built(PhtPath(gPhatMode, gShnatMasNum + 1)), kPhtLength);
    if (gPhtNextFile.count() > 0) return;
    // Whole register records only: 10,240 bytes give 10 blank records. A register with no records
    // leaves next year's file empty.
    const std::int32_t n = std::int32_t(gRnpFile.length() / kRnpLength);
    if (n < 1) return;
    const RecPht blank = NewRecPht();
    std::vector<RecPht> records(std::size_t(n), blank);
    gPhtNextFile.writeRecords(1, records.data(), n);
}

void OpenFileRkp() {
    gRkpFile.close();
    gRkpFile.open(Built(RkpPath()), kRkpLength);
    if (gRkpFile.count() > 0) return;
    std::vector<RecRkp> records(kGroupCount, NewRecRkp());
    gRkpFile.writeRecords(1, records.data(), kGroupCount);
}

void OpenFileGra() {
    gGraFile.close();
    gGraFile.open(Built(GraPath(gPhatMode)), kFile4096);
}

void OpenFileRc1() {
    gRc1File.close();
    gRc1File.open(Built(Rc1Path()), kFile4096);
}

void OpenPhatFiles() {
    OpenFilePht();
    OpenFileRkp();
    OpenFileGra();
    OpenFileRc1();
}

void PadFileNsh() {
    // Works on gNshFile as it stands open, and adds only the tail: with 3 records present, 4 to 8
    // are written and the first three are untouched.
    const std::int32_t have = gNshFile.count();
    if (have >= kNshRecords) return;
    std::vector<RecNsh> records(std::size_t(kNshRecords - have), NewRecNsh());
    gNshFile.writeRecords(have + 1, records.data(), kNshRecords - have);
}

void OpenFileNsh() {
    gNshFile.close();
    gNshFile.open(Built(NshPath()), kFile4096);
    // Padding comes before the read, so that record 1 exists even in a file just created.
    PadFileNsh();
    gNshFile.read(1, gRecNsh);
}

void RegisterPhatFileServices() {
    MenuServices& s = GetMenuServices();
    s.OpenFileRnp = [] { return OpenFileRnp(); };
    s.OpenFileRkp = [] { OpenFileRkp(); };
    s.OpenPhatFiles = [] { OpenPhatFiles(); };
}

} // namespace kem
