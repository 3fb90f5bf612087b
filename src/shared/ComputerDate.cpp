#include "shared/ComputerDate.h"

#include "shared/runtime.h"

namespace kem {
namespace {
QDate& Fixed() {
    static QDate date;
    return date;
}
} // namespace

QDate ComputerDate() { return Fixed().isValid() ? Fixed() : QDate::currentDate(); }
QDateTime ComputerDateTime() {
    QDateTime now = QDateTime::currentDateTime();
    if (Fixed().isValid()) now.setDate(Fixed());
    return now;
}
void SetComputerDateForTests(const QDate& date) { Fixed() = date; }
int ComputerYear() { return ComputerDate().year(); }
QString ComputerDdmmyyyy() { return DdmmyyyyFromDate(ComputerDate()); }

} // namespace kem
