#pragma once
// The check of one journal line before it may be saved, and the rules of the
// two trust accounts ("פקדון", "ה.לקוח"). The checks stop at the first fault:
// it is told to the user (a beep and a message, or a question) and named by
// the column of the cell to correct. They read the line and the counts of
// the index and the customer index, and write no file.
//
// Globals: reads gIndCount, gLkhCount, gKlitaMonthText, gKlitaMonthName,
// gShnatMas; sets gChosenIndAccount (the line's account), gLkhRecNo (its
// customer) and gPikadonRuleFailed; CheckDate sets gDateError, the questions
// gMsgAnswer.
#include "journal/JournalLine.h"

namespace kem {

struct LineCheckContext {
    // The line is the grid's new last row, not yet in the journal: when its
    // code or details are empty it is refused without a message.
    bool unsavedNewRow = false;
    // A draft line (record number from gFirstDraftRecord on): its month and
    // year are asked about when they differ from the entry month and the
    // tax year.
    bool draft = false;
    // The date questions are off (set here when the user says so).
    bool skipDateChecks = false;
    // The save writes the line's amounts (not so on a permanent line of an
    // entry month other than 1): they are checked.
    bool amountsWritten = true;
    // The amount the record keeps when its amounts are not written.
    double keptAmount = 0;
};

// The largest amount of a journal line, in shekels, to the agora: what the
// record, the reports and the files made from the journal hold (the detailed
// VAT file has 9 digits of shekels for the VAT of a line).
inline constexpr double kMaxJournalAmount = 999999999.99;

struct LineCheckResult {
    bool failed = false;
    int faultCol = -1;             // where the cursor goes
    bool incompleteNewRow = false; // refused as an unfinished new row
    bool dateConfirmed = false;    // a date question was answered Yes
};

// The whole check (CheckKltRow). A one-digit day or month is padded with
// "0" in the line first.
LineCheckResult CheckKltLine(JournalLine& line, LineCheckContext& ctx);

// The rules of the trust accounts alone (CheckPikadonRow), for the line's
// customer gLkhRecNo. False, with the fault's column, when they refuse it.
bool CheckPikadonLine(const JournalLine& line, int& faultCol);

// The month and year questions of a draft line (step 11 of the check), for
// a caller that asks them for a whole entry. False when the user declined;
// faultCol is then the month or the year.
bool AskLineDateQuestions(const JournalLine& line, LineCheckContext& ctx, LineCheckResult& result);

} // namespace kem
