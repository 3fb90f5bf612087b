/*
 * Finds the accounts of the index file that the program itself relies on, by their fixed keys, and
 * creates those that are missing. FindSystemIndexAccounts fills the gSysAcc globals and gIndCount,
 * and LinkKodimToIndex then relies on gIndCount to tie income codes to accounts in both
 * directions. New accounts are composed in the shared record gRecInd and appended under the
 * index's lock. ReadIndexAccountLinks gathers similar links from files the caller passes, without
 * creating accounts or changing these globals.
 */
#include "shared/sysaccounts.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include <QHash>

#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"

namespace kem {

// While false, missing accounts marked WithIssuing are not created and LinkKodimToIndex does
// nothing.
bool gHafakaOn = true;

// Each of these holds a record number in the index file, with 0 for an account that was not found.
std::int32_t gSysAccIska = 0;
std::int32_t gSysAccKzmanit = 0;
std::int32_t gSysAccHiuvHk = 0;
std::int32_t gSysAccMasMakor = 0;
std::int32_t gSysAccPikadon = 0;
std::int32_t gSysAccHotzLakoach = 0;
std::int32_t gSysAccYpSchar = 0;
std::int32_t gSysAccKupa = 0;
std::int32_t gSysAccTashlumShek = 0;
std::int32_t gSysAccHiuvHd = 0;
std::int32_t gSysAccYPtiha = 0;
std::int32_t gSysAccShHaavara = 0;
std::int32_t gSysAccMaavar = 0;

// Indexed by income code from 1; element 0 is unused, and a value of 0 means the code has no
// account.
std::vector<std::int32_t> gKddToInd;
// The reverse direction, indexed by account number, so it has to grow whenever accounts are added
// to the index.
std::vector<std::int32_t> gIndToKdd;

namespace {

// Never means the account is only looked up by FindSystemIndexAccounts; WithIssuing means it is
// created only while gHafakaOn is set.
enum class Create { Never, WithIssuing, Always };

struct SysAccount {
    std::int32_t* global;
    const char16_t* key;
    // May be null, and type may be 0, only in rows marked Never, because those rows never reach
    // StartNewAccount.
    const char16_t* name; // name given when created
    char type;
    Create create;
};

// In the order in which missing accounts are created.
const SysAccount kSysAccounts[] = {
    {&gSysAccIska, u"עסקה", u"חשבוניות עסקה", '6', Create::WithIssuing},
    {&gSysAccKzmanit, u"קזמנית", u"רכוז קבלות זמניות", '6', Create::WithIssuing},
    {&gSysAccHiuvHk, u"חיובחק", u"חיוב מחש'/קבלות", '6', Create::WithIssuing},
    {&gSysAccMasMakor, u"מסמקור", u"מס במקור מתקבולים", '6', Create::WithIssuing},
    {&gSysAccPikadon, u"פקדון", nullptr, '6', Create::Never},
    {&gSysAccHotzLakoach, u"ה.לקוח", nullptr, '6', Create::Never},
    {&gSysAccYpSchar, u"יפ שכט", u"יתרת פתיחה בשכר טרחה", '6', Create::Always},
    {&gSysAccKupa, u"קופה", u"חשבון קופה", '6', Create::WithIssuing},
    {&gSysAccTashlumShek, u"תשלוםשק", u"רכוז תשלומי שיקים", '7', Create::WithIssuing},
    {&gSysAccHiuvHd, u"חיובחד", nullptr, 0, Create::Never},
    {&gSysAccYPtiha, u"י פתיחה", u"יתרת פתיחה", '6', Create::Always},
    {&gSysAccShHaavara, u"שהעברה", nullptr, 0, Create::Never},
    {&gSysAccMaavar, u"מעבר", nullptr, 0, Create::Never},
};

QString Text(const char16_t* s) { return QString::fromUtf16(s); }

// Appends gRecInd, filled by the caller, as a new account with the defaults
// of a new account; returns its number.
std::int32_t AppendIndexAccount() {
    InitIndexRecord();
    const std::int32_t n = gIndFile.append(gRecInd);
    gIndCount = gIndFile.count();
    return n;
}

// gRecInd becomes the empty record after the last one with the fields every
// program-made account shares.
void StartNewAccount(QChar type, const QString& key, const QString& name) {
    gIndFile.read(gIndFile.count() + 1, gRecInd);
    gRecInd.type.set(QString(type));
    // Keys are stored padded to 8 characters, which is why the searches compare them trimmed.
    gRecInd.key.set(PadRight(key, 8));
    gRecInd.name.set(PadRight(name, 30));
    gRecInd.percent.clear();
}

} // namespace

QString PikadonKey() { return QStringLiteral("פקדון"); }
QString HotzLakoachKey() { return QStringLiteral("ה.לקוח"); }

// A key that is blank or eight zeros stands for an income code without an account.
bool IncomeKeyQualifies(const QString& rawKey) {
    const QString t = rawKey.trimmed();
    return !t.isEmpty() && t != QStringLiteral("00000000");
}

void ClearSystemIndexAccounts() {
    for (const SysAccount& s : kSysAccounts) *s.global = 0;
}

// Also true for keys whose accounts are only looked up and never created from the table.
bool IsSystemIndexKey(const QString& key) {
    const QString k = key.trimmed();
    for (const SysAccount& s : kSysAccounts)
        if (k == Text(s.key)) return true;
    return false;
}

// Works in two passes: a search without the lock, which is enough when nothing has to be created,
// then a locked search of the newly added records followed by the creation. Returns the number of
// accounts in the index.
std::int32_t FindSystemIndexAccounts() {
    OpenFileInd();
    // Numbers left from an index opened earlier would otherwise pass for accounts found in this
    // one.
    ClearSystemIndexAccounts();

    QHash<QString, const SysAccount*> byKey;
    for (const SysAccount& s : kSysAccounts) byKey.insert(Text(s.key), &s);

    const auto look = [&](std::int32_t from, std::int32_t to, bool onlyMissing) {
        RecordScanner scan(gIndFile, from, to);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            const auto it = byKey.constFind(rec->key.trimmed());
            // With duplicate keys the first pass keeps the last record, since each match
            // overwrites the one before. The second pass leaves a global that is already set, so
            // there the first new record wins.
            if (it != byKey.constEnd() && !(onlyMissing && *(*it)->global != 0)) *(*it)->global = scan.number();
        }
    };
    const auto toMake = [](const SysAccount& s) {
        return *s.global == 0 && (s.create == Create::Always || (s.create == Create::WithIssuing && gHafakaOn));
    };
    look(1, gIndCount, false);
    if (std::none_of(std::begin(kSysAccounts), std::end(kSysAccounts), toMake)) {
        gIndCount = gIndFile.count();
        return gIndCount;
    }

