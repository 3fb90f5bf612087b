/*
 * Fills the ledger card's grid and reshapes it on demand. Setup makes the columns and title rows,
 * AppendKartisLines hands the card's lines to a KartisRows source that makes their texts when
 * asked, CalcKartisBalance runs the balance down the rows, and the other append functions write
 * totals and breakdowns below. In the regular layout the column tells debit from credit; in the
 * trust layout the side mark is kept in the cell's Data. Totals and breakdown read global sums
 * that must be filled beforehand. Later sorts, subtotals and cuts work between the first movement
 * row and the lastRow they are given.
 */
#include "cards/KartisGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QColor>
#include <QHash>

#include "cards/globals.h"
#include "cards/kartislines.h"
#include "cards/kartisbuild.h"
#include "cards/kartisyear.h"
#include "platform/cp1255.h"
#include "issuing/mdlMismachim.h"
#include "platform/VsGrid.h"
#include "platform/VsGridModel.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"

namespace kem {

namespace {

constexpr CellAlign G = CellAlign::General;
constexpr CellAlign C = CellAlign::CenterCenter;
constexpr CellAlign R = CellAlign::RightCenter;

// Width, alignment, alignment in the fixed rows, and the headings of rows 2 and 3. The position in
// the table is the column number, so the order must agree with the kKc constants. A null heading
// leaves the cell unwritten, while an empty one writes an empty text.
const CardColumn kCols[kKartisCols] = {
    {240, G, C, u"", u""},
    {705, G, C, u"מספר", u"תנועה"},
    {930, R, C, u"חשבון", u"נגדי"},
    {810, C, C, u"חודש", u"קליטה"},
    {960, G, C, u"תאריך", u"ערך"},
    {780, G, C, u"מספר", u"אסמכתא"},
    {2625, R, C, u"", u"פרטים"},
    {1320, R, C, u"", u"חובה"},
    {1320, R, C, u"", u"זכות"},
    {1320, R, R, u"", u"חובה        זכות"},
    {1320, R, R, u"", u"יתרה"},
    {405, C, C, u"", u""},
    {1110, G, G, nullptr, nullptr},
    {960, G, G, nullptr, nullptr},
    {960, G, G, nullptr, nullptr},
    {960, G, G, nullptr, nullptr},
    {960, G, G, nullptr, nullptr},
};

const QString kAmountFormat = QStringLiteral("##0.#0");
const QString kDashes = QString(12, QChar(0x2013));
const QString kDoubleRule = QStringLiteral("============");
const QString kTotalAbbrev = QStringLiteral("סה\"כ");

QString Str(const char16_t* s) { return QString::fromUtf16(s); }

int AppendEmptyRow(VsGrid* grid) {
    grid->AddItem(QString());
    const int r = grid->Rows() - 1;
    // Merging is off in a new row; a caller that repeats a text over several cells turns it on
    // afterwards.
    grid->setMergeRow(r, false);
    return r;
}

QString SideOfBalance(double roundedBalance) {
    // Expects a balance already rounded: a remainder such as 0.0000001 would otherwise get a side
    // mark next to an amount shown as zero.
    if (roundedBalance == 0) return QString();
    return SideMarkText(roundedBalance > 0);
}

// A text over several cells of a row: the row merges its equal cells.
void SpanText(VsGrid* grid, int row, int col1, int col2, const QString& text) {
    grid->setMergeRow(row, true);
    for (int c = col1; c <= col2; ++c) grid->setTextMatrix(row, c, text);
}

// The grid's sort keys of sort option 0 to 7 (SortKartisRows); none for
// another number.
QList<SortKey> KartisSortKeys(int option) {
    // Options 5 and 6 sort on the amount key because the visible amounts are spread over several
    // columns. Option 7 is the one with two keys, the second deciding between rows of equal dates.
    switch (option) {
    case 0: return {{kKcNumber, GridSort::NumericAscending}};
    case 1: return {{kKcMonth, GridSort::NumericAscending}};
    case 2: return {{kKcDateKey, GridSort::GenericAscending}};
    case 3: return {{kKcReference, GridSort::TextAscending}};
    case 4: return {{kKcDetails, GridSort::TextAscending}};
    case 5: return {{kKcAmountKey, GridSort::NumericAscending}};
    case 6: return {{kKcAmountKey, GridSort::NumericDescending}};
    case 7: return {{kKcDate, GridSort::GenericAscending}, {kKcMonthKey, GridSort::NumericAscending}};
    default: return {};
    }
}

} // namespace

// Cutting the grid down to its fixed rows drops the rows of an earlier card. Columns from
// firstHidden on are hidden but remain in the grid, where sorting, cutting and the document kind
// read them.
void SetUpCardColumns(VsGrid* grid, const CardColumn* columns, int count, int firstHidden) {
    grid->setRows(kKartisFixedRows);
    grid->setCols(count);
    grid->setFixedRows(kKartisFixedRows);
    grid->setFixedCols(0);
    for (int c = 0; c < count; ++c) {
        const CardColumn& s = columns[c];
        grid->setColWidth(c, s.width);
        grid->setColAlignment(c, s.align);
        grid->setFixedAlignment(c, s.fixedAlign);
        grid->setColHidden(c, c >= firstHidden);
        if (s.heading2) grid->setTextMatrix(2, c, Str(s.heading2));
        if (s.heading3) grid->setTextMatrix(3, c, Str(s.heading3));
    }
}

void SetUpKartisGrid(VsGrid* grid, bool trust) {
    SetUpCardColumns(grid, kCols, kKartisCols, kKcAccountNo);
    grid->setColDataType(kKcMonth, CellType::Number);
    grid->setColDataType(kKcDate, CellType::Date);
    // Debit, credit, fees and balance must remain neighbouring columns: this loop and the kKcDebit
    // + i sums further down count on it.
    for (int c = kKcDebit; c <= kKcBalance; ++c) grid->setColFormat(c, kAmountFormat);
    grid->setColKey(kKcKind, QStringLiteral("soogmismach"));
    grid->setTextMatrix(0, kKcAccountNo, QStringLiteral("מספר אינדכס"));
    grid->setTextMatrix(0, kKcKind, QStringLiteral("סוג מסמך"));
    grid->setTextMatrix(0, kKcMonthKey, QStringLiteral("חודש של ז.פ."));

    // Has to follow SetUpCardColumns, which sets the hidden state of each column from its number
    // alone.
    grid->setColHidden(kKcFees, !trust);
    // The trust layout uses the three amount columns for client expenses, deposits and fees, each
    // holding both debits and credits.
    if (trust) {
        const QString heads[3] = {QStringLiteral("הוצאות  לקוח"), QStringLiteral("פקדונות"), QStringLiteral("שכר  טרחה")};
        for (int i = 0; i < 3; ++i) {
            grid->setTextMatrix(2, kKcDebit + i, heads[i]);
            grid->setCell(CellProp::Alignment, 2, kKcDebit + i, int(CellAlign::CenterCenter));
            grid->setTextMatrix(3, kKcDebit + i, QStringLiteral("חובה      זכות"));
        }
    }
}

QString KartisNameAndAddress(const RecLkh& rec) {
    // An empty part still leaves its separating blank, so a missing street shows as two blanks in
    // a row.
    return rec.name.trimmed() + QLatin1Char(' ') + rec.street.trimmed() + QLatin1Char(' ') +
           rec.houseNumber.trimmed() + QLatin1Char(' ') + rec.town.trimmed() + QLatin1Char(' ') + rec.zip.trimmed();
}

void WriteKartisTitleRows(VsGrid* grid, std::int32_t account, const RecLkh& rec, const QString& year) {
    const QColor green(0, 128, 0), blue(0, 0, 255);
    grid->setTextMatrix(0, 1, QStringLiteral(" "));
    grid->setTextMatrix(0, 2, QStringLiteral("מספר תיק"));
    grid->setTextMatrix(0, 3, QStringLiteral("במערכת:"));
    grid->setTextMatrix(0, 4, gTikNumber);
    grid->setTextMatrix(0, 5, QStringLiteral("שם התיק:"));
    grid->setTextMatrix(0, 6, gTikName);
    grid->setTextMatrix(0, 7, QStringLiteral("שנת מס:"));
    grid->setTextMatrix(0, 8, year);
    grid->setCell(CellProp::ForeColor, 0, 0, 0, 9, green);
    grid->setCell(CellProp::FontBold, 0, 4, true);
    grid->setCell(CellProp::FontBold, 0, 8, 0, 9, true);
    grid->setCell(CellProp::FontUnderline, 0, 4, true);
    grid->setCell(CellProp::FontUnderline, 0, 6, true);
    grid->setCell(CellProp::FontSize, 0, 4, 12.0);
    grid->setCell(CellProp::FontSize, 0, 8, 0, 10, 12.0);
    const std::pair<int, CellAlign> row0[] = {{1, CellAlign::CenterCenter}, {2, CellAlign::LeftCenter},
                                              {3, CellAlign::RightCenter},  {4, CellAlign::RightCenter},
                                              {5, CellAlign::LeftCenter},   {6, CellAlign::RightCenter},
                                              {7, CellAlign::LeftCenter},   {kKartisPageCol, CellAlign::LeftCenter}};
    for (const auto& [c, a] : row0) grid->setCell(CellProp::Alignment, 0, c, int(a));
    grid->setCell(CellProp::FontBold, 0, kKartisPageCol, true);
    // Comes after the colour of the whole row, so that the page column ends up black.
    grid->setCell(CellProp::ForeColor, 0, kKartisPageCol, QColor(0, 0, 0));
    grid->setRowHeight(0, 567);

    grid->setCell(CellProp::ForeColor, 1, 1, 1, 9, blue);
    grid->setCell(CellProp::FontBold, 1, 2, true);
    grid->setCell(CellProp::FontBold, 1, 4, true);
    grid->setCell(CellProp::FontBold, 1, 6, true);
    const std::pair<int, CellAlign> row1[] = {{1, CellAlign::LeftCenter}, {2, CellAlign::RightCenter},
                                              {3, CellAlign::LeftCenter}, {4, CellAlign::RightCenter}};
    for (const auto& [c, a] : row1) grid->setCell(CellProp::Alignment, 1, c, int(a));
    grid->setCell(CellProp::FontSize, 1, 1, 1, 10, 8.0);
    grid->setCell(CellProp::FontBold, 2, 0, 3, 10, true);
    grid->setCell(CellProp::FontUnderline, 2, 0, 3, 10, true);

    // Without an account the second title row keeps its formatting but gets no customer texts.
    if (account > 0) {
        grid->setTextMatrix(1, 1, QStringLiteral("מ לקוח: "));
        grid->setTextMatrix(1, 2, QString::number(account));
        grid->setTextMatrix(1, 3, QStringLiteral("קוד לקוח:"));
        grid->setTextMatrix(1, 4, rec.code.trimmed());
        grid->setMergeRow(1, true);
        const QString text = QStringLiteral("שם וכתובת הלקוח: ") + KartisNameAndAddress(rec);
        // The same text goes into six cells, which the merging row then shows as one wide cell.
        for (int c = 5; c <= 10; ++c) grid->setTextMatrix(1, c, text);
    }
    // Rows that merge their equal neighbours merge across columns; no column
    // merges down, so equal amounts one under the other stay apart.
    grid->setMergeCells(MergeMode::Free);
}

namespace {

// The card's movement rows: their texts made from the card's lines as the
// grid shows, sorts, measures, copies or prints them. Texts many rows share
// (a mark, an account, a month, a date's, a balance's side) are made once
// and measured once.
class KartisRows final : public GridRowSource {
public:
    // `balance_` takes its size from `card_`, which already holds the moved lines, so `card_` must
    // stay declared before it. The marks are stored with the permanent one at 0 and the draft one
    // at 1, the value of a line's draft flag. Numbers and codes run from 0 to indCount inclusive,
    // so that an account number is its own index.
    KartisRows(KartisCard&& card, const KartisRules& rules)
        : card_(std::move(card)), rules_(rules), balance_(card_.size(), kNone) {
        KartisCardLine permanent, draft;
        draft.draft = true;
        marks_ = {card_.mark(permanent), card_.mark(draft)};
        for (int m = 0; m < kSmall; ++m) months_.push_back(PadZeros(qint64(m), 2));
        for (int k = 0; k < kSmall; ++k) kinds_.push_back(QString::number(k));
        for (std::int32_t a = 0; a <= rules_.indCount(); ++a) {
            numbers_.push_back(QString::number(a));
            codes_.push_back(rules_.Code(a));
        }
    }

