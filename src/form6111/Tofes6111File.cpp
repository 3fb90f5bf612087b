/*
 * Turns the computed amounts of form 6111 into the fixed-width record for the tax authority and
 * offers to send it. WriteForm6111File leads: it runs the computation and printout first, because
 * these settle the identifiers in gTofes6111Run and the amounts in gKod6111Sum that FileInput then
 * gathers. CheckFileDetails has to pass before FileInput runs, since it stores the checked numbers
 * FileInput reads. BuildForm6111File works on its input alone and reports failure as an empty
 * array with a message. The finished bytes are written to the business folder and copied from
 * there as DKASPI.DAT.
 */
#include "form6111/Tofes6111File.h"

#include <algorithm>
#include <cstdlib>


#include "form6111/Form6111Load.h"
#include "form6111/GeneralDetails6111.h"
#include "form6111/Tofes6111Calc.h"
#include "form6111/globals.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/tikfiles.h"
#include "shell/PublisherSettings.h"
#include "vat/globals.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDkaspi = QStringLiteral("DKASPI.DAT");

// A fixed-width field: cut or blank padded to the width.
QString Field(const QString& text, int width) { return PadRight(text, width).left(width); }

// Drops the fraction, fills with zeros on the left and keeps the rightmost characters, so the
// field holds its width whatever the value: 7 in width 2 gives "07", and 123 in width 2 gives
// "23".
QString Digits(double value, int width) { return PadZeros(qint64(value), width).right(width); }

