#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <QApplication>
#include <QFile>
#include <QPointer>

#include "IndexFixture.h"
#include "masterdata/frmDeleteInd.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "shared/map6111.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "support/CountedCalls.h"
#include "support/FullDisk.h"
#include "support/OtherStation.h"

using namespace kem;
using namespace kem::test;

namespace {

class IndexDelete : public ::testing::Test, public IndexFixture {
protected:
    void SetUp() override {
        std::vector<RecInd> recs;
        for (int i = 1; i <= 5; ++i) {
            RecInd r = IndAccount(QString::number(i % 7 + 1), QStringLiteral("ק%1").arg(i));
            r.chainFirst = i * 10;
            r.total447 = i * 1.5;
            recs.push_back(r);
        }
        writeIndex(recs);
        original = indexBytes();
        OpenFileKlt();
    }
    std::vector<bool> marks(std::initializer_list<int> which) const {
        std::vector<bool> m(6, false);
        for (int n : which) m[std::size_t(n)] = true;
        return m;
    }
    QByteArray record(const QByteArray& file, int n) const { return file.mid((n - 1) * 1024, 1024); }
    // A deletion of accounts 2 and 3 broken off: the re-keyed form-6111 map
    // prepared beside the map and the index replaced (when `replace`) or not.
    void breakOffDeletion(bool replace) {
        FileRewrite out(gIndPath + QStringLiteral("ind"), QString());
        out.write(record(original, 1) + record(original, 4) + record(original, 5));
        PrepareTik6111Rekey(marks({2, 3}), gIndPath + QStringLiteral("ind"), out);
        if (!replace) return;
        gIndFile.close();
        out.commit();
        OpenFileInd();
    }

    QByteArray original;
};

TEST_F(IndexDelete, DeletingRenumbersTheKeptAccountsWithAllTheirFields) {
    ui.answer(kMsgYes);
    EXPECT_EQ(DeleteMarkedIndexAccounts(marks({2})), DeleteIndResult::Deleted);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("הינך מבצע מחיקת שורות אינדכס שסומנו\n")));
    EXPECT_EQ(ui.shown.back().defaultButton, 1); // No
    EXPECT_EQ(gIndCount, 4);
    const QByteArray now = indexBytes();
    ASSERT_EQ(now.size(), 4 * 1024);
    EXPECT_EQ(record(now, 1), record(original, 1));
    EXPECT_EQ(record(now, 2), record(original, 3));
    EXPECT_EQ(record(now, 3), record(original, 4));
    EXPECT_EQ(record(now, 4), record(original, 5));
    EXPECT_EQ(account(2).chainFirst, 30);
    EXPECT_FALSE(FileExists(TmpIndPath()));
}

// The form-6111 map: the code of account n in record n.
QByteArray Map6111(std::initializer_list<std::int16_t> codes) {
    QByteArray map;
    for (std::int16_t c : codes) {
        QByteArray rec(32, ' ');
        std::memcpy(rec.data(), &c, 2);
        map += rec;
    }
    return map;
}

TEST_F(IndexDelete, TheForm6111MapFollowsTheNewAccountNumbers) {
    book.drive().writeFile(Tik6111MapPath(), Map6111({1010, 0, 0, 5110, 5120}));
    ui.answer(kMsgYes);
    ASSERT_EQ(DeleteMarkedIndexAccounts(marks({2, 3})), DeleteIndResult::Deleted);
    EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), Map6111({1010, 5110, 5120}));
    EXPECT_FALSE(FileExists(Tik6111MapPath() + QStringLiteral(".new")));
}

