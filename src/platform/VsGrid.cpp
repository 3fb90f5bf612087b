#include "platform/VsGrid.h"

#include <map>
#include <unordered_map>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFontMetrics>
#include <QHeaderView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QSet>
#include <QTimer>
#include <QToolTip>

#include <memory>

#include "platform/PlainDecimal.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "platform/Interaction.h"
#include "platform/VbKeys.h"

namespace kem {

namespace {

// A counter or a flag of the grid held at `during` for a scope and given
// back on every way out, a handler that throws among them; a grid that a
// handler destroyed is left alone.
template <class T>
class HeldWhile {
public:
    HeldWhile(QObject* grid, T& value, T during) : grid_(grid), value_(value), old_(value) { value_ = during; }
    ~HeldWhile() {
        if (grid_) value_ = old_;
    }
    HeldWhile(const HeldWhile&) = delete;
    HeldWhile& operator=(const HeldWhile&) = delete;

private:
    QPointer<QObject> grid_;
    T& value_;
    T old_;
};

} // namespace

// ---------------------------------------------------------------- fixed rows

// The fixed rows as a model of their own, for the view that stays on top.
class VsGridFixedModel : public QAbstractTableModel {
public:
    explicit VsGridFixedModel(VsGridModel* src, QObject* parent) : QAbstractTableModel(parent), src_(src) {
        connect(src, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                    if (tl.row() >= rows_ || tl.column() >= cols_) return;
                    emit dataChanged(index(tl.row(), tl.column()),
                                     index(std::min(br.row(), rows_ - 1), std::min(br.column(), cols_ - 1)), roles);
                });
        connect(src, &QAbstractItemModel::modelReset, this, &VsGridFixedModel::refresh);
        connect(src, &QAbstractItemModel::layoutChanged, this, [this] {
            if (rows_) refresh();
        });
        connect(src, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
            if (first < rows_ || src_->fixedRows() != rows_) refresh();
        });
        connect(src, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
            if (first < rows_ || src_->fixedRows() != rows_) refresh();
        });
        connect(src, &QAbstractItemModel::columnsInserted, this, &VsGridFixedModel::refresh);
        connect(src, &QAbstractItemModel::columnsRemoved, this, &VsGridFixedModel::refresh);
    }
    void refresh() {
        beginResetModel();
        rows_ = src_->fixedRows();
        cols_ = src_->cols();
        endResetModel();
    }
    void refreshIfNeeded() {
        if (rows_ != src_->fixedRows() || cols_ != src_->cols()) refresh();
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex& i, int role) const override {
        return src_->data(src_->index(i.row(), i.column()), role);
    }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

private:
    VsGridModel* src_;
    int rows_ = 0, cols_ = 0;
};

// ---------------------------------------------------------------- delegate

namespace {

// A cell that takes a date says so at the first character typed into its
// editor, unless a note was given for that key; the editor keeps that it
// has told (each edit opens a new one).
void NoteDateCell(VsGrid* grid, QWidget* editor, const QString& mask, QChar typed, bool hintGiven) {
    static const char* const kTold = "kemDateNoted";
    if (!editor || hintGiven || typed.unicode() < 32 || editor->property(kTold).toBool() || !IsDateMask(mask)) return;
    editor->setProperty(kTold, true);
    grid->ShowEditHint(DateNote(QStringLiteral("בתא זה")));
}

// "##/##/####" as a Qt input mask with "_" for the empty places.
QString qtInputMask(const QString& mask) {
    QString out;
    for (QChar ch : mask) {
        switch (ch.unicode()) {
        case '#': case '9': out += QLatin1Char('0'); break;
        case '?': out += QLatin1Char('a'); break;
        case 'A': case 'a': out += QLatin1Char('n'); break;
        case '&': case 'C': out += QLatin1Char('x'); break;
        case 'X': case 'x': case 'N': case 'n': case '0': case 'D': case 'd': case 'H': case 'h': case 'B': case 'b':
        case '>': case '<': case '!': case '[': case ']': case '{': case '}': case '\\': case ';':
            out += QLatin1Char('\\');
            out += ch;
            break;
        default: out += ch;
        }
    }
    return out + QStringLiteral(";_");
}

// The list editor of a cell. In a narrow cell the style leaves its text a
// field narrower than one letter beside the arrow and cuts the letter ("ח"
// then reads as another letter): a text that does not fit the field but
// fits the room beside the arrow is drawn whole in that room.
class GridComboEditor final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* e) override {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
        QRect room = rect();
        if (arrow.center().x() < room.center().x())
            room.setLeft(arrow.right() + 1);
        else
            room.setRight(arrow.left() - 1);
        const int need = fontMetrics().horizontalAdvance(opt.currentText);
        if (opt.currentText.isEmpty() || need <= field.width() || need > room.width()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        const QString text = opt.currentText;
        opt.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        p.setPen(opt.palette.color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(room, Qt::AlignCenter, text);
    }
};

} // namespace

class VsGridDelegate : public QStyledItemDelegate {
public:
    VsGridDelegate(VsGrid* grid, bool editing) : QStyledItemDelegate(grid), g_(grid), editing_(editing) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (!editing_) return nullptr;
        const GridColInfo& ci = g_->m_->col(index.column());
        QWidget* w;
        if (!ci.comboList.isEmpty()) {
            auto* cb = new GridComboEditor(parent);
            cb->addItems(ci.comboText);
            cb->setFrame(false);
            VsGrid* g = g_;
            QObject::connect(cb, &QComboBox::currentIndexChanged, g, [g] { g->editorChanged(); });
            QObject::connect(cb, &QComboBox::activated, g, [g] {
                QMetaObject::invokeMethod(g, [g] { g->commitEdit(); }, Qt::QueuedConnection);
            });
            w = cb;
        } else {
            auto* le = new QLineEdit(parent);
            le->setFrame(false);
            MarkBoxTellsItsKeys(le); // the grid tells the cell's limits
            if (!ci.editMask.isEmpty())
                le->setInputMask(qtInputMask(ci.editMask));
            else if (g_->editMaxLength_ > 0)
                le->setMaxLength(g_->editMaxLength_);
            VsGrid* g = g_;
            QObject::connect(le, &QLineEdit::textEdited, g, [g] { g->editorChanged(); });
            w = le;
        }
        g_->editor_ = w;
        return w;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (!g_->initEditor_) return; // the program's changes do not reach an open editor
        const QString& t = g_->initText_;
        if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            const GridColInfo& ci = g_->m_->col(index.column());
            const qsizetype i = ci.comboTranslated ? ci.comboData.indexOf(t.trimmed()) : ci.comboText.indexOf(t);
            const QSignalBlocker block(cb);
            cb->setCurrentIndex(int(i));
        } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
            le->setText(t);
        }
    }

    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {} // the grid stores edits

    // The editor covers its cell as the table draws it. A right-to-left
    // table draws its grid line on a cell's left and the cell one pixel to
    // the right of the rectangle it gives for it: the editor takes that pixel
    // too, so that it neither hides the line between it and its neighbour nor
    // leaves a strip of the cell showing on its right.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (editor && g_->isRightToLeft() && g_->showGrid()) editor->move(editor->x() + 1, editor->y());
    }

    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false; // check boxes are toggled by the grid
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = g_->m_->drawAlignment(index.row(), index.column(), g_->isRightToLeft());
        option->text = DrawnCellText(option->text);
        if (!g_->highlight_) option->state &= ~QStyle::State_Selected;
        if (index.row() < g_->m_->fixedRows()) fitCaption(option);
        else fitText(option);
    }

    // A cell's text a little wider than its cell (a face wider than the one
    // the widths were made for: "3-כרטיס אשראי" in its 1170 twips) is drawn
    // whole in a smaller size of its font, down to kSmallestTextShare of it;
    // a text wider still is cut as before.
    static constexpr double kSmallestTextShare = 0.8;
    static void fitText(QStyleOptionViewItem* option) {
        if (option->text.isEmpty() || option->text.contains(QLatin1Char('\n')) || option->rect.width() <= 0) return;
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1);
        const double room = option->rect.width() - margin;
        QFont f = option->font;
        const double points = f.pointSizeF();
        const double wide = QFontMetricsF(f).horizontalAdvance(option->text);
        if (points <= 0 || wide <= room || wide * kSmallestTextShare > room) return;
        for (double pt = std::floor(points * room / wide * 4) / 4; pt >= points * kSmallestTextShare; pt -= 0.25) {
            f.setPointSizeF(pt);
            if (QFontMetricsF(f).horizontalAdvance(option->text) <= room) {
                option->font = f;
                option->fontMetrics = QFontMetrics(f);
                return;
            }
        }
    }

    // A caption of a fixed row shows whole: when it is wider than its cell
    // it is drawn in a smaller size of its font (not below 5 points).
    static void fitCaption(QStyleOptionViewItem* option) {
        if (option->text.isEmpty() || option->text.contains(QLatin1Char('\n')) || option->rect.width() <= 0) return;
        const double room = option->rect.width() - 8;
        QFont f = option->font;
        if (f.pointSizeF() <= 0 || QFontMetricsF(f).horizontalAdvance(option->text) <= room) return;
        double pt = f.pointSizeF() * room / QFontMetricsF(f).horizontalAdvance(option->text);
        for (pt = std::max(5.0, std::floor(pt * 4) / 4); pt > 5.0; pt -= 0.25) {
            f.setPointSizeF(pt);
            if (QFontMetricsF(f).horizontalAdvance(option->text) <= room) break;
        }
        f.setPointSizeF(std::max(5.0, pt));
        option->font = f;
        option->fontMetrics = QFontMetrics(f);
    }