    // Made under the index's lock, after a look at the accounts another
    // station made meanwhile: two stations opening a new year make each
    // account once.
    RecordFileLock lock(gIndFile);
    // Only the records added since the first pass are read: if that pass covered 120 and the file
    // now has 123, this reads 121 to 123.
    look(gIndCount + 1, gIndFile.count(), true);
    // The accounts are made together or not at all: a write that fails takes
    // back those made before it.
    const std::int32_t before = gIndFile.count();
    std::vector<std::int32_t*> made;
    try {
        for (const SysAccount& s : kSysAccounts) {
            if (!toMake(s)) continue;
            StartNewAccount(QChar(s.type), Text(s.key), Text(s.name));
            gRecInd.vatRate = 0;
            gRecInd.advancesFlag.set(QStringLiteral("0"));
            gRecInd.code6111 = 0;
            // Noted before the append, so that an append that throws has its own global reset too.
            made.push_back(s.global);
            *s.global = AppendIndexAccount();
        }
    } catch (const FileError&) {
        // The globals are cleared before the truncation, so none is left pointing at a record that
        // is being removed.
        for (std::int32_t* global : made) *global = 0;
        try {
            gIndFile.truncate(before);
        } catch (const FileError&) {
            // What stays is found by its key at the next look.
        }
        gIndCount = gIndFile.count();
        // Passes on the error of the failed creation, not that of a failed truncation, which was
        // swallowed above.
        throw;
    }
    gIndCount = gIndFile.count();
    return gIndCount;
}