// The rewrite itself finding the form-6111 map's name not to be looked at
// (after the checks read it) does not renumber the index under a map left
// as it was: nothing is replaced.
TEST_F(IndexDelete, AMapThatCannotBeLookedAtKeepsTheIndex) {
    const QByteArray map = Map6111({1010, 0, 0, 5110, 5120});
    book.drive().writeFile(Tik6111MapPath(), map);
    {
        KeptCountedCalls kept;
        const QByteArray host = QFile::encodeName(HostPath(Tik6111MapPath()));
        gWatchedFolder = QFile::encodeName(HostPath(TikFolder()));
        if (!gWatchedFolder.endsWith('/')) gWatchedFolder += '/';
        CountedCalls().mayFail = [host](const char* p) { return p && host == p; };
        CountedCalls().seen = [host](const char* call, const char* p, const char*) {
            if (std::strcmp(call, "stat") == 0 && p && host == p) {
                gFailSteps = 0;
                gFailed = false;
            }
        };
        gLooksMayFail = true;
        gFailAt = 1;
        EXPECT_THROW(DeleteIndRecords(marks({2, 3})), FileError);
    }
    EXPECT_EQ(indexBytes(), original);
    EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), map);
}

// A deletion broken off after the map was prepared, before or after the
// index was replaced, and what happened to the index before the next entry
// (which runs FinishTik6111Rekey): index and map are both old or both new.
TEST_F(IndexDelete, ADeletionBrokenOffLeavesIndexAndMapBothOldOrBothNew) {
    const QByteArray map = Map6111({1010, 0, 0, 5110, 5120});
    const QByteArray renumbered = Map6111({1010, 5110, 5120});
    const QString pending = Tik6111MapPath() + QStringLiteral(".new");
    const QString indexPath = gIndPath + QStringLiteral("ind");
    enum After { Nothing, Appended, OtherFile };
    struct Case {
        const char* name;
        bool replaced;  // the index was replaced before the step broke off
        After after;
        bool follows;   // the map is the renumbered one
    };
    const Case cases[] = {
        {"stopped before the index was replaced", false, Nothing, false},
        {"an account appended to the old index", false, Appended, false},
        {"stopped after the index was replaced", true, Nothing, true},
        {"an account appended to the new index", true, Appended, true},
        {"the new index replaced since by another file", true, OtherFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gIndFile.close();
        book.write(QStringLiteral("ind"), original);
        OpenFileInd();
        book.drive().writeFile(Tik6111MapPath(), map);
        breakOffDeletion(c.replaced);
        ASSERT_TRUE(FileExists(pending));
        if (c.after == Appended) gIndFile.append(IndAccount(QStringLiteral("1"), QStringLiteral("חדש")));
        if (c.after == OtherFile) {
            gIndFile.close();
            WriteFileAtomically(indexPath, original.left(4 * 1024));
            OpenFileInd();
        }
        try {
            FinishTik6111Rekey();
            EXPECT_NE(c.after, OtherFile) << "an index put in place since, untold";
        } catch (const Tik6111RekeyNotApplied& e) {
            EXPECT_EQ(c.after, OtherFile);
            EXPECT_EQ(e.path(), indexPath);
            TellTik6111RekeyUnfinished(e);
            EXPECT_TRUE(ui.lastText().contains(QStringLiteral("\"קביעת קודים לטופס 6111\"")))
                << ui.lastText().toStdString();
        }
        EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), c.follows ? renumbered : map);
        EXPECT_FALSE(FileExists(pending));
    }
}

// A map prepared by the earlier form (the index by its host path and new
// length only) is still finished by that length.
TEST_F(IndexDelete, AMapPreparedInTheEarlierFormIsFinishedByTheIndexLength) {
    const QString pending = Tik6111MapPath() + QStringLiteral(".new");
    const QByteArray header = "KEM-6111-REKEY\n" + QFile::encodeName(HostPath(gIndPath + QStringLiteral("ind"))) + '\n';
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "the index replaced" : "the old index");
        book.drive().writeFile(Tik6111MapPath(), Map6111({1010, 0, 0, 5110, 5120}));
        book.drive().writeFile(pending, header + QByteArray::number(replaced ? 3 * 1024 : 4 * 1024) + '\n' +
                                            Map6111({1010, 5110, 5120}));
        FinishTik6111Rekey();
        EXPECT_EQ(book.drive().readFile(Tik6111MapPath()),
                  replaced ? Map6111({1010, 5110, 5120}) : Map6111({1010, 0, 0, 5110, 5120}));
        EXPECT_FALSE(FileExists(pending));
        if (!replaced) {
            gIndFile.close();
            book.write(QStringLiteral("ind"), record(original, 1) + record(original, 4) + record(original, 5));
            OpenFileInd();
        }
    }
}

