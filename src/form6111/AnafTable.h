#pragma once
// The economic branch table <gRoot>anafKalkali11.hsb (records of 512 bytes,
// RecAnaf) and its index gAnafIndex by branch code, and the saved list of
// the branch chooser <gRoot>help\GridAnafKalkali11.tlq. Both are built from
// a text source: data/form6111/anafKalkali11.txt shipped with the program,
// or anafKalkali11.txt in the data root when the user wrote a newer one.
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

// One branch of the text source.
struct AnafEntry {
    std::int16_t code = 0;
    QString name;              // shown by the general details and the chooser
    QString description1, description2;
};

// The branches of a text source ("code | name | description | description").
std::vector<AnafEntry> ReadAnafText(const QString& hostPath);

// Builds the table from its text source when that is due; never while the
// table is open.
void InstallAnafKalkali();
// Opens the table once and builds gAnafIndex (the later of two records of a
// code wins); a second call does nothing while the table is open.
void LoadAnafKalkali();
// The name (third description, trimmed) of a branch 1..9900 of the table;
// false when the table has no such branch. Reads the record into gRecAnaf.
bool AnafName(int code, QString& name);

// The open table holds no branch (the list was never installed).
bool AnafTableEmpty();

// "<gRoot>help\GridAnafKalkali11.tlq".
QString AnafGridPath();
// The chooser's rows: column 3 holds the code in four digits and the name.
QString AnafGridText(std::int16_t code, const QString& name);

} // namespace kem
