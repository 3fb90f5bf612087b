// The footer line of the tax forms and the form-1399 canvas it also draws on.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>

#include "AssetFixture.h"
#include "assets/TaxFormFooter.h"
#include "assets/frmPicForFillBitmap.h"
#include "printengine/ReportAdapters.h"
#include "shared/ComputerDate.h"

using namespace kem;
using namespace kem::test;

namespace {

class Footer : public AssetTest {};

TEST_F(Footer, TextNamesThePreparerTheDateAndTheTime) {
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    const QString today = ComputerDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(TaxFormFooterText(t), QStringLiteral("    תאריך הדפסה:") + today + QStringLiteral("   שעת הדפסה:9:07:03"));
    gPreparedBy = QStringLiteral("הוכן ע\"י ישראל");
    EXPECT_TRUE(TaxFormFooterText(t).startsWith(gPreparedBy + QStringLiteral("    תאריך")));
}

TEST_F(Footer, PrintedBelowThePageNumberLineOrAtTheGivenY) {
    OpenPrintPreview();
    TiloPrintEngine& e = ReportEngine();
    const float pageNumberLine = e.gCurrentYofPageNumber();
    QDateTime t;
    PrintTaxFormFooter(0, t);
    ASSERT_TRUE(t.isValid());
    const QDateTime first = t;
    PrintTaxFormFooter(5000, t);
    EXPECT_EQ(t, first);
    EXPECT_EQ(e.gForeColor(), 0);
    e.printLastPage();

    std::vector<const RecPrintItem*> lines;
    const std::vector<RecPrintItem> items = spool();
    for (const RecPrintItem& it : items)
        if (isText(it) && it.Text.trimmed().contains(QStringLiteral("שעת הדפסה:"))) lines.push_back(&it);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0]->Y, pageNumberLine + 400);
    EXPECT_FLOAT_EQ(lines[1]->Y, 5000);
    EXPECT_EQ(lines[0]->ForeColor, kFootGrey);
    EXPECT_FLOAT_EQ(lines[0]->FontSize, 8);
    EXPECT_EQ(lines[0]->Text.trimmed(), lines[1]->Text.trimmed());
}

TEST(Canvas, ScaleSpansTheWholePictureWhateverItsSize) {
    frmPicForFillBitmap form;
    PictureCanvas& c = form.Pic1;
    EXPECT_FLOAT_EQ(c.ScaleWidth(), 11150);
    EXPECT_FLOAT_EQ(c.ScaleHeight(), 16171);
    EXPECT_NEAR(c.widthTwips(), 11952, 15);
    EXPECT_NEAR(c.heightTwips(), 16848, 15);

    TempDrive drive;
    for (const QSize size : {QSize(600, 900), QSize(1654, 2339)}) {
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::white);
        drive.writeFile(QStringLiteral("C:\\page.png"), QByteArray());
        ASSERT_TRUE(page.save(drive.host(QStringLiteral("C:\\page.png"))));
        ASSERT_TRUE(c.loadPicture(QStringLiteral("C:\\page.png")));
        EXPECT_EQ(c.image().size(), size);
        EXPECT_FLOAT_EQ(c.ScaleWidth(), 11150);
        EXPECT_FLOAT_EQ(c.ScaleHeight(), 16171);

        // A text at (0, 0) ends at the right edge at the top; X moves leftwards past it.
        c.FontSize = 20;
        c.CurrentX = 0;
        c.CurrentY = 0;
        const float width = c.textWidth(QStringLiteral("שלום"));
        c.printText(QStringLiteral("שלום"));
        EXPECT_FLOAT_EQ(c.CurrentX, width);
        QRect ink;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (qGray(c.image().pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isNull());
        EXPECT_GE(ink.right(), size.width() - 6) << size.width();
        EXPECT_LE(ink.top(), 12);
        EXPECT_LT(ink.left(), size.width() - 10);
    }
}

// A picture of the data folder whose name is a link (to a picture of the
// user's own outside it) is not read onto the canvas; the picture itself is.
TEST(Canvas, APictureWhoseNameIsALinkIsNotRead) {
    TempDrive drive;
    QTemporaryDir home;
    const QString hers = home.filePath(QStringLiteral("private.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(hers));
    drive.writeFile(QStringLiteral("C:\\kem_win\\page.png"), QByteArray());
    ASSERT_TRUE(QFile::remove(drive.host(QStringLiteral("C:\\kem_win\\page.png"))));
    ASSERT_TRUE(QFile::link(hers, drive.host(QStringLiteral("C:\\kem_win\\page.png"))));
    PictureCanvas c;
    const QSize blank = c.image().size();
    EXPECT_FALSE(c.loadPicture(QStringLiteral("C:\\kem_win\\page.png")));
    EXPECT_EQ(c.image().size(), blank);
    ASSERT_TRUE(QFile::copy(hers, drive.host(QStringLiteral("C:\\kem_win\\own.png"))));
    ASSERT_TRUE(c.loadPicture(QStringLiteral("C:\\kem_win\\own.png")));
    EXPECT_EQ(c.image().size(), QSize(40, 30));
}

class CanvasFooter : public AssetTest {
protected:
    explicit CanvasFooter(int year) : AssetTest(year) {}
    // The rows of the canvas that hold dark-grey ink.
    static QPair<int, int> greyRows(const QImage& image) {
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() < 200 && qAbs(c.red() - c.blue()) < 8) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        return {first, last};
    }
    void draw() {
        frmPicForFillBitmap form;
        gCanvasForm = &form;
        gForm1399SmallFont = 12;
        QDateTime t;
        PrintTaxFormFooterPic(t);
        gCanvasForm = nullptr;
        EXPECT_TRUE(t.isValid());
        EXPECT_EQ(form.Pic1.ForeColor, 0);
        rows = greyRows(form.Pic1.image());
        height = form.Pic1.image().height();
    }
    QPair<int, int> rows;
    int height = 0;
};

class CanvasFooter2014 : public CanvasFooter {
protected:
    CanvasFooter2014() : CanvasFooter(2014) {}
};
class CanvasFooter2015 : public CanvasFooter {
protected:
    CanvasFooter2015() : CanvasFooter(2015) {}
};

TEST_F(CanvasFooter2014, Stands1300UnitsAboveTheBottom) {
    draw();
    const double unitsPerPixel = 16171.0 / height;
    EXPECT_NEAR(rows.first, (16171 - 1300) / unitsPerPixel, 4);
}

TEST_F(CanvasFooter2015, Stands700UnitsAboveTheBottom) {
    draw();
    const double unitsPerPixel = 16171.0 / height;
    EXPECT_NEAR(rows.first, (16171 - 700) / unitsPerPixel, 4);
}

} // namespace