protected:
    bool eventFilter(QObject* object, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(object);
        if (!w || w != g_->editor_) return false;
        switch (e->type()) {
        case QEvent::KeyPress: return g_->editorKey(static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease: g_->editorKeyUp(static_cast<QKeyEvent*>(e)); return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: return g_->editorMouse(e);
        // Every way of putting a text into the editor at once goes through
        // the cell's key filter as typing does.
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            if (auto* le = qobject_cast<QLineEdit*>(w))
                return PasteEvent(le, e, [this](const QString& text, int at) { paste(text, at); });
            return false;
        case QEvent::ShortcutOverride: {
            // Keys the editor uses are not shortcuts of the window.
            auto* k = static_cast<QKeyEvent*>(e);
            if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) e->accept();
            return false;
        }
        case QEvent::FocusOut: {
            QWidget* to = QApplication::focusWidget();
            if (QApplication::activePopupWidget() || (to && (to == w || w->isAncestorOf(to)))) return false;
            if (to && (to == g_ || g_->isAncestorOf(to))) return false; // a click in the grid ends the edit itself
            // The program lost the keyboard to another one: the edit stays
            // open, and the keys go on in it when the window is active again.
            if (!to && static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason) return false;
            VsGrid* g = g_;
            QMetaObject::invokeMethod(g, [g] { g->commitEdit(); }, Qt::QueuedConnection);
            return false;
        }
        default: return false;
        }
    }

public:
    // A text into the editor as if typed (at position `at`, else at the caret).
    Typed paste(const QString& text, int at = -1) const;

private:
    VsGrid* g_;
    bool editing_;
};

// A text put into the editor at once (a paste, a drop) is typed: each of its
// characters goes through KeyPressEdit at the caret in turn, so that every
// rule of the cell (the characters it takes, its decimals) holds for it as
// for the keys. One character refused and nothing of the text is taken: the
// editor is left as it was and the note under the cell says why.
Typed VsGridDelegate::paste(const QString& text, int at) const {
    VsGrid* g = g_;
    if (auto* cb = qobject_cast<QComboBox*>(g->editor_.data()); cb && g->editing_) {
        // A list cell takes a pasted entry of its list, as it takes a typed
        // letter that begins one.
        const QString entry = WithoutLastLineEnd(text).trimmed();
        const int i = entry.isEmpty() ? -1 : cb->findText(entry, Qt::MatchFixedString);
        if (i < 0) {
            g->ShowEditHint(QStringLiteral("ההדבקה לא נקלטה: \"") + entry + QStringLiteral("\" אינו ברשימה של תא זה"));
            return Typed::Refused;
        }
        cb->setCurrentIndex(i);
        return Typed::All;
    }
    QPointer<QLineEdit> le = qobject_cast<QLineEdit*>(g->editor_.data());
    if (!g->editing_ || !le) return Typed::Stopped;
    QPointer<VsGrid> self(g);
    const int r = g->editIndex_.row(), c = g->editIndex_.column();
    QChar refused;
    g->hintGiven_ = false; // a note given before is not this text's
    const Typed typed = TypeText(le, text, at, [&](int& a) {
        g->hintGiven_ = false;
        if (!KeptByCodePage(a)) { // no record field keeps it
            a = 0;
            return true;
        }
        emit g->KeyPressEdit(r, c, a);
        return self && le && g->editing_ && g->editor_ == le; // else the handler ended the edit
    }, &refused);
    if (!self) return Typed::Stopped;
    if (typed == Typed::All && le) {
        // A date cell says what it takes at a pasted text as at a typed key.
        NoteDateCell(g, le, g->m_->col(c).editMask, text.isEmpty() ? QChar() : text[0], g->hintGiven_);
        g->editorChanged();
    }
    if (typed == Typed::Refused && !g->hintGiven_) g->ShowEditHint(PasteRefusedNote(refused, QStringLiteral("בתא זה")));
    if (typed == Typed::TooLong && le) {
        Beep();
        g->ShowEditHint(PasteTooLongNote(le->maxLength(), QStringLiteral("בתא זה")));
    }
    return typed;
}

// ---------------------------------------------------------------- construction

VsGrid::VsGrid(QWidget* parent) : QTableView(parent), m_(new VsGridModel(this)) {
    setModel(m_);
    delegate_ = new VsGridDelegate(this, true);
    setItemDelegate(delegate_);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->hide();

    // The fixed rows: a view of their own laid over the column header, so
    // they stay on top while the data rows scroll.
    fixedModel_ = new VsGridFixedModel(m_, this);
    fixed_ = new QTableView(this);
    fixed_->setModel(fixedModel_);
    fixed_->setItemDelegate(new VsGridDelegate(this, false));
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setFrameShape(QFrame::NoFrame);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setHorizontalScrollMode(ScrollPerPixel);
    fixed_->setSelectionMode(NoSelection);
    fixed_->setEditTriggers(NoEditTriggers);
    fixed_->setWordWrap(false);
    fixed_->verticalHeader()->hide();
    fixed_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fixed_->verticalHeader()->setMinimumSectionSize(0);
    fixed_->horizontalHeader()->hide();
    fixed_->horizontalHeader()->setMinimumSectionSize(0);
    fixed_->viewport()->setMouseTracking(true);
    fixed_->viewport()->installEventFilter(this);
    fixed_->hide();

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, fixed_->horizontalScrollBar(), &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int c, int, int size) { fixed_->setColumnWidth(c, size); });

    connect(m_, &VsGridModel::layoutSettingsChanged, this, &VsGrid::syncAll);
    connect(m_, &VsGridModel::rowSettingsChanged, this, &VsGrid::syncRow);
    connect(m_, &VsGridModel::colSettingsChanged, this, &VsGrid::syncColumn);
    connect(m_, &VsGridModel::mergesInvalidated, this, &VsGrid::scheduleSpans);
    connect(m_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { cancelEdit(); });
    connect(m_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        if (first < FixedRows()) syncAll();
        fixCurrent();
    });
    connect(m_, &QAbstractItemModel::rowsRemoved, this, [this] { fixCurrent(); });
    // A sort moves hidden rows: the header hides them again at their new
    // places, and while it is not drawn it places none of them one by one
    // (each would walk every row before it).
    connect(m_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        if (!headerFrozen_) headerUpdates_ = verticalHeader()->updatesEnabled();
        headerFrozen_ = true;
        verticalHeader()->setUpdatesEnabled(false);
    });
    connect(m_, &QAbstractItemModel::layoutChanged, this, [this] {
        headerFrozen_ = false;
        verticalHeader()->setUpdatesEnabled(headerUpdates_);
        scheduleSpans();
    });
    connect(m_, &QAbstractItemModel::columnsInserted, this, [this] { syncAll(); });
    connect(m_, &QAbstractItemModel::columnsRemoved, this, [this] { syncAll(); });
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(old) && !inside(now)) emit LostFocus();
        // The keyboard coming back from another program to another window of
        // this one: the cell left open meanwhile ends its edit, as it does
        // when the focus goes there straight.
        if (editing_ && !old && now && !inside(now) && !QApplication::activePopupWidget())
            QMetaObject::invokeMethod(this, [this] { commitEdit(); }, Qt::QueuedConnection);
    });
    applyPalette();
    syncAll();
}

VsGrid::~VsGrid() {
    disconnect(focusConnection_); // focus moves while the widget goes
    editing_ = false;
    editor_ = nullptr;
}

// ---------------------------------------------------------------- structure

void VsGrid::setRows(int n) {
    m_->setRows(n);
    fixCurrent();
}

void VsGrid::setCols(int n) {
    m_->setCols(n);
    fixCurrent();
}

void VsGrid::setFixedRows(int n) {
    m_->setFixedRows(n);
    if (row_ >= 0 && row_ < FixedRows()) row_ = rowSel_ = FixedRows(); // the cursor leaves the new fixed rows
    fixCurrent();
}

void VsGrid::setFixedCols(int n) {
    m_->setFixedCols(n);
    if (col_ < FixedCols() && FixedCols() < Cols()) col_ = colSel_ = FixedCols();
    fixCurrent();
}

void VsGrid::AddItem(const QString& tabbedText, int row) { m_->addItem(tabbedText, row); }

void VsGrid::RemoveItem(int row) { m_->removeRow(row); }

int VsGrid::RemoveHiddenRows(int row) {
    const int removed = m_->removeHiddenRows(row);
    if (removed) {
        syncAll();
        fixCurrent();
    }
    return removed;
}

// ---------------------------------------------------------------- cells

QVariant VsGrid::Cell(CellProp prop, int r, int c) const {
    if (!m_->validCell(r, c)) return {};
    const CellStyle* s = m_->style(r, c);
    switch (prop) {
    case CellProp::Text: return m_->textCopy(r, c);
    case CellProp::TextDisplay: return m_->displayText(r, c);
    case CellProp::Value: return m_->value(r, c);
    case CellProp::Data: return s ? s->data : QVariant();
    case CellProp::Alignment: return int(m_->cellAlign(r, c));
    case CellProp::ForeColor: return m_->cellFore(r, c);
    case CellProp::BackColor: return m_->cellBack(r, c);
    case CellProp::FontName: return s && !s->fontName.isEmpty() ? s->fontName : m_->props().fontName;
    case CellProp::FontSize: return s && s->fontSize > 0 ? s->fontSize : m_->props().fontSize;
    case CellProp::FontBold: return s && s->bold >= 0 ? bool(s->bold) : m_->props().bold;
    case CellProp::FontItalic: return s && s->italic >= 0 ? bool(s->italic) : m_->props().italic;
    case CellProp::FontUnderline: return s && s->underline >= 0 ? bool(s->underline) : m_->props().underline;
    case CellProp::Checked: return int(s ? s->check : CellCheck::None);
    case CellProp::Picture: return s ? s->picture : QImage();
    }
    return {};
}

