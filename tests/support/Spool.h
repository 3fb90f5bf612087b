#pragma once
// The items of the print job being made, or of the last one, read out of
// this user's tilo.rpt of the station once the engine has put in it every
// item it holds back.
#include <vector>

#include "platform/RecordFile.h"
#include "printengine/PrintRecords.h"
#include "printengine/TiloPrintEngine.h"

namespace kem::test {

// Every item in record order; none when there is no tilo.rpt.
inline std::vector<RecPrintItem> SpoolItems(const TiloPrintEngine& engine = PrintEngine()) {
    engine.ItemFile.flush();
    RecordFile f;
    if (f.tryOpen(SpoolItemFile(), int(sizeof(RecPrintItem)), RecordFile::Access::ReadOnly) != 0)
        return {};
    std::vector<RecPrintItem> v(std::size_t(f.count()));
    for (std::size_t i = 0; i < v.size(); ++i) f.read(std::int32_t(i + 1), v[i]);
    return v;
}

// An item that draws a text (of any of the text kinds).
inline bool IsSpoolText(const RecPrintItem& r) { return r.Kind >= KindText && r.Kind <= KindTextBetweenNewLine; }

} // namespace kem::test
