// Fonts and positions of the engine. Every setter keeps the engine's own copy
// and puts the value on the measuring surface and on the page picture; a
// value a surface refuses gives a warning once per program run and a fallback.
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/mdlFunctions.h"
#include "shared/publisher.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFallbackFontName = QStringLiteral("MS Sans Serif");

} // namespace

// The answer of the box is kept as text in LastWarningAnswer. The setters below set their own
// Warned flag before calling this, so each kind of refused value reaches it once.
void TiloPrintEngine::ShowWarning(const QString& text) {
    MsgBoxRequest req;
    req.text = text;
    req.title = ProgramTitle();
    req.icon = MsgIcon::Exclamation;
    LastWarningAnswer = QString::number(ShowMsgBox(req));
}

// Writes one X to the engine's copy, the measuring surface and the page picture together.
// printPage and SetBackgroundPictureFile set only the first two directly, so p1 can stand
// elsewhere after them.
void TiloPrintEngine::sCurrentX(float New_currentx) {
    CurX = New_currentx;
    MeasureSurface->CurrentX = New_currentx;
    p1.CurrentX = New_currentx;
}

void TiloPrintEngine::sCurrentY(float New_currenty) {
    CurY = New_currenty;
    MeasureSurface->CurrentY = New_currenty;
    p1.CurrentY = New_currenty;
}

// FontNameAsSet takes the name exactly as given, FontNameCur the trimmed name once both surfaces
// have accepted it. p1 is asked first; if it refuses, the measuring surface is not asked at all
// and keeps its font.
void TiloPrintEngine::sFontName(const QString& New_FontName) {
    FontNameAsSet = New_FontName;
    const QString name = TrimBlanks(New_FontName);
    if (p1.setFontName(name) && MeasureSurface->setFontName(name)) {
        FontNameCur = name;
        return;
    }
    // The flag limits only the message. A second refused name is handled silently but still ends
    // at the fallback assignment below.
    if (!WarnedFontName) {
        WarnedFontName = true;
        Beep();
        // An empty name, or one that starts with a NUL character, is shown as 11 blanks, so the
        // sentence keeps a visible gap where the name belongs.
        const QString shown =
            (name.isEmpty() || New_FontName.startsWith(QChar(0))) ? QString(11, QChar(' ')) : name;
        const QChar lrm(kLrm);
        if (HebrewMode) {
            ShowWarning(QStringLiteral("קבעת שם פונט") + QStringLiteral(" ") + shown + QStringLiteral(" ") +
                            QStringLiteral("שאינו חוקי") + kCrLf + lrm + QStringLiteral(".") +
                            QStringLiteral("או שמערכת ההפעלה שלך אינה מזהה את הפונט") + kCrLf + kFallbackFontName +
                            QStringLiteral(" ") +
                            WithMakerLine(QStringLiteral("בשלב זה שם הפונט ישונה ל"), kCrLf,
                                          lrm + QStringLiteral(".") + QStringLiteral("נא פנה לחברת "),
                                          QStringLiteral(" לפתרון הבעיה")));
        } else {
            ShowWarning(QStringLiteral("You defined illegal FontName ") + shown + QStringLiteral(".") + kCrLf +
                            QStringLiteral("That FontName, for now changed to MS Sans Serif.") + kCrLf +
                            QStringLiteral("Please contact your software supplier."));
        }
    }
    // Both copies change together, so the refused name does not survive in FontNameAsSet for a
    // later save and restore such as the one in FinishPage.
    FontNameAsSet = FontNameCur = kFallbackFontName;
}

// The measuring surface is asked first and p1 only if it accepts. A size that the first takes and
// the second refuses would leave them apart, which is why the fallback writes 12 to both.
void TiloPrintEngine::sFontSize(float New_FontSize) {
    FontSizeCur = New_FontSize;
    if (MeasureSurface->setFontSize(New_FontSize) && p1.setFontSize(New_FontSize)) return;
    if (!WarnedFontSize) {
        WarnedFontSize = true;
        Beep();
        ShowWarning(QStringLiteral("קבעת גודל פונט שאינו חוקי") + kCrLf +
                    WithMakerLine(QStringLiteral("בשלב זה גודל הפונט ישונה ל 12"), kCrLf,
                                  QString(QChar(kLrm)) + QStringLiteral(".") + QStringLiteral("נא פנה לחברת "),
                                  QStringLiteral(" לפתרון הבעיה")));
    }
    // Runs on every refusal, with or without the message, so text is measured and drawn at the
    // same size afterwards.
    FontSizeCur = 12;
    MeasureSurface->setFontSize(12);
    p1.setFontSize(12);
}

// Bold, italic and underline have no refusal path: the results of the surface setters are not
// looked at and no warning exists for them.
void TiloPrintEngine::sFontbold(bool New_Fontbold) {
    FontBoldCur = New_Fontbold;
    MeasureSurface->setFontBold(New_Fontbold);
    p1.setFontBold(New_Fontbold);
}

void TiloPrintEngine::sFontitalic(bool New_Fontitalic) {
    FontItalicCur = New_Fontitalic;
    MeasureSurface->setFontItalic(New_Fontitalic);
    p1.setFontItalic(New_Fontitalic);
}

void TiloPrintEngine::sFontunderline(bool New_Fontunderline) {
    FontUnderlineCur = New_Fontunderline;
    MeasureSurface->setFontUnderline(New_Fontunderline);
    p1.setFontUnderline(New_Fontunderline);
}

void TiloPrintEngine::sForeColor(std::int32_t New_ForeColor) {
    ForeColorCur = New_ForeColor;
    if (MeasureSurface->setForeColor(New_ForeColor) && p1.setForeColor(New_ForeColor)) return;
    if (WarnedForeColor) return; // a later refusal keeps the refused value
    WarnedForeColor = true;
    ForeColorCur = 0;
    Beep();
    ShowWarning(QStringLiteral("You defined illegal ForeColor.") + kCrLf +
                    QStringLiteral("That ForeColor, for now changed to black.") + kCrLf +
                    QStringLiteral("Please contact your software supplier."));
}

} // namespace kem