void VsGrid::setCell(CellProp prop, int r1, int c1, int r2, int c2, const QVariant& v) {
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    r1 = std::max(r1, 0), c1 = std::max(c1, 0);
    r2 = std::min(r2, Rows() - 1), c2 = std::min(c2, Cols() - 1);
    if (r1 > r2 || c1 > c2) return;
    if (prop == CellProp::Text) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) m_->setText(r, c, v.toString());
        return;
    }
    if (prop == CellProp::TextDisplay || prop == CellProp::Value) return;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            CellStyle& s = m_->styleForWrite(r, c);
            switch (prop) {
            case CellProp::Data: s.data = v; break;
            case CellProp::Alignment: s.align = v.isValid() ? qint8(std::clamp(v.toInt(), 0, 9)) : qint8(-1); break;
            case CellProp::ForeColor: s.fore = v.value<QColor>(); break;
            case CellProp::BackColor: s.back = v.value<QColor>(); break;
            case CellProp::FontName: s.fontName = v.toString(); break;
            case CellProp::FontSize: s.fontSize = v.toDouble(); break;
            case CellProp::FontBold: s.bold = v.isValid() ? qint8(v.toBool()) : qint8(-1); break;
            case CellProp::FontItalic: s.italic = v.isValid() ? qint8(v.toBool()) : qint8(-1); break;
            case CellProp::FontUnderline: s.underline = v.isValid() ? qint8(v.toBool()) : qint8(-1); break;
            case CellProp::Checked: s.check = CellCheck(std::clamp(v.toInt(), 0, 2)); break;
            case CellProp::Picture: s.picture = v.value<QImage>(); break;
            default: break;
            }
        }
    m_->styleChanged(r1, c1, r2, c2);
}

// ---------------------------------------------------------------- whole grid

void VsGrid::setMergeCells(MergeMode mode) {
    m_->propsForWrite().merge = mode;
    m_->propsChanged();
}

#define KEM_GRID_PROP(setter, member)           \
    void VsGrid::setter(const QColor& c) {      \
        m_->propsForWrite().member = c;         \
        m_->propsChanged();                     \
    }
KEM_GRID_PROP(setBackColor, back)
KEM_GRID_PROP(setForeColor, fore)
KEM_GRID_PROP(setBackColorFixed, backFixed)
KEM_GRID_PROP(setForeColorFixed, foreFixed)
KEM_GRID_PROP(setBackColorSel, backSel)
KEM_GRID_PROP(setForeColorSel, foreSel)
#undef KEM_GRID_PROP

void VsGrid::setFontName(const QString& name) {
    m_->propsForWrite().fontName = name;
    m_->propsChanged();
}

void VsGrid::setFontSize(double points) {
    if (points <= 0) return;
    m_->propsForWrite().fontSize = points;
    m_->propsChanged();
}

void VsGrid::setFontBold(bool on) {
    m_->propsForWrite().bold = on;
    m_->propsChanged();
}

void VsGrid::setExtendLastCol(bool on) {
    m_->propsForWrite().extendLastCol = on;
    m_->propsChanged();
}

void VsGrid::setHighLight(bool on) {
    highlight_ = on;
    viewport()->update();
}

void VsGrid::setRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    viewport()->setUpdatesEnabled(on);
    fixed_->viewport()->setUpdatesEnabled(on);
    m_->setNotify(on);
    if (on) {
        syncAll();
        viewport()->update();
    }
}

// ---------------------------------------------------------------- sorting and subtotals

void VsGrid::Sort(GridSort order, int col) {
    if (order == GridSort::None || !validCol(col)) return;
    Sort(FixedRows(), Rows() - 1, {SortKey{col, order}});
}

void VsGrid::Sort(int row1, int row2, const QList<SortKey>& keys) {
    m_->sortRows(row1, row2, keys);
    fixCurrent();
}

void VsGrid::Subtotal(SubtotalFunc func, int groupOn, int totalOn, const QString& format, const QColor& backColor,
                      const QColor& foreColor, bool fontBold, const QString& caption) {
    m_->subtotal(func, groupOn, totalOn, format, backColor, foreColor, fontBold, caption);
    fixCurrent();
}

namespace {

// The fonts met while fitting sizes, each with the widths of the texts it
// measured. Texts of digits and their signs are summed from the widths of
// their characters (figures have no kerning); a text is measured once.
//
// Measuring a text costs its shaping (some microseconds), so a column of
// twenty thousand texts of their own is not measured text by text. A text of
// Latin or Hebrew letters, figures and common signs is first summed from its
// characters' widths: its width before kerning, which narrows pairs of
// letters. The widest sums are then measured, widest first, until the next
// sum is no wider than the widest text measured, so no text left is wider;
// after 64 texts all narrower than their sums, the widest sum left is taken.
class TextWidths {
    struct Entry;
    struct Summed {
        int bound;   // the sum of the characters' widths, and the room
        int room;
        int row;
        Entry* entry;
    };

public:
    explicit TextWidths(const VsGridModel* m) : m_(m) {}

    int height(int r, int c) { return entry(r, c).fm.height(); }

    // The widest text of a column so far.
    class Widest {
        friend class TextWidths;
        int measured_ = 0;              // of texts measured
        std::vector<Summed> summed_;    // texts only summed, that may be wider
    };

    // A column's texts, one by one, each with the room it takes beside its
    // text.
    void offer(Widest& w, int r, int c, const QString& t, int room) {
        Entry& e = entry(r, c);
        if (IsFigures(t)) {
            w.measured_ = std::max(w.measured_, qRound(figuresWidth(e, t)) + room);
            return;
        }
        qreal sum = 0;
        for (QChar ch : t) {
            const char16_t u = ch.unicode();
            // A character's width, found the first time it is met, or that
            // it is no plain letter.
            qreal* a = u < kTableChars ? &e.chars[u]
                       : u >= kPunctuationFirst && u < kPunctuationEnd ? &e.punctuation[u - kPunctuationFirst]
                                                                       : nullptr;
            if (a && *a == kUnknown) *a = IsPlainLetter(u) ? e.fmf.horizontalAdvance(ch) : kNotPlain;
            if (!a || *a == kNotPlain) {
                w.measured_ = std::max(w.measured_, exactWidth(e, t) + room);
                return;
            }
            sum += *a;
        }
        const int bound = qRound(sum) + room;
        if (bound > w.measured_) w.summed_.push_back({bound, room, r, &e});
    }
    // The widest text offered and its room, in pixels; `text(r)` gives the
    // text offered for row r again.
    template <class Text> int widest(Widest& w, const Text& text) {
        constexpr std::size_t kMostMeasured = 64;
        auto narrower = [](const Summed& a, const Summed& b) { return a.bound < b.bound; };
        std::vector<Summed>& summed = w.summed_;
        std::make_heap(summed.begin(), summed.end(), narrower);
        for (std::size_t n = 0; !summed.empty() && summed.front().bound > w.measured_; ++n) {
            // Too many texts narrower than their sums: the widest sum left
            // stands for them.
            if (n == kMostMeasured) {
                w.measured_ = summed.front().bound;
                break;
            }
            std::pop_heap(summed.begin(), summed.end(), narrower);
            const Summed s = summed.back();
            summed.pop_back();
            w.measured_ = std::max(w.measured_, exactWidth(*s.entry, text(s.row)) + s.room);
        }
        return w.measured_;
    }

private:
    static constexpr char16_t kTableChars = 0x0600, kPunctuationFirst = 0x2010, kPunctuationEnd = 0x20B0;
    // The widths of the tables before a character is met, and of a character
    // that is no plain letter.
    static constexpr qreal kUnknown = -1, kNotPlain = -2;
    struct Entry {
        explicit Entry(const QFont& f) : fm(f), fmf(f) {
            std::fill(std::begin(chars), std::end(chars), kUnknown);
            std::fill(std::begin(punctuation), std::end(punctuation), kUnknown);
        }
        QFontMetrics fm;
        QFontMetricsF fmf;
        qreal chars[kTableChars];
        qreal punctuation[kPunctuationEnd - kPunctuationFirst];
        QHash<QString, int> widths;
    };

    static bool IsFigures(const QString& t) {
        for (QChar ch : t) {
            const char16_t u = ch.unicode();
            if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u'-' || u == u'/' || u == u':' ||
                  u == u' '))
                return false;
        }
        return true;
    }
    // Characters that take their own width whatever stands beside them, short
    // of kerning: printable Latin, Hebrew letters and signs (not its points
    // and accents, which stand on a letter), dashes, quotes and the currency
    // signs; no controls, marks that join or reorder, or invisible ones.
    static bool IsPlainLetter(char16_t u) {
        if (u >= 0x20 && u < 0x7f) return true;
        if (u >= 0xa0 && u < 0x250) return u != 0xad;
        if (u >= 0x5d0 && u <= 0x5ea) return true;
        if (u >= 0x5ef && u <= 0x5f4) return true;
        if (u == 0x5be || u == 0x5c0 || u == 0x5c3 || u == 0x5c6) return true;
        if (u >= kPunctuationFirst && u < kPunctuationEnd)
            return !(u >= 0x2028 && u <= 0x202f) && !(u >= 0x205f && u <= 0x206f);
        return false;
    }
    qreal figuresWidth(Entry& e, const QString& t) {
        qreal w = 0;
        for (QChar ch : t) {
            qreal& a = e.chars[ch.unicode()];
            if (a < 0) a = e.fmf.horizontalAdvance(ch);
            w += a;
        }
        return w;
    }
    int exactWidth(Entry& e, const QString& t) {
        auto it = e.widths.constFind(t);
        if (it != e.widths.constEnd()) return *it;
        const int w = e.fm.horizontalAdvance(t);
        e.widths.insert(t, w);
        return w;
    }

    // The cell's font by what sets it: its own style's font fields, or the
    // grid's font.
    Entry& entry(int r, int c) {
        const CellStyle* s = m_->style(r, c);
        const bool own = s && (!s->fontName.isEmpty() || s->fontSize > 0 || s->bold >= 0 || s->italic >= 0 ||
                               s->underline >= 0);
        if (!own) {
            if (!plain_) plain_ = std::make_unique<Entry>(m_->cellFont(r, c));
            return *plain_;
        }
        const QString key = s->fontName + QLatin1Char('|') + QString::number(s->fontSize) + QLatin1Char('|') +
                            QString::number(s->bold) + QString::number(s->italic) + QString::number(s->underline);
        auto it = own_.find(key);
        if (it == own_.end()) it = own_.emplace(key, std::make_unique<Entry>(m_->cellFont(r, c))).first;
        return *it->second;
    }

    const VsGridModel* m_;
    std::unique_ptr<Entry> plain_;
    std::map<QString, std::unique_ptr<Entry>> own_;
};

} // namespace

