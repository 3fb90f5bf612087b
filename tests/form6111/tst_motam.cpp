// The reconciliation report for income tax: the file and its template, the
// entry window's grid and totals, the printed report and the annual settings.
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "form6111/MotamFile.h"
#include "form6111/MotamGrid.h"
#include "form6111/MotamReport.h"
#include "form6111/MotamSettings.h"
#include "form6111/frmHagdarotShnatiMotam.h"
#include "form6111/frmKlitaMotam.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/VsGrid.h"
#include "printengine/ReportAdapters.h"
#include "support/ScriptedDialogs.h"
#include "support/Stations.h"
#include "form6111/Form6111Fixture.h"

using namespace kem;
using namespace kem::test;

namespace {

const QString kSaveQuestion = QStringLiteral("בוצעו שינויים בדוח ההתאמה");

class MotamTest : public ::testing::Test, public Form6111Fixture {
protected:
    explicit MotamTest(int year = 2012) : Form6111Fixture(year) {
        gRecHgdrWin.flags2.clear();
        gRecHagdarotKll.flags.clear();
        for (auto& t : gRecHgdrWin.motamTexts) t.clear();
        for (auto& t : gRecHgdrWin.docTexts) t.clear();
        gShekelSign = QStringLiteral("ש\"ח");
    }
    ~MotamTest() override {
        gMotamCfgFile.close();
        gMtnFile.close();
    }

    // A reconciliation file of 128 blank records, each changed by `edit`.
    void writeMtn(const std::function<void(int, RecMtn&)>& edit, const QString& path = {}) {
        gMtnFile.close();
        std::vector<RecMtn> recs(kMtnRecords, BlankMtnRecord());
        for (int n = 1; n <= kMtnRecords; ++n) edit(n, recs[std::size_t(n - 1)]);
        book.drive().writeFile(path.isEmpty() ? MtnPath() : path,
                               QByteArray(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * 512)));
    }
    RecMtn record(int n) {
        RecordFile f;
        f.open(MtnPath(), 512);
        RecMtn r;
        f.read(n, r);
        return r;
    }
    frmKlitaMotam* open() {
        frmKlitaMotam* w = frmKlitaMotam::Open();
        return w;
    }
    // Types `text` into a cell of the window's grid as the user does.
    static void type(frmKlitaMotam* w, int row, int col, const QString& text) {
        w->vsMT->Select(row, col);
        w->vsMT->EditCell();
        w->vsMT->setEditText(text);
        w->vsMT->FinishEditing();
    }
    // Closes the window answering the save question with `answer`.
    void close(frmKlitaMotam* w, int answer) {
        ui.answer(answer);
        w->close();
    }
    QStringList print() {
        OpenPrintPreview();
        PrintMotamReport(0);
        return printed();
    }
};

class Motam2007 : public MotamTest {
protected:
    Motam2007() : MotamTest(2007) {}
};

} // namespace

// ---- File and template ------------------------------------------------------------

TEST_F(MotamTest, ANewYearIsSeededFromTheTemplateWithEveryAmountZeroAndClosingAsksToSave) {
    // A template with amounts and notes' short texts.
    std::vector<RecMtn> cfg = BuildMotamTemplate(ReadMotamTemplateText(ShippedForm6111File("motam.txt")));
    ASSERT_EQ(cfg.size(), 128u);
    EXPECT_EQ(cfg[122].Details.trimmed(), QStringLiteral("הפסד/רווח לפי דוח רווח והפסד"));
    for (RecMtn& r : cfg) {
        r.Amount = 500;
        r.SecondAmount[0] = -20;
        r.SecondAmount[3] = 7;
        r.SecondText[2].set(QStringLiteral("טקסט"));
    }
    cfg[9].Details.set(QStringLiteral("הוצאות כיבוד"));
    cfg[9].Code6111 = 110;
    book.drive().writeFile(gRoot + QStringLiteral("motam.cfg"),
                           QByteArray(reinterpret_cast<const char*>(cfg.data()), qsizetype(cfg.size() * 512)));
    gRecHgdrWin.motamSettings[4] = 9000;

    ui.answer(kMsgNo);  // copy from elsewhere? no: the template
    frmKlitaMotam* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(ui.shown.size(), 1);  // no previous year: only the second question
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("אם לא תאשר אזי התוכנה תעתיק מתוך ברירת המחדל")));
    EXPECT_EQ(FileSize(MtnPath()), 65536);
    for (int n = 1; n <= 128; ++n) {
        const RecMtn r = record(n);
        EXPECT_EQ(r.Amount, 0) << n;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.SecondAmount[i], 0) << n;
        EXPECT_EQ(r.SecondText[2].isBlank(), n >= 13 && n <= 63) << n;
    }
    EXPECT_EQ(w->vsMT->TextMatrix(10, 0), QStringLiteral("הוצאות כיבוד"));
    EXPECT_EQ(w->vsMT->TextMatrix(10, 5), QStringLiteral("110"));
    EXPECT_EQ(w->vsMT->TextMatrix(140, 0), QStringLiteral("הפסד/רווח מותאם לצרכי מס הכנסה"));
    EXPECT_EQ(w->txtKoteretHefsedim->text(), QStringLiteral("הפסד מועבר משנה קודמת"));
    EXPECT_EQ(w->txtSchoomHefsedim->text(), QStringLiteral("0"));
    EXPECT_EQ(gRecHgdrWin.motamSettings[4], 0);
    EXPECT_TRUE(gDirty);

    close(w, kMsgNo);
    EXPECT_TRUE(ui.lastText().startsWith(kSaveQuestion));
}