    // `item` is a place in the card's lines, not a grid row. An amount appears in the one column
    // amountCol names and is empty in the other two. Balance and side are empty until setBalance
    // has been called for the line; the balance is shown without its sign, which the side column
    // expresses.
    QString text(int item, int col) const override {
        const KartisCardLine& l = *card_.lines[std::size_t(item)];
        switch (col) {
        case kKcMark: return card_.mark(l);
        case kKcNumber: return QString::number(l.number);
        case kKcAccount: return card_.accountCode(l, rules_);
        case kKcMonth: return InRange(l.entryMonth, months_) ? months_[std::size_t(l.entryMonth)]
                                                             : PadZeros(qint64(l.entryMonth), 2);
        case kKcDate: return card_.dateOf(l).screen;
        case kKcReference: return card_.reference(l);
        case kKcDetails: return card_.details(l);
        case kKcDebit:
        case kKcCredit:
        case kKcFees: return col == amountCol(l) ? amountText(l) : QString();
        case kKcBalance: {
            const double b = balance_[std::size_t(item)];
            return b == kNone ? QString() : NumberText(std::fabs(b));
        }
        case kKcSide: {
            const double b = balance_[std::size_t(item)];
            return b == kNone ? QString() : SideOfBalance(b);
        }
        case kKcAccountNo: return InRange(l.account, numbers_) ? numbers_[std::size_t(l.account)]
                                                                : QString::number(l.account);
        case kKcKind: return InRange(l.docKind, kinds_) ? kinds_[std::size_t(l.docKind)] : QString::number(l.docKind);
        case kKcAmountKey: return rules_.trust ? QString() : NumberText(l.amount);
        case kKcMonthKey: return rules_.trust ? QString() : card_.dateOf(l).monthKey;
        case kKcDateKey: return card_.dateOf(l).dayKey;
        default: return QString();
        }
    }
    // Writes into the caller's buffer to avoid making a new string for the cells that are mostly
    // different from row to row. The result has to match what text gives for the same cell; cells
    // without a shortcut go through text itself.
    void textInto(int item, int col, QString& buffer) const override {
        const KartisCardLine& l = *card_.lines[std::size_t(item)];
        if (l.document < 0 && col == kKcReference) return Into(l.reference, buffer);
        if (l.document < 0 && col == kKcDetails) return Into(l.details, buffer);
        if (col == kKcNumber) return NumberInto(l.number, buffer);
        buffer = text(item, col);
    }
    // The amounts as their texts read (Val): an amount of whole agorot is its
    // own text's value.
    bool number(int item, int col, double& v) const override {
        const KartisCardLine& l = *card_.lines[std::size_t(item)];
        switch (col) {
        // The movement number and the entry month read as the numbers they are.
        case kKcNumber:
            v = l.number;
            return true;
        case kKcMonth:
            v = l.entryMonth;
            return true;
        case kKcDebit:
        case kKcCredit:
        case kKcFees:
            // A trust credit is shown as padded text, so no number is given for it and the caller
            // reads the text instead. The same answer covers a column that does not hold the
            // line's amount.
            if (col != amountCol(l) || (rules_.trust && IsCreditMark(QChar(l.side)))) return false;
            v = AsShown(l.amount);
            return true;
        case kKcAmountKey:
            if (rules_.trust) return false;
            v = AsShown(l.amount);
            return true;
        case kKcBalance: {
            const double b = balance_[std::size_t(item)];
            if (b == kNone) return false;
            v = AsShown(std::fabs(b));
            return true;
        }
        default: return false;
        }
    }
    // Returns -1 when the text belongs to this line alone, otherwise the index under which
    // `shared` finds it. The index has a meaning per column, so a change in one of the two methods
    // must be made in the other.
    int sharedIndex(int item, int col) const override {
        const KartisCardLine& l = *card_.lines[std::size_t(item)];
        const bool journal = l.document < 0;
        switch (col) {
        // An empty amount cell: the shared empty text.
        case kKcDebit:
        case kKcCredit:
        case kKcFees: return col == amountCol(l) ? -1 : 0;
        case kKcBalance: return balance_[std::size_t(item)] == kNone ? 0 : -1;
        case kKcAmountKey: return rules_.trust ? 0 : -1;
        case kKcMark: return journal ? int(l.draft) : -1;
        // Account codes are shared for journal lines alone; other lines have theirs made by
        // accountCode through text.
        case kKcAccount: return journal && InRange(l.account, codes_) ? l.account : -1;
        case kKcMonth: return InRange(l.entryMonth, months_) ? l.entryMonth : -1;
        // Each date has three texts, so its index is tripled and the remainder tells them apart.
        // Date 4 gives 12 for the screen text, 13 for the month key and 14 for the day key, and
        // `shared` divides by 3 to get back to 4.
        case kKcDate: return int(l.date) * 3;
        case kKcMonthKey: return rules_.trust ? 0 : int(l.date) * 3 + 1;
        case kKcDateKey: return int(l.date) * 3 + 2;
        case kKcSide: {
            const double b = balance_[std::size_t(item)];
            // 0 is no side, 1 a positive balance and 2 a negative one, as `shared` reads them.
            return b == kNone || b == 0 ? 0 : b > 0 ? 1 : 2;
        }
        case kKcAccountNo: return InRange(l.account, numbers_) ? l.account : -1;
        case kKcKind: return InRange(l.docKind, kinds_) ? l.docKind : -1;
        default: return -1;
        }
    }
    QString shared(int col, int index) const override {
        const std::size_t i = std::size_t(index);
        switch (col) {
        case kKcMark: return marks_[i];
        case kKcAccount: return codes_[i];
        case kKcMonth: return months_[i];
        case kKcDate: return card_.dates[i / 3].screen;
        case kKcMonthKey: return rules_.trust ? QString() : card_.dates[i / 3].monthKey;
        case kKcDateKey: return card_.dates[i / 3].dayKey;
        case kKcSide: return index == 0 ? QString() : SideMarkText(index == 1);
        case kKcAccountNo: return numbers_[i];
        case kKcKind: return kinds_[i];
        default: return QString();
        }
    }

