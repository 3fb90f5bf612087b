#include "shared/apperrors.h"

#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/RecordFileDamage.h"
#include "shared/mdlFunctions.h"

namespace kem {

QString UnhandledFileErrorMessage(const FileError& e) {
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("ארעה שגיאה בפעולה שביקשת לבצע") + crlf + QStringLiteral("בקובץ ") + e.path() + crlf +
                   QStringLiteral("שגיאה מספר ") + QString::number(e.number());
    if (e.number() == kErrBadRecordLength)
        text += crlf + QStringLiteral("הקובץ פגום ולא נכתב בו דבר") + crlf +
                QStringLiteral("לתיקון: שרות - בדיקה ותיקון קבצים פגומים");
    else if (e.number() == kErrPermissionDenied)
        text += crlf + QStringLiteral("ייתכן שהקובץ תפוס כעת בתחנה אחרת; נסה שוב בעוד מספר רגעים");
    else
        text += crlf + QStringLiteral("נא בדוק את הכונן ונסה שוב");
    return text;
}

bool DeliverReportingFileErrors(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const FileError& e) {
        MsgBoxRequest r;
        r.text = UnhandledFileErrorMessage(e);
        r.title = ProgramTitle();
        r.icon = MsgIcon::Exclamation;
        ShowMsgBox(r);
        return false;
    }
}

bool KemApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverReportingFileErrors([&] { return QApplication::notify(receiver, event); });
}

} // namespace kem
