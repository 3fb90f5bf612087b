// Boxes, lines, circles, character rules, pictures and linked files: their
// recording and the fixed-width packing of their parameters in Text.
#include <QFile>
#include <QImageReader>

#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Pictures.h"
#include "platform/cp1255.h"
#include "printengine/PrintGraphics.h"
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/publisher.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// For plain notices: unlike ShowWarning, it drops the answer of the box and does not beep, so
// callers that want a sound call Beep first.
void Message(const QString& text, MsgIcon icon) {
    MsgBoxRequest req;
    req.text = text;
    req.title = ProgramTitle();
    req.icon = icon;
    ShowMsgBox(req);
}

// Shared by both character rule methods, which return right after it without recording or storing
// a rule.
void AsciiCodeMessage(int code) {
    Beep();
    Message(QStringLiteral("ASCII Code should be little than 255") + kCrLf + QStringLiteral("You defined ASCII = ") +
                QString::number(code) + kCrLf + QStringLiteral("Please contact your software supplier to solve this"),
            MsgIcon::Information);
}

// Characters from (1-based) position, count characters, of a packed text.
QStringView Cols(const QString& text, int from, int count) {
    // The columns count from 1, so Cols(text, 41, 5) reads indexes 40 to 44. mid cuts at the end
    // of the text, so a short text gives a shorter or empty view. The view points into text, which
    // must outlive it.
    return QStringView(text).mid(from - 1, count);
}

} // namespace

// Example for a box with SW 11424, L and R 500, X1 1000 and X2 3000, so w is 2000: align 0 gives
// 10424 and 8424, align 1 gives 8924 and 10924, align 2 gives 4712 and 6712, align 3 gives 500 and
// 2500. For a circle X2 is never touched, and with align 1 to 3 the stored X1 is ignored.
void ShapeDrawingX(std::int16_t align, bool circle, float SW, float L, float R, float radius, float& X1, float& X2) {
    switch (align) {
    case 0:
        X1 = SW - X1;
        if (!circle) X2 = SW - X2;
        break;
    case 1:
        if (circle) {
            X1 = SW - R - radius;
        } else {
            // The width is taken before X1 is overwritten. It keeps its sign, so a box stored with
            // X2 smaller than X1 stays reversed.
            const float w = X2 - X1;
            X1 = SW - R - w;
            X2 = SW - R;
        }
        break;
    case 2:
        if (circle) {
            // The radius cancels out: the centre lands midway between the margins. With SW 11424,
            // L and R 500 and radius 300 this is 800 + 4912 = 5712, the same as for any other
            // radius.
            X1 = L + radius + (SW - L - R - 2 * radius) / 2;
        } else {
            const float w = X2 - X1;
            X1 = L + (SW - L - R - w) / 2;
            X2 = X1 + w;
        }
        break;
    case 3:
        if (circle) {
            X1 = L + radius;
        } else {
            // X2 has to be computed first, because it still needs the stored X1 that the next line
            // replaces.
            X2 = L + X2 - X1;
            X1 = L;
        }
        break;
    default:
        break;
    }
}

// ---- Shapes ------------------------------------------------------------------------

void TiloPrintEngine::RecordShape(std::int16_t kind, std::int32_t AL) {
    // Common end of the three shape methods, which must fill the Graph fields before calling it.
    // GraphicReady stays set until ProcessGraphicItem(2) has packed those fields into the item's
    // Text. NextText is emptied so that no text of an earlier item goes along; a caption travels
    // in GraphText instead.
    GraphicReady = true;
    NextAlign = std::int16_t(AL);
    NextKind = kind;
    NextText.clear();
    AddPrintItem();
}