void VsGrid::AutoSize(int col1, int col2, GridAutoSize mode, int row1, int row2) {
    if (col1 > col2) std::swap(col1, col2);
    col1 = std::max(col1, 0);
    col2 = std::min(col2, Cols() - 1);
    if (col1 > col2) return;
    TextWidths widths(m_);
    const int pad = 8;
    if (mode == GridAutoSize::RowHeight) {
        const int last = row2 < 0 ? Rows() - 1 : std::min(row2, Rows() - 1);
        for (int r = std::max(row1, 0); r <= last; ++r) {
            int tallest = 0;
            for (int c = col1; c <= col2; ++c) {
                const QString t = m_->displayText(r, c);
                if (t.isEmpty()) continue;
                const int lines = int(t.count(QLatin1Char('\n'))) + 1;
                tallest = std::max(tallest, widths.height(r, c) * lines + 4);
            }
            if (tallest > 0) m_->setRowHeight(r, PixelsToTwips(tallest));
        }
        return;
    }
    // Cells merged across columns take no part in the widths.
    QSet<quint64> spanning;
    for (const CellRange& m : m_->merges())
        if (m.col1 != m.col2)
            for (int r = m.row1; r <= m.row2; ++r)
                for (int c = m.col1; c <= m.col2; ++c) spanning.insert((quint64(r) << 32) | quint32(c));
    std::vector<char> spanRow(size_t(Rows()), 0);
    for (quint64 k : spanning) spanRow[size_t(k >> 32)] = 1;
    // Row by row, every column at once: the cells of a row lie together.
    struct Column {
        int c = 0;
        // Numbers of a column with a number mask in the grid's own font:
        // the widest is the one of most digits, so only the largest and
        // the most negative are shown and measured.
        bool mask = false;
        // A column that neither formats numbers nor translates a list shows
        // its texts as they are stored.
        bool asStored = false;
        double high = 0, low = 0;
        int highRow = -1, lowRow = -1;
        const QChar* lastPlain = nullptr;
        qsizetype lastPlainSize = 0;
        TextWidths::Widest widest;
        // Texts the row source's items share, measured once: the first row
        // showing each; in a column of numbers, whether each is empty.
        std::vector<int> sharedRows;
        std::vector<signed char> sharedEmpty;
        // The texts of rows of the row source, read one after another.
        QString buffer;
    };
    std::vector<Column> columns;
    for (int c = col1; c <= col2; ++c) {
        Column& col = columns.emplace_back();
        col.c = c;
        col.mask = m_->col(c).numberMask;
        col.asStored = !col.mask && !m_->col(c).comboTranslated;
    }
    // A row of the row source keeps no texts: its cells are read from the
    // source one after another into one buffer, and a text its items share
    // is measured once for all the rows that show it.
    const GridRowSource* source = m_->rowSource();
    for (int r = 0; r < Rows(); ++r) {
        const GridRowInfo& ri = m_->row(r);
        if (ri.hidden) continue;
        const int item = m_->sourceItem(r);
        for (Column& col : columns) {
            const int c = col.c;
            if (spanRow[size_t(r)] && spanning.contains((quint64(r) << 32) | quint32(c))) continue;
            const CellStyle* s = ri.hasStyles ? m_->style(r, c) : nullptr;
            if (item >= 0 && !s) {
                const int shared = source->sharedIndex(item, c);
                if (shared >= 0 && !col.mask) {
                    if (size_t(shared) >= col.sharedRows.size()) col.sharedRows.resize(size_t(shared) + 1, -1);
                    if (col.sharedRows[size_t(shared)] < 0) col.sharedRows[size_t(shared)] = r;
                    continue;
                }
                // Numbers are measured by their values: a shared text there
                // is passed over only when it is empty.
                if (shared >= 0) {
                    if (size_t(shared) >= col.sharedEmpty.size()) col.sharedEmpty.resize(size_t(shared) + 1, -1);
                    signed char& empty = col.sharedEmpty[size_t(shared)];
                    if (empty < 0) empty = source->shared(c, shared).isEmpty() ? 1 : 0;
                    if (empty) continue;
                }
            }
            if (col.mask && r >= FixedRows() && !s) {
                double v;
                bool number = false;
                if (item >= 0) {
                    number = m_->number(r, c, v);
                } else {
                    const QString& raw = m_->text(r, c);
                    if (raw.isEmpty()) continue;
                    number = ReadPlainDecimal(raw, v) || VsGridModel::parseNumber(raw, &v);
                }
                if (number) {
                    if (col.highRow < 0 || v > col.high) col.high = v, col.highRow = r;
                    if (v < 0 && (col.lowRow < 0 || v < col.low)) col.low = v, col.lowRow = r;
                    continue;
                }
            }
            QString shown;
            const QString* t;
            if (item >= 0 && r >= FixedRows()) {
                source->textInto(item, c, col.buffer);
                t = col.asStored ? &col.buffer : &(shown = m_->shownText(c, col.buffer));
            } else {
                t = col.asStored ? &m_->text(r, c) : &(shown = m_->displayText(r, c));
            }
            const int box = s && s->check != CellCheck::None ? 18 : 0;
            if (t->isEmpty() && !box) continue;
            // A plain cell sharing the text of the plain cell measured just
            // before it (rows of one month, one date, one account) is as wide.
            if (col.asStored && !s && item < 0) {
                if (t->constData() == col.lastPlain && t->size() == col.lastPlainSize) continue;
                col.lastPlain = t->constData();
                col.lastPlainSize = t->size();
            } else {
                col.lastPlain = nullptr;
            }
            widths.offer(col.widest, r, c, *t, pad + box);
        }
    }
    for (Column& col : columns)
        for (std::size_t i = 0; i < col.sharedRows.size(); ++i) {
            if (col.sharedRows[i] < 0) continue;
            const QString stored = source->shared(col.c, int(i));
            const QString t = col.asStored ? stored : m_->shownText(col.c, stored);
            if (!t.isEmpty()) widths.offer(col.widest, col.sharedRows[i], col.c, t, pad);
        }
    for (Column& col : columns) {
        const int c = col.c;
        for (int r : {col.highRow, col.lowRow})
            if (r >= 0) widths.offer(col.widest, r, c, m_->displayText(r, c), pad);
        const int widest = widths.widest(
            col.widest, [&](int r) { return col.asStored ? m_->textCopy(r, c) : m_->displayText(r, c); });
        if (widest > 0) m_->setColWidth(c, PixelsToTwips(widest));
    }
}

// ---------------------------------------------------------------- current cell and selection

void VsGrid::tabToCell(bool forward) {
    if (row_ < 0 || col_ < 0) return;
    const int step = forward ? 1 : -1;
    int r = row_, c = col_;
    for (;;) {
        c += step;
        if (c < FixedCols() || c >= Cols()) {
            r += step;
            c = forward ? FixedCols() : Cols() - 1;
        }
        if (r < FixedRows() || r >= Rows()) return;
        if (!RowHidden(r) && !ColHidden(c)) break;
    }
    moveTo(r, c);
}

bool VsGrid::moveTo(int row, int col) {
    if (Rows() == 0 || Cols() == 0) return false;
    row = std::clamp(row, 0, Rows() - 1);
    col = std::clamp(col, 0, Cols() - 1);
    if (row == row_ && col == col_) {
        rowSel_ = row, colSel_ = col;
        applySelection();
        return true;
    }
    if (editing_ && !committing_ && !commitEdit()) return false;
    if (moveDepth_ > 0) { // a handler of a move places the cursor itself
        setCurrentRaw(row, col);
        return true;
    }
    QPointer<VsGrid> self(this);
    HeldWhile<int> depth(this, moveDepth_, moveDepth_ + 1);
    const int oldRow = row_, oldCol = col_;
    try {
        bool cancel = false;
        emit BeforeRowColChange(oldRow, oldCol, row, col, cancel);
        if (!self || cancel) return false;
        emit LeaveCell();
        if (!self) return false;
        setCurrentRaw(row, col);
        emit EnterCell();
        if (!self) return false;
        emit AfterRowColChange(oldRow, oldCol, row_, col_);
        return bool(self);
    } catch (...) {
        // A handler that failed leaves the cursor where the move found it,
        // and the next move runs the handlers again.
        if (self) {
            setCurrentRaw(std::min(oldRow, Rows() - 1), std::min(oldCol, Cols() - 1));
            fixCurrent();
        }
        throw;
    }
}

void VsGrid::setCurrentRaw(int row, int col) {
    // A cell's note is drawn under that cell, over the next row: it goes with
    // the cursor that leaves the cell.
    if (editHint_ && !editHint_->isHidden() && (row != hintRow_ || col != hintCol_)) editHint_->hide();
    row_ = row, col_ = col;
    rowSel_ = row, colSel_ = col;
    applySelection();
    if (row >= FixedRows() && validRow(row) && validCol(col) && redraw_) scrollTo(m_->index(row, col));
}

void VsGrid::applySelection() {
    if (!validRow(row_) || !validCol(col_)) {
        selectionModel()->clear();
        return;
    }
    internalCurrent_ = true;
    const QModelIndex cur = m_->index(row_, col_);
    selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
    const int r1 = std::min(row_, rowSel_), r2 = std::max(row_, rowSel_);
    const int c1 = std::min(col_, colSel_), c2 = std::max(col_, colSel_);
    selectionModel()->select(QItemSelection(m_->index(r1, c1), m_->index(r2, c2)),
                             QItemSelectionModel::ClearAndSelect);
    internalCurrent_ = false;
}

