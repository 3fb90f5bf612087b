// Boxes, lines, circles, character rules and pictures.
#include <cmath>

#include <QImage>

#include "EngineFixture.h"
#include "printengine/PrintGraphics.h"
#include "printengine/PrintText.h"

using namespace kem;
using kem::test::EngineTest;
using kem::test::Kinds;

namespace {

// Builds the text of a graphic item as the engine packs it: each value is brought to exactly its
// column width and the columns follow one another without separators, so a wrong width would shift
// everything after it.
QString Packed(std::initializer_list<std::pair<const char*, int>> fields) {
    QString s;
    for (const auto& [v, w] : fields) s += FitText(QString::fromUtf8(v), w);
    return s;
}

} // namespace

TEST_F(EngineTest, BoxLineAndCirclePackAndUnpack) {
    start();
    std::int16_t width = 0;
    // The width of 0 is raised to 1 and written back to the caller. The caption is 70 characters
    // long and is cut to 60, the size of its column.
    e->printBox(12345.5f, 2000, 3000, 0.5f, 255, 2, 13, width, 1, 1, QString(70, QChar('k')));
    EXPECT_EQ(width, 1);
    RecPrintItem box = items().back();
    EXPECT_EQ(box.Kind, KindBox);
    EXPECT_EQ(box.Align, 1);
    EXPECT_EQ(box.NoCenter, 1);
    // The columns up to the caption add up to 92, the caption takes 60 and 28 blanks fill the text
    // to 180. A number below one is written without its leading zero, so 0.5 becomes ".5".
    const QString expectBox = Packed({{"12345.5", 10}, {"2000", 10}, {"3000", 10}, {".5", 10}, {"1", 5}, {"255", 10},
                                      {"2", 2}, {"13", 2}, {"1", 2}, {"0", 5}, {"0", 5}, {"0", 5}, {"0", 5}, {"0", 10},
                                      {"1", 1}}) +
                              QString(60, QChar('k')) + QString(28, QChar(' '));
    ASSERT_EQ(expectBox.size(), 180);
    EXPECT_EQ(text(box), expectBox);
    // The flag is down again once the shape is recorded, so a later item can't pass as a shape on
    // the strength of this call.
    EXPECT_FALSE(e->GraphicReady);

    // A width that is already positive is kept: the line records 3.
    std::int16_t lw = 3;
    e->printLine(1000, 2000, 3000, 4000, 65280, 13, 0, lw, 0);
    const RecPrintItem line = items().back();
    EXPECT_EQ(line.Kind, KindLine);
    // The line leaves fill style, radius, angles, colour and caption as the box left them.
    EXPECT_EQ(text(line).mid(0, 61),
              Packed({{"1000", 10}, {"2000", 10}, {"3000", 10}, {"4000", 10}, {"3", 5}, {"65280", 10}, {"0", 2},
                      {"13", 2}, {"1", 2}}));
    // The caption starts at 92. printLine has none of its own, so the text still holds the one
    // from the box.
    EXPECT_EQ(text(line).mid(92, 60), QString(60, QChar('k')));

    // A negative width is treated like 0 and comes back as 1.
    std::int16_t cw = -3;
    e->printCircle(5000, 6000, 16711680, 0, 13, cw, 7, 12345.6f, 2, 255, 0.5f, 2, QStringLiteral("עיגול"), 1.23456f);
    EXPECT_EQ(cw, 1);
    const RecPrintItem circle = items().back();
    const QString t = text(circle);
    EXPECT_EQ(t.mid(0, 20), Packed({{"5000", 10}, {"6000", 10}}));
    EXPECT_EQ(t.mid(20, 20), Packed({{"3000", 10}, {"4000", 10}})); // the line's end point
    // Numbers too long for their column are cut, not rounded: the radius 12345.6 becomes "12345"
    // and the aspect ratio 1.23456 becomes "1.234".
    EXPECT_EQ(t.mid(61, 30), Packed({{"12345", 5}, {".5", 5}, {"2", 5}, {"1.234", 5}, {"255", 10}}));
    EXPECT_EQ(t.mid(91, 1), QStringLiteral("2"));
    EXPECT_EQ(TrimBlanks(t.mid(92, 60)), QStringLiteral("עיגול"));

    // Unpacking gives back what was recorded (the radius loses its last digit).
    ASSERT_TRUE(e->ReadItem(e->ItemCount));
    // Cleared first, so the values checked below can only come from the item. ReadItem has to load
    // it before ProcessGraphicItem takes it apart.
    e->GraphStartX = e->GraphRadius = 0;
    e->GraphText.clear();
    e->ProcessGraphicItem(1);
    EXPECT_EQ(e->GraphStartX, 5000.f);
    EXPECT_EQ(e->GraphStartY, 6000.f);
    EXPECT_EQ(e->GraphRadius, 12345.f);
    EXPECT_EQ(e->GraphFillColor, 16711680);
    EXPECT_EQ(e->GraphColor, 255);
    EXPECT_EQ(e->GraphFillStyle, 7);
    EXPECT_FLOAT_EQ(e->GraphAspectRatio, 1.234f);
    EXPECT_EQ(e->GraphDrawWidth, 1);
    EXPECT_EQ(e->GraphText, QStringLiteral("עיגול"));

    // The box is two items before the circle. With a zoom of 1.5 its positions are scaled while
    // unpacking, 12345.5 to 18518.25 and 0.5 to 0.75; the draw mode is not a length and stays 13.
    ASSERT_TRUE(e->ReadItem(e->ItemCount - 2));
    e->PreviewZoom = 1.5f;
    e->ProcessGraphicItem(1);
    EXPECT_FLOAT_EQ(e->GraphStartX, 12345.5f * 1.5f);
    EXPECT_FLOAT_EQ(e->GraphEndY, 0.75f);
    EXPECT_EQ(e->GraphDrawMode, 13);
    EXPECT_EQ(e->GraphText, QString(60, QChar('k')));
}

