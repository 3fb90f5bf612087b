/*
 * Opens one year's record files read-only and gathers the rules and account names that the cards
 * work from. Current() takes its paths, draft limit and account links from the program's globals,
 * while Other() derives the paths from the year and reads the same facts from that year's files.
 * Both call openFiles() before readIndex(), which needs the open index, and then fill the
 * remaining rules. Two free functions look up a customer record by its code and list the years
 * found on disk.
 */
#include "cards/kartisyear.h"

#include <algorithm>

#include <QRegularExpression>

#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/sysaccounts.h"

namespace kem {

namespace {

// The result of tryOpen is not passed on, so code that uses the file has to ask isOpen() first, as
// readIndex() and FindKartisAccount do.
void OpenReadOnly(RecordFile& f, const QString& path, int recordLength) {
    f.close();
    f.tryOpen(path, recordLength, RecordFile::Access::ReadOnly);
}

// Both factories hand their links over here, so an account added to the rules needs a line here
// and one in Current(), which fills the links field by field.
void TakeAccounts(KartisRules& r, const IndexAccountLinks& links) {
    r.iska = links.iska;
    r.kupa = links.kupa;
    r.kzmanit = links.kzmanit;
    r.masMakor = links.masMakor;
    r.hiuvHk = links.hiuvHk;
    r.pikadon = links.pikadon;
    r.hotzLakoach = links.hotzLakoach;
    r.ypSchar = links.ypSchar;
    r.yPtiha = links.yPtiha;
    r.shHaavara = links.shHaavara;
    r.maavar = links.maavar;
    r.kodIndex = links.kddToInd;
}

} // namespace

std::unique_ptr<KartisYear> KartisYear::Current(bool trust) {
    std::unique_ptr<KartisYear> y(new KartisYear);
    y->year_ = gShnatMasNum;
    y->current_ = true;
    y->indPath_ = gIndPath;
    y->mismachPath_ = gMismachPath;
    y->openFiles();
    y->readIndex();
    KartisRules& r = y->rules_;
    r.year = gShnatMasNum;
    r.firstDraft = gFirstDraftRecord;
    r.trust = trust;
    r.noAutoCharge = OptionFlag(gRecHgdrWin, HgdrFlag::chkBitulHiuvHK) == QChar('1');
    IndexAccountLinks links;
    links.iska = gSysAccIska;
    links.kupa = gSysAccKupa;
    links.kzmanit = gSysAccKzmanit;
    links.masMakor = gSysAccMasMakor;
    links.hiuvHk = gSysAccHiuvHk;
    links.pikadon = gSysAccPikadon;
    links.hotzLakoach = gSysAccHotzLakoach;
    links.ypSchar = gSysAccYpSchar;
    links.yPtiha = gSysAccYPtiha;
    links.shHaavara = gSysAccShHaavara;
    links.maavar = gSysAccMaavar;
    links.kddToInd = gKddToInd;
    TakeAccounts(r, links);
    return y;
}

std::unique_ptr<KartisYear> KartisYear::Other(int year, bool trust) {
    std::unique_ptr<KartisYear> y(new KartisYear);
    y->year_ = year;
    // The first four characters of the current stem are kept and the year's last two digits added:
    // 2007 gives "07", zero included.
    const QString stem = gTikStem.left(4) + PadZeros(qint64(year % 100), 2);
    y->indPath_ = TikFolder() + stem + QStringLiteral(".");
    // Both paths end in a dot, so openFiles() only has to append the extension.
    y->mismachPath_ = TikFolder() + stem + QStringLiteral("m.");
    y->openFiles();
    y->readIndex();
    // This file is needed only while the account links are read, and is closed right after.
    OpenReadOnly(y->kdd_, y->mismachPath_ + QStringLiteral("kdd"), int(sizeof(RecKdd)));
    const IndexAccountLinks links = ReadIndexAccountLinks(y->ind_, &y->kdd_);
    y->kdd_.close();

    KartisRules& r = y->rules_;
    r.year = year;
    // The draft limit has to come from this year's own files, since gFirstDraftRecord belongs to
    // the current year. klt_ and mam_ must already be open.
    r.firstDraft = FirstDraftRecordOf(y->klt_, y->mam_).firstDraft;
    r.trust = trust;
    RecordFile settings;
    OpenReadOnly(settings, y->mismachPath_ + QStringLiteral("hgdr_WIN"), int(sizeof(RecHgdrWin)));
    // If the settings file does not open or its first record cannot be read, noAutoCharge keeps
    // its default.
    if (settings.isOpen()) {
        auto rec = std::make_unique<RecHgdrWin>();
        if (settings.read(1, *rec)) r.noAutoCharge = OptionFlag(*rec, HgdrFlag::chkBitulHiuvHK) == QChar('1');
    }
    TakeAccounts(r, links);
    return y;
}

void KartisYear::openFiles() {
    OpenReadOnly(klt_, indPath_ + QStringLiteral("klt"), int(sizeof(RecKlt)));
    OpenReadOnly(ind_, indPath_ + QStringLiteral("ind"), int(sizeof(RecInd)));
    OpenReadOnly(lkh_, indPath_ + QStringLiteral("lkh"), kLkhRecordLength);
    OpenReadOnly(mam_, indPath_ + QStringLiteral("mam"), int(sizeof(RecMam)));
    OpenReadOnly(klk_, indPath_ + QStringLiteral("klk"), int(sizeof(RecKlk)));
    OpenReadOnly(tna_, mismachPath_ + QStringLiteral("tna"), 512);
}

void KartisYear::readIndex() {
    const std::int32_t count = ind_.isOpen() ? ind_.count() : 0;
    // Sized count + 1 so that record numbers index directly. With a closed or empty index a single
    // empty entry remains, and AccountName then returns an empty name for every number.
    rules_.codes.assign(std::size_t(count) + 1, QString());
    names_.assign(std::size_t(count) + 1, QString());
    if (count == 0) return;
    RecordScanner scan(ind_, 1, count);
    while (const RecInd* rec = scan.nextAs<RecInd>()) {
        rules_.codes[std::size_t(scan.number())] = rec->key.trimmed();
        names_[std::size_t(scan.number())] = rec->name.trimmed();
    }
}

QString KartisYear::AccountName(std::int32_t account) const {
    if (account < 1 || std::size_t(account) >= names_.size()) return {};
    return names_[std::size_t(account)];
}

// An empty code returns the fallback unchecked, but a code that is not found returns 0, not the
// fallback. Stored codes are trimmed before comparing and the argument is not, so it must arrive
// trimmed. If a code occurs twice, the lowest record wins.
std::int32_t FindKartisAccount(const KartisYear& year, const QString& code, std::int32_t fallback) {
    if (code.isEmpty()) return fallback;
    const RecordFile& lkh = year.lkh();
    if (!lkh.isOpen() || year.lkhCount() == 0) return 0;
    RecordScanner scan(lkh, 1, year.lkhCount());
    while (const RecLkh* rec = scan.nextAs<RecLkh>())
        if (rec->code.trimmed() == code) return scan.number();
    return 0;
}

QStringList ListKartisYears(int shown) {
    const QString folder = TikFolder();
    // The wildcard below accepts any two characters before the extension; this pattern narrows
    // them to digits. With folder number 0123, "012324.klt" passes and "0123ab.klt" does not.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(gTikFolderNumber) +
                                         QStringLiteral("(\\d\\d)\\.klt$"),
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<int> years;
    for (const QString& name : ListFiles(folder, gTikFolderNumber + QStringLiteral("??.klt"))) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) continue;
        if (!FileHasData(folder + name)) continue;
        int yy = m.captured(1).toInt();
        const int year = YearFromTwoDigits(yy);
        // Leaves out the year already shown and keeps each remaining year once.
        if (year != shown && std::find(years.begin(), years.end(), year) == years.end()) years.push_back(year);
    }
    // Sorted as numbers, newest first, before they become text.
    std::sort(years.begin(), years.end(), std::greater<int>());
    QStringList out;
    for (int y : years) out << QString::number(y);
    return out;
}

} // namespace kem
