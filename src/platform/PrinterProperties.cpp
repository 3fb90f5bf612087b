/*
 * Gathers one printer's paper, trays and resolutions, lets the user change the tray and the
 * resolution in a dialog, and puts the choice on the QPrinter. ReadPrinterOwnSettings fills a
 * PrinterOwnSettings from QPrinterInfo, the output of lpoptions and the engine's job options. The
 * dialog keeps a copy of it, and chosen() gives that copy back with the two choices for
 * ApplyPrinterOwnSettings. An empty tray or a resolution of 0 stands for the printer's default,
 * and applying it leaves that setting of the QPrinter as it is.
 */
#include "platform/PrinterProperties.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace kem {
namespace {

// The CUPS options a printer of the CUPS print engine sends with its job,
// as name and value pairs (the engine's own property key).
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
// Compared exactly, case included, with the names lpoptions prints and with those in the job
// options.
const QString kInputSlot = QStringLiteral("InputSlot");

// Runs lpoptions and waits for it, which blocks the caller for up to about six seconds. No such
// program, no printer name, a timeout and a failing exit code all give an empty text, which
// CupsOptionChoices turns into an empty list of trays.
QString LpOptionsText(const QString& printerName) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("lpoptions"));
    if (exe.isEmpty() || printerName.isEmpty()) return QString();
    QProcess p;
    p.start(exe, {QStringLiteral("-p"), printerName, QStringLiteral("-l")});
    if (!p.waitForFinished(5000)) {
        p.kill();
        // Gives the killed process time to end before p is destroyed.
        p.waitForFinished(1000);
        return QString();
    }
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// The list is flat: name, value, name, value. No engine, or an engine without this property, gives
// an empty list.
QStringList EngineCupsOptions(const QPrinter& printer) {
    QPrintEngine* engine = printer.printEngine();
    return engine ? engine->property(kCupsOptions).toStringList() : QStringList();
}

QLabel* ValueLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// Only the first line of the option counts. `chosen` is left untouched when the option is absent
// or none of its choices is marked, so the caller sets its starting value.
QStringList CupsOptionChoices(const QString& lpoptionsText, const QString& option, QString* chosen) {
    for (const QString& line : lpoptionsText.split(QChar('\n'))) {
        const qsizetype colon = line.indexOf(QChar(':'));
        // For "InputSlot/Media Source: *Auto Tray1 Manual" the part before the colon is cut at the
        // slash to "InputSlot"; the choices are then Auto, Tray1 and Manual, with Auto as the
        // chosen one.
        if (colon < 0 || line.left(colon).section(QChar('/'), 0, 0).trimmed() != option) continue;
        QStringList choices;
        for (QString c : line.mid(colon + 1).split(QChar(' '), Qt::SkipEmptyParts)) {
            if (c.startsWith(QChar('*'))) {
                c.remove(0, 1);
                if (chosen) *chosen = c;
            }
            choices.append(c);
        }
        return choices;
    }
    return {};
}

QString TrayText(const QString& key) {
    static const QHash<QString, QString> kNames = {
        {QStringLiteral("auto"), QStringLiteral("בחירה אוטומטית")},
        {QStringLiteral("default"), QStringLiteral("ברירת המחדל של המדפסת")},
        {QStringLiteral("manual"), QStringLiteral("הזנה ידנית")},
        {QStringLiteral("manualfeed"), QStringLiteral("הזנה ידנית")},
        {QStringLiteral("upper"), QStringLiteral("מגש עליון")},
        {QStringLiteral("middle"), QStringLiteral("מגש אמצעי")},
        {QStringLiteral("lower"), QStringLiteral("מגש תחתון")},
        {QStringLiteral("envelope"), QStringLiteral("מעטפות")},
        {QStringLiteral("largecapacity"), QStringLiteral("מגש בקיבולת גבוהה")},
        {QStringLiteral("multipurpose"), QStringLiteral("מגש רב-תכליתי")},
        {QStringLiteral("bypass"), QStringLiteral("מגש רב-תכליתי")},
        {QStringLiteral("cassette"), QStringLiteral("קסטה")},
    };
    // Lower case is for the lookup only: "ManualFeed" finds "manualfeed", while an unknown key is
    // returned below with its own spelling.
    const QString k = key.toLower();
    if (const auto it = kNames.constFind(k); it != kNames.constEnd()) return *it;
    static const QString kTray = QStringLiteral("tray");
    // "Tray2" leaves "2" after the prefix and gets the numbered text. A bare "Tray" has no number
    // to read, and "TrayA" fails the conversion, so both keep the printer's name.
    if (k.startsWith(kTray) && k.size() > kTray.size()) {
        bool number = false;
        const int n = k.mid(kTray.size()).toInt(&number);
        if (number) return QStringLiteral("מגש ") + QString::number(n);
    }
    return key;
}

QString ResolutionText(int dpi) { return QString::number(dpi) + QStringLiteral(" נקודות לאינץ'"); }