// A prepared map left by a deletion broken off after the index was
// replaced, whose name cannot be looked at or which cannot be opened at the
// entry (or the index's name cannot be looked at then), is not taken as none: it is named, no deletion renumbers the index
// over it, and it stays; the next entry puts the new map in place.
TEST_F(IndexDelete, APreparedMapThatCannotBeReadStaysForTheNextEntry) {
    const QByteArray map = Map6111({1010, 0, 0, 5110, 5120});
    book.drive().writeFile(Tik6111MapPath(), map);
    const QString pending = Tik6111MapPath() + QStringLiteral(".new");
    breakOffDeletion(true);
    const QByteArray replaced = indexBytes();
    const QString indexPath = gIndPath + QStringLiteral("ind");
    enum Fault { PendingLook, PendingOpen, IndexLook };
    for (const Fault fault : {PendingLook, PendingOpen, IndexLook}) {
        SCOPED_TRACE(fault == PendingLook ? "its look fails" : fault == PendingOpen ? "its opening fails" : "the index's look fails");
        const QString named = fault == IndexLook ? indexPath : pending;
        const QByteArray host = QFile::encodeName(HostPath(named));
        {
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(HostPath(TikFolder()));
            if (!gWatchedFolder.endsWith('/')) gWatchedFolder += '/';
            if (fault != PendingOpen) {
                CountedCalls().mayFail = [host](const char* p) { return p && host == p; };
                CountedCalls().seen = [host](const char* call, const char* p, const char*) {
                    if (std::strcmp(call, "stat") == 0 && p && host == p) {
                        gFailSteps = 0;
                        gFailed = false;
                    }
                };
                gLooksMayFail = true;
                gFailAt = 1;
            } else {
                CountedCalls().refuseOpen = [host](const char* p) { return p && host == p ? EIO : 0; };
            }
            try {
                FinishTik6111Rekey();
                ADD_FAILURE() << "the prepared map was taken as none";
            } catch (const FileError& e) {
                EXPECT_EQ(e.path(), named);
            }
            // A deletion meanwhile renumbers nothing over it.
            EXPECT_THROW(DeleteIndRecords(marks({1})), FileError);
        }
        EXPECT_EQ(indexBytes(), replaced);
        EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), map);
        EXPECT_TRUE(FileExists(pending));
    }
    // The new map in place whose prepared file cannot be removed: named,
    // never left to be put in place again over the codes typed later.
    {
        KeptCountedCalls kept;
        gWatchedFolder = QFile::encodeName(HostPath(TikFolder()));
        if (!gWatchedFolder.endsWith('/')) gWatchedFolder += '/';
        const QByteArray host = QFile::encodeName(HostPath(pending));
        CountedCalls().refuseUnlink = [host](const char* p) { return p && host == p ? EIO : 0; };
        try {
            FinishTik6111Rekey();
            ADD_FAILURE() << "the prepared map left in place untold";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), pending);
            // Told as a removal refused, with what the disk holds.
            ui.shown.clear();
            TellTik6111RekeyUnfinished(e);
            const QString told = ui.lastText();
            EXPECT_TRUE(told.startsWith(
                QStringLiteral("מפת טופס 6111 הועברה למספרי האינדכס החדשים, אולם לא ניתן למחוק את הקובץ ") + pending))
                << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("לשמור"))) << told.toStdString();
        }
    }
    EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), Map6111({1010, 5110, 5120}));
    FinishTik6111Rekey();
    EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), Map6111({1010, 5110, 5120}));
    EXPECT_FALSE(FileExists(pending));
}

TEST_F(IndexDelete, NothingMarkedOrNotConfirmedChangesNothing) {
    EXPECT_EQ(DeleteMarkedIndexAccounts(marks({})), DeleteIndResult::NothingMarked);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא בוצעה מחיקת שורות כי לא סימנת אף שורה למחיקה"));
    ui.answer(kMsgNo);
    EXPECT_EQ(DeleteMarkedIndexAccounts(marks({1, 3})), DeleteIndResult::NotConfirmed);
    EXPECT_EQ(indexBytes(), original);
    EXPECT_EQ(gIndCount, 5);
}