void TiloPrintEngine::printBox(float bStartCurX, float bStartCurY, float bEndCurX, float bEndCurY,
                               std::int32_t bFillColor, std::int32_t bDrawStyle, std::int32_t bDrawMode,
                               ByRef<std::int16_t> bDrawWidth, std::int32_t bFillStyle, std::int32_t AL,
                               const QString& txtInsideBox) {
    // A width of 0 or less is raised to 1 before it is stored; the line and circle methods apply
    // the same rule.
    if (bDrawWidth.get() <= 0) bDrawWidth = 1;
    GraphStartX = bStartCurX;
    GraphStartY = bStartCurY;
    GraphEndX = bEndCurX;
    GraphEndY = bEndCurY;
    GraphFillColor = bFillColor;
    GraphDrawStyle = std::int16_t(bDrawStyle);
    GraphDrawMode = std::int16_t(bDrawMode);
    GraphDrawWidth = bDrawWidth;
    GraphFillStyle = std::int16_t(bFillStyle);
    GraphText = txtInsideBox;
    RecordShape(KindBox, AL);
}

// A line keeps its colour in GraphFillColor, not in GraphColor, so after unpacking it comes from
// columns 46 to 55, the same place as the fill colour of a box.
void TiloPrintEngine::printLine(float lStartCurX, float lStartCurY, float lEndCurX, float lEndCurY,
                                std::int32_t lColor, std::int32_t lDrawMode, std::int32_t lDrawStyle,
                                ByRef<std::int16_t> lDrawWidth, std::int32_t AL) {
    if (lDrawWidth.get() <= 0) lDrawWidth = 1;
    GraphStartX = lStartCurX;
    GraphStartY = lStartCurY;
    GraphEndX = lEndCurX;
    GraphEndY = lEndCurY;
    GraphFillColor = lColor;
    GraphDrawStyle = std::int16_t(lDrawStyle);
    GraphDrawMode = std::int16_t(lDrawMode);
    GraphDrawWidth = lDrawWidth;
    RecordShape(KindLine, AL);
}

// The start fields hold the centre, and the extent comes from GraphRadius; the end fields are not
// set. A circle uses both colour fields: GraphFillColor for cFillColor and GraphColor for cColor.
void TiloPrintEngine::printCircle(float CenterPointOfCurX, float CenterPointOfCury, std::int32_t cFillColor,
                                  std::int32_t cDrawStyle, std::int32_t cDrawMode, ByRef<std::int16_t> cDrawWidth,
                                  std::int32_t cFillStyle, float CRadius, std::int32_t AL, std::int32_t cColor,
                                  float StartRadians, float EndRadians, const QString& txtInsideCircle,
                                  float AspectRatio) {
    if (cDrawWidth.get() <= 0) cDrawWidth = 1;
    GraphStartX = CenterPointOfCurX;
    GraphStartY = CenterPointOfCury;
    GraphFillColor = cFillColor;
    GraphDrawStyle = std::int16_t(cDrawStyle);
    GraphDrawMode = std::int16_t(cDrawMode);
    GraphDrawWidth = cDrawWidth;
    GraphFillStyle = std::int16_t(cFillStyle);
    GraphRadius = CRadius;
    GraphColor = cColor;
    GraphStartRadians = StartRadians;
    GraphEndRadians = EndRadians;
    GraphText = txtInsideCircle;
    GraphAspectRatio = AspectRatio;
    RecordShape(KindCircle, AL);
}