TEST_F(EngineTest, ShapeWithoutItsMemberIsRefused) {
    start();
    // Asking printText for a box directly, without printBox having prepared one, records nothing:
    // the count stays at the single marker from the job start.
    e->NextKind = KindBox;
    e->printText(QString(), KindBox);
    EXPECT_EQ(e->ItemCount, 1);
}

TEST(ShapeDrawing, XFromTheRightEdgeToDrawingX) {
    struct Case { std::int16_t align; bool circle; float L, R, x1, x2, r, e1, e2; };
    // On a width of 11424, align 0 measures from the right edge: 1000 becomes 10424. Align 1 keeps
    // the size of 2000 and ends it at the right margin, 11424 - 850.5 = 10573.5. Align 2 centres
    // between the margins: from 500 to 9924 the middle is 5212, giving 4212 to 6212. Align 3
    // starts at the left margin of 500, and align 6 changes nothing.
    const Case cases[] = {
        {0, false, 500, 850.5f, 1000, 3000, 0, 10424, 8424},
        {1, false, 500, 850.5f, 1000, 3000, 0, 8573.5f, 10573.5f},
        {2, false, 500, 1500, 1000, 3000, 0, 4212, 6212},
        {3, false, 500, 1500, 1000, 3000, 0, 500, 2500},
        {0, true, 500, 1500, 3000, 77, 400, 8424, 77},
        {1, true, 500, 1500, 3000, 77, 400, 11424 - 1500 - 400, 77},
        {2, true, 500, 1500, 3000, 77, 400, 5212, 77}, // midway between the margins
        {3, true, 500, 1500, 3000, 77, 400, 900, 77},
        {6, false, 500, 1500, 1000, 3000, 0, 1000, 3000},
    };
    for (const Case& c : cases) {
        // Copies, because ShapeDrawingX rewrites both values in place. For a circle only the
        // first, its centre, is converted; the 77 in the second shows that it is left alone.
        // Against a margin the radius is added or taken off, as in 500 + 400 = 900.
        float x1 = c.x1, x2 = c.x2;
        ShapeDrawingX(c.align, c.circle, 11424, c.L, c.R, c.r, x1, x2);
        EXPECT_FLOAT_EQ(x1, c.e1) << c.align << c.circle;
        EXPECT_FLOAT_EQ(x2, c.e2) << c.align << c.circle;
    }
}

