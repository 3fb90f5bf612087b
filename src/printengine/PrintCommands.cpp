// The print command file: a job kept as lines of two-character codes in
// code page 1255 (CR LF after each line), written when the preview window
// unloads and replayed into a later job by ReadPrint.
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include <QFile>
#include <QFileInfo>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/RegularFile.h"
#include "platform/cp1255.h"
#include "printengine/PreviewCommands.h"
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Flag(bool on) { return on ? QStringLiteral("t") : QStringLiteral("f"); }
QString Flag(RecBool on) { return Flag(on != 0); }

// The "22" value as the file holds it: a blank before a value that is not
// negative, one blank after.
QString YText(float y) { return (y >= 0 ? QStringLiteral(" ") : QString()) + SingleText(y) + QStringLiteral(" "); }

// Characters from a 1-based position, to the end when count is -1.
QString Chars(const QString& line, int from, int count = -1) { return line.mid(from - 1, count); }

// A whole-number argument of a replayed line; a value too large ends the replay.
std::int32_t Whole32(double v) {
    const auto r = CLngRound(v);
    if (!r) throw std::overflow_error("Overflow");
    return *r;
}
std::int16_t Whole16(double v) {
    const auto r = CIntRound(v);
    if (!r) throw std::overflow_error("Overflow");
    return *r;
}

bool SameHostFile(const QString& hostA, const QString& hostB) {
    if (hostA.isEmpty() || hostB.isEmpty()) return false;
    return QFileInfo(hostA).absoluteFilePath() == QFileInfo(hostB).absoluteFilePath();
}

void ShowWarningBox(const QString& text) {
    MsgBoxRequest req;
    req.text = text;
    req.title = ProgramTitle();
    req.icon = MsgIcon::Exclamation;
    ShowMsgBox(req);
}

// Creates the folders of a path from the left, as far as its last backslash.
void CreatePathFolders(const QString& path) {
    for (int i = path.indexOf(QChar('\\')); i >= 0; i = path.indexOf(QChar('\\'), i + 1)) {
        const QString folder = path.left(i + 1);
        if (folder.size() <= 3 && folder.endsWith(QStringLiteral(":\\"))) continue; // a drive
        if (folder == QStringLiteral("\\")) continue;
        if (FolderExists(folder)) continue;
        if (!CreateFolder(folder)) throw FileError(kErrPathFileAccess, folder);
    }
}

} // namespace

void TiloPrintEngine::CloseCommandFiles() {
    CommandFile.reset(); // an unwritten job leaves the file as it was
    if (ReplayFile) ReplayFile->close();
    ReplayFile.reset();
}

// ---- SavePrint -------------------------------------------------------------------------

void TiloPrintEngine::SavePrint(const QString& FileName, bool& Cancel) {
    Cancel = false;
    if (CommandFile) {
        CommandFile.reset();
        if (!TrimBlanks(CommandFileName).isEmpty() && FileSize(CommandFileName) == 0) DeleteFile(CommandFileName);
    }
    if (TrimBlanks(FileName).isEmpty()) {
        CommandFileOn = false;
        SavedFileNoPageNumbers = false;
        return;
    }
    CommandFileName = FileName;
    CreatePathFolders(FileName);
    const QString host = HostPath(FileName);
    const bool alreadyOpen = SameHostFile(host, ItemFile.hostPath()) || SameHostFile(host, DefsFile.hostPath()) ||
                             (ReplayFile && SameHostFile(host, HostPath(ReplayFileName)));
    // The file exists from here on (empty when new); what it held stays
    // whole until the job's commands replace it.
    // A link under the name is not followed (the rewrite replaces it).
    bool writable = false;
    if (!alreadyOpen && !host.isEmpty() && !QFileInfo(host).isDir()) {
        const int probe = OpenRegularFile(host, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW);
        writable = probe >= 0 || errno == ELOOP;
        if (probe >= 0) ::close(probe);
    }
    if (writable) {
        try {
            CommandFile = std::make_shared<FileRewrite>(host, QString());
            CommandFileOn = true;
            SavedFileNoPageNumbers = !PrintPageNumberInSavedFile;
            return;
        } catch (const FileError&) {
        }
    }
    Beep();
    ShowWarningBox(QStringLiteral("the file name that you want to save") + kCrLf + FileName + kCrLf +
                   (alreadyOpen ? QStringLiteral("is already open.") : QStringLiteral("cannot be open For Output.")) +
                   kCrLf + QStringLiteral("please start printing again in order to close it.") + kCrLf +
                   QStringLiteral("please send this error message to") + kCrLf +
                   QStringLiteral("the developer of your software."));
    Cancel = true;
    ClosePreviewWindow(*this);
}

