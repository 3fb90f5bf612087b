// Damaged document files of a year: named when the year opens, written into
// by nothing, and repaired by the service entry without giving an issued
// number twice.
#include <gtest/gtest.h>

#include <cstring>

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/mdlKvatzimPgumim.h"
#include "issuing/DocumentSave.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "shared/globals.h"
#include "shared/mamfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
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
        // No box waits for the user while the business file is held alone.
        ui.whileShown = [this](const MsgBoxRequest& r) {
            const QString lck = book.drive().host(QStringLiteral("C:\\kem_win\\0001\\0001.lck"));
            const int fd = ::open(QFile::encodeName(lck).constData(), O_RDONLY);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) boxesUnderLock << r.text;
            if (fd >= 0) ::close(fd);
        };
    }
    void TearDown() override {
        CheckYearFiles(); // no mark passes to the next test
        SetYearFileDamageSource({});
        EXPECT_TRUE(boxesUnderLock.isEmpty()) << boxesUnderLock.join(u'|').toStdString();
    }
    QStringList boxesUnderLock;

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
            h.Structure.set(QStringLiteral("0"));
            heads += Bytes(h);
            for (int l = 0; l < 2; ++l) {
                RecMismachLine line{};
                line.Number = n;
                line.Customer = std::int16_t(100 + i);
                line.SumGross = 117;
                lines += Bytes(line);
                RecTna m{};
                m.SourceKind = kTnaHesh;
                m.Customer = std::int16_t(100 + i);
                m.Date.set(QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0')) + QStringLiteral("032025"));
                m.Transferred.set(QStringLiteral("0"));
                m.DebitCredit.set(QString(kMarkDebit));
                m.DocNumber.set(QString::number(n));
                m.Amount = 117;
                movements += Bytes(m);
            }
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
        h.Date.set(QStringLiteral("20032025"));
        h.Structure.set(QStringLiteral("0"));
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

TEST_F(DamagedFiles, FilesOfWholeLengthWithGarbledContentsAreNamed) {
    // A year whose files hold what the program writes.
    issue(4010);
    QByteArray journal;
    for (int i = 1; i <= 3; ++i) {
        RecKlt k{};
        k.date.set(QStringLiteral("15032025"));
        k.soogmam.set(QStringLiteral("0"));
        k.pratim.set(QStringLiteral("שכר טרחה"));
        k.dbcr.set(QString(kMarkCredit));
        k.schoomkollelmam = 117 * i;
        k.schoommam = 17 * i;
        k.chodesh = 3;
        k.misparindex = 1;
        k.misparlk = 1;
        journal += Bytes(k);
    }
    book.write(QStringLiteral("klt"), journal);
    RecInd income{};
    income.type.set(QStringLiteral("1"));
    income.key.set(QStringLiteral("100"));
    income.name.set(QStringLiteral("הכנסות"));
    income.percent.clear();
    income.vatRate = 17;
    income.advancesFlag.set(QStringLiteral("1"));
    income.reportGroup.set(QStringLiteral("1"));
    income.filler.clear();
    book.write(QStringLiteral("ind"), Bytes(income) + Bytes(income));
    RecLkh customer = NewLkhRecord();
    customer.code.set(QStringLiteral("1"));
    customer.name.set(QStringLiteral("כהן"));
    book.write(QStringLiteral("lkh"), Bytes(customer) + Bytes(customer));
    OpenFileMam();
    gMamFile.close();
    ASSERT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();

    const struct {
        QString path;
        int recordLength;
    } files[] = {
        {gIndPath + QStringLiteral("klt"), 256},    {gIndPath + QStringLiteral("ind"), 1024},
        {gIndPath + QStringLiteral("lkh"), 2048},   {gIndPath + QStringLiteral("mam"), 1024},
        {gMismachPath + QStringLiteral("mr1"), 1024}, {gMismachPath + QStringLiteral("tna"), 512},
    };
    QRandomGenerator random(77);
    for (const auto& f : files) {
        const QByteArray sound = book.drive().readFile(f.path);
        for (const char* garbage : {"random", "0xFF", "zeros"}) {
            SCOPED_TRACE(f.path.toStdString() + " " + garbage);
            QByteArray last(f.recordLength, '\0');
            if (std::strcmp(garbage, "random") == 0)
                for (char& b : last) b = char(random.bounded(256));
            else if (std::strcmp(garbage, "0xFF") == 0)
                last.fill(char(0xFF));
            book.drive().writeFile(f.path, sound.left(sound.size() - f.recordLength) + last);
            ui.shown.clear();
            EXPECT_FALSE(CheckYearFiles());
            EXPECT_TRUE(ui.lastText().contains(f.path + QStringLiteral(" - "))) << ui.lastText().toStdString();
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אינו תקין"))) << ui.lastText().toStdString();
            // Nothing more is written into it.
            RecordFile file;
            file.open(f.path, f.recordLength, RecordFile::Access::Shared);
            EXPECT_THROW(file.write(1, sound.constData()), FileError);
            file.close();
            // Only a backup mends it; the service entry says so.
            ui.shown.clear();
            BdikatKvatzimPgumim();
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("גיבוי ושיחזור בכווץ"))) << ui.lastText().toStdString();
            book.drive().writeFile(f.path, sound);
            EXPECT_TRUE(CheckYearFiles()) << ui.lastText().toStdString();
        }
    }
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