void VsGrid::fixCurrent() {
    const int oldRow = row_, oldCol = col_, oldRowSel = rowSel_, oldColSel = colSel_;
    if (Rows() <= FixedRows() || Cols() == 0) {
        row_ = rowSel_ = -1;
    } else {
        if (row_ < 0) {
            row_ = FixedRows();
            col_ = std::max(col_, FixedCols());
        }
        row_ = std::min(row_, Rows() - 1);
        rowSel_ = std::clamp(rowSel_, 0, Rows() - 1);
    }
    col_ = Cols() ? std::clamp(col_, 0, Cols() - 1) : 0;
    colSel_ = Cols() ? std::clamp(colSel_, 0, Cols() - 1) : 0;
    if (row_ < 0) rowSel_ = -1;
    const bool changed = row_ != oldRow || col_ != oldCol || rowSel_ != oldRowSel || colSel_ != oldColSel;
    const QModelIndex cur = currentIndex();
    if (changed || (row_ >= 0 && (cur.row() != row_ || cur.column() != col_))) applySelection();
}

void VsGrid::extendSelection(int row, int col) {
    if (!validRow(row) || !validCol(col) || row_ < 0) return;
    rowSel_ = row, colSel_ = col;
    applySelection();
}

void VsGrid::Select(int row, int col, int rowSel, int colSel) {
    if (!moveTo(row, col)) return;
    rowSel_ = rowSel < 0 ? row_ : std::min(rowSel, Rows() - 1);
    colSel_ = colSel < 0 ? col_ : std::min(colSel, Cols() - 1);
    applySelection();
}

int VsGrid::TopRow() const {
    const int r = rowAt(0);
    return r >= 0 ? r : FixedRows();
}

void VsGrid::setTopRow(int row) {
    if (Rows() <= FixedRows()) return;
    row = std::clamp(row, FixedRows(), Rows() - 1);
    int col = 0;
    while (col < Cols() && ColHidden(col)) ++col;
    if (col >= Cols()) return;
    scrollTo(m_->index(row, col), PositionAtTop);
}

void VsGrid::ShowCell(int row, int col) {
    if (validRow(row) && validCol(col) && row >= FixedRows()) scrollTo(m_->index(row, col));
}

QString VsGrid::Clip() const {
    if (row_ < 0) return QString();
    return m_->clip(row_, col_, rowSel_, colSel_);
}

void VsGrid::CopySelection() const {
    QClipboard* cb = QApplication::clipboard();
    cb->clear();
    cb->setText(Clip());
}

// ---------------------------------------------------------------- editing

bool VsGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!allowQtEdit_) return false; // every edit starts through the grid's own rules
    return QTableView::edit(index, trigger, event);
}

void VsGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    if (editor && editor == editor_) {
        editing_ = false;
        editor_ = nullptr;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void VsGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (editing_ && editIndex_.row() >= start && editIndex_.row() <= end) cancelEdit();
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void VsGrid::EditCell() { beginEdit(0); }

bool VsGrid::toggleCheck(int r, int c) {
    const CellStyle* s = m_->style(r, c);
    if (!s || s->check == CellCheck::None || editDepth_) return false;
    QPointer<VsGrid> self(this);
    bool cancel = false;
    {
        HeldWhile<int> depth(this, editDepth_, editDepth_ + 1);
        emit BeforeEdit(r, c, cancel);
        if (!self) return false;
    }
    if (cancel) return false;
    CellStyle& w = m_->styleForWrite(r, c);
    w.check = w.check == CellCheck::Checked ? CellCheck::Unchecked : CellCheck::Checked;
    m_->styleChanged(r, c, r, c);
    emit AfterEdit(r, c);
    return true;
}

// cause: 0 the program, 1 a key (F2), 2 a typed character, 3 the mouse.
bool VsGrid::beginEdit(int cause, QChar firstChar) {
    if (editing_) return true;
    clickEditTimer_.invalidate();
    if (editDepth_) return false; // asked for while BeforeEdit runs
    int r = row_, c = col_;
    if (!m_->validCell(r, c) || m_->isFixed(r, c)) return false;
    if (const CellStyle* s = m_->style(r, c); s && s->check != CellCheck::None) {
        if (cause != 2 || firstChar == QLatin1Char(' ')) toggleCheck(r, c);
        return false;
    }
    QPointer<VsGrid> self(this);
    for (int pass = 0; pass < 2; ++pass) {
        bool cancel = false;
        {
            HeldWhile<int> depth(this, editDepth_, editDepth_ + 1);
            emit BeforeEdit(r, c, cancel);
            if (!self) return false;
        }
        if (cancel) return false;
        if (row_ == r && col_ == c) break;
        // The handler moved the cursor: the edit opens in the new cell.
        if (pass == 1) return false;
        r = row_, c = col_;
        if (!m_->validCell(r, c) || m_->isFixed(r, c)) return false;
    }
    const QModelIndex idx = m_->index(r, c);
    // A typed character starts a text box afresh; a list keeps the cell's
    // entry (the character then searches the list from there).
    const bool list = !m_->col(c).comboText.isEmpty();
    initText_ = cause == 2 && !list ? QString() : m_->text(r, c);
    editIndex_ = idx;
    editing_ = true;
    initEditor_ = allowQtEdit_ = true;
    scrollTo(idx);
    const bool ok = QTableView::edit(idx, AllEditTriggers, nullptr);
    initEditor_ = allowQtEdit_ = false;
    if (!ok || !editor_) {
        editing_ = false;
        editor_ = nullptr;
        return false;
    }
    editor_->setFocus();
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) {
        if (cause == 2)
            le->setCursorPosition(le->inputMask().isEmpty() ? int(le->text().size()) : 0);
        else
            le->selectAll();
    } else if (cause == 3 && qobject_cast<QComboBox*>(editor_.data())) {
        showListPopup();
    }
    if (cause == 2 && !firstChar.isNull()) deliverChar(firstChar);
    return true;
}

bool VsGrid::isListCell(int r, int c) const {
    if (!m_->validCell(r, c) || m_->col(c).comboText.isEmpty()) return false;
    const CellStyle* s = m_->style(r, c);
    return !s || s->check == CellCheck::None;
}

void VsGrid::showListPopup() {
    auto* cb = qobject_cast<QComboBox*>(editor_.data());
    if (!editing_ || !cb) return;
    listClickPending_ = false;
    cb->showPopup();
    // The list drops as a window of its own, which takes the mouse while it
    // is down: the second click of a double-click comes to it.
    if (QAbstractItemView* v = cb->view()) {
        v->viewport()->installEventFilter(this);
        if (QWidget* popup = v->window(); popup && popup != window()) popup->installEventFilter(this);
    }
}

bool VsGrid::listPopupMouse(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
        return false;
    auto* cb = editing_ ? qobject_cast<QComboBox*>(editor_.data()) : nullptr;
    QAbstractItemView* v = cb ? cb->view() : nullptr;
    if (!v || (watched != v->viewport() && watched != v->window())) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton) return false;
    if (t == QEvent::MouseButtonRelease) {
        if (!listClickPending_) return false;
        listClickPending_ = false;
        clickEditTimer_.invalidate();
        return true; // the list neither takes the entry under it nor closes
    }
    // The second click of the double-click whose first click dropped the
    // list: on the same spot, within the double-click time.
    const bool second = clickEditTimer_.isValid() &&
                        clickEditTimer_.elapsed() <= QApplication::doubleClickInterval() &&
                        (me->globalPosition().toPoint() - clickEditPos_).manhattanLength() <=
                            QGuiApplication::styleHints()->mouseDoubleClickDistance();
    if (t == QEvent::MouseButtonPress) {
        listClickPending_ = second;
        return second;
    }
    // The double-click, after its press or alone.
    if (!second && !listClickPending_) return false;
    listClickPending_ = true;
    return true;
}

QString VsGrid::editorValue() const {
    if (auto* cb = qobject_cast<QComboBox*>(editor_.data())) {
        const int i = cb->currentIndex();
        const GridColInfo& ci = m_->col(editIndex_.column());
        if (i < 0 || i >= ci.comboData.size()) return m_->text(editIndex_.row(), editIndex_.column());
        return ci.comboTranslated ? ci.comboData[i] : ci.comboText[i];
    }
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) {
        if (le->inputMask().isEmpty()) return le->text();
        QString t = le->displayText(); // empty places are stored as blanks
        t.replace(QLatin1Char('_'), QLatin1Char(' '));
        return t;
    }
    return QString();
}

bool VsGrid::commitEdit() {
    if (!editing_) return true;
    if (committing_) return true;
    QPointer<VsGrid> self(this);
    const int r = editIndex_.row(), c = editIndex_.column();
    bool cancel = false;
    {
        HeldWhile<bool> committing(this, committing_, true);
        emit ValidateEdit(r, c, cancel);
        if (!self) return false;
    }
    if (!editing_) return true; // the handler ended the edit
    if (cancel) {
        if (editor_) editor_->setFocus();
        return false;
    }
    const QString value = editorValue();
    QWidget* ed = editor_;
    editing_ = false;
    editor_ = nullptr;
    QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
    if (r >= 0 && c >= 0) {
        m_->setText(r, c, value);
        emit AfterEdit(r, c);
    }
    return true;
}

void VsGrid::cancelEdit() {
    if (!editing_) return;
    QWidget* ed = editor_;
    editing_ = false;
    editor_ = nullptr;
    if (ed) QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
}

bool VsGrid::FinishEditing(bool cancel) {
    if (cancel) {
        cancelEdit();
        return true;
    }
    return commitEdit();
}

QString VsGrid::EditText() const {
    if (!editing_) return QString();
    if (auto* cb = qobject_cast<QComboBox*>(editor_.data())) return cb->currentText();
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data()))
        return le->inputMask().isEmpty() ? le->text() : le->displayText();
    return QString();
}

void VsGrid::setEditText(const QString& text) {
    if (auto* cb = qobject_cast<QComboBox*>(editor_.data())) {
        cb->setCurrentIndex(cb->findText(text));
    } else if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) {
        le->setText(text);
    }
}

void VsGrid::setEditMaxLength(int n) {
    editMaxLength_ = std::max(n, 0);
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data()); le && le->inputMask().isEmpty())
        le->setMaxLength(editMaxLength_ > 0 ? editMaxLength_ : 32767);
}