// ---- WritePrintCommands ------------------------------------------------------------------

void TiloPrintEngine::WritePrintCommands() {
    ResetNextItemState();
    PreviewZoom = 1;
    if (!CommandFile || !ItemFile.isOpen()) return;
    QString out;
    auto line = [&out](const QString& l) {
        out += l;
        out += kCrLf;
    };
    if (SheetColumnsForSave > 0) line(QStringLiteral("50") + QString::number(SheetColumnsForSave));
    bool charsetWritten = false;
    std::int32_t lastCharset = 0;
    const std::int32_t last = std::min(LastItemNo, std::int32_t(ItemFile.count()));
    RecordScanner scan(ItemFile, 1, last);
    while (const RecPrintItem* p = scan.nextAs<RecPrintItem>()) {
        ItemBuffer = *p;
        const RecPrintItem& r = ItemBuffer;
        const QChar orientation = r.Orientation.at(0);
        if (r.OnlySheetMark.at(0) == QChar('1')) line(QStringLiteral("52"));
        if (orientation == QChar('1')) line(QStringLiteral("91"));
        else if (orientation == QChar('2')) line(QStringLiteral("92"));
        if (r.TurExcel >= 1 && r.TurExcel <= 9) {
            QString l = QStringLiteral("51") + QString::number(r.TurExcel);
            if (r.MergeMark.at(0) != QChar('1')) {
                l += QChar('f');
            } else {
                l += QChar('t');
                if (r.MergeFirstCol >= 1 && r.MergeFirstCol <= 9 && r.MergeLastCol >= 1 && r.MergeLastCol <= 9)
                    l += QString::number(r.MergeFirstCol) + QString::number(r.MergeLastCol);
            }
            line(l);
        }
        if (orientation != QChar('0') || r.NotInSavedFile != 0) continue;
        if (r.Kind == KindSheetSkip || r.Kind == KindSheetRowForce || r.Kind == KindSheetRow) {
            if (r.Kind == KindSheetRowForce) line(QStringLiteral("94"));
            continue;
        }
        if (r.YFromPageNumberLine == 1) line(QStringLiteral("18"));
        if (r.Y == kPageEndFillerY) {
            line(QStringLiteral("99"));
            continue;
        }
        line(QStringLiteral("22") + YText(r.YFromPageNumberLine == 1 ? PageNumberLineY - r.Y : r.Y));
        if (!charsetWritten || r.Charset != lastCharset) {
            line(QStringLiteral("30") + QString::number(r.Charset));
            charsetWritten = true;
            lastCharset = r.Charset;
        }
        const float shift = r.CenterShiftPreview;
        line(QStringLiteral("21") + QString::number(r.Align) + SingleText(r.X + shift));
        if (r.Align == AlignCmFromLeftMargin) line(QStringLiteral("40") + SingleText(r.CmFromLeftMargin));
        line(QStringLiteral("23") + TrimBlanks(r.FontName.str()));
        line(QStringLiteral("24") + SingleText(r.FontSize));
        line(QStringLiteral("25") + Flag(r.FontBold));
        line(QStringLiteral("26") + Flag(r.FontUnderline));
        line(QStringLiteral("27") + Flag(r.FontItalic));
        line(QStringLiteral("28") + QString::number(r.ForeColor));
        line(QStringLiteral("29") + Flag(r.FontStrikethru));
        switch (r.Kind) {
        case KindText:
        case KindTextNewLine:
            line(QString::number(r.Kind) + QChar(' ') + RTrimBlanks(r.Text.str()));
            if (r.Kind == KindTextNewLine) line(QStringLiteral("93"));
            break;
        case KindTextBetween:
        case KindTextBetweenNewLine: {
            ProcessGraphicItem(8);
            const QString l = QString::number(r.Kind) + QChar(' ') + FitText(NextText, 100) +
                              FitText(SingleText(GraphStartX + shift), 10) + FitText(SingleText(GraphEndX + shift), 10) +
                              FitText(SingleText(GraphStartY), 10) + FitText(SingleText(GraphEndY), 10) +
                              QString::number(RuleVertical).left(1);
            line(RTrimBlanks(l));
            if (r.Kind == KindTextBetweenNewLine) line(QStringLiteral("93"));
            break;
        }
        case KindPicture: {
            QString name = TrimBlanks(r.Text.str().left(100));
            if (!ApplicationPath.isEmpty() && name.size() > ApplicationPath.size() &&
                name.startsWith(ApplicationPath, Qt::CaseInsensitive))
                name = name.mid(ApplicationPath.size());
            line(QStringLiteral("11") + QString::number(r.Align).left(1) + QString::number(r.PicVAlign).left(1) + name);
            break;
        }
        case KindCharRule:
        case KindCharRuleNewLine: {
            ProcessGraphicItem(4);
            const QString text = r.Text.str();
            line(QString::number(r.Kind) + QString::number(r.Special).left(1) +
                 FitText(SingleText(RuleStartX + shift), 5) + FitText(SingleText(RuleEndX + shift), 5) +
                 QString::number(RuleVertical).left(1) + (text.isEmpty() ? QString(QChar(' ')) : text.left(1)));
            break;
        }
        case KindBox:
        case KindLine:
        case KindCircle:
            line(QString::number(r.Kind) + QString::number(r.Align).left(1) + r.Text.str());
            break;
        default:
            break;
        }
    }
    NextText.clear();
    try {
        CommandFile->write(ToCp1255(out));
        CommandFile->commit();
    } catch (const FileError&) {
        // The saved file stays as it was; the user is told it was not replaced.
        Beep();
        ShowWarningBox(QStringLiteral("שמירת ההדפסה בקובץ נכשלה:") + kCrLf + CommandFileName + kCrLf +
                       QStringLiteral("הקובץ נשאר כפי שהיה."));
    }
    CommandFile.reset();
}

