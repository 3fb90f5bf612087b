#pragma once
// The record layouts of the uniform structure 1.31 as the tax authority
// publishes them (the tables of INI.TXT and BKMVDATA.TXT, fields 1000 to
// 1424; source named in src/exports/README.md): each field's number, width
// and kind, in record order. A checker of one record against them: its
// length, numeric fields all digits (zeros when empty), signed amounts a
// sign and digits, dates real yyyymmdd dates, and a currency code only
// beside a foreign-currency amount.
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

namespace kem::test {

enum class UniformKind {
    Text,     // X(n)
    Number,   // 9(n)
    Amount,   // X9(n)V99: "+" or "-" and digits
    Date,     // 9(8) yyyymmdd
    OptionalDate,  // 9(8) yyyymmdd, or zeros where the field has no data
};

struct UniformField {
    int number;
    int width;
    UniformKind kind;
};

struct UniformRecordLayout {
    const char* code;
    std::vector<UniformField> fields;
    // A currency code and the foreign-currency amount it belongs to.
    int currencyField = 0, foreignAmountField = 0;

    int length() const {
        int n = 0;
        for (const UniformField& f : fields) n += f.width;
        return n;
    }
};

inline const std::vector<UniformRecordLayout>& UniformLayouts() {
    using K = UniformKind;
    const K X = K::Text, N = K::Number, S = K::Amount, D = K::Date, O = K::OptionalDate;
    static const std::vector<UniformRecordLayout> layouts = {
        {"A000",
         {{1000, 4, X},  {1001, 5, X},  {1002, 15, N}, {1003, 9, N},  {1004, 15, N}, {1005, 8, X},  {1006, 8, N},
          {1007, 20, X}, {1008, 20, X}, {1009, 9, N},  {1010, 20, X}, {1011, 1, N},  {1012, 50, X}, {1013, 1, N},
          {1014, 1, N},  {1015, 9, N},  {1016, 9, N},  {1017, 10, X}, {1018, 50, X}, {1019, 50, X}, {1020, 10, X},
          {1021, 30, X}, {1022, 8, X},  {1023, 4, N},  {1024, 8, N},  {1025, 8, N},  {1026, 8, D},  {1027, 4, N},
          {1028, 1, N},  {1029, 1, N},  {1030, 20, X}, {1032, 3, X},  {1034, 1, N},  {1035, 46, X}}},
        {"A100", {{1100, 4, X}, {1101, 9, N}, {1102, 9, N}, {1103, 15, N}, {1104, 8, X}, {1105, 50, X}}},
        {"Z900", {{1150, 4, X}, {1151, 9, N}, {1152, 9, N}, {1153, 15, N}, {1154, 8, X}, {1155, 15, N}, {1156, 50, X}}},
        {"B100",
         {{1350, 4, X},  {1351, 9, N},  {1352, 9, N},  {1353, 10, N}, {1354, 5, N},  {1355, 8, N},  {1356, 15, X},
          {1357, 20, X}, {1358, 3, N},  {1359, 20, X}, {1360, 3, N},  {1361, 50, X}, {1362, 8, D},  {1363, 8, D},
          {1364, 15, X}, {1365, 15, X}, {1366, 1, N},  {1367, 3, X},  {1368, 15, S}, {1369, 15, S}, {1370, 12, S},
          {1371, 10, X}, {1372, 10, X}, {1374, 7, X},  {1375, 8, D},  {1376, 9, X},  {1377, 25, X}},
         1367, 1369},
        {"B110",
         {{1400, 4, X},  {1401, 9, N},  {1402, 9, N},  {1403, 15, X}, {1404, 50, X}, {1405, 15, X}, {1406, 30, X},
          {1407, 50, X}, {1408, 10, X}, {1409, 30, X}, {1410, 8, X},  {1411, 30, X}, {1412, 2, X},  {1413, 15, X},
          {1414, 15, S}, {1415, 15, S}, {1416, 15, S}, {1417, 4, N},  {1419, 9, N},  {1421, 7, X},  {1422, 15, S},
          {1423, 3, X},  {1424, 16, X}},
         1423, 1422},
        {"C100",
         {{1200, 4, X},  {1201, 9, N},  {1202, 9, N},  {1203, 3, N},  {1204, 20, X}, {1205, 8, D},  {1206, 4, N},
          {1207, 50, X}, {1208, 50, X}, {1209, 10, X}, {1210, 30, X}, {1211, 8, X},  {1212, 30, X}, {1213, 2, X},
          {1214, 15, X}, {1215, 9, N},  {1216, 8, D},  {1217, 15, S}, {1218, 3, X},  {1219, 15, S}, {1220, 15, S},
          {1221, 15, S}, {1222, 15, S}, {1223, 15, S}, {1224, 12, S}, {1225, 15, X}, {1226, 10, X}, {1228, 1, X},
          {1230, 8, D},  {1231, 7, X},  {1233, 9, X},  {1234, 7, N},  {1235, 13, X}},
         1218, 1217},
        {"D110",
         {{1250, 4, X},  {1251, 9, N},  {1252, 9, N},  {1253, 3, N},  {1254, 20, X}, {1255, 4, N},  {1256, 3, N},
          {1257, 20, X}, {1258, 1, N},  {1259, 20, X}, {1260, 30, X}, {1261, 50, X}, {1262, 30, X}, {1263, 20, X},
          {1264, 17, S}, {1265, 15, S}, {1266, 15, S}, {1267, 15, S}, {1268, 4, N},  {1270, 7, X},  {1272, 8, D},
          {1273, 7, N},  {1274, 7, X},  {1275, 21, X}}},
        {"D120",
         {{1300, 4, X},  {1301, 9, N},  {1302, 9, N},  {1303, 3, N},  {1304, 20, X}, {1305, 4, N},  {1306, 1, N},
          {1307, 10, N}, {1308, 10, N}, {1309, 15, N}, {1310, 10, N}, {1311, 8, O},  {1312, 15, S}, {1313, 1, N},
          {1314, 20, X}, {1315, 1, N},  {1320, 7, X},  {1322, 8, D},  {1323, 7, N},  {1324, 60, X}}},
    };
    return layouts;
}

inline const UniformRecordLayout* UniformLayoutOf(const QString& record) {
    for (const UniformRecordLayout& l : UniformLayouts())
        if (record.startsWith(QLatin1String(l.code))) return &l;
    return nullptr;
}

// The problems of one record (a line without its line end), one text each;
// empty when it keeps to its layout.
inline QStringList UniformRecordProblems(const QString& record) {
    QStringList bad;
    const UniformRecordLayout* layout = UniformLayoutOf(record);
    if (!layout) return {QStringLiteral("no such record: ") + record.left(4)};
    if (record.size() != layout->length())
        return {QStringLiteral("%1: %2 characters, not %3").arg(QLatin1String(layout->code)).arg(record.size()).arg(
            layout->length())};
    auto digits = [](const QString& t) {
        for (QChar c : t)
            if (c < u'0' || c > u'9') return false;
        return true;
    };
    int at = 0;
    QString currency, foreign;
    for (const UniformField& f : layout->fields) {
        const QString v = record.mid(at, f.width);
        at += f.width;
        const QString where = QStringLiteral("%1 field %2 \"%3\"").arg(QLatin1String(layout->code)).arg(f.number).arg(v);
        switch (f.kind) {
        case UniformKind::Text: break;
        case UniformKind::Number:
            if (!digits(v)) bad << where + QStringLiteral(" is not all digits");
            break;
        case UniformKind::Amount:
            if ((v[0] != u'+' && v[0] != u'-') || !digits(v.mid(1))) bad << where + QStringLiteral(" is no signed amount");
            else if (v[0] == u'-' && v.mid(1).count(u'0') == v.size() - 1) bad << where + QStringLiteral(" is a negative zero");
            break;
        case UniformKind::Date:
        case UniformKind::OptionalDate:
            if (f.kind == UniformKind::OptionalDate && v == QStringLiteral("00000000")) break;
            if (!digits(v) || !QDate::fromString(v, QStringLiteral("yyyyMMdd")).isValid())
                bad << where + QStringLiteral(" is no date");
            break;
        }
        if (f.number == layout->currencyField) currency = v;
        if (f.number == layout->foreignAmountField) foreign = v;
    }
    if (layout->currencyField != 0) {
        const bool none = foreign.mid(1).count(u'0') == foreign.size() - 1;
        if (none && !currency.trimmed().isEmpty())
            bad << QStringLiteral("%1: currency \"%2\" without a foreign-currency amount")
                       .arg(QLatin1String(layout->code), currency);
    }
    return bad;
}

// The field `number` of a record, as written.
inline QString UniformFieldText(const QString& record, int number) {
    const UniformRecordLayout* layout = UniformLayoutOf(record);
    if (!layout) return {};
    int at = 0;
    for (const UniformField& f : layout->fields) {
        if (f.number == number) return record.mid(at, f.width);
        at += f.width;
    }
    return {};
}

// Whether a byte is a character of ISO-8859-8, the set A000 field 1029
// declares (value 1): ASCII, the symbols 0xA0 and 0xA2 to 0xBE, 0xDF, the
// letters 0xE0 to 0xFA and the direction marks 0xFD and 0xFE.
inline bool DefinedInIso8859_8(unsigned char c) {
    return c < 0x80 || c == 0xA0 || (c >= 0xA2 && c <= 0xBE) || (c >= 0xDF && c <= 0xFA) || c == 0xFD || c == 0xFE;
}

} // namespace kem::test
