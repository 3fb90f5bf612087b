/*
 * Handles the tax year of the open business file: reading a typed year, wording the refusals and
 * warnings, switching years and running the checks that follow an entry. SwitchTaxYear stores the
 * year in the station's lock record, opens the files and, only if that entry succeeds, goes on to
 * RunEntryChecks. The steps share their state through globals, so gShnatMas must hold the new year
 * before the switch begins.
 */
#include "shell/TaxYear.h"

#include "issuing/mdlMismachim.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "settings/documentsettings.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/yearcheck.h"
#include "shared/windowregistry.h"
#include "shared/hkm.h"
#include "shared/kltfiles.h"
#include "shared/logo.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shell/Guards.h"
#include "shell/MDIRashi.h"
#include "shell/UnwiredHandlers.h"
#include "shell/globals.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Returns -1 for text that is no year. One digit is padded, so "5" reads as "05", and empty text
// reads as "00".
int PtihatShanaYear(const QString& typed) {
    QString t = typed.trimmed();
    while (t.size() < 2) t.prepend(QLatin1Char('0'));
    if (t.size() != 2) return -1;
    // Tested digit by digit because toInt would also accept a sign, as in "+5".
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    int v = t.toInt();
    return YearFromTwoDigits(v);
}

// An empty result means no refusal, which is the case for any year up to y. With y 2024, 2025 gets
// the first text and 2026 the second.
QString NewYearRefusal(int year, int y) {
    const QString refused = QStringLiteral("אינך רשאי לעבור לשנת מס ") + QString::number(year) + kCrLf;
    if (year == y + 1)
        return refused + QStringLiteral("כדי לעבור לשנת מס ") + QString::number(year) + QStringLiteral(" ") +
               QStringLiteral("יש צורך שהשנה בתאריך המחשב תהיה ") + QString::number(year);
    if (year > y + 1)
        return refused + QStringLiteral("אולם הינך רשאי לעבור לשנת המס הבאה שהיא ") + QString::number(y + 1) + kCrLf +
               QStringLiteral("בתנאי שהשנה בתאריך המחשב תהיה ") + QString::number(y + 1);
    return {};
}

QString YearWarningText(const QString& shnatMas, const QString& today) {
    // The date is ddmmyyyy, so its last four characters are the year.
    const QString year = today.right(4);
    if (shnatMas == year) return {};
    return QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("לתשומת ליבך") + kCrLf +
           QStringLiteral("הינך נמצא בתיק בשנת מס ") + shnatMas + kCrLf +
           QStringLiteral("אולם השנה של תאריך המחשב היא ") + year + kCrLf +
           QStringLiteral("לכן אופציות הפקת מסמכים יהיו נעולות");
}

void RunBdkChecks(bool startup) {
    RecBdk flags;
    try {
        flags = ReadBdk();
    } catch (const FileError&) {
        // Flags that cannot be read count as no checks wanted, and the entry goes on.
        return;
    }
    const bool kbz = flags.checkKbz.at(0) == QLatin1Char('1');
    const bool kupa = flags.checkKupa.at(0) == QLatin1Char('1');
    if (!kbz && !kupa) return;
    MDIRashi* w = MDIRashi::current();
    if (startup && w) {
        w->setSizeMenuEnabled(false);
        w->BackToMainMenu();
    }
    // Only one window is opened here. When both checks are on, this one goes first and
    // gKupaCheckNext records that the other is still due.
    if (kbz) {
        gKbzMode = 2;
        gKupaCheckNext = kupa;
        gHafakaKindSaved[1] = kupa ? -1 : 0;
        OpenRegisteredWindow(QStringLiteral("frmBdkKBZ"));
    } else {
        gKupaMode = 2;
        OpenRegisteredWindow(QStringLiteral("frmPeraonKupa"));
    }
}

void RunEntryChecks(bool withBdk) {
    // A year other than the computer's gives the warning in place of the checks. The reminders
    // below run in either case.
    if (gHafakaOn) {
        const QString warning = YearWarningText(gShnatMas, ComputerDdmmyyyy());
        if (!warning.isEmpty()) {
            MsgBoxRequest r;
            r.text = warning;
            r.title = ProgramTitle();
            ShowMsgBox(r);
        } else if (withBdk) {
            RunBdkChecks(false);
        }
    }
    gTikFolder = gRoot + gTikFolderNumber;
    CheckTizkorotOnEntry();
}

void SwitchTaxYear() {
    // The stem is the four characters of the file number and the last two of the year: file 0012
    // in 2024 gives 001224.
    gRecNumfl.stem.set(gRecNumfl.stem.str().left(4) + gShnatMas.right(2));
    WriteNumfl();

    // The year is entered as every road enters one: a year that could not be
    // told whole was left for the chooser, one to be opened went to the
    // year-opening window, and the change goes no further.
    if (OpenTikFiles() != TikEntry::Entered) return;
    if (gHafakaOn) OpenFileLogoTik();
    SetMainCaption();
    RunEntryChecks();
}

} // namespace kem
