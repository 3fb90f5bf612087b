/*
 * Gives the shell tests a base fixture that sets the process-wide state to one known start and
 * clears part of it afterwards, with helpers that write records to the test drive and reach
 * controls by object name. The Put helpers build a record in memory, turn it into raw bytes and
 * write it through the fixture's drive, so they have to run before the code under test reads the
 * file. A derived fixture that overrides SetUp or TearDown has to call the base version as well.
 */
#pragma once
// Tests of the main window's folder: a fresh drive C, scripted message boxes
// and modal windows, the computer's date fixed, and the business files,
// journals, letterhead and lock that a test needs written on the drive.
#include <gtest/gtest.h>

#include <cstring>

#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "masterdata/globals.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/sysaccounts.h"
#include "shared/tikhooks.h"
#include "shared/windowregistry.h"
#include "shared/tikentryquestions.h"
#include "shell/DataDrive.h"
#include "shell/EntryQuestions.h"
#include "shell/MDIRashi.h"
#include "shell/PasswordStore.h"
#include "shell/UnwiredHandlers.h"
#include "shell/globals.h"
#include "shell/records.h"
#include "support/BusinessFile.h"
#include "support/ScriptedModals.h"
#include "support/TempDrive.h"

namespace kem::test {

// Clears the whole object as bytes, padding included, so that Bytes gives the same output on each
// run. The cast to void* keeps compilers from warning about memset on a class type.
template <class R> R Zeroed() {
    R rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof(R));
    return rec;
}

// Copies the memory image of the record, so the result stays valid after rec is gone. It suits
// only records whose layout in memory is the layout on disk.
template <class R> QByteArray Bytes(const R& rec) { return QByteArray(reinterpret_cast<const char*>(&rec), sizeof(R)); }

