#pragma once
// The printed group ledger cards: one print job of the print engine, a card
// per account of the run (kartisgroup.h) with its header block, its lines
// with the running balance, its totals, the breakdown of the balance by
// counter account and the tax the customer withheld; every page that a card
// runs onto repeats the report header and the card's headings.
#include <QString>

#include "cards/kartisgroup.h"

namespace kem {

class TiloPrintEngine;

class KartisGroupPrinter {
public:
    KartisGroupPrinter(const KartisGroupChoice& choice, const KartisYear& year, bool trust);
    // Opens the job: the engine's preview, the font or landscape pages.
    void begin();
    void card(const KartisGroupCard& card);
    // Ends the job; the preview shows it.
    void end();

    // X of the printed columns 1..11, twips from the right edge.
    float colX(int i) const { return colX_[i]; }

private:
    TiloPrintEngine& e() const;
    void at(float x, const QString& text, bool endLine = false);
    void reportHeader();
    void cardHeader();
    void pageCheck();
    void line(const KartisLine& l);
    void amountAndBalance(const KartisLine& l);
    void totals();
    void breakdown();
    void withholding(const KartisGroupCard& card);

    KartisGroupChoice choice_;
    const KartisYear& year_;
    bool trust_;
    QString title_, caption_;
    float colWidth_[12] = {};
    float colX_[12] = {};
    float creditOffset_ = 350;  // mCreditOffset
    float amountFontSize_ = 8;  // mAmountFontSize
    bool headerPrinted_ = false; // mHeaderPrinted
    const KartisGroupCard* card_ = nullptr;
};

} // namespace kem
