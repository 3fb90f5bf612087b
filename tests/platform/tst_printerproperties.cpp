// The printer's own settings: what CUPS says of a printer's trays, and the
// small Hebrew dialog that shows paper, trays and qualities and prints
// nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

#include "platform/PrinterProperties.h"

using namespace kem;

namespace {

// Only the ASCII letters count, so Hebrew, digits and punctuation pass, and an empty text gives
// false.
bool HasLatinLetter(const QString& text) {
    for (QChar c : text)
        if ((c >= QChar('a') && c <= QChar('z')) || (c >= QChar('A') && c <= QChar('Z'))) return true;
    return false;
}

} // namespace

TEST(PrinterProperties, TraysOfTheCupsOptions) {
    // Each row is a keyword, a slash, a label and a colon, then the choices, with a star before
    // the one in force. InputSlot stands between two other rows, so the parser must find its row
    // by the keyword and stop at the row's end.
    const QString lpoptions = QStringLiteral("PageSize/Media Size: Letter *A4 Legal\n"
                                             "InputSlot/Media Source: Auto *Tray2 Tray1 Manual\n"
                                             "Resolution/Output Resolution: 300dpi *600dpi\n");
    QString chosen;
    // The star is a mark and not part of the name: "*Tray2" comes back as "Tray2" in the list, at
    // its own place in the order, and again through the pointer.
    EXPECT_EQ(CupsOptionChoices(lpoptions, QStringLiteral("InputSlot"), &chosen),
              (QStringList{"Auto", "Tray2", "Tray1", "Manual"}));
    EXPECT_EQ(chosen, QStringLiteral("Tray2"));
    // An option that is not in the text and a text that is empty both give an empty list; the
    // pointer for the chosen one may be left out.
    EXPECT_TRUE(CupsOptionChoices(lpoptions, QStringLiteral("Duplex")).isEmpty());
    EXPECT_TRUE(CupsOptionChoices(QString(), QStringLiteral("InputSlot")).isEmpty());

    EXPECT_EQ(TrayText(QStringLiteral("Tray2")), QStringLiteral("מגש 2"));
    EXPECT_EQ(TrayText(QStringLiteral("Manual")), QStringLiteral("הזנה ידנית"));
    EXPECT_EQ(TrayText(QStringLiteral("Auto")), QStringLiteral("בחירה אוטומטית"));
    EXPECT_EQ(TrayText(QStringLiteral("PhotoTray")), QStringLiteral("PhotoTray")) << "the printer's own name";
    EXPECT_EQ(ResolutionText(600), QStringLiteral("600 נקודות לאינץ'"));
}

TEST(PrinterProperties, TheDialogShowsThePrintersSettingsInHebrewAndPrintsNothing) {
    // No current value is the first of its list (A4, Tray1 and 600 each stand second), so a dialog
    // that merely showed the first entries would fail below.
    PrinterOwnSettings s;
    s.printerName = QStringLiteral("Office Laser");
    s.model = QStringLiteral("Generic PCL Laser");
    s.pageSizes = {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4)};
    s.pageSize = QPageSize(QPageSize::A4);
    s.trays = {QStringLiteral("Auto"), QStringLiteral("Tray1"), QStringLiteral("Manual")};
    s.tray = QStringLiteral("Tray1");
    s.resolutions = {300, 600, 1200};
    s.resolution = 600;
    PrinterPropertiesDialog d(s);

    EXPECT_EQ(d.windowTitle(), QStringLiteral("מאפייני מדפסת"));
    EXPECT_EQ(d.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(d.lblPrinter->text(), QStringLiteral("Office Laser"));
    EXPECT_EQ(d.cboPaper->currentText(), QPageSize(QPageSize::A4).name());
    EXPECT_FALSE(d.cboPaper->isEnabled()) << "the program's pages are A4";
    EXPECT_EQ(d.cboTray->currentText(), QStringLiteral("מגש 1"));
    EXPECT_EQ(d.cboTray->count(), 3);
    EXPECT_EQ(d.cboResolution->currentText(), QStringLiteral("600 נקודות לאינץ'"));
    // Every word of the dialog is Hebrew, but the printer's and the paper's
    // own names; it has no button that prints and no output file.
    for (const QLabel* l : d.findChildren<QLabel*>()) {
        // The model has no label member used here, so its label is known by its text.
        if (l == d.lblPrinter || l->text() == s.model) continue;
        EXPECT_FALSE(HasLatinLetter(QString(l->text()).remove(QStringLiteral("A4")))) << l->text().toStdString();
    }
    QStringList buttons;
    for (const QAbstractButton* b : d.findChildren<QAbstractButton*>()) buttons << b->text();
    // Sorted so that the order in which the buttons were made does not matter; alef sorts before
    // bet. The exact list also rules out a third button.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("אישור"), QStringLiteral("ביטול")}));
    // An editable combo box holds a line edit too, so this also keeps the three lists to choosing
    // only.
    EXPECT_TRUE(d.findChildren<QLineEdit*>().isEmpty());

    d.cboTray->setCurrentIndex(2);
    // Found by the number kept as the entry's data, not by its Hebrew text.
    d.cboResolution->setCurrentIndex(d.cboResolution->findData(1200));
    const PrinterOwnSettings chosen = d.chosen();
    // The choice comes back under the printer's own tray name, the third of s.trays, not as the
    // Hebrew text shown.
    EXPECT_EQ(chosen.tray, QStringLiteral("Manual"));
    EXPECT_EQ(chosen.resolution, 1200);
    QPrinter printer;
    ApplyPrinterOwnSettings(printer, chosen);
    EXPECT_EQ(printer.resolution(), 1200);

    // A printer that names no trays and no qualities: its defaults, shown.
    PrinterOwnSettings plain;
    plain.printerName = QStringLiteral("test");
    plain.pageSize = QPageSize(QPageSize::A4);
    PrinterPropertiesDialog p(plain);
    EXPECT_EQ(p.cboTray->currentText(), QStringLiteral("ברירת המחדל של המדפסת"));
    EXPECT_FALSE(p.cboTray->isEnabled());
    EXPECT_EQ(p.cboResolution->currentText(), QStringLiteral("ברירת המחדל של המדפסת"));
    // The default shown is only a text: what is chosen stays 0 and an empty tray name.
    EXPECT_EQ(p.chosen().resolution, 0);
    EXPECT_TRUE(p.chosen().tray.isEmpty());
}
