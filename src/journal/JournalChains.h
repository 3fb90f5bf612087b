#pragma once
// The customers' chains and balances over the permanent journal movements,
// rebuilt from scratch when a new entry month locks the earlier ones.
namespace kem {

class ChainProgress;

// RechainLkhPermanent: every customer-index account's chain of its permanent
// movements (those before gFirstDraftRecord; drafts never, also when every
// movement is a draft), its balance and, in the lawyer format of the
// customer card, its deposit and client-expense balances; RecMam record 3
// records the last record chained. Nothing when the journal or the customer
// index is empty. Needs the journal, the customer index and the month file
// open.
void RechainLkhPermanent(ChainProgress* progress);

// The customer card uses the lawyer format (deposit and client-expense
// columns): the year setting of chkKartis3 is off and the index has a
// deposit or a client-expense account.
bool LawyerFormat();

} // namespace kem
