#pragma once
// The business details window's work on <tik>.hkm, apart from its window:
// the boxes of the record, the closing checks, SaveHkm and the renaming of
// the business file's line in hevrot.hvr.
#include <QString>

namespace kem {

struct RecHkm;

struct HkmBoxes {
    QString txtShamHevra;
    QString txtStreet;
    QString txtTown;
    QString txtTikMasHachnasa;
    QString txtTikNikoiim;
    int cboPshooma = 0;          // the office chosen, 0 none
    QString txtHoolia;
    QString txtMisparBait;
    QString txtMikood;
    QString txtTeudatZehoot;
    QString txtOsekMorshe;
    QString txtMisradMam;
    QString txtTel1;
    QString txtTel2;
    QString txtFax;
    QString txtEmail;
    int optKodSoogEseq = 0;      // 0..5; -1 none chosen
    int cboShitatRishoom = 0;
    int cboSnifim = 0;
    QString txtRashi;
    QString txtMishni;
};

// The boxes of a stored record; pshoomaCount is the number of records of
// the office table (an office outside it shows none).
HkmBoxes HkmBoxesFromRecord(const RecHkm& rec, int pshoomaCount);

enum class HkmField { None, OsekMorshe, TikMasHachnasa, TeudatZehoot, TikNikoiim, Mishni, Rashi };

// The checks before the window closes, in their order; the first refusal
// has shown its message and names the box that takes the focus. The
// identifying numbers are trimmed in place.
HkmField CheckHkmBoxes(HkmBoxes& boxes);

// A joined-file box as it is stored: four digits with leading zeros, "0000"
// for an empty box. Empty when the box holds no file number of 0..9999.
QString JoinedTikText(const QString& box);

// The record with the boxes written over it; every field the window does not
// show keeps its value.
void ApplyHkmBoxes(RecHkm& rec, const HkmBoxes& boxes);

// SaveHkm: writes the boxes over gRecHkm as record 1 of gHkmFile, reads it
// back into gRecHkm and refreshes gBusinessKind and gMisparTikMas.
void SaveHkm(const HkmBoxes& boxes);

// UpdateHevrotName: the first line of hevrot.hvr whose file number is the
// open file's gets the name; nothing when there is none.
void UpdateHevrotName(const QString& name);

} // namespace kem