int VsGrid::EditSelStart() const {
    auto* le = qobject_cast<QLineEdit*>(editor_.data());
    if (!le) return 0;
    return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
}

void VsGrid::setEditSelStart(int pos) {
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) le->setCursorPosition(pos);
}

int VsGrid::EditSelLength() const {
    auto* le = qobject_cast<QLineEdit*>(editor_.data());
    return le ? int(le->selectedText().size()) : 0;
}

void VsGrid::setEditSelLength(int n) {
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) le->setSelection(EditSelStart(), n);
}

QString VsGrid::EditSelText() const {
    auto* le = qobject_cast<QLineEdit*>(editor_.data());
    return le ? le->selectedText() : QString();
}

void VsGrid::setEditSelText(const QString& text) {
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) le->insert(text);
}

void VsGrid::editorChanged() {
    if (editing_) emit ChangeEdit();
}

void VsGrid::deliverChar(QChar ch) {
    if (!editing_) return;
    QPointer<VsGrid> self(this);
    int a = KeyAsciiOf(ch);
    hintGiven_ = false;
    if (!KeptByCodePage(a)) {
        refusedChar(ch);
        return;
    }
    emit KeyPressEdit(editIndex_.row(), editIndex_.column(), a);
    if (!self) return;
    if (a == 0) refusedChar(ch);
    if (!editing_ || a == 0) return;
    const QChar c = CharOfKeyAscii(a);
    if (c == QLatin1Char('\r')) {
        commitEdit();
        return;
    }
    if (c.unicode() < 32) return;
    NoteDateCell(this, editor_, m_->col(editIndex_.column()).editMask, c, hintGiven_);
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) {
        le->insert(QString(c));
        editorChanged();
    } else if (auto* cb = qobject_cast<QComboBox*>(editor_.data())) {
        for (int i = 0; i < cb->count(); ++i)
            if (cb->itemText(i).startsWith(c, Qt::CaseInsensitive)) {
                cb->setCurrentIndex(i);
                break;
            }
    }
}

bool VsGrid::editorKey(QKeyEvent* e) {
    if (!editing_) return false;
    QPointer<VsGrid> self(this);
    const int r = editIndex_.row(), c = editIndex_.column();
    const int key = VbKeyCode(e), shift = VbShift(e->modifiers());
    int k = key;
    if (key && !keyDepth_) {
        emit KeyDownEdit(r, c, k, shift);
        if (!self || !editing_) return true;
        if (k == 0) return true;
        if (k != key) { // the handler gave another key
            std::unique_ptr<QKeyEvent> other(KeyEventForCode(k, shift, QEvent::KeyPress));
            if (!other) return true;
            bool done = false;
            {
                HeldWhile<int> depth(this, keyDepth_, keyDepth_ + 1);
                done = editorKey(other.get());
                if (!self) return true;
            }
            if (!done && editor_) QApplication::sendEvent(editor_, other.get());
            return true;
        }
    }
    if (IsPasteKey(e)) {
        delegate_->paste(QApplication::clipboard()->text());
        return true;
    }
    const QString t = e->text();
    if (!t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        int a = KeyAsciiOf(t[0]);
        hintGiven_ = false;
        if (!KeptByCodePage(a)) { // no record field keeps it
            refusedChar(t[0]);
            return true;
        }
        emit KeyPressEdit(r, c, a);
        if (!self) return true;
        if (a == 0) refusedChar(t[0]);
        if (!editing_ || a == 0) return true;
        const QChar ch = CharOfKeyAscii(a);
        if (ch == QLatin1Char('\r')) {
            commitEdit();
            return true;
        }
        if (ch == QChar(27)) {
            cancelEdit();
            setFocus();
            return true;
        }
        NoteDateCell(this, editor_, m_->col(c).editMask, ch, hintGiven_);
        auto* le = qobject_cast<QLineEdit*>(editor_.data());
        if (ch.unicode() >= 32 && BoxIsFull(le)) {
            // The cell's limit is told as it is reached.
            Beep();
            ShowEditHint(FullBoxNote(le->maxLength(), QStringLiteral("בתא זה")));
            return true;
        }
        if (ch != t[0] && ch.unicode() >= 32) {
            if (le) {
                le->insert(QString(ch));
                editorChanged();
            }
            return true;
        }
        if (ch.unicode() >= 32 || ch == QLatin1Char('\b')) return false; // the editor types it
    }
    const bool combo = qobject_cast<QComboBox*>(editor_.data()) != nullptr;
    switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: commitEdit(); return true;
    case Qt::Key_Escape: cancelEdit(); setFocus(); return true;
    case Qt::Key_Tab: case Qt::Key_Backtab: {
        if (!commitEdit()) return true;
        tabToCell(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
        return true;
    }
    case Qt::Key_Home: case Qt::Key_End:
        if (!combo) return false;
        [[fallthrough]];
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: {
        // In a list the keys walk its entries and leave the choice open
        // (the list itself would take each entry as chosen); Alt+Down and
        // Alt+Up open and close it.
        if (combo) {
            if (e->modifiers() & Qt::AltModifier) return false;
            stepList(e->key());
            return true;
        }
        if (!commitEdit()) return true;
        const CursorAction a = e->key() == Qt::Key_Up ? MoveUp : e->key() == Qt::Key_Down ? MoveDown
                               : e->key() == Qt::Key_PageUp ? MovePageUp : MovePageDown;
        const QModelIndex next = moveCursor(a, Qt::NoModifier);
        if (next.isValid()) moveTo(next.row(), next.column());
        return true;
    }
    default: return false;
    }
}

void VsGrid::stepList(int qtKey) {
    auto* cb = qobject_cast<QComboBox*>(editor_.data());
    if (!cb || cb->count() == 0) return;
    const int last = cb->count() - 1, now = cb->currentIndex();
    int i = now;
    switch (qtKey) {
    case Qt::Key_Up: case Qt::Key_PageUp: i = now < 0 ? 0 : std::max(now - 1, 0); break;
    case Qt::Key_Down: case Qt::Key_PageDown: i = now < 0 ? 0 : std::min(now + 1, last); break;
    case Qt::Key_Home: i = 0; break;
    case Qt::Key_End: i = last; break;
    default: return;
    }
    if (i != now) cb->setCurrentIndex(i);
}

// A printable character that a KeyPressEdit handler dropped: the note says
// so, unless the handler gave a note of its own.
void VsGrid::refusedChar(QChar ch) {
    if (hintGiven_ || ch.unicode() < 32 || ch.unicode() == 127) return;
    ShowEditHint(QStringLiteral("התו \"") + ch + QStringLiteral("\" אינו מתקבל בתא זה"));
}

QString VsGrid::EditTextWith(QChar ch) const {
    auto* le = qobject_cast<QLineEdit*>(editor_.data());
    if (!editing_ || !le) return QString();
    return TextWithTyped(le, ch);
}

void VsGrid::ShowEditHint(const QString& text) {
    hintGiven_ = true;
    // On the grid's window, so that a note wider than a narrow grid shows whole.
    QWidget* host = window();
    if (!editHint_) editHint_ = NewNoteLabel(host, QStringLiteral("editHint"));
    const QModelIndex at = editing_ ? QModelIndex(editIndex_) : m_->index(row_, col_);
    hintRow_ = at.row(), hintCol_ = at.column();
    QRect cell = visualRect(at);
    cell.moveTopLeft(viewport()->mapTo(editHint_->parentWidget(), cell.topLeft()));
    ShowNoteUnder(editHint_, text, cell, isRightToLeft());
}

bool VsGrid::LimitEditDecimals(int& keyAscii, int places) {
    if (keyAscii < '0' || keyAscii > '9' || !TooManyDecimals(EditTextWith(QChar(keyAscii)), places)) return false;
    keyAscii = 0;
    ShowEditHint(DecimalsNote(places));
    return true;
}

QString VsGrid::EditHint() const { return editHint_ && !editHint_->isHidden() ? editHint_->text() : QString(); }

void VsGrid::editorKeyUp(QKeyEvent* e) {
    int k = VbKeyCode(e);
    if (k && editing_) emit KeyUpEdit(editIndex_.row(), editIndex_.column(), k, VbShift(e->modifiers()));
}

// ---------------------------------------------------------------- keys

void VsGrid::keyPressEvent(QKeyEvent* e) {
    QPointer<VsGrid> self(this);
    e->accept();
    const int key = VbKeyCode(e), shift = VbShift(e->modifiers());
    if (key && !keyDepth_) {
        int k = key;
        emit KeyDown(k, shift);
        if (!self || k == 0) return;
        if (k != key) { // the handler gave another key
            std::unique_ptr<QKeyEvent> other(KeyEventForCode(k, shift, QEvent::KeyPress));
            if (!other) return;
            HeldWhile<int> depth(this, keyDepth_, keyDepth_ + 1);
            keyPressEvent(other.get());
            return;
        }
    }
    const QString t = e->text();
    if (!t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        int a = KeyAsciiOf(t[0]);
        emit KeyPress(a);
        if (!self || a == 0) return;
        const QChar ch = CharOfKeyAscii(a);
        if (ch.unicode() >= 32 && ch.unicode() != 127) {
            if (editable_ == GridEditable::None) return;
            if (ch == QLatin1Char(' ') && toggleCheck(row_, col_)) return;
            beginEdit(2, ch);
            return;
        }
        if (ch != QLatin1Char('\t')) {
            // Esc is the window's; Enter and Backspace do nothing more.
            if (ch == QChar(27)) e->ignore();
            return;
        }
    }
    if (IsPasteKey(e)) {
        pasteIntoCell();
        return;
    }
    // Ctrl with the key of C copies the cells chosen and with the key of X
    // cuts the cell, whatever letter the keyboard gives for the key.
    if ((e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier)) == Qt::ControlModifier &&
        (key == 'C' || key == 'X')) {
        if (row_ < 0) return;
        CopySelection();
        if (key == 'X') cutIntoClipboard();
        return;
    }
    if (key == kKeyF2 && !e->modifiers()) {
        if (editable_ != GridEditable::None) beginEdit(1);
        return;
    }
    // F4 and Alt+Down drop the list of a list cell.
    if (((key == kKeyF4 && !e->modifiers()) || (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier)) &&
        editable_ != GridEditable::None && isListCell(row_, col_)) {
        if (beginEdit(1)) showListPopup();
        return;
    }
    CursorAction action;
    switch (e->key()) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_Left: action = MoveLeft; break;
    case Qt::Key_Right: action = MoveRight; break;
    case Qt::Key_Home: action = e->modifiers() & Qt::ControlModifier ? MoveHome : MoveLeft; break;
    case Qt::Key_End: action = e->modifiers() & Qt::ControlModifier ? MoveEnd : MoveRight; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    case Qt::Key_Tab: action = e->modifiers() & Qt::ShiftModifier ? MovePrevious : MoveNext; break;
    case Qt::Key_Backtab: action = MovePrevious; break;
    default: e->ignore(); return;
    }
    if (action == MoveNext || action == MovePrevious) {
        tabToCell(action == MoveNext);
        return;
    }
    if (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) {
        // Home and End go to the first and last visible column of the row.
        if (!(e->modifiers() & Qt::ControlModifier) && row_ >= 0) {
            int c = e->key() == Qt::Key_Home ? 0 : Cols() - 1;
            const int step = e->key() == Qt::Key_Home ? 1 : -1;
            while (validCol(c) && ColHidden(c)) c += step;
            if (validCol(c)) moveTo(row_, c);
            return;
        }
    }
    const QModelIndex next = moveCursor(action, e->modifiers());
    if (!next.isValid()) return;
    if ((e->modifiers() & Qt::ShiftModifier) && action != MoveNext && action != MovePrevious)
        extendSelection(next.row(), next.column());
    else
        moveTo(next.row(), next.column());
}

