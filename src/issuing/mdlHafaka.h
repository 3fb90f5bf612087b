#pragma once
// The rules of the issuing window frmHafaka that need no window: which kinds
// have which grids, the texts of its lists, the VAT caption, the checks of a
// chosen customer and the customer's balance before the document on screen.
#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

namespace kem {

class RecordFile;
struct RecLkh;

// ---- Kind groups -----------------------------------------------------------
// Kinds with the lines grid: 1, 2, 4, 6..9, 11, 12.
bool KindHasLinesGrid(int kind);
// Kinds with the payments grid: 2, 3, 5, 10, 12.
bool KindHasPaymentsGrid(int kind);
// Receipt-type kinds, with the payments grid only: 3, 5, 10.
bool IsReceiptTypeKind(int kind);

// ---- Texts of the window ---------------------------------------------------
// The caption of the VAT rate: מע"מ, a blank, the rate as a plain number and
// "%" ("מע\"מ 17%", "מע\"מ 16.5%").
QString VatRateCaption(double rate);
// The document structures a kind offers, in the order of the list: regular;
// various customers (every kind but 10); execution-office debtor (kinds 2,
// 3 and 5).
QStringList MivneMismachItems(int kind);
// The structure character of a header record: "0", "#" or "@".
QString StructureCode(int structure);
// The execution offices of cboLishkatHozlap: "התעלם", then the 25 towns.
QStringList LishkatHozlapItems();
// The transaction types of cboSookIska.
QStringList SookIskaItems();
// The payment means of the payments grid's first column, in the list's
// order ("2-המחאה" first), and the text of one payment type (any type
// outside 1..7 gives "2-המחאה").
QStringList PaymentMeansItems();
QString PaymentMeansText(int paymentType);
// The PaymentType a first-column text names: its first digit, 0 for none.
int PaymentTypeOfText(const QString& text);
// The two hints the payments grid shows under the save button.
QString CardCompanyHint();
QString CreditDealHint();

// A text in the middle of a field of `width` characters, blanks before and
// after (the extra blank after).
QString CentredIn(const QString& text, int width);

// One row of the kind chooser: its text and the main-menu item it runs
// (empty for the last row, which only hides the chooser).
struct KindChoice {
    const char16_t* text;
    const char* menuItem;
};
inline constexpr int kKindChoiceCount = 17;
const std::array<KindChoice, kKindChoiceCount>& KindChooserRows();

// ---- The customer of a document --------------------------------------------
// A VAT-dealer or identity number stands for a number: nine characters,
// neither "999999999" nor "000000000".
bool IdNumberCounts(const QString& trimmed);
// The identity check of a chosen customer runs for every kind but 10, unless
// year option 37 is on and the tax year is 2011 or earlier.
bool IdCheckDue(int kind);
// The consent question about computerised documents is due: year option 29
// on, the record's consent neither "1" nor "2", kind 2 or 5.
bool ConsentQuestionDue(int kind, const RecLkh& rec);

// The first header record of 1..count (hir or kdr) of the customer that is
// still open (Closed "0"); 0 when none.
std::int32_t FirstOpenHeader(const RecordFile& headers, std::int32_t count, std::int32_t lakoach);

// The balance of customer-index account `lakoach` before the document on
// screen: the balance carried in the record, the draft journal lines of the
// account (from gFirstDraftRecord to gKltCount) and every movement of issued
// documents (tna) not yet taken into the journal. Needs gLkhFile, gKltFile
// and gTnaFile open; a closed file adds nothing. Positive is a debit.
double CustomerBalance(std::int32_t lakoach);

} // namespace kem
