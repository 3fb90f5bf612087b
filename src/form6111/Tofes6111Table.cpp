/*
 * Turns the text source of the code table into the binary file tofes.6111, reads it back as lines,
 * and answers which codes apply in the current tax year. The table is written only while it is
 * closed, and its record order is kept on reading, because BuildKod6111Record derives record
 * numbers from positions. The year rules come from separate texts and are cached in Rules(); each
 * question about a code tests them against gShnatMasNum as it stands at that moment, so a change
 * of year needs no reload.
 */
#include "form6111/Tofes6111Table.h"

#include <cstring>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/settingsfiles.h"
#include "shared/sourcedata.h"

namespace kem {
namespace {

const QString kTableName = QStringLiteral("tofes.6111");
const QString kTextName = QStringLiteral("tofes6111.txt");
const QString kYearsName = QStringLiteral("years6111.txt");

void WriteTable(const std::vector<Tofes6111Line>& lines, const QString& target) {
    QByteArray bytes;
    bytes.reserve(qsizetype(lines.size() * sizeof(RecTofes6111)));
    for (const Tofes6111Line& l : lines) {
        RecTofes6111 r;
        // Zeroing the whole record first keeps leftover memory out of the file in bytes that no
        // field below sets.
        std::memset(&r, 0, sizeof r);
        r.code = l.code;
        r.title.set(l.title);
        r.kind = l.kind;
        r.reserved70.clear();
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    WriteFileAtomically(target, bytes);
}

// One rule of the tax years.
struct YearRule {
    enum List { Hidden, Excluded, Void } list;
    int first, last;
    std::vector<std::pair<int, int>> codes;   // ranges
    // Both the years and the code ranges include their ends.
    bool holds(int year, int code) const {
        if (year < first || year > last) return false;
        for (const auto& [a, b] : codes)
            if (code >= a && code <= b) return true;
        return false;
    }
};

// A line such as "void 2020 2022 1300,2000-2005" gives a Void rule for those three years with the
// ranges 1300-1300 and 2000-2005. Lines with an unknown list word, a bad year or fewer than four
// parts are skipped.
std::vector<YearRule> ParseRules(const QString& hostPath) {
    std::vector<YearRule> out;
    // Blanks separate items, so a range must be written without them: "1010 - 1090" yields the two
    // single codes 1010 and 1090, not the range.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    for (const QString& line : ReadForm6111DataLines(hostPath)) {
        const QStringList parts = line.split(separators, Qt::SkipEmptyParts);
        if (parts.size() < 4) continue;
        YearRule rule;
        const QString list = parts[0].toLower();
        if (list == QLatin1String("hidden")) rule.list = YearRule::Hidden;
        else if (list == QLatin1String("excluded")) rule.list = YearRule::Excluded;
        else if (list == QLatin1String("void")) rule.list = YearRule::Void;
        else continue;
        bool ok1 = false, ok2 = false;
        rule.first = parts[1].toInt(&ok1);
        rule.last = parts[2].toInt(&ok2);
        if (!ok1 || !ok2) continue;
        for (int i = 3; i < parts.size(); ++i) {
            const QStringList ab = parts[i].split(QChar('-'));
            // okB starts true so that a single code, which has no second number to convert, passes
            // the test below.
            bool okA = false, okB = true;
            const int a = ab[0].toInt(&okA);
            const int b = ab.size() > 1 ? ab[1].toInt(&okB) : a;
            // A malformed item is dropped alone; the rest of its rule stays in force.
            if (okA && okB && ab.size() <= 2 && a <= b) rule.codes.emplace_back(a, b);
        }
        out.push_back(std::move(rule));
    }
    return out;
}

struct YearRules {
    bool loaded = false;
    QString root;
    std::vector<YearRule> rules;
};

// The texts are read on first use and again when gRoot changes. Edits made to them meanwhile show
// only after ReloadKod6111YearRules.
YearRules& Rules() {
    static YearRules r;
    if (!r.loaded || r.root != gRoot) {
        r.rules = ParseRules(ShippedForm6111File(kYearsName));
        std::vector<YearRule> user = ParseRules(HostPath(gRoot + kYearsName));
        // The user's rules are added to the shipped ones, and RuleHolds accepts any match, so a
        // user text can restrict more codes but cannot lift a shipped rule.
        r.rules.insert(r.rules.end(), user.begin(), user.end());
        r.root = gRoot;
        r.loaded = true;
    }
    return r;
}

bool RuleHolds(YearRule::List list, int code) {
    for (const YearRule& rule : Rules().rules)
        if (rule.list == list && rule.holds(gShnatMasNum, code)) return true;
    return false;
}

} // namespace

// A missing or unreadable file gives an empty list, the same as a file without data. Lines are
// trimmed first, so an indented "#" also marks a comment.
QStringList ReadForm6111DataLines(const QString& hostPath) {
    QStringList out;
    QFile f;
    if (hostPath.isEmpty() || !OpenRegularFileForReading(f, hostPath, QIODevice::Text)) return out;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QChar('#'))) continue;
        out << line;
    }
    return out;
}