TEST_F(IndexDelete, EveryRowMarkedLeavesAnEmptyIndexAndOldTempFilesDoNotLeak) {
    // A tmp.ind left by an earlier run.
    book.drive().writeFile(TmpIndPath(), QByteArray(3 * 1024, 'x'));
    ui.answer(kMsgYes);
    EXPECT_EQ(DeleteMarkedIndexAccounts(marks({1, 2, 3, 4, 5})), DeleteIndResult::Deleted);
    EXPECT_EQ(gIndCount, 0);
    EXPECT_EQ(indexBytes().size(), 0);
}

TEST_F(IndexDelete, AccountsThatOtherDataNamesAreNotDeleted) {
    RecKlt movement{};
    movement.misparindex = 2;
    gKltFile.append(movement);
    OpenFileKlt();
    // Income code 1 posts to the account keyed "ק4".
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    RecKdd code{};
    code.name.set(QStringLiteral("מכירות"));
    code.indKey.set(QStringLiteral("ק4"));
    gKddFile.write(1, code);
    // The form-6111 map gives account 5 a code.
    QByteArray map(5 * 32, '\0');
    const std::int16_t kod = 1030;
    std::memcpy(map.data() + 4 * 32, &kod, 2);
    book.drive().writeFile(TikFolder() + gTikNumber + QStringLiteral(".6111"), map);

    const std::vector<IndexAccountRefs> refs = FindIndexAccountRefs(5);
    EXPECT_TRUE(refs[2].journal);
    EXPECT_TRUE(refs[4].incomeCode);
    EXPECT_TRUE(refs[5].map6111);
    EXPECT_FALSE(refs[1].any());
    EXPECT_FALSE(refs[3].any());

    EXPECT_EQ(DeleteMarkedIndexAccounts(marks({1, 2, 4, 5})), DeleteIndResult::Referenced);
    const QString text = ui.lastText();
    EXPECT_TRUE(text.contains(QStringLiteral("שורה 2: קיימות בה שורות קליטה")));
    EXPECT_TRUE(text.contains(QStringLiteral("שורה 4: קוד הכנסה")));
    EXPECT_TRUE(text.contains(QStringLiteral("שורה 5: היא משויכת לקוד בטופס 6111")));
    EXPECT_FALSE(text.contains(QStringLiteral("שורה 1")));
    EXPECT_EQ(indexBytes(), original);

    ui.answer(kMsgYes);
    EXPECT_EQ(DeleteMarkedIndexAccounts(marks({1, 3})), DeleteIndResult::Deleted);
    EXPECT_EQ(gIndCount, 3);
}

TEST(OtherStationChild, Works) { OtherStationChild(); }

// The question waits with the file free: a journal line another station
// wrote on a marked account meanwhile keeps the account.
TEST_F(IndexDelete, AnAccountAnotherStationUsedWhileTheQuestionWaitedIsKept) {
    const QString root = book.drive().root();
    ui.whileShown = [&](const MsgBoxRequest& r) {
        if (r.text.startsWith(QStringLiteral("הינך מבצע מחיקת שורות אינדכס שסומנו")))
            RunOtherStation(root, OtherStationJob::Journal, 2, "OtherStationChild.Works");
    };
    ui.answer(kMsgYes);
    EXPECT_EQ(DeleteMarkedIndexAccounts(marks({1, 2})), DeleteIndResult::Referenced);
    ui.whileShown = {};
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("שורה 2: קיימות בה שורות קליטה"))) << ui.lastText().toStdString();
    EXPECT_EQ(indexBytes(), original);
}

// A rewrite that fails (a full disk) tells so after the file is let go; the
// index and the window stay.
TEST_F(IndexDelete, AFailedRewriteTellsWithTheFileFree) {
    QPointer<frmDeleteInd> w = frmDeleteInd::Open();
    w->grid()->setCell(CellProp::Checked, 3 + 1, 8, int(CellCheck::Checked));
    ui.answer(kMsgYes);
    {
        FullDisk full(1000);
        w->IshoorClick();
    }
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("מחיקת שורות האינדכס לא בוצעה, האינדכס נשאר כפי שהיה")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.underMaintenanceLock.isEmpty());
    EXPECT_EQ(indexBytes(), original);
    EXPECT_EQ(gIndCount, 5);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    w->close();
}

