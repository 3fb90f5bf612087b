// Address labels: the sheet geometry, the customers and the places of the
// labels on their sheets.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "SettingsFixture.h"
#include "platform/VsGrid.h"
#include "settings/frmMadbekot.h"
#include "settings/labels.h"
#include "shared/reclkh.h"
#include "shared/windowregistry.h"

using namespace kem;
using namespace kem::test;

namespace {

class Labels : public SettingsTest {
protected:
    void SetUp() override {
        OpenFileKll();
        ASSERT_TRUE(gKllFile.isOpen());
    }
    void TearDown() override { SetMenuItemRunner({}); }
    // Customers of the index in record order: name, code, group, cut.
    void customers(const QList<std::tuple<QString, QString, int, int>>& list) {
        gLkhFile.open(gIndPath + QStringLiteral("lkh"), int(sizeof(RecLkh)));
        int n = 0;
        for (const auto& [name, code, group, cut] : list) {
            RecLkh r = BlankRecord<RecLkh>();
            r.name.set(name);
            r.code.set(code);
            r.group = std::int16_t(group);
            r.cut = std::int16_t(cut);
            r.street.set(QStringLiteral("הרצל"));
            r.houseNumber.set(QStringLiteral("5"));
            r.town.set(QStringLiteral("חיפה"));
            r.zip.set(QStringLiteral("3100000"));
            gLkhFile.write(++n, r);
        }
        gLkhCount = gLkhFile.count();
    }
    void geometry(int perPage, int perRow) {
        gRecKll.labelsPerPage = std::int16_t(perPage);
        gRecKll.labelsPerRow = std::int16_t(perRow);
        gRecKll.cmFromStartPage = 1;
        gRecKll.rightMargin = 0.5f;
        gRecKll.labelWidth = 7;
        gRecKll.labelHeight = 3.8f;
        gRecKll.gapWidth = 0.2f;
        gRecKll.gapHeight = 0.1f;
    }
    static LabelRanges all() {
        return {QStringLiteral("1"), QStringLiteral("999"), QString(), QStringLiteral("תתתתת"), QString(),
                QStringLiteral("תתתתת"), QStringLiteral("0"), QStringLiteral("98")};
    }
};

TEST_F(Labels, PlacesFollowRowsAndSheets) {
    geometry(21, 3);
    const LabelPlace first = PlaceLabel(0, gRecKll), second = PlaceLabel(1, gRecKll), fourth = PlaceLabel(3, gRecKll);
    EXPECT_EQ(first.page, 1);
    EXPECT_FLOAT_EQ(first.x, 0.5f * 567 + 100);
    EXPECT_FLOAT_EQ(first.y, 567);
    EXPECT_FLOAT_EQ(second.x, (0.5f + 7 + 0.2f) * 567);   // at its right edge
    EXPECT_EQ(fourth.position, 1);
    EXPECT_EQ(fourth.row, 2);
    EXPECT_FLOAT_EQ(fourth.y, 567 + (3.8f + 0.1f) * 567);   // the gap between rows is part of the step
    const LabelPlace l22 = PlaceLabel(21, gRecKll);
    EXPECT_EQ(l22.page, 2);
    EXPECT_EQ(l22.position, 1);
    EXPECT_EQ(l22.row, 1);
    EXPECT_FLOAT_EQ(l22.y, 567);

    // A sheet of 10 in rows of 3: the 10th opens row 4, the 11th starts the
    // next sheet at its first place.
    geometry(10, 3);
    EXPECT_EQ(PlaceLabel(9, gRecKll).row, 4);
    EXPECT_EQ(PlaceLabel(9, gRecKll).position, 1);
    EXPECT_EQ(PlaceLabel(10, gRecKll).page, 2);
    EXPECT_EQ(PlaceLabel(10, gRecKll).position, 1);
    EXPECT_EQ(PlaceLabel(10, gRecKll).row, 1);
}

TEST_F(Labels, TwentyTwoCustomersOnSheetsOf21) {
    QList<std::tuple<QString, QString, int, int>> list;
    for (int i = 1; i <= 22; ++i) list.append({QStringLiteral("לקוח %1").arg(i, 2, 10, QChar('0')), QString(), 1, 0});
    list.append({QStringLiteral("ספק"), QString(), 501, 0});   // a supplier: no label
    customers(list);
    geometry(21, 3);
    ASSERT_TRUE(PrintLabels(ReadLabelCustomers(), all()));
    const QStringList page2 = spoolTexts(2);
    EXPECT_EQ(page2, (QStringList{QStringLiteral("לכבוד"), QStringLiteral("לקוח 22"), QStringLiteral("הרצל 5"),
                                  QStringLiteral("חיפה 3100000")}));
    for (const RecPrintItem& it : spool())
        if (it.Page == 2 && it.Text.trimmed() == QStringLiteral("לכבוד")) {
            EXPECT_FLOAT_EQ(it.X, 0.5f * 567 + 100);
            EXPECT_FLOAT_EQ(it.Y, 567);
        }
    EXPECT_FALSE(spoolTexts().contains(QStringLiteral("ספק")));
    EXPECT_EQ(spoolTexts(1).count(QStringLiteral("לכבוד")), 21);
}

TEST_F(Labels, RangesSelectByNumberNameCodeAndCut) {
    const LabelCustomer c{QStringLiteral("כהן"), QStringLiteral("K7"), 7, QString(), QString(), 3};
    LabelRanges r = all();
    EXPECT_TRUE(LabelSelected(c, r));
    r.fromNumber = QStringLiteral("8");
    EXPECT_FALSE(LabelSelected(c, r));
    r = all();
    r.fromName = QStringLiteral("כ");
    r.toName = QStringLiteral("מ");
    EXPECT_TRUE(LabelSelected(c, r));
    r.fromName = QStringLiteral("ל");
    EXPECT_FALSE(LabelSelected(c, r));
    r = all();
    r.fromCut = QStringLiteral("4");
    EXPECT_FALSE(LabelSelected(c, r));
    r = all();
    r.toCode = QStringLiteral("K6");
    EXPECT_FALSE(LabelSelected(c, r));
    const LabelCustomer cut99{QStringLiteral("כהן"), QString(), 7, QString(), QString(), 99};
    EXPECT_FALSE(LabelSelected(cut99, all()));
}

TEST_F(Labels, TheListSortsAndTheNumberRangeStaysOneOfNumbers) {
    customers({{QStringLiteral("גד"), QStringLiteral("3"), 1, 0},
               {QStringLiteral("אבי"), QStringLiteral("20"), 1, 2},
               {QStringLiteral("בני"), QStringLiteral("100"), 1, 1}});
    geometry(30, 3);
    frmHadpasatMadbekot w;
    VsGrid* g = w.grid();
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("אבי"));   // by name
    EXPECT_EQ(Child<QLineEdit>(&w, "txtToNumberCust")->text(), QStringLiteral("3"));
    w.OptMiunClick(2);   // code as numbers
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("3"));
    EXPECT_EQ(g->TextMatrix(3, 1), QStringLiteral("100"));
    w.OptMiunClick(1);   // code as text
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("100"));
    w.OptMiunClick(0);
    // Customers 1 to 2 are "גד" and "אבי", wherever they stand in the list.
    Child<QLineEdit>(&w, "txtToNumberCust")->setText(QStringLiteral("2"));
    w.cmdPrintClick();
    const QStringList texts = spoolTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("גד")));
    EXPECT_TRUE(texts.contains(QStringLiteral("אבי")));
    EXPECT_FALSE(texts.contains(QStringLiteral("בני")));
    EXPECT_LT(texts.indexOf(QStringLiteral("אבי")), texts.indexOf(QStringLiteral("גד")));   // in the list's order
}

