#pragma once
// The printed income and expense account cards: one landscape print job of
// the print engine, per account a heading, its movement lines and a totals
// block; every page starts with the report header, and an account that runs
// onto a new page repeats its heading as a continuation.
#include <array>

#include <QString>

#include "cards/kartisrvexall.h"

namespace kem {

class TiloPrintEngine;

class RvexAllPrinter {
public:
    RvexAllPrinter(const RvexAllChoice& choice, const QString& year);
    // Opens the job: the engine's preview, "arial" 9, landscape.
    void begin();
    void card(const RvexAllCard& card);
    // Ends the job, scrolled to the middle; the preview shows it.
    void end();

    // X of the mark (0) and of columns 1..10, twips from the right margin.
    float colX(int i) const { return x_[std::size_t(i)]; }

private:
    TiloPrintEngine& e() const;
    void at(int col, const QString& text, bool endLine = false);
    void atX(float x, const QString& text, bool endLine = false);
    void pageHeader();
    void heading(bool continued);
    void afterLine();
    void totals();
    void totalsLine(const QString& label, const std::array<double, 3>& sums);
    void amountRule(const QString& rule);

    RvexAllChoice choice_;
    QString year_;
    QString period_, totalsCaption_;
    std::array<float, 11> x_{};
    const RvexAllCard* card_ = nullptr;
};

} // namespace kem
