/*
 * Checks the CP1255 conversion in both directions and the fixed-width field that stores its bytes.
 * The first test writes the comparable bytes to a temporary file, has the iconv program turn them
 * into UTF-16LE, and walks its output in step with our table. The others need no outside program:
 * they pin single values, round trips and the field's padding.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <QByteArray>
#include <QProcess>
#include <QTemporaryFile>

#include "platform/FixedText.h"
#include "platform/cp1255.h"

using namespace kem;

// Our table against the system's iconv, for every byte iconv knows (all but
// the undefined ones and 0xCA, which iconv leaves undefined).
static bool comparable(int b) {
    return b != 0xCA && !IsUndefinedCp1255(Cp1255ToUnicode(static_cast<unsigned char>(b)));
}

TEST(Cp1255, MatchesIconvForEveryDefinedByte) {
    QTemporaryFile in;
    ASSERT_TRUE(in.open());
    for (int b = 0; b < 256; ++b) {
        if (!comparable(b)) continue;
        in.putChar(char(b));
    }
    // iconv opens the file by name in another process, so bytes still in this one's buffer would
    // be missing from its input.
    in.flush();
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1255"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-16LE"), in.fileName()});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    const QByteArray out = iconv.readAllStandardOutput();
    const QString theirs = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), out.size() / 2);
    // Counts only the bytes written above, so both loops must skip the same ones or every later
    // pair is misaligned.
    int i = 0;
    for (int b = 0; b < 256; ++b) {
        if (!comparable(b)) continue;
        const char16_t ours = Cp1255ToUnicode(static_cast<unsigned char>(b));
        ASSERT_LT(i, theirs.size());
        EXPECT_EQ(ours, theirs[i].unicode()) << "byte " << b;
        ++i;
    }
    EXPECT_EQ(i, theirs.size());
}

TEST(Cp1255, KnownBytesAndRoundTrip) {
    EXPECT_EQ(Cp1255ToUnicode(253), 0x200E);
    EXPECT_EQ(Cp1255ToUnicode(254), 0x200F);
    EXPECT_EQ(Cp1255ToUnicode(150), 0x2013);
    EXPECT_EQ(Cp1255ToUnicode(175), 0x00AF);
    EXPECT_EQ(Cp1255ToUnicode(0xE0), 0x05D0); // alef
    EXPECT_EQ(Cp1255ToUnicode(0xA4), 0x20AA); // shekel sign
    EXPECT_EQ(Cp1255ToUnicode(0xCA), 0x05BA);
    // An undefined byte keeps its own value above kUndefinedBase, which lets it be turned back
    // below.
    EXPECT_EQ(Cp1255ToUnicode(0x81), kUndefinedBase + 0x81);
    // Every byte, defined or not, survives a round trip.
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(UnicodeToCp1255(Cp1255ToUnicode(static_cast<unsigned char>(b))), b);
        all.append(char(b));
    }
    EXPECT_EQ(ToCp1255(FromCp1255(all)), all);
    const QString heb = QStringLiteral("שלום עולם 123");
    EXPECT_EQ(FromCp1255(ToCp1255(heb)), heb);
    EXPECT_EQ(ToCp1255(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
}

TEST(FixedText, PadsCutsAndReadsNulAsBlank) {
    FixedText<5> f;
    f.set(QStringLiteral("אב"));
    // Two letters take one byte each, and three blanks fill the five.
    EXPECT_EQ(QByteArray(f.bytes, 5), QByteArray("\xE0\xE1   "));
    EXPECT_EQ(f.trimmed(), QStringLiteral("אב"));
    f.set(QStringLiteral("abcdefg"));
    EXPECT_EQ(f.str(), QStringLiteral("abcde"));
    f.fill(0);
    EXPECT_EQ(f.str(), QStringLiteral("     "));
    EXPECT_TRUE(f.isBlank());
    f.clear();
    f.setAt(2, QChar('1'));
    EXPECT_EQ(f.at(2), QChar('1'));
    EXPECT_EQ(f.str(), QStringLiteral("  1  "));
}
