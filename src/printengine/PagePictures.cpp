// Page pictures: the requests of a job and their saving at its end. Pages
// are drawn by the page renderer, as the preview shows them.
#include "printengine/PagePictures.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Pictures.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "printengine/PageRenderer.h"
#include "printengine/PrintText.h"
#include "printengine/SpoolJob.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

void ErrorBox(const QString& text) {
    MsgBoxRequest req;
    req.text = text;
    req.title = QStringLiteral("Error encountered!");
    ShowMsgBox(req);
}

void NoticeBox(const QString& text) {
    Beep();
    MsgBoxRequest req;
    req.text = text;
    req.title = ProgramTitle();
    ShowMsgBox(req);
}

bool ValidBitmapName(const QString& name) {
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) return false;
    }
    return true;
}

// A folder and a name joined with one backslash between them.
QString InFolder(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(QChar('\\'))) return folder + name;
    return folder + QChar('\\') + name;
}

// Deletes, ignoring every error and read-only protection, the files of a
// folder that match a pattern.
void DeleteMatching(const QString& folder, const QString& pattern) {
    // Only the regular files found in the folder checked: removing needs no
    // write permission of the file itself, and a link there is left.
    RemoveRegularFilesIn(folder, ListFiles(folder, pattern));
}

void ShowIndicator(TiloPrintEngine& e, const QString& caption, bool visible) {
    if (!caption.isEmpty()) e.cmdShowDafCaption = caption;
    e.cmdShowDafVisible = visible;
    if (PrintPreviewHost* host = CurrentPrintPreviewHost()) host->showFormattingPage(e);
}

// The k-th page as the preview's page picture holds it.
QImage PagePicture(const PageRenderer& renderer, const TiloPrintEngine& e, int k) {
    RenderOptions opt;
    opt.zoom = e.PreviewZoom;
    opt.fillBackground = true;
    opt.background = QColor(e.BackColor & 0xFF, (e.BackColor >> 8) & 0xFF, (e.BackColor >> 16) & 0xFF);
    return renderer.renderImage(k, opt);
}

// Saves a page picture as a bitmap; a file that cannot be written is told
// (false).
bool SaveBitmap(const QImage& picture, const QString& path, WrittenFile* written = nullptr) {
    if (SavePictureFile(picture, path, "BMP", -1, written)) return true;
    ErrorBox(QStringLiteral("Cannot save file") + kCrLf + path);
    return false;
}

void ShowFirstPageAgain(TiloPrintEngine& e) {
    ShowIndicator(e, QString(), false);
    e.ShownPage = e.FirstPageNumber;
    if (PrintPreviewHost* host = CurrentPrintPreviewHost()) host->showPageInPreview(e);
}

} // namespace

void TiloPrintEngine::SavePagesAsBitmaps(const QString& FileName, bool saveAllPages, std::int32_t fromPage,
                                         std::int32_t toPage, const QString& Fldr, bool SaveSomePicture) {
    if (SaveSomePicture) {
        PicturePageMode = true;
        PageNumberLineY += 1200;
        PageNumberLineYZoom1 = PageNumberLineY;
    }
    if (PicturePageMode || TrimBlanks(FileName).isEmpty()) return;
    if (!ValidBitmapName(FileName)) {
        Beep();
        MsgBoxRequest req;
        req.text = QStringLiteral("The bitmap filename is not valid") + kCrLf +
                   QStringLiteral("Please send this message to the developer.");
        req.title = ProgramTitle();
        ShowMsgBox(req);
        return;
    }
    BitmapFileName = FileName;
    if (!Fldr.isEmpty()) BitmapFolder = Fldr;
    BitmapRequested = true;
    BitmapAllPages = saveAllPages;
    BitmapFromPage = fromPage;
    BitmapToPage = toPage;
}

namespace {

bool ConvertBitmapBytes(const std::optional<QByteArray>& bytes, const QString& jpegPath) {
    QBuffer buffer;
    if (bytes) buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!bytes || !reader.canRead() || !reader.size().isValid()) {
        ErrorBox(QStringLiteral("Cannot find file"));
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        ErrorBox(QStringLiteral("Cannot load file"));
        return false;
    }
    if (image.depth() == 1) {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        if (!gray.isNull()) image = gray; // else the 1-bit picture is saved as it is
    } else if (image.depth() > 15 && image.format() != QImage::Format_RGB888) {
        image = image.convertToFormat(QImage::Format_RGB888);
        if (image.isNull()) {
            ErrorBox(QStringLiteral("Not enough memory"));
            return false;
        }
    }
    // Put in place beside its name, never written through a link there.
    if (!SavePictureFile(image, jpegPath, "jpeg", kJpegQuality)) {
        ErrorBox(QStringLiteral("Cannot save file"));
        return false;
    }
    return true;
}

} // namespace

