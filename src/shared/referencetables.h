#pragma once
// Fixed knowledge used by several windows: the VAT rate of a tax year and
// month, the VAT part of an amount that includes VAT, bank names, the towns of
// the execution offices, and the table of assessing offices (pshooma).
#include <limits>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kem {

struct RecPshooma;

// The standard VAT rate of Israel, in percent, for a tax year and a month.
double VatRateForMonth(int taxYear, int month);
// Sets both elements of gVatRate for gShnatMasNum and the month (1..12).
void SetVatRate(int month);

// gVatOfAmount = the VAT inside gAmountWithVat at gVatRate[0] when income
// code gCurKod (read into gRecKdd from gKddFile) is liable to VAT, else 0.
// Not rounded.
void CalcVatFromKod();

// Name of a bank by its code; empty for a code outside the table.
QString GetBankName(int bankCode);
// Town of an execution office by its code; empty for a code outside the table.
QString GetExecutionOfficeTown(int officeCode);

// Opens <gRoot>pshooma (records of 90 characters) when it is not open and
// sets gPshoomaCount.
void OpenFilePshooma();

// One office of the text the table is built from (data/pshooma/pshooma.txt,
// or pshooma.txt in the data root): its number and name.
struct PshoomaEntry {
    int number = 0;
    QString name;
};
// The offices of such a text ("number | name" lines; "#" lines and blank
// lines skipped, numbers outside 1..99 and lines without a name refused).
QList<PshoomaEntry> ReadPshoomaText(const QString& hostPath);
// The table of those offices: record n is office n, characters 5..20 the name
// and 61..62 the number in two digits; numbers without an office get a blank
// record.
QByteArray BuildPshoomaTable(const QList<PshoomaEntry>& offices);
// Builds <gRoot>pshooma from the user's pshooma.txt in the data root when it
// is newer than the table, else from the shipped list when the table is
// missing or empty; a table that stands is kept, and nothing is done while
// the table is open.
void InstallPshoomaTable();
// First entry of every assessing-office list.
QString PshoomaPrompt();
// The entry of one office: characters 5..20 of the record, two blanks and
// characters 61..62.
QString PshoomaEntryText(const RecPshooma& rec);
// One office of a pick list: its number and its entry (PshoomaEntryText).
struct PshoomaOffice {
    int number = 0;
    QString text;
};
// The offices every list of assessing offices offers, after its prompt: the
// records of the table up to `maxOffice` that name an office, in the order
// of their numbers; a blank record (a number without an office) is left
// out, so the place of an entry is not its number. Opens the table when
// needed; the records are read through gRecPshooma.
QList<PshoomaOffice> PshoomaPickList(int maxOffice = std::numeric_limits<int>::max());
// The name of assessing office officeNo (characters 5..20 of its record,
// trimmed), read through gRecPshooma; empty for 0 or a number outside the
// table. Opens the table when needed.
QString PshoomaName(int officeNo);

} // namespace kem