TEST_F(Labels, GeometryWindowRefusesSheetsWithoutLabels) {
    QStringList ran;
    SetMenuItemRunner([&ran](const QString& item) {
        ran << item;
        return true;
    });
    {
        frmHagdaratMadbekot w;
        w.show();
        EXPECT_EQ(Child<QLineEdit>(&w, "txtCmFromStartPage")->text(), QStringLiteral("0.00"));
        Child<QLineEdit>(&w, "txtMisparMadbekotPerPage")->setText(QStringLiteral("21"));
        Child<QLineEdit>(&w, "txtMisparMadbekotPerShoora")->setText(QStringLiteral("0"));
        w.close();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(ui.lastText(), LabelCountsRefusal());
        Child<QLineEdit>(&w, "txtMisparMadbekotPerShoora")->setText(QStringLiteral("2.6"));
        Child<QLineEdit>(&w, "txtGovaBenMadbekot")->setText(QStringLiteral("0.25"));
        Child<QPushButton>(&w, "cmdHadpasatMadbekot")->click();
        EXPECT_FALSE(w.isVisible());
    }
    RecKll disk{};
    gKllFile.read(1, disk);
    EXPECT_EQ(disk.labelsPerPage, 21);
    EXPECT_EQ(disk.labelsPerRow, 3);
    EXPECT_FLOAT_EQ(disk.gapHeight, 0.25f);
    EXPECT_EQ(ran, QStringList{QStringLiteral("mnuHadpasatMadbekot")});

    // A sheet never set prints nothing.
    customers({{QStringLiteral("אבי"), QString(), 1, 0}});
    gRecKll.labelsPerPage = 0;
    EXPECT_FALSE(PrintLabels(ReadLabelCustomers(), all()));
    EXPECT_EQ(gPrintForm, nullptr);
}

} // namespace
