#include "vat/Pcn874Letters.h"

namespace kem {
namespace {

constexpr Pcn874Side Sale = Pcn874Side::Sale, Input = Pcn874Side::Input;

constexpr Pcn874Letter kLetters[] = {
    {'S', Sale, true, true},  // a sale to an identified customer
    {'L', Sale, false},   // a sale to an unidentified (private) customer
    {'M', Sale, true},    // a self-invoice on a sale
    {'Y', Sale, true},    // an export
    {'I', Sale, true, true},  // a customer of the Palestinian Authority
    {'T', Input, false},  // an input from an Israeli supplier
    {'K', Input, false},  // petty cash: suppliers not identified, one summary record
    {'R', Input, true},   // an import
    {'P', Input, false},  // a supplier of the Palestinian Authority
    {'H', Input, false},  // a single document the law allows (an import entry, a bank's document)
    {'C', Input, true},   // a self-invoice on an input
};

} // namespace

std::span<const Pcn874Letter> Pcn874Letters() { return kLetters; }

const Pcn874Letter* FindPcn874Letter(QChar letter) {
    for (const Pcn874Letter& l : kLetters)
        if (letter == QLatin1Char(l.letter)) return &l;
    return nullptr;
}

Pcn874Side Pcn874SideOf(QChar letter) {
    const Pcn874Letter* l = FindPcn874Letter(letter);
    return l ? l->side : Pcn874Side::None;
}

const Pcn874Letter* Pcn874LineMark(QChar mark, Pcn874Side side) {
    const Pcn874Letter* l = FindPcn874Letter(mark);
    return l && l->keptFromLine && l->side == side ? l : nullptr;
}

} // namespace kem
