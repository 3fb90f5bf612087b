/*
 * Answers the program's common dialogs from queues the test fills, so that a dialog does not wait
 * for a user. An object becomes the dialogs handler when it is built and leaves none set when it
 * is destroyed. Each dialog call first records what it was asked, then takes one answer from the
 * queue of its kind; a cancel leaves the caller's value as it came.
 */
#include "support/ScriptedDialogs.h"

#include <QPrinter>

#include "support/TempDrive.h"

namespace kem::test {
namespace {

// The next answer: false when it cancels (or none is queued).
template <typename T>
bool take(std::deque<std::optional<T>>& q, T& out) {
    if (q.empty()) return false;
    const bool has = q.front().has_value();
    if (has) out = *q.front();
    // A queued cancel is used up too: with std::nullopt and then 5 queued, the first call returns
    // false and the second gives 5.
    q.pop_front();
    return has;
}

} // namespace

ScriptedDialogs::ScriptedDialogs() { SetDialogsHandler(this); }
ScriptedDialogs::~ScriptedDialogs() { SetDialogsHandler(nullptr); }

bool ScriptedDialogs::chooseColor(quint32& color) {
    colorRequests.append(color);
    return take(colors_, color);
}

bool ScriptedDialogs::chooseFont(FontChoice& font) {
    fontRequests.append(font);
    return take(fonts_, font);
}

bool ScriptedDialogs::choosePrinter(QPrinter& printer) {
    printerRequests.append(printer.pageLayout().orientation());
    printerDocNames.append(printer.docName());
    printerProposedFiles.append(printer.outputFileName());
    // Runs before the answer is taken, so an answer it queues still counts for this dialog.
    if (whilePrinterShown) whilePrinterShown();
    QString pdf;
    if (!take(printers_, pdf)) return false;
    if (pdf.isEmpty()) pdf = printer.outputFileName();
    if (pdf.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
}

bool ScriptedDialogs::printerProperties(QPrinter& printer) {
    propertiesRequests.append(printer.resolution());
    int dpi = 0;
    if (!take(properties_, dpi)) return false;
    printer.setResolution(dpi);
    return true;
}

bool ScriptedDialogs::openFile(const FileDialogRequest& request, QString& path) {
    openRequests.append(request);
    ExpectNoMaintenanceLock(QStringLiteral("the open dialog ") + request.title);
    return take(opens_, path);
}

bool ScriptedDialogs::saveFile(const FileDialogRequest& request, QString& path) {
    saveRequests.append(request);
    ExpectNoMaintenanceLock(QStringLiteral("the save dialog ") + request.title);
    return take(saves_, path);
}

} // namespace kem::test
