/*
 * Adds up the open withholding file per account and supplies the identifiers and fixed texts that
 * the yearly letters are put together from. The sums are taken straight from the journal's global
 * file and counts, so gLkhCount and gMakorCount must be current before the call. The identifier to
 * be checked and the one to be printed are chosen separately, both resting on the same test for a
 * missing identity number. The text functions only build strings and leave printing to their
 * caller.
 */
#include "withholding/Form857.h"

#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"

namespace kem {

// Reads from record 2, the same first record SaveMakorMonth writes to. The sums are left
// unrounded, so that callers round a supplier's total once and not each payment.
YearWithholding SumYearWithholding() {
    YearWithholding y;
    // Slot 0 stays unused so that an account number is its own index: 250 accounts give 251 slots.
    // A count of 0 or below still gives one slot.
    const std::size_t n = std::size_t(std::max(gLkhCount, 0)) + 1;
    y.gross.assign(n, 0);
    y.tax.assign(n, 0);
    RecordScanner scan(gMakorFile, 2, gMakorCount);
    while (const RecKlk* k = scan.nextAs<RecKlk>()) {
        // Month 0 marks a freed record, and the account test keeps the index below inside both
        // vectors.
        if (k->month < 1 || k->month > 12 || k->lakoach < 1 || k->lakoach > gLkhCount) continue;
        y.gross[std::size_t(k->lakoach)] += k->gross;
        y.tax[std::size_t(k->lakoach)] += k->tax;
    }
    return y;
}

namespace {

// A blank or all-zero number counts as missing, and so does 999999999.
bool NoIdentity(const RecLkh& r) {
    const QString id = r.idNumber.trimmed();
    return Val(id) == 0 || id == QLatin1String("999999999");
}

} // namespace

// The company test comes first: a company with a blank identity number still has that number
// checked and does not fall back to the dealer number. Only a supplier that is not a company and
// has no identity number is checked by dealer number.
SupplierIdentifier CheckedIdentifierOf(const RecLkh& r, std::int32_t n) {
    SupplierIdentifier s;
    const bool company = r.name.trimmed().endsWith(QStringLiteral("בע\"מ")) || r.idNumber.str().startsWith(QStringLiteral("511"));
    s.dealer = !company && NoIdentity(r);
    s.number = s.dealer ? r.dealerNumber.str() : r.idNumber.str();
    s.fieldName = (s.dealer ? QStringLiteral("מספר עוסק מורשה בתיק ספק מספר ") : QStringLiteral("מספר תעודת זהות בתיק ספק מספר ")) +
                  QString::number(n);
    return s;
}

// Here a company gets no special treatment: whenever the identity number is missing, the dealer
// number is printed. fieldName stays empty because this result is for printing.
SupplierIdentifier PrintedIdentifierOf(const RecLkh& r) {
    SupplierIdentifier s;
    s.dealer = NoIdentity(r);
    s.number = s.dealer ? r.dealerNumber.str() : r.idNumber.str();
    return s;
}

// The type is compared by its numeric value, so "06" and "6" choose the same lines. A type without
// a case gives an empty list, which printLetter must handle itself.
QStringList KindOfPaymentLines(const QString& withholdingType) {
    const QString repeated = QStringLiteral("הסכומים במטבע ישראלי בשערים זהים לשערים לפיהם נרשמו בספרים.");
    switch (int(Val(withholdingType))) {
    case 1:
        return {QStringLiteral("מקבלי ריבית והפרשי הצמדה, תשלומים בעד דמי השאלה, תשלומים"),
                QStringLiteral("תמורת מכירת נייר ערך זר.")};
    case 2: return {QStringLiteral("מקבלי עמלת ביטוח.")};
    case 3:
        return {QStringLiteral("מקבלי שכר סופרים, אמנים, בוחנים, מרצים, מעניקי שרותי משרד"),
                QStringLiteral("וספורטאים שאינם שכירים, דירקטורים.")};
    case 6:
        return {QStringLiteral("מקבלי תשלומים בעד שירותים או נכסים/תשלומים בעד עבודות בנייה"),
                QStringLiteral("והובלה/ תשלומים בעד עבודות  הלבשה, מתכת, חשמל  ואלקטרוניקה,"),
                QStringLiteral("ועבודות הובלה/ תשלומים בעד עיבוד יהלומים או בעד מסחר ביהלומים/"),
                QStringLiteral("תשלומים בעד עבודה חקלאית או תוצרת חקלאית.")};
    case 7:
        return {QStringLiteral("תשלומים לתושב חוץ לפי סעיף 170 לפקודה כשהמס נוכה והועבר לפקיד"),
                QStringLiteral("השומה על ידי המנכה."), repeated};
    case 8:
        return {QStringLiteral("תשלומים לתושב חוץ לפי סעיף 170 לפקודה כשהמס נוכה והועבר לפקיד"),
                QStringLiteral("השומה על ידי הבנק."), repeated};
    case 11: return {QStringLiteral("תשלום שלא כדין מקופת גמל.")};
    case 12: return {QStringLiteral("החזר תשלום למעביד מקופת גמל לפיצויים.")};
    case 13: return {QStringLiteral("תשלומים בעד שכירות מקרקעין שניתן לתבוע כהוצאה.")};
    case 14: return {QStringLiteral("תשלום מקרן השתלמות לעמצאי.")};
    case 15:
        return {QStringLiteral("תשלומים מהשתכרות או רווח שמקורם בהימורים, הגרלות"), QStringLiteral("ופעילות נושאת פרסים.")};
    case 18: return {QStringLiteral("תשלום דיבידנד.")};
    default: return {};
    }
}

// Spacing and punctuation are part of the words, so a caller should not trim them. `plural`
// switches three words, the opening verb, the office and the confirmation. The total is rounded
// halves to even before formatting: 1234.5 reads 1,234.
QStringList IshoorWords(bool plural, double total) {
    const QChar q(u'"');
    QStringList w = {
        plural ? QStringLiteral("הרינו ") : QStringLiteral("הריני "), QStringLiteral("לאשר "), QStringLiteral("כי "),
        QStringLiteral("קיימים "), QStringLiteral("מסמכים "), QStringLiteral("נאותים "), QStringLiteral("לגבי "),
        QStringLiteral("סכומי המס "), QStringLiteral("שנוכו "), QStringLiteral("במקור "), QStringLiteral("בסך "),
        Format(RoundHalfEven(total), QStringLiteral("#,##0")) + QStringLiteral(" "), QStringLiteral("ש") + q + QStringLiteral("ח "),
        QStringLiteral("ואשר "), QStringLiteral("נכללו "), QStringLiteral("בדו") + q + QStringLiteral("ח "), QStringLiteral("על "),
        QStringLiteral("הכנסותיכם "), QStringLiteral("לשנת "), QStringLiteral("המס "), gShnatMas + QStringLiteral(" ,"),
        QStringLiteral("כמפורט "), QStringLiteral("בנספח "), QStringLiteral("המצורף "), QStringLiteral("בזאת "),
        QStringLiteral("והמסומן "), QStringLiteral("בחותמת "), plural ? QStringLiteral("משרדנו ") : QStringLiteral("משרדי "),
        QStringLiteral("לשם "), QStringLiteral("זיהוי, "), QStringLiteral("וכי "), QStringLiteral("התקבולים "),
        QStringLiteral("מהם "), QStringLiteral("נוכו "), QStringLiteral("סכומי "), QStringLiteral(" המס "),
        QStringLiteral("במקור "), QStringLiteral("נכללו "), QStringLiteral("בדו") + q + QStringLiteral("ח "), QStringLiteral("על "),
        QStringLiteral(" הכנסותיכם "), QStringLiteral("לשנת "), QStringLiteral("המס "), QStringLiteral("הנ") + q + QStringLiteral("ל. "),
        plural ? QStringLiteral("אישורנו ") : QStringLiteral("אישורי "), QStringLiteral("זה "), QStringLiteral("מבוסס "),
        QStringLiteral("על "), QStringLiteral("הכללים "), QStringLiteral("שנקבעו "), QStringLiteral("בתדריך "),
        QStringLiteral("בדבר "), QStringLiteral("חוות "), QStringLiteral("דעת "), QStringLiteral("רואה "),
        QStringLiteral("חשבון "), QStringLiteral("על "), QStringLiteral("ניכוי "), QStringLiteral("מס "),
        QStringLiteral("במקור "), QStringLiteral("כפי "), QStringLiteral("שהוסכם "), QStringLiteral("בין "),
        QStringLiteral("נציבות "), QStringLiteral("מס "), QStringLiteral("הכנסה "), QStringLiteral("לבין "),
        QStringLiteral("לשכת "), QStringLiteral("רואי "), QStringLiteral("חשבון "), QStringLiteral("בישראל "),
    };
    return w;
}

} // namespace kem