TEST(MotamTemplate, TheShippedTemplateHoldsTheAdjustmentCodesOnTheirSides) {
    const std::vector<RecMtn> cfg = BuildMotamTemplate(ReadMotamTemplateText(ShippedForm6111File("motam.txt")));
    ASSERT_EQ(cfg.size(), 128u);
    std::map<int, std::vector<int>> blocks;   // code -> the first records of its lines
    int additions = 0, deductions = 0, items = 0;
    for (int n = 1; n <= 128; ++n) {
        const RecMtn& r = cfg[std::size_t(n - 1)];
        if (r.Code6111 <= 0) continue;
        blocks[r.Code6111].push_back(n);
        if (n >= 3 && n <= 40) {
            ++additions;
            EXPECT_EQ(r.AmountSide, 1) << n;
        } else if (n >= 43 && n <= 80) {
            ++deductions;
            EXPECT_EQ(r.AmountSide, 2) << n;
        } else {
            ASSERT_TRUE(n >= 113 && n <= 121) << n;
            ++items;
            EXPECT_EQ(r.AmountSide, 0) << n;
        }
        EXPECT_FALSE(r.Details.isBlank()) << n;
    }
    EXPECT_EQ(additions, 16);
    EXPECT_EQ(deductions, 16);
    EXPECT_EQ(items, 6);
    EXPECT_EQ(blocks[110], std::vector<int>{4});          // an excess expense is only added
    EXPECT_EQ(blocks[130], std::vector<int>{44});         // depreciation for tax is only deducted
    EXPECT_EQ(blocks[140], (std::vector<int>{6, 45}));    // an increase or a decrease: both
    EXPECT_EQ(blocks.count(480), 0u);                     // the carried losses have boxes of their own
    EXPECT_EQ(cfg[3].Details.trimmed(), QStringLiteral("הוצאות עודפות"));
    // A title longer than the line goes on in the continuation, on the same line.
    const RecMtn& r320 = cfg[std::size_t(blocks[320].front() - 1)];
    EXPECT_TRUE(r320.Details.trimmed().endsWith(QChar('#')));
    EXPECT_EQ(r320.DetailsMore.trimmed(), QStringLiteral("רווח/הפסד לרווח לפי סעיף 18 (ד') לפקודה"));
    // Every code of the template is a line of the shipped code table.
    std::set<int> table;
    for (const Tofes6111Line& l : ReadTofes6111Text(ShippedForm6111File("tofes6111.txt")))
        if (l.kind == 0) table.insert(l.code);
    for (const auto& [code, records] : blocks) EXPECT_EQ(table.count(code), 1u) << code;
}

TEST_F(MotamTest, AUsersTemplateTextIsBuiltIntoTheTemplate) {
    book.drive().writeFile(gRoot + QStringLiteral("motam.txt"),
                           QStringLiteral("# mine\n10 | Details | כיבודים\n10 | Code6111 | 110\n10 | AmountSide | 1\n"
                                          "200 | Details | out of range\n")
                               .toUtf8());
    CreateMtnFromCfg();
    EXPECT_EQ(FileSize(gRoot + QStringLiteral("motam.cfg")), 65536);
    EXPECT_EQ(FileSize(MtnPath()), 65536);
    const RecMtn r = record(10);
    EXPECT_EQ(r.Details.trimmed(), QStringLiteral("כיבודים"));
    EXPECT_EQ(r.Code6111, 110);
    EXPECT_EQ(r.AmountSide, 1);
    EXPECT_TRUE(record(123).Details.isBlank());
}

