#pragma once
// Readable lines of a print spool, for tests and for anyone looking into what
// a report recorded: one line per item, with its number, page and kind and
// every field that is not zero or blank.
#include <cstdint>

#include <QString>
#include <QStringList>

#include "printengine/PrintRecords.h"

namespace kem {

// "#12 page=1 kind=2 x=850.5 y=1200 font=David size=12 text=\"abc\" ..."
QString DumpItem(std::int32_t number, const RecPrintItem& item);
QString DumpDefs(const RecPrintDefs& defs);

// Every item of an item file (a host path or a program path); empty with
// the error in the first line when it cannot be read.
QStringList DumpItemFile(const QString& path);
QStringList DumpDefsFile(const QString& path);

// The name of an item kind ("KindTextNewLine"), or its number.
QString ItemKindName(std::int16_t kind);

} // namespace kem
