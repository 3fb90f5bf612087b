#include "masterdata/mdlChooseGrids.h"

#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/VsGridModel.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/tikhooks.h"

namespace kem {
namespace {

struct ChooseColumn {
    const char* key;
    const char* header;
    int width;
    CellAlign align;
    CellAlign fixedAlign;
    bool hidden;
};

constexpr CellAlign kRight = CellAlign::RightCenter;
constexpr CellAlign kCentre = CellAlign::CenterCenter;

const ChooseColumn kColumns[kChooseGridCols] = {
    {"shamlakoha", "שם לקוח", 3270, kRight, kRight, false},
    {"kodlakoha", "קוד לקוח", 1005, kRight, kRight, false},
    {"siduri", "סדורי", 555, kRight, kRight, false},
    {"street", "רחוב ומספר", 1800, kRight, kRight, false},
    {"town", "עיר ומיקוד", 1800, kRight, kRight, false},
    {"kvuza", "קבוצה", 555, kCentre, kCentre, false},
    {"maftehakfula", "חש' בהנה\"ח כפולה", 1530, kRight, kCentre, true},
    {"tel", "מס' טלפון", 1515, kRight, kRight, false},
    {"mail", "דואר אלק'", 1500, kRight, kRight, false},
    {"", "", -1, CellAlign::General, CellAlign::General, true},
};

void (*gCloseChooser)() = nullptr;

// The lists a build of the kind writes.
std::vector<int> KindsOfBuild(int kind) {
    if (kind == kKindWholeIndex)
        return {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet};
    if (ChooseGridName(kind).isEmpty()) return {};
    return {kind};
}

} // namespace

void SetChooserCloser(void (*close)()) { gCloseChooser = close; }

VsGridModel& ChooseWorkGrid() {
    static VsGridModel* grid = [] {
        auto* g = new VsGridModel();
        SetupChooseGridLayout(*g);
        return g;
    }();
    return *grid;
}

void SetupChooseGridLayout(VsGridModel& grid) {
    grid.setNotify(false);
    grid.setRows(0);
    grid.setCols(kChooseGridCols);
    grid.setRows(1);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    GridProps& p = grid.propsForWrite();
    p.fontName = QStringLiteral("MS Sans Serif");
    p.fontSize = 8.25;
    grid.propsChanged();
    for (int c = 0; c < kChooseGridCols; ++c) {
        const ChooseColumn& col = kColumns[c];
        grid.setColKey(c, QString::fromLatin1(col.key));
        grid.setText(0, c, QString::fromUtf8(col.header));
        if (col.width >= 0) grid.setColWidth(c, col.width);
        grid.setColAlign(c, col.align);
        grid.setColFixedAlign(c, col.fixedAlign);
        grid.setColHidden(c, col.hidden);
    }
    grid.setNotify(true);
}

QString ChooseGridName(int kind) {
    switch (kind) {
    case kKindCustomers: return QStringLiteral("gcust");
    case kKindSuppliers: return QStringLiteral("gsapak");
    case kKindBanks: return QStringLiteral("gbank");
    case kKindCardCompanies: return QStringLiteral("gashrai");
    case kKindBalanceSheet: return QStringLiteral("gmazan");
    default: return {};
    }
}

QString ChooseGridFile(int kind) {
    const QString name = ChooseGridName(kind);
    return name.isEmpty() ? QString() : gIndPath + name;
}

QStringList ChooseGridCells(const RecLkh& r, std::int32_t recNo) {
    QStringList c;
    c.reserve(kChooseGridCols);
    c << r.name.trimmed() << r.code.trimmed() << QString::number(recNo)
      << r.street.trimmed() + QLatin1Char(' ') + r.houseNumber.trimmed()
      << r.town.trimmed() + QLatin1Char(' ') + r.zip.trimmed() << QString::number(r.group)
      << r.doubleEntryKey.trimmed() << r.phone.trimmed() << r.email.trimmed() << QString::number(r.cut);
    return c;
}

QString ChooseGridRowText(const RecLkh& r, std::int32_t recNo) {
    const QChar tab(u'\t');
    return r.name.str() + tab + r.code.str() + tab + QString::number(recNo) + tab + r.street.trimmed() +
           QLatin1Char(' ') + r.houseNumber.trimmed() + tab + QLatin1Char(' ') + r.town.trimmed() +
           QLatin1Char(' ') + r.zip.trimmed() + tab + QString::number(r.group) + tab + r.doubleEntryKey.str() +
           tab + r.phone.trimmed() + tab + r.email.trimmed();
}

bool BelongsToChooseGrid(int kind, int group, int cut) {
    if (kind == kKindBalanceSheet) return group > 1000;
    int low = 0, high = 0;
    if (!GroupRangeOfKind(kind, low, high)) return false;
    if (cut == 99 && gRecHgdrWin.noHatach99.str() == QStringLiteral("1")) return false;
    return group >= low && group <= high;
}

namespace {

// Writes the lists of `kinds` from the index as it stands.
void WriteChooseGridsOf(const std::vector<int>& kinds) {
    OpenFileLkh();
    if (gLkhCount <= 0 || kinds.empty()) return;

    // One pass over the index in record order; each list takes the rows
    // that belong in it.
    std::vector<std::vector<QStringList>> rows(kinds.size());
    RecordScanner scan(gLkhFile, 1, gLkhCount);
    while (const RecLkh* r = scan.nextAs<RecLkh>()) {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (BelongsToChooseGrid(kinds[i], r->group, r->cut)) rows[i].push_back(ChooseGridCells(*r, scan.number()));
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        VsGridModel grid;
        SetupChooseGridLayout(grid);
        grid.setNotify(false);
        grid.setRows(1 + int(rows[i].size()));
        for (std::size_t n = 0; n < rows[i].size(); ++n)
            for (int c = 0; c < kChooseGridCols; ++c) grid.setText(int(n) + 1, c, rows[i][n][c]);
        grid.saveFile(ChooseGridFile(kinds[i]));
    }
}

// The five lists, in the order a build of the whole index writes them.
const std::vector<int>& ListKinds() {
    static const std::vector<int> kinds = KindsOfBuild(kKindWholeIndex);
    return kinds;
}

} // namespace

void WriteChooseGrids(int kind) { WriteChooseGridsOf(KindsOfBuild(kind)); }

void BuildChooseGrids() {
    OpenFileLkh();
    if (gLkhCount <= 0) return;
    {
        HourglassScope hourglass;
        gChooseGridsBuilt = true;
        ChooseWorkGrid().setRows(1);
        WriteChooseGrids(gLakoachKind);
    }
    if (gCloseChooser) gCloseChooser();
    ShellBackToMainMenu();
    gChooseGridsBuilt = false;
}

void AddToPickList(int kind, const RecLkh& rec, std::int32_t recNo) {
    const QString path = ChooseGridFile(kind);
    if (path.isEmpty()) return;
    VsGridModel& work = ChooseWorkGrid();
    if (!FileExists(path) || !work.loadFile(path)) {
        SetupChooseGridLayout(work);
        WriteChooseGrids(kind);
        return;
    }
    if (BelongsToChooseGrid(kind, rec.group, rec.cut)) work.addItem(ChooseGridRowText(rec, recNo));
    work.saveFile(path);
}

void KeepPickListsInStep(const RecLkh* before, const RecLkh& after, std::int32_t recNo) {
    std::vector<int> rewrite;
    for (const int kind : ListKinds()) {
        const bool is = BelongsToChooseGrid(kind, after.group, after.cut);
        if (!before) {
            if (is) AddToPickList(kind, after, recNo);
            continue;
        }
        const bool was = BelongsToChooseGrid(kind, before->group, before->cut);
        if (was != is || (is && ChooseGridCells(*before, recNo) != ChooseGridCells(after, recNo)))
            rewrite.push_back(kind);
    }
    WriteChooseGridsOf(rewrite);
}

void RebuildPickListOfKind(int kind) {
    ChooseWorkGrid().setRows(1);
    const QString path = ChooseGridFile(kind);
    if (path.isEmpty()) return;
    if (FileExists(path)) DeleteFile(path);
    gLakoachKind = kind;
    BuildChooseGrids();
}

void RegisterMasterDataHooks() { GetTikHooks().BuildChooseGrids = [] { BuildChooseGrids(); }; }

} // namespace kem