TEST_F(DamagedFiles, AHeaderFileThatLostItsLastRecordsIsNamedAndTheirNumbersAreNotGivenAgain) {
    for (const int lost : {1, 3}) {
        SCOPED_TRACE(lost);
        // Ten invoices, 4001 to 4010; the last headers are gone, their lines
        // and movements are there.
        issue(4010);
        write("mr1", read("mr1").left((10 - lost) * 1024));
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mr1"))) << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("עד מספר 4010"))) << ui.lastText().toStdString();
        EXPECT_TRUE(headerWriteRefused()) << "the next save would take " << 4011 - lost << " again";

        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
        OpenMismachHesh();
        EXPECT_EQ(NextMismachNumber(), 4011);
        EXPECT_FALSE(headerWriteRefused());
    }
}

TEST_F(DamagedFiles, WhatAnInterruptedSaveLeavesIsNoDamage) {
    // A save of 4006 cut off after its line, before its header: the lines
    // of the number it took are there, and its journal is not settled. The
    // next save of the kind (or the year's opening) takes the line back.
    issue(4005);
    CloseMismachFiles();
    const pid_t pid = fork();
    if (pid == 0) {
        OpenMismachHesh();
        DocumentSave save(gMismachHeadFile, kFirst);
        RecMismachLine l{};
        l.Number = save.number();
        l.SumGross = 117;
        save.append(gMismachLineFile, &l);
        _exit(0);  // as a station that is killed: nothing is taken back
    }
    int status = 1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(read("mm1").size(), 11 * 1024);
    EXPECT_TRUE(CheckYearFiles());
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
    EXPECT_TRUE(RecordFileDamage(book.drive().host(gMismachPath + QStringLiteral("mr1"))).isEmpty());

    RecoverDocumentSaves();
    EXPECT_EQ(read("mm1").size(), 10 * 1024);
    EXPECT_TRUE(CheckYearFiles());
    ui.shown.clear();
    BdikatKvatzimPgumim();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("לא נמצאו קבצים פגומים"))) << ui.lastText().toStdString();
}