TEST_F(EngineTest, CharacterRules) {
    start();
    // Both are changed by the call: 5 comes back as 14, the kind of the recorded item, and the 3
    // comes back as 0.
    std::int32_t entr = 5, kind = 3;
    e->fxPrintingChars(850.5f, 10000, 150, 0, entr, kind);
    EXPECT_EQ(entr, 14);
    EXPECT_EQ(kind, 0);
    std::vector<RecPrintItem> v = items();
    ASSERT_EQ(kinds(), (Kinds{KindOrientation, KindCharRuleNewLine}));
    const QString t = text(v[1]);
    // Code 150 is an en dash in code page 1255, and the item holds the Unicode character. After it
    // come the vertical flag, eight blanks, the start and the end in five columns each, and 160
    // blanks, which makes 180.
    EXPECT_EQ(t.left(1), QString(QChar(0x2013)));
    EXPECT_EQ(t.mid(1, 1), QStringLiteral("0"));
    EXPECT_EQ(t.mid(2, 8), QString(8, QChar(' ')));
    EXPECT_EQ(t.mid(10, 5), QStringLiteral("850.5"));
    EXPECT_EQ(t.mid(15, 5), QStringLiteral("10000"));
    EXPECT_EQ(t.mid(20), QString(160, QChar(' ')));
    EXPECT_EQ(v[1].FontSize, 8.f);
    EXPECT_GT(e->gCurrentY(), v[1].Y); // kind 14 moves to a new line, with no row marker
    // Items are counted from 1, and the first is the orientation marker, so the rule is number 2.
    e->ReadItem(2);
    e->ProcessGraphicItem(4);
    EXPECT_FLOAT_EQ(e->RuleStartX, 850.5f);
    EXPECT_FLOAT_EQ(e->RuleEndX, 10000.f);
    EXPECT_EQ(e->RuleVertical, 0);

    struct Case { std::int32_t entr, kind; };
    // Both 1 and 13 give kind 13, and 2 and 14 give kind 14, the one that goes on to a new line.
    // Underline is set on every pass, so the check that it is off in the item tests the call
    // itself.
    for (const Case c : {Case{1, 13}, Case{13, 13}, Case{14, 14}, Case{2, 14}}) {
        std::int32_t en = c.entr, ck = -1;
        e->sFontunderline(true);
        e->fxPrintingChars(0, 0, 175, 1, en, ck);
        EXPECT_EQ(en, c.kind);
        EXPECT_EQ(ck, 0);
        const RecPrintItem r = items().back();
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.FontUnderline, kRecFalse); // the macron is never underlined
        EXPECT_EQ(r.Text.str().mid(1, 1), QStringLiteral("1"));
    }

    const std::int32_t n = e->ItemCount;
    // 255 is the last code accepted; 256 warns and records nothing. A last argument of 2 marks the
    // item as a rule under text.
    e->fxPrintingChars(0, 0, 255, 0, 1, 2);
    EXPECT_EQ(e->ItemCount, n + 1);
    EXPECT_EQ(items().back().Special, SpecialRuleUnderText);
    EXPECT_TRUE(ui.shown.isEmpty());
    e->fxPrintingChars(0, 0, 256, 0, 1, 0);
    EXPECT_EQ(e->ItemCount, n + 1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("ASCII Code should be little than 255\r\nYou defined ASCII = 256\r\n"
                                            "Please contact your software supplier to solve this"));
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(EngineTest, HeaderRuleDefinitions) {
    start();
    // Defining a header rule only fills its slot and records no item. The values are converted on
    // the way in: 13 with 5 is stored as 14 with 0, and below 1 with 1 is stored as 13.
    e->fxPrintingCharsHeader(100, 200, 45, 0, 13, 5, 3);
    EXPECT_EQ(e->HeaderRules[3].code, 45);
    EXPECT_EQ(e->HeaderRules[3].entr, 14);
    EXPECT_EQ(e->HeaderRules[3].kind, 0);
    e->fxPrintingCharsHeader(100, 200, 45, 0, 1, 1, 4);
    EXPECT_EQ(e->HeaderRules[4].entr, 13);
    // 31 and 0 lie just outside the slots 1 to 30. Each is refused with its own message, so this
    // warning isn't limited to one per job.
    e->fxPrintingCharsHeader(100, 200, 45, 0, 1, 1, 31);
    e->fxPrintingCharsHeader(100, 200, 45, 0, 1, 1, 0);
    EXPECT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("NumberOfHeader should be between 1 and 30")));
    EXPECT_EQ(e->ItemCount, 1);
    // A new job clears the slots.
    start();
    EXPECT_EQ(e->HeaderRules[3].code, 0);
}

