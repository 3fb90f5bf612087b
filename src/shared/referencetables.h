#pragma once
// Fixed knowledge used by several windows: the VAT rate of a tax year and
// month, the VAT part of an amount that includes VAT, bank names, the towns of
// the execution offices, and the table of assessing offices (pshooma).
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
// First entry of every assessing-office list.
QString PshoomaPrompt();
// The entry of one office: characters 5..20 of the record, two blanks and
// characters 61..62.
QString PshoomaEntryText(const RecPshooma& rec);
// The whole pick list: the prompt, then offices 1..gPshoomaCount, so that the
// index of an entry is the office number. Opens the table when needed; the
// records are read through gRecPshooma.
QStringList PshoomaPickList();

} // namespace kem