// The cell's text afresh with the clipboard's typed into it, as typed keys
// would give it: its first character meets the window's KeyPress as a first
// typed key does (the window may take it, or give another) and starts the
// edit (BeforeEdit may refuse), then the whole text goes through KeyPressEdit.
// A text refused whole leaves the cell as it was, with the note why under it.
void VsGrid::cutIntoClipboard() {
    // Only the current cell alone, and only as an edit of it would empty
    // it: the window's rules of the cell decide.
    if (editable_ == GridEditable::None || rowSel_ != row_ || colSel_ != col_) return;
    QPointer<VsGrid> self(this);
    if (!beginEdit(0) || !self || !editing_) return;
    setEditText(QString());
    if (self && editing_) commitEdit();
}

void VsGrid::pasteIntoCell() {
    if (editable_ == GridEditable::None) return;
    QString text = QApplication::clipboard()->text();
    if (WithoutLastLineEnd(text).isEmpty()) return;
    QPointer<VsGrid> self(this);
    if (text[0].unicode() >= 32 && text[0].unicode() != 127) {
        int a = KeyAsciiOf(text[0]);
        emit KeyPress(a);
        if (!self || a == 0) return; // the window took the key
        const QChar first = CharOfKeyAscii(a);
        if (first.unicode() < 32 || first.unicode() == 127) return;
        text[0] = first;
    }
    if (!beginEdit(2) || !self || !editing_) return;
    const Typed typed = delegate_->paste(text);
    if ((typed != Typed::Refused && typed != Typed::TooLong) || !self || !editing_) return;
    cancelEdit();
    setFocus();
}

void VsGrid::keyReleaseEvent(QKeyEvent* e) {
    int k = VbKeyCode(e);
    if (k) emit KeyUp(k, VbShift(e->modifiers()));
}

// ---------------------------------------------------------------- mouse

QPointF VsGrid::twipsOf(const QPoint& pos, QWidget* vp) const {
    const QPoint p = vp->mapTo(const_cast<VsGrid*>(this), pos);
    return QPointF(PixelsToTwips(p.x()), PixelsToTwips(p.y()));
}

void VsGrid::trackMouse(const QPoint& pos, QWidget* vp) {
    if (vp == fixed_->viewport()) {
        mouseRow_ = fixed_->rowAt(pos.y());
        mouseCol_ = fixed_->columnAt(pos.x());
    } else {
        mouseRow_ = rowAt(pos.y());
        mouseCol_ = columnAt(pos.x());
    }
}

void VsGrid::mousePressEvent(QMouseEvent* e) {
    QPointer<VsGrid> self(this);
    const QPoint pos = e->position().toPoint();
    trackMouse(pos, viewport());
    const QPointF tw = twipsOf(pos, viewport());
    afterDoubleClick_ = false;
    if (focusPolicy() != Qt::NoFocus && !editing_) setFocus(Qt::MouseFocusReason);
    emit MouseDown(VbButton(e->button()), VbShift(e->modifiers()), tw.x(), tw.y());
    if (!self) return;
    pressRow_ = mouseRow_, pressCol_ = mouseCol_;
    pressWasCurrent_ = false;
    if (e->button() != Qt::LeftButton || mouseRow_ < 0 || mouseCol_ < 0) return;
    pressWasCurrent_ = mouseRow_ == row_ && mouseCol_ == col_ && !editing_;
    if (e->modifiers() & Qt::ShiftModifier) {
        extendSelection(mouseRow_, mouseCol_);
    } else {
        if (!moveTo(mouseRow_, mouseCol_)) return;
        dragSelecting_ = true;
    }
}

void VsGrid::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    trackMouse(pos, viewport());
    const QPointF tw = twipsOf(pos, viewport());
    emit MouseMove(VbButton(e->buttons()), VbShift(e->modifiers()), tw.x(), tw.y());
    if (dragSelecting_ && (e->buttons() & Qt::LeftButton) && mouseRow_ >= FixedRows() && mouseCol_ >= 0)
        extendSelection(mouseRow_, mouseCol_);
}

void VsGrid::mouseReleaseEvent(QMouseEvent* e) {
    QPointer<VsGrid> self(this);
    const QPoint pos = e->position().toPoint();
    trackMouse(pos, viewport());
    const QPointF tw = twipsOf(pos, viewport());
    dragSelecting_ = false;
    emit MouseUp(VbButton(e->button()), VbShift(e->modifiers()), tw.x(), tw.y());
    if (!self || e->button() != Qt::LeftButton) return;
    if (afterDoubleClick_) {
        afterDoubleClick_ = false;
        return;
    }
    emit Click();
    if (!self) return;
    const bool sameCell = mouseRow_ == pressRow_ && mouseCol_ == pressCol_ && mouseRow_ == row_ && mouseCol_ == col_;
    if (!sameCell || editable_ != GridEditable::KeyboardMouse || editing_) return;
    // A check cell is toggled once a click, whether its handler lets it or not.
    if (const CellStyle* st = m_->style(row_, col_); st && st->check != CellCheck::None) {
        toggleCheck(row_, col_);
        return;
    }
    if (pressWasCurrent_ && beginEdit(3)) {
        clickEditTimer_.start();
        clickEditPos_ = e->globalPosition().toPoint();
    }
}

bool VsGrid::editorMouse(QEvent* e) {
    if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
    // The second click of a double-click comes as the double-click alone, or
    // as a press and then the double-click; only the click that opened the
    // editor can be its first.
    const bool second =
        clickEditTimer_.isValid() && clickEditTimer_.elapsed() <= QApplication::doubleClickInterval();
    if (e->type() == QEvent::MouseButtonPress) {
        if (!second) clickEditTimer_.invalidate();
        return false;
    }
    clickEditTimer_.invalidate();
    if (!second) return false;
    cancelEdit();
    setFocus(Qt::MouseFocusReason);
    emit DblClick();
    return true;
}

void VsGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    QPointer<VsGrid> self(this);
    trackMouse(e->position().toPoint(), viewport());
    afterDoubleClick_ = true;
    if (e->button() != Qt::LeftButton) return;
    const int r = mouseRow_, c = mouseCol_;
    emit DblClick();
    // A double-click on a list cell drops its list, as a click on the
    // current cell does; the release that ends it is the list's to drop.
    if (!self || editing_ || editable_ != GridEditable::KeyboardMouse || r != row_ || c != col_ || !isListCell(r, c))
        return;
    if (!beginEdit(3) || !editing_) return;
    clickEditTimer_.start();
    clickEditPos_ = e->globalPosition().toPoint();
    listClickPending_ = true;
}

bool VsGrid::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        if (toolTip_.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), toolTip_, viewport());
        return true;
    }
    return QTableView::viewportEvent(e);
}

bool VsGrid::fixedViewEvent(QEvent* e) {
    QWidget* vp = fixed_->viewport();
    QPointer<VsGrid> self(this);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        trackMouse(me->position().toPoint(), vp);
        const QPointF tw = twipsOf(me->position().toPoint(), vp);
        afterDoubleClick_ = false;
        pressRow_ = mouseRow_, pressCol_ = mouseCol_;
        if (editing_) commitEdit();
        emit MouseDown(VbButton(me->button()), VbShift(me->modifiers()), tw.x(), tw.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        trackMouse(me->position().toPoint(), vp);
        const QPointF tw = twipsOf(me->position().toPoint(), vp);
        emit MouseUp(VbButton(me->button()), VbShift(me->modifiers()), tw.x(), tw.y());
        if (!self || me->button() != Qt::LeftButton) return true;
        if (afterDoubleClick_) {
            afterDoubleClick_ = false;
            return true;
        }
        emit Click();
        if (!self) return true;
        if (mouseRow_ >= 0 && mouseCol_ >= 0 && mouseRow_ == pressRow_ && mouseCol_ == pressCol_) headerClick(mouseCol_);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        trackMouse(me->position().toPoint(), vp);
        afterDoubleClick_ = true;
        if (me->button() == Qt::LeftButton) emit DblClick();
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        trackMouse(me->position().toPoint(), vp);
        const QPointF tw = twipsOf(me->position().toPoint(), vp);
        emit MouseMove(VbButton(me->buttons()), VbShift(me->modifiers()), tw.x(), tw.y());
        return true;
    }
    case QEvent::ToolTip: {
        auto* he = static_cast<QHelpEvent*>(e);
        if (toolTip_.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), toolTip_, vp);
        return true;
    }
    case QEvent::Wheel: QApplication::sendEvent(viewport(), e); return true;
    default: return false;
    }
}

