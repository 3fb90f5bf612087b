#include "platform/Controls.h"

#include "platform/TypedText.h"
#include "platform/WindowLook.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Interaction.h"
#include "platform/DriveMap.h"

namespace kem {

// ---------------------------------------------------------------- WrapButton

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    const ButtonCaption caption = FitCaption(font(), text(), r.size());
    p.setFont(caption.font);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(r, Qt::AlignCenter, caption.text);
}

// ---------------------------------------------------------------- WrapRadioButton

WrapRadioButton::WrapRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

void WrapRadioButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    p.drawControl(QStyle::CE_RadioButton, option);
    const QRect r = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(r, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft)) | Qt::AlignVCenter | Qt::TextWordWrap,
               text());
}

// ---------------------------------------------------------------- DateBox

DateBox::DateBox(QWidget* parent, const QString& mask) : QLineEdit(parent), mask_(mask) {
    setLayoutDirection(Qt::LeftToRight); // digits and separators read left to right
    apply();
}

void DateBox::setMask(const QString& mask) {
    mask_ = mask;
    apply();
}

void DateBox::setPromptChar(QChar c) {
    prompt_ = c;
    apply();
}

void DateBox::apply() {
    QString m;
    for (QChar ch : mask_) {
        if (ch == QLatin1Char('#'))
            m += QLatin1Char('0');
        else if (QStringLiteral("AaNnXx90DdHhBb><!\\[]{};").contains(ch))
            m += QLatin1Char('\\') + QString(ch);
        else
            m += ch;
    }
    setInputMask(m + QLatin1Char(';') + prompt_);
}

void DateBox::setText(const QString& text) {
    QLineEdit::setText(text);
    setCursorPosition(0);
}

QString DateBox::ClipText() const {
    QString out;
    const QString t = displayText();
    for (qsizetype i = 0; i < t.size() && i < mask_.size(); ++i)
        if (mask_[i] == QLatin1Char('#') && t[i] != prompt_) out += t[i];
    return out;
}

bool DateBox::IsComplete() const {
    const QString t = displayText();
    for (qsizetype i = 0; i < mask_.size(); ++i)
        if (mask_[i] == QLatin1Char('#') && (i >= t.size() || t[i] == prompt_ || !t[i].isDigit())) return false;
    return true;
}

// ---------------------------------------------------------------- ProgressBar

namespace {
constexpr int kSteps = 10000;
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    apply();
}

void ProgressBar::setMin(double v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    apply();
}

void ProgressBar::setMax(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    apply();
}

void ProgressBar::setValue(double v) {
    value_ = v;
    apply();
}

void ProgressBar::apply() {
    value_ = std::clamp(value_, min_, max_);
    setRange(0, kSteps);
    const double span = max_ - min_;
    QProgressBar::setValue(span > 0 ? int(std::lround((value_ - min_) / span * kSteps)) : 0);
}

// ---------------------------------------------------------------- BusyAnimation

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 16;
        update();
    });
}

bool BusyAnimation::Open(const QString& path) {
    const QString host = HostPath(path);
    open_ = !host.isEmpty() && QFileInfo(host).isFile();
    frame_ = 0;
    update();
    return open_;
}

void BusyAnimation::Close() {
    Stop();
    open_ = false;
    update();
}

void BusyAnimation::Play() {
    if (open_) timer_.start();
}

void BusyAnimation::Stop() { timer_.stop(); }

void BusyAnimation::paintEvent(QPaintEvent*) {
    if (!open_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const double fw = std::min(w * 0.18, h * 0.9), fh = fw * 0.7;
    const QRectF from(w * 0.05, h - fh - 2, fw, fh), to(w * 0.95 - fw, h - fh - 2, fw, fh);
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(from);
    p.drawRect(to);
    // A sheet on an arc from one folder to the other.
    const double t = frame_ / 15.0;
    const double x = from.center().x() + (to.center().x() - from.center().x()) * t;
    const double y = from.top() - std::sin(t * M_PI) * (h * 0.6);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x - fw * 0.2, y - fh * 0.35, fw * 0.4, fh * 0.5));
}

// ---------------------------------------------------------------- hourglass

namespace {
bool gHourglass = false;
}

void ShowHourglass() {
    if (gHourglass) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    gHourglass = true;
}

void RestorePointer() {
    if (!gHourglass) return;
    QGuiApplication::restoreOverrideCursor();
    gHourglass = false;
}

bool IsHourglass() { return gHourglass; }

HourglassScope::HourglassScope() : mine_(!gHourglass) { ShowHourglass(); }

HourglassScope::~HourglassScope() {
    if (mine_) RestorePointer();
}

// ---------------------------------------------------------------- Enter moves on

namespace {

class EnterFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (auto* w = qobject_cast<QWidget*>(o)) FocusNextField(w);
        return true;
    }
};

EnterFilter* enterFilter() {
    static EnterFilter* f = new EnterFilter(qApp);
    return f;
}

} // namespace

void InstallEnterMovesNext(QWidget* field) {
    if (field) field->installEventFilter(enterFilter());
}

bool FocusNextField(QWidget* from) {
    if (!from) return false;
    QWidget* w = from->nextInFocusChain();
    while (w && w != from) {
        if (w->window() == from->window() && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
        w = w->nextInFocusChain();
    }
    return false;
}

namespace {

// A click on a box that takes no keys takes the focus to it; typed keys
// there: a beep, and nothing goes further.
class NoTypingFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            if (auto* w = qobject_cast<QWidget*>(o)) w->setFocus(Qt::MouseFocusReason);
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const bool typed = !k->text().isEmpty() && k->text().at(0).unicode() >= 32 &&
                           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool erase = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        if (!typed && !erase) return false;
        Beep();
        return true;
    }
};

} // namespace

void ShowAsReadOnlyBox(QLabel* box) {
    if (!box) return;
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    const QPalette window = box->parentWidget() ? box->parentWidget()->palette() : QGuiApplication::palette();
    p.setColor(QPalette::Window, window.color(QPalette::Window));
    box->setPalette(p);
    box->setFocusPolicy(Qt::ClickFocus);
    box->installEventFilter(new NoTypingFilter(box));
}

void SetDigitsOnly(QLineEdit* box, int maxDigits) {
    // What is typed or pasted is refused with the note why; the check of
    // the text stays for what reaches the box another way.
    SetFieldBox(box, maxDigits, true);
    const QRegularExpression digits(QStringLiteral("[0-9]{0,%1}").arg(std::max(maxDigits, 0)));
    box->setValidator(new QRegularExpressionValidator(digits, box));
}

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void PathLabel::setPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    fit();
}

void PathLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    fit();
}

void PathLabel::fit() {
    const QString shown = fontMetrics().elidedText(path_, Qt::ElideLeft, std::max(0, contentsRect().width()));
    setText(LeftToRightPath(shown));
}

} // namespace kem
