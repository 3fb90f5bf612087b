/*
 * Turns a font name from the program or its settings into a family to draw with. MapFontName looks
 * the lower-cased name up in a fixed table, checks the result against the installed families, and
 * falls back to a Liberation face or to an installed family of the same name. The installed list
 * is read once and shared by the lookups, but only after the QGuiApplication exists; until then
 * table answers are given unchecked.
 */
#include "platform/FontMap.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace kem {
namespace {

const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kMono = QStringLiteral("Liberation Mono");

struct NameEntry {
    const char* name;     // lower case
    const char* family;   // preferred installed family
};

// Names the program and its settings use. The Hebrew faces go to their Culmus
// counterparts; the standard Windows faces to Liberation.
const NameEntry kNames[] = {
    {"david", "David CLM"},
    {"david transparent", "David CLM"},
    {"miriam", "Miriam CLM"},
    {"miriam transparent", "Miriam CLM"},
    {"miriam fixed", "Miriam Mono CLM"},
    {"frank ruehl", "Frank Ruehl CLM"},
    {"frankruehl", "Frank Ruehl CLM"},
    {"narkisim", "Nachlieli CLM"},
    {"aharoni", "Aharoni CLM"},
    {"rod", "Miriam Mono CLM"},
    {"arial", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"lucida console", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"terminal", "Liberation Mono"},
    {"consolas", "Liberation Mono"},
    {"ms serif", "Liberation Serif"},
    {"georgia", "Liberation Serif"},
    {"book antiqua", "Liberation Serif"},
    {"garamond", "Liberation Serif"},
    {"cambria", "Liberation Serif"},
    {"palatino linotype", "Liberation Serif"},
    {"monotype corsiva", "Liberation Serif"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"small fonts", "Liberation Sans"},
    {"tahoma", "Liberation Sans"},
    {"verdana", "Liberation Sans"},
    {"segoe ui", "Liberation Sans"},
    {"calibri", "Liberation Sans"},
    {"arial black", "Liberation Sans"},
    {"comic sans ms", "Liberation Sans"},
    {"trebuchet ms", "Liberation Sans"},
    {"century gothic", "Liberation Sans"},
    {"impact", "Liberation Sans"},
    {"lucida sans unicode", "Liberation Sans"},
    {"levenim mt", "Liberation Sans"},
    {"gisha", "Liberation Sans"},
    {"symbol", "Liberation Sans"},
    {"webdings", "Liberation Sans"},
    {"wingdings", "Liberation Sans"},
};

// The flag tells a list not yet read from one that was read and came out empty.
struct Families {
    bool loaded = false;
    QHash<QString, QString> byLower; // installed families by lower-case name
};

// Callers use the reference after the lock is released. That holds because the hash is filled
// under the lock and not changed once `loaded` is set. A call before the application object exists
// leaves the flag false, so a later call tries again.
Families& families() {
    static Families f;
    static QMutex m;
    QMutexLocker lock(&m);
    if (!f.loaded && QGuiApplication::instance()) {
        for (const QString& fam : QFontDatabase::families()) f.byLower.insert(fam.toLower(), fam);
        f.loaded = true;
    }
    return f;
}

// The installed spelling of a family, or empty.
QString installed(const QString& family) {
    const Families& f = families();
    if (!f.loaded) return family; // no font database: trust the table
    return f.byLower.value(family.toLower());
}

} // namespace

// The name is returned without a check that the family is installed.
QString FallbackFontFamily() { return kSans; }

// An empty result means no family was found, and the caller has to choose one. A name in the table
// never gives an empty result.
QString MapFontName(const QString& name) {
    const QString key = name.trimmed().toLower();
    // trimmed() strips white space but not NUL, so a name that begins with NUL needs its own test.
    if (key.isEmpty() || name.startsWith(QChar(0))) return {};
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const NameEntry& e : kNames) t.insert(QString::fromLatin1(e.name), QString::fromLatin1(e.family));
        return t;
    }();
    // Keys match whole names only: " Arial " finds "arial", while "Arial Bold" misses the table
    // and is tried as an installed family.
    const auto it = table.constFind(key);
    if (it != table.constEnd()) {
        const QString fam = installed(*it);
        if (!fam.isEmpty()) return fam;
        // The preferred face is missing here: the nearest Liberation face.
        const QString& near = it->contains(QStringLiteral("Mono")) ? kMono
                              : it->contains(QStringLiteral("Serif")) || it->contains(QStringLiteral("David")) ||
                                        it->contains(QStringLiteral("Frank"))
                                  ? kSerif
                                  : kSans;
        const QString alt = installed(near);
        // With neither face installed, the table's family is still returned, leaving the
        // substitution to Qt.
        return alt.isEmpty() ? *it : alt;
    }
    // Any installed family by its own name.
    const Families& f = families();
    // Returns the installed spelling, so "DAVID clm" gives "David CLM" where that family is
    // present. Before the list is loaded the hash is empty, and so is the result.
    return f.byLower.value(key);
}

} // namespace kem
