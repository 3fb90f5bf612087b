#pragma once
// The tax years of a business file: which exist. The file and year chooser
// lists them and the menus' moves between years ask about the others.
#include <QString>
#include <QStringList>

namespace kem {

// A tax year of business file `tik` exists when it was entered: its journal
// <gRoot><tik>\<tik><yy>.klt is there, whether it holds lines yet or not (a
// year opened for documents only has an empty one). A year whose index of
// income and expense accounts <tik><yy>.ind holds accounts exists too,
// though its journal be missing.
bool TikYearExists(const QString& tik, int year);
// The tax years of business file `tik` that exist, in descending order of
// the two-digit suffix of their files.
QStringList TikYears(const QString& tik);

} // namespace kem