PrinterOwnSettings ReadPrinterOwnSettings(const QPrinter& printer) {
    PrinterOwnSettings s;
    s.printerName = printer.printerName();
    const QPrinterInfo info = QPrinterInfo::printerInfo(s.printerName);
    s.pageSize = printer.pageLayout().pageSize();
    if (!info.isNull()) {
        s.model = info.makeAndModel();
        s.pageSizes = info.supportedPageSizes();
        s.resolutions = info.supportedResolutions();
    }
    s.resolution = printer.resolution();
    // A resolution outside the offered list becomes 0: with 300 and 600 offered, 1200 is shown as
    // the printer's default and is not set again on applying.
    if (!s.resolutions.isEmpty() && !s.resolutions.contains(s.resolution)) s.resolution = 0;
    s.trays = CupsOptionChoices(LpOptionsText(s.printerName), kInputSlot, &s.tray);
    // Comes after the lpoptions reading on purpose: a tray already set on this QPrinter's job
    // overrides the printer's marked default. The bound i + 1 keeps a last name without a value
    // from being read past the end.
    const QStringList options = EngineCupsOptions(printer);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (options[i] == kInputSlot) s.tray = options[i + 1];
    return s;
}

void ApplyPrinterOwnSettings(QPrinter& printer, const PrinterOwnSettings& s) {
    if (s.resolution > 0) printer.setResolution(s.resolution);
    if (QPrintEngine* engine = printer.printEngine(); engine && !s.tray.isEmpty()) {
        // The property is set as one whole list, so the present options are read, changed and
        // written back; otherwise the job's other options would be lost. With "InputSlot", "Auto"
        // in the list and Tray2 chosen, only "Auto" is replaced.
        QStringList options = EngineCupsOptions(printer);
        bool set = false;
        for (qsizetype i = 0; i + 1 < options.size(); i += 2)
            if (options[i] == kInputSlot) {
                options[i + 1] = s.tray;
                set = true;
            }
        // A job without a tray option yet gets the pair added at the end.
        if (!set) options << kInputSlot << s.tray;
        engine->setProperty(kCupsOptions, options);
    }
}

// Each box stores the raw key or number as its item's data next to the Hebrew text, and chosen()
// reads that data back. The child widgets belong to the dialog.
PrinterPropertiesDialog::PrinterPropertiesDialog(const PrinterOwnSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("frmPrinterProperties"));
    setWindowTitle(QStringLiteral("מאפייני מדפסת"));
    setLayoutDirection(Qt::RightToLeft);
    auto* form = new QFormLayout;
    lblPrinter = ValueLabel(settings.printerName, this);
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    form->addRow(QStringLiteral("מדפסת:"), lblPrinter);
    if (!settings.model.isEmpty()) form->addRow(QStringLiteral("דגם:"), ValueLabel(settings.model, this));

    // The program's pages are A4: the paper is shown, not chosen here.
    cboPaper = new QComboBox(this);
    cboPaper->setObjectName(QStringLiteral("cboPaper"));
    QList<QPageSize> sizes = settings.pageSizes;
    // When the printer system lists no paper, the page's own size is the one entry.
    if (sizes.isEmpty() && settings.pageSize.isValid()) sizes.append(settings.pageSize);
    for (const QPageSize& p : sizes) cboPaper->addItem(p.name(), p.key());
    // findData gives -1 for a size that is not listed; std::max turns that into the first entry.
    cboPaper->setCurrentIndex(std::max(0, cboPaper->findData(settings.pageSize.key())));
    cboPaper->setEnabled(false);
    cboPaper->setToolTip(QStringLiteral("הדפים מודפסים בגודל A4"));
    form->addRow(QStringLiteral("גודל נייר:"), cboPaper);

    cboTray = new QComboBox(this);
    cboTray->setObjectName(QStringLiteral("cboTray"));
    // The empty data of this entry makes chosen() return an empty tray, so applying it leaves the
    // job's options alone.
    if (settings.trays.isEmpty()) cboTray->addItem(QStringLiteral("ברירת המחדל של המדפסת"), QString());
    for (const QString& t : settings.trays) cboTray->addItem(TrayText(t), t);
    cboTray->setCurrentIndex(std::max(0, cboTray->findData(settings.tray)));
    cboTray->setEnabled(!settings.trays.isEmpty());
    form->addRow(QStringLiteral("מגש נייר:"), cboTray);

    cboResolution = new QComboBox(this);
    cboResolution->setObjectName(QStringLiteral("cboResolution"));
    // This entry stands first, so an unlisted resolution falls back to it. With 300 and 600
    // offered, a setting of 600 is at index 2.
    cboResolution->addItem(QStringLiteral("ברירת המחדל של המדפסת"), 0);
    for (int dpi : settings.resolutions) cboResolution->addItem(ResolutionText(dpi), dpi);
    cboResolution->setCurrentIndex(std::max(0, cboResolution->findData(settings.resolution)));
    cboResolution->setEnabled(!settings.resolutions.isEmpty());
    form->addRow(QStringLiteral("איכות הדפסה:"), cboResolution);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("אישור"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("ביטול"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
}

// Starts from the settings given to the constructor, so the printer's name, model, paper and lists
// pass through unchanged.
PrinterOwnSettings PrinterPropertiesDialog::chosen() const {
    PrinterOwnSettings s = settings_;
    s.tray = cboTray->currentData().toString();
    s.resolution = cboResolution->currentData().toInt();
    return s;
}

} // namespace kem