bool ConvertBmpToJpg(const QString& bitmapPath, const QString& jpegPath) {
    return ConvertBitmapBytes(ReadRegularFile(StoredName(bitmapPath), kMaxPictureFileBytes), jpegPath);
}

bool ConvertWrittenBmpToJpg(const WrittenFile& bitmap, const QString& jpegPath) {
    const std::optional<QByteArray> bytes = ReadBackWrittenBytes(bitmap);
    if (!bytes && errno == ESTALE) {
        ErrorBox(NotAsWrittenText(bitmap.path()));
        return false;
    }
    return ConvertBitmapBytes(bytes, jpegPath);
}

void SaveJobPagePictures(TiloPrintEngine& e) {
    const bool bitmaps = e.BitmapRequested;
    const bool jpegs = !e.JpegFolder.isEmpty() && !e.JpegName.isEmpty();
    if (!bitmaps && !jpegs) return;
    SpoolJob job = SpoolJob::FromEngine(e);
    PageRenderer renderer(job);
    const int pages = std::min<int>(e.LastPageIndex + 1, renderer.pageCount());
    const QString lrm = QString(QChar(kLrm));
    const QString here = CurrentFolder();

    if (bitmaps) {
        bool saved = true;
        DeleteMatching(here, e.BitmapFileName.left(6) + QStringLiteral("*.bmp"));
        ShowIndicator(e,
                      e.HebrewMode ? QStringLiteral("נא המתן לשמירת דפי ההדפסה כקבצי תמונה")
                                   : QStringLiteral("Please wait for saving pages as bitmaps"),
                      true);
        for (int k = 1; k <= pages; ++k) {
            if (!e.BitmapAllPages && (k < e.BitmapFromPage || k > e.BitmapToPage)) continue;
            e.ShownPage = std::int32_t(e.FirstPageNumber + k - 1);
            const QString path = e.BitmapFolder + e.BitmapFileName + QStringLiteral("_Page") +
                                 QString::number(e.ShownPage) + QStringLiteral(".bmp");
            saved = SaveBitmap(PagePicture(renderer, e, k), path) && saved;
        }
        ShowFirstPageAgain(e);
        // The files are told made only when every one of them was.
        if (e.HebrewMode && saved) {
            NoticeBox(lrm + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf + lrm + here +
                      QStringLiteral(" בספריה") + kCrLf + lrm + e.BitmapFolder + e.BitmapFileName +
                      QStringLiteral(" המתחילים בשם ") + QStringLiteral("BMP") + QStringLiteral(" נוצרו קבצי תמונה") +
                      kCrLf + QStringLiteral("ובצרוף מספר דף") + kCrLf);
        }
    }

    if (jpegs) {
        const QString temp = InFolder(here, QStringLiteral("temp\\"));
        DeleteMatching(temp, QStringLiteral("*.bmp"));
        CreateFolder(temp);
        ShowIndicator(e, QStringLiteral("נא המתן לשמירת דפי ההדפסה כקבצי Jpg"), true);
        // A page's bitmap is converted only when this job saved it, and as
        // it was written: one that was not may lie there from an earlier
        // job (its removal above may have failed as well), and the shared
        // temp folder is another user's to write in between the saving
        // and the conversion.
        std::vector<WrittenFile> saved(std::size_t(std::max(pages, 0)) + 1);
        bool all = true;
        for (int k = 1; k <= pages; ++k) {
            e.ShownPage = std::int32_t(e.FirstPageNumber + k - 1);
            all = SaveBitmap(PagePicture(renderer, e, k),
                             temp + e.JpegName + QStringLiteral("_") + QString::number(k) + QStringLiteral(".bmp"),
                             &saved[std::size_t(k)]) &&
                  all;
        }
        for (int k = 1; k <= pages; ++k) {
            if (!saved[std::size_t(k)].made()) continue;
            if (!ConvertWrittenBmpToJpg(saved[std::size_t(k)],
                                 e.JpegFolder + e.JpegName + QStringLiteral("_p") + QString::number(k) +
                                     QStringLiteral(".jpg")))
                all = false;
        }
        ShowFirstPageAgain(e);
        if (all)
            NoticeBox(lrm + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf + lrm + e.JpegFolder +
                      QStringLiteral(" בספרית החברה") + kCrLf + lrm + e.JpegName + QStringLiteral(" המתחילים בשם ") +
                      QStringLiteral("Jpg") + QStringLiteral(" נוצרו קבצי תמונה מסוג") + kCrLf +
                      QStringLiteral("ובצרוף מספר דף") + kCrLf);
    }
}

} // namespace kem
