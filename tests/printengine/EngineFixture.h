#pragma once
// A print engine on a fresh drive, with scripted message boxes and no
// printer; helpers that read the spool back from disk.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/PrintSurface.h"
#include "printengine/TiloPrintEngine.h"
#include "support/Spool.h"
#include "support/TempDrive.h"

namespace kem::test {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        // Each test measures its texts itself, not with another test's widths.
        ForgetTextWidths();
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
    }
    ~EngineTest() override {
        e->CloseSpoolFiles();
        SetDefaultPrinterProbe({});
    }

    // A job in Hebrew mode, as every report starts one.
    void start() {
        QString path = QStringLiteral("C:\\kem_win\\tilotochnot");
        e->StartTiloPrintPreview(path, false);
    }

    // Every record of tilo.rpt.
    std::vector<RecPrintItem> items() const {
        return test::SpoolItems(*e);
    }
    std::vector<std::int16_t> kinds() const {
        std::vector<std::int16_t> k;
        for (const RecPrintItem& r : items()) k.push_back(r.Kind);
        return k;
    }
    static QString text(const RecPrintItem& r) { return r.Text.str(); }

    TempDrive drive;
    ScriptedInteraction ui;
    std::unique_ptr<TiloPrintEngine> e = std::make_unique<TiloPrintEngine>();
};

using Kinds = std::vector<std::int16_t>;

} // namespace kem::test