TEST_F(MotamTest, LastYearsFileIsCopiedWithoutAmountsAndClosingAsksNothing) {
    const QString prev = PrevYearMtnPath();
    EXPECT_TRUE(prev.endsWith(QStringLiteral("000111.mtn")));
    writeMtn(
        [](int n, RecMtn& r) {
            r.Details.set(QStringLiteral("שורה %1").arg(n));
            r.Amount = n * 10;
            r.Code6111 = 300;
            r.AmountSide = 2;
            r.SecondAmount[0] = 5;
            r.SecondText[0].set(QStringLiteral("סיכום"));
            r.SecondText[2].set(QStringLiteral("קצר"));
        },
        prev);
    ui.answer(kMsgYes);
    frmKlitaMotam* w = open();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("האם ברצונך להעתיק תנועות ללא סכומים משנה קודמת")));
    const RecMtn r = record(20);
    EXPECT_EQ(r.Details.trimmed(), QStringLiteral("שורה 20"));
    EXPECT_EQ(r.Amount, 0);
    EXPECT_EQ(r.SecondAmount[0], 0);
    EXPECT_EQ(r.Code6111, 300);
    EXPECT_EQ(r.AmountSide, 2);
    EXPECT_EQ(r.SecondText[2].trimmed(), QStringLiteral("קצר"));
    EXPECT_FALSE(gDirty);
    const int before = ui.shown.size();
    w->close();
    EXPECT_EQ(ui.shown.size(), before);
}

TEST_F(MotamTest, AChosenFileMustBeAnotherReconciliationFile) {
    struct Case {
        QString path;
        MtnChoice expected;
    };
    const QString own = MtnPath();
    for (const Case& c : {Case{own, MtnChoice::SameFile}, Case{own.toUpper().left(own.size() - 3) + "mtn", MtnChoice::SameFile},
                          Case{gRoot + "0002\\000212.MTN", MtnChoice::NotMtn},
                          Case{gRoot + "0002\\000212.mtn", MtnChoice::Accepted}})
        EXPECT_EQ(CheckChosenMtn(c.path), c.expected) << c.path.toStdString();

    // Choosing the current file is refused and the questions come again;
    // then a cancelled dialog seeds from the template.
    ScriptedDialogs dialogs;
    dialogs.answerOpen(own);
    dialogs.answerOpen(std::nullopt);
    ui.answer(kMsgYes);  // copy from elsewhere
    ui.answer(kMsgOk);   // the refusal
    ui.answer(kMsgYes);  // again: copy
    frmKlitaMotam* w = open();
    QStringList texts;
    for (const MsgBoxRequest& r : ui.shown) texts << r.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("הקובץ זהה למאזן נוכחי, נא בחר קובץ אחר")));
    ASSERT_EQ(dialogs.openRequests.size(), 2);
    EXPECT_EQ(dialogs.openRequests[0].filter, QStringLiteral("??????.mtn|??????.mtn"));
    EXPECT_EQ(FileSize(MtnPath()), 65536);
    EXPECT_TRUE(gDirty);
    close(w, kMsgNo);
}

// Alone, every road seeds the empty file with what it always held: the
// template, last year's file or a chosen one, amounts zeroed (the template's
// notes' short texts too), the rest byte for byte.
TEST_F(MotamTest, AloneEachRoadSeedsTheEmptyFileAsItAlwaysDid) {
    std::vector<RecMtn> cfg = BuildMotamTemplate(ReadMotamTemplateText(ShippedForm6111File("motam.txt")));
    for (RecMtn& r : cfg) {
        r.Amount = 500;
        r.SecondAmount[1] = 3;
        r.SecondText[2].set(QStringLiteral("טקסט"));
    }
    book.drive().writeFile(gRoot + QStringLiteral("motam.cfg"),
                           QByteArray(reinterpret_cast<const char*>(cfg.data()), qsizetype(cfg.size() * 512)));
    std::vector<RecMtn> fromCfg = cfg;
    for (int n = 1; n <= 128; ++n) {
        RecMtn& r = fromCfg[std::size_t(n - 1)];
        r.Amount = 0;
        r.SecondAmount[1] = 0;
        if (n >= 13 && n <= 63) r.SecondText[2].clear();
    }
    const auto other = [](int n, RecMtn& r) {
        r.Details.set(QStringLiteral("שורה %1").arg(n));
        r.Amount = n * 10;
        r.Code6111 = 300;
        r.AmountSide = 2;
        r.SecondAmount[3] = 5;
        r.SecondText[0].set(QStringLiteral("סיכום"));
        r.SecondText[2].set(QStringLiteral("קצר"));
    };
    std::vector<RecMtn> fromOther(kMtnRecords, BlankMtnRecord());
    for (int n = 1; n <= kMtnRecords; ++n) {
        RecMtn& r = fromOther[std::size_t(n - 1)];
        other(n, r);
        r.Amount = 0;
        r.SecondAmount[3] = 0;
    }
    const QString chosen = gRoot + QStringLiteral("0002\\000212.mtn");
    writeMtn(other, chosen);

    struct Case {
        const char* road;
        bool lastYear;
        std::vector<int> answers;  // the questions, then the save question
        const std::vector<RecMtn>& expected;
        bool dirty;
    };
    for (const Case& c : {Case{"template", false, {kMsgNo, kMsgNo}, fromCfg, true},
                          Case{"last year", true, {kMsgYes}, fromOther, false},
                          Case{"chosen file", false, {kMsgYes}, fromOther, false}}) {
        SCOPED_TRACE(c.road);
        gMtnFile.close();
        book.drive().writeFile(MtnPath(), {});
        if (c.lastYear) writeMtn(other, PrevYearMtnPath());
        else QFile::remove(book.drive().host(PrevYearMtnPath()));
        ScriptedDialogs dialogs;
        dialogs.answerOpen(chosen);
        ui.shown.clear();
        for (int a : c.answers) ui.answer(a);
        frmKlitaMotam* w = open();
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_EQ(book.drive().readFile(MtnPath()),
                  QByteArray(reinterpret_cast<const char*>(c.expected.data()), qsizetype(c.expected.size() * 512)));
        EXPECT_EQ(gDirty, c.dirty);
        EXPECT_EQ(w->vsMT->TextMatrix(10, 2), QString());
        w->close();
        EXPECT_EQ(ui.shown.size(), c.dirty ? 2 : 1);
        delete w;
    }
}

