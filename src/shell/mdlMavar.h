#pragma once
// The work of the file and year chooser apart from its window: the list of
// business files hevrot.hvr (read, rebuilt from the business folders), the
// tax years of a file, the rules of the new-file boxes, and the entry into a
// file and year.
#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "shared/taxyears.h"
#include "shared/tikentry.h"

namespace kem {

struct HevrotRow {
    int number = 0;     // 1..9999
    QString name;       // 76 characters as stored
    QString groupText;  // "כללי" for group 0 or less, else the number
};

// The rows of hevrot.hvr whose number is 1..9999, in record order.
QList<HevrotRow> ReadHevrotList();
// hevrot.hvr holds data.
bool HevrotHasData();

// A folder name of exactly four digits 0..9.
bool IsBusinessFolderName(const QString& name);

// RebuildHevrotList, the file part: writes one record per business folder
// of the data root, in the folder listing's order (number and the first 70
// characters of the name in record 1 of <tik>.hkm, "שם תיק" when blank or
// missing); later records keep their fields with number 0. progress gets
// (folders counted, scale). Returns the number of business folders.
int RebuildHevrotFile(const std::function<void(int counted, int scale)>& progress = {});

// The tax years of a file (TikYearExists, TikYears): shared/taxyears.h.

// Leaving the year box of a new file: the text as it becomes ("7" →
// "2007", "95" → "1995"), or false when it is refused (three characters, a
// four-digit year of 0 or past the computer's year + 1, a year the stem
// cannot carry). An empty box is left alone (true).
bool NewFileYearOnLeave(QString& text, int computerYear);
// The year box can make a stem: two digits or an admitted four-digit year.
bool NewFileYearComplete(const QString& text, int computerYear);

// The two characters of a four-digit tik number box, padded ("12" → "0012");
// false when the value is not 1..9999 or the text is no number.
bool NewFileNumberOnLeave(QString& text);

// fxMavarHevra_Shana: enters the business file and year named by gTikStem,
// the chooser's choice: every data file closed (numfl kept), gTikStem stored
// in numfl, the year entered as every road enters one (OpenTikFiles), with
// `taken` done once the file and year are taken (the chooser closes there),
// then the file's letterhead, the caption, the year's grid files and the
// entry checks. It goes no further once an entry has left the file: how
// the entry ended (Entered when the file and year were entered whole).
TikEntry fxMavarHevra_Shana(const std::function<void()>& taken = {});

} // namespace kem
