// The side marks of movements and the named option flags of the settings
// records.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cp1255.h"
#include "shared/optionflags.h"
#include "shared/sidemark.h"

using namespace kem;

namespace {

// Goes through set() so that the tests see the mark as a record field holds it, encoded to one
// byte.
FixedText<1> Stored(const QString& mark) {
    FixedText<1> f;
    f.set(mark);
    return f;
}

} // namespace

TEST(SideMark, StoredTextAndByteAgree) {
    // The bytes are the code page's letters, so a record read raw and a
    // record read as text give the same side.
    EXPECT_EQ(ToCp1255(QString(kMarkDebit)), QByteArray(1, kDebitByte));
    EXPECT_EQ(ToCp1255(QString(kMarkCredit)), QByteArray(1, kCreditByte));

    // A side has three outcomes, not two: the blank, the empty text and "1" expect both answers
    // false, so "not debit" must not be taken to mean credit.
    struct Case {
        QString mark;
        bool debit, credit;
    } const cases[] = {
        {QStringLiteral("ח"), true, false},
        {QStringLiteral("ז"), false, true},
        {QStringLiteral(" "), false, false},
        {QString(), false, false},
        {QStringLiteral("1"), false, false},
    };
    for (const Case& c : cases) {
        // Each mark is asked about in four forms: the stored field, its raw byte, the field read
        // back as text, and its single character. All must agree, since callers may hold any of
        // them.
        const FixedText<1> f = Stored(c.mark);
        EXPECT_EQ(IsDebitMark(f), c.debit) << c.mark.toStdString();
        EXPECT_EQ(IsCreditMark(f), c.credit) << c.mark.toStdString();
        EXPECT_EQ(IsSideMark(f), c.debit || c.credit) << c.mark.toStdString();
        EXPECT_EQ(IsDebitByte(f.bytes[0]), c.debit);
        EXPECT_EQ(IsCreditByte(f.bytes[0]), c.credit);
        EXPECT_EQ(IsDebitMark(f.str()), c.debit);
        EXPECT_EQ(IsCreditMark(f.str()), c.credit);
        EXPECT_EQ(IsDebitMark(f.at(0)), c.debit);
        EXPECT_EQ(IsCreditMark(f.at(0)), c.credit);
    }
    // A record never written holds NUL: no side.
    FixedText<1> never;
    never.bytes[0] = 0;
    EXPECT_FALSE(IsSideMark(never));
    // Only the mark itself counts as text, not a longer text that starts with it.
    EXPECT_FALSE(IsDebitMark(QStringLiteral("חז")));
    // The trailing blank matters: the text is compared as it stands, without trimming, so a mark
    // padded to two characters is refused.
    EXPECT_FALSE(IsCreditMark(QStringLiteral("ז ")));
}

// True stands for debit and false for credit; the answers are fed back to the recognising
// functions, the last one by way of a stored field.
TEST(SideMark, MarkOfASide) {
    EXPECT_EQ(SideMarkText(true), QStringLiteral("ח"));
    EXPECT_EQ(SideMarkText(false), QStringLiteral("ז"));
    EXPECT_TRUE(IsDebitMark(SideMark(true)));
    EXPECT_TRUE(IsCreditMark(SideMark(false)));
    EXPECT_TRUE(IsCreditMark(Stored(SideMarkText(false))));
}

TEST(OptionFlags, FlagNIsTheCharacterAtOffsetNMinusOne) {
    RecHgdrWin w;
    std::memset(&w, 0, sizeof w);
    // A known character in every position lets the comparison after the loop show a write that
    // landed on a neighbouring flag.
    w.flags.fill('0');
    const HgdrFlag all[] = {
        HgdrFlag::BlankLinesBeforeOsekMorshe, HgdrFlag::OsekMorsheAlign, HgdrFlag::BlankLinesAfterOsekMorshe,
        HgdrFlag::BlankLinesBeforeRemarks98, HgdrFlag::BlankLinesBeforeFixedRemarks, HgdrFlag::BlankLinesAfterAvur,
        HgdrFlag::PrintCustomerNumber, HgdrFlag::PrintCustomerCode, HgdrFlag::CustomerIdOnOriginal,
        HgdrFlag::TitleMarkingCode, HgdrFlag::BlankLinesAfterTitle, HgdrFlag::chkStayHafaka, HgdrFlag::chkDontClean,
        HgdrFlag::chkBitulHiuvHK, HgdrFlag::chkNoKatalogi, HgdrFlag::ReportSpacingLine, HgdrFlag::ComputerisedDocsOn,
        HgdrFlag::chkTikHozlap, HgdrFlag::chkOmTz, HgdrFlag::chkLelomam, HgdrFlag::chkCopyPertitakbul,
        HgdrFlag::IntakeFontCode, HgdrFlag::chkKartis3, HgdrFlag::chkHaster, HgdrFlag::ItrotColumns,
        HgdrFlag::chkKartisMale, HgdrFlag::chkPerutHachnasot, HgdrFlag::RvTitleOn, HgdrFlag::RvLinesToCurrency,
    };
    for (HgdrFlag f : all) {
        const int n = int(f);
        // Written by plain offset and read by name here, then the other way round below, so an
        // offset error shared by the named getter and setter cannot cancel out. Flag 30, for
        // example, is at offset 29.
        w.flags.setAt(std::size_t(n - 1), QChar('1'));
        EXPECT_TRUE(OptionOn(w, f)) << n;
        w.flags.setAt(std::size_t(n - 1), QChar('0'));
        EXPECT_FALSE(OptionOn(w, f)) << n;
        // A flag may carry a digit other than 0 and 1, and OptionFlag must return it unchanged.
        SetOptionFlag(w, f, QChar('3'));
        EXPECT_EQ(w.flags.bytes[n - 1], '3') << n;
        EXPECT_EQ(OptionFlag(w, f), QChar('3')) << n;
        // Back to the fill character, as the comparison after the loop expects.
        SetOptionFlag(w, f, QChar('0'));
    }
    EXPECT_EQ(w.flags.str(), QString(99, QChar('0'))); // nothing else was touched
    // The distance counts from the named flag itself, so the last of kItrotColumnFlags flags in a
    // row is one less than their number away.
    EXPECT_EQ(OptionFlagAfter(HgdrFlag::ItrotColumns, kItrotColumnFlags - 1), HgdrFlag(66));

    RecHagdarotKll k;
    std::memset(&k, 0, sizeof k);
    // The same numbering holds in this record: the flag lands at offset 49, so its number is 50.
    // The other flags stay NUL from the memset, which the last check relies on.
    SetOptionFlag(k, KllFlag::HevrotSortFlag, QChar('1'));
    EXPECT_EQ(k.flags.bytes[49], '1');
    EXPECT_TRUE(OptionOn(k, KllFlag::HevrotSortFlag));
    EXPECT_EQ(OptionFlag(k, KllFlag::SemelOn), QChar(' ')); // NUL reads as a blank
}
