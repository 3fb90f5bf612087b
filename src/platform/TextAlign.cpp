#include "platform/TextAlign.h"

namespace kem {

Qt::Alignment AlignFlags(TextAlign align, Qt::Alignment vertical, bool rightToLeft, bool number) {
    vertical &= Qt::AlignVertical_Mask;
    switch (align) {
    case TextAlign::Left: return Qt::AlignLeft | Qt::AlignAbsolute | vertical;
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignAbsolute | vertical;
    case TextAlign::Centre: return Qt::AlignHCenter | vertical;
    case TextAlign::General: break;
    }
    const bool right = number ? !rightToLeft : rightToLeft;
    return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | vertical;
}

} // namespace kem