// ---- ReadPrint -------------------------------------------------------------------------------

void TiloPrintEngine::ReadPrint(const QString& FileName, std::int32_t kindOfcurrenty, bool DontCentertheline) {
    ReplayFileName = FileName;
    // A saved job lies in a shared folder: it is read through the data
    // folder's checks, never by its name.
    auto file = std::make_shared<QFile>();
    if (!OpenRegularFileForReading(*file, StoredName(FileName))) {
        Beep();
        ShowWarningBox(QStringLiteral("you defined a file for printing data") + kCrLf +
                       QStringLiteral("but the file does not exist") + kCrLf +
                       QStringLiteral("or cannot be opened because of some reasons.") + kCrLf +
                       QStringLiteral("the name of the file is ") + FileName + kCrLf +
                       QStringLiteral("Please check your file name and path if it is Ok."));
        return;
    }
    ReplayFile = file;
    struct CloseReplay {
        TiloPrintEngine& e;
        ~CloseReplay() {
            if (e.ReplayFile) e.ReplayFile->close();
            e.ReplayFile.reset();
            e.OnlyExcelFlag = false;
        }
    } closeReplay{*this};

    OnlyExcelFlag = false;
    bool offsetTaken = false;
    float offset = 0;
    bool fromPageNumberLine = false;
    const QByteArray bytes = file->readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    for (int li = 0; li < lines.size(); ++li) {
        QByteArray raw = lines[li];
        if (raw.endsWith('\r')) raw.chop(1);
        if (li == lines.size() - 1 && raw.isEmpty()) break; // after the last CR LF
        const QString l = FromCp1255(raw);
        NextNoCenter = 0;
        const QString code = l.left(2);
        const double value = Val(l.mid(2));
        const bool on = l.endsWith(QChar('t'));
        if (code == QLatin1String("51")) {
            const std::int32_t column = Whole32(Val(Chars(l, 3, 1)));
            const bool merge = Chars(l, 4, 1) == QLatin1String("t");
            std::int16_t first = 0, lastCol = 0;
            if (merge && l.size() != 4) {
                first = Whole16(Val(Chars(l, 5, 1)));
                lastCol = Whole16(Val(Chars(l, 6, 1)));
            }
            sTurExcel(column, merge, first, lastCol, 0);
        } else if (code == QLatin1String("52")) {
            OnlyExcelFlag = true;
        } else if (code == QLatin1String("91")) {
            stPrinterPortrait(true);
        } else if (code == QLatin1String("92")) {
            stPrinterLandscape(true);
        } else if (code == QLatin1String("99")) {
            printPage();
        } else if (code == QLatin1String("94")) {
            JumpToNextLine_ForExcel1();
        } else if (code == QLatin1String("18")) {
            fromPageNumberLine = true;
        } else if (code == QLatin1String("21")) {
            NextAlign = Whole16(Val(Chars(l, 3, 1)));
            sCurrentX(float(Val(l.mid(3))));
        } else if (code == QLatin1String("22")) {
            const float y = float(value);
            if (kindOfcurrenty == 1 && !offsetTaken) {
                offset = CurY - y;
                offsetTaken = true;
            }
            sCurrentY(y);
            if (kindOfcurrenty == 1) sCurrentY(gCurrentY() + offset);
            if (fromPageNumberLine) {
                ProportionalY = 1;
                fromPageNumberLine = false;
            }
        } else if (code == QLatin1String("23")) {
            sFontName(l.mid(2));
        } else if (code == QLatin1String("24")) {
            sFontSize(float(value));
            ReplayFontSize = float(value);
        } else if (code == QLatin1String("25")) {
            sFontbold(on);
        } else if (code == QLatin1String("26")) {
            sFontunderline(on);
        } else if (code == QLatin1String("27")) {
            sFontitalic(on);
        } else if (code == QLatin1String("28")) {
            sForeColor(Whole32(value));
        } else if (code == QLatin1String("29")) {
            sFontStrikethru(on);
        } else if (code == QLatin1String("30")) {
            std::int32_t cs = Whole32(value);
            stCharset(cs);
        } else if (code == QLatin1String("40")) {
            NextCm = float(value);
        } else if (code == QLatin1String("1 ") || code == QLatin1String("2 ")) {
            sFontSize(ReplayFontSize);
            NextKind = code == QLatin1String("1 ") ? KindText : KindTextNewLine;
            if (DontCentertheline) MvZeroFlag = true;
            NextText = l.mid(2);
            AddPrintItem();
            NextCm = 0;
        } else if (code == QLatin1String("3 ") || code == QLatin1String("4 ")) {
            sFontSize(ReplayFontSize);
            NextKind = code == QLatin1String("3 ") ? KindTextBetween : KindTextBetweenNewLine;
            NextText = Chars(l, 3, 100);
            BetweenStartX = Chars(l, 103, 10);
            BetweenEndX = Chars(l, 113, 10);
            BetweenStartY = Chars(l, 123, 10);
            BetweenEndY = Chars(l, 133, 10);
            RuleVertical = Whole16(Val(Chars(l, 143, 1)));
            NextAlign = 0;
            if (DontCentertheline) MvZeroFlag = true;
            AddPrintItem();
        } else if (code == QLatin1String("11")) {
            printPicture(l.mid(4), Whole32(Val(Chars(l, 3, 1))), Whole32(Val(Chars(l, 4, 1))));
        } else if (code == QLatin1String("13") || code == QLatin1String("14")) {
            NextKind = code == QLatin1String("13") ? KindCharRule : KindCharRuleNewLine;
            NextSpecial = Whole16(Val(Chars(l, 3, 1)));
            RuleStartX = float(Val(Chars(l, 4, 5)));
            RuleEndX = float(Val(Chars(l, 9, 5)));
            RuleVertical = Whole16(Val(Chars(l, 14, 1)));
            NextText = Chars(l, 15, 1);
            if (DontCentertheline) MvZeroFlag = true;
            AddPrintItem();
        } else if (code == QLatin1String("15") || code == QLatin1String("16") || code == QLatin1String("17")) {
            auto num = [&l](int from, int count) { return Val(Chars(l, from, count)); };
            const float sx = float(num(4, 10)), sy = float(num(14, 10)), ex = float(num(24, 10)), ey = float(num(34, 10));
            std::int16_t width = Whole16(num(44, 5));
            const std::int32_t fill = Whole32(num(49, 10));
            const std::int32_t style = Whole32(num(59, 2)), mode = Whole32(num(61, 2)), fillStyle = Whole32(num(63, 2));
            const QString caption = TrimBlanks(Chars(l, 96, 60));
            if (code == QLatin1String("15")) {
                printBox(sx, sy, ex, ey, fill, style, mode, width, fillStyle, Whole32(num(3, 1)), caption);
            } else if (code == QLatin1String("16")) {
                printLine(sx, sy, ex, ey, fill, mode, style, width, Whole32(num(95, 1)));
            } else {
                printCircle(sx, sy, fill, style, mode, width, fillStyle, float(num(65, 5)), Whole32(num(3, 1)),
                            Whole32(num(85, 10)), float(num(70, 5)), float(num(75, 5)), caption, float(num(80, 5)));
            }
        }
    }
    JumpToNextLine();
}

void TiloPrintEngine::ReadPrint_FindMisparTurimExcel(const QString& FileName) {
    ReplayFileName = FileName;
    if (!FileHasData(FileName)) return;
    QFile f;
    if (!OpenRegularFileForReading(f, StoredName(FileName))) return;
    QByteArray first = f.readLine();
    while (first.endsWith('\n') || first.endsWith('\r')) first.chop(1);
    const QString l = FromCp1255(first);
    if (!l.startsWith(QStringLiteral("50"))) return;
    const auto n = CLngRoundOr0(Val(Chars(l, 3, 1)));
    MaxTurExcelGlobal = std::int16_t(n == 0 ? 3 : n);
}

} // namespace kem
