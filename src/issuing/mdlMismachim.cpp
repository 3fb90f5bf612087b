#include "issuing/mdlMismachim.h"

#include <QtGlobal>

#include "issuing/DocumentSave.h"
#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "shared/globals.h"
#include "shared/tikhooks.h"

namespace kem {
namespace {

constexpr int kDocRecordLength = 1024;
constexpr int kHmsLength = 1024;
constexpr int kTnaLength = 512;
constexpr int kKtlLength = 256;

struct KindFiles {
    int kind;
    const char* head;
    const char* line;
    int printKind;
    const char16_t* title;
};

const KindFiles kKinds[] = {
    {kMismachIska, "hir", "him", 1, u"חשבון עסקה"},
    {kMismachHeshKab, "hhr", "hhm", 2, u"חשבונית מס/קבלה"},
    {kMismachKabala, "kbr", "kbm", 5, u"קבלה"},
    {kMismachHesh, "mr1", "mm1", 4, u"חשבונית מס"},
    {kMismachKbz, "kdr", "kdm", 3, u"קבלה זמנית"},
    {kMismachThIska, "thr", "thm", 10, u"תעודת חיוב עסקה"},
    {kMismachTzIska, "tzr", "tzm", 11, u"תעודת זיכוי עסקה"},
    {kMismachThMas, "hsr", "hsm", 12, u"תעודת חיוב מס"},
    {kMismachTzMas, "zsr", "zsm", 13, u"תעודת זיכוי מס"},
    {kMismachHafkada, "hfr", "hfm", 7, u"שובר הפקדה"},
    {kMismachTM, "tmr", "tmm", 6, u"תעודת משלוח"},
    {kMismachShovar, "str", "stm", 8, nullptr},
};

// Print kind 1..13 → kind.
const int kKindOfPrintKind[kMismachKindCount] = {1, 2, 5, 4, 3, 11, 10, 12, 13, 6, 7, 8, 9};

bool IsReceiptKind(int kind) {
    return kind == kMismachKabala || kind == kMismachKbz || kind == kMismachHafkada;
}

QString ShovarTitle() {
    switch (gShovarKind) {
    case 1: return QStringLiteral("שובר תשלום פקדון");
    case 2: return QStringLiteral("שובר תשלום הוצ' לקוח");
    default: return QStringLiteral("שובר תשלום פקדון/הוצ' לקוח");
    }
}

void OpenDoc(RecordFile& file, const QString& ext) {
    file.open(gMismachPath + ext, kDocRecordLength, RecordFile::Access::Shared);
}

void SelectKind(int kind) {
    const KindFiles& k = kKinds[kind - 1];
    CloseMismachFiles();
    OpenMismachFiles(QLatin1String(k.head), QLatin1String(k.line));
    gMismachKind = kind;
    if (kind == kMismachHeshKab || kind == kMismachShovar) gMismachPart = 1;
    gMismachTitle = k.title ? QString::fromUtf16(k.title) : ShovarTitle();
    gMismachPrintKind = k.printKind;
}

// Opens a linked file when it is closed and recounts it.
void OpenLinked(RecordFile& file, const char* ext, std::int32_t& count) {
    if (!file.isOpen()) OpenDoc(file, QLatin1String(ext));
    count = file.count();
}

std::function<void()>& PtihatShanaHandler() {
    static std::function<void()> show;
    return show;
}

} // namespace

void OpenMismachKind(int kind) {
    if (kind >= 1 && kind <= 12) SelectKind(kind);
}

int MismachLayoutOf(int kind) {
    if (kind == kMismachKabala || kind == kMismachKbz) return 2;
    return kind == kMismachHafkada ? 3 : 1;
}

void RecountMismachFiles() {
    if (IsReceiptKind(gMismachKind)) {
        gKabalaHeadCount = gMismachCount = gKabalaHeadFile.count();
        gKabalaLineCount = gKabalaLineFile.count();
    } else {
        gMismachHeadCount = gMismachCount = gMismachHeadFile.count();
        gMismachLineCount = gMismachLineFile.count();
    }
}

void OpenMismachIska() { SelectKind(kMismachIska); }
void OpenMismachHeshKab() { SelectKind(kMismachHeshKab); }
void OpenMismachHesh() { SelectKind(kMismachHesh); }
void OpenMismachKbz() { SelectKind(kMismachKbz); }
void OpenMismachKabala() { SelectKind(kMismachKabala); }
void OpenMismachHafkada() { SelectKind(kMismachHafkada); }
void OpenMismachShovarPkHz() { SelectKind(kMismachShovar); }
void OpenMismachThIska() { SelectKind(kMismachThIska); }
void OpenMismachTzIska() { SelectKind(kMismachTzIska); }
void OpenMismachThMas() { SelectKind(kMismachThMas); }
void OpenMismachTzMas() { SelectKind(kMismachTzMas); }
void OpenMismachTM() { SelectKind(kMismachTM); }

void CloseMismachFiles() {
    gMismachHeadFile.close();
    gMismachLineFile.close();
    gKabalaHeadFile.close();
    gKabalaLineFile.close();
}

void OpenMismachFiles(const QString& headExt, const QString& lineExt) {
    gMismachHeadFile.close();
    gMismachLineFile.close();
    gMismachCount = 0;

    static const QStringList linesKinds = {QStringLiteral("hir"), QStringLiteral("mr1"), QStringLiteral("thr"),
                                           QStringLiteral("tzr"), QStringLiteral("hsr"), QStringLiteral("zsr"),
                                           QStringLiteral("tmr")};
    static const QStringList receiptKinds = {QStringLiteral("kbr"), QStringLiteral("kdr"), QStringLiteral("hfr")};
    const bool twoPart = headExt == QLatin1String("hhr") || headExt == QLatin1String("str");

    if (linesKinds.contains(headExt) || twoPart) {
        OpenDoc(gMismachHeadFile, headExt);
        gMismachHeadCount = gMismachCount = gMismachHeadFile.count();
        OpenDoc(gMismachLineFile, lineExt);
        gMismachLineCount = gMismachLineFile.count();
        if (twoPart) {
            const bool hhr = headExt == QLatin1String("hhr");
            OpenDoc(gKabalaHeadFile, hhr ? QStringLiteral("khr") : QStringLiteral("ktr"));
            OpenDoc(gKabalaLineFile, hhr ? QStringLiteral("khm") : QStringLiteral("ktm"));
            gKabalaHeadCount = gKabalaHeadFile.count();
            gKabalaLineCount = gKabalaLineFile.count();
        }
    } else if (receiptKinds.contains(headExt)) {
        OpenDoc(gKabalaHeadFile, headExt);
        gMismachHeadCount = gKabalaHeadCount = gMismachCount = gKabalaHeadFile.count();
        OpenDoc(gKabalaLineFile, lineExt);
        gMismachLineCount = gKabalaLineCount = gKabalaLineFile.count();
    }
    gMismachLineCountSaved = gMismachLineCount;
}

void RecoverDocumentSaves() {
    for (const KindFiles& k : kKinds) RecoverDocumentSave(gMismachPath + QLatin1String(k.head));
}

std::int32_t NextMismachNumber() {
    if (gMismachKind < 1 || gMismachKind > kMismachKindCount) return gNextMismachNumber;
    const RecordFile& head = IsReceiptKind(gMismachKind) ? gKabalaHeadFile : gMismachHeadFile;
    const std::int32_t count = head.isOpen() ? head.count() : 0;
    gNextMismachNumber = count + gFirstNumbers[std::size_t(gMismachKind - 1)];
    return gNextMismachNumber;
}

void OpenFileHms() {
    if (gHmsFile.isOpen()) return;
    gHmsFile.open(gMismachPath + QStringLiteral("hms"), kHmsLength, RecordFile::Access::Shared);
    for (int n = 1; n <= kMismachKindCount; ++n) {
        gHmsFile.read(n, gRecHms);
        gFirstNumbers[std::size_t(n - 1)] = gRecHms.firstNumber;
    }
}

void LoadMismachRemarks() {
    gMismachRemarksPresent = false;
    if (gMismachKind < 1 || gMismachKind > kMismachKindCount) return;
    OpenFileHms();
    gHmsFile.read(gMismachKind, gRecHms);
    for (const auto& line : gRecHms.remarks) {
        if (!line.isBlank()) {
            gMismachRemarksPresent = true;
            break;
        }
    }
}

void MismachKindFromPrintKind() {
    if (gMismachPrintKind >= 1 && gMismachPrintKind <= kMismachKindCount)
        gMismachKind = kKindOfPrintKind[gMismachPrintKind - 1];
}

void OpenFileHir() { OpenLinked(gHirFile, "hir", gHirCount); }
void OpenFileHim() { OpenLinked(gHimFile, "him", gHimCount); }
void OpenFileKdr() { OpenLinked(gKdrFile, "kdr", gKdrCount); }
void OpenFileKdm() { OpenLinked(gKdmFile, "kdm", gKdmCount); }

void CloseLinkedMismachFiles() {
    gHirFile.close();
    gHimFile.close();
    gKdrFile.close();
    gKdmFile.close();
}

void OpenFileTna() {
    if (!gTnaFile.isOpen())
        gTnaFile.open(gMismachPath + QStringLiteral("tna"), kTnaLength, RecordFile::Access::Shared);
}

void OpenFileKtl() {
    if (!gKtlFile.isOpen())
        gKtlFile.open(gIndPath + QStringLiteral("ktl"), kKtlLength, RecordFile::Access::Shared);
}

void SetPtihatShanaHandler(std::function<void()> show) { PtihatShanaHandler() = std::move(show); }

bool HasPtihatShanaH() { return bool(PtihatShanaHandler()); }

void ShowPtihatShanaH() {
    if (PtihatShanaHandler()) PtihatShanaHandler()();
}

void RegisterIssuingHooks() {
    TikHooks& h = GetTikHooks();
    h.OpenShanaMismachim = EnterShanaMismachim;
    h.OpenFileHms = OpenFileHms;
    h.OpenFileKtl = OpenFileKtl;
    h.OpenFileTna = OpenFileTna;
    SetCurrentMismachKindSource([] { return gMismachKind; });
    RegisterIssuingWindows();
}

} // namespace kem
