#pragma once
// The pages of the depreciation forms printed through the print engine:
// form 1342 for income tax (mode 0) and for the books (mode 1), both
// landscape, and form 1343 (mode 2), portrait. Each page has its header with
// the column headings, ends when the rows reach the reserve above the
// page-number line with its foot block, and from tax year 2019 carries the
// picture of the form when the help folder holds it.
#include <array>

#include <QString>

namespace kem {

// Twips of a depreciation form page. Elements are numbered from 1 as the
// forms run names them ([0] unused).
class PhatFormPages {
public:
    explicit PhatFormPages(int mode);

    int mode() const { return mode_; }
    // PhatColX(1..16) of form 1342 and of the book form.
    std::array<float, 17> PhatColX{};
    // Form1343X(1..10), refilled by every form-1343 header.
    std::array<float, 11> Form1343X{};

    void PrintForm1342Header();
    void PrintForm1343Header();
    // The page ends when it has to (PrintPhatPageEnd); a page just begun gets
    // the header of the mode.
    void NewPhatPageIfNeeded();

private:
    int mode_;
};

// Reserve above the page-number line: 2200 twips for form 1342, 2300 for 1343.
float PhatPageReserve(int mode);
// True when a row at y no longer fits above the reserve.
bool PhatPageFull(int mode, float y, float pageNumberLineY);
// Ends the page when the current Y passed the reserve: foot block,
// background picture, printPage.
void PrintPhatPageEnd(int mode);
// The instructions block at the foot of a form-1342 page; the forced-data
// note when gPhatForcedOnPage (which it clears).
void PrintForm1342Instructions();
// The notes at the foot of a form-1343 page.
void PrintForm1343Notes();
// The picture of the form from tax year 2019 (mode 0 1342_anach2017.jpg,
// mode 2 1343_anach2019.jpg); nothing when the help folder does not hold it.
void PrintPhatBackground(int mode);

// The pictures of the help folder ("\kem_win\help\..." on the current drive).
QString PhatBackgroundPicture(int mode);
QString TaxAuthorityPicture();

} // namespace kem
