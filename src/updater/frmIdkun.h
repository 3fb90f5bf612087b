#pragma once
// The updater's window: reads the package's kind of update and offers the
// start button or one button per drive that holds the program folder.
#include <array>

#include <QDialog>
#include <QString>

#include "shared/records.h"
#include "updater/UpdatePackage.h"

class QLabel;
class QPushButton;

namespace kem {

class frmIdkun : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDriveCount = 24;

    // packageFolder: the host folder of the update package.
    explicit frmIdkun(const QString& packageFolder, QWidget* parent = nullptr);

    void Form_Load();
    void cmdStart_Click();
    // n from 1 to 24.
    void cmdKonan_Click(int n);

    // True once the run is over (an update applied, or a package refused):
    // the program ends.
    bool ended() const { return ended_; }

    QString UpdateKind;
    QString LogoTik;
    const QString driveLetters = QStringLiteral("cdefghijklmnopqrstuvwxyz");
    std::array<QString, kDriveCount> DriveToolTips;

    std::array<QPushButton*, kDriveCount> cmdKonan{};
    QPushButton* cmdStart = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;

private:
    QString packageFile(const QString& name) const;
    // Reads the first item of a package file; false (and the run ends) when
    // the file is missing or the item empty.
    bool readPackageItem(const char* file, const QString& missingText, QString& item);
    bool driveHoldsProgramFolder(QChar letter) const;
    void prepareDriveButtons(bool withNames);
    // Office name of the letterhead on drive L; false when it cannot be read.
    bool readOfficeName(QChar letter, QString& name) const;
    // The chosen-drive updates; nullopt when done, else the failure.
    std::optional<UpdateError> updateDrive(QChar letter);
    std::optional<UpdateError> openYear(QChar letter);
    void finish(const QString& text, const QString& title);
    void fail(const UpdateError& error);
    void refuse(const QString& text);
    void end();

    QString package_;
    QChar currentDrive_;
    RecLgo letterhead_{};
    bool ended_ = false;
};

} // namespace kem