// ---- Two stations ---------------------------------------------------------------------

namespace {

const QString kSeededElsewhere = QStringLiteral("קובץ התנועות של דוח ההתאמה נוצר בינתיים בתחנה אחרת");

// Another station on the parent's drive: its user opens the window on the
// empty file, takes the template, types 750 in line 10 and saves.
class MotamOtherStation : public MotamTest {};

} // namespace

TEST_F(MotamOtherStation, SeedsFromTheTemplateTypesAnAmountAndSaves) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    QDir().mkpath(book.drive().host(QStringLiteral("C:\\kem_win\\tt03\\")));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt03\\"));
    ui.answering = [](const MsgBoxRequest& r) {
        if (r.text.startsWith(QStringLiteral("תנועות להתאמת רווח והפסד לא קיימות"))) return int(kMsgNo);
        if (r.text.startsWith(kSaveQuestion)) return int(kMsgYes);
        return -1;
    };
    frmKlitaMotam* w = open();
    ASSERT_EQ(FileSize(MtnPath()), 65536);
    type(w, 10, 2, QStringLiteral("750"));
    w->close();
    EXPECT_EQ(record(10).Amount, 750);
    EXPECT_TRUE(ui.lastText().startsWith(kSaveQuestion));
    delete w;
}

// Station A opens the window on the empty file; while its question is up
// another station seeds the file and saves an amount typed in it. A's answer
// then writes nothing: the amount stays, A's window shows it, and A is told.
TEST_F(MotamTest, AFileAnotherStationSeededWhileTheQuestionWasUpIsTakenAsItStands) {
    struct Case {
        const char* road;
        bool lastYear;
        int answer;  // to the first question
    };
    for (const Case& c : {Case{"template", false, kMsgNo}, Case{"last year", true, kMsgYes}}) {
        SCOPED_TRACE(c.road);
        gMtnFile.close();
        book.drive().writeFile(MtnPath(), {});
        if (c.lastYear) writeMtn([](int n, RecMtn& r) { r.Details.set(QStringLiteral("שנה קודמת %1").arg(n)); },
                                 PrevYearMtnPath());
        bool seeded = false;
        ui.shown.clear();
        ui.whileShown = [&](const MsgBoxRequest&) {
            if (seeded) return;
            seeded = true;
            RunStation(book.drive().root(), QStringLiteral("B"),
                       "MotamOtherStation.SeedsFromTheTemplateTypesAnAmountAndSaves");
        };
        ui.answer(c.answer);
        frmKlitaMotam* w = open();
        ui.whileShown = {};
        ASSERT_TRUE(seeded);
        EXPECT_EQ(record(10).Amount, 750);
        EXPECT_TRUE(record(10).Details.trimmed().startsWith(QStringLiteral("רווחים/הפסדים")));
        EXPECT_EQ(w->vsMT->TextMatrix(10, 2), QStringLiteral("750"));
        EXPECT_EQ(ui.shown.size(), 2);
        EXPECT_TRUE(ui.lastText().startsWith(kSeededElsewhere)) << ui.lastText().toStdString();
        EXPECT_FALSE(gDirty);
        w->close();
        EXPECT_EQ(ui.shown.size(), 2);  // nothing to save
        EXPECT_EQ(record(10).Amount, 750);
        delete w;
    }
}

