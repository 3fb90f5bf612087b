#pragma once
// Test fixture: the common dialogs answered from queues, every request
// recorded. A dialog with no answer queued is cancelled.
#include <deque>
#include <functional>
#include <optional>

#include <QList>
#include <QPageLayout>
#include <QString>

#include "platform/Dialogs.h"

namespace kem::test {

class ScriptedDialogs : public DialogsHandler {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers for the coming dialogs of each kind, in order; std::nullopt
    // (or nothing queued) cancels.
    void answerColor(std::optional<quint32> color) { colors_.push_back(color); }
    void answerFont(std::optional<FontChoice> font) { fonts_.push_back(font); }
    void answerOpen(std::optional<QString> winPath) { opens_.push_back(winPath); }
    void answerSave(std::optional<QString> winPath) { saves_.push_back(winPath); }
    // The next printer dialog is confirmed and sends the print to a PDF file
    // (host path); an empty path takes the file the dialog proposes (none
    // proposed cancels); std::nullopt cancels it.
    void answerPrinter(std::optional<QString> pdfHostPath) { printers_.push_back(pdfHostPath); }
    // Run while each printer dialog is up, before it is answered (another
    // station's change at that moment).
    std::function<void()> whilePrinterShown;
    // The next printer properties are confirmed with this resolution (dots
    // per inch); std::nullopt cancels.
    void answerPrinterProperties(std::optional<int> dpi) { properties_.push_back(dpi); }

    bool chooseColor(quint32& color) override;
    bool chooseFont(FontChoice& font) override;
    bool choosePrinter(QPrinter& printer) override;
    bool printerProperties(QPrinter& printer) override;
    bool openFile(const FileDialogRequest& request, QString& path) override;
    bool saveFile(const FileDialogRequest& request, QString& path) override;

    // What the program asked.
    QStringList printerProposedFiles; // the PDF printer's file each printer dialog proposed (host)
    QList<quint32> colorRequests;
    QList<FontChoice> fontRequests;
    QList<QPageLayout::Orientation> printerRequests; // orientation the printer came with
    QList<QString> printerDocNames;
    QList<int> propertiesRequests; // the resolution the printer came with
    QList<FileDialogRequest> openRequests, saveRequests;

private:
    std::deque<std::optional<quint32>> colors_;
    std::deque<std::optional<FontChoice>> fonts_;
    std::deque<std::optional<QString>> opens_, saves_, printers_;
    std::deque<std::optional<int>> properties_;
};

} // namespace kem::test
