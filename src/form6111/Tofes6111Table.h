#pragma once
// The form-6111 code table tofes.6111 of the data root and the rules of the
// tax years: the table is built from its text source (data/form6111/
// tofes6111.txt, or tofes6111.txt in the data root when the user wrote one),
// read whole for the windows, and indexed by code for the year.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "form6111/records.h"

namespace kem {

// One line of the table as the windows use it.
struct Tofes6111Line {
    std::int16_t code = 0;
    QString title;          // trimmed
    std::int16_t kind = 0;  // 0 a code line
};

// The lines of a text source ("code | kind | title"); lines that do not
// follow the layout are skipped.
std::vector<Tofes6111Line> ReadTofes6111Text(const QString& hostPath);

// Makes sure <gRoot>tofes.6111 exists: built from the user's tofes6111.txt
// of the data root when that is newer than the table, else from the shipped
// source when the table is missing or empty. Never touches an open table.
void InstallTofes6111Table();
// InstallTofes6111Table, then OpenFileTofes6111.
void OpenTofes6111();
// Every record of the open table, record n at [n - 1].
std::vector<Tofes6111Line> ReadTofes6111Lines();

// The lines of a data text of this folder, without blank lines and lines
// starting with "#" (UTF-8).
QStringList ReadForm6111DataLines(const QString& hostPath);
// Host path of a data file shipped with the program (data/form6111), or empty.
QString ShippedForm6111File(const QString& name);
// The text a table of the data root is to be built from: the user's text of
// that name in the data root when it is newer than the table (or there is no
// table), else the shipped text when there is no table; empty when the table
// stands as it is.
QString Form6111TableSource(const QString& table, const QString& textName);

// Heading lines of the chooser: kinds 1, 2, 3, 5 and 33.
bool IsTofes6111Heading(std::int16_t kind);

// ---- Rules of the tax years (data/form6111/years6111.txt) -----------------
// The chooser does not offer the code in the tax year gShnatMasNum: it is
// hidden there, or the coding window would not accept it.
bool IsKod6111Hidden(int code);
// The coding window does not accept the code in the tax year (no place in
// the code amounts).
bool IsKod6111Excluded(int code);
// The code is void in the tax year: the file for the tax authority is
// refused while a coding row holds it.
bool IsKod6111Void(int code);
// What a user is told of a code void in the tax year where it is given to an
// account; empty when the code is not void.
QString Kod6111VoidMessage(int code);
// Forgets the rules read, so that the next question reads them again.
void ReloadKod6111YearRules();

// The code index of the tax year: [c] the record number of the code line
// that stands for code c (1..9999), the later one of two; 0 = not available.
std::vector<std::int16_t> BuildKod6111Record(const std::vector<Tofes6111Line>& lines);

} // namespace kem