TEST_F(MotamTest, ADamagedFileIsReportedAndItsFirstLinesAreUsed) {
    writeMtn([](int n, RecMtn& r) { r.Details.set(QStringLiteral("שורה %1").arg(n)); });
    QByteArray bytes = book.drive().readFile(MtnPath());
    bytes.append(QByteArray(512, '\0'));
    book.drive().writeFile(MtnPath(), bytes);
    frmKlitaMotam* w = open();
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown[0].text, MtnDamagedText());
    EXPECT_EQ(w->vsMT->TextMatrix(128, 0), QStringLiteral("שורה 128"));
    close(w, kMsgNo);
}

// ---- Entry grid ------------------------------------------------------------------------

TEST_F(MotamTest, TypedAmountsAndTextsAreStoredAsTheFileKeepsThem) {
    writeMtn([](int, RecMtn&) {});
    frmKlitaMotam* w = open();
    type(w, 50, 3, QStringLiteral("750"));
    type(w, 51, 2, QStringLiteral("750"));
    type(w, 10, 2, QStringLiteral("500"));
    type(w, 10, 3, QStringLiteral("300"));  // a line keeps one amount
    EXPECT_EQ(w->vsMT->TextMatrix(10, 2), QString());
    type(w, 41, 2, QStringLiteral("900"));  // an anchor takes no amount
    EXPECT_EQ(w->vsMT->TextMatrix(41, 2), QString());
    EXPECT_EQ(w->vsMT->Row(), 42);
    const QString longText = QString(70, QChar(0x05D0)) + QString(30, QChar(0x05D1));
    w->vsMT->setTextMatrix(135, 0, longText);
    w->vsMT->setTextMatrix(150, 2, QStringLiteral("ראה נספח"));
    type(w, 151, 3, QStringLiteral("90"));
    close(w, kMsgYes);

    EXPECT_EQ(record(50).Amount, -750);
    EXPECT_EQ(record(51).Amount, 750);
    EXPECT_EQ(record(10).Amount, -300);
    EXPECT_EQ(record(41).Amount, 0);
    EXPECT_EQ(record(52).Amount, 0);
    EXPECT_EQ(record(7).SecondText[0].str(), QString(70, QChar(0x05D0)));
    EXPECT_EQ(record(7).SecondText[1].trimmed(), QString(30, QChar(0x05D1)));
    EXPECT_EQ(record(22).SecondText[2].trimmed(), QStringLiteral("ראה נספח"));
    EXPECT_EQ(record(22).SecondAmount[0], 0);
    EXPECT_EQ(record(23).SecondAmount[0], -90);
    EXPECT_TRUE(record(23).SecondText[2].isBlank());
    EXPECT_EQ(record(12).SecondText[0].trimmed(), QStringLiteral("הפסד/רווח מותאם לצרכי מס הכנסה"));
}

TEST_F(MotamTest, AContinuationWithoutItsMarkKeepsTheCursorInTheRow) {
    writeMtn([](int, RecMtn&) {});
    frmKlitaMotam* w = open();
    w->vsMT->setTextMatrix(20, 0, QStringLiteral("הוצאות רכב"));
    w->vsMT->setTextMatrix(20, 1, QStringLiteral("בניכוי שווי"));
    w->vsMT->Select(20, 0);
    w->vsMT->Select(20, 2);  // within the row
    EXPECT_EQ(w->vsMT->Row(), 20);
    const int before = ui.shown.size();
    w->vsMT->Select(21, 0);
    ASSERT_EQ(ui.shown.size(), before + 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("חייב להיות בסוף המלל של טור 1 הסימן # או")));
    EXPECT_EQ(w->vsMT->Row(), 20);
    EXPECT_EQ(w->vsMT->Col(), 0);
    w->vsMT->setTextMatrix(20, 0, QStringLiteral("הוצאות רכב#"));
    w->vsMT->Select(21, 0);
    EXPECT_EQ(w->vsMT->Row(), 21);
    EXPECT_EQ(ui.shown.size(), before + 1);
    close(w, kMsgNo);
}

TEST_F(MotamTest, AmountCellsRefuseEveryCharacterButDigits) {
    writeMtn([](int, RecMtn&) {});
    frmKlitaMotam* w = open();
    for (int key : {int('-'), int('.'), int('a')}) {
        int k = key;
        emit w->vsMT->KeyPressEdit(10, 2, k);
        EXPECT_EQ(k, 0) << key;
    }
    for (int key : {int('7'), 8, int('=')}) {
        int k = key;
        emit w->vsMT->KeyPressEdit(10, 3, k);
        EXPECT_EQ(k, key);
    }
    close(w, kMsgNo);
}

