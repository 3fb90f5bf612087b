#include "platform/Spreadsheet.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/WrittenFile.h"

namespace kem {

namespace {

constexpr double kDefaultWidth = 8.43;

// A number as the sheet would read it: an optional minus, digits with or
// without thousands separators, an optional fraction. Leading zeros ("03")
// keep a text.
bool ReadsAsNumber(const QString& t, double* value, bool* grouped, int* decimals) {
    static const QRegularExpression re(
        QStringLiteral("^-?(0|[1-9][0-9]{0,2}(,[0-9]{3})+|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) return false;
    QString plain = t;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    *value = plain.toDouble(&ok);
    *grouped = t.contains(QLatin1Char(','));
    *decimals = int(m.captured(4).size());
    return ok;
}

} // namespace

void SpreadsheetBook::PasteText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList rows = t.split(QLatin1Char('\n'));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char('\t'));
        for (qsizetype c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty()) cell(int(r) + 1, int(c) + 1).text = cells[c];
    }
}

bool SpreadsheetBook::merged(int row, int col) const {
    return std::any_of(merges_.begin(), merges_.end(),
                       [&](const Range& m) { return row >= m.r1 && row <= m.r2 && col >= m.c1 && col <= m.c2; });
}

void SpreadsheetBook::AutoFitColumns() {
    std::map<int, double> widest;
    for (const auto& [at, c] : cells_) {
        if (c.text.trimmed().isEmpty() || merged(at.first, at.second)) continue;
        const double w = std::ceil(double(c.text.size()) * 1.1) + 1;
        double& m = widest[at.second];
        m = std::max(m, w);
    }
    for (const auto& [col, w] : widest) widths_[col] = std::min(std::max(w, kDefaultWidth), 120.0);
}

void SpreadsheetBook::setValue(int row, int col, const QString& value) { cell(row, col).text = value; }

void SpreadsheetBook::setFont(int row, int col, bool bold, bool underline, const QColor& colour) {
    Cell& c = cell(row, col);
    c.bold = bold;
    c.underline = underline;
    c.colour = colour;
}

void SpreadsheetBook::merge(int row1, int col1, int row2, int col2) { merges_.push_back({row1, col1, row2, col2}); }

void SpreadsheetBook::setCentred(int row1, int col1, int row2, int col2) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) cell(r, c).centred = true;
}

void SpreadsheetBook::setAlignRight(int row1, int col1, int row2, int col2) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) cell(r, c).right = true;
}

void SpreadsheetBook::setColumnFormat(int col1, int col2, const QString& numberFormat) {
    for (int c = col1; c <= col2; ++c) columnFormats_[c] = numberFormat;
}

void SpreadsheetBook::insertRows(int before, int count) {
    if (count <= 0) return;
    std::map<std::pair<int, int>, Cell> moved;
    for (auto& [at, c] : cells_) moved[{at.first >= before ? at.first + count : at.first, at.second}] = std::move(c);
    cells_ = std::move(moved);
    for (Range& m : merges_) {
        if (m.r1 >= before) m.r1 += count;
        if (m.r2 >= before) m.r2 += count;
    }
}

bool SpreadsheetBook::bold(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it != cells_.end() && it->second.bold;
}

bool SpreadsheetBook::alignedRight(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it != cells_.end() && it->second.right;
}

QColor SpreadsheetBook::colour(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? QColor() : it->second.colour;
}

QString SpreadsheetBook::columnFormat(int col) const {
    const auto it = columnFormats_.find(col);
    return it == columnFormats_.end() ? QString() : it->second;
}

double SpreadsheetBook::columnWidth(int col) const {
    const auto it = widths_.find(col);
    return it == widths_.end() ? kDefaultWidth : it->second;
}

QString SpreadsheetBook::text(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? QString() : it->second.text;
}

int SpreadsheetBook::rowCount() const {
    int n = 0;
    for (const auto& [at, c] : cells_) n = std::max(n, at.first);
    return n;
}

int SpreadsheetBook::columnCount() const {
    int n = 0;
    for (const auto& [at, c] : cells_) n = std::max(n, at.second);
    return n;
}

