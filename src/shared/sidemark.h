#pragma once
// The side of a movement or a balance: "ח" debit, "ז" credit. Records keep it
// as one code page 1255 byte (RecKlt::dbcr, the document movements' side);
// grids and printouts show it as text. Compare and write it only through
// these helpers.
#include <QChar>
#include <QString>

#include "platform/FixedText.h"

namespace kem {

inline constexpr QChar kMarkDebit{u'ח'};
inline constexpr QChar kMarkCredit{u'ז'};
inline constexpr QChar kMarkNone{u' '};
// The marks as the stored bytes, for passes that read records raw.
inline constexpr char kDebitByte = char(0xE7);
inline constexpr char kCreditByte = char(0xE6);

inline bool IsDebitMark(QChar c) { return c == kMarkDebit; }
inline bool IsCreditMark(QChar c) { return c == kMarkCredit; }
inline bool IsSideMark(QChar c) { return IsDebitMark(c) || IsCreditMark(c); }
// A mark as text: only the one-character text of the mark itself counts.
inline bool IsDebitMark(const QString& s) { return s.size() == 1 && IsDebitMark(s.at(0)); }
inline bool IsCreditMark(const QString& s) { return s.size() == 1 && IsCreditMark(s.at(0)); }
inline bool IsSideMark(const QString& s) { return IsDebitMark(s) || IsCreditMark(s); }
// A stored side field.
inline bool IsDebitMark(const FixedText<1>& f) { return f.bytes[0] == kDebitByte; }
inline bool IsCreditMark(const FixedText<1>& f) { return f.bytes[0] == kCreditByte; }
inline bool IsSideMark(const FixedText<1>& f) { return IsDebitMark(f) || IsCreditMark(f); }
// A stored byte of a record read raw.
inline bool IsDebitByte(char b) { return b == kDebitByte; }
inline bool IsCreditByte(char b) { return b == kCreditByte; }

// The marks as text, for grid cells, labels and printouts.
inline const QString kMarkDebitText{kMarkDebit};
inline const QString kMarkCreditText{kMarkCredit};

// The mark of a side.
inline QChar SideMark(bool debit) { return debit ? kMarkDebit : kMarkCredit; }
inline const QString& SideMarkText(bool debit) { return debit ? kMarkDebitText : kMarkCreditText; }

} // namespace kem
