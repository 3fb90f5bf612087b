#pragma once
// The document kinds and their files: selecting a kind opens its header and
// line files under gMismachPath and sets the current kind; the next document
// number; the document settings hms with the first numbers; the files read
// beside the current kind; the opening of the document year.
#include <cstdint>
#include <functional>

#include <QString>

#include "shared/tikentry.h"

namespace kem {

// Selecting a kind: closes the files of the previous kind, opens the kind's
// pair (and the second pair of kinds 2 and 12), sets gMismachKind,
// gMismachTitle and gMismachPrintKind.
void OpenMismachIska();
void OpenMismachHeshKab();
void OpenMismachHesh();
void OpenMismachKbz();
void OpenMismachKabala();
void OpenMismachHafkada();
void OpenMismachShovarPkHz();
void OpenMismachThIska();
void OpenMismachTzIska();
void OpenMismachThMas();
void OpenMismachTzMas();
void OpenMismachTM();

// The selector of a kind 1..12 (nothing for any other kind).
void OpenMismachKind(int kind);
// gMismachLayout of a kind: 1 documents with lines, 2 receipts (3, 5),
// 3 deposit vouchers (10).
int MismachLayoutOf(int kind);

// Counts the open files of the current kind again: gMismachCount with the
// header and line counts of its main pair (of its receipt pair for kinds 3,
// 5 and 10), as the printing window's range check reads them.
void RecountMismachFiles();

// Closes the four files of the current kind.
void CloseMismachFiles();
// Opens the pair named by the header and line extensions ("hhr", "hhm") and
// counts their records.
void OpenMismachFiles(const QString& headExt, const QString& lineExt);
// Header records of the kind plus its first number; 0 when the kind has
// neither. Also kept in gNextMismachNumber.
std::int32_t NextMismachNumber();
// Opens hms when it is closed and caches the 13 first numbers.
void OpenFileHms();
// Reads the current kind's settings into gRecHms and sets
// gMismachRemarksPresent.
void LoadMismachRemarks();
// Sets gMismachKind from gMismachPrintKind.
void MismachKindFromPrintKind();

// Files opened beside the current kind; each recounts at every call.
void OpenFileHir();
void OpenFileHim();
void OpenFileKdr();
void OpenFileKdm();
void CloseLinkedMismachFiles();
void OpenFileTna();
void OpenFileKtl();

// Settles the saves that stations left unfinished in the kinds of the year
// (a station that ended in the middle of a save; DocumentSave.h), each under
// its kind's lock.
void RecoverDocumentSaves();

// The opening of the document year: the year's income codes kdd, the
// question for a new year, the check of last year's movements and the
// year-opening window. True when the year is entered and the caller's work
// may go on; false when the year was left for the chooser (a file that could
// not be read), was handed over to the year-opening window, or the program
// ends.
bool OpenShanaMismachim();
// The same, as the entry into the file stands after it.
TikEntry EnterShanaMismachim();
// Warns once when the movements of the year hold amounts not yet taken into
// the income and expense journal.
void WarnUntransferredDocs();

// Prints one saved document again through the document printing window:
// `kind` is the MismachKind (1..12; any other does nothing), `number` the
// document number as text. The kind is selected with its files, one copy.
void ReprintMismach(int kind, const QString& number);
// The document a customer movement comes from, by its TnaSourceKind: a
// receipt-part payment (10) is the tax invoice/receipt, a deposit voucher's
// movement (11) the voucher, a delivery note's (111) the delivery note, a
// payment-part payment (20) the payment voucher; 0 for none.
int MismachKindOfMovement(int sourceKind);
// ReprintMismach for the lists that show movements (journal, book, cards).
void ReprintMismachOfMovement(int sourceKind, const QString& number);

// The year-opening window of documents, frmPtihatShanaH: the registered
// handler shows it without waiting. Without one, the opening of the year says
// so and the year is entered as it stands (OpenShanaMismachim).
void SetPtihatShanaHandler(std::function<void()> show);
bool HasPtihatShanaH();
void ShowPtihatShanaH();

// Makes the routines above the ones that opening a business file calls, and
// registers the windows of document issuing.
void RegisterIssuingHooks();

} // namespace kem
