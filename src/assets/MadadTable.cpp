/*
 * Reads index figures from text files, one month a line, and merges them into gMadadFile, which
 * keeps one record a year. Opening the table runs the merge twice, the shipped file before the
 * user's; a merge fills only months that are not above 0, so where both files give a month the
 * shipped figure stays. The year functions open a closed table themselves and refuse years before
 * the first record. Each path that writes also refreshes gMadadCount.
 */
#include "assets/MadadTable.h"

#include <map>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/settingsfiles.h"
#include "shared/sourcedata.h"

namespace kem {

namespace {

// Record numbers start at 1, so a year's record is year - kFirstYear + 1: 1993 is record 44.
constexpr int kFirstYear = 1950; // record 1

bool ToNumber(const QString& text, double& out) {
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

} // namespace

QList<MadadEntry> ReadMadadText(const QString& hostPath) {
    QList<MadadEntry> out;
    QFile f;
    if (hostPath.isEmpty() || !OpenRegularFileForReading(f, hostPath, QIODevice::Text)) return out;
    QTextStream in(&f);
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QChar('#'))) continue;
        const QStringList parts = line.split(blanks, Qt::SkipEmptyParts);
        if (parts.size() < 3) continue;
        double y = 0, m = 0, v = 0;
        if (!ToNumber(parts[0], y) || !ToNumber(parts[1], m) || !ToNumber(parts[2], v)) continue;
        MadadEntry e{int(y), int(m), v};
        // The casts cut off fractions, so comparing back with the doubles rejects a year such as
        // 1993.5. Written as !(v > 0), the test turns away NaN as well as 0 and negatives.
        if (e.year < kFirstYear || e.year != y || e.month < 1 || e.month > 12 || e.month != m || !(v > 0)) continue;
        out.append(e);
    }
    return out;
}

int MergeMadadEntries(const QList<MadadEntry>& entries) {
    if (!gMadadFile.isOpen() || entries.isEmpty()) return 0;
    std::map<int, RecMadad> years;
    int written = 0;
    for (const MadadEntry& e : entries) {
        auto it = years.find(e.year);
        if (it == years.end()) {
            RecMadad rec{};
            gMadadFile.read(e.year - kFirstYear + 1, rec);
            it = years.emplace(e.year, rec).first;
        }
        // The packed record's field itself, never a reference to it.
        RecMadad& rec = it->second;
        // Tested on the record in the map, which already holds this call's earlier entries: of two
        // lines for one month, the first wins.
        if (rec.month[e.month - 1] > 0) continue;
        rec.month[e.month - 1] = e.value;
        ++written;
    }
    if (written == 0) return 0;
    // The map is ordered, so years are written in ascending order.
    for (const auto& [year, rec] : years) gMadadFile.write(year - kFirstYear + 1, rec);
    gMadadCount = gMadadFile.count();
    return written;
}

QString ShippedMadadFile() { return ShippedDataFile(QStringLiteral("madad"), QStringLiteral("madad.txt")); }

QString UserMadadFile() { return gRoot + QStringLiteral("madad.txt"); }

void OpenMadadTable() {
    OpenFileMadad();
    MergeMadadEntries(ReadMadadText(ShippedMadadFile()));
    MergeMadadEntries(ReadMadadText(HostPath(UserMadadFile())));
}

void InstallMadadTable() {
    // Must be read before OpenMadadTable, which opens the file.
    const bool wasOpen = gMadadFile.isOpen();
    OpenMadadTable();
    if (!wasOpen) gMadadFile.close();
}

bool ReadMadadYear(int year, RecMadad& rec) {
    rec = RecMadad{};
    if (year < kFirstYear) return false;
    if (!gMadadFile.isOpen()) OpenMadadTable();
    gMadadFile.read(year - kFirstYear + 1, rec);
    return true;
}

void WriteMadadYear(int year, const RecMadad& rec) {
    if (year < kFirstYear) return;
    if (!gMadadFile.isOpen()) OpenMadadTable();
    gMadadFile.write(year - kFirstYear + 1, rec);
    gMadadCount = gMadadFile.count();
}

} // namespace kem