TEST_F(MotamTest, TotalsFollowTheReportsRuleInBlueAndRed) {
    const auto colour = [](QLabel* l) { return l->styleSheet(); };
    const QString blue = QStringLiteral("color: #0000ff;"), red = QStringLiteral("color: #ff0000;");
    gRecHgdrWin.netProfit = 12345;
    writeMtn([](int n, RecMtn& r) {
        if (n == 10) r.Amount = 1000;
        if (n == 50) r.Amount = -3000;
        if (n == 11) r.Amount = -400;           // a deduction among the additions: refused
        if (n == 115) r.Amount = 777;           // an information item
        if (n == 20) r.SecondAmount[0] = 60;    // a note
    });
    frmKlitaMotam* w = open();
    EXPECT_EQ(w->Label8->text(), QStringLiteral("1,000"));
    EXPECT_EQ(colour(w->Label8), blue);
    EXPECT_EQ(w->Label7->text(), QStringLiteral("3,000"));
    EXPECT_EQ(colour(w->Label7), red);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("2,000"));
    EXPECT_EQ(colour(w->Label1), red);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("12,345"));
    EXPECT_EQ(colour(w->Label2), blue);
    EXPECT_EQ(w->Label3->text(), QStringLiteral("10,345"));
    EXPECT_EQ(colour(w->Label3), blue);
    EXPECT_FALSE(w->lblRevachHaara->isVisibleTo(w));
    EXPECT_NE(w->vsMT->Cell(CellProp::BackColor, 11, 3).value<QColor>(), w->vsMT->BackColor());
    EXPECT_EQ(w->vsMT->Cell(CellProp::BackColor, 10, 2).value<QColor>(), w->vsMT->BackColor());

    // Carried losses of earlier years count among the deductions from 2008.
    w->txtSchoomHefsedim->setText(QStringLiteral("11000"));
    emit w->txtSchoomHefsedim->textEdited(w->txtSchoomHefsedim->text());
    EXPECT_EQ(w->Label3->text(), QStringLiteral("655"));
    EXPECT_EQ(colour(w->Label3), red);
    close(w, kMsgNo);

    // A loss of 5,000 with a net addition of 2,000.
    MotamRow add;
    add.text[2] = QStringLiteral("2000");
    std::vector<MotamRow> rows(191);
    rows[4] = add;
    const MotamTotals t = ComputeMotamTotals(rows, -5000, 0, 2012);
    EXPECT_EQ(t.adjusted, -3000);
    // Inflation-law amounts are taken up to 2007 only.
    rows[89].text[3] = QStringLiteral("100");
    EXPECT_EQ(ComputeMotamTotals(rows, 0, 0, 2007).less, 100);
    const MotamTotals late = ComputeMotamTotals(rows, 0, 0, 2012);
    EXPECT_EQ(late.less, 0);
    ASSERT_EQ(late.refused.size(), 1u);
    EXPECT_EQ(late.refused[0], std::make_pair(90, 3));
}

TEST_F(MotamTest, ABookProfitOfZeroSaysWhereItComesFrom) {
    // No profit and loss report over the whole year has stored its result.
    gRecHgdrWin.netProfit = 0;
    writeMtn([](int n, RecMtn& r) {
        if (n == 10) r.Amount = 1000;
    });
    frmKlitaMotam* w = open();
    EXPECT_EQ(w->Label2->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Label3->text(), QStringLiteral("1,000"));
    ASSERT_TRUE(w->lblRevachHaara->isVisibleTo(w));
    EXPECT_TRUE(w->lblRevachHaara->text().contains(QStringLiteral("דוח רווח והפסד לכל חודשי השנה")));
    close(w, kMsgNo);
}

TEST_F(MotamTest, RestoringTheCodesWritesTheTemplatesCodesAtOnce) {
    std::vector<RecMtn> cfg(128, BlankMtnRecord());
    cfg[9].Code6111 = 130;
    cfg[4].Code6111Second = 480;
    book.drive().writeFile(gRoot + QStringLiteral("motam.cfg"),
                           QByteArray(reinterpret_cast<const char*>(cfg.data()), qsizetype(cfg.size() * 512)));
    writeMtn([](int n, RecMtn& r) { r.Code6111 = n == 10 ? 999 : 0; });
    frmKlitaMotam* w = open();
    w->vsMT->setTextMatrix(10, 5, QStringLiteral("555"));
    ui.answer(kMsgYes);
    w->cmdShihzur6111_Click();
    EXPECT_EQ(record(10).Code6111, 130);
    EXPECT_EQ(record(5).Code6111Second, 480);
    EXPECT_EQ(w->vsMT->TextMatrix(10, 5), QStringLiteral("130"));
    close(w, kMsgNo);
}

// ---- Printed report -------------------------------------------------------------------

