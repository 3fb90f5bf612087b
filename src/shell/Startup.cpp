// The start-up of the program: what loading the main window does, in order.
#include "shell/MDIRashi.h"

#include <QAction>

#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/globals.h"
#include "masterdata/mdlLakoach.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFileDamage.h"
#include "platform/cp1255.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/indexvat.h"
#include "shared/logo.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/referencetables.h"
#include "shared/settingsfiles.h"
#include "shared/sourcedata.h"
#include "shared/tikfiles.h"
#include "shared/tikhooks.h"
#include "shell/DataDrive.h"
#include "shell/Guards.h"
#include "shell/PasswordStore.h"
#include "shell/PublisherSettings.h"
#include "shell/Stations.h"
#include "shell/TaxYear.h"
#include "shell/UnwiredHandlers.h"
#include "shell/frmMavar.h"
#include "shell/frmPicRashi.h"
#include "shell/frmSisma.h"
#include "shell/frmTahanot.h"
#include "shell/globals.h"
#include "shell/mdlHelp.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr std::int32_t kDefaultWindowColour = 3855855;  // 0x3AD5EF
constexpr int kLgoLength = 8192;

void StopMessage(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    r.icon = MsgIcon::Critical;
    ShowMsgBox(r);
}

bool UnderKemWin(const QString& folder) { return folder.mid(1, 9).toLower() == QStringLiteral(":\\kem_win"); }

int StationCountOf(const RecLgo& rec) {
    const int n = rec.stationCount;
    return n >= 0 && n <= 50 ? n : 0;
}

} // namespace

void MDIRashi::MDIForm_Load() {
    try {
        gSizeMenuIndex = 11;
        gViewOnlyStation = false;
        gProductVariant = 2;
        gProductFolder = QStringLiteral("kem_win");
        gClosing = false;
        gEnding = false;

        // Lines of the drive map that were refused are told first.
        for (const QString& refused : DriveMap::loadErrors()) {
            MsgBoxRequest r;
            r.text = refused;
            r.title = ProgramTitle();
            r.icon = MsgIcon::Exclamation;
            ShowMsgBox(r);
        }

        // The machine must have a drive C.
        if (!DriveExists(QLatin1Char('C'))) {
            Beep();
            StopMessage(QStringLiteral("כדי שתוכנה זאת תפעל הכרחי המצאות כונן ") + QStringLiteral("C") + QChar(kLrm));
            kem::EndProgram();
            return;
        }

        gCaptionFolder = CurrentFolderShown();
        const QString startFolder = gCaptionFolder.toLower();
        SetMaxShana();
        gDrive = CurrentFolder().left(1);

        // The letterhead of the current drive names the further workstations,
        // as many as the installer set, and the office.
        ApplyLetterheadSettings(QString(CurrentDrive()) + QStringLiteral(":\\kem_win\\"));
        try {
            OpenFileLogo();
        } catch (const FileError&) {
            gStationCount = 0;
        }

        if (!FileExists(CurrentFolder() + QStringLiteral("nors")) && gStationCount > 0 &&
            startFolder.endsWith(QStringLiteral("kem_win")) &&
            CurrentFolderShown().toLower().endsWith(QStringLiteral("kem_win"))) {
            frmTahanot stations(this);
            RunModal(&stations);
            if (gClosing) return;
        }

        if (CurrentDrive() != gDrive[0].toUpper()) SetCurrentDrive(gDrive[0]);
        gHebrew = true;
        gProductVariant = 2;
        gProductFolder = QStringLiteral("kem_win");
        gLakoachKind = 0;
        gShekelSign = QStringLiteral("ש") + QChar('"') + QStringLiteral("ח");

        if (!UnderKemWin(CurrentFolder())) FindDataDrive();
        gRoot = gDrive + QStringLiteral(":\\kem_win\\");
        gProgramFolder = QStringLiteral("kem_win");
        // A data root without a letterhead gets the blank one.
        CreateBaseLetterhead(gDrive[0]);
        ApplyLetterheadSettings(gRoot);
        // The help book and the tables that ship with the program, into the
        // data root when it lacks them (or holds them empty).
        InstallShippedTables();
        OpenFilePshooma();

        gStartDir = CurrentFolderShown();
        if (!UnderKemWin(CurrentFolder())) {
            SetCurrentFolder(QStringLiteral("\\kem_win"));
            gStartDir = CurrentFolderShown();
            // The caption names the folder the workstation works in.
            gCaptionFolder = gStartDir;
        }

        // The workstation's general settings, in its working folder, the
        // same file from the first run on; then its window colour.
        CreateFolder(CurrentFolder());
        OpenFileHagdarotKll();
        if (gRecHagdarotKll.backColor < 1 || gRecHagdarotKll.backColor > 0xFFFFFF) {
            gRecHagdarotKll.backColor = kDefaultWindowColour;
            SaveHagdarotKllRecord();
        }
        setWindowColour(quint32(gRecHagdarotKll.backColor));

        // Without a letterhead the program does not run.
        const QString letterhead = QString(CurrentDrive()) + QStringLiteral(":\\kem_win\\lgokem.lgo");
        const bool hasLetterhead = FileExists(letterhead);
        if (hasLetterhead) gLogoCheckFile.open(letterhead, kLgoLength);
        if (!hasLetterhead || gLogoCheckFile.length() == 0) {
            Beep();
            StopMessage(WithMakerLine(QStringLiteral("לא קיים ניר פירמה לתוכנת הנה'ח חד צדדית וחש'/קבלות בגירסת חלונות"),
                                      kCrLf, QStringLiteral("נא פנה לחברת ")));
            kem::EndProgram();
            return;
        }
        gLogoCheckFile.read(1, gRecLgoCheck);
        gStationCount = StationCountOf(gRecLgoCheck);

        gViewOnlyStation = CurrentFolder().mid(2, 11).toLower() == QStringLiteral("\\kem_win\\zf");
        PasswordStore::Open();
        showPicRashiWindow();
        pic_->loadPublisher();
        ShowMakerMenus();
        OpenFileKlaliHevrot();

        // The passwords come before any file of the business file is opened.
        if (!startupPasswords()) return;

        // The one entry into the business file and year; the business
        // file's letterhead is read after it without entering again (an
        // entry that has left the file for the chooser has no business file
        // and reads the installation's).
        const TikEntry entry = ReadLogoHeaders();
        if (entry == TikEntry::Ended) return;
        if (entry == TikEntry::Entered && IsTikNumber(gTikNumber) && FolderExists(TikFolder()) && !gHmsFile.isOpen())
            OpenFileHms();
        OpenFileLogoTik();
        if (entry == TikEntry::Entered) SetMenusByModules();

        gToday = ComputerDdmmyyyy();
        SetVatRate(gToday.mid(2, 2).toInt());
        const PublisherSettings publisher = ReadPublisherSettings();
        gCreditLine = QStringLiteral("הופק באמצעות תוכנת תבלית-חש/קבלות והנה'ח חד צדדית");
        const QString maker = (publisher.name + QLatin1Char(' ') + publisher.phone).trimmed();
        if (!maker.isEmpty()) gCreditLine += QLatin1Char(' ') + maker;

        // No business file entered: the chooser or the year-opening window has
        // the station, and start-up ends here.
        if (entry != TikEntry::Entered || !IsTikNumber(gTikNumber)) return;
        startupAfterFile();
    } catch (const FileError& e) {
        Beep();
        StopMessage(QStringLiteral("אירעה שגיאה מספר ") + QString::number(e.number()) + kCrLf +
                    FileErrorDescription(e.number()) + kCrLf + e.path());
        kem::EndProgram();
    }
}