// The order and widths here are the contract with case 1 of ProcessGraphicItem, which reads by
// fixed column. The starts are 1, 11, 21 and 31 for the positions, 41 for the width, 46 for the
// fill colour, 56, 58 and 60 for the styles, 62, 67, 72 and 77 for radius, angles and aspect, 82
// for the colour, 92 for the alignment and 93 for the caption. Changing one width shifts all later
// columns.
QString TiloPrintEngine::PackedGraphicText(std::int16_t align) const {
    QString t;
    t.reserve(180);
    t += FitText(SingleText(GraphStartX), 10);
    t += FitText(SingleText(GraphStartY), 10);
    t += FitText(SingleText(GraphEndX), 10);
    t += FitText(SingleText(GraphEndY), 10);
    t += FitText(QString::number(GraphDrawWidth), 5);
    t += FitText(QString::number(GraphFillColor), 10);
    t += FitText(QString::number(GraphDrawStyle), 2);
    t += FitText(QString::number(GraphDrawMode), 2);
    t += FitText(QString::number(GraphFillStyle), 2);
    t += FitText(SingleText(GraphRadius), 5);
    t += FitText(SingleText(GraphStartRadians), 5);
    t += FitText(SingleText(GraphEndRadians), 5);
    t += FitText(SingleText(GraphAspectRatio).left(5), 5);
    t += FitText(QString::number(GraphColor), 10);
    // One column only, so just the first character of the number is kept. Case 1 of
    // ProcessGraphicItem does not read this column back.
    t += QString::number(align).left(1);
    // Cutting to 60 first keeps the padding count from going negative. A caption of 12 characters
    // gets 48 blanks; one of 70 loses its last 10.
    const QString caption = GraphText.left(60);
    t += caption + QString(60 - caption.size(), QChar(' '));
    // Fills columns 153 to 180, which brings the text to the 180 characters reserved above.
    t += QString(28, QChar(' '));
    return t;
}

// Works on ItemBuffer, so the wanted item must already be there. Mode 1 unpacks a shape into the
// Graph fields, 2 packs those fields into Text, 4 unpacks a character rule and 8 a picture's name
// and position; other modes do nothing. Unpacking overwrites the same fields that the recording
// methods fill, so a shape must be packed before another is unpacked.
void TiloPrintEngine::ProcessGraphicItem(std::int16_t mode) {
    const QString text = ItemBuffer.Text.str();
    switch (mode) {
    case 1: {
        GraphStartX = float(Val(Cols(text, 1, 10).toString()));
        GraphStartY = float(Val(Cols(text, 11, 10).toString()));
        GraphEndX = float(Val(Cols(text, 21, 10).toString()));
        GraphEndY = float(Val(Cols(text, 31, 10).toString()));
        GraphDrawWidth = std::int16_t(CLngRoundOr0(Val(Cols(text, 41, 5).toString())));
        GraphFillColor = CLngRoundOr0(Val(Cols(text, 46, 10).toString()));
        GraphDrawStyle = std::int16_t(CLngRoundOr0(Val(Cols(text, 56, 2).toString())));
        GraphDrawMode = std::int16_t(CLngRoundOr0(Val(Cols(text, 58, 2).toString())));
        GraphFillStyle = std::int16_t(CLngRoundOr0(Val(Cols(text, 60, 2).toString())));
        GraphRadius = float(Val(Cols(text, 62, 5).toString()));
        GraphStartRadians = float(Val(Cols(text, 67, 5).toString()));
        GraphEndRadians = float(Val(Cols(text, 72, 5).toString()));
        GraphAspectRatio = float(Val(Cols(text, 77, 5).toString()));
        GraphColor = CLngRoundOr0(Val(Cols(text, 82, 10).toString()));
        GraphText = TrimBlanks(Cols(text, 93, 60).toString());
        // Only positions and radius follow the preview zoom; printer output stays at 1. At zoom
        // 0.5 a start X of 4000 becomes 2000 and a radius of 300 becomes 150, while line width,
        // angles and aspect ratio are unchanged.
        const float z = PrintingToPrinter == 2 ? 1.0f : PreviewZoom;
        if (z != 1.0f) {
            GraphStartX *= z;
            GraphEndX *= z;
            GraphStartY *= z;
            GraphEndY *= z;
            GraphRadius *= z;
        }
        break;
    }
    case 2:
        // The alignment comes from the item, not from NextAlign, so ItemBuffer.Align has to be set
        // before this mode runs.
        ItemBuffer.Text.set(PackedGraphicText(ItemBuffer.Align));
        GraphicReady = false;
        break;
    case 4:
        // A rule has its own layout: the vertical flag in column 2, the start in columns 11 to 15
        // and the end in 16 to 20. No zoom is applied here.
        RuleStartX = float(Val(Cols(text, 11, 5).toString()));
        RuleEndX = float(Val(Cols(text, 16, 5).toString()));
        RuleVertical = std::int16_t(CLngRoundOr0(Val(Cols(text, 2, 1).toString())));
        break;
    case 8:
        // Here both X values come before both Y values, unlike the start and end pairs of a shape,
        // and the first 100 columns hold the name. The values are left unzoomed.
        GraphStartX = float(Val(Cols(text, 101, 10).toString()));
        GraphEndX = float(Val(Cols(text, 111, 10).toString()));
        GraphStartY = float(Val(Cols(text, 121, 10).toString()));
        GraphEndY = float(Val(Cols(text, 131, 10).toString()));
        NextText = TrimBlanks(Cols(text, 1, 100).toString());
        break;
    default:
        break;
    }
}

