#pragma once
// Issued tax invoices for the document-printing benchmarks, on the drive the
// caller mapped: business file 0001 of 2024, `documents` invoices of three
// lines each spread over `customers` customers, every second one with an
// allocation number, and the kind's settings with `copies` copies. The
// invoices' files are left open for printing.
#include <QString>

namespace kem::bench {

void PrepareInvoiceBook(int documents, int customers, const QString& copies);

} // namespace kem::bench