// Creates the account regardless of gHafakaOn. The lock is held from the search through the
// append, so two stations cannot both miss the account and create it twice. A second call finds
// the existing record and returns its number.
std::int32_t EnsureChargesAccount() {
    OpenFileInd();
    RecordFileLock lock(gIndFile);
    const QString key = QStringLiteral("חיובחד");
    gSysAccHiuvHd = 0;
    {
        RecordScanner scan(gIndFile, 1, gIndFile.count());
        while (const RecInd* rec = scan.nextAs<RecInd>())
            if (rec->key.trimmed() == key) gSysAccHiuvHd = scan.number(); // the later of two, as found
    }
    if (gSysAccHiuvHd == 0) {
        StartNewAccount(QChar(u'6'), key, QStringLiteral("חיובים חודשיים"));
        gRecInd.vatRate = 0;
        gRecInd.advancesFlag.set(QStringLiteral("0"));
        gRecInd.code6111 = 0;
        gSysAccHiuvHd = AppendIndexAccount();
    }
    gIndCount = gIndFile.count();
    return gSysAccHiuvHd;
}

// Gives every qualifying income code an account, creating one where the key is missing. Codes with
// the same key share an account: if codes 3 and 7 both lead to account 40, gKddToInd holds 40 for
// both, while gIndToKdd[40] keeps 7, the later one. With an empty index or gHafakaOn off, both
// tables stay as they were.
void LinkKodimToIndex() {
    if (gIndCount == 0 || !gHafakaOn) return;
    gKddToInd.assign(kIncomeCodeCount + 1, 0);
    gIndToKdd.assign(std::size_t(gIndCount) + 1, 0);

    // First account of each key, read once.
    QHash<QString, std::int32_t> accountOfKey;
    // The highest account number already in the map, so that a repeated call of readKeys reads
    // only what was added since.
    std::int32_t read = 0;
    const auto readKeys = [&](std::int32_t to) {
        RecordScanner scan(gIndFile, read + 1, to);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            const QString key = rec->key.trimmed();
            // Here the first account of a key wins, unlike the search for system accounts, where a
            // later one replaces it.
            if (!accountOfKey.contains(key)) accountOfKey.insert(key, scan.number());
        }
        read = std::max(read, to);
    };
    readKeys(gIndCount);

    // A missing account is made under the index's lock, after a look at the
    // accounts another station made meanwhile.
    std::optional<RecordFileLock> lock;
    for (int c = 1; c <= kIncomeCodeCount; ++c) {
        gKddFile.read(c, gRecKdd);
        if (!IncomeKeyQualifies(gRecKdd.indKey.str())) continue;
        const QString key = gRecKdd.indKey.trimmed();
        auto it = accountOfKey.constFind(key);
        // Taken at the first missing key only and then held until the function returns, so one
        // look at the other stations' additions is enough.
        if (it == accountOfKey.constEnd() && !lock) {
            lock.emplace(gIndFile);
            gIndCount = gIndFile.count();
            readKeys(gIndCount);
            // Accounts added by other stations need their places too, or the index below would run
            // past the end.
            gIndToKdd.resize(std::size_t(gIndCount) + 1, 0);
            it = accountOfKey.constFind(key);
        }
        if (it != accountOfKey.constEnd()) {
            gIndToKdd[std::size_t(*it)] = c;
            gKddToInd[std::size_t(c)] = *it;
            continue;
        }
        // The two deposit keys get type 6, no advances flag and no 6111 code; other keys become
        // type 1 accounts.
        const bool deposit = key == PikadonKey() || key == HotzLakoachKey();
        StartNewAccount(deposit ? QChar('6') : QChar('1'), key, gRecKdd.name.trimmed());
        gRecInd.vatRate = gRecKdd.vatFlag.str() == QStringLiteral("1") ? float(gVatRate[0]) : 0.0f;
        gRecInd.advancesFlag.set(deposit ? QStringLiteral("0") : QStringLiteral("1"));
        gRecInd.code6111 = deposit ? 0 : 1030;
        AppendIndexAccount();
        // AppendIndexAccount has just updated gIndCount, which is now the number of the new
        // account.
        gIndToKdd.resize(std::size_t(gIndCount) + 1, 0);
        gIndToKdd[std::size_t(gIndCount)] = c;
        gKddToInd[std::size_t(c)] = gIndCount;
        // A later code with the same key then finds this account instead of creating another.
        accountOfKey.insert(key, gIndCount);
        read = gIndCount;
    }
}

