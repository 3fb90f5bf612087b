#include "shell/mdlMavar.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFileInfo>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/hkm.h"
#include "shared/logo.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shell/TaxYear.h"
#include "shell/records.h"

namespace kem {
namespace {

const QString kNoName = QStringLiteral("שם תיק");

RecHevrot BlankHevrot() {
    RecHevrot r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.name.clear();
    r.rebuildMark = 35795;
    r.blank90.clear();
    r.blank95.clear();
    r.blank218.clear();
    return r;
}

QString NameFromHkm(const QString& folderName) {
    const QString path = gRoot + folderName + QStringLiteral("\\") + folderName + QStringLiteral(".hkm");
    if (!FileExists(path)) return kNoName;
    RecordFile hkm;
    if (hkm.tryOpen(path, int(sizeof(RecHkm)), RecordFile::Access::ReadOnly) != 0) return kNoName;
    RecHkm rec;
    hkm.read(1, rec);
    const QString name = rec.ShamHevra.str().left(70);
    return name.trimmed().isEmpty() ? kNoName : name;
}

// A year the two digits of a stem carry back to itself.
bool StemCarriesYear(int year) {
    int yy = year % 100;
    return YearFromTwoDigits(yy) == year;
}

} // namespace

QList<HevrotRow> ReadHevrotList() {
    OpenFileHevrot();
    QList<HevrotRow> rows;
    const std::int32_t count = gHevrotFile.count();
    for (std::int32_t n = 1; n <= count; ++n) {
        RecHevrot r;
        gHevrotFile.read(n, r);
        if (r.tikNumber < 1 || r.tikNumber > 9999) continue;
        HevrotRow row;
        row.number = r.tikNumber;
        row.name = r.name.str();
        row.groupText = r.group <= 0 ? QStringLiteral("כללי") : QString::number(r.group);
        rows.append(row);
    }
    return rows;
}

bool HevrotHasData() {
    OpenFileHevrot();
    return gHevrotFile.length() > 0;
}

bool IsBusinessFolderName(const QString& name) {
    if (name.size() != 4) return false;
    for (QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int RebuildHevrotFile(const std::function<void(int, int)>& progress) {
    OpenFileHevrot();
    const QStringList folders = ListFolders(gRoot);
    const int scale = std::max(int(folders.size()) - 1, 2);
    RecHevrot rec = BlankHevrot();
    std::int32_t written = 0;
    int counted = 0;
    for (const QString& name : folders) {
        if (!IsBusinessFolderName(name)) continue;
        ++counted;
        if (progress) progress(counted, scale);
        ++written;
        rec.tikNumber = std::int16_t(name.toInt());
        rec.name.set(NameFromHkm(name));
        gHevrotFile.write(written, rec);
    }
    const std::int32_t count = gHevrotFile.count();
    for (std::int32_t n = written + 1; n <= count; ++n) {
        RecHevrot old;
        gHevrotFile.read(n, old);
        old.tikNumber = 0;
        gHevrotFile.write(n, old);
    }
    return counted;
}

bool NewFileYearOnLeave(QString& text, int computerYear) {
    switch (text.size()) {
    case 0:
        return true;
    case 1:
        text = QStringLiteral("200") + text;
        return true;
    case 2: {
        const int v = text.toInt();
        // The years the stem reads back as 19yy.
        if (v >= 70 && v <= 99) text = QStringLiteral("19") + text;
        return true;
    }
    case 3:
        return false;
    default: {
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok && v != 0 && v <= computerYear + 1 && StemCarriesYear(v);
    }
    }
}

bool NewFileYearComplete(const QString& text, int computerYear) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    if (text.size() == 2) return true;
    if (text.size() != 4) return false;
    QString t = text;
    return NewFileYearOnLeave(t, computerYear);
}

bool NewFileNumberOnLeave(QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 1 || v > 9999) return false;
    text = text.rightJustified(4, QLatin1Char('0'));
    return true;
}

TikEntry fxMavarHevra_Shana(const std::function<void()>& taken) {
    // The workstation's lock (numfl) stays held: nobody enters its folder meanwhile.
    CloseTikFilesKeepingLock();
    if (SaveNumfl() != 0) return TikEntry::Ended;
    // The one road into a year; the chooser's own steps come once the file
    // and year are taken, before the rest of the entry.
    const TikEntry entry = OpenTikFiles(taken);
    if (entry != TikEntry::Entered) return entry;
    // The letterhead of the file entered, as at the start of the program.
    OpenFileLogoTik();
    SetMainCaption();
    PrepareYearSettingFiles();
    RunEntryChecks();
    return TikEntry::Entered;
}

} // namespace kem
