#pragma once
// Printing tests: a job recorded on a fresh drive, test printers whose
// queues are PDF files in a temporary folder, and the PDF tools that read
// what was printed. No test reaches a real printer.
#include <memory>

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "EngineFixture.h"
#include "printengine/PdfOutput.h"
#include "printengine/PrinterOutput.h"
#include "printengine/PrinterSettings.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"

namespace kem::test {

// Installed printers for a test; each prints into <folder>/<name>.pdf.
class TestPrinters final : public PrinterProvider {
public:
    QStringList names{QStringLiteral("Office Laser"), QStringLiteral("Colour Jet")};
    QString defaultName = QStringLiteral("Colour Jet");
    QStringList monochrome{QStringLiteral("Office Laser")};
    QString folder;

    QStringList printerNames() const override { return names; }
    QString defaultPrinterName() const override { return defaultName; }
    bool printsInColor(const QString& n) const override { return !monochrome.contains(n); }
    std::unique_ptr<QPrinter> open(const QString& n) const override {
        if (!names.contains(n)) return nullptr;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(queueFile(n));
        return p;
    }
    QString queueFile(const QString& n) const { return folder + QChar('/') + n + QStringLiteral(".pdf"); }
};

// Output of a command line tool; empty when it fails.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPageCount(const QString& file) {
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    for (const QString& l : info.split(QChar('\n')))
        if (l.startsWith(QStringLiteral("Pages:"))) return l.mid(6).trimmed().toInt();
    return -1;
}

inline QString PdfPageText(const QString& file, int page) {
    return RunTool(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), file,
                QStringLiteral("-")});
}

// The first page as a picture of the given resolution.
inline QImage PdfPagePicture(const QString& file, const QString& prefix, int dpi = 40) {
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), file, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The system's default printer of these tests: an A4 "Colour Jet".
inline void ProbeColourJet() {
    SetDefaultPrinterProbe([](PrinterProbeResult& r) {
        r.deviceName = QStringLiteral("Colour Jet");
        r.width = 11906;
        r.height = 16838;
        r.printableWidth = 11426;
        r.printableHeight = 16358;
        return true;
    });
}

class OutputTest : public EngineTest {
protected:
    OutputTest() {
        printers.folder = queues.path();
        SetPrinterProvider(&printers);
        ProbeColourJet();
        keptRoot = gRoot;
        keptTik = gTikFolderNumber;
        keptYear = gShnatMas;
        gRoot = QStringLiteral("C:\\kem_win\\");
        gTikFolderNumber = QStringLiteral("0001");
        gShnatMas = QStringLiteral("2024");
    }
    ~OutputTest() override {
        SetPrinterProvider(nullptr);
        SetFilePrintRunner({});
        SetCurrentMismachKindSource({});
        gSignedPdfMode = 0;
        gRoot = keptRoot;
        gTikFolderNumber = keptTik;
        gShnatMas = keptYear;
    }

    // A job of n pages: the report's title, "PAGE-k" and a red line on each.
    void recordJob(int pages, std::int16_t firstPageNumber = 1) {
        start();
        e->fxNumberOfFirstPage(firstPageNumber);
        e->sFontName(QStringLiteral("David"));
        for (int k = 1; k <= pages; ++k) {
            e->sFontSize(16);
            e->centerIT(QStringLiteral("דוח רווח והפסד"), 2);
            e->sFontSize(12);
            e->sCurrentX(1000);
            e->printText(QStringLiteral("PAGE-%1").arg(k), 2);
            e->sForeColor(0x0000FF);
            e->sFontSize(48);
            e->sCurrentX(1000);
            e->printText(QStringLiteral("אדום"), 2);
            e->sForeColor(0);
            if (k < pages) e->printPage();
        }
        e->printLastPage();
    }

    // "PAGE-k" of every page of a printed file, in order.
    static QList<int> PageMarkers(const QString& file) {
        QList<int> marks;
        const int n = PdfPageCount(file);
        for (int p = 1; p <= n; ++p) {
            const QString t = PdfPageText(file, p);
            const int at = t.indexOf(QStringLiteral("PAGE-"));
            marks << (at < 0 ? 0 : t.mid(at + 5).section(QRegularExpression(QStringLiteral("\\D")), 0, 0).toInt());
        }
        return marks;
    }

    QTemporaryDir queues;
    TestPrinters printers;
    PrinterPanel panel{*e};
    PdfPanel pdf{panel};

private:
    QString keptRoot, keptTik, keptYear;
};

} // namespace kem::test