// A file that may name an account (the income codes, the form-6111 map)
// that cannot be looked at or opened is no file without names: the
// deletion is not made and the window names the file; once it reads, the
// account it names is kept.
TEST_F(IndexDelete, AFileThatCannotBeReadStopsTheDeletion) {
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    RecKdd code{};
    code.name.set(QStringLiteral("מכירות"));
    code.indKey.set(QStringLiteral("ק4"));
    gKddFile.write(1, code);
    gKddFile.close();
    QByteArray map(5 * 32, '\0');
    const std::int16_t kod = 1030;
    std::memcpy(map.data() + 4 * 32, &kod, 2);
    book.drive().writeFile(Tik6111MapPath(), map);
    struct Case {
        const char* name;
        QString path;
        bool look;  // the look at the name fails, else its opening
        int row;    // the account the file names
    };
    const Case cases[] = {{"income codes opened", gMismachPath + QStringLiteral("kdd"), false, 4},
                          {"income codes looked at", gMismachPath + QStringLiteral("kdd"), true, 4},
                          {"form-6111 map opened", Tik6111MapPath(), false, 5},
                          {"form-6111 map looked at", Tik6111MapPath(), true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmDeleteInd> w = frmDeleteInd::Open();
        w->grid()->setCell(CellProp::Checked, 3 + c.row - 1, 8, int(CellCheck::Checked));
        ui.answering = [](const MsgBoxRequest&) { return kMsgYes; };
        {
            KeptCountedCalls kept;
            const QByteArray host = QFile::encodeName(HostPath(c.path));
            gWatchedFolder = QFile::encodeName(HostPath(TikFolder()));
            if (!gWatchedFolder.endsWith('/')) gWatchedFolder += '/';
            if (c.look) {
                CountedCalls().mayFail = [host](const char* p) { return p && host == p; };
                CountedCalls().seen = [host](const char* call, const char* p, const char*) {
                    if (std::strcmp(call, "stat") == 0 && p && host == p) {
                        gFailSteps = 0;
                        gFailed = false;
                    }
                };
                gLooksMayFail = true;
                gFailAt = 1;
            } else {
                CountedCalls().refuseOpen = [host](const char* p) { return p && host == p ? EIO : 0; };
            }
            w->IshoorClick();
        }
        ui.answering = nullptr;
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("מחיקת שורות האינדכס לא בוצעה, האינדכס נשאר כפי שהיה")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(c.path)) << ui.lastText().toStdString();
        EXPECT_EQ(indexBytes(), original);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        w->IshoorClick();
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("שורה %1:").arg(c.row))) << ui.lastText().toStdString();
        EXPECT_EQ(indexBytes(), original);
        w->close();
    }
}

