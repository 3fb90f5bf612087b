#pragma once
// The entry types of the PCN874 file's transaction and petty-cash records,
// as the tax authority's instructions for the file define them (README.md
// names the source): each letter is a sale or an input. The writer, the
// join of a secondary file and the reader of a file take a record's side
// from this table alone.
//
// A journal line may carry a letter of its own (RecKlt byte 121). The writer
// keeps it only where the table says so, and only on the letter's own side:
// a sale is never written with an input's letter, nor a purchase with a
// sale's.
#include <span>

#include <QChar>

namespace kem {

enum class Pcn874Side { None, Sale, Input };

struct Pcn874Letter {
    char letter;
    Pcn874Side side;
    // The program's rule, not the instructions': a journal line of the
    // letter's side marked with it is written with it.
    bool keptFromLine;
    // The record names its counterparty by its dealer number: a sale to an
    // identified customer, to a customer of the Palestinian Authority. A
    // sale to a customer with no dealer number is one to an unidentified
    // (private) customer.
    bool needsDealer = false;
};

// Every letter of the instructions.
std::span<const Pcn874Letter> Pcn874Letters();
// The letter's entry; nothing for a letter the instructions do not give.
const Pcn874Letter* FindPcn874Letter(QChar letter);
// The side of a record of that letter; None for a letter of no record.
Pcn874Side Pcn874SideOf(QChar letter);
// The letter a line marked `mark` keeps on `side`: its entry when the table
// keeps it from a line and it is of that side, else nothing.
const Pcn874Letter* Pcn874LineMark(QChar mark, Pcn874Side side);

} // namespace kem
