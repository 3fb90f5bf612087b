#pragma once
// The settings of computerised documents (settings/signingsettings.h): the
// business file's signing certificate, its password and the stamp picture
// of the signature, for every station of the business file, and this
// station's mail program and the folder of its command files. Modal; the
// save button stores them, the cancel button leaves them as they were.
#include "settings/SettingsForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class frmHagdarotHatima : public SettingsDialog {
    Q_OBJECT
public:
    explicit frmHagdarotHatima(QWidget* parent = nullptr);

    // Opens the window modally and returns when it has closed.
    static void ShowHatima();

    // Handlers, public for callers that act as the user would.
    void cmdShmor_Click();
    void cmdCertificateFile_Click();
    void cmdStampPicture_Click();
    void cmdMailProgram_Click();

protected:
    void unload() override;

private:
    void showPasswordState();

    QLineEdit* txtCertificateFile;
    QPushButton* cmdCertificateFile;
    QLineEdit* txtPassword;
    QLabel* lblPasswordState;
    QLineEdit* txtStampPicture;
    QPushButton* cmdStampPicture;
    QLineEdit* txtMailFolder;
    QLineEdit* txtMailProgram;
    QPushButton* cmdMailProgram;
    QPushButton* cmdShmor;
    QPushButton* cmdBitul;

    bool passwordStored_ = false;
    bool passwordReadable_ = true;
    QString storedPassword_;
    QStringList mailArguments_;
};

} // namespace kem