// ---- Character rules -------------------------------------------------------------

void TiloPrintEngine::fxPrintingChars(float startTwipsPoint, float endTwipsPoint, std::int16_t ASCIICode,
                                      std::int32_t DR, ByRef<std::int32_t> Entr, ByRef<std::int32_t> cKind) {
    if (cKind.get() < 0 || cKind.get() > 2) cKind = 0;
    // The range check makes the cast to unsigned char below lossless. A refused code records
    // nothing.
    if (ASCIICode > 255 || ASCIICode < 0) {
        AsciiCodeMessage(ASCIICode);
        return;
    }
    NextSpecial = std::int16_t(cKind.get());
    RuleStartX = startTwipsPoint;
    RuleEndX = endTwipsPoint;
    RuleVertical = std::int16_t(DR);
    NextText = QString(QChar(Cp1255ToUnicode(static_cast<unsigned char>(ASCIICode))));
    // Entr accepts 1 as a short form of KindCharRule, lets the two rule kinds through as they are,
    // and turns everything else into KindCharRuleNewLine. FinishPage passes 1 for the rule above
    // the page number.
    if (Entr.get() == 1) Entr = KindCharRule;
    else if (Entr.get() != KindCharRule && Entr.get() != KindCharRuleNewLine) Entr = KindCharRuleNewLine;
    NextKind = Entr;
    AddPrintItem();
}

// Records no item: it only fills the slot of HeaderRules for the given header, and a second call
// with the same number replaces the first. The code is stored as a number, not converted to a
// character as in fxPrintingChars.
void TiloPrintEngine::fxPrintingCharsHeader(float startTwipsPoint, float endTwipsPoint, std::int16_t ASCIICode,
                                            std::int32_t DR, std::int32_t Entr, std::int32_t cKind,
                                            std::int16_t NumberOfHeader) {
    if (NumberOfHeader < 1 || NumberOfHeader > 30) {
        Beep();
        Message(QStringLiteral("NumberOfHeader should be between 1 and 30") + kCrLf +
                    QStringLiteral("Please contact your software supplier to solve this"),
                MsgIcon::Information);
        return;
    }
    if (cKind < 0 || cKind > 2) cKind = 0;
    if (ASCIICode > 255 || ASCIICode < 0) {
        AsciiCodeMessage(ASCIICode);
        return;
    }
    // The header number is the index itself, so slot 0 is not used from here and the table needs
    // at least 31 entries.
    HeaderRule& h = HeaderRules[std::size_t(NumberOfHeader)];
    h.startX = startTwipsPoint;
    h.endX = endTwipsPoint;
    h.code = ASCIICode;
    h.vertical = std::int16_t(DR);
    h.entr = Entr == 1 ? KindCharRule : KindCharRuleNewLine;
    h.kind = std::int16_t(cKind);
}

// ---- Pictures and files ---------------------------------------------------------------

