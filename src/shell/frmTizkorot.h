#pragma once
// Reminders of a business file per tax year: a free text and 13 flags that
// say when it pops up by itself (on entering the business file, on entering
// each entry month of the journal). The window frmTizkorot writes, shows,
// changes and deletes them for the current and for future years.
//
// Files of year <yyyy> for business file <tik>, in <gTikFolder>\tz\:
//  - tz<tik><yyyy>.txt: the text in code page 1255, lines ending in CR LF.
//    Written as the text followed by one CR LF; read back line by line into
//    lines joined by CR LF, so a text loaded and saved again is unchanged.
//  - tz<tik><yyyy>.hdsh: RecHdsh records of 128 bytes; the year's record is
//    the first whose key matches the key of the file (TizkorotKey).
#include <array>
#include <cstdint>

#include <QDialog>
#include <QString>

#include "platform/RecordFile.h"
#include "shell/globals.h"
#include "shell/records.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kem {

class DateBox;

inline constexpr int kHdshRecordLength = 128;
inline constexpr int kTizkorotFlags = 13;

// The shared values gTikFolder, gTizkorotPath and gTizkorotMonths are in
// shell/globals.h, the flags record RecHdsh in shell/records.h.

// ---- Files ------------------------------------------------------------------------
// gTikFolder + "\tz\".
QString TizkorotFolder();
// The text file of a year (four characters) of the current business file.
QString TizkorotTextPath(const QString& year);
// The flags file of a text file: "txt" at its end replaced by "hdsh".
QString TizkorotFlagsPath(const QString& textPath);
// The key of a flags file: a backslash and the first three digits of the
// file number its name carries. It does not depend on the data root.
QString TizkorotKey(const QString& flagsPath);

// The text of a reminder file as the field shows it: its lines joined by
// CR LF, without a line end after the last. Empty when the file is missing.
QString ReadTizkorotText(const QString& textPath);
// Writes the field's text followed by one CR LF (code page 1255).
void WriteTizkorotText(const QString& textPath, const QString& text);
// The flags record of an open flags file: its record number, 0 when no
// record matches the key.
std::int32_t FindHdshRecord(const RecordFile& file, const QString& key, RecHdsh* rec = nullptr);
// The 13 flags of a year's text file; false when its flags file holds no
// matching record (flags all 0 then).
bool ReadTizkorotFlags(const QString& textPath, std::array<std::int16_t, kTizkorotFlags>& flags);
// The years (four characters) of the reminder files of the current file, in
// the order of their names.
QStringList TizkorotYears();

// ---- The window ---------------------------------------------------------------------
class frmTizkorot : public QDialog {
    Q_OBJECT
public:
    explicit frmTizkorot(QWidget* parent = nullptr);
    ~frmTizkorot() override;

    // Shows the window modally on the current tax year gShnatMas (the menu,
    // the check at entry into a file, the journal's entry months).
    static void ShowTizkorot();

    // Asks to save changed text of the shown year (before a change of year,
    // a deletion, the unload); gDirty is cleared whatever the answer.
    void Chkiftosave();

    QString shownYear() const { return year_; }

    // Handlers, public for callers that act as the user would.
    void cmdShmorClick();
    void optTizkorotClick(int index);
    void cboTizkorotClick(int index);
    void cboTizkorot1Click(int index);
    void mskDateTizkorotEnter();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    void Activate();
    void FillYearLists();
    void ShowText();
    void ReadFlags();
    void SaveFlags();
    void FocusText();

    QPlainTextEdit* txtTizkorot;
    QPushButton* cmdShmor;
    QLabel* Label1;
    QGroupBox* fraHodesh;
    QLabel* lblHodeshKlita;
    QCheckBox* chkHodesh[kTizkorotFlags];
    QRadioButton* optTizkorot[3];
    QComboBox* cboTizkorot;
    QComboBox* cboTizkorot1;
    DateBox* mskDateTizkorot;

    QString year_;
    RecordFile flagsFile_;
    bool activated_ = false;
    bool filling_ = false;
    bool loadingText_ = false;
    bool unloaded_ = false;
};

} // namespace kem