TEST_F(DamagedFiles, ALinesFileShorterThanItsHeadersShowIsNamedAndItsLostLinesAreNeverAnothersDocument) {
    // Ten invoices of two lines each (records 1 to 20); the lines file
    // loses its last records.
    const struct {
        int lost;
        QString documents;
    } cases[] = {
        {1, QStringLiteral("4010")},
        {3, QStringLiteral("4009, 4010")},
        {10, QStringLiteral("4006, 4007, 4008, 4009, 4010")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lost);
        issue(4010);
        write("mm1", read("mm1").left((20 - c.lost) * 1024));
        ui.shown.clear();
        EXPECT_FALSE(CheckYearFiles());
        EXPECT_TRUE(ui.lastText().contains(gMismachPath + QStringLiteral("mm1"))) << ui.lastText().toStdString();
        // No new line goes where the headers of old documents point.
        OpenMismachHesh();
        RecMismachLine line{};
        line.Number = 4011;
        EXPECT_THROW(gMismachLineFile.append(line), FileError);
        EXPECT_EQ(read("mm1").size(), (20 - c.lost) * 1024);

        // The repair says which documents lost lines and keeps their records
        // theirs; the next document's lines come after them.
        ui.answer(kMsgYes);
        BdikatKvatzimPgumim();
        ASSERT_GE(ui.shown.size(), 2);
        EXPECT_TRUE(ui.shown[ui.shown.size() - 2].text.contains(QStringLiteral("המסמכים ") + c.documents))
            << ui.shown[ui.shown.size() - 2].text.toStdString();
        EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
        const QByteArray lines = read("mm1");
        ASSERT_EQ(lines.size(), 20 * 1024);
        for (int r = 0; r < 20; ++r) {
            RecMismachLine l{};
            std::memcpy(&l, lines.constData() + r * 1024, sizeof l);
            EXPECT_EQ(l.Number, kFirst + r / 2) << "line record " << r + 1;
        }
        OpenMismachHesh();
        EXPECT_EQ(gMismachLineFile.append(line), 21);
    }
}

TEST_F(DamagedFiles, OldDocumentsWhoseLinesAnotherDocumentTookAreNamed) {
    // The lines file lost its last three records and a new invoice, 4011,
    // was saved over them: the first line of 4010 is now one of 4011's (and
    // so is the second of 4009).
    issue(4010);
    QByteArray lines = read("mm1").left(17 * 1024);
    QByteArray heads = read("mr1");
    QByteArray movements = read("tna");
    RecMismachHead h{};
    h.Number = 4011;
    h.Customer = 111;
    h.FirstLine = 18;
    h.Date.set(QStringLiteral("11032025"));
    heads += Bytes(h);
    for (int l = 0; l < 2; ++l) {
        RecMismachLine line{};
        line.Number = 4011;
        line.Customer = 111;
        line.SumGross = 117;
        lines += Bytes(line);
        RecTna m{};
        m.SourceKind = kTnaHesh;
        m.Customer = 111;
        m.Date.set(QStringLiteral("11032025"));
        m.Transferred.set(QStringLiteral("0"));
        m.DebitCredit.set(QString(kMarkDebit));
        m.DocNumber.set(QStringLiteral("4011"));
        m.Amount = 117;
        movements += Bytes(m);
    }
    write("mr1", heads);
    write("mm1", lines);
    write("tna", movements);
    EXPECT_FALSE(CheckYearFiles());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("אבדו שורות של המסמכים 4010"))) << ui.lastText().toStdString();

    ui.answer(kMsgYes);
    BdikatKvatzimPgumim();
    EXPECT_EQ(ui.lastText(), QStringLiteral("הקבצים תוקנו"));
    // 4010 points at lines of its own now, one for each of its movements,
    // not at 4011's.
    const QByteArray repaired = read("mm1");
    ASSERT_EQ(repaired.size(), 21 * 1024);
    RecMismachHead tenth{};
    std::memcpy(&tenth, read("mr1").constData() + 9 * 1024, sizeof tenth);
    EXPECT_EQ(tenth.FirstLine, 20);
    for (int r : {19, 20}) {
        RecMismachLine own{};
        std::memcpy(&own, repaired.constData() + r * 1024, sizeof own);
        EXPECT_EQ(own.Number, 4010);
    }
}

} // namespace