TEST_F(EngineTest, PicturesOfEveryFormatAndTheirSize) {
    QImage img(96, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(drive.host(QStringLiteral("C:\\kem_win\\p.png")), "PNG"));
    ASSERT_TRUE(img.save(drive.host(QStringLiteral("C:\\kem_win\\p.bmp")), "BMP"));
    ASSERT_TRUE(img.save(drive.host(QStringLiteral("C:\\kem_win\\p.jpg")), "JPG"));
    // Saved without an extension, so the picture can be recognised only by its content.
    ASSERT_TRUE(img.save(drive.host(QStringLiteral("C:\\kem_win\\logo_t")), "PNG"));
    // A 1 x 1 GIF.
    drive.writeFile(QStringLiteral("C:\\kem_win\\p.gif"),
                    QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
    start();
    for (const char* name : {"p.png", "p.bmp", "p.jpg", "logo_t"}) {
        const std::int32_t n = e->ItemCount;
        // The blanks around the name must not matter; the item holds the trimmed path filled up to
        // 100 characters, followed by the size in two columns of 10.
        e->printPicture(QStringLiteral("  C:\\kem_win\\") + QString::fromLatin1(name) + QStringLiteral(" "), 3, 1);
        ASSERT_EQ(e->ItemCount, n + 1) << name;
        const RecPrintItem r = items().back();
        EXPECT_EQ(r.Kind, KindPicture);
        EXPECT_EQ(r.Align, 3);
        EXPECT_EQ(r.PicVAlign, 1);
        EXPECT_EQ(r.X, 0.f);
        const QString t = text(r);
        EXPECT_EQ(t.left(100), FitText(QStringLiteral("C:\\kem_win\\") + QString::fromLatin1(name), 100));
        EXPECT_EQ(t.mid(100, 10), QStringLiteral("      2540")); // 96 pixels: one inch
        EXPECT_EQ(t.mid(110, 10), QStringLiteral("      1270"));
    }
    float w = 0, h = 0;
    // No file has this name: the size returned is that of the picture printed just before, in
    // twips. 96 by 48 pixels are 1 by 0.5 inch, which is 1440 by 720.
    e->Check_Width_Height_Pic(QStringLiteral("any name"), w, h);
    EXPECT_EQ(w, 1440.f);
    EXPECT_EQ(h, 720.f);

    const float top = e->gCurrentY();
    e->sCurrentX(700);
    e->printPicture(QStringLiteral("C:\\kem_win\\p.gif"), 0, 0);
    RecPrintItem r = items().back();
    EXPECT_EQ(r.Kind, KindPicture);
    EXPECT_EQ(r.X, 700.f);
    // One pixel is 2540 / 96 = 26.46, recorded as 26. The current Y then moves down by that 26,
    // counted from the rounded top.
    EXPECT_EQ(text(r).mid(100, 10), QStringLiteral("        26"));
    EXPECT_FLOAT_EQ(e->gCurrentY(), std::nearbyint(top) + 26);
    e->printPicture(QStringLiteral("C:\\kem_win\\p.png"), 2, 2);
    EXPECT_FLOAT_EQ(items().back().X, (e->gScaleWidth() - 2540) / 2 - 2540);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EngineTest, MissingAndInvalidPictures) {
    drive.writeFile(QStringLiteral("C:\\kem_win\\bad.bmp"), QByteArray("not a picture at all"));
    start();
    e->printPicture(QStringLiteral("C:\\kem_win\\gone.bmp"), 1, 1);
    // The blank in front is trimmed, so this is the same missing file again and stays silent.
    // Another missing name, as in the next call, gets a message of its own.
    e->printPicture(QStringLiteral(" C:\\kem_win\\gone.bmp"), 1, 1);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("הגדרת קובץ תמונה\r\nC:\\kem_win\\gone.bmp\r\nאך הקובץ אינו קיים\r\n"
                                            "לכן התמונה לא תודפס"));
    e->printPicture(QStringLiteral("C:\\kem_win\\gone2.bmp"), 1, 1);
    EXPECT_EQ(ui.shown.size(), 2);

    // Not a picture: the message every time, no beep.
    e->printPicture(QStringLiteral("C:\\kem_win\\bad.bmp"), 1, 1);
    e->printPicture(QStringLiteral("C:\\kem_win\\bad.bmp"), 1, 1);
    ASSERT_EQ(ui.shown.size(), 4);
    // Both beeps come from the two missing files.
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קבעת קובץ תמונה\r\nC:\\kem_win\\bad.bmp\r\nהקובץ הנ'ל אינו קובץ תמונה חוקי")));
    EXPECT_EQ(e->ItemCount, 1);

    // Linked file names and pictures fitted to the page.
    e->PrintKishur(QStringLiteral("C:\\docs\\a.pdf"));
    // This test never creates scan.jpg, yet its name is recorded: the file isn't needed at this
    // point, unlike with printPicture. The call also moves the current Y to the 4000 it was given.
    e->printPicFitToPage(QStringLiteral("C:\\kem_win\\scan.jpg"), 4000);
    const std::vector<RecPrintItem> v = items();
    // Index 0 holds the orientation marker of the job start.
    EXPECT_EQ(v[1].Kind, KindLinkedFileName);
    EXPECT_EQ(v[1].Orientation.str(), QStringLiteral(" "));
    EXPECT_EQ(TrimBlanks(text(v[1])), QStringLiteral("C:\\docs\\a.pdf"));
    EXPECT_EQ(v[2].Kind, KindPictureFile);
    EXPECT_EQ(v[2].Y, 4000.f);
    EXPECT_EQ(e->gCurrentY(), 4000.f);
    EXPECT_FALSE(e->gtAfterPage());
}
