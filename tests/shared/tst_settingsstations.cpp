// The settings records on a data folder shared by several stations: a save
// writes the settings this station changed since it read the record, over
// the record as it stands in the file, so that another station's setting
// saved in between stays.
#include <gtest/gtest.h>

#include <cstring>

#include <QByteArray>
#include <QFile>

#include "platform/DriveMap.h"
#include "platform/RecordFields.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "support/BusinessFile.h"
#include "support/Stations.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kYearFile = QStringLiteral("C:\\kem_win\\0001\\000124m.hgdr_WIN");
const QString kKllFile = QStringLiteral("C:\\kem_win\\hagdarot.kll");

template <class R> R FromBytes(const QByteArray& b) {
    R rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof(R));
    if (b.size() >= qsizetype(sizeof(R))) std::memcpy(static_cast<void*>(&rec), b.constData(), sizeof(R));
    return rec;
}
template <class R> QByteArray Bytes(const R& rec) { return QByteArray(reinterpret_cast<const char*>(&rec), sizeof(R)); }

void UseDriveC() {
    gDrive = QStringLiteral("C");
    gProductFolder = QStringLiteral("kem_win");
    gStoredNetProfit = 0;
}

// Another station's save: record 1 of the file changed behind this station.
template <class R, class Change> void OtherStationSaves(TempDrive& drive, const QString& path, Change change) {
    QByteArray disk = drive.readFile(path);
    R rec = FromBytes<R>(disk);
    change(rec);
    disk.replace(0, qsizetype(sizeof(R)), Bytes(rec));
    drive.writeFile(path, disk);
}

} // namespace

TEST(SettingsSave, KeepsWhatAnotherStationSavedSinceTheRecordWasRead) {
    BusinessFile file;
    UseDriveC();
    OpenFileHagdarot();
    // Another station saves a flag next to ours, a font and its partner.
    OtherStationSaves<RecHgdrWin>(file.drive(), kYearFile, [](RecHgdrWin& r) {
        r.flags.setAt(30, QChar('7'));
        r.fontSize[4] = 33;
        r.partnerName[1].set(QStringLiteral("לוי"));
    });
    gRecHgdrWin.flags.setAt(29, QChar('1'));
    gRecHgdrWin.partnerName[0].set(QStringLiteral("כהן"));
    gRecHgdrWin.netProfit = 500;
    SaveHagdarotRecord();

    const RecHgdrWin disk = FromBytes<RecHgdrWin>(file.drive().readFile(kYearFile));
    EXPECT_EQ(disk.flags.at(29), QChar('1'));
    EXPECT_EQ(disk.flags.at(30), QChar('7'));
    EXPECT_EQ(disk.fontSize[4], 33.0f);
    EXPECT_EQ(disk.partnerName[0].trimmed(), QStringLiteral("כהן"));
    EXPECT_EQ(disk.partnerName[1].trimmed(), QStringLiteral("לוי"));
    EXPECT_EQ(disk.netProfit, 500);
    // The record in memory takes the other station's settings too.
    EXPECT_EQ(Bytes(gRecHgdrWin), Bytes(disk));
    EXPECT_EQ(gStoredNetProfit, 500);

    // A setting changed by both: the one saved last stands, whole.
    OtherStationSaves<RecHgdrWin>(file.drive(), kYearFile,
                                  [](RecHgdrWin& r) { r.partnerName[0].set(QStringLiteral("אברמוביץ")); });
    gRecHgdrWin.partnerName[0].set(QStringLiteral("רז"));
    WriteHagdarotRecord();
    EXPECT_EQ(FromBytes<RecHgdrWin>(file.drive().readFile(kYearFile)).partnerName[0].str(),
              QStringLiteral("רז").leftJustified(30, QChar(' ')));
}

