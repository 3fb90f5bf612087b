#pragma once
// The consumer price index table <gRoot>madadwin.mdd (base September 1951):
// one RecMadad of twelve months per year, record = year - 1949; a value of 0
// or less is a month not entered.
//
// The figures the program ships, and any a user adds, are kept in text
// files of one month a line:
//
//   # a comment; blank lines are skipped
//   1993 11 15805361.66
//
// year (1950 and later), month (1..12) and the index value, separated by
// blanks or tabs; a period is the decimal point. The shipped file is
// madad.txt of the program's data folder "madad"; a user may add lines to
// <gRoot>madad.txt. OpenMadadTable fills every month of the table that holds
// no value from these files; a value already in the table (typed in the
// price-index window) is never replaced.
#include <QList>
#include <QString>

#include "assets/records.h"

namespace kem {

struct MadadEntry {
    int year = 0;
    int month = 0;
    double value = 0;
};

// The entries of one such file; lines that do not read as an entry are
// skipped. Empty when the file does not exist.
QList<MadadEntry> ReadMadadText(const QString& hostPath);
// Fills the empty months of the open table from the entries; the number of
// months written.
int MergeMadadEntries(const QList<MadadEntry>& entries);

// The shipped file's host path, empty when there is none.
QString ShippedMadadFile();
// The user's file, "<gRoot>madad.txt".
QString UserMadadFile();

// OpenFileMadad, then the empty months filled from the shipped file and the
// user's file.
void OpenMadadTable();
// The same filling at start-up: the table is left closed when it was.
void InstallMadadTable();

// Record of a year; false (and a zero record) for a year before 1950.
// Opens the table when it is closed.
bool ReadMadadYear(int year, RecMadad& rec);
// Writes the year's record (a record past the end extends the file).
void WriteMadadYear(int year, const RecMadad& rec);

} // namespace kem