QString ShippedForm6111File(const QString& name) { return ShippedDataFile(QStringLiteral("form6111"), name); }

QString Form6111TableSource(const QString& table, const QString& textName) {
    return TableTextSource(table, textName, ShippedForm6111File(textName));
}

std::vector<Tofes6111Line> ReadTofes6111Text(const QString& hostPath) {
    std::vector<Tofes6111Line> out;
    for (const QString& line : ReadForm6111DataLines(hostPath)) {
        const QStringList parts = line.split(QChar('|'));
        if (parts.size() < 2) continue;
        bool okCode = false, okKind = false;
        const int code = parts[0].trimmed().toInt(&okCode);
        const int kind = parts[1].trimmed().toInt(&okKind);
        // The range is checked before narrowing to 16 bits, where a code of 40000 would turn into
        // -25536.
        if (!okCode || !okKind || code < -32768 || code > 32767 || kind < -32768 || kind > 32767) continue;
        Tofes6111Line l;
        l.code = std::int16_t(code);
        l.kind = std::int16_t(kind);
        // The title may itself contain the separator: "1010|0|A|B" gives the title "A|B". Without
        // a third part the title is empty.
        l.title = parts.mid(2).join(QChar('|')).trimmed();
        out.push_back(l);
    }
    return out;
}

void InstallTofes6111Table() {
    if (gTofes6111File.isOpen()) return;
    const QString table = gRoot + kTableName;
    const QString source = Form6111TableSource(table, kTextName);
    if (source.isEmpty()) return;
    const std::vector<Tofes6111Line> lines = ReadTofes6111Text(source);
    // A source that yields no valid line must not replace an existing table with an empty one.
    if (lines.empty()) return;
    WriteTable(lines, table);
}

void OpenTofes6111() {
    InstallTofes6111Table();
    OpenFileTofes6111();
}

// Also refreshes gTofes6111Count. No record is filtered out here, since a gap would shift the
// record numbers of BuildKod6111Record.
std::vector<Tofes6111Line> ReadTofes6111Lines() {
    std::vector<Tofes6111Line> out;
    if (!gTofes6111File.isOpen()) return out;
    gTofes6111Count = gTofes6111File.count();
    out.reserve(std::size_t(gTofes6111Count));
    RecordScanner scan(gTofes6111File, 1, gTofes6111Count);
    while (const RecTofes6111* r = scan.nextAs<RecTofes6111>()) {
        Tofes6111Line l;
        l.code = r->code;
        l.title = r->title.trimmed();
        l.kind = r->kind;
        out.push_back(l);
    }
    return out;
}

bool IsTofes6111Heading(std::int16_t kind) {
    return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 33;
}

// An excluded code counts as hidden too, so the rules need not list it under both words.
bool IsKod6111Hidden(int code) { return RuleHolds(YearRule::Hidden, code) || IsKod6111Excluded(code); }
bool IsKod6111Excluded(int code) { return RuleHolds(YearRule::Excluded, code); }
bool IsKod6111Void(int code) { return RuleHolds(YearRule::Void, code); }
QString Kod6111VoidMessage(int code) {
    if (!IsKod6111Void(code)) return {};
    return QStringLiteral("קוד ") + QString::number(code) + QStringLiteral(" בטופס 6111 אינו רלוונטי לשנת המס ") +
           QString::number(gShnatMasNum) + QStringLiteral("\r\n") +
           QStringLiteral("קובץ טופס 6111 לא ייווצר כל עוד חשבון מסווג בקוד זה") + QStringLiteral("\r\n") +
           QStringLiteral("נא רשום את הקוד המתאים בשנה הנוכחית, או בחר אותו מהרשימה בלחיצה כפולה על התא");
}

void ReloadKod6111YearRules() { Rules().loaded = false; }

std::vector<std::int16_t> BuildKod6111Record(const std::vector<Tofes6111Line>& lines) {
    std::vector<std::int16_t> index(10000, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Tofes6111Line& l = lines[i];
        if (l.code <= 0 || l.code > 9999 || l.kind != 0 || IsKod6111Excluded(l.code)) continue;
        index[std::size_t(l.code)] = std::int16_t(i + 1);
    }
    return index;
}

} // namespace kem
