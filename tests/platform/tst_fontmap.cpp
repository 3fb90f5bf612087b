/*
 * Pins down how font names are resolved: a known name gives the exact family name of an installed
 * face, while an unknown one gives an empty string instead of the fallback family.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include "platform/FontMap.h"

using namespace kem;

TEST(FontMap, ProgramNamesGoToInstalledFaces) {
    struct Case { const char* name; const char* family; };
    // Letter case and outer blanks must not matter, and a family that is already a target maps to
    // itself: "david clm" has to come back as "David CLM", since the comparison below is
    // case-sensitive.
    const Case cases[] = {
        {"David", "David CLM"},           {"david", "David CLM"},
        {"  Miriam ", "Miriam CLM"},      {"Frank Ruehl", "Frank Ruehl CLM"},
        {"Narkisim", "Nachlieli CLM"},    {"Arial", "Liberation Sans"},
        {"ARIAL", "Liberation Sans"},     {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"}, {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},    {"Liberation Serif", "Liberation Serif"},
        {"david clm", "David CLM"},
    };
    // The tests run with the fonts of scripts/install-deps.sh: every face is there.
    const QStringList installed = QFontDatabase::families();
    for (const Case& c : cases) {
        const QString want = QString::fromLatin1(c.family);
        // Checked apart from the mapping, so a missing font can be told from a wrong table entry.
        EXPECT_TRUE(installed.contains(want)) << c.family;
        EXPECT_EQ(MapFontName(QString::fromLatin1(c.name)), want) << c.name;
    }
    EXPECT_EQ(FallbackFontFamily(), QStringLiteral("Liberation Sans"));
}

TEST(FontMap, UnknownNamesAreRefused) {
    // The last name starts with a NUL character, so it must not pass for "David"; its failure
    // message prints as empty, because qPrintable's text ends at that NUL.
    for (const QString& n : {QStringLiteral("NoSuchFace"), QString(), QStringLiteral("   "),
                             QString(QChar(0)) + QStringLiteral("David")}) {
        EXPECT_TRUE(MapFontName(n).isEmpty()) << qPrintable(n);
        EXPECT_FALSE(IsKnownFontName(n));
    }
}