bool TiloPrintEngine::LoadPicture(const QString& file) {
    // A report's and a document's pictures are named in shared settings and
    // records: only a picture of the data folder is read.
    const QImage img = ReadPictureFile(StoredName(file));
    // Returning before any assignment leaves the previously loaded picture and its sizes in place.
    if (img.isNull()) return false;
    Pic1Picture = img;
    // The picture reports its size in hundredths of a millimetre, at the
    // screen's 96 pixels to the inch; the picture box takes it in twips.
    Pic1PictureWidth = CLngRoundOr0(double(img.width()) * 2540.0 / 96.0);
    // For example, 96 pixels give 2540, one inch; 800 pixels give 21166.67, rounded to 21167.
    Pic1PictureHeight = CLngRoundOr0(double(img.height()) * 2540.0 / 96.0);
    // An inch has 1440 twips, and 1440 / 96 makes 15 twips per pixel: a picture 800 pixels wide
    // becomes 12000.
    Pic1.Width = float(img.width() * 15);
    Pic1.Height = float(img.height() * 15);
    return true;
}

void TiloPrintEngine::printPicture(const QString& txtFileBitmap, std::int32_t ALH, std::int32_t ALV) {
    const QString name = TrimBlanks(txtFileBitmap);
    // Keeps a name just reported from being reported again, for instance when the background is
    // repeated on each page. Only the latest such name is remembered, so a different bad name in
    // between brings the message back.
    if (name == LastBadPictureName) return;
    NextText = name;
    // Tests the StoredName form, the same one LoadPicture reads. An empty name skips this test and
    // goes on to the existence check.
    if (!name.isEmpty() && !IsInDataRoot(StoredName(name))) {
        Beep();
        Message(QStringLiteral("הגדרת קובץ תמונה") + kCrLf + name + kCrLf +
                    QStringLiteral("אך הקובץ אינו בתיקיית הנתונים ולכן התמונה לא תודפס"),
                MsgIcon::None);
        LastBadPictureName = name;
        return;
    }
    if (!FileExists(name)) {
        Beep();
        Message(QStringLiteral("הגדרת קובץ תמונה") + kCrLf + name + kCrLf + QStringLiteral("אך הקובץ אינו קיים") + kCrLf +
                    WithMakerLine(QStringLiteral("לכן התמונה לא תודפס"), kCrLf,
                                  QStringLiteral("לפתרון הבעיה אנא פנה לחברת ")),
                MsgIcon::None);
        LastBadPictureName = name;
        return;
    }
    // Halves go to the even number: 300.5 becomes 300 and 301.5 becomes 302.
    PictureTopY = float(RoundHalfEven(MeasureSurface->CurrentY));
    Pic1.ScaleHeight = 16171;
    Pic1.ScaleWidth = 11150;
    if (!LoadPicture(name)) {
        const QChar lrm(kLrm);
        if (HebrewMode) {
            Message(QStringLiteral("קבעת קובץ תמונה") + kCrLf + name + kCrLf + QStringLiteral("הקובץ הנ'ל אינו קובץ תמונה חוקי") +
                        kCrLf + QStringLiteral("או שהתמונה גדולה מידי ביחס לדף") + kCrLf + lrm + QStringLiteral(".") +
                        QStringLiteral("ולכן התמונה לא תוצג בהדפסה") + kCrLf + lrm + QStringLiteral("150K") +
                        QStringLiteral(" ") + QStringLiteral("בערך עד") + QStringLiteral(" ") + lrm + QStringLiteral(",A4") +
                        QStringLiteral(" ") + QStringLiteral("לידיעתך! התמונה צריכה להיות בגודל עד דף"),
                    MsgIcon::None);
        } else {
            Message(QStringLiteral("You defined a bitmap file named ") + name + kCrLf +
                        QStringLiteral("which is invalid picture,") + kCrLf +
                        QStringLiteral("therefore it would not be presented"),
                    MsgIcon::None);
        }
        return;
    }
    // Uses the ScaleWidth of 11150 set above and the width LoadPicture has just stored, so it must
    // follow both. A picture 400 pixels wide is 6000 twips, giving 11150 and 5150.
    if (SavePageRequest) {
        PicLeftCol = Pic1.ScaleWidth;
        PicRightCol = Pic1.ScaleWidth - Pic1.Width;
    }
    NextAlign = std::int16_t(ALH);
    NextPicVAlign = std::int16_t(ALV);
    NextKind = KindPicture;
    AddPrintItem();
}

