// Damaged document files of a year: named when the year opens, written into
// by nothing, and repaired by the service entry without giving an issued
// number twice.
#include <gtest/gtest.h>

#include <cstring>

#include "backup/mdlKvatzimPgumim.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/yearcheck.h"
#include "support/BusinessFile.h"
#include "support/TikTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace kem;
using namespace kem::test;

namespace {

template <class R> QByteArray Bytes(const R& rec) {
    return QByteArray(reinterpret_cast<const char*>(&rec), qsizetype(sizeof(R)));
}

constexpr std::int32_t kFirst = 4001;

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTikState();
        SetYearFileDamageSource(FindDocumentFileDamage);
        // Tax invoices (kind 4) numbered from 4001.
        QByteArray hms;
        for (int kind = 1; kind <= kMismachKindCount; ++kind) {
            RecHms h{};
            h.firstNumber = kind == kMismachHesh ? kFirst : 0;
            hms += Bytes(h);
        }
        write("hms", hms);
        OpenFileHms();
    }
    void TearDown() override {
        CheckYearFiles(); // no mark passes to the next test
        SetYearFileDamageSource({});
    }

    void write(const char* ext, const QByteArray& bytes) {
        book.drive().writeFile(gMismachPath + QLatin1String(ext), bytes);
    }
    QByteArray read(const char* ext) { return book.drive().readFile(gMismachPath + QLatin1String(ext)); }

    // Documents 4001..last as a save leaves them: a header, two lines and a
    // movement each; customer 100 + n, saved on day n of March.
    void issue(std::int32_t last) {
        QByteArray heads, lines, movements;
        for (std::int32_t n = kFirst; n <= last; ++n) {
            const int i = n - kFirst;
            RecMismachHead h{};
            h.Number = n;
            h.Customer = std::int16_t(100 + i);
            h.FirstLine = 2 * i + 1;
            h.Date.set(QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0')) + QStringLiteral("032025"));
            heads += Bytes(h);
            for (int l = 0; l < 2; ++l) {
                RecMismachLine line{};
                line.Number = n;
                line.Customer = std::int16_t(100 + i);
                line.SumGross = 117;
                lines += Bytes(line);
            }
            RecTna m{};
            m.SourceKind = kTnaHesh;
            m.Customer = std::int16_t(100 + i);
            m.Date.set(QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0')) + QStringLiteral("032025"));
            m.DocNumber.set(QString::number(n));
            m.Amount = 234;
            movements += Bytes(m);
        }
        write("mr1", heads);
        write("mm1", lines);
        write("tna", movements);
    }

    // A new header written as a save writes it: refused with the file's
    // damage, or written.
    bool headerWriteRefused() {
        OpenMismachHesh();
        RecMismachHead h{};
        h.Number = NextMismachNumber();
        try {
            RecordFileLock lock(gMismachHeadFile);
            gMismachHeadFile.write(gMismachHeadFile.count() + 1, h);
        } catch (const FileError& e) {
            return e.number() == kErrBadRecordLength;
        }
        return false;
    }

    BusinessFile book{QStringLiteral("0001"), 2025};
    ScriptedInteraction ui;
};

TEST_F(DamagedFiles, AMonthFileCutBelowHalfARecordIsNamedNotMadeAgain) {
    // What was left of the month file: the first 300 bytes of record 1.
    const QByteArray left(300, char(7));
    book.write(QStringLiteral("mam"), left);
    OpenFileMam();  // the year's opening opens it before the check
    EXPECT_EQ(book.read(QStringLiteral("mam")), left);
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(gIndPath + QStringLiteral("mam"))) << ui.lastText().toStdString();
    EXPECT_EQ(book.read(QStringLiteral("mam")), left);

    // Repaired, it is a month file of 32 records that keeps what was left.
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    const QByteArray mam = book.read(QStringLiteral("mam"));
    ASSERT_EQ(mam.size(), 32 * 1024);
    EXPECT_EQ(mam.left(300), left);
    EXPECT_EQ(mam.mid(300, 268), QByteArray(268, '\0'));
    EXPECT_EQ(mam.mid(568, 456), QByteArray(456, ' '));
}

TEST_F(DamagedFiles, AHeaderFileCutInsideItsLastRecordGivesNoIssuedNumberAgain) {
    issue(4009);
    const QByteArray heads = read("mr1").left(8 * 1024 + 500); // document 4009's header cut
    write("mr1", heads);
    const QByteArray lines = read("mm1");
    EXPECT_FALSE(CheckYearFiles());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mr1"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("(מספר 9) נקטעה"))) << ui.lastText().toStdString();
    // The next save would take 4009 again: its header is not written.
    EXPECT_TRUE(headerWriteRefused());
    EXPECT_EQ(read("mr1"), heads);

    // The service entry repairs it: what was left of the header stays, and
    // the next document is 4010.
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    EXPECT_EQ(read("mr1").size(), 9 * 1024);
    EXPECT_EQ(read("mr1").left(heads.size()), heads);
    EXPECT_EQ(read("mm1"), lines);
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 4010);
    EXPECT_FALSE(headerWriteRefused());
}

TEST_F(DamagedFiles, AnEmptiedHeaderFileIsNamedAndItsHeadersComeBackFromLinesAndMovements) {
    issue(4005);
    write("mr1", QByteArray());
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mr1"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עד מספר 4005"))) << ui.lastText().toStdString();
    // Numbering does not start again at 4001 over documents that exist.
    EXPECT_TRUE(headerWriteRefused());
    EXPECT_TRUE(read("mr1").isEmpty());

    // The question names what the repair does; No changes nothing.
    ui.answer(kMsgNo);
    BdikatKvatzimPgumim();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("יתווספו כותרות למסמכים 4001 עד 4005"))) << ui.lastText().toStdString();
    EXPECT_TRUE(read("mr1").isEmpty());
    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    const QByteArray heads = read("mr1");
    ASSERT_EQ(heads.size(), 5 * 1024);
    RecMismachHead third{};
    std::memcpy(&third, heads.constData() + 2 * 1024, sizeof third);
    EXPECT_EQ(third.Number, 4003);
    EXPECT_EQ(third.Customer, 102);
    EXPECT_EQ(third.FirstLine, 5);
    EXPECT_EQ(third.Date.str(), QStringLiteral("03032025"));
    OpenMismachHesh();
    EXPECT_EQ(NextMismachNumber(), 4006);
    EXPECT_FALSE(headerWriteRefused());
}

TEST_F(DamagedFiles, WhatAnInterruptedSaveLeavesIsNoDamage) {
    // The lines and movement of 4006 were written, its header not: the save
    // of that kind takes them back (or the number is free for the next one).
    issue(4006);
    write("mr1", read("mr1").left(5 * 1024));
    EXPECT_TRUE(CheckYearFiles());
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(headerWriteRefused());
    ui.shown.clear();
    BdikatKvatzimPgumim();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא נמצאו קבצים פגומים"))) << ui.lastText().toStdString();
}

} // namespace
