#pragma once
// The customer card's work on the customer index, apart from its window: the
// boxes of one account, showing an account, the checks before a save, the
// save itself, browsing by kind and the pick-list refresh on closing. frmIL
// copies its controls into LakoachCardBoxes before each call and back after.
#include <cstdint>

#include <QString>
#include <QStringList>

#include "shared/reclkh.h"

namespace kem {

// The boxes and lists of the card, by control name.
struct LakoachCardBoxes {
    QString txtMisparLakoha;
    QString txtKodLakoha;
    QString txtShameLakoha;
    QString txtStreet;
    QString txtNumber;
    QString txtTown;
    QString txtMikud;
    QString txtTaDoar;
    QString txtMikudTaDoar;
    QString txtTownDoar;
    QString txtStreet1;
    QString txtNumber1;
    QString txtTown1;
    QString txtMikud1;
    QString txtTel1;
    QString txtTel2;
    QString txtFax;
    QString txtKvuza;
    QString txtHatach;
    QString txtTaarif;
    QString txtIshKesher;
    QString txtTelIshKesher;
    QString txtUserName;
    QString txtEmail;
    QString txtEmailSherutShnati;
    QString txtRemarkKlali;
    QString txtOsekmorshe;
    QString txtTz;
    QString txtTikNik;
    QString txtAhoozNikooi;
    QString txtSoogNikooi;
    QString txtIsuk;
    QString txtNameIzkoor;
    QString txtParameterIzkoor;
    // The password box: what the user typed since the account was shown.
    // The stored password is never shown; passwordStored tells the window
    // whether one exists, so that it can show a mask.
    QString txtPassword;
    bool passwordTyped = false;
    bool passwordStored = false;
    // List entries; -1 none chosen.
    int cboCountry = -1;
    int cboPshooma = 0;          // the office chosen, 0 none
    int cboToshav = 0;
    int cboMaamad = 0;
    int cboMismachMemuhshav = -1;
};

// The assessing offices the card offers: the account keeps the office number
// in two characters, so the list stops at office 99.
inline constexpr int kLakoachPshoomaMax = 99;

// Entries of the card's lists.
QStringList ToshavEntries();             // "0 - תושב ישראל", ...
QStringList MaamadEntries();             // "1 - עצמאי", ...
QStringList MismachMemuhshavEntries();
inline constexpr int kToshavForeign = 2;  // "4 - תושב חוץ"
inline constexpr int kMaamadPrivate = 3;  // "4 - פרטי"

// What a check refused, so that the window can put the focus there.
enum class LakoachBox { None, Code, Name, Street, Number, Town, Kvuza, Osekmorshe, Tz };

enum class LakoachSaveResult {
    Nothing,   // a new card with neither code nor name: nothing written
    Refused,   // a check refused the account (message shown)
    Failed,    // its write or flush failed (message shown): still to be saved
    Saved,
};

// One opening of the customer card. The record number is gLkhRecNo; the
// kind is gLakoachKind as it stood when the card was made.
class LakoachCard {
public:
    explicit LakoachCard(int kind);

    int kind() const { return kind_; }
    LakoachCardBoxes& boxes() { return boxes_; }
    const LakoachCardBoxes& boxes() const { return boxes_; }

    // The account shown is not yet in the file.
    bool isNew() const { return isNew_; }
    bool includeCut99() const { return includeCut99_; }
    bool checkFailed() const { return checkFailed_; }
    bool savedOnce() const { return saved_; }
    const QString& shownCode() const { return shownCode_; }
    LakoachBox refusedBox() const { return refusedBox_; }

    // Starts the card on gLkhRecNo: an account of the file is shown, any
    // other number starts a new account of the kind.
    void load();
    // ShowLakoachInIL: reads record gLkhRecNo into gRecLkh and fills the boxes.
    void showAccount();
    // CheckLakoachInIL. On a refusal the message has been shown and the
    // group or code box may have been reset.
    bool check();
    // SaveLakoachFromIL. closeAfterSave: no confirmation message (the
    // caller closes the card).
    LakoachSaveResult save(bool closeAfterSave);

    // Browsing; true when an account qualified and is now shown.
    bool first();
    bool last();
    bool next();
    bool previous();
    void toggleCut99() { includeCut99_ = !includeCut99_; }
    // A new account of the kind in the boxes (the caller saves first).
    void startNew();

    // After the card closes: whether the pick list of the kind is to be
    // rebuilt, and the rebuild itself.
    bool needsPickListRebuild(bool closeAfterSave) const;
    void rebuildPickList() const;

    // Whether the account shown exists in the file and has unsaved changes.
    bool asksOnClose() const;

private:
    bool qualifies(const RecLkh& rec) const;
    bool showIfFound(std::int32_t from, std::int32_t to);
    void fillBoxes(const RecLkh& rec);
    // The boxes over rec: all of them without `shown`, else only those that
    // differ from `shown`.
    void applyBoxes(RecLkh& rec, const LakoachCardBoxes* shown) const;
    // A customer's card with no dealer number whose status is not private:
    // asks whether it is a private customer, and marks it so on Yes.
    void offerPrivateStatus();
    bool refuse(LakoachBox box, const QString& message);

    int kind_;
    LakoachCardBoxes boxes_;
    LakoachCardBoxes shown_;   // the boxes of the account as shown or last saved
    bool isNew_ = true;
    bool includeCut99_ = false;
    bool checkFailed_ = false;
    bool saved_ = false;
    bool newAccountSaved_ = false;
    QString shownCode_;
    LakoachBox refusedBox_ = LakoachBox::None;
};

// Captions of the card by kind.
struct LakoachCaptions {
    QString window, lbl1Kod, lbl1Sham;
    QString cmdNextCust, cmdPreviousCust, cmdFirstCust, cmdLastCust, cmdAddCust, cmdChooseCust;
};
LakoachCaptions LakoachCaptionsOfKind(int kind);
// Caption of the cut-99 button for the flag.
QString Cut99Caption(bool includeCut99);
// The group box of a new account of the kind ("0", "501", ...; empty for 4).
QString DefaultGroupText(int kind);

// The question asked when an account with unsaved changes is closed.
QString LakoachCloseQuestion();
// Asked of a customer's card saved with no dealer number, its status not private.
QString PrivateStatusQuestion();

// The withholding-type table: code and text of each of the twelve rows.
struct SoogNikooi {
    const char* code;
    QString text;
};
const QList<SoogNikooi>& SoogNikooiTable();
QString SoogNikooiHeader();

// The zip migration of the customer index: when record 1 does not carry the
// marker, every record's three five-character zips are copied into the
// seven-character ones and record 1 gets the marker. Works on gLkhFile
// (opened when needed); nothing for an empty index.
void MigrateLkhZips();

} // namespace kem