    // The line's amount as the regular layout's debit and credit texts read
    // (Val): positive for a debit, negative for a credit, 0 for neither.
    double signedAmount(int item) const {
        const KartisCardLine& l = *card_.lines[std::size_t(item)];
        const QChar side(l.side);
        // Goes by the side alone and so suits the regular layout; CalcKartisBalance reads trust
        // amounts from the cells.
        return IsDebitMark(side) ? AsShown(l.amount) : IsCreditMark(side) ? -AsShown(l.amount) : 0.0;
    }
    void setBalance(int item, double shown) { balance_[std::size_t(item)] = shown; }
    // The lines put in the order the grid's sort on `keys` gives their rows
    // (lines of equal keys kept in their order). Before the lines become rows.
    void putInOrder(const QList<SortKey>& keys, const VsGridModel& m) {
        const int n = int(card_.size());
        // Place i of the new order holds the old item number: with 2, 0, 1 the third line comes
        // first. The balances are not moved along, so this must happen before any setBalance.
        const std::vector<int> order = m.sourceSortOrder(*this, n, keys);
        std::vector<KartisCardLine*> lines(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) lines[std::size_t(i)] = card_.lines[std::size_t(order[std::size_t(i)])];
        card_.lines = std::move(lines);
    }
    const KartisCardLine& line(int item) const { return *card_.lines[std::size_t(item)]; }
    // The column of the line's amount: by its side; in the trust layout by
    // its counter account (client expenses, deposits, the rest as fees).
    // -1: a row with no amount.
    int amountCol(const KartisCardLine& l) const {
        const QChar side(l.side);
        if (!rules_.trust) return IsDebitMark(side) ? kKcDebit : IsCreditMark(side) ? kKcCredit : -1;
        if (!IsSideMark(side)) return -1;
        // A zero in the rules means that the account is not set, and the test keeps lines with
        // account 0 out of that column.
        if (rules_.hotzLakoach != 0 && l.account == rules_.hotzLakoach) return kKcDebit;
        if (rules_.pikadon != 0 && l.account == rules_.pikadon) return kKcCredit;
        return kKcFees;
    }

private:
    // Minus infinity cannot be mistaken for a real balance and, unlike a NaN, can be tested with
    // ==.
    static constexpr double kNone = -HUGE_VAL; // no balance shown yet
    static constexpr int kSmall = 100;          // months and kinds made beforehand
    static bool InRange(int v, const std::vector<QString>& texts) { return v >= 0 && std::size_t(v) < texts.size(); }
    // A stored field as its text, NUL bytes as blanks (FixedText::str), into
    // the buffer.
    template <std::size_t N> static void Into(const FixedText<N>& f, QString& buffer) {
        // The field keeps its full length: all N bytes become N characters, and trailing blanks
        // are not trimmed.
        buffer.resize(qsizetype(N));
        char16_t* out = reinterpret_cast<char16_t*>(buffer.data());
        for (std::size_t i = 0; i < N; ++i) {
            const auto b = static_cast<unsigned char>(f.bytes[i]);
            out[i] = b == 0 ? u' ' : Cp1255ToUnicode(b);
        }
    }
    // A number as QString::number writes it, into the buffer.
    static void NumberInto(std::int32_t n, QString& buffer) {
        // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
        // room.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        buffer.resize(qsizetype(end - digits));
        char16_t* out = reinterpret_cast<char16_t*>(buffer.data());
        for (const char* d = digits; d != end; ++d) *out++ = char16_t(*d);
    }
    static double AsShown(double v) {
        const double agorot = std::nearbyint(v * 100);
        // Skips the way through text when it would change nothing. 12.34 is 1234 agorot and 1234 /
        // 100 gives it back, so it is returned at once; 12.345 is not a whole number of agorot and
        // goes through NumberText and Val. Very large amounts go through the text as well.
        return std::fabs(v) < 1e13 && agorot / 100 == v ? v : Val(NumberText(v));
    }
    // A credit of the trust layout is padded text (SetKartisAmount).
    QString amountText(const KartisCardLine& l) const {
        return rules_.trust && IsCreditMark(QChar(l.side)) ? KartisPaddedAmount(l.amount) : NumberText(l.amount);
    }

