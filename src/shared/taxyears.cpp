/*
 * Finds a business file's tax years from the year files on disk. The listing gathers two-digit
 * suffixes from file names, then applies the same existence test as the single-year query, so the
 * two agree.
 */
#include "shared/taxyears.h"

#include <algorithm>
#include <set>

#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

QString YearStem(const QString& tik, const QString& yy) { return gRoot + tik + u'\\' + tik + yy; }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString TwoDigits(int year) { return PadZeros(qint64(((year % 100) + 100) % 100), 2); }

bool StemExists(const QString& tik, const QString& yy) {
    const QString stem = YearStem(tik, yy);
    return FileExists(stem + QStringLiteral(".klt")) || FileHasData(stem + QStringLiteral(".ind"));
}

} // namespace

bool TikYearExists(const QString& tik, int year) { return StemExists(tik, TwoDigits(year)); }

QStringList TikYears(const QString& tik) {
    const QString folder = gRoot + tik + u'\\';
    std::set<QString> suffixes;
    for (const QString& pattern : {QStringLiteral("??.klt"), QStringLiteral("??.ind")})
        for (const QString& f : ListFiles(folder, tik + pattern)) {
            const QString yy = f.mid(tik.size(), 2);
            if (yy.size() == 2 && IsDigit(yy[0]) && IsDigit(yy[1]) && StemExists(tik, yy)) suffixes.insert(yy);
        }
    QStringList years;
    // Suffixes sort as text, so 99 comes before 05 whatever their centuries.
    for (auto it = suffixes.rbegin(); it != suffixes.rend(); ++it) {
        int yy = it->toInt();
        years.append(QString::number(YearFromTwoDigits(yy)));
    }
    return years;
}

} // namespace kem