// The index replaced whose folder's flush then fails is told as replaced
// (the deletion is in the index, unsure on the disk), and the window, whose
// rows name the old numbers, closes.
// What the entry tells of a prepared map it could not finish: the step that
// failed, a read or a write, in the error's words.
TEST_F(IndexDelete, AnUnfinishedMapIsToldByWhatFailed) {
    const QString pending = Tik6111MapPath() + QStringLiteral(".new");
    struct Case {
        const char* name;
        bool read;      // the prepared map's opening fails, else the map's rename
        int error;      // errno
        QString text;   // how the box begins
    };
    const Case cases[] = {
        {"a read", true, EIO,
         QStringLiteral("לא ניתן לקרוא את הקובץ ") + pending + QStringLiteral(" - ") +
             FileErrorDescription(kErrPathFileAccess)},
        {"a write", false, ENOSPC,
         QStringLiteral("לא ניתן לשמור את הקובץ ") + Tik6111MapPath() + QStringLiteral(" - ") +
             FileErrorDescription(kErrDiskFull)},
    };
    book.drive().writeFile(Tik6111MapPath(), Map6111({1010, 0, 0, 5110, 5120}));
    breakOffDeletion(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            KeptCountedCalls kept;
            gWatchedFolder = QFile::encodeName(HostPath(TikFolder()));
            if (!gWatchedFolder.endsWith('/')) gWatchedFolder += '/';
            const QByteArray pendingHost = QFile::encodeName(HostPath(pending));
            const QByteArray mapHost = QFile::encodeName(HostPath(Tik6111MapPath()));
            bool renameNow = false; // outlives the calls' watchers below
            if (c.read) {
                CountedCalls().refuseOpen = [pendingHost, &c](const char* p) {
                    return p && pendingHost == p ? c.error : 0;
                };
            } else {
                CountedCalls().seen = [&](const char* call, const char*, const char* to) {
                    renameNow = std::strcmp(call, "rename") == 0 && to && mapHost == to;
                };
                CountedCalls().mayFail = [&](const char*) { return std::exchange(renameNow, false); };
                gFailErrno = c.error;
                gFailAt = 1;
                gFailSteps = 0;
                gFailed = false;
            }
            try {
                FinishTik6111Rekey();
                ADD_FAILURE() << "the map was finished";
            } catch (const FileError& e) {
                TellTik6111RekeyUnfinished(e);
            }
        }
        EXPECT_TRUE(ui.lastText().startsWith(c.text)) << ui.lastText().toStdString();
        EXPECT_EQ(ui.lastText().contains(QStringLiteral("לקרוא")), c.read) << ui.lastText().toStdString();
        EXPECT_TRUE(FileExists(pending));
    }
    FinishTik6111Rekey();
    EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), Map6111({1010, 5110, 5120}));
}

