// bench_opening [host folder]
//
// The check of the year's files at the opening, over genbook's year
// (1,000,000 journal movements, 30,000 customers, 500 accounts) with 30,000
// tax invoices of three lines and their 90,000 movements. Best of five, the
// files in the page cache:
// - (a) the year's record files opened as the opening opens them, with the
//   settling of document saves left unfinished;
// - (d) the whole entry into the business file and year (OpenTikFiles with
//   every folder's services registered, as the program enters it: the
//   business details, the settings, the document year, the record files and
//   the check), the messages answered at once;
// - (b) the whole check the opening runs (FindYearFileDamage with the
//   document files): lengths, the headers against lines and movements,
//   the lines against the headers, every header and the last records of the
//   journal, the indexes, the month file and the movements;
// - (c) of it, the lengths alone (files cut inside a record), and the part
//   of the shared files (journal, indexes, month file) beside the documents';
// - (e) the check of a year whose last header and its movements were lost,
//   which reads the whole journal for the documents it shows saved.
// Prints the times and what the check adds to (a) and its share of (d); exit
// status 1 when the whole check takes 50 ms or more.
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/ProgramServices.h"
#include "backup/mdlKvatzimPgumim.h"
#include "genbook.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/hkm.h"
#include "shared/records.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"
#include "shared/yearcheck.h"

using namespace kem;

namespace {

constexpr int kDocuments = 30000;
constexpr int kCustomers = 30000;

const char* const kDocumentFiles[] = {"hir", "him", "hhr", "hhm", "khr", "khm", "kbr", "kbm", "mr1", "mm1",
                                      "kdr", "kdm", "thr", "thm", "tzr", "tzm", "hsr", "hsm", "zsr", "zsm",
                                      "hfr", "hfm", "tmr", "tmm", "str", "stm", "ktr", "ktm"};

// The invoices as a save leaves them: a header, three lines, a movement per line.
void WriteInvoices() {
    RecordFile hms;
    hms.open(gMismachPath + QStringLiteral("hms"), 1024);
    for (int kind = 1; kind <= kMismachKindCount; ++kind) {
        RecHms h{};
        h.firstNumber = kind == kMismachHesh ? 1 : 0;
        h.copies.set(QStringLiteral("1"));
        for (auto& l : h.remarks) l.clear();
        h.blank485.clear();
        hms.write(kind, h);
    }
    std::vector<RecMismachHead> heads(kDocuments);
    std::vector<RecMismachLine> lines;
    std::vector<RecTna> movements;
    lines.reserve(std::size_t(kDocuments) * 3);
    movements.reserve(std::size_t(kDocuments) * 3);
    for (int d = 0; d < kDocuments; ++d) {
        const QString date = QStringLiteral("%1%2").arg(d % 28 + 1, 2, 10, QChar('0')).arg(d % 12 + 1, 2, 10, QChar('0')) +
                             QStringLiteral("2024");
        RecMismachHead& h = heads[std::size_t(d)];
        h = RecMismachHead{};
        h.Customer = std::int16_t((d * 7) % kCustomers + 1);
        h.Number = d + 1;
        h.Date.set(date);
        h.FirstLine = std::int32_t(lines.size()) + 1;
        h.ForText1.set(QStringLiteral("שירותי ייעוץ"));
        h.ForText2.clear();
        h.Structure.set(QStringLiteral("0"));
        h.PrintedOriginal.set(QStringLiteral("1"));
        h.zero108.set(QStringLiteral("0"));
        h.zero140.set(QStringLiteral("0"));
        h.blank142.clear();
        for (int k = 0; k < 3; ++k) {
            RecMismachLine l{};
            l.Customer = h.Customer;
            l.Number = d + 1;
            l.IncomeCode = std::int16_t(k + 1);
            l.SumNet = 100.0 * (k + 1);
            l.SumGross = 117.0 * (k + 1);
            l.PratimTitle.clear();
            l.Details.set(QStringLiteral("פריט %1").arg(k + 1));
            l.Paid.set(QStringLiteral("0"));
            l.blank122.clear();
            lines.push_back(l);
            RecTna t{};
            t.SourceKind = kTnaHesh;
            t.Date.set(date);
            t.Customer = h.Customer;
            t.IncomeCode = l.IncomeCode;
            t.Details.set(l.Details.str());
            t.Transferred.set(QStringLiteral("1"));
            t.zero87.set(QStringLiteral("0"));
            t.AmountNet = l.SumNet;
            t.Amount = l.SumGross;
            t.DebitCredit.set(QStringLiteral("ח"));
            t.DocNumber.set(QString::number(d + 1));
            t.blank150.clear();
            movements.push_back(t);
        }
    }
    RecordFile head, line, tna;
    head.open(gMismachPath + QStringLiteral("mr1"), 1024);
    line.open(gMismachPath + QStringLiteral("mm1"), 1024);
    tna.open(gMismachPath + QStringLiteral("tna"), 512);
    head.writeRecords(1, heads.data(), kDocuments);
    line.writeRecords(1, lines.data(), std::int32_t(lines.size()));
    tna.writeRecords(1, movements.data(), std::int32_t(movements.size()));
}

void OpenTheYearsFiles() {
    CloseAllFiles();
    OpenFileHms();
    OpenFileKtl();
    OpenFileTna();
    OpenFileLkh();
    OpenFileKlt();
    OpenFileMam();
    OpenFileInd();
    RecoverDocumentSaves();
}

// Every box answered with its default at once, counted.
class Answering final : public InteractionHandler {
public:
    int messageBox(const MsgBoxRequest&) override { return ++shown, kMsgOk; }
    void beep() override {}
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString&) override { return false; }
    int shown = 0;
};

