#pragma once
// A business file with a customer index for the master-data tests, and
// scripted message boxes.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "shared/tikhooks.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/VsGrid.h"
#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "support/BusinessFile.h"
#include "support/TempDrive.h"

namespace kem::test {

// An account as the card would write it, with a complete address.
inline RecLkh Account(const QString& code, const QString& name, int group, int cut = 0) {
    RecLkh r = NewLkhRecord();
    r.code.set(code);
    r.name.set(name);
    r.group = std::int16_t(group);
    r.cut = std::int16_t(cut);
    r.street.set(QStringLiteral("הרצל"));
    r.houseNumber.set(QStringLiteral("1"));
    r.town.set(QStringLiteral("חיפה"));
    r.zip.set(QStringLiteral("3100000"));
    return r;
}

// The master-data globals as a fresh start of the program leaves them, on
// the business file in use, with the customer index open.
inline void SetUpLkhGlobals() {
    gRecHgdrWin = RecHgdrWin{};
    gShnatMasNum = 2024;
    gDirty = false;
    gFormLoading = false;
    gAddNewMode = false;
    gChooseForKfula = false;
    gChooseGridsBuilt = false;
    gChooseSortCol = 0;
    gChooseFirstKey = 0;
    SetCurrentMismachKindSource(nullptr);
    gChosenLakoach = 0;
    gLakoachKind = kKindCustomers;
    OpenFileLkh();
}

// A station in a child process: the business file on the parent's drive
// `root`, the master-data globals, the customer index open, scripted boxes.
struct LkhStation {
    explicit LkhStation(const QString& root) {
        DriveMap::useRootForTests(root);
        UseBusinessFile(QStringLiteral("0001"), 2024);
        SetInteractionHandler(&ui);
        SetUpLkhGlobals();
    }
    ~LkhStation() { SetInteractionHandler(nullptr); }
    ScriptedInteraction ui;
};

// The codes the chooser lists for the kind, as a window picking an account
// opens it, with the group each row shows.
inline std::string ChooserRows(int kind) {
    gLakoachKind = kind;
    gChoosePickMode = 1;
    frmChooseCust w;
    QStringList rows;
    for (int r = 1; r < w.grid()->Rows(); ++r)
        rows << w.grid()->TextMatrix(r, kColKodLakoha) + QLatin1Char('/') + w.grid()->TextMatrix(r, kColKvuza);
    return rows.join(QStringLiteral(", ")).toStdString();
}

class LkhFixture {
public:
    LkhFixture() {
        SetInteractionHandler(&ui);
        SetUpLkhGlobals();
    }
    ~LkhFixture() { SetInteractionHandler(nullptr); }

    // Appends accounts to the index; returns the number of the last one.
    std::int32_t add(const RecLkh& r) {
        OpenFileLkh();
        const std::int32_t n = gLkhFile.append(r);
        gLkhCount = gLkhFile.count();
        return n;
    }
    RecLkh record(std::int32_t n) const {
        RecLkh r;
        gLkhFile.read(n, r);
        return r;
    }

    BusinessFile file;
    ScriptedInteraction ui;
};

} // namespace kem::test

namespace kem::test {

// A nine-digit number with the right check digit, from eight digits.
inline QString WithCheckDigit(const QString& eight) {
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        int v = (eight[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 2);
        if (v > 9) v = v / 10 + v % 10;
        sum += v;
    }
    return eight + QString::number((10 - sum % 10) % 10);
}

} // namespace kem::test