TEST_F(IndexDelete, ANewIndexWhoseFolderFlushFailsIsToldAsInPlace) {
    const CountedCallHooks kept = CountedCalls();
    QPointer<frmDeleteInd> w = frmDeleteInd::Open();
    w->grid()->setCell(CellProp::Checked, 3 + 1, 8, int(CellCheck::Checked));  // account 2
    ui.answer(kMsgYes);
    const QByteArray folder = QFile::encodeName(HostPath(TikFolder()));
    long flushes = 0;
    // The folder's own flush fails: the one of the folder's path.
    FlushesFail(folder.endsWith('/') ? folder : folder + '/', 0, EIO);
    const QByteArray dir = folder.endsWith('/') ? folder.chopped(1) : folder;
    CountedCalls().seen = [&flushes, dir](const char* call, const char* p, const char*) {
        if (std::strcmp(call, "fsync") == 0 && p && dir == p) ++flushes;
    };
    CountedCalls().mayFail = [&flushes](const char*) { return flushes == 1 && !gFailed; };
    gFailAt = 1;
    w->IshoorClick();
    const bool failed = gFailed;
    FlushesSound(kept);
    QApplication::processEvents();
    ASSERT_TRUE(failed);
    EXPECT_EQ(gIndCount, 4);
    EXPECT_EQ(record(indexBytes(), 2), record(original, 3));
    EXPECT_FALSE(ui.lastText().contains(QStringLiteral("נשאר כפי שהיה"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("שמירת התיקיה בדיסק נכשלה"))) << ui.lastText().toStdString();
    EXPECT_FALSE(w && w->isVisible());
}

// A map written before the index is replaced whose folder's flush then
// fails (the re-keyed map put beside the map, or the map of a deletion
// broken off earlier put in place first): the index was not replaced, so
// nothing is told as deleted, the index stays and so does the window; the
// second click deletes once and the map follows once.
TEST_F(IndexDelete, AMapWhoseFolderFlushFailsBeforeTheIndexIsReplacedDeletesNothingTillTheSecondClick) {
    const QString pending = Tik6111MapPath() + QStringLiteral(".new");
    struct Case {
        const char* name;
        bool earlier;        // a deletion of accounts 2 and 3 broke off after the index was replaced
        QByteArray map;      // the map before
        QString renamed;     // the name after whose rename the folder's flush fails
        int row;             // the account marked
        QByteArray between;  // the map after the first click
        QByteArray after;    // the map after the second
    };
    const Case cases[] = {
        {"the re-keyed map", false, Map6111({1010, 0, 0, 5110, 5120}), pending, 2,
         Map6111({1010, 0, 0, 5110, 5120}), Map6111({1010, 0, 5110, 5120})},
        {"the map of a deletion broken off", true, Map6111({1010, 0, 0, 5110, 0}), Tik6111MapPath(), 3,
         Map6111({1010, 5110, 0}), Map6111({1010, 5110})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gIndFile.close();
        book.write(QStringLiteral("ind"), original);
        OpenFileInd();
        book.drive().writeFile(Tik6111MapPath(), c.map);
        if (c.earlier) breakOffDeletion(true);
        const QByteArray before = indexBytes();
        const std::int32_t count = gIndCount;
        QPointer<frmDeleteInd> w = frmDeleteInd::Open();
        w->grid()->setCell(CellProp::Checked, 3 + c.row - 1, 8, int(CellCheck::Checked));
        ui.answering = [](const MsgBoxRequest& r) {
            return r.text.startsWith(QStringLiteral("הינך מבצע מחיקת שורות אינדכס")) ? kMsgYes : -1;
        };
        {
            KeptCountedCalls kept;
            const QByteArray folder = QFile::encodeName(HostPath(TikFolder()));
            const QByteArray dir = folder.endsWith('/') ? folder.chopped(1) : folder;
            const QByteArray renamedHost = QFile::encodeName(HostPath(c.renamed));
            gWatchedFolder = dir + '/';
            // The flush of the folder right after the map took its name.
            bool renamed = false, flushNow = false;
            CountedCalls().seen = [&](const char* call, const char* p, const char* to) {
                if (std::strcmp(call, "rename") == 0 && to && renamedHost == to) renamed = true;
                flushNow = renamed && std::strcmp(call, "fsync") == 0 && p && dir == p;
            };
            CountedCalls().mayFail = [&](const char*) { return std::exchange(flushNow, false); };
            gFailAt = 1;
            gFailSteps = 0;
            gFailed = false;
            w->IshoorClick();
            ASSERT_TRUE(gFailed) << "the folder's flush was not reached";
        }
        QApplication::processEvents();
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("מחיקת שורות האינדכס לא בוצעה, האינדכס נשאר כפי שהיה")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(ui.underMaintenanceLock.isEmpty());
        EXPECT_EQ(indexBytes(), before);
        EXPECT_EQ(gIndCount, count);
        // Whatever was left beside the map is never put over the index in
        // place but the one it was made for.
        FinishTik6111Rekey();
        EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), c.between);
        EXPECT_FALSE(FileExists(pending));
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());

        w->IshoorClick();
        QApplication::processEvents();
        ui.answering = nullptr;
        EXPECT_FALSE(w && w->isVisible());
        EXPECT_EQ(gIndCount, count - 1);
        const QByteArray now = indexBytes();
        ASSERT_EQ(now.size(), (count - 1) * 1024);
        EXPECT_EQ(now, before.left((c.row - 1) * 1024) + before.mid(c.row * 1024));
        EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), c.after);
        EXPECT_FALSE(FileExists(pending));
    }
}

// The map of a deletion broken off earlier, not yet put in place, is put in
// place before the accounts are checked: an account it gives a code is kept.
TEST_F(IndexDelete, TheChecksReadTheMapOfADeletionBrokenOffEarlier) {
    book.drive().writeFile(Tik6111MapPath(), Map6111({1010, 0, 0, 5110, 5120}));
    breakOffDeletion(true);  // accounts 1, 4 and 5 are 1, 2 and 3 now
    const QByteArray before = indexBytes();
    QPointer<frmDeleteInd> w = frmDeleteInd::Open();
    w->grid()->setCell(CellProp::Checked, 3 + 1, 8, int(CellCheck::Checked));  // account 2, code 5110
    ui.answering = [](const MsgBoxRequest& r) {
        return r.text.startsWith(QStringLiteral("הינך מבצע מחיקת שורות אינדכס")) ? kMsgYes : -1;
    };
    w->IshoorClick();
    ui.answering = nullptr;
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("שורה 2: היא משויכת לקוד בטופס 6111"))) << ui.lastText().toStdString();
    EXPECT_EQ(indexBytes(), before);
    EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), Map6111({1010, 5110, 5120}));
    ASSERT_TRUE(w);
    w->close();
}

