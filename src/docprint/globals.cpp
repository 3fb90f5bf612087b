/*
 * Holds the single definition of each variable that document printing shares; these outlive any
 * one document, so a value stays until other code sets it again.
 */
#include "docprint/globals.h"

namespace kem {

// Copies count from 1, so 0 stands before the first.
int gCopyNumber = 0;
bool gPrintSemel = true;
bool gPrintBlackWhite = false;
int gTitleRuleChar = 0;
std::array<float, 7> gColumnX{};
float gHakzaaLineY = 0;
int gOptZeva = 0;

std::int32_t gMismachDate = 0;
bool gVariousCustomers = false;
bool gExecutionDebtor = false;
bool gExpenseVoucher = false;
bool gReprintFromIntake = false;

std::int32_t gLineRecord = 0;
QString gPrintLineText;
QString gPayCheque;
int gPayBank = 0;
int gPayBranch = 0;
QString gPayAccount;
QString gPayDueDate;
double gCashAmount = 0;
bool gPaymentRows = false;
double gDocVat = 0;

bool gPerutMale = false;
bool gIntakeOnlyOpen = false;
bool gIntakeNoSummaries = false;
int gIntakeByCustomer = 0;

bool gSignError = false;
WrittenFile gSignedPdf;

} // namespace kem