    KartisCard card_;
    KartisRules rules_;
    std::vector<double> balance_;
    std::vector<QString> marks_, months_, kinds_, numbers_, codes_;
};

// Null when the grid has no row source or one of another kind; CalcKartisBalance then works from
// the cells.
KartisRows* CardRows(const VsGrid* grid) { return dynamic_cast<KartisRows*>(grid->gridModel()->rowSource()); }

} // namespace

void AppendKartisLines(VsGrid* grid, KartisCard&& card, const KartisRules& rules, int option) {
    VsGridModel* m = grid->gridModel();
    const int first = grid->Rows();
    // Both numbers are taken early: the count before the card is moved into the source, and the
    // first row before the new ones are added, so that line i stands in row first + i.
    const int count = int(card.size());
    auto rows = std::make_unique<KartisRows>(std::move(card), rules);
    // The model takes over ownership below, and this pointer is used for as long as the model
    // keeps the source.
    KartisRows* source = rows.get();
    source->putInOrder(KartisSortKeys(option), *m);
    m->setRowSource(std::move(rows));
    m->appendSourceRows(0, count);
    if (!rules.trust) return;
    // The trust layout keeps the side of each amount in its cell.
    for (int i = 0; i < count; ++i) {
        const KartisCardLine& l = source->line(i);
        const QChar side(l.side);
        const int col = source->amountCol(l);
        // A line with no side mark has no amount cell to mark.
        if (col < 0) continue;
        const int r = first + i;
        grid->setCell(CellProp::Alignment, r, col,
                      int(IsCreditMark(side) ? CellAlign::LeftCenter : CellAlign::RightCenter));
        grid->setCell(CellProp::Data, r, col, QVariant(QString(side)));
    }
}

QString KartisCellSide(const VsGrid* grid, int row, int col) {
    return grid->Cell(CellProp::Data, row, col).toString();
}

// The regular layout needs the number alone. In the trust layout a credit is padded and set to the
// left, a debit is set to the right, and an amount without a side is centred. The padded text is
// also left in gKartisAmountText.
void SetKartisAmount(VsGrid* grid, int row, int col, double amount, QChar side, bool trust) {
    const bool credit = IsCreditMark(side);
    if (trust && credit) {
        gKartisAmountText = KartisPaddedAmount(amount);
        grid->setTextMatrix(row, col, gKartisAmountText);
        grid->setCell(CellProp::Alignment, row, col, int(CellAlign::LeftCenter));
    } else {
        grid->setTextMatrix(row, col, NumberText(amount));
        if (trust)
            grid->setCell(CellProp::Alignment, row, col,
                          int(IsDebitMark(side) ? CellAlign::RightCenter : CellAlign::CenterCenter));
    }
    if (!trust) return; // the column is the side
    const bool sided = IsDebitMark(side) || credit;
    // The side is cleared when there is none, so that a mark left from an earlier amount is not
    // read by KartisCellSide.
    grid->setCell(CellProp::Data, row, col, sided ? QVariant(QString(side)) : QVariant());
}

// Adds debits and subtracts credits from the first movement row to lastRow. A debit of 100 and a
// credit of 30 show 70; a further credit of 90 makes -20, shown as 20 with the other side. Rows of
// the card's lines keep the result in the source, while rows written by hand, such as the opening
// row of a cut, get it as cell text.
void CalcKartisBalance(VsGrid* grid, int lastRow, bool trust) {
    VsGridModel* m = grid->gridModel();
    KartisRows* source = CardRows(grid);
    // An amount cell's value as Val reads its text.
    const auto value = [m](int r, int c) {
        double v;
        // The source is asked only for rows that come from it; the others, and cells it gives no
        // number for, are read from their text.
        return m->sourceItem(r) >= 0 && m->number(r, c, v) ? v : Val(m->textCopy(r, c));
    };
    double balance = 0;
    int firstSourced = -1, lastSourced = -1;
    lastRow = std::min(lastRow, grid->Rows() - 1);
    for (int r = kKartisFixedRows; r <= lastRow; ++r) {
        // Rows hidden by a cut are represented by the opening and closing rows, and subtotals
        // repeat amounts already counted, so both are left out.
        if (grid->RowHidden(r) || IsKartisSubtotalRow(grid, r)) continue;
        if (trust) {
            for (int c = kKcDebit; c <= kKcFees; ++c) {
                const QString& t = grid->TextMatrix(r, c);
                if (t.isEmpty()) continue;
                const QString side = KartisCellSide(grid, r, c);
                if (IsDebitMark(side)) balance += Val(t);
                else if (IsCreditMark(side)) balance -= Val(t);
            }
        } else if (const int item = m->sourceItem(r); item >= 0 && source) {
            balance += source->signedAmount(item);
        } else {
            balance += value(r, kKcDebit) - value(r, kKcCredit);
        }
        // Rounding applies to the figure shown. The running sum itself stays unrounded, so that
        // rounding differences do not pile up from row to row.
        const double shown = RoundAmount2(balance);
        // A row of the card's lines keeps its balance with its line.
        if (const int item = m->sourceItem(r); item >= 0 && source) {
            source->setBalance(item, shown);
            if (firstSourced < 0) firstSourced = r;
            lastSourced = r;
            continue;
        }
        grid->setTextMatrix(r, kKcBalance, NumberText(std::fabs(shown)));
        grid->setTextMatrix(r, kKcSide, SideOfBalance(shown));
    }
    // setBalance changes the source without the model knowing, so one notice covers the balance
    // and side columns from the first such row to the last.
    if (firstSourced >= 0) m->sourceChanged(firstSourced, kKcBalance, lastSourced, kKcSide);
    gKartisBalance = balance;
}

// Takes its figures from the global totals, which must belong to the card in the grid. The regular
// layout gets one row of totals between two rules; the trust layout gets debits and credits in
// separate rows and, below the double rule, the net of each column.
void AppendKartisTotals(VsGrid* grid, bool trust) {
    const int last = trust ? kKcFees : kKcCredit;
    int r = AppendEmptyRow(grid);
    for (int c = kKcDebit; c <= last; ++c) grid->setTextMatrix(r, c, kDashes);
    if (!trust) {
        r = AppendEmptyRow(grid);
        grid->setTextMatrix(r, kKcDetails, QStringLiteral("      סה'כ תנועות"));
        grid->setTextMatrix(r, kKcDebit, NumberText(gKartisDebitTotal));
        grid->setTextMatrix(r, kKcCredit, NumberText(gKartisCreditTotal));
        r = AppendEmptyRow(grid);
        for (int c = kKcDebit; c <= last; ++c) grid->setTextMatrix(r, c, kDoubleRule);
        return;
    }
    // Both arrays follow the order of the columns from kKcDebit on: client expenses, deposits, the
    // rest.
    const double debits[3] = {gHotzDebit, gPikadonDebit, gOtherDebit};
    const double credits[3] = {gHotzCredit, gPikadonCredit, gOtherCredit};
    r = AppendEmptyRow(grid);
    grid->setTextMatrix(r, kKcDetails, QStringLiteral("      סה'כ תנועות בחובה"));
    for (int i = 0; i < 3; ++i) SetKartisAmount(grid, r, kKcDebit + i, debits[i], kMarkDebit, true);
    r = AppendEmptyRow(grid);
    grid->setTextMatrix(r, kKcDetails, QStringLiteral("      סה'כ תנועות בזכות"));
    for (int i = 0; i < 3; ++i) SetKartisAmount(grid, r, kKcDebit + i, credits[i], kMarkCredit, true);
    r = AppendEmptyRow(grid);
    for (int c = kKcDebit; c <= last; ++c) grid->setTextMatrix(r, c, kDoubleRule);
    r = AppendEmptyRow(grid);
    grid->setTextMatrix(r, kKcDetails, QStringLiteral("      יתרות נטו"));
    for (int i = 0; i < 3; ++i) {
        const double net = debits[i] - credits[i];
        // Debits of 500 and credits of 620 give -120, written as 120 with the credit mark. A net
        // of zero counts as a debit.
        SetKartisAmount(grid, r, kKcDebit + i, std::fabs(net), net >= 0 ? kMarkDebit : kMarkCredit, true);
    }
}

void AppendKartisBreakdown(VsGrid* grid, const KartisYear& year) {
    int r = AppendEmptyRow(grid);
    grid->setTextMatrix(r, kKcDetails, QStringLiteral("פרוט היתרה כולל מע'מ לפי חשבון נגדי"));
    grid->setCell(CellProp::FontUnderline, r, kKcDetails, true);
    grid->setMergeRow(r, true);

    gKartisByAccountSum = 0;
    // Movements that cancel out leave no row, whatever rounding left over.
    std::vector<std::int32_t> accounts;
    const std::int32_t count = year.rules().indCount();
    // Account numbers begin at 1 and index gKartisBalances directly; the second test stops the
    // loop if that list is shorter than the number of accounts.
    for (std::int32_t k = 1; k <= count && std::size_t(k) < gKartisBalances.size(); ++k)
        if (RoundAmount2(gKartisBalances[std::size_t(k)]) != 0) accounts.push_back(k);
    // The rows of the accounts come in at once.
    r = grid->Rows() - 1;
    grid->setRows(grid->Rows() + int(accounts.size()));
    for (const std::int32_t k : accounts) {
        const double net = gKartisBalances[std::size_t(k)];
        // The exact balances are added and the total is rounded once, further down.
        gKartisByAccountSum += net;
        gKartisSideMark = SideMarkText(net > 0);
        ++r;
        grid->setTextMatrix(r, kKcDetails, year.AccountName(k));
        grid->setTextMatrix(r, kKcDebit, NumberText(std::fabs(net)));
        grid->setTextMatrix(r, kKcCredit, gKartisSideMark);
    }
    r = AppendEmptyRow(grid);
    grid->setTextMatrix(r, kKcDebit, kDashes);
    r = AppendEmptyRow(grid);
    const double sum = RoundAmount2(gKartisByAccountSum);
    grid->setTextMatrix(r, kKcDetails, kTotalAbbrev);
    grid->setCell(CellProp::Alignment, r, kKcDetails, int(CellAlign::CenterCenter));
    grid->setTextMatrix(r, kKcDebit, NumberText(std::fabs(sum)));
    gKartisSideMark = SideOfBalance(sum);
    grid->setTextMatrix(r, kKcCredit, gKartisSideMark);
    // The cell has already been written and stays empty; the blank is for code that reads
    // gKartisSideMark afterwards.
    if (gKartisSideMark.isEmpty()) gKartisSideMark = QStringLiteral(" ");
    r = AppendEmptyRow(grid);
    grid->setTextMatrix(r, kKcDebit, kDoubleRule);
}

// Adds nothing when there are no entries, not even the heading.
void AppendKartisWithholding(VsGrid* grid, const std::vector<KartisWithholding>& entries) {
    if (entries.empty()) return;
    int r = AppendEmptyRow(grid);
    SpanText(grid, r, 0, 8, QStringLiteral("פרוט מס במקור שנוכה על ידי הלקוח"));
    grid->setCell(CellProp::FontBold, r, 0, r, 8, true);
    grid->setCell(CellProp::FontUnderline, r, 0, r, 8, true);
    grid->setCell(CellProp::Alignment, r, 0, r, 8, int(CellAlign::CenterCenter));

    r = AppendEmptyRow(grid);
    // Equal empty texts let these seven cells merge into one blank stretch before the two amount
    // headings.
    SpanText(grid, r, 0, 6, QString());
    grid->setTextMatrix(r, kKcDebit, QStringLiteral("ברוטו"));
    grid->setTextMatrix(r, kKcCredit, QStringLiteral("מס במקור"));
    grid->setCell(CellProp::FontBold, r, kKcDebit, r, kKcCredit, true);
    grid->setCell(CellProp::FontUnderline, r, kKcDebit, r, kKcCredit, true);

    double gross = 0, tax = 0;
    const QString gap(5, QChar(' '));
    for (const KartisWithholding& e : entries) {
        r = AppendEmptyRow(grid);
        // The stored date is read as day, month and year without separators: 05032015 becomes
        // 05/03/2015. A movement number 37 is padded to 0037.
        const QString text = QStringLiteral("מס' תנועה בקליטת מס במקור: ") + PadZeros(qint64(e.number), 4) + gap +
                             QStringLiteral("חודש הקליטה: ") + PadZeros(qint64(e.month), 2) + gap +
                             QStringLiteral("ז.פ. השיק: ") + e.date.left(2) + QLatin1Char('/') + e.date.mid(2, 2) +
                             QLatin1Char('/') + e.date.right(4);
        SpanText(grid, r, 0, 6, text);
        grid->setCell(CellProp::Alignment, r, 0, r, 6, int(CellAlign::CenterCenter));
        grid->setTextMatrix(r, kKcDebit, AmountText(e.gross));
        grid->setTextMatrix(r, kKcCredit, AmountText(e.tax));
        gross += e.gross;
        tax += e.tax;
    }
    // A single entry is its own total, so the sum row appears from two entries on.
    if (entries.size() > 1) {
        r = AppendEmptyRow(grid);
        grid->setMergeRow(r, true);
        grid->setTextMatrix(r, kKcDetails, QStringLiteral("סך הכל"));
        grid->setTextMatrix(r, kKcDebit, AmountText(gross));
        grid->setTextMatrix(r, kKcCredit, AmountText(tax));
        grid->setCell(CellProp::FontBold, r, kKcDetails, r, kKcCredit, true);
    }
}

// ---- Sorting, subtotals and the date cut ------------------------------------

namespace {

// Kept as row data and not shown. It is how the balance and the clearing tell a subtotal from a
// movement, so a subtotal row added elsewhere would need it as well.
const QString kSubtotalMark = QStringLiteral("subtotal");

// Sums of the amount columns of a card. Plain: each column's own values.
// Trust layout: each column's net by the side its cells keep.
struct ColumnSums {
    // Not owned: the layout must outlive the sums. `count` may not go above 3, the size of the
    // arrays.
    const CardLayout* layout;
    int count;
    double plain[3] = {0, 0, 0};
    double debit[3] = {0, 0, 0};
    double credit[3] = {0, 0, 0};