TEST(SettingsSave, GeneralSettingsKeepAnotherStationsFlag) {
    BusinessFile file;
    UseDriveC();
    OpenFileHagdarotKll();
    OtherStationSaves<RecHagdarotKll>(file.drive(), kKllFile, [](RecHagdarotKll& r) {
        r.flags.setAt(49, QChar('1'));
        r.numbers[0] = 120;
    });
    gRecHagdarotKll.backColor = 0x00DDA9A2;
    gRecHagdarotKll.flags.setAt(50, QChar('1'));
    SaveHagdarotKllRecord();
    const RecHagdarotKll disk = FromBytes<RecHagdarotKll>(file.drive().readFile(kKllFile));
    EXPECT_EQ(disk.flags.at(49), QChar('1'));
    EXPECT_EQ(disk.flags.at(50), QChar('1'));
    EXPECT_EQ(disk.numbers[0], 120);
    EXPECT_EQ(disk.backColor, 0x00DDA9A2);
    EXPECT_EQ(gRecHagdarotKll.numbers[0], 120);
}

// ---- Two stations ------------------------------------------------------------

namespace {

constexpr int kTurns = 60;  // saves taken in turn, each station every other one
constexpr int kSaves = 400; // then saves of both at once

// Station A changes flag 30 and the report top offset, station B flag 31 and
// the size of font 5.
void ChangeOwnSetting(bool a, int i) {
    const QChar digit = QChar(u'0' + i % 10);
    if (a) {
        gRecHgdrWin.flags.setAt(29, digit);
        gRecHgdrWin.txtBL = i;
    } else {
        gRecHgdrWin.flags.setAt(30, digit);
        gRecHgdrWin.fontSize[4] = float(i);
    }
}

// The other station's setting as this station's record holds it.
int OtherSetting(bool a) { return a ? int(gRecHgdrWin.fontSize[4]) : gRecHgdrWin.txtBL; }

QString TurnFile(int turn) { return StationRoot() + QStringLiteral("/turn.") + QString::number(turn); }

bool WaitForTurn(int turn) {
    const QString file = TurnFile(turn);
    return WaitUntil([&] { return QFile::exists(file); }, 60000, std::chrono::microseconds(100));
}

} // namespace

TEST(SettingsStationChild, ChangesItsOwnSetting) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    UseDriveC();
    const bool a = StationTag() == QLatin1String("A");
    OpenFileHagdarot(); // as the year's opening reads it
    WaitForOtherStation();

    // In turn: A saves at even turns, B at odd ones, each from the record it
    // read at its own last save; the other's save just before must stay.
    if (a) QFile(TurnFile(0)).open(QIODevice::WriteOnly);
    for (int turn = a ? 0 : 1; turn < kTurns; turn += 2) {
        ASSERT_TRUE(WaitForTurn(turn));
        ChangeOwnSetting(a, turn);
        SaveHagdarotRecord();
        if (turn > 0) {
            ASSERT_EQ(OtherSetting(a), turn - 1) << "the other station's save of turn " << turn - 1;
        }
        QFile(TurnFile(turn + 1)).open(QIODevice::WriteOnly);
    }
    ASSERT_TRUE(WaitForTurn(kTurns));
    // Both at once.
    for (int i = kTurns; i <= kTurns + kSaves; ++i) {
        ChangeOwnSetting(a, i);
        SaveHagdarotRecord();
    }
}

TEST(SettingsStations, EachStationsSettingIsInTheFile) {
    BusinessFile file;
    UseDriveC();
    OpenFileHagdarot();
    gHagdarotFile.close();
    RunTwoStations(file.drive().root(), "SettingsStationChild.ChangesItsOwnSetting");
    const RecHgdrWin disk = FromBytes<RecHgdrWin>(file.drive().readFile(kYearFile));
    const int last = kTurns + kSaves;
    EXPECT_EQ(disk.txtBL, last);
    EXPECT_EQ(disk.fontSize[4], float(last));
    EXPECT_EQ(disk.flags.at(29), QChar(u'0' + last % 10));
    EXPECT_EQ(disk.flags.at(30), QChar(u'0' + last % 10));
}
