// The totals under the lines of a tax invoice: each amount stands on the
// line of its own label, in the order net, VAT, gross.
#include "docprint/DocFixture.h"

using namespace kem;
using namespace kem::test;

namespace {

const QChar Q('"');

class InvoiceTotals : public DocTest {
protected:
    // The texts printed on the line of `label` (same page, same height),
    // the label itself left out, between "|".
    std::string onLineOf(const QString& label, float* y = nullptr) const {
        const std::vector<RecPrintItem> found = itemsWith(label);
        if (found.size() != 1) {
            ADD_FAILURE() << "label printed " << found.size() << " times";
            return {};
        }
        const RecPrintItem& l = found.front();
        if (y) *y = l.Y;
        QStringList texts;
        for (const RecPrintItem& r : items())
            if (r.Page == l.Page && r.Y == l.Y && r.Kind >= KindText && r.Kind <= KindTextBetweenNewLine &&
                r.Text.trimmed() != label)
                texts << r.Text.trimmed();
        return texts.join(QChar('|')).toStdString();
    }
};

} // namespace

TEST_F(InvoiceTotals, EachAmountIsPrintedOnTheLineOfItsLabel) {
    hms(4, 1001, 1);
    customer(1, QStringLiteral("לקוח ראשון"));
    linesDoc(4, 1001, 1001, 1, QStringLiteral("15032024"),
             {{5, 100, 117, QStringLiteral("שירות")}, {5, 200, 234, QStringLiteral("ייעוץ")}});
    print(4, 1001, 1001);
    const QString net = QStringLiteral("סה") + Q + QStringLiteral("כ ללא מע") + Q + QStringLiteral("מ");
    const QString vat = QStringLiteral("17.0% ") + QChar(kLrm) + QStringLiteral("מע") + Q + QStringLiteral("מ");
    const QString gross = QStringLiteral("סה") + Q + QStringLiteral("כ כולל מע") + Q + QStringLiteral("מ");
    float netY = 0, vatY = 0, grossY = 0;
    EXPECT_EQ(onLineOf(net, &netY), "300.00");
    EXPECT_EQ(onLineOf(vat, &vatY), "51.00");
    EXPECT_EQ(onLineOf(gross, &grossY), "351.00");
    EXPECT_LT(netY, vatY);
    EXPECT_LT(vatY, grossY);
}
