// An entry into a business file and year whose opening mark cannot be read
// leaves the file for the chooser. Once the box has said that nothing was
// written and the year was not opened, nothing of the file is written (the
// leaving takes away only the empty files the entry made), no second entry
// runs, and the year's warnings do not show: from the start of the program
// and from the chooser, with the mark's read failing once and always.
#include "ShellFixture.h"

#include <cerrno>
#include <utility>

#include <QDirIterator>
#include <QFile>
#include <QMap>

#include "issuing/mdlMismachim.h"
#include "masterdata/mdlChooseGrids.h"
#include "settings/documentsettings.h"
#include "shared/settingsfiles.h"
#include "shared/tiklock.h"
#include "shell/frmMavar.h"
#include "support/CountedCalls.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kLeftBox = QStringLiteral("לא נכתב דבר והשנה לא נפתחה");

using Files = QMap<QString, QByteArray>;

class EntryLeft : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        OpenFileHagdarotKll();
        RegisterMasterDataHooks();
        RegisterIssuingHooks();
        RegisterSettingsHooks();
    }
    void TearDown() override {
        CountedCalls().refuseOpen = {};
        gWatchedFolder.clear();
        ui.whileShown = {};
        ShellTest::TearDown();
    }

    // Business file 0001 with the years 2024 and 2025, numfl naming 2025; the
    // year has a customer index with a customer and no pick lists, and its
    // opening mark.
    void Install() {
        PutLetterhead(0);
        PutHkm(QStringLiteral("0001"), QStringLiteral("עסק לבדיקה"));
        PutJournal(QStringLiteral("0001"), 2024, 1);
        PutJournal(QStringLiteral("0001"), 2025, 1);
        PutNumfl(QStringLiteral("000125"));
        RecLkh customer = Zeroed<RecLkh>();
        std::memset(static_cast<void*>(&customer), ' ', sizeof customer);
        customer.group = 10;
        customer.cut = 0;
        drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("000125.lkh")), Bytes(customer));
        drive.writeFile(Tik(QStringLiteral("0001"), QStringLiteral("000125m.pts")), QByteArray("mark"));
    }

    QString tikHost() { return drive.host(QStringLiteral("C:\\kem_win\\0001")); }

    Files snapshot() {
        Files out;
        QDirIterator it(tikHost(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) out.insert(it.fileName(), f.readAll());
        }
        return out;
    }

    // The mark's open fails with EIO: every time, or the first time only.
    void failMarkRead(bool always) {
        const QByteArray mark = QFile::encodeName(drive.host(Tik(QStringLiteral("0001"), QStringLiteral("000125m.pts"))));
        gWatchedFolder = QFile::encodeName(tikHost()) + '/';
        CountedCalls().refuseOpen = [mark, always, failed = false](const char* p) mutable {
            if (!p || mark != p || (failed && !always)) return 0;
            failed = true;
            return EIO;
        };
    }

    // The business file as the box found it, taken when it shows.
    void watchTheBox() {
        ui.whileShown = [this](const MsgBoxRequest& r) {
            if (!r.text.contains(kLeftBox)) return;
            if (++boxes_ > 1) return;
            const auto refused = std::exchange(CountedCalls().refuseOpen, {});  // the test's own reads
            atBox_ = snapshot();
            CountedCalls().refuseOpen = refused;
        };
    }

    // What changed in the business file after the box: a file written or
    // made; a file taken away unless it was empty (the leaving removes the
    // year's empty files).
    std::string writtenAfterTheBox() {
        std::string out;
        const Files now = snapshot();
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!atBox_.contains(it.key()) || atBox_.value(it.key()) != it.value())
                out += it.key().toStdString() + " written; ";
        for (auto it = atBox_.begin(); it != atBox_.end(); ++it)
            if (!now.contains(it.key()) && !it.value().isEmpty()) out += it.key().toStdString() + " removed; ";
        return out;
    }

    void expectLeftForTheChooser(MDIRashi& main) {
        EXPECT_EQ(boxes_, 1) << "a second entry ran";
        EXPECT_EQ(writtenAfterTheBox(), "");
        EXPECT_FALSE(FileExists(Tik(QStringLiteral("0001"), QStringLiteral("000125.gcust"))));
        EXPECT_FALSE(shownTexts().join('\n').contains(QStringLiteral("הינך נמצא בתיק בשנת מס")))
            << "the year's warning showed";
        EXPECT_TRUE(gTikNumber.isEmpty());
        EXPECT_FALSE(TikWorkLockHeld(QStringLiteral("0001"))) << "the station still holds the file";
        ASSERT_NE(main.mavar(), nullptr);
        EXPECT_TRUE(main.mavar()->isVisible()) << "no chooser";
    }

    int boxes_ = 0;
    Files atBox_;
};

TEST_F(EntryLeft, AtTheStartNothingIsWrittenAfterTheBox) {
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "the mark's read fails always" : "the mark's read fails once");
        Install();
        boxes_ = 0;
        ui.shown.clear();
        watchTheBox();
        failMarkRead(always);
        MDIRashi main;
        main.MDIForm_Load();
        CountedCalls().refuseOpen = {};
        ASSERT_FALSE(main.ended());
        expectLeftForTheChooser(main);
        CloseSharedFiles();
    }
}

TEST_F(EntryLeft, FromTheChooserNothingIsWrittenAfterTheBox) {
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "the mark's read fails always" : "the mark's read fails once");
        Install();
        PutNumfl(QStringLiteral("000124"));
        boxes_ = 0;
        MDIRashi main;
        frmMavar chooser(&main);
        int row = -1;
        for (int r = 1; r < chooser.grid()->Rows(); ++r)
            if (chooser.grid()->TextMatrix(r, 0).toInt() == 1) row = r;
        ASSERT_GT(row, 0);
        chooser.clickRow(row);
        ui.shown.clear();
        watchTheBox();
        failMarkRead(always);
        chooser.lstTarichMazan_Click(0);  // 2025
        CountedCalls().refuseOpen = {};
        expectLeftForTheChooser(main);
        CloseSharedFiles();
    }
}

} // namespace
