#pragma once
// The switch of the year's shared files to the previous tax year for an
// income and expense account card opened from a report's preview, and the
// running totals of a customer ledger card.
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace kem {

// ---- Saved context of the program's own year -----------------------------
// Set while another tax year is shown; empty (texts empty, number 0)
// otherwise. The ledger cards that move to other years use the same five.
extern QString gSavedTikStem;
extern QString gSavedShnatMas;
extern int gSavedShnatMasNum;
extern QString gSavedMismachPath;
extern QString gSavedIndPath;

// A context is saved: gSavedShnatMasNum is not 0 and gSavedMismachPath not empty.
bool YearContextSaved();
// Empties the saved context.
void ClearSavedYearContext();

// ---- Account card from a preview row ---------------------------------------
extern int gKartisYearKind;           // 2: the account card being opened shows the previous year (it sets 0 back)
extern int gRvPreviewKind;            // 1 or 2 while the rows of the preview can be clicked
extern std::int32_t gKartisRvexAccount; // index account whose card is shown

// What ShowKartisFromPreview needs of folders built later.
struct KartisPreviewHooks {
    // Shows the income and expense account card frmShowKartis_RVEX of
    // gKartisRvexAccount without waiting.
    std::function<void()> ShowKartisRvex;
    // Disables every top menu of the main window.
    std::function<void()> DisableMainMenus;
};
KartisPreviewHooks& GetKartisPreviewHooks();

// Closes the year settings, the index, the journal, the customer index and
// the month and VAT control file, saves the context, points the stem and the
// path prefixes at gShnatMasPrev and opens the five files there (each opener
// creates its file when missing). gShnatMasPrev keeps its value. Refused
// (false, nothing changed) while a context is already saved.
bool SwitchToPreviousYear();
// Restores the saved context, reopens the same five files for it and empties
// the context. Nothing (false) when no context is saved.
bool ReturnToCurrentYear();

// A clicked row of the preview: nothing unless gRvPreviewKind is 1 or 2.
// For an account of the index, kind 1 shows this year's card (gKartisYearKind
// 0), kind 2 the previous year's (gKartisYearKind 2), which the card reads
// from that year's own files without switching the program's year; the main
// menus are disabled in every case that gets past the first test.
void ShowKartisFromPreview(std::int32_t account, int kind);

// ---- Running totals of a customer ledger card ------------------------------
extern QString gKartisLineMark;       // DebitCreditMark of the line being added
extern double gKartisLineAmount;      // its amount
extern std::int32_t gKartisLineAccount; // its account: element of gKartisBalances, and the
                                      // counter account tested against the deposit accounts
extern double gKartisDebitTotal;
extern double gKartisCreditTotal;
extern std::vector<double> gKartisBalances; // indexed by account
extern double gPikadonDebit;
extern double gPikadonCredit;
extern double gHotzDebit;
extern double gHotzCredit;
extern double gOtherDebit;
extern double gOtherCredit;

// Clears the card's totals and sizes gKartisBalances for accounts 0..count.
void ClearKartisTotals(std::int32_t accountCount);
// Adds the line to the debit or credit total and to its account's balance
// ("ח" adds, "ז" subtracts; any other mark adds to both totals only).
void AddToKartisTotals();
// The same with the totals kept apart for the deposits account, the
// client-expenses account and every other account.
void AddToKartisTotalsPikadon();
// The same with the deposits and client-expenses accounts of the year the
// card shows (another tax year numbers its accounts apart).
void AddToKartisTotalsPikadon(std::int32_t pikadon, std::int32_t hotzLakoach);

} // namespace kem