TEST(MotamWording, ProfitAndLossWordsFollowTheSign) {
    struct Case {
        double value;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {-10, "הפסד/רווח מותאם לצרכי מס הכנסה", "רווח מותאם לצרכי מס הכנסה"},
        {10, "הפסד/רווח מותאם לצרכי מס הכנסה", "הפסד מותאם לצרכי מס הכנסה"},
        {0, "סה\"כ הפסד/רווח", "סה\"כ רווח"},
        {5, "הפסד לשנה & רווח לשנה", "הפסד לשנה"},
        {0, "הפסד לשנה & רווח לשנה", "רווח לשנה"},
        {5, "ללא שינוי", "ללא שינוי"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseProfitLossWording(c.value, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(MotamTest, NothingAdjustedPrintsTheShortForm) {
    gRecHgdrWin.netProfit = 12345;
    writeMtn([](int n, RecMtn& r) {
        if (n == 123) r.Details.set(QStringLiteral("הפסד/רווח לפי דוח רווח והפסד"));
    });
    const QStringList texts = print();
    EXPECT_TRUE(texts.contains(QStringLiteral("רווח מותאם לצרכי מס הכנסה לשנת המס 2012")));
    EXPECT_TRUE(texts.contains(QStringLiteral("רווח לפי דוח רווח והפסד")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12,345")));
    EXPECT_FALSE(texts.contains(QStringLiteral("נוסף:")));
    EXPECT_FALSE(texts.contains(QStringLiteral("פחות:")));
    EXPECT_EQ(gMotamAdjusted, 12345);
}

// The header's file number is the business's, printed before form 6111's
// general details are kept as after; the print leaves the number the other
// prints read as the business details set it.
TEST_F(MotamTest, TheHeaderNamesTheBusinessFileNumberWhateverWasPrintedBefore) {
    gRecHgdrWin.netProfit = 12345;
    writeMtn([](int n, RecMtn& r) {
        if (n == 123) r.Details.set(QStringLiteral("הפסד/רווח לפי דוח רווח והפסד"));
    });
    const struct {
        const char *business, *general, *printed;
    } cases[] = {
        {"123456782", "         ", "123456782"},  // before the general details of form 6111
        {"123456782", "123456782", "123456782"},
        {"000000000", "058123456", "058123456"},  // the business details hold none
        {"         ", "         ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.business);
        gRecHkm.TikMasHachnasa.set(QString::fromLatin1(c.business));
        gRecHgdrWin.f6111Num[1].set(QString::fromLatin1(c.general));
        gMisparTikMas = QStringLiteral("123456782");
        const QStringList texts = print();
        EXPECT_TRUE(texts.contains((QStringLiteral("תיק מספר ") + QString::fromLatin1(c.printed)).trimmed()))
            << texts.join(u'|').toStdString();
        EXPECT_EQ(gMisparTikMas, QStringLiteral("123456782"));
    }
}

TEST_F(MotamTest, ALossSwapsTheBlockLabelsAndWrongSidedAmountsAreLeftOut) {
    gRecHgdrWin.netProfit = -5000;
    writeMtn([](int n, RecMtn& r) {
        if (n == 10) { r.Details.set(QStringLiteral("כיבודים")); r.Amount = 1000; }
        if (n == 11) { r.Details.set(QStringLiteral("קנסות")); r.Amount = 600; }
        if (n == 12) { r.Details.set(QStringLiteral("שגוי")); r.Amount = -250; r.PrintAlways[0].set(QStringLiteral("1")); }
        if (n == 50) { r.Details.set(QStringLiteral("הכנסות פטורות")); r.Amount = -3000; }
        if (n == 124 || n == 125) r.Details.set(QStringLiteral("סה\"כ"));
    });
    const QStringList texts = print();
    const int less = texts.indexOf(QStringLiteral("פחות:"));
    const int more = texts.indexOf(QStringLiteral("נוסף:"));
    ASSERT_GE(less, 0);
    ASSERT_GE(more, 0);
    EXPECT_LT(less, texts.indexOf(QStringLiteral("כיבודים")));
    EXPECT_LT(texts.indexOf(QStringLiteral("כיבודים")), more);
    EXPECT_LT(more, texts.indexOf(QStringLiteral("הכנסות פטורות")));
    EXPECT_TRUE(texts.contains(QStringLiteral("שגוי")));
    EXPECT_FALSE(texts.contains(QStringLiteral("250")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1,600")));  // block total without the refused 250
    EXPECT_EQ(gMotamAdjusted, -5000 + 1600 - 3000);
    // The screen's rule gives the same result.
    std::vector<MotamRow> rows(191);
    rows[9].text[2] = QStringLiteral("1000");
    rows[10].text[2] = QStringLiteral("600");
    rows[11].text[3] = QStringLiteral("250");
    rows[49].text[3] = QStringLiteral("3000");
    EXPECT_EQ(ComputeMotamTotals(rows, -5000, 0, 2012).adjusted, gMotamAdjusted);
}

TEST_F(MotamTest, InflationLawLinesFrom2008StopThePrint) {
    writeMtn([](int n, RecMtn& r) {
        if (n == 90) r.Amount = 100;
    });
    const QStringList texts = print();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("התוכנה מזהה נתונים בקבוצת השפעות חוק התיאומים")));
    EXPECT_FALSE(texts.contains(QStringLiteral("דוח התאמה לצרכי מס הכנסה")));
}

TEST_F(Motam2007, InflationLawLinesPrintUpTo2007WithTheirResult) {
    gRecHgdrWin.netProfit = 1000;
    writeMtn([](int n, RecMtn& r) {
        if (n == 81) r.Details.set(QStringLiteral("השפעות חוק התיאומים"));
        if (n == 90) { r.Details.set(QStringLiteral("ניכוי בשל פחת")); r.Amount = -300; }
        if (n == 128) r.Details.set(QStringLiteral("הפסד/רווח מותאם לצרכי מס הכנסה"));
    });
    const QStringList texts = print();
    EXPECT_TRUE(texts.contains(QStringLiteral("ניכוי בשל פחת")));
    EXPECT_TRUE(texts.contains(QStringLiteral("(300)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("רווח מותאם לצרכי מס הכנסה")));
    EXPECT_TRUE(texts.contains(QStringLiteral("700")));
}

TEST_F(MotamTest, CarriedLossesWithoutLinesAreTakenFromTheResult) {
    gRecHgdrWin.netProfit = 10000;
    gRecHgdrWin.motamSettings[4] = 4000;
    gRecHgdrWin.motamTexts[5].set(QStringLiteral("הפסד מועבר משנה קודמת"));
    writeMtn([](int, RecMtn&) {});
    const QStringList texts = print();
    EXPECT_TRUE(texts.contains(QStringLiteral("רווח שנוצר השנה")));
    EXPECT_TRUE(texts.contains(QStringLiteral("הפסד מועבר משנה קודמת")));
    EXPECT_TRUE(texts.contains(QStringLiteral("(4,000)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("6,000")));
    EXPECT_EQ(gMotamAdjusted, 6000);
}

TEST_F(MotamTest, ACarriedAmountWithoutItsHeadingBlocksPrinting) {
    writeMtn([](int, RecMtn&) {});
    frmKlitaMotam* w = open();
    w->txtSchoomHefsedim->setText(QStringLiteral("10000"));
    w->txtKoteretHefsedim->clear();
    gDirty = true;
    w->cmdHadpasa_Click();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("רשמת סכום הפסדים מועברים משנים קודמת")));
    close(w, kMsgNo);
}

// ---- Annual settings ------------------------------------------------------------------

TEST_F(MotamTest, TheSettingsDialogStoresEveryWayItCloses) {
    gRecHgdrWin.motamAmounts[10] = 2.37;
    gRecHgdrWin.motamAmounts[11] = 4.2;
    {
        frmHagdarotShnatiMotam d;
        EXPECT_EQ(d.cboRevahim1->currentText(), QStringLiteral("1"));
        EXPECT_EQ(d.cboVmenahel->count(), 551);
        EXPECT_EQ(d.cboVmenahel->itemText(550), QStringLiteral("6.00"));
        EXPECT_EQ(d.cboVmenahel->currentText(), QStringLiteral("2.37"));
        EXPECT_EQ(d.cboHmenahel->currentText(), QStringLiteral("4.20"));
        EXPECT_EQ(d.txtMenahel->maxLength(), 20);
        d.cboRevahim7->setCurrentText(QStringLiteral("5"));
        d.cboRevahim1->setCurrentText(QStringLiteral("5"));
        d.txtMenahel->setText(QStringLiteral("ישראל ישראלי, מנהל"));
        d.chkHatimatMenahel->setChecked(true);
        d.reject();  // Esc
    }
    EXPECT_EQ(MotamFlag(gRecHgdrWin, 42), QChar('4'));
    EXPECT_EQ(MotamFlag(gRecHgdrWin, 37), QChar('5'));
    for (int f : {38, 40, 41}) EXPECT_EQ(MotamFlag(gRecHgdrWin, f), QChar('1')) << f;
    EXPECT_EQ(MotamFlag(gRecHgdrWin, 34), QChar('1'));
    EXPECT_EQ(gRecHgdrWin.docTexts[2].trimmed(), QStringLiteral("ישראל ישראלי, מנהל"));
    EXPECT_DOUBLE_EQ(gRecHgdrWin.motamAmounts[10], 0.5 + 0.01 * 187);

    gRecHgdrWin.motamAmounts[10] = 0;
    MotamSettingsBoxes b = MotamSettingsFromRecord(gRecHgdrWin);
    EXPECT_EQ(b.cboVmenahel, 0);
    EXPECT_DOUBLE_EQ(gRecHgdrWin.motamAmounts[10], 0.5);
}