// Keys that are not found give 0. A closed index leaves kddToInd at full size and filled with
// zeros, so it can still be indexed by code; without an open kdd file the system accounts are
// filled in but the codes stay unlinked.
IndexAccountLinks ReadIndexAccountLinks(const RecordFile& ind, const RecordFile* kdd) {
    IndexAccountLinks links;
    links.kddToInd.assign(kIncomeCodeCount + 1, 0);
    if (!ind.isOpen()) return links;
    const std::int32_t count = ind.count();
    links.indCount = count;

    QHash<QString, std::int32_t> firstOfKey;
    QHash<QString, std::int32_t> lastOfKey;
    {
        RecordScanner scan(ind, 1, count);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            const QString key = rec->key.trimmed();
            if (!firstOfKey.contains(key)) firstOfKey.insert(key, scan.number());
            // Both maps are needed: system accounts take the last record of a key and income codes
            // the first, as the functions that fill the globals do.
            lastOfKey.insert(key, scan.number());
        }
    }
    const auto last = [&](const char16_t* key) { return lastOfKey.value(Text(key), 0); };
    links.iska = last(u"עסקה");
    links.kzmanit = last(u"קזמנית");
    links.hiuvHk = last(u"חיובחק");
    links.masMakor = last(u"מסמקור");
    links.pikadon = last(u"פקדון");
    links.hotzLakoach = last(u"ה.לקוח");
    links.kupa = last(u"קופה");
    links.tashlumShek = last(u"תשלוםשק");
    links.ypSchar = last(u"יפ שכט");
    links.yPtiha = last(u"י פתיחה");
    links.shHaavara = last(u"שהעברה");
    links.maavar = last(u"מעבר");

    if (!kdd || !kdd->isOpen()) return links;
    RecKdd rec{};
    for (int c = 1; c <= kIncomeCodeCount; ++c) {
        // A record that cannot be read ends the loop, and the remaining codes keep 0.
        if (!kdd->read(c, rec)) break;
        if (!IncomeKeyQualifies(rec.indKey.str())) continue;
        links.kddToInd[std::size_t(c)] = firstOfKey.value(rec.indKey.trimmed(), 0);
    }
    return links;
}

// Stops at the first account whose type lies outside 0 to 7 and reports its number, so further bad
// records show up only on later runs.
void CheckIndexTypes(bool& error) {
    error = false;
    RecordScanner scan(gIndFile, 1, gIndCount);
    while (const RecInd* rec = scan.nextAs<RecInd>()) {
        const QChar t = rec->type.at(0);
        if (t >= QChar('0') && t <= QChar('7')) continue;
        ShowMessage(QStringLiteral("חל שיבוש באינדכס הכנסות והוצאות\nבמספר סדורי ") +
                        QString::number(scan.number()) +
                        QStringLiteral("\nנא בדוק ותקן את השורה הנ'ל ובדוק את האינדכס בכללותו"),
                    ProgramTitle(), true);
        error = true;
        return;
    }
}

} // namespace kem