// What the entry into the business file reads besides the year's files.
void WriteEntryFiles() {
    RecNumfl numfl{};
    numfl.stem.set(QStringLiteral("000124"));
    std::memset(numfl.rest, ' ', sizeof numfl.rest);
    RecordFile f;
    f.open(QStringLiteral("C:\\kem_win\\numfl"), int(sizeof numfl));
    f.write(1, numfl);
    f.close();
    RecHkm hkm{};
    std::memset(static_cast<void*>(&hkm), ' ', sizeof hkm);
    hkm.ShamHevra.set(QStringLiteral("עסק לבדיקה"));
    hkm.ShitatRishoom.set(QStringLiteral("0"));
    hkm.KodSoogEsek.set(QStringLiteral("2"));
    f.open(QStringLiteral("C:\\kem_win\\0001\\0001.hkm"), int(sizeof hkm));
    f.write(1, hkm);
}

void EnterTheYear() {
    CloseTikFiles();
    OpenTikFiles();
}

int LengthDamages() {
    int found = 0;
    const struct {
        const char* ext;
        int length;
    } shared[] = {{"klt", 256}, {"ind", 1024}, {"lkh", 2048}, {"mam", 1024}, {"klk", 512}, {"nbs", 512}, {"hkz", 384}};
    for (const auto& f : shared) found += CutInsideRecordDamage(gIndPath + QLatin1String(f.ext), f.length, {}) ? 1 : 0;
    for (const char* ext : kDocumentFiles) found += CutInsideRecordDamage(gMismachPath + QLatin1String(ext), 1024, {}) ? 1 : 0;
    found += CutInsideRecordDamage(gMismachPath + QStringLiteral("tna"), 512, {}) ? 1 : 0;
    found += CutInsideRecordDamage(gMismachPath + QStringLiteral("hms"), 1024, {}) ? 1 : 0;
    return found;
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunBookBench(argc, argv, "bench_opening", [](const QString&) {
        WriteInvoices();
        WriteEntryFiles();
        RegisterProgramServices();
        Answering answers;
        SetInteractionHandler(&answers);
        EnterTheYear();  // the first entry makes the year's settings and pick lists
        answers.shown = 0;
        const double entry = bench::BestSeconds(5, EnterTheYear);
        const int entryMessages = answers.shown;
        SetInteractionHandler(nullptr);
        std::size_t damaged = 0;
        int cut = 0;
        const double open = bench::BestSeconds(5, OpenTheYearsFiles);
        const double check = bench::BestSeconds(5, [&] { damaged = FindYearFileDamage().size(); });
        const double lengths = bench::BestSeconds(5, [&] { cut = LengthDamages(); });
        SetYearFileDamageSource({});
        const double shared = bench::BestSeconds(5, [&] { FindYearFileDamage(); });
        // The last invoice's header and movements lost: its lines alone show
        // no saved document, and the journal is read for it.
        SetYearFileDamageSource(FindDocumentFileDamage);
        CloseAllFiles();
        std::size_t lostDamage = 0;
        double lost = 0;
        {
            RecordFile head, tna;
            head.open(gMismachPath + QStringLiteral("mr1"), 1024);
            tna.open(gMismachPath + QStringLiteral("tna"), 512);
            head.truncate(kDocuments - 1);
            tna.truncate(tna.count() - 3);
            lost = bench::BestSeconds(5, [&] { lostDamage = FindYearFileDamage().size(); });
        }
        WriteInvoices();
        CloseAllFiles();
        std::printf("journal %d, customers %d, accounts %d, invoices %d\n", gKltCount, gLkhCount, gIndCount,
                    kDocuments);
        std::printf("(a) the year's files opened:     %7.2f ms\n", open * 1e3);
        std::printf("(b) the check of the year:       %7.2f ms  (%zu damaged)\n", check * 1e3, damaged);
        std::printf("(c)   of it, the lengths alone:  %7.2f ms  (%d cut)\n", lengths * 1e3, cut);
        std::printf("      of it, the shared files:   %7.2f ms  (the documents' files %.2f ms)\n", shared * 1e3,
                    (check - shared) * 1e3);
        std::printf("(d) the entry into the year:     %7.2f ms  (%d messages)\n", entry * 1e3, entryMessages);
        std::printf("(e) the check, a header and its movements lost (the journal read): %7.2f ms  (%zu damaged)\n",
                    lost * 1e3, lostDamage);
        std::printf("the check adds %.2f ms to the lengths: %.0f%% of (a), %.1f%% of (d)\n", (check - lengths) * 1e3,
                    100.0 * (check - lengths) / open, 100.0 * (check - lengths) / entry);
        const bool pass = damaged == 0 && check < 0.05 && lostDamage == 1;
        std::printf("%s\n", pass ? "PASS" : "FAIL");
        return pass ? 0 : 1;
    });
}
