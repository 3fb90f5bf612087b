#include "exports/frmMimshak1.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/RecordFile.h"
#include "platform/TextAlign.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

const char16_t* const kCaptions[5] = {u"חשבון קופת מזומנים ושיקים מזומנים", u"חשבון קופת שיקים דחויים",
                                      u"חשבון ניכוי במקור מתקבולים", u"חשבון מע\"מ עסקאות",
                                      u"חשבון ריכוז קבלות זמניות"};

void OpenKdd() {
    if (!gKddFile.isOpen()) gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024, RecordFile::Access::Shared);
}

} // namespace

frmMimshak1::frmMimshak1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMimshak1"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("מימשק לחשבונות שונים של הנה\"ח כפולה"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    OpenKdd();
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf16(kCaptions[i]), this);
        label->setObjectName(QStringLiteral("Lbl1_%1").arg(i));
        Txt1[std::size_t(i)] = new QLineEdit(this);
        Txt1[std::size_t(i)]->setObjectName(QStringLiteral("Txt1_%1").arg(i));
        SetTextAlign(Txt1[std::size_t(i)], TextAlign::Right);
        RecKdd k{};
        gKddFile.read(i + 1, k);
        Txt1[std::size_t(i)]->setText(k.interfaceAccount.trimmed());
        grid->addWidget(label, i, 0);
        grid->addWidget(Txt1[std::size_t(i)], i, 1);
    }
    cmdNext = new QPushButton(QStringLiteral("הבא"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    grid->addWidget(cmdNext, 5, 1);
    connect(cmdNext, &QPushButton::clicked, this, &QDialog::accept);
}

void frmMimshak1::store() {
    OpenKdd();
    for (int i = 0; i < 5; ++i) {
        RecKdd k{};
        const QString account = Txt1[std::size_t(i)]->text().trimmed().left(10);
        UpdateRecord(gKddFile, i + 1, k, [&account](RecKdd& r) { r.interfaceAccount.set(account); });
    }
}

void frmMimshak1::done(int result) {
    store();
    QDialog::done(result);
}

} // namespace kem
