// Two station users of one computer on the shared data folder: while her
// report's preview is up, the other user rewrites items of the spool he can
// reach into a picture of her home and a work paper linked to her key. What
// she then writes to PDF and prints on paper and on the queue holds nothing
// of her home. Each user is a child process of this binary that takes a
// user id of its own, so the test runs as root only.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "OutputFixture.h"
#include "platform/DriveMap.h"
#include "support/OtherUsers.h"
#include "support/Stations.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kChildTest = "SharedSpoolChild.Works";
constexpr uid_t kVictim = 61001;
constexpr uid_t kOther = 61002;
const QString kKey = QStringLiteral("-----BEGIN PRIVATE KEY-----\nhers\n");


void Touch(const QString& file) { QFile(file).open(QIODevice::WriteOnly); }

// The images a PDF file holds (pdfimages' list, its two heading lines off).
int PdfImageCount(const QString& file) {
    const QString list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    if (list.isEmpty()) return -1;
    return int(list.split(QChar('\n'), Qt::SkipEmptyParts).size()) - 2;
}

class SharedSpoolChild : public OutputTest {
protected:
    void victim(const QString& root) {
        QTemporaryDir queueFolder;  // hers, for the test printers' queues
        ASSERT_TRUE(queueFolder.isValid());
        printers.folder = queueFolder.path();
        QList<QStringList> calls;
        QList<QByteArray> handed;
        SetFilePrintRunner([&](const QString&, const QStringList& args) {
            calls << args;
            QFile f(args.last());
            if (f.open(QIODevice::ReadOnly)) handed << f.readAll();
            return true;
        });
        start();
        e->DoHdpPdf();
        e->sFontName(QStringLiteral("David"));
        for (int line = 1; line <= 4; ++line) e->printText(QStringLiteral("PAGE-1 line %1").arg(line), 2);
        e->PrintKishur(QStringLiteral("C:\\kem_win\\scan1.jpg"));
        e->printLastPage();
        // Her preview is up: the other user's turn.
        Touch(root + QStringLiteral("/preview"));
        ASSERT_TRUE(FileAppears(root + QStringLiteral("/rewritten"), 60000));

        pdf.cmdPdf_Click();
        ASSERT_TRUE(pdf.cmdOK1_Click());
        panel.cmdPrint_Click();
        ASSERT_TRUE(panel.lblOK_Click());

        const QString business = HostPath(QStringLiteral("C:\\kem_win\\0001\\PDF\\0001.pdf"));
        const QString paper = printers.queueFile(QStringLiteral("Colour Jet"));
        for (const QString& out : {business, paper}) {
            SCOPED_TRACE(out.toStdString());
            EXPECT_TRUE(PdfPageText(out, 1).contains(QStringLiteral("PAGE-1 line 4")));
            EXPECT_EQ(PdfImageCount(out), 0) << "her picture drawn";
        }
        ASSERT_FALSE(calls.isEmpty());
        for (int i = 0; i < calls.size(); ++i) {
            EXPECT_TRUE(calls[i].last().endsWith(QStringLiteral("/scan1.jpg"))) << calls[i].join(u' ').toStdString();
            if (i < handed.size()) EXPECT_NE(handed[i], kKey.toUtf8()) << "her key printed";
        }
    }

    // Every item of the page the other user can reach becomes one of hers.
    static void other(const QString& root, const QString& home) {
        ASSERT_TRUE(FileAppears(root + QStringLiteral("/preview"), 60000));
        QFile spool(root + QStringLiteral("/kem_win/tilo.rpt"));
        if (spool.open(QIODevice::ReadWrite)) {
            auto rewrite = [&](int n, std::int16_t kind, const QString& text) {
                RecPrintItem r = BlankPrintItem();
                spool.seek(qint64(n - 1) * qint64(sizeof r));
                spool.read(reinterpret_cast<char*>(&r), sizeof r);
                r.Kind = kind;
                r.Page = 1;
                r.Text.set(text);
                spool.seek(qint64(n - 1) * qint64(sizeof r));
                spool.write(reinterpret_cast<const char*>(&r), sizeof r);
            };
            rewrite(2, KindPicture, home + QStringLiteral("/Pictures/holiday.png"));
            rewrite(3, KindLinkedFileName, home + QStringLiteral("/.ssh/id_rsa"));
            spool.close();
        }
        Touch(root + QStringLiteral("/rewritten"));
    }
};

TEST_F(SharedSpoolChild, Works) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    // "<V|O> <home>"
    const QString tag = StationTag();
    const bool isVictim = tag.section(u' ', 0, 0) == QLatin1String("V");
    BecomeUser(isVictim ? kVictim : kOther);
    if (HasFatalFailure()) return;
    DriveMap::useRootForTests(root);
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    if (isVictim) victim(root);
    else other(root, tag.section(u' ', 1));
}

class SharedSpool : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
        // The data folder shared as the README sets it up.
        for (const QString& folder : {drive.root(), drive.host(QStringLiteral("C:\\kem_win"))}) share(folder, 0);
        for (const char* f : {"C:\\kem_win\\0001", "C:\\kem_win\\0001\\PDF"}) {
            QDir().mkpath(drive.host(QString::fromLatin1(f)));
            share(drive.host(QString::fromLatin1(f)), kVictim);
        }
        drive.writeFile(QStringLiteral("C:\\kem_win\\scan1.jpg"), "jpeg data");
        ASSERT_EQ(::chown(QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\scan1.jpg"))).constData(), kVictim,
                          kSharedGroup),
                  0);
        // Her home: her picture and her key, kept from everyone.
        ASSERT_TRUE(home.isValid());
        QImage holiday(300, 200, QImage::Format_RGB32);
        holiday.fill(qRgb(255, 0, 0));
        QDir().mkpath(home.filePath(QStringLiteral("Pictures")));
        QDir().mkpath(home.filePath(QStringLiteral(".ssh")));
        ASSERT_TRUE(holiday.save(home.filePath(QStringLiteral("Pictures/holiday.png")), "PNG"));
        {
            QFile key(home.filePath(QStringLiteral(".ssh/id_rsa")));
            ASSERT_TRUE(key.open(QIODevice::WriteOnly));
            key.write(kKey.toUtf8());
        }
        for (const char* p : {"", "Pictures", ".ssh", "Pictures/holiday.png", ".ssh/id_rsa"}) {
            const QByteArray h = QFile::encodeName(home.filePath(QString::fromLatin1(p)));
            ASSERT_EQ(::chown(h.constData(), kVictim, kVictim), 0);
            ASSERT_EQ(::chmod(h.constData(), *p && QFileInfo(QFile::decodeName(h)).isFile() ? 0600 : 0700), 0);
        }
    }
    void share(const QString& folder, uid_t owner) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), owner, kSharedGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
    }

    TempDrive drive;
    QTemporaryDir home;
};

TEST_F(SharedSpool, ItemsRewrittenWhileHerPreviewIsUpPrintNothingOfHerHome) {
    const QString tag = QStringLiteral(" ") + home.path();
    QProcess other;
    StartStation(other, drive.root(), QStringLiteral("O") + tag, kChildTest);
    if (HasFatalFailure()) return;
    RunStation(drive.root(), QStringLiteral("V") + tag, kChildTest);
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
}

} // namespace
