/*
 * Tests the round trip of a company's details between a fixed-layout record, the boxes of its
 * window and the disk. HkmBoxesFromRecord turns a record into boxes, CheckHkmBoxes names the first
 * box it refuses, and SaveHkm writes the boxes back over the stored record. The file number, the
 * drive and the loaded record are globals, so a test sets them before the call that depends on
 * them. The last test covers the separate list of companies, where a new name must reach one line
 * only.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LkhFixture.h"
#include "masterdata/mdlHkm.h"
#include "shared/hkm.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "platform/cp1255.h"

using namespace kem;
using namespace kem::test;

namespace {

RecHkm StoredRecord() {
    RecHkm r;
    std::memset(&r, 'r', sizeof r);   // every byte the window must keep
    r.ShamHevra.set(QStringLiteral("עסק"));
    r.KodSoogEsek.set(QStringLiteral("2"));
    r.ShitatRishoom.set(QStringLiteral("1"));
    r.Snifim.set(QStringLiteral("0"));
    r.Pshooma = 3;
    r.TikMishni.set(QStringLiteral("0000"));
    r.TikRashi.set(QStringLiteral("    "));
    return r;
}

} // namespace

TEST(Hkm, BoxesFromTheRecord) {
    // The second argument bounds the cboPshooma table: the stored 3 fits within 5, but with 2 it
    // falls outside and the box gets 0.
    const HkmBoxes b = HkmBoxesFromRecord(StoredRecord(), 5);
    EXPECT_EQ(b.txtShamHevra, QStringLiteral("עסק"));
    EXPECT_EQ(b.optKodSoogEseq, 2);
    EXPECT_EQ(b.cboShitatRishoom, 1);
    EXPECT_EQ(b.cboPshooma, 3);
    // TikRashi is stored as four blanks, yet its box shows zeros.
    EXPECT_EQ(b.txtRashi, QStringLiteral("0000"));
    EXPECT_EQ(HkmBoxesFromRecord(StoredRecord(), 2).cboPshooma, 0);   // outside the table
    RecHkm odd = StoredRecord();
    odd.KodSoogEsek.set(QStringLiteral("9"));
    EXPECT_EQ(HkmBoxesFromRecord(odd, 5).optKodSoogEseq, 0);
}

TEST(Hkm, JoinedFileNumbers) {
    EXPECT_EQ(JoinedTikText(QStringLiteral("5")), QStringLiteral("0005"));
    EXPECT_EQ(JoinedTikText(QString()), QStringLiteral("0000"));
    EXPECT_EQ(JoinedTikText(QStringLiteral("0000")), QStringLiteral("0000"));
    // Length alone does not refuse a number: 00012 is five characters but its value fits four
    // digits, while 12345 does not fit and comes back empty, as does text with a letter.
    EXPECT_EQ(JoinedTikText(QStringLiteral("00012")), QStringLiteral("0012"));
    EXPECT_EQ(JoinedTikText(QStringLiteral("12345")), QString());
    EXPECT_EQ(JoinedTikText(QStringLiteral("12a")), QString());
}

TEST(Hkm, ClosingChecksInOrder) {
    LkhFixture f;
    const QString ok = QStringLiteral("123456782");
    const QString zeros = QStringLiteral("000000000");
    HkmBoxes b;
    b.txtOsekMorshe = ok;
    b.txtTikMasHachnasa = zeros;
    b.txtTeudatZehoot = zeros;
    b.txtTikNikoiim = zeros;
    b.txtMishni = QStringLiteral("0000");
    b.txtRashi = QStringLiteral("0000");
    EXPECT_EQ(CheckHkmBoxes(b), HkmField::None);

    struct Case {
        QString HkmBoxes::*box;
        QString value;
        HkmField refused;
        const char* message;   // start of the message shown
    };
    const Case cases[] = {
        {&HkmBoxes::txtOsekMorshe, "", HkmField::OsekMorshe, "מספר עוסק מורשה של בית העסק צ.ל. בן 9 ספרות"},
        {&HkmBoxes::txtTikNikoiim, "123456781", HkmField::TikNikoiim, ""},
        {&HkmBoxes::txtMishni, "12", HkmField::Mishni, "רשמת מספר תיק מישני זהה למספר תיק נוכחי"},
        {&HkmBoxes::txtRashi, "0012", HkmField::Rashi, "רשמת מספר תיק ראשי זהה למספר תיק נוכחי"},
        {&HkmBoxes::txtMishni, "12345", HkmField::Mishni, "רשמת מספר תיק מישני שאינו תקין"},
        {&HkmBoxes::txtRashi, "99999", HkmField::Rashi, "רשמת מספר תיק ראשי שאינו תקין"},
    };
    // With 0012 as the current file, both "12", once padded, and "0012" name the file itself and
    // are refused.
    gTikNumber = QStringLiteral("0012");
    for (const Case& c : cases) {
        // Each case starts from the accepted boxes and spoils one, so the refusal can only come
        // from that box.
        HkmBoxes x = b;
        x.*c.box = c.value;
        // Emptied so that the message checked below belongs to this case and not to the one
        // before.
        f.ui.shown.clear();
        EXPECT_EQ(CheckHkmBoxes(x), c.refused) << c.message;
        ASSERT_FALSE(f.ui.shown.isEmpty());
        EXPECT_TRUE(f.ui.lastText().startsWith(QString::fromUtf8(c.message))) << f.ui.lastText().toStdString();
    }
    gTikNumber = QStringLiteral("0001");
}

TEST(Hkm, SaveKeepsWhatTheWindowDoesNotShow) {
    LkhFixture f;
    const RecHkm stored = StoredRecord();
    f.file.drive().writeFile(TikFolder() + gTikNumber + QStringLiteral(".hkm"),
                             QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
    // Loads gRecHkm, from which the boxes are then filled.
    ReadFileHkm();
    HkmBoxes b = HkmBoxesFromRecord(gRecHkm, 5);
    b.txtShamHevra = QStringLiteral("שם חדש");
    b.txtMishni = QStringLiteral("5");
    b.optKodSoogEseq = 3;
    b.cboSnifim = 1;
    SaveHkm(b);
    RecHkm r;
    gHkmFile.read(1, r);
    EXPECT_EQ(r.ShamHevra.trimmed(), QStringLiteral("שם חדש"));
    EXPECT_EQ(r.TikMishni.str(), QStringLiteral("0005"));
    EXPECT_EQ(r.TikRashi.str(), QStringLiteral("0000"));
    EXPECT_EQ(r.KodSoogEsek.str(), QStringLiteral("3"));
    EXPECT_EQ(r.Snifim.str(), QStringLiteral("1"));
    EXPECT_EQ(gBusinessKind, QStringLiteral("3"));
    // The fields from here on have no box, so they must still hold the 'r' bytes of the stored
    // record.
    EXPECT_EQ(QByteArray(r.Reserved881, 40), QByteArray(stored.Reserved881, 40));
    EXPECT_EQ(r.Filler, stored.Filler);
    EXPECT_EQ(r.TeurIsuk, stored.TeurIsuk);
    EXPECT_EQ(r.Mikood5, stored.Mikood5);
    EXPECT_EQ(r.Reserved70, stored.Reserved70);
}

TEST(Hkm, RenamesTheLineOfTheFile) {
    LkhFixture f;
    QByteArray list;
    // The number sits in the first two bytes of each 256-byte line. Number 1 appears twice, to
    // show that only its first line, at offset 256, is renamed.
    for (std::int16_t n : {3, 1, 1}) {
        QByteArray rec(256, ' ');
        std::memcpy(rec.data(), &n, 2);
        list += rec;
    }
    f.file.drive().writeFile(QStringLiteral("C:\\kem_win\\hevrot.hvr"), list);
    gDrive = QStringLiteral("C");
    UpdateHevrotName(QStringLiteral("חדש"));
    const QByteArray after = f.file.drive().readFile(QStringLiteral("C:\\kem_win\\hevrot.hvr"));
    // The name takes 76 bytes after the number; the line of file 3 keeps its own.
    EXPECT_EQ(after.mid(2, 76), list.mid(2, 76));
    EXPECT_EQ(FromCp1255(after.mid(256 + 2, 76)).trimmed(), QStringLiteral("חדש"));
    EXPECT_EQ(after.mid(512), list.mid(512));
}
