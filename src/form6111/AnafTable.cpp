/*
 * Converts a text list of branches into a table of fixed-size records and finds branch names
 * through an index held in memory. LoadAnafKalkali has the table built when needed, opens it and
 * fills gAnafIndex, on which AnafName depends.
 */
#include "form6111/AnafTable.h"

#include <cstring>

#include "form6111/Tofes6111Table.h"
#include "form6111/globals.h"
#include "form6111/records.h"
#include "platform/FileRewrite.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

const QString kTableName = QStringLiteral("anafKalkali11.hsb");
const QString kTextName = QStringLiteral("anafKalkali11.txt");

} // namespace

std::vector<AnafEntry> ReadAnafText(const QString& hostPath) {
    std::vector<AnafEntry> out;
    for (const QString& line : ReadForm6111DataLines(hostPath)) {
        const QStringList parts = line.split(QChar('|'));
        bool ok = false;
        const int code = parts[0].trimmed().toInt(&ok);
        // Lines whose first part is no number from 1 to 9900 are skipped, as are lines without a
        // name part. The upper limit matches the size of gAnafIndex.
        if (!ok || code < 1 || code > 9900 || parts.size() < 2) continue;
        AnafEntry e;
        e.code = std::int16_t(code);
        e.name = parts[1].trimmed();
        if (parts.size() > 2) e.description1 = parts[2].trimmed();
        if (parts.size() > 3) e.description2 = parts[3].trimmed();
        out.push_back(e);
    }
    return out;
}

void InstallAnafKalkali() {
    if (gAnafFile.isOpen()) return;
    const QString table = gRoot + kTableName;
    const QString source = Form6111TableSource(table, kTextName);
    // No source means nothing to build, and a table already on disk stays as it is.
    if (source.isEmpty()) return;
    const std::vector<AnafEntry> entries = ReadAnafText(source);
    // A list without a branch leaves no table behind: the window then says
    // that the list is to be supplied.
    if (entries.empty()) return;
    QByteArray bytes;
    for (const AnafEntry& e : entries) {
        RecAnaf r;
        // Zeroed first so that no stray memory reaches the file, as the record is appended byte
        // for byte.
        std::memset(&r, 0, sizeof r);
        r.code = e.code;
        r.description1.set(e.description1);
        r.description2.set(e.description2);
        r.name.set(e.name);
        std::memset(r.number212, ' ', sizeof r.number212);
        r.rest.clear();
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    WriteFileAtomically(table, bytes);
}

void LoadAnafKalkali() {
    if (gAnafFile.isOpen()) return;
    InstallAnafKalkali();
    gAnafFile.open(gRoot + kTableName, int(sizeof(RecAnaf)));
    // 9901 entries let a code index directly. Record numbers start at 1, so 0 can mean that the
    // code has no record.
    gAnafIndex.assign(9901, 0);
    RecordScanner scan(gAnafFile, 1, gAnafFile.count());
    while (const RecAnaf* r = scan.nextAs<RecAnaf>())
        if (r->code >= 1 && r->code <= 9900) gAnafIndex[std::size_t(r->code)] = std::int16_t(scan.number());
}

bool AnafName(int code, QString& name) {
    // The size test covers a call before the index is built.
    if (code < 1 || code > 9900 || std::size_t(code) >= gAnafIndex.size() || gAnafIndex[std::size_t(code)] == 0)
        return false;
    gAnafFile.read(gAnafIndex[std::size_t(code)], gRecAnaf);
    name = gRecAnaf.name.trimmed();
    return true;
}

bool AnafTableEmpty() { return !gAnafFile.isOpen() || gAnafFile.count() == 0; }

QString AnafGridPath() { return gRoot + QStringLiteral("help\\GridAnafKalkali11.tlq"); }

QString AnafGridText(std::int16_t code, const QString& name) {
    // Code 45 gives "0045", a blank and the name.
    return PadZeros(qint64(code), 4) + QStringLiteral(" ") + name;
}

} // namespace kem