bool SpreadsheetBook::save(const QString& path, QString* error, WrittenFile* written) const {
    if (written) *written = {};
    // The workbook is made in a private folder of this user's and then put
    // whole in place of whatever lies under its name: a link another user
    // put there is replaced, never written through.
    QTemporaryDir privateFolder;
    if (!privateFolder.isValid()) {
        if (error) *error = QStringLiteral("cannot create the workbook");
        return false;
    }
    const QString made = privateFolder.filePath(QStringLiteral("book.xlsx"));
    const QByteArray madePath = QFile::encodeName(made);
    lxw_workbook* wb = workbook_new(madePath.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("cannot create the workbook");
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    if (rightToLeft_) worksheet_right_to_left(ws);
    for (const auto& [col, w] : widths_) worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), w, nullptr);
    // Columns with a number format of their own keep it for numbers typed later.
    for (const auto& [col, f] : columnFormats_) {
        lxw_format* format = workbook_add_format(wb);
        format_set_num_format(format, f.toUtf8().constData());
        const auto w = widths_.find(col);
        worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), w == widths_.end() ? kDefaultWidth : w->second,
                             format);
    }

    // One format per look met.
    std::map<QString, lxw_format*> formats;
    const auto formatOf = [&](const Cell& c, const QString& numberFormat) -> lxw_format* {
        if (!c.bold && !c.underline && !c.centred && !c.right && !c.colour.isValid() && numberFormat.isEmpty())
            return nullptr;
        const QString key = QStringLiteral("%1%2%3%6|%4|%5")
                                .arg(int(c.bold))
                                .arg(int(c.underline))
                                .arg(int(c.centred))
                                .arg(c.colour.isValid() ? c.colour.name() : QString())
                                .arg(numberFormat)
                                .arg(int(c.right));
        auto it = formats.find(key);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (c.bold) format_set_bold(f);
        if (c.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (c.centred) format_set_align(f, LXW_ALIGN_CENTER);
        if (c.right) format_set_align(f, LXW_ALIGN_RIGHT);
        if (c.colour.isValid()) format_set_font_color(f, lxw_color_t(c.colour.rgb() & 0xFFFFFF));
        if (!numberFormat.isEmpty()) format_set_num_format(f, numberFormat.toUtf8().constData());
        formats.emplace(key, f);
        return f;
    };

    for (const auto& [at, c] : cells_) {
        const lxw_row_t r = lxw_row_t(at.first - 1);
        const lxw_col_t col = lxw_col_t(at.second - 1);
        double v = 0;
        bool grouped = false;
        int decimals = 0;
        if (ReadsAsNumber(c.text, &v, &grouped, &decimals)) {
            QString mask = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
            if (decimals > 0) mask += QStringLiteral(".") + QString(decimals, QLatin1Char('0'));
            if (!grouped && decimals == 0) mask.clear();
            const auto column = columnFormats_.find(at.second);
            if (column != columnFormats_.end()) mask = column->second;
            worksheet_write_number(ws, r, col, v, formatOf(c, mask));
        } else if (!c.text.isEmpty()) {
            worksheet_write_string(ws, r, col, c.text.toUtf8().constData(), formatOf(c, QString()));
        } else if (formatOf(c, QString())) {
            worksheet_write_blank(ws, r, col, formatOf(c, QString()));
        }
    }
    for (const Range& m : merges_) {
        const auto it = cells_.find({m.r1, m.c1});
        const Cell c = it == cells_.end() ? Cell{} : it->second;
        worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1), lxw_col_t(m.c2 - 1),
                              c.text.toUtf8().constData(), formatOf(c, QString()));
    }
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    QFile book(made);
    if (!book.open(QIODevice::ReadOnly)) {
        if (error) *error = book.errorString();
        return false;
    }
    const QByteArray bytes = book.readAll();
    if (book.error() != QFileDevice::NoError) {
        if (error) *error = book.errorString();
        return false;
    }
    try {
        const WrittenFile made = WriteFileAtomically(path, bytes);
        if (written) *written = made;
    } catch (const FileError& e) {
        if (error) *error = QStringLiteral("cannot write the workbook (error %1)").arg(e.number());
        return false;
    }
    return true;
}

QString SaveAndOpenSpreadsheet(const SpreadsheetBook& book, const QString& winFolder, const QString& name,
                               bool* opened) {
    if (opened) *opened = false;
    QString folder = winFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
    for (int n = 1; n <= 20; ++n) {
        const QString win = folder + name + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".xlsx");
        const QString host = HostPath(win);
        if (host.isEmpty()) return QString();
        WrittenFile written;
        if (!book.save(win, nullptr, &written)) continue;
        const WrittenOpen shown = HandWrittenToDesktop(written, QStringLiteral("הגיליון"));
        if (opened) *opened = shown != WrittenOpen::NoProgram;
        return win;
    }
    return QString();
}

void TellWhereWorkbookLies(const QString& written, bool opened) {
    if (!opened) TellWrittenFileNotOpened(written, QStringLiteral("הגיליון"));
}

} // namespace kem