// The file is neither read nor checked here; the item just carries its name, with sCry kept in
// PictureFileY.
void TiloPrintEngine::printPicFitToPage(const QString& TxtFileName, float sCry) {
    NextText = TxtFileName;
    NextKind = KindPictureFile;
    PictureFileY = sCry;
    AddPrintItem();
    // Marks the page as used. While tfAfterPage is set, printPage returns at once and would not
    // close a page holding only this picture.
    tfAfterPage = false;
}

// The file is entered in MadePictures before its item is recorded, so it can already be found by
// path while AddPrintItem runs. The key is the trimmed path; the same path again replaces the
// entry.
void TiloPrintEngine::printPicFitToPage(const WrittenFile& picture, float sCry) {
    MadePictures[TrimBlanks(picture.path())] = picture;
    printPicFitToPage(picture.path(), sCry);
}

void TiloPrintEngine::PrintKishur(const QString& TxtFileName) {
    NextText = TxtFileName;
    NextKind = KindLinkedFileName;
    AddPrintItem();
}

void TiloPrintEngine::SetBackgroundPictureFile(const QString& FileName, bool tfAtEnd) {
    BackgroundPictureFile = FileName;
    // An empty name turns the background off, because printPage and printLastPage test
    // BackgroundPictureFile for being empty.
    if (FileName.isEmpty()) {
        BackgroundAtEnd = tfAtEnd;
        return;
    }
    QFile f;
    // Opened only to learn whether it can be read; the picture itself is loaded later by
    // printPicture.
    if (!OpenRegularFileForReading(f, StoredName(FileName))) {
        const QChar lrm(kLrm);
        Beep();
        Message(QString(lrm) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf + lrm + QStringLiteral(" ") +
                    QStringLiteral("הוגדר קובץ תמונה לצורך הדפסת רקע בדפים") + kCrLf + lrm + FileName + QStringLiteral(" ") +
                    QStringLiteral("שם הקובץ") + kCrLf +
                    WithMakerLine(QStringLiteral("התוכנה לא מצאה את הקובץ הנ'ל בנתיב שצויין"), kCrLf,
                                  QStringLiteral("נא פנה לחברת ")) +
                    kCrLf,
                MsgIcon::Exclamation);
        return;
    }
    f.close();
    BackgroundAtEnd = tfAtEnd;
    // A background meant for the end is only noted; printPage skips it as well when
    // BackgroundAtEnd is set.
    if (tfAtEnd) return;
    // The current page gets its background now, while later pages get theirs in printPage by the
    // same steps. The flag has to be set before printPicture records the item.
    BackgroundPicturePending = true;
    printPicture(FileName, 2, 2);
    // Back to the top margin, so the page's text starts over the picture and not below it.
    MeasureSurface->CurrentY = TopMargin;
    CurY = TopMargin;
    MeasureSurface->CurrentX = 0;
    CurX = 0;
    tfAfterPage = true;
}

// Pic1 is also resized by the orientation methods when they are not printing to a printer, so ask
// right after loading a picture; later the answer may be the page size in twips.
void TiloPrintEngine::Check_Width_Height_Pic(const QString& gNamePic, float& gWidthPic, float& gHeightPic) const {
    Q_UNUSED(gNamePic); // the size is that of the picture loaded last
    gWidthPic = Pic1.Width;
    gHeightPic = Pic1.Height;
}

} // namespace kem