// GoogleTest builds a new object for each test, so drive and ui start fresh while the globals do
// not. A global that a test may change belongs in SetUp's list, or its value reaches the next
// test.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloseSharedFiles();
        dateBefore_ = ComputerDate();
        SetComputerDateForTests(QDate(2026, 6, 15));
        // A mapped letter counts as a fixed disk and any other as absent, so the result does not
        // hang on the computer that runs the tests.
        SetDriveKindForTests([](QChar c) { return DriveExists(c) ? DriveKind::Fixed : DriveKind::None; });
        GetTikHooks() = TikHooks{};
        GetShellHandlers() = ShellHandlers{};
        ClearWindowRegistry();
        GetMenuServices() = MenuServices{};
        RegisterEntryQuestions();
        gClosing = false;
        gEnding = false;
        gMustChooseTik = false;
        gTikPasswordFailed = false;
        gResultOk = false;
        gNewTaxYear = false;
        gShanaOpening = false;
        gCancelAction = false;
        gRv6111Mode = false;
        gPrintedAfterSave = false;
        gPhatPreviewReturn = false;
        gViewOnlyStation = false;
        gStationCount = 0;
        gHafakaOn = true;
        gTikNumber.clear();
        gTikFolderNumber.clear();
        gTikStem.clear();
        gShnatMas.clear();
        gShnatMasNum = 0;
        gTikName.clear();
        gToday.clear();
        gDrive = QStringLiteral("C");
        gRoot = QStringLiteral("C:\\kem_win\\");
        gCaptionFolder = QStringLiteral("C:\\kem_win");
        gRecHagdarotKll = Zeroed<RecHagdarotKll>();
        // Has to follow the zeroing: the flags hold the character '0', not a zero byte.
        gRecHagdarotKll.flags.fill('0');
        gRecHgdrWin = Zeroed<RecHgdrWin>();
        PasswordStore::Open();
    }

    void TearDown() override {
        // Files are closed here because the drive member is destroyed only after TearDown returns.
        CloseSharedFiles();
        SetTikEntryQuestions(nullptr);
        SetComputerDateForTests(dateBefore_);
        SetDriveKindForTests({});
        GetShellHandlers() = ShellHandlers{};
        ClearWindowRegistry();
        GetMenuServices() = MenuServices{};
        gClosing = false;
        gEnding = false;
        gTikPasswordFailed = false;
    }

    static QString Tik(const QString& tik, const QString& file) {
        return QStringLiteral("C:\\kem_win\\") + tik + QStringLiteral("\\") + file;
    }

    // Record 1 of <tik>.hkm with the business name.
    void PutHkm(const QString& tik, const QString& name) {
        RecHkm rec = Zeroed<RecHkm>();
        // Spaces replace the zeros so that text fields read as blank. A number would then be made
        // of space bytes, which is why Pshooma is set to 0 afterwards.
        std::memset(static_cast<void*>(&rec), ' ', sizeof rec);
        rec.Pshooma = 0;
        rec.ShamHevra.set(name);
        rec.ShitatRishoom.set(QStringLiteral("0"));
        rec.Mikood.set(QStringLiteral("1234567"));
        rec.MikoodB.set(QStringLiteral("1234567"));
        drive.writeFile(Tik(tik, tik + QStringLiteral(".hkm")), Bytes(rec));
    }

    // A journal of the year with `records` records (0: an empty file).
    void PutJournal(const QString& tik, int year, int records) {
        // Keeps two digits of the year: 2025 gives 25 and 2005 gives 05, so file 0001 with 2025
        // becomes 000125.klt.
        const QString yy = QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
        drive.writeFile(Tik(tik, tik + yy + QStringLiteral(".klt")), QByteArray(records * int(sizeof(RecKlt)), ' '));
    }

    void PutNumfl(const QString& stem) {
        // Pads to the 128 bytes of one record: 000125 is followed by 122 spaces. A longer stem
        // would not be cut.
        drive.writeFile(QStringLiteral("C:\\kem_win\\numfl"), stem.toLatin1().leftJustified(128, ' '));
    }

    // Writes only the file. A test that needs gStationCount or gRecLgo sets them itself.
    void PutLetterhead(int stationCount, const QString& office = QStringLiteral("משרד לבדיקה")) {
        RecLgo rec = Zeroed<RecLgo>();
        rec.officeName.set(office);
        rec.stationCount = std::int16_t(stationCount);
        drive.writeFile(QStringLiteral("C:\\kem_win\\lgokem.lgo"), Bytes(rec));
    }

    // The customer index of the year: one account per group.
    void PutLkh(const QList<int>& groups) {
        QByteArray bytes;
        for (int g : groups) {
            RecLkh r = Zeroed<RecLkh>();
            r.group = std::int16_t(g);
            bytes += Bytes(r);
        }
        // gIndPath is joined to lkh with nothing between them, and SetUp does not set it, so the
        // test has to do so first.
        drive.writeFile(gIndPath + QStringLiteral("lkh"), bytes);
    }

    QStringList shownTexts() const {
        QStringList texts;
        for (const MsgBoxRequest& r : ui.shown) texts.append(r.text);
        return texts;
    }

    TempDrive drive;
    ScriptedInteraction ui;

private:
    QDate dateBefore_; // the run's date, back after each test
};

// Finds a control of a window by its name.
template <class W> W* Control(QObject* window, const char* name) {
    // A missing control fails the test but does not stop it, so callers have to check for null.
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void Click(QObject* window, const char* name) {
    if (auto* b = Control<QPushButton>(window, name)) b->click();
}

inline void Type(QObject* window, const char* name, const QString& text) {
    if (auto* e = Control<QLineEdit>(window, name)) e->setText(text);
}

// A work window of the main window, shown with the menus hidden as a work
// window's opening hides them; unloaded when it closes.
inline QWidget* ShowWorkWindow(MDIRashi& main, const char* name) {
    auto* window = new QWidget;
    window->setObjectName(QString::fromLatin1(name));
    // Qt deletes the window once it closes, so the caller must not use the returned pointer after
    // that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(400, 300);
    main.ShowChildWindow(window);
    main.HideMenusForForm();
    QCoreApplication::processEvents();
    return window;
}

} // namespace kem::test
