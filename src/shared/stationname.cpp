/*
 * Translates between station numbers and station folders under gRoot, in both directions, and
 * builds the names shown to the user. Folder numbers run one behind station numbers, because
 * station 1 is the root itself. The functions work on the text of the path and do not check that a
 * folder exists.
 */
#include "shared/stationname.h"

#include "shared/globals.h"

namespace kem {

namespace {

QString WithoutTrailingBackslash(QString folder) {
    while (folder.endsWith(u'\\')) folder.chop(1);
    return folder;
}

} // namespace

QString StationCaption(int station) { return QStringLiteral("תחנה מספר ") + QString::number(station); }

int StationOfFolder(const QString& folder) {
    const QString root = WithoutTrailingBackslash(gRoot);
    const QString f = WithoutTrailingBackslash(folder.trimmed());
    if (root.isEmpty() || f.isEmpty()) return 0;
    if (f.compare(root, Qt::CaseInsensitive) == 0) return 1;
    const QString prefix = root + QStringLiteral("\\tt");
    // Exactly two characters may follow the prefix, so a subfolder of a station folder gives 0.
    if (f.size() != prefix.size() + 2 || !f.startsWith(prefix, Qt::CaseInsensitive)) return 0;
    const QStringView digits = QStringView(f).right(2);
    if (!digits[0].isDigit() || !digits[1].isDigit()) return 0;
    const int n = digits.toInt();
    // tt01 gives 2 and tt50 gives 51, while tt00 and tt51 give 0.
    return n >= 1 && n <= 50 ? n + 1 : 0;
}

QString FolderOfStation(int station) {
    if (station < 1 || station > 51 || gRoot.isEmpty()) return QString();
    QString root = gRoot;
    if (!root.endsWith(u'\\')) root += u'\\';
    if (station == 1) return root;
    return root + QStringLiteral("tt") + QString::number(station - 1).rightJustified(2, u'0') + u'\\';
}

QString StationHolderName(const QString& folder) {
    const QString shown = WithoutTrailingBackslash(folder.trimmed());
    const int station = StationOfFolder(shown);
    if (station == 0) return shown;
    return StationCaption(station) + QStringLiteral(" (") + shown + QStringLiteral(")");
}

} // namespace kem