bool VsGrid::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab move between cells (keyPressEvent); they never leave the grid.
    if (isEnabled() && isVisible()) return false;
    return QTableView::focusNextPrevChild(next);
}

bool VsGrid::eventFilter(QObject* watched, QEvent* e) {
    if (watched == fixed_->viewport()) return fixedViewEvent(e);
    if (listPopupMouse(watched, e)) return true;
    return QTableView::eventFilter(watched, e);
}

void VsGrid::headerClick(int col) {
    if (!headerSort_ || Rows() <= FixedRows() || !validCol(col)) return;
    QPointer<VsGrid> self(this);
    GridSort order = col == headerSortCol_ && !headerSortDescending_ ? GridSort::GenericDescending
                                                                     : GridSort::GenericAscending;
    emit BeforeSort(col, order);
    if (!self || order == GridSort::None) return;
    Sort(FixedRows(), Rows() - 1, {SortKey{col, order}});
    headerSortCol_ = col;
    headerSortDescending_ = order == GridSort::GenericDescending || order == GridSort::NumericDescending ||
                            order == GridSort::TextDescending || order == GridSort::TextNoCaseDescending ||
                            order == GridSort::DateDescending;
    emit AfterSort(col, order);
}

void VsGrid::setMousePointer(GridPointer p) {
    pointer_ = p;
    QCursor cur;
    switch (p) {
    case GridPointer::Default: viewport()->unsetCursor(); fixed_->viewport()->unsetCursor(); return;
    case GridPointer::Arrow: cur = Qt::ArrowCursor; break;
    case GridPointer::Cross: cur = Qt::CrossCursor; break;
    case GridPointer::IBeam: cur = Qt::IBeamCursor; break;
    case GridPointer::Hourglass: cur = Qt::WaitCursor; break;
    case GridPointer::Hand: cur = Qt::PointingHandCursor; break;
    case GridPointer::Custom: cur = mouseIcon_.shape() == Qt::ArrowCursor && mouseIcon_.pixmap().isNull()
                                        ? QCursor(Qt::PointingHandCursor) : mouseIcon_;
        break;
    }
    viewport()->setCursor(cur);
    fixed_->viewport()->setCursor(cur);
}

void VsGrid::setMouseIcon(const QCursor& c) {
    mouseIcon_ = c;
    if (pointer_ == GridPointer::Custom) setMousePointer(pointer_);
}

void VsGrid::setToolTipText(const QString& text) {
    toolTip_ = text;
    if (text.isEmpty()) QToolTip::hideText();
}

// ---------------------------------------------------------------- file

bool VsGrid::LoadGrid(const QString& path) {
    if (!m_->loadFile(path)) return false;
    row_ = -1;
    col_ = FixedCols();
    fixCurrent();
    if (Rows() > FixedRows()) setTopRow(FixedRows());
    return true;
}

// ---------------------------------------------------------------- view synchronisation

void VsGrid::applyPalette() {
    const GridProps& p = m_->props();
    QPalette pal = palette();
    pal.setColor(QPalette::Base, p.back);
    pal.setColor(QPalette::Text, p.fore);
    pal.setColor(QPalette::Highlight, p.backSel);
    pal.setColor(QPalette::HighlightedText, p.foreSel);
    setPalette(pal);
    fixed_->setPalette(pal);
    const QFont f = m_->cellFont(-1, -1);
    setFont(f);
    fixed_->setFont(f);
}

void VsGrid::syncColumn(int c) {
    if (!validCol(c)) return;
    const int px = TwipsToPixels(m_->colWidth(c));
    const bool hidden = m_->col(c).hidden;
    QTableView::setColumnHidden(c, hidden);
    fixed_->setColumnHidden(c, hidden);
    if (!hidden) {
        horizontalHeader()->resizeSection(c, px);
        fixed_->setColumnWidth(c, horizontalHeader()->sectionSize(c));
    }
}

void VsGrid::syncRow(int r) {
    if (!validRow(r)) return;
    if (r < FixedRows()) {
        syncFixedRows();
        return;
    }
    // While the grid is not drawn the rows wait for the redraw, which syncs
    // them all at once (one row at a time costs the view a pass each).
    if (!redraw_) return;
    QTableView::setRowHidden(r, m_->row(r).hidden);
    if (m_->row(r).height >= 0 || viewSized_) verticalHeader()->resizeSection(r, TwipsToPixels(m_->rowHeight(r)));
    viewHidden_ = viewHidden_ || m_->row(r).hidden;
    viewSized_ = viewSized_ || m_->row(r).height >= 0;
}

void VsGrid::syncFixedRows() {
    fixedModel_->refreshIfNeeded();
    const int f = FixedRows();
    // Both headers hide and size their sections while they are not drawn:
    // placing each section as it changes walks every section before it. The
    // fixed view's most common height is its default size, so only the rows
    // of other heights are sized one by one.
    QHeaderView* vh = verticalHeader();
    QHeaderView* fh = fixed_->verticalHeader();
    const bool vhUpdates = vh->updatesEnabled(), fhUpdates = fh->updatesEnabled();
    vh->setUpdatesEnabled(false);
    fh->setUpdatesEnabled(false);
    std::unordered_map<int, int> counts;
    int common = fh->defaultSectionSize(), most = 0;
    for (int r = 0; r < f; ++r) {
        const int px = TwipsToPixels(m_->rowHeight(r));
        if (++counts[px] > most) most = counts[px], common = px;
    }
    if (f > 0) fh->setDefaultSectionSize(common);
    int height = 0;
    for (int r = 0; r < f; ++r) {
        const bool hidden = m_->row(r).hidden;
        const int px = TwipsToPixels(m_->rowHeight(r));
        if (fh->isSectionHidden(r) != hidden) fh->setSectionHidden(r, hidden);
        if (!hidden && fh->sectionSize(r) != px) fh->resizeSection(r, px);
        if (!vh->isSectionHidden(r)) vh->setSectionHidden(r, true);
        if (!hidden) height += px;
    }
    // Rows that were fixed before (the fixed rows shrank, or a row was
    // inserted above them) are data rows again.
    const int last = std::min(Rows() - 1, std::max(viewFixed_, f));
    for (int r = f; r <= last; ++r) QTableView::setRowHidden(r, m_->row(r).hidden);
    fh->setUpdatesEnabled(fhUpdates);
    vh->setUpdatesEnabled(vhUpdates);
    viewFixed_ = f;
    fixedHeight_ = height;
    if (height > 0) {
        horizontalHeader()->setFixedHeight(height);
        horizontalHeader()->show();
        fixed_->show();
    } else {
        horizontalHeader()->hide();
        fixed_->hide();
    }
    updateGeometries();
}

void VsGrid::syncAll() {
    fixedModel_->refreshIfNeeded();
    applyPalette();
    const GridProps& p = m_->props();
    verticalHeader()->setDefaultSectionSize(TwipsToPixels(p.rowHeight));
    fixed_->verticalHeader()->setDefaultSectionSize(TwipsToPixels(p.rowHeight));
    horizontalHeader()->setStretchLastSection(p.extendLastCol);
    for (int c = 0; c < Cols(); ++c) syncColumn(c);
    for (int c = 0; c < Cols(); ++c) fixed_->setColumnWidth(c, horizontalHeader()->sectionSize(c));
    const int f = FixedRows();
    if (m_->anyRowHidden() || viewHidden_) {
        syncHiddenRows();
        viewHidden_ = m_->anyRowHidden();
    }
    if (m_->anyRowHeight() || viewSized_) {
        // The most common height becomes the default size of every section
        // in one step, the other rows are resized one by one: resizing each
        // section of a long grid on its own costs time by the square of its
        // rows.
        std::unordered_map<int, int> counts;
        int common = verticalHeader()->defaultSectionSize(), most = 0;
        for (int r = f; r < Rows(); ++r) {
            const int px = TwipsToPixels(m_->rowHeight(r));
            if (++counts[px] > most) most = counts[px], common = px;
        }
        verticalHeader()->setDefaultSectionSize(common);
        for (int r = f; r < Rows(); ++r) {
            const int px = TwipsToPixels(m_->rowHeight(r));
            if (px != common || verticalHeader()->sectionSize(r) != px) verticalHeader()->resizeSection(r, px);
        }
        viewSized_ = m_->anyRowHeight();
    }
    syncFixedRows();
    scheduleSpans();
    fixCurrent();
}

void VsGrid::syncHiddenRows() {
    // While the header is not drawn it places no section it hides or shows
    // (placing one walks every section before it); the view lays the rows
    // out once afterwards.
    QHeaderView* vh = verticalHeader();
    const bool updates = vh->updatesEnabled();
    vh->setUpdatesEnabled(false);
    for (int r = FixedRows(); r < Rows(); ++r) QTableView::setRowHidden(r, m_->row(r).hidden);
    vh->setUpdatesEnabled(updates);
}

void VsGrid::scheduleSpans() {
    if (spansPending_) return;
    spansPending_ = true;
    QTimer::singleShot(0, this, [this] { syncSpans(); });
}

void VsGrid::syncSpans() {
    spansPending_ = false;
    clearSpans();
    fixed_->clearSpans();
    const int f = FixedRows();
    for (const CellRange& m : m_->merges()) {
        if (m.row2 < f)
            fixed_->setSpan(m.row1, m.col1, m.row2 - m.row1 + 1, m.col2 - m.col1 + 1);
        else if (m.row1 >= f)
            setSpan(m.row1, m.col1, m.row2 - m.row1 + 1, m.col2 - m.col1 + 1);
    }
}

void VsGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (fixed_ && fixedHeight_ > 0) {
        fixed_->setGeometry(horizontalHeader()->geometry());
        fixed_->raise();
        fixed_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
}

void VsGrid::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange) viewport()->update();
}

} // namespace kem
