#pragma once
// The document kinds and their files: selecting a kind opens its header and
// line files under gMismachPath and sets the current kind; the next document
// number; the document settings hms with the first numbers; the files read
// beside the current kind; the opening of the document year.
#include <cstdint>
#include <functional>

#include <QString>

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

// The opening of the document year: the year's income codes kdd, the
// question for a new year, the check of last year's movements and the
// year-opening window.
void OpenShanaMismachim();
// Warns once when the movements of the year hold amounts not yet taken into
// the income and expense journal.
void WarnUntransferredDocs();

// The year-opening window of documents, frmPtihatShanaH: the registered
// handler shows it without waiting.
void SetPtihatShanaHandler(std::function<void()> show);
void ShowPtihatShanaH();

// Makes the routines above the ones that opening a business file calls, and
// registers the windows of document issuing.
void RegisterIssuingHooks();

} // namespace kem
