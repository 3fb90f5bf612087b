#pragma once
// A file error met inside a window's handler (a record file locked too long by
// another station, a drive gone) is told to the user in Hebrew, and the
// program goes on with its next event instead of ending.
#include <functional>

#include <QApplication>
#include <QString>

namespace kem {

class FileError;

// The Hebrew text shown for a file error that reached the event loop.
QString UnhandledFileErrorMessage(const FileError& e);

// Runs one delivery of an event; a FileError thrown inside it is shown and
// the delivery counts as not handled.
bool DeliverReportingFileErrors(const std::function<bool()>& deliver);

// The program's application object: every event goes through
// DeliverReportingFileErrors.
class KemApplication : public QApplication {
public:
    KemApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kem
