#pragma once
// What the report benchmarks share: genbook's year (generated when the host
// folder holds no journal yet) with its files open, and message boxes that
// answer at once.
#include <QDir>
#include <QString>

#include "genbook.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"

namespace kem::bench {

// Drive C is the host folder; business file 0001, tax year 2024, generated
// when missing; the year settings, index, journal, customer index and month
// and VAT control file open.
inline void OpenBenchBook(const QString& hostFolder) {
    UseHostFolder(QDir(hostFolder).absolutePath());
    SelectBook(QStringLiteral("0001"), 2024);
    if (!FileExists(gIndPath + QStringLiteral("klt"))) GenerateBook(BookSize{});
    OpenFileHagdarot();
    OpenFileInd();
    OpenFileKlt();
    OpenFileLkh();
    OpenFileMam();
}

// Message boxes answer OK at once and nothing is opened on the desktop.
class SilentInteraction : public InteractionHandler {
public:
    int messageBox(const MsgBoxRequest&) override { return kMsgOk; }
    void beep() override {}
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString&) override { return true; }
};

} // namespace kem::bench
