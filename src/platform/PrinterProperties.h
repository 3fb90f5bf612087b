#pragma once
// The printer's own settings, shown for one printer in Hebrew: its paper,
// its trays and its print qualities. A small dialog of the program's; it
// holds nothing that prints. What the printer offers is read from the
// printer system (QPrinterInfo, and the trays from CUPS's options of the
// printer through lpoptions).
#include <QDialog>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPrinter;

namespace kem {

struct PrinterOwnSettings {
    QString printerName;
    QString model;                 // make and model as the printer system names it
    QList<QPageSize> pageSizes;    // the paper the printer takes
    QPageSize pageSize;            // the paper of the program's pages
    QStringList trays;             // the printer's own tray keys (CUPS "InputSlot")
    QString tray;                  // the tray chosen; empty: the printer's default
    QList<int> resolutions;        // dots per inch the printer offers
    int resolution = 0;            // the one chosen; 0: the printer's own
};

// What the printer bound to printer offers, and what it is set to.
PrinterOwnSettings ReadPrinterOwnSettings(const QPrinter& printer);
// Sets the chosen tray and resolution on the printer.
void ApplyPrinterOwnSettings(QPrinter& printer, const PrinterOwnSettings& settings);

// The choices of one option in the text of "lpoptions -l" ("InputSlot/Media
// Source: *Auto Tray1 Manual"), in order; chosen gets the one marked "*".
QStringList CupsOptionChoices(const QString& lpoptionsText, const QString& option, QString* chosen = nullptr);
// A tray as a Hebrew user reads it ("Tray2" "מגש 2", "Manual" "הזנה ידנית");
// a tray of a name not known here keeps the printer's name.
QString TrayText(const QString& trayKey);
// "600 נקודות לאינץ'".
QString ResolutionText(int dpi);

class PrinterPropertiesDialog final : public QDialog {
public:
    explicit PrinterPropertiesDialog(const PrinterOwnSettings& settings, QWidget* parent = nullptr);
    // The settings with the user's choices.
    PrinterOwnSettings chosen() const;

    QLabel* lblPrinter = nullptr;
    QComboBox* cboPaper = nullptr;
    QComboBox* cboTray = nullptr;
    QComboBox* cboResolution = nullptr;

private:
    PrinterOwnSettings settings_;
};

} // namespace kem
