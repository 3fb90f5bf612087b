#pragma once
// The message boxes of the service utilities: right-aligned, lines joined
// with CR LF, the left-to-right mark where a "?" or "!" stands at the
// visual end of a line.
#include <initializer_list>

#include <QString>
#include <QStringList>

namespace kem {

class TikReadLock;

inline const QString kLtr = QString(QChar(0x200E));

QString Lines(std::initializer_list<QString> lines);
QString Lines(const QStringList& lines);
// An OK box, after a beep when asked.
void Tell(const QString& text, bool beep = false);
// A Yes/No box with the default button given; true for Yes.
bool Ask(const QString& text, bool defaultYes, bool beep = false);
// Why a business file's folder is not read now (its read lock refused).
QString ReadRefusalText(const TikReadLock& refused);

} // namespace kem
