// spooldump [folder | tilo.rpt [tilo.dfn]]
//
// Prints a print job's spool as readable lines: the definitions record of
// tilo.dfn, then one line per item of tilo.rpt with its number, page, kind
// and every field that is not zero or blank. Paths are host paths; without
// arguments the files of the current folder are read.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "printengine/SpoolDump.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString rpt = QStringLiteral("tilo.rpt"), dfn = QStringLiteral("tilo.dfn");
    if (!args.isEmpty()) {
        if (QFileInfo(args[0]).isDir()) {
            rpt = QDir(args[0]).filePath(rpt);
            dfn = QDir(args[0]).filePath(dfn);
        } else {
            rpt = args[0];
            dfn = args.size() > 1 ? args[1] : QFileInfo(rpt).dir().filePath(dfn);
        }
    }
    rpt = QFileInfo(rpt).absoluteFilePath();
    dfn = QFileInfo(dfn).absoluteFilePath();
    if (QFileInfo::exists(dfn))
        for (const QString& l : kem::DumpDefsFile(dfn)) std::printf("%s\n", l.toUtf8().constData());
    for (const QString& l : kem::DumpItemFile(rpt)) std::printf("%s\n", l.toUtf8().constData());
    return 0;
}
