#pragma once
// A finished print job as the renderers read it: the items of tilo.rpt, the
// page index, the page geometry and the job's options. Opening reads the
// definitions and the page index only; the items of a page are read when that
// page is drawn.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "platform/WrittenFile.h"
#include "printengine/PrintRecords.h"

namespace kem {

class RecordFile;
class TiloPrintEngine;

// The drawing surface of one page at zoom 1, in twips. X runs from the left
// edge here; items keep their X from the right edge.
struct PageGeometry {
    bool landscape = false;
    float scaleWidth = 11424;   // drawing width
    float scaleHeight = 16354;  // drawing height
    float pageScaleWidth = 11424; // width the page extents are measured in
    float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    float pageNumberLineY = 0;  // origin of the items placed from the page-number line
};

// What the job start and the recording left that the items do not carry.
struct JobSettings {
    // Margins of a portrait page in twips (landscape pages: top 300, bottom 0).
    float leftMargin = 850.5f, rightMargin = 850.5f, topMargin = 850.5f, bottomMargin = 1984.5f;
    std::int16_t firstPageNumber = 1;
    bool dontPrintNumberIfOnly1Page = false; // sDontPrintNumberPage_IfOnly1Page
    bool blackWhiteTexts = false;            // tfPrintBlackWhite
    QString backgroundPictureFile;           // painted behind every page when backgroundAtEnd
    bool backgroundAtEnd = false;
    bool jobEnded = true;
    std::vector<bool> pageSaveMark;          // by page number: shown from its saved picture
    bool saveBmpAsJpg = false;               // pages 11834 twips high
    std::int32_t backColor = kDefaultPreviewBackColor;
    // The pictures the job wrote itself, by the name its items hold: drawn
    // only as they were written.
    std::map<QString, WrittenFile> madePictures;
};

class SpoolJob {
public:
    SpoolJob();
    ~SpoolJob();
    SpoolJob(SpoolJob&&) noexcept;
    SpoolJob& operator=(SpoolJob&&) noexcept;

    // tilo.rpt of this user's jobs at the station (SpoolItemFile) and tilo.dfn
    // of the current (working) folder, or of the given
    // paths. The page index comes from the items' page numbers in one pass;
    // a trailing page with nothing to draw joins the page before it. On
    // failure the job is empty and error() says why.
    static SpoolJob Open();
    static SpoolJob Open(const QString& itemFile, const QString& defsFile);
    // The job the engine has just ended: its open item file (shared, not
    // owned), its page index and options. Reads no item.
    static SpoolJob FromEngine(TiloPrintEngine& engine);

    bool isOpen() const;
    const QString& error() const { return error_; }

    int itemCount() const { return itemCount_; }
    // Pages by position, 1 = the job's first page.
    int pageCount() const { return int(firstItem_.size()); }
    int firstItem(int page) const;
    int lastItem(int page) const;
    // The page that holds item n (0 when none).
    int pageOfItem(int n) const;
    // The page number shown for a page position.
    int pageNumber(int page) const { return settings_.firstPageNumber + page - 1; }

    // Orientation in force when the page's first item that draws something
    // is met (markers earlier in the job count).
    bool landscape(int page) const;
    PageGeometry geometry(int page) const;
    PageGeometry geometry(bool landscape) const;

    bool readItem(int n, RecPrintItem& out) const;
    // Items first..last in one read (clamped to the job).
    std::vector<RecPrintItem> readItems(int first, int last) const;
    // Rewrites item n in place (page centring).
    bool writeItem(int n, const RecPrintItem& item);

    const JobSettings& settings() const { return settings_; }
    JobSettings& settings() { return settings_; }
    const RecPrintDefs& defs() const { return defs_; }

private:
    void orientationUpTo(int page) const;

    std::unique_ptr<RecordFile> own_;
    RecordFile* file_ = nullptr;
    QString error_;
    int itemCount_ = 0;
    std::vector<std::int32_t> firstItem_;   // [page - 1]
    std::vector<std::int32_t> lastItem_;
    JobSettings settings_;
    RecPrintDefs defs_ = BlankPrintDefs();
    // Orientation by page, worked out as far as asked.
    mutable std::vector<char> landscape_;
    mutable bool orientationState_ = false;
    mutable int orientationItem_ = 0;       // last item looked at
};

} // namespace kem