    void add(const VsGrid* grid, int r) {
        for (int i = 0; i < count; ++i) {
            const int c = layout->firstAmountCol + i;
            const QString& t = grid->TextMatrix(r, c);
            if (t.isEmpty()) continue;
            const double v = Val(t);
            plain[i] += v;
            if (!layout->trust) continue;
            // A trust cell without a side mark enters neither sum, and so does not affect the net
            // that write shows.
            const QString side = KartisCellSide(grid, r, c);
            if (IsDebitMark(side)) debit[i] += v;
            else if (IsCreditMark(side)) credit[i] += v;
        }
    }
    // The sums as numbers (or in a mask); trust layout: each net with its side.
    void write(VsGrid* grid, int r, const QString& mask) const {
        for (int i = 0; i < count; ++i) {
            const int c = layout->firstAmountCol + i;
            // The mask applies to the regular layout; trust amounts are written by
            // SetKartisAmount, which also sets their side and alignment.
            if (!layout->trust) {
                grid->setTextMatrix(r, c, mask.isEmpty() ? NumberText(plain[i]) : Format(plain[i], mask));
                continue;
            }
            const double net = debit[i] - credit[i];
            SetKartisAmount(grid, r, c, std::fabs(net), net >= 0 ? kMarkDebit : kMarkCredit, true);
        }
    }
};

// Sorts by movement number or by amount form no groups worth a subtotal: options 0, 5 and 6 give
// -1, and ShowCardSubtotals then adds no rows.
int SubtotalKey(int option) {
    switch (option) {
    case 1: return kKcMonth;
    case 2: return kKcDate;
    case 3: return kKcReference;
    case 4: return kKcDetails;
    case 7: return kKcMonthKey;
    default: return -1;
    }
}

} // namespace

CardLayout KartisCardLayout(bool trust) {
    CardLayout l;
    l.firstRow = kKartisFixedRows;
    l.firstAmountCol = kKcDebit;
    l.dateKeyCol = kKcDateKey;
    l.detailsCol = kKcDetails;
    l.subtotalCaptionCol = kKcDetails;
    l.lastVisibleCol = kKcSide;
    l.trust = trust;
    // Starting at firstAmountCol, the trust layout sums three columns and the regular one two,
    // debit and credit.
    l.subtotalCols = l.cutCols = trust ? 3 : 2;
    return l;
}

// lastRow is the last row to be sorted. Subtotal rows must be gone by then, as they would be
// sorted in among the movements; an unknown option leaves the order as it is.
void SortKartisRows(VsGrid* grid, int lastRow, int option) {
    lastRow = std::min(lastRow, grid->Rows() - 1);
    if (lastRow <= kKartisFixedRows) return;
    const QList<SortKey> keys = KartisSortKeys(option);
    if (!keys.isEmpty()) grid->Sort(kKartisFixedRows, lastRow, keys);
}

bool IsKartisSubtotalRow(const VsGrid* grid, int row) { return grid->RowData(row).toString() == kSubtotalMark; }

// Groups are runs of neighbouring visible rows with the same key text, so the rows should already
// be sorted on that key: 01, 01, 02, 01 makes three groups, not two. Returns the number of rows
// added, which the caller adds to its last row.
int ShowCardSubtotals(VsGrid* grid, const CardLayout& layout, int lastRow, int keyCol) {
    if (keyCol < 0) return 0;
    lastRow = std::min(lastRow, grid->Rows() - 1);
    struct Group {
        int after;
        ColumnSums sums;
    };
    std::vector<Group> groups;
    QString current;
    for (int r = layout.firstRow; r <= lastRow; ++r) {
        if (grid->RowHidden(r)) continue;
        const QString& t = grid->TextMatrix(r, keyCol);
        // The test for no groups is needed when the first key is empty, since it would equal the
        // empty starting value.
        if (groups.empty() || t != current) {
            groups.push_back({r, {&layout, layout.subtotalCols}});
            current = t;
        }
        groups.back().after = r;
        groups.back().sums.add(grid, r);
    }
    const QColor red(255, 0, 0), white(255, 255, 255);
    // Goes from the last group to the first, so that an insertion does not shift the places still
    // to come. Groups ending at rows 7 and 10 get their subtotals at 11 first and then at 8.
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        const int r = g->after + 1;
        grid->AddItem(QString(), r);
        grid->setRowData(r, kSubtotalMark);
        grid->setCell(CellProp::BackColor, r, 0, r, layout.lastVisibleCol, red);
        grid->setCell(CellProp::ForeColor, r, 0, r, layout.lastVisibleCol, white);
        grid->setTextMatrix(r, layout.subtotalCaptionCol, kTotalAbbrev);
        g->sums.write(grid, r, QStringLiteral("#,##0.00"));
    }
    return int(groups.size());
}

