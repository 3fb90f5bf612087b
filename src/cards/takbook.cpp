/*
 * Builds the book in one pass over the journal and then serves it to Qt cell by cell. build()
 * fills rows_, whose entries point by index into movements_ or labels_, while running totals kept
 * in members feed the month, year and breakdown rows. text() turns a row into words on demand
 * through titleText() and movementText(), and data() adds alignment, font and colour. Six title
 * rows come before rows_, so a model row is its index in rows_ plus kBookFixedRows.
 */
#include "cards/takbook.h"

#include <cstring>

#include <QColor>
#include <QDateTime>
#include <QFont>

#include "platform/FontMap.h"
#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/amounts.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/runtime.h"
#include "platform/RecordUpdate.h"

namespace kem {

namespace {

// One column: its key, the texts of title rows 4 and 5, its width and the alignment of its
// ordinary cells.
struct BookColSpec {
    const char* key;
    const char16_t* heading4;
    const char16_t* heading5;
    int width;
    Qt::Alignment align;
};

// Right and left are the page's, whatever the reading direction.
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kGeneral = Qt::AlignVCenter;

// The order must follow BookCol, because cells are addressed by number. The six amount columns
// have to stay at 9 to 14: the bits of Labelled::filled and the dash rows count from 9.
const BookColSpec kBookColumns[kBookCols] = {
    {"ty", u"ט", u"", 210, kCentre},
    {"tnua", u"מספר", u"תנועה", 525, kGeneral},
    {"erech", u"תאריך", u"ערך", 975, kRight},
    {"sm", u"סוג", u" מע\"מ", 720, kCentre},
    {"kod", u"", u"קוד", 780, kRight},
    {"pratim", u"", u"פרטים", 2430, kRight},
    {"as", u"מספר", u"אסמכתא", 780, kRight},
    {"misparlk", u"מ לקוח/", u"ספק", 660, kRight},
    {"dbcr", u"", u"ח/ז", 330, kCentre},
    {"hkollel", u"הכנסות", u"כולל מע\"מ", 1095, kRight},
    {"hmam", u"מע\"מ", u"הכנסות", 1005, kRight},
    {"hlelo", u"הכנסות", u"ללא מע\"מ", 1095, kRight},
    {"zkollel", u"הוצאות", u"כולל מע\"מ", 1095, kRight},
    {"zmam", u"מע\"מ", u"הוצאות", 1005, kRight},
    {"zlelo", u"הוצאות", u"ללא מע\"מ", 1095, kRight},
    {"misparkod", u"", u"", 750, kGeneral},
    {"misparsoogpeula", u"", u"", 1350, kGeneral},
    {"soogmismach", u"", u"", 1140, kGeneral},
};


// Journal text has a fixed width and need not end in a zero byte, so the length is passed. Zero
// bytes become blanks, which trimmed() can then strip; it would not strip zeros.
QString Raw(const char* bytes, int n) { return FromCp1255(QByteArrayView(bytes, n)).replace(QChar(0), QChar(' ')); }
// Types 1, 4, 5 and 6 fill the income columns. Callers treat the rest as expense, which holds
// because build() lets only types 1 to 7 through.
bool IncomeSide(int type) { return type == 1 || type == 4 || type == 5 || type == 6; }
bool MonthOk(int m) { return m >= 1 && m <= 12; }

} // namespace

QString BookColKey(int col) { return col >= 0 && col < kBookCols ? QString::fromLatin1(kBookColumns[col].key) : QString(); }
int BookColWidth(int col) { return col >= 0 && col < kBookCols ? kBookColumns[col].width : 0; }

IncomeBook::IncomeBook(QObject* parent) : QAbstractTableModel(parent) {}

// The month, the print stamp and the page text stay, so the title rows go on showing those of the
// last build.
void IncomeBook::clear() {
    beginResetModel();
    rows_.clear();
    movements_.clear();
    labels_.clear();
    endResetModel();
}

// The returned reference points into labels_ and lasts only until the next addLabelled(), which
// may move the vector. Fill the row before adding another; addRule() touches only rows_ and does
// no harm.
IncomeBook::Labelled& IncomeBook::addLabelled(const QString& label, bool grand) {
    labels_.push_back({label, {}, 0, false});
    rows_.push_back({grand ? Kind::Grand : Kind::Labelled, std::int32_t(labels_.size() - 1)});
    return labels_.back();
}

// Closes a month: writes its block from the running month totals, then zeroes them for the next
// one. Amounts include VAT, so the net columns are differences: income of 1170 with VAT of 170
// shows 1000.
void IncomeBook::addMonthTotals(int month) {
    addRule(Kind::Dash);
    Labelled& l = addLabelled(QStringLiteral("סה\"כ לחודש ") + MonthName(month) + QStringLiteral(" ") + gShnatMas);
    l.amounts = {monthIncome_, monthIncomeVat_, monthIncome_ - monthIncomeVat_,
                 monthExpense_, monthExpenseVat_, monthExpense_ - monthExpenseVat_};
    l.filled = 0x3F;
    monthIncome_ = monthIncomeVat_ = monthExpense_ = monthExpenseVat_ = 0;
    addRule(Kind::Double);
}

// Takes its figures from lineAmount_ and lineVat_, which must be set before the call. The kind
// chooses the columns, and the same figures go into the bd totals that make the grand row, so a
// line written here is counted there once.
void IncomeBook::addClassLine(int kind, const QString& label) {
    Labelled& l = addLabelled(label);
    const double a = lineAmount_, v = lineVat_;
    switch (kind) {
    case 1:
    case 4:
        // Bit 0 of filled is column 9: 0x07 shows columns 9 to 11 and 0x38 columns 12 to 14. The
        // masks 0x05 and 0x28 leave out the middle one, the VAT, for kinds that carry none.
        l.amounts[0] = a, l.amounts[1] = v, l.amounts[2] = a - v, l.filled = 0x07;
        bdIncome_ += a, bdIncomeVat_ += v;
        break;
    case 5:
    case 6:
        l.amounts[0] = a, l.amounts[2] = a, l.filled = 0x05;
        bdIncome_ += a;
        break;
    case 2:
    case 3:
        l.amounts[3] = a, l.amounts[4] = v, l.amounts[5] = a - v, l.filled = 0x38;
        bdExpense_ += a, bdExpenseVat_ += v;
        break;
    case 7:
        l.amounts[3] = a, l.amounts[5] = a, l.filled = 0x28;
        bdExpense_ += a;
        break;
    default: break;
    }
}

// The whole build runs between beginResetModel() and endResetModel(), so a return added in the
// middle would leave attached views waiting for the end of the reset.
void IncomeBook::build(int month, bool makePermanent, ChainProgress* progress) {
    beginResetModel();
    OpenFileKlt();
    OpenFileInd();
    if (makePermanent) {
        // Draft records are those numbered from gFirstDraftRecord up. Moving it one past the last
        // record leaves none: with 250 records it becomes 251. The global and record 1 of gMamFile
        // are set together so that they agree.
        gFirstDraftRecord = gKltCount + 1;
        UpdateRecord(gMamFile, 1, gRecMam, [](RecMam& r) { r.special44() = gFirstDraftRecord; });
    }
    // The book keeps its own copy, so its draft marks stay as built if the global changes later.
    firstDraft_ = gFirstDraftRecord;
    month_ = month;
    rows_.clear();
    movements_.clear();
    labels_.clear();
    exempt_ = 0;
    monthIncome_ = monthIncomeVat_ = monthExpense_ = monthExpenseVat_ = 0;
    yearIncome_ = yearIncomeVat_ = yearExpense_ = yearExpenseVat_ = 0;
    typeTotal_.fill(0);
    typeVat_.fill(0);
    const QDateTime now = QDateTime::currentDateTime();
    stamp_ = gPreparedBy + QString(4, QChar(' ')) + QStringLiteral("תאריך הדפסה:") + now.toString(QStringLiteral("dd/MM/yyyy")) +
             QString(3, QChar(' ')) + QStringLiteral("שעת הדפסה:") + now.toString(QStringLiteral("h:mm:ss"));
    pageText_.clear();

    // The index's types and codes, read once.
    const std::int32_t indCount = gIndCount;
    // Records are numbered from 1, so slot 0 stays unused and an account number is an index as it
    // stands. With both tables in memory, a movement needs no read of the index file.
    std::vector<std::uint8_t> types(std::size_t(indCount) + 1, 0);
    codes_.assign(std::size_t(indCount) + 1, QString());
    {
        RecordScanner scan(gIndFile, 1, indCount);
        while (const RecInd* r = scan.nextAs<RecInd>()) {
            const int t = int(Val(r->type.str()));
            // A type outside 1 to 7 is stored as 0, the value by which the journal pass recognises
            // a movement it cannot place.
            types[std::size_t(scan.number())] = std::uint8_t(t >= 1 && t <= 7 ? t : 0);
            codes_[std::size_t(scan.number())] = r->key.trimmed();
        }
    }

    const std::int32_t count = gKltCount;
    std::int32_t first = 1;
    if (month >= 1 && month <= 12) {
        // A single month starts at the first record noted for it, not at the head of the journal.
        // Should that number be 0 or past the end, the check before the scan skips the pass and
        // the month shows zero totals.
        RecMam m{};
        gMamFile.read(month, m);
        first = m.monthFirstRecord();
    }
    const bool showProgress = progress && count - first > 100;
    if (showProgress) progress->setRange(1, first, count, first);
    int listing = 0;
    // Starting with the month of record 1 keeps a totals block from appearing before the first
    // movement.
    if (month == 0 && count >= 1) {
        RecKlt r{};
        gKltFile.read(1, r);
        listing = r.chodesh;
    }
    // When first lies well past the end the difference is negative, and as a size_t it would be
    // enormous; the max keeps it at 0.
    movements_.reserve(std::size_t(std::max(count - first + 1, 0)));
    if (first >= 1 && first <= count) {
        RecordScanner scan(gKltFile, first, count);
        while (const RecKlt* r = scan.nextAs<RecKlt>()) {
            const std::int32_t n = scan.number();
            if (showProgress && n % 4096 == 0) progress->setValue(1, n);
            // Records of a month are expected to lie together. In the annual book a new valid
            // month closes the block before it; in a monthly book it ends the pass. A month
            // outside 1 to 12 does neither: for months 1, 1, 0, 2 the third record is counted with
            // month 1, and the block is written before the fourth.
            if (month == 0) {
                if (MonthOk(r->chodesh) && r->chodesh != listing) {
                    addMonthTotals(listing);
                    listing = r->chodesh;
                }
            } else if (MonthOk(r->chodesh) && r->chodesh != month) {
                break;
            }
            const int account = r->misparindex;
            // An account outside the index is given type 0 too, so one test catches both faults
            // and the table is never read out of range.
            const int type = account >= 1 && account <= indCount ? types[std::size_t(account)] : 0;
            if (type == 0) {
                ShowMessage(QStringLiteral("במספר סדורי ") + QString::number(n) + QStringLiteral(" חל שיבוש") +
                                QStringLiteral("\r\n") + QStringLiteral("יש לקלוט מחדש את הקוד של הכנסה/הוצאה בשורה") +
                                QStringLiteral("\r\n") + QStringLiteral("בקליטת הכנסות והוצאות ולעבור עם אנטרים עד סוף השורה"),
                            ProgramTitle(), true);
                // Skipping here, before any total is touched, keeps the record out of the rows and
                // the sums alike.
                continue;
            }
            // The bytes are copied as they are and decoded only when a cell is asked for, which
            // keeps the pass quick. The lengths 8, 30 and 9 must match the arrays of Movement.
            Movement m;
            m.record = n;
            m.account = std::int16_t(account);
            m.customer = r->misparlk;
            m.docKind = r->soogmismach;
            m.type = std::uint8_t(type);
            m.vatKind = r->soogmam.bytes[0];
            m.dbcr = r->dbcr.bytes[0];
            std::memcpy(m.date, r->date.bytes, 8);
            std::memcpy(m.details, r->pratim.bytes, 30);
            std::memcpy(m.reference, r->asmachta.bytes, 9);
            m.amount = r->schoomkollelmam;
            m.vat = r->schoommam;
            movements_.push_back(m);
            rows_.push_back({Kind::Movement, std::int32_t(movements_.size() - 1)});
            if (IncomeSide(type)) {
                // Ordinary income whose VAT does not reach the tolerance is also gathered apart.
                // It remains in typeTotal_[1], from which the breakdown subtracts it.
                if (type == 1 && !AmountReachesTolerance(m.vat)) exempt_ += m.amount;
                monthIncome_ += m.amount, monthIncomeVat_ += m.vat;
                if (month == 0) yearIncome_ += m.amount, yearIncomeVat_ += m.vat;
            } else {
                monthExpense_ += m.amount, monthExpenseVat_ += m.vat;
                if (month == 0) yearExpense_ += m.amount, yearExpenseVat_ += m.vat;
            }
            typeTotal_[std::size_t(type)] += m.amount;
            // Types 5 to 7 appear in the breakdown without VAT, so none is gathered by type for
            // them.
            if (type <= 4) typeVat_[std::size_t(type)] += m.vat;
        }
    }
    // No later record closes the last month, so it is closed here. A month without movements gets
    // its block of zeros the same way.
    addMonthTotals(month == 0 ? listing : month);

    if (month == 0) {
        addRule(Kind::Dash);
        Labelled& y = addLabelled(QStringLiteral("סה\"כ לשנת המס ") + gShnatMas);
        y.amounts = {yearIncome_, yearIncomeVat_, yearIncome_ - yearIncomeVat_,
                     yearExpense_, yearExpenseVat_, yearExpense_ - yearExpenseVat_};
        y.filled = 0x3F;
        addRule(Kind::Double);
    }

    addLabelled(QStringLiteral("פרוט לפי סוגי פעולה")).heading = true;
    // Only the class lines below add to these, so the grand row is the sum of the breakdown and
    // not a copy of the year's totals.
    bdIncome_ = bdIncomeVat_ = bdExpense_ = bdExpenseVat_ = 0;
    lineAmount_ = lineVat_ = 0;
    const auto line = [&](double amount, double vat, int kind, const char16_t* label) {
        lineAmount_ = amount;
        lineVat_ = vat;
        addClassLine(kind, QString::fromUtf16(label));
    };
    const auto& t = typeTotal_;
    const auto& v = typeVat_;
    // Type 1 is split in two lines: a total of 1500 with 500 exempt shows 1000 here and 500 on the
    // exempt line further down.
    if (t[1] != 0) line(t[1] - exempt_, v[1], 1, u"הכנסות רגילות החייבות במע\"מ");
    if (t[4] != 0) {
        line(t[4], v[4], 4, u"תקבולים שונים ורווחי הון");
        addRule(Kind::Dash);
        // This sum of types 1 and 4 is filled in directly, not through addClassLine(), because
        // both parts are already in the bd totals and would count twice.
        Labelled& s = addLabelled(QStringLiteral("סך עסקאות החייבות במע\"מ"));
        const double a = t[4] + t[1] - exempt_, vat = v[4] + v[1];
        s.amounts[0] = a, s.amounts[1] = vat, s.amounts[2] = a - vat, s.filled = 0x07;
    }
    if (exempt_ != 0) line(exempt_, 0, 1, u"הכנסות רגילות שאינן חייבות במע\"מ");
    if (t[5] != 0) line(t[5], 0, 5, u"הכנסות שאינן עסקאות למע\"מ");
    if (t[2] != 0) line(t[2], v[2], 2, u"הוצאות רגילות");
    if (t[3] != 0) line(t[3], v[3], 3, u"רכוש קבוע");
    if (t[6] != 0) line(t[6], 0, 6, u"הכנסות פרטיות - חש עסקה,קבלות זמניות,קופה ועוד");
    if (t[7] != 0) line(t[7], 0, 7, u"הוצאות פרטיות");
    addRule(Kind::Dash);
    // A Grand row has no label, so text() gives only its amounts and span() joins none of its
    // cells.
    Labelled& g = addLabelled(QString(), true);
    g.amounts = {bdIncome_, bdIncomeVat_, bdIncome_ - bdIncomeVat_, bdExpense_, bdExpenseVat_, bdExpense_ - bdExpenseVat_};
    g.filled = 0x3F;
    addRule(Kind::Double);
    if (showProgress) progress->setVisible(false);
    endResetModel();
}

bool IncomeBook::isMovement(int row) const {
    const int i = row - kBookFixedRows;
    return i >= 0 && i < int(rows_.size()) && rows_[std::size_t(i)].kind == Kind::Movement;
}

// Only the page cell is announced as changed, so turning a page while printing does not rebuild
// the book.
void IncomeBook::setPageText(const QString& text) {
    pageText_ = text;
    emit dataChanged(index(0, kBookPageCol), index(0, kBookPageCol));
}

// Each column under a joined title returns the same text, so it can be read from whichever cell is
// asked. The column ranges here must agree with span(). The column itself is checked by text()
// beforehand.
QString IncomeBook::titleText(int row, int col) const {
    switch (row) {
    case 0:
        if (col == kBookPageCol) return pageText_;
        return col < kBookPageCol ? stamp_ : QString();
    case 1:
        return col <= 14 ? gCreditLine : QString();
    case 2:
        if (col <= 3) return QStringLiteral("מס' תיק במערכת:");
        if (col == 4) return gTikNumber;
        if (col >= 5 && col <= 9) return gTikName;
        if (col == 13) return QStringLiteral("שנת מס:");
        if (col == 14) return gShnatMas;
        return QString();
    case 3:
        if (col < 3 || col > 10) return QString();
        return month_ == 0 ? QStringLiteral("ספר הכנסות והוצאות לשנת המס ") + gShnatMas
                           : QStringLiteral("ספר הכנסות והוצאות לחודש ") + MonthName(month_) + QStringLiteral(" ") + gShnatMas;
    case 4: return QString::fromUtf16(kBookColumns[col].heading4);
    case 5: return QString::fromUtf16(kBookColumns[col].heading5);
    default: return QString();
    }
}

QString IncomeBook::movementText(const Movement& m, int col) const {
    const bool income = IncomeSide(m.type);
    switch (col) {
    case kBcTy: return m.record >= firstDraft_ ? QStringLiteral("ט") : QStringLiteral(" ");
    case kBcTnua: return QString::number(m.record);
    // The eight characters are day, month and year: 05032024 becomes 05/03/2024.
    case kBcErech: {
        const QString d = Raw(m.date, 8);
        return d.left(2) + QLatin1Char('/') + d.mid(2, 2) + QLatin1Char('/') + d.mid(4, 4);
    }
    case kBcSm: return m.vatKind == '0' ? QStringLiteral("אוטומטי") : QStringLiteral("אילוץ");
    case kBcKod: return m.account < std::int32_t(codes_.size()) ? codes_[std::size_t(m.account)] : QString();
    case kBcPratim: return Raw(m.details, 30).trimmed();
    case kBcAs: return Raw(m.reference, 9).trimmed();
    case kBcMisparlk: return m.customer == 0 ? QString() : QString::number(m.customer);
    // A zero byte is shown as a blank.
    case kBcDbcr: return QString(QChar(Cp1255ToUnicode(static_cast<unsigned char>(m.dbcr ? m.dbcr : ' '))));
    case kBcHkollel: return income ? AmountText(m.amount) : QString();
    case kBcHmam: return income ? AmountText(m.vat) : QString();
    case kBcHlelo: return income ? AmountText(m.amount - m.vat) : QString();
    case kBcZkollel: return income ? QString() : AmountText(m.amount);
    case kBcZmam: return income ? QString() : AmountText(m.vat);
    case kBcZlelo: return income ? QString() : AmountText(m.amount - m.vat);
    case kBcMisparkod: return QString::number(m.account);
    case kBcMisparsoogpeula: return QString::number(m.type);
    case kBcSoogmismach: return QString::number(m.docKind);
    default: return QString();
    }
}

// The tests run in order: title rows, movements, the blank first column of the other rows, rules,
// then labels and amounts. Rules carry index -1, so they must be answered before labels_ is read.
QString IncomeBook::text(int row, int col) const {
    if (row < 0 || col < 0 || col >= kBookCols) return QString();
    if (row < kBookFixedRows) return titleText(row, col);
    const int i = row - kBookFixedRows;
    if (i >= int(rows_.size())) return QString();
    const Row& r = rows_[std::size_t(i)];
    if (r.kind == Kind::Movement) return movementText(movements_[std::size_t(r.index)], col);
    if (col == kBcTy) return QStringLiteral(" ");
    if (r.kind == Kind::Dash) return col >= 9 && col <= 14 ? QString(12, QChar(0x2013)) : QString();
    if (r.kind == Kind::Double) return col >= 9 && col <= 14 ? QString(12, QChar('=')) : QString();
    const Labelled& l = labels_[std::size_t(r.index)];
    if (r.kind == Kind::Labelled && col >= 5 && col <= 8) return l.label;
    // Column 11 is bit 2, so a row with mask 0x05 shows its amount there, while column 10, bit 1,
    // stays empty.
    if (col >= 9 && col <= 14 && (l.filled & (1u << (col - 9)))) return AmountText(l.amounts[std::size_t(col - 9)]);
    return QString();
}

// Any column inside a joined run gives the whole run: from 6 in a labelled row gives 5 to 8. The
// pair -1, -1 means the cell stands alone.
std::pair<int, int> IncomeBook::span(int row, int from) const {
    switch (row) {
    case 0: return from < kBookPageCol ? std::pair{0, kBookPageCol - 1} : std::pair{-1, -1};
    case 1: return from <= 14 ? std::pair{0, 14} : std::pair{-1, -1};
    case 2:
        if (from <= 3) return {0, 3};
        if (from >= 5 && from <= 9) return {5, 9};
        return {-1, -1};
    case 3: return from >= 3 && from <= 10 ? std::pair{3, 10} : std::pair{-1, -1};
    default: break;
    }
    const int i = row - kBookFixedRows;
    if (i < 0 || i >= int(rows_.size()) || rows_[std::size_t(i)].kind != Kind::Labelled) return {-1, -1};
    return from >= 5 && from <= 8 ? std::pair{5, 8} : std::pair{-1, -1};
}

QVariant IncomeBook::data(const QModelIndex& index, int role) const {
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(r, c);
    case Qt::TextAlignmentRole:
        if (r == 0 || r == 1) return c == kBookPageCol && r == 0 ? int(kCentre) : int(kRight);
        if (r == 2) return int(c <= 3 || c == 13 ? kLeft : (c >= 5 && c <= 9 ? kCentre : kRight));
        if (r == 3 || r == 4 || r == 5) return int(kCentre);
        // Labels lie in columns 5 to 8 and are set against the left edge, beside the amounts they
        // name, instead of following the column's own alignment.
        if (!isMovement(r) && c >= 5 && c <= 8) return int(kLeft);
        return int(kBookColumns[c].align);
    case Qt::FontRole: {
        // The base font comes first and the lines below override it for single cells, so their
        // order matters.
        QFont f(MapFontName(r <= 1 ? QStringLiteral("david") : QStringLiteral("MS Sans Serif")));
        f.setPointSizeF(r <= 1 ? 8 : 8.25);
        if (r == 0 && c == kBookPageCol) f.setPointSizeF(10), f.setBold(true);
        if (r == 2 && (c == 4 || c >= 5 && c <= 9 || c == 14)) f.setPointSizeF(12), f.setBold(true);
        if (r == 2 && c >= 5 && c <= 9) f.setUnderline(true);
        if (r == 3) f.setPointSizeF(14), f.setBold(true), f.setUnderline(true);
        if (r >= kBookFixedRows) {
            const int i = r - kBookFixedRows;
            if (i < int(rows_.size()) && rows_[std::size_t(i)].kind == Kind::Labelled &&
                labels_[std::size_t(rows_[std::size_t(i)].index)].heading)
                f.setPointSizeF(10), f.setBold(true), f.setUnderline(true);
        }
        return f;
    }
    case Qt::ForegroundRole:
        if (r == 2) return QColor(0, 0, 255);
        if (r == 3) return QColor(0, 128, 0);
        return QVariant();
    default: return QVariant();
    }
}

} // namespace kem