// A deletion whose form-6111 map could not be put in place, after which
// another station appended an account before the next entry: the entry
// still puts the renumbered map in place (the appended account has no code
// of its own yet), so no code is attached to another account.
TEST_F(IndexDelete, APreparedMapFollowsItsIndexThoughAnotherStationAppendedAnAccount) {
    book.drive().writeFile(Tik6111MapPath(), Map6111({1010, 0, 0, 5110, 5120}));
    const QString pending = Tik6111MapPath() + QStringLiteral(".new");
    const QString root = book.drive().root();
    QPointer<frmDeleteInd> w = frmDeleteInd::Open();
    w->grid()->setCell(CellProp::Checked, 3 + 1, 8, int(CellCheck::Checked));  // accounts 2 and 3
    w->grid()->setCell(CellProp::Checked, 3 + 2, 8, int(CellCheck::Checked));
    ui.answering = [](const MsgBoxRequest& r) {
        return r.text.startsWith(QStringLiteral("הינך מבצע מחיקת שורות אינדכס")) ? kMsgYes : -1;
    };
    {
        // The map's own replacement fails once.
        KeptCountedCalls kept;
        const QByteArray folder = QFile::encodeName(HostPath(TikFolder()));
        gWatchedFolder = folder.endsWith('/') ? folder : folder + '/';
        const QByteArray mapHost = QFile::encodeName(HostPath(Tik6111MapPath()));
        bool renameNow = false;
        CountedCalls().seen = [&](const char* call, const char*, const char* to) {
            renameNow = std::strcmp(call, "rename") == 0 && to && mapHost == to;
        };
        CountedCalls().mayFail = [&](const char*) { return std::exchange(renameNow, false); };
        gFailAt = 1;
        gFailSteps = 0;
        gFailed = false;
        w->IshoorClick();
        ASSERT_TRUE(gFailed) << "the map's replacement was not reached";
    }
    QApplication::processEvents();
    ui.answering = nullptr;
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("מפת טופס 6111"))) << ui.lastText().toStdString();
    EXPECT_EQ(gIndCount, 3);
    ASSERT_TRUE(FileExists(pending));

    RunOtherStation(root, OtherStationJob::Index, 0, "OtherStationChild.Works");
    OpenFileInd();
    ASSERT_EQ(gIndCount, 4);
    FinishTik6111Rekey();  // the next entry
    EXPECT_EQ(book.drive().readFile(Tik6111MapPath()), Map6111({1010, 5110, 5120}));
    EXPECT_FALSE(FileExists(pending));
    const std::vector<IndexAccountRefs> refs = FindIndexAccountRefs(gIndCount);
    EXPECT_TRUE(refs[2].map6111 && refs[3].map6111);
    EXPECT_FALSE(refs[4].any());
}

TEST_F(IndexDelete, TheWindowChangesOnlyTheMarksAndDeletesOnConfirmation) {
    QPointer<frmDeleteInd> w = frmDeleteInd::Open();
    VsGrid* g = w->grid();
    ASSERT_EQ(g->Rows(), 3 + 5);
    EXPECT_EQ(g->TextMatrix(3 + 1, 2), QStringLiteral("ק2"));
    g->Select(4, 3);
    g->EditCell();
    EXPECT_FALSE(g->IsEditing());
    g->Select(4, 8);
    g->EditCell(); // ticks the box
    EXPECT_TRUE(Checked(g, 4, 8));
    g->Select(6, 8);
    g->EditCell();
    w->BitulAllClick();
    EXPECT_FALSE(Checked(g, 6, 8));
    g->Select(6, 8);
    g->EditCell();

    ui.answer(kMsgYes);
    w->IshoorClick();
    QApplication::processEvents();
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_EQ(gIndCount, 4);
    EXPECT_EQ(record(indexBytes(), 4), record(original, 5));
    EXPECT_TRUE(link.calls.contains(QStringLiteral("BackToMainMenu")));
}

} // namespace