int ShowKartisSubtotals(VsGrid* grid, int lastRow, int option, bool trust) {
    return ShowCardSubtotals(grid, KartisCardLayout(trust), lastRow, SubtotalKey(option));
}

int ClearKartisSubtotals(VsGrid* grid, int lastRow) {
    int within = 0;
    // Runs upwards because a removal shifts the rows below it. With lastRow 12 and subtotals in
    // rows 8, 12 and 15, all three go and the result is 2, which puts the last movement at row 10.
    for (int r = grid->Rows() - 1; r >= 0; --r) {
        if (!IsKartisSubtotalRow(grid, r)) continue;
        if (r <= lastRow) ++within;
        grid->RemoveItem(r);
    }
    return within;
}

// Turns dd/mm/yyyy into a number that compares in date order: 31/08/2015 gives 20150831. The first
// entry of KartisFromDates has a word before its date and does not fit these positions, so
// cmdIshurClick treats it separately.
qint64 KartisDateKey(const QString& d) { return qint64(Val(d.mid(6, 4) + d.mid(3, 2) + d.mid(0, 2))); }

int CutCardRows(VsGrid* grid, const CardLayout& layout, int lastRow, qint64 from, qint64 to, bool openingRow,
                bool laterRow) {
    lastRow = std::min(lastRow, grid->Rows() - 1);
    ColumnSums earlier{&layout, layout.cutCols}, later{&layout, layout.cutCols};
    for (int r = layout.firstRow; r <= lastRow; ++r) {
        const qint64 d = qint64(Val(grid->TextMatrix(r, layout.dateKeyCol)));
        // Both ends belong to the cut. Rows outside it are hidden, not removed, and their amounts
        // go into the sum of the side they fall on.
        if (d >= from && d <= to) continue;
        grid->setRowHidden(r, true);
        if (d < from) earlier.add(grid, r);
        if (d > to) later.add(grid, r);
    }
    if (openingRow) {
        // The opening row pushes the others down by one, which is why lastRow grows before the
        // closing row is placed. With movements in rows 6 to 10, the opening row is 6, the closing
        // row 12, and 12 is returned. Neither row gets a date key, so another cut must start from
        // the restored card.
        grid->AddItem(QString(), layout.firstRow);
        grid->setTextMatrix(layout.firstRow, 0, QStringLiteral(" "));
        grid->setTextMatrix(layout.firstRow, layout.detailsCol, QStringLiteral("יתרה קודמת"));
        earlier.write(grid, layout.firstRow, QString());
        ++lastRow;
    }
    if (laterRow) {
        const int r = lastRow + 1;
        grid->AddItem(QString(), r);
        grid->setTextMatrix(r, 0, QStringLiteral(" "));
        grid->setTextMatrix(r, layout.detailsCol, QStringLiteral("תנועות נוספות"));
        later.write(grid, r, QString());
        ++lastRow;
    }
    return lastRow;
}