// Codes whose positive amount is written with a minus. This list and the next belong to the file;
// the parentheses on paper follow the separate ranges in Amount6111Text, so a change of sign rule
// for a code has to be considered in both places.
bool MinusWhenPositive(int code) {
    static const int codes[] = {100, 104, 370, 400, 470, 490, 500, 5500, 5510, 5800, 5810, 6666};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Codes whose negative amount keeps its minus. For a code in neither list the field carries the
// bare magnitude, whatever the sign of the amount.
bool MinusWhenNegative(int code) {
    static const int codes[] = {180,  300,  1300, 1350, 1360, 3500, 3610, 3690, 5000,
                                5040, 5050, 5090, 5300, 5330, 5600, 5610, 5620, 5630};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// The codes of a block with an amount, in ascending order.
std::vector<int> BlockCodes(const std::vector<std::int32_t>& sums, int from, int to) {
    std::vector<int> out;
    // The size test ends the scan early on a short vector, so the codes returned are valid indexes
    // into sums; writeBlock relies on that.
    for (int c = from; c <= to && c < int(sums.size()); ++c)
        if (sums[std::size_t(c)] != 0) out.push_back(c);
    return out;
}

// The answer goes to gMsgAnswer and replaces the previous one, so a caller that needs an earlier
// answer must read it before the next Tell.
void Tell(const QString& text, bool beep = true) {
    if (beep) Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    gMsgAnswer = ShowMsgBox(r);
}

// What the file is written from: the stored details, with what their window
// offers where none were typed, checked as the window checks them before it
// closes (a partnership's numbers are its partner's, checked by the
// computation). False after OpenGeneralDetails.
bool CheckFileDetails(const Offered6111& o) {
    Identifiers6111 ids = Identifiers6111Checked();
    if (!CheckDetails6111(ids, o.teurIsuk, o.ktovetHeshbonot, o.anaf, !IsPartnership())) {
        OpenGeneralDetails();
        return false;
    }
    // For a partnership the identity and income-tax numbers stay as the computation left them for
    // the chosen partner; the VAT and deductions numbers below are taken from the checked set in
    // both cases.
    Tofes6111RunState& s = gTofes6111Run;
    if (!IsPartnership()) {
        s.MisparZehut = ids.zehut;
        s.MisparTikMas = ids.tikMas;
    }
    gMisparTikNikooiim = ids.tikNikooiim;
    gMisparTikMam = ids.tikMam;
    return true;
}

Form6111FileInput FileInput(const Offered6111& o) {
    Form6111FileInput in;
    in.year = gShnatMasNum;
    in.tikMas = gTofes6111Run.MisparTikMas;
    in.zehut = gTofes6111Run.MisparZehut;
    in.tikMam = gMisparTikMam;
    in.tikNikooiim = gMisparTikNikooiim;
    in.anaf = o.anaf;
    in.teurIsuk = o.teurIsuk;
    GeneralDetails6111 d = Details6111();
    in.soogEsek = d.SoogEsek.str();
    in.shitatDivuha = d.ShitatDivuha.str();
    in.hanhalatHeshbonot = d.HanhalatHeshbonot.str();
    in.shootaf = d.Shootaf.str();
    in.partnership = IsPartnership();
    in.partnerCount = PartnersInForm6111();
    // gChosenPartner counts from 1 while the array counts from 0, so partner 1 reads slot 0.
    // Outside 1 to 10 the share stays empty.
    if (gChosenPartner >= 1 && gChosenPartner <= 10) in.partnerShare = gRecHgdrWin.partnerShare[gChosenPartner - 1].str();
    // A pointer to the global vector, not a copy: gKod6111Sum must not change until
    // BuildForm6111File has returned.
    in.sums = &gKod6111Sum;
    in.registrationCertificate = SoftwareRegistrationCertificate();
    return in;
}

void ClosePreview() {
    if (frmTiloPP1RTL* preview = PrintPreviewWindow()) preview->ClosePrintpreview();
}

} // namespace

QByteArray Kod6111AmountField(int code, std::int32_t amount) {
    // Widened to 64 bits before the absolute value, because the lowest 32-bit amount has no
    // positive counterpart in 32 bits. With 1500, code 100 gives "-000000001500" and code 1000
    // gives "0000000001500", 13 characters both times.
    const qint64 magnitude = std::llabs(qint64(amount));
    const bool minus = (amount > 0 && MinusWhenPositive(code)) || (amount < 0 && MinusWhenNegative(code));
    const QString text = minus ? QStringLiteral("-") + PadZeros(magnitude, 12) : PadZeros(magnitude, 13);
    return text.toLatin1();
}

QByteArray BuildForm6111File(const Form6111FileInput& in, QString* error) {
    static const std::vector<std::int32_t> kNone(10000, 0);
    const std::vector<std::int32_t>& sums = in.sums ? *in.sums : kNone;
    const std::vector<int> block1 = BlockCodes(sums, 1000, 6666);
    const std::vector<int> block2 = BlockCodes(sums, 100, 699);
    for (const auto* block : {&block1, &block2}) {
        // Exactly 150 codes still fit. The test comes before anything is built, so the counts in
        // the header and the length of the blocks can rely on it.
        if (int(block->size()) <= kForm6111PairsPerBlock) continue;
        if (error)
            *error = QStringLiteral("בטופס 6111 יש ") + QString::number(block->size()) +
                     QStringLiteral(" קודים עם סכום בקבוצת הקודים ") +
                     (block == &block1 ? QStringLiteral("1000 עד 6666") : QStringLiteral("100 עד 699")) + kCrLf +
                     QStringLiteral("הקובץ מקבל לכל היותר 150 קודים בקבוצה, ולכן הקובץ לא נוצר");
        return {};
    }
    // The software's registration: a numeric field of 8 digits, zeros when
    // the installation names no number (the layout's fill of a fixed record).
    const QString rishum = in.registrationCertificate.trimmed();
    // An empty number passes, since all_of is true for no characters, and is later filled up to
    // eight zeros. Before 2010 the field is not written, so its text is not tested.
    const bool rishumDigits =
        rishum.size() <= 8 && std::all_of(rishum.begin(), rishum.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (in.year >= 2010 && !rishumDigits) {
        if (error)
            *error = QStringLiteral("מספר תעודת הרישום של התוכנה (RegistrationCertificateNumber בקובץ publisher.ini) "
                                    "אינו מספר של עד 8 ספרות: ") +
                     rishum + kCrLf + QStringLiteral("ולכן הקובץ לא נוצר");
        return {};
    }
    QString h;
    h += Field(in.tikMas, 9);
    h += Field(QString::number(in.year), 4);
    h += Field(in.zehut, 9);
    h += Field(in.tikMam, 9);
    h += Field(in.tikNikooiim, 9);
    h += Field(in.anaf.trimmed(), 4);
    // Text is set against the end of the field, and one longer than 50 characters keeps its last
    // 50.
    h += PadLeft(in.teurIsuk.trimmed(), 50).right(50);
    h += Digits(Val(in.soogEsek), 2);
    h += Digits(Val(in.shitatDivuha), 2);
    h += QStringLiteral("01");
    h += Digits(Val(in.hanhalatHeshbonot), 2);
    if (in.year <= 2010) h += Digits(Val(in.shootaf), 1);
    else h += in.partnership ? QStringLiteral("1") : QStringLiteral("2");
    h += QStringLiteral("112");
    // The counts come from the same lists the blocks are written from, so they agree with the
    // filled pairs. The fixed "000" after them belongs to the empty third block.
    h += Digits(double(block1.size()), 3);
    h += Digits(double(block2.size()), 3);
    h += QStringLiteral("000");
    if (in.year >= 2010) h += QStringLiteral("9999") + QStringLiteral("9") + QString(rishum).rightJustified(8, u'0');
    // The year 2010 meets both conditions: it gets the 13 registration characters and the blank
    // filler. From 2010 on the header is 115 + 13 + 384 = 512 characters; earlier years have 499.
    if (in.year <= 2010) {
        h += QString(384, QChar(' '));
    } else {
        // Three digits of partner count and six of share make 9 characters, as long as the row of
        // nines used without a partnership. From 2012 four more follow, and the zeros shrink from
        // 375 to 371 to keep the 384.
        QString partner = in.partnership ? Digits(in.partnerCount, 3) + PadZeros(in.partnerShare.trimmed(), 6).right(6)
                                         : QStringLiteral("999999999");
        if (in.year >= 2012) partner += QStringLiteral("0101");
        h += partner + QString(384 - int(partner.size()), QChar('0'));
    }
    QByteArray out = ToCp1255(h);
    // A pair takes 5 + 13 = 18 bytes, and unused places are filled with zero pairs, so a block is
    // 2700 bytes however many codes it holds.
    const auto writeBlock = [&](const std::vector<int>& codes) {
        for (int c : codes) {
            out += PadZeros(qint64(c), 5).toLatin1();
            out += Kod6111AmountField(c, sums[std::size_t(c)]);
        }
        for (std::size_t i = codes.size(); i < std::size_t(kForm6111PairsPerBlock); ++i)
            out += QByteArrayLiteral("00000") + QByteArrayLiteral("0000000000000");
    };
    writeBlock(block1);
    writeBlock(block2);
    writeBlock({});
    out += QByteArrayLiteral("\r\n\x1a");
    return out;
}

QString Form6111FilePath() {
    return gRoot + gTikNumber + QStringLiteral("\\") + gTikNumber + gShnatMas + QStringLiteral(".6111");
}

QString Form6111UploadPage() { return PublisherSetting(QStringLiteral("Form6111UploadPage")); }

void WriteForm6111File() {
    PrintTofes6111Form();
    // Stops without a message of its own when the run was cancelled, the sums did not agree or a
    // code is missing. It must precede the file, which would otherwise be built from unsettled
    // amounts.
    if (gCancelAction || gTofes6111Run.SumCheckFailed6111 || gCodingData.MtnCodeMissing) return;
    const Offered6111 details = OfferedDetails6111();
    if (!CheckFileDetails(details)) return;
    QString error;
    const QByteArray bytes = BuildForm6111File(FileInput(details), &error);
    // A built file has its header and is never empty, so emptiness can serve as the failure sign.
    if (bytes.isEmpty()) {
        Tell(error);
        return;
    }
    const QString path = Form6111FilePath();
    WrittenFile written;
    try {
        written = WriteFileAtomically(path, bytes);
    } catch (const FileError&) {
        Tell(QStringLiteral("לא ניתן לכתוב את הקובץ ") + path);
        return;
    }
    // Closed once the file is written; after an earlier return the preview is left as it was.
    ClosePreview();
    const QString iksp = gDrive + QStringLiteral(":\\IKSP");
    const QString here = CurrentFolderShown();
    // The copies sent are of the file as it was written here, never of what
    // its name in the business folder holds by then.
    QStringList failed;
    bool replaced = false;
    const auto copy = [&](const QString& to, const QString& shown) {
        const FileCopy c = CopyWrittenFileTo(written, to, true);
        if (!c.copied()) failed << shown;
        replaced = replaced || c.sourceNotAsWritten;
    };
    // If the folder can't be made, it counts as failed without a copy attempt. The copy to the
    // current folder below is tried regardless.
    if (!FolderExists(iksp) && !CreateFolder(iksp)) failed << iksp;
    else copy(iksp + QStringLiteral("\\") + kDkaspi, iksp);
    copy(CurrentFolder() + kDkaspi, here);
    if (!failed.isEmpty())
        Tell(QStringLiteral("הקובץ ") + path + QStringLiteral(" נוצר, אולם לא ניתן היה להעתיק אותו בשם ") + kDkaspi +
             QStringLiteral(" לספריה:") + kCrLf + failed.join(kCrLf) +
             (replaced ? kCrLf + NotAsWrittenText(path) : QString()));
    MsgBoxRequest r;
    r.text = QStringLiteral("הופק קובץ בשם") + kCrLf + gTikNumber + gShnatMas + QStringLiteral(".6111") + kCrLf +
             QStringLiteral("בספרית התיק ") + gRoot + gTikNumber + kCrLf + QStringLiteral("הקובץ הועתק על ידי התוכנה בשם ") +
             kDkaspi + QStringLiteral(" ") + QStringLiteral("לספריה ") + here + kCrLf +
             QStringLiteral("ניתן לשדר את הקובץ ") + kDkaspi + QStringLiteral(" ") +
             QStringLiteral("ישירות לשע'ם באמצעות האינטרנט") + kCrLf +
             QStringLiteral("האם ברצונך לשדר כעת את הקובץ לשע'ם באמצעות האינטרנט?");
    r.title = ProgramTitle();
    r.buttons = MsgButtons::YesNo;
    gMsgAnswer = ShowMsgBox(r);
    // Read before the next Tell, which overwrites gMsgAnswer.
    if (gMsgAnswer != kMsgYes) return;
    Tell(QStringLiteral("כעת תועבר לדף אינטרנט של שע'ם המאפשר שידור טופס 6111.") + kCrLf +
             QStringLiteral("בדף האינטרנט של שע'ם לחץ על העיגול 'קליטה מתוך קובץ'") + kCrLf +
             QStringLiteral("ייפתח כפתור Browse (עיון).") + kCrLf + QStringLiteral("לחץ עליו ועבור לספרית ") + here + kCrLf +
             QStringLiteral("לחץ שם על הקובץ DKASPI.DAT") + QStringLiteral(" ") +
             QStringLiteral("ואח'כ לחץ על 'פתח' והקובץ יישתל בתוך המלבן") + kCrLf +
             QStringLiteral("כל מה שנותר זה לרשום את פרטי המייצג וללחוץ על 'אישור'"),
         false);
    const QString page = Form6111UploadPage();
    if (page.isEmpty())
        Tell(QStringLiteral("כתובת דף השידור של טופס 6111 לא הוגדרה") + kCrLf +
             QStringLiteral("(המפתח Form6111UploadPage בקובץ publisher.ini שבספרית התוכנה)"));
    else
        OpenWebPage(page);
}

} // namespace kem
