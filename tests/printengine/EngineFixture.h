#pragma once
// A print engine on a fresh drive, with scripted message boxes and no
// printer; helpers that read the spool back from disk.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"
#include "support/TempDrive.h"

namespace kem::test {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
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

    // Every record of tilo.rpt as it lies on disk.
    std::vector<RecPrintItem> items() const {
        RecordFile f;
        f.open(QStringLiteral("tilo.rpt"), int(sizeof(RecPrintItem)), RecordFile::Access::ReadOnly);
        std::vector<RecPrintItem> v(std::size_t(f.count()));
        for (std::size_t i = 0; i < v.size(); ++i) f.read(std::int32_t(i + 1), v[i]);
        return v;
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
