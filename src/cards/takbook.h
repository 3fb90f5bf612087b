#pragma once
// The income and expense book of the open tax year: the movements of one
// entry month or of the whole year, each split into its income or expense
// columns by the type of its account, a totals block after every month, the
// year's block in the annual book, the breakdown by kind of operation and the
// grand totals.
//
// The book is a table model: the rows hold what they need (a movement's
// fields, a totals row's label and amounts) and the cells are made as the
// window shows or prints them, so that an annual book of a million
// movements builds in a moment.
#include <array>
#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

namespace kem {

class ChainProgress;

enum BookCol : int {
    kBcTy = 0, kBcTnua, kBcErech, kBcSm, kBcKod, kBcPratim, kBcAs, kBcMisparlk, kBcDbcr,
    kBcHkollel, kBcHmam, kBcHlelo, kBcZkollel, kBcZmam, kBcZlelo,
    kBcMisparkod, kBcMisparsoogpeula, kBcSoogmismach,
};
inline constexpr int kBookCols = 18;
inline constexpr int kBookFixedRows = 6;
inline constexpr int kBookPageCol = 14; // row 0: "דף n" while printing

// The column keys, widths (twips) and whether a column is hidden.
QString BookColKey(int col);
int BookColWidth(int col);

class IncomeBook : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit IncomeBook(QObject* parent = nullptr);

    // Builds the book of entry month `month` (1..12) or the annual book (0)
    // from the program's journal; `makePermanent` first makes every draft
    // permanent (RecMam record 1). A movement of an account outside the
    // index, or of a type outside 1 to 7, is reported and left out.
    void build(int month, bool makePermanent, ChainProgress* progress = nullptr);
    // Back to the six fixed rows.
    void clear();

    // The text of a cell as the book shows it ("" past the rows).
    QString text(int row, int col) const;
    // The cells of a row that show one text across them (title rows and
    // labelled rows): first and last column, or -1 when none.
    std::pair<int, int> span(int row, int from) const;
    int rows() const { return kBookFixedRows + int(rows_.size()); }
    bool isMovement(int row) const;
    // The page cell while printing.
    void setPageText(const QString& text);

    // Qt model.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kBookCols; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Movement {
        std::int32_t record;
        std::int16_t account;
        std::int16_t customer;
        std::int16_t docKind;
        std::uint8_t type;
        char vatKind;
        char dbcr;
        char date[8];
        char details[30];
        char reference[9];
        double amount;
        double vat;
    };
    enum class Kind : std::uint8_t { Movement, Dash, Double, Labelled, Grand };
    struct Row {
        Kind kind;
        std::int32_t index; // into movements_ or labels_
    };
    struct Labelled {
        QString label;
        std::array<double, 6> amounts{}; // columns 9..14
        std::uint8_t filled = 0;         // bit c - 9: the column shows its amount
        bool heading = false;            // bold, underlined, 10 points
    };
    void addRule(Kind kind) { rows_.push_back({kind, -1}); }
    Labelled& addLabelled(const QString& label, bool grand = false);
    void addMonthTotals(int month);
    void addClassLine(int kind, const QString& label);
    QString movementText(const Movement& m, int col) const;
    QString titleText(int row, int col) const;

    std::vector<Row> rows_;
    std::vector<Movement> movements_;
    std::vector<Labelled> labels_;
    std::vector<QString> codes_;
    std::int32_t firstDraft_ = 1;
    int month_ = 0;
    QString stamp_, pageText_;

    // Totals of a build.
    double monthIncome_ = 0, monthIncomeVat_ = 0, monthExpense_ = 0, monthExpenseVat_ = 0;
    double yearIncome_ = 0, yearIncomeVat_ = 0, yearExpense_ = 0, yearExpenseVat_ = 0;
    std::array<double, 8> typeTotal_{}, typeVat_{};
    double exempt_ = 0;
    double bdIncome_ = 0, bdIncomeVat_ = 0, bdExpense_ = 0, bdExpenseVat_ = 0;
    double lineAmount_ = 0, lineVat_ = 0;
};

} // namespace kem