int CutKartisRows(VsGrid* grid, int lastRow, qint64 from, qint64 to, bool openingRow, bool laterRow, bool trust) {
    return CutCardRows(grid, KartisCardLayout(trust), lastRow, from, to, openingRow, laterRow);
}

QStringList KartisFromDates(const QString& year) {
    // The first of the twelve entries reads as up to the start of the year, and the others are the
    // first days of February to December.
    QStringList items{QStringLiteral("עד 01/01/") + year};
    for (int m = 2; m <= 12; ++m) items << QStringLiteral("01/") + PadZeros(qint64(m), 2) + QLatin1Char('/') + year;
    return items;
}

QStringList KartisToDates(const QString& year) {
    // February ends on the 29th in every year. The dates are compared as numbers and not as
    // calendar days, and 20150229 still lies between 20150228 and 20150301.
    static const char* const ends[] = {"31/01/", "29/02/", "31/03/", "30/04/", "31/05/", "30/06/",
                                       "31/07/", "31/08/", "30/09/", "31/10/", "30/11/"};
    QStringList items;
    for (const char* e : ends) items << QString::fromLatin1(e) + year;
    // This last entry ignores `year`; cmdIshurClick knows it by its place in the list and asks for
    // no closing row.
    items << QStringLiteral("31/12/2099");
    return items;
}

int KartisRowDocumentKind(const VsGrid* grid, int row) {
    // Title rows and rows past the end have no document; the others are read from the hidden kind
    // column.
    if (row < kKartisFixedRows || row >= grid->Rows()) return 0;
    return MismachKindOfMovement(int(Val(grid->TextMatrix(row, kKcKind))));
}

// Keeps the title rows and headings and drops everything below them, totals and breakdowns
// included.
void ClearKartisRows(VsGrid* grid) { grid->setRows(kKartisFixedRows); }

} // namespace kem
