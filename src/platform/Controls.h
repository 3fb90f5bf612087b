#pragma once
// The small controls of the windows: the masked date box, the progress bar,
// the busy animation (in place of the clip-playing control), the hourglass
// pointer, and Enter moving on to the next field.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

namespace kem {

// A masked entry box: "#" takes a digit, other characters of the mask stand
// as they are ("##/##/####", "##-##-####", "##-##"); empty places show the
// prompt character.
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr, const QString& mask = QStringLiteral("##/##/####"));

    QString Mask() const { return mask_; }
    void setMask(const QString& mask);
    QChar PromptChar() const { return prompt_; }
    void setPromptChar(QChar c);
    // The text with the mask's characters and the prompt in empty places
    // ("12/__/____"); set from a text in the mask's form (or its digits).
    QString Text() const { return displayText(); }
    void setText(const QString& text);
    // Only what was typed: the digits, without the mask's characters.
    QString ClipText() const;
    // Every place is filled.
    bool IsComplete() const;

private:
    void apply();
    QString mask_;
    QChar prompt_ = QLatin1Char('_');
};

// A progress bar with the range and value as numbers (Min, Max, Value); a
// value outside the range is taken to its nearest end.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    double Min() const { return min_; }
    void setMin(double v);
    double Max() const { return max_; }
    void setMax(double v);
    double Value() const { return value_; }
    void setValue(double v);

private:
    void apply();
    double min_ = 0, max_ = 100, value_ = 0;
};

// A busy animation: files flying from one folder to another while a long
// run goes on. Open names the clip the run asks for; the control draws its
// own picture and needs only that the file is there.
class BusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit BusyAnimation(QWidget* parent = nullptr);
    // True when the clip file exists (Windows-style or host path).
    bool Open(const QString& path);
    void Close();
    void Play();
    void Stop();
    bool IsOpen() const { return open_; }
    bool IsPlaying() const { return timer_.isActive(); }
    int Frame() const { return frame_; }
    QSize sizeHint() const override { return {272, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer_;
    int frame_ = 0;
    bool open_ = false;
};

// A label that shows a path as the program names it, as one left-to-right
// run: a path wider than the label is cut at its beginning
// ("…\PDF\0001_4_1001.pdf"), so that a long path never widens the window;
// its tool tip is the whole path.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);
    void setPath(const QString& path);
    QString path() const { return path_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fit();
    QString path_;
};

// A command button whose caption breaks over several lines when it is wider
// than the button, as the forms' buttons show long captions; text() is the
// caption as set.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrapButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// An option button whose caption breaks over several lines beside its
// indicator, as the forms' option buttons show long captions.
class WrapRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit WrapRadioButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The screen's mouse pointer: the hourglass, and back to normal.
void ShowHourglass();
void RestorePointer();
bool IsHourglass();

// The hourglass for the lifetime of the object (back to normal at its end
// unless it was shown before).
class HourglassScope {
public:
    HourglassScope();
    ~HourglassScope();
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    bool mine_;
};

// Enter (without Ctrl or Alt) in the field moves the focus on as Tab does;
// the key goes no further.
void InstallEnterMovesNext(QWidget* field);
// Moves the focus to the next field of the window in tab order that takes
// the focus; false when there is none.
bool FocusNextField(QWidget* from);

// A box that shows a value and takes no input (a date or a name the window
// gives): it looks read-only, a sunken panel in the window's own colour, not
// the white of a box that is typed into; a click on it takes the focus from
// the box that had it, and what is typed while it has the focus goes nowhere
// (a beep), so that no key meant for it changes another box unseen.
void ShowAsReadOnlyBox(QLabel* box);

// The box takes ASCII digits only (identity, dealer and file numbers), at
// most maxDigits of them; other characters, Hebrew letters among them, and
// a paste beyond the room are refused, typed or pasted, with the note why.
void SetDigitsOnly(QLineEdit* box, int maxDigits);

} // namespace kem
