#pragma once
// The message boxes of the journal: right-aligned, under the program's
// title; the answer goes to gMsgAnswer.
#include <QString>

namespace kem {

inline const QString kCrLf = QStringLiteral("\r\n");

// A message with an OK button (no beep).
void JournalTell(const QString& text);
// A Yes/No question, Yes the default; true on Yes.
bool JournalAsk(const QString& text);

} // namespace kem