bool MDIRashi::startupPasswords() {
    // The working folder is one user's: a second one is refused first.
    if (LockNumfl() != 0) return false;

    gGeneralPassword = PasswordStore::program();
    if (gGeneralPassword.damaged) {
        // A store that cannot be read lets nobody in without a password.
        Beep();
        StopMessage(PasswordStore::damagedMessage());
        kem::EndProgram();
        return false;
    }
    if (gGeneralPassword.isSet()) {
        gResultOk = false;
        gSismaMode = 1;
        {
            frmSisma w(this);
            RunModal(&w);
        }
        if (!gResultOk) {
            kem::EndProgram();
            return false;
        }
    }

    // The workstation's lock names the file last used; its password is asked
    // before any of its files is opened.
    const QString tik = gRecNumfl.stem.str().left(4);
    if (!IsNumflStem(gRecNumfl.stem.str())) {
        // The station keeps its folder; the opening that follows shows the
        // chooser.
        TellToChooseTik();
        return true;
    }
    gTikNumber = tik;
    gTikFolderNumber = tik;
    if (!FolderExists(gRoot + tik)) return true;
    gMustChooseTik = false;
    gTikPasswordFailed = false;
    CheckTikPassword();
    if (gMustChooseTik) {
        frmMavar chooser(this);
        RunModal(&chooser);
        if (gClosing) return false;
    }
    return true;
}

void MDIRashi::startupAfterFile() {
    PrepareYearSettingFiles();
    if (gClosing) return;

    if (!gViewOnlyStation) {
        const QString warning = YearWarningText(gShnatMas, gToday);
        if (!warning.isEmpty()) {
            MsgBoxRequest r;
            r.text = warning;
            r.title = ProgramTitle();
            ShowMsgBox(r);
        }
    }
    if (auto& caption = GetShellHandlers().SetHelpCaption)
        caption(QStringLiteral("ספר הדרכה לתוכנת הנה'ח חד צדדית והפקת חש/קבלות"));

    gStartupCheck = false;
    if (gToday.right(4) == gShnatMas) {
        gStartupCheck = true;
        gKupaCheckNext = false;
        RunBdkChecks(true);
    }

    // The work folder temp of the workstation.
    const QString temp = CurrentFolder() + QStringLiteral("temp");
    if (!FolderExists(temp)) {
        if (FileExists(temp)) DeleteFile(temp);
        CreateFolder(temp);
    }

    if (QAction* a = menuItem(QStringLiteral("BdikatAhooziMam"))) a->setVisible(IndexVatRateChanged(gShnatMasNum));

    // The postcodes of five characters, once per index; an index the check
    // of the year's files keeps from writing waits for its repair.
    if (RecordFileDamage(HostPath(gIndPath + QStringLiteral("lkh"))).isEmpty()) MigrateLkhZips();

    gTikFolder = gRoot + gTikFolderNumber;
    CheckTizkorotOnEntry();
}

} // namespace kem
