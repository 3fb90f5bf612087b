#pragma once
// What an entry into a business file meets that only the user can settle,
// as the entry found it: which file, which station, which lock and what a
// recovery did. The entry asks; the window that registered the questions
// words them. With none registered, nothing is asked and the entry gives
// up where it would have asked.
#include <QString>
#include <QStringList>

#include "shared/restoreswap.h"
#include "shared/tiklock.h"

namespace kem {

struct TikEntryQuestion {
    enum class Kind {
        Maintained,       // another station maintains the file: wait again?
        LockUnavailable,  // the file's lock cannot be had: try again?
        RecoveryWaits,    // a restore cut off waits for the stations in the file to leave: wait again?
        DamagedRestore,   // the journal of a restore cut off is damaged: keep the restored files?
    };
    Kind kind = Kind::Maintained;
    QString tik;
    // Maintained: the maintaining station as its lock names it (may be empty).
    QString station;
    // LockUnavailable: the lock that cannot be had and why.
    TikLockOutcome lock;
    // RecoveryWaits: the stations that work in the file now.
    QStringList stations;
    // DamagedRestore: what the recovery found.
    SwapRecovery found;
};

class TikEntryQuestions {
public:
    virtual ~TikEntryQuestions() = default;
    // True to wait or try again; for DamagedRestore, true to keep the
    // restored files (false puts the originals back).
    virtual bool Ask(const TikEntryQuestion& question) = 0;
    // What the recovery of a restore cut off in business file `tik` did,
    // once it has run.
    virtual void TellRecovered(const QString& tik, const SwapRecovery& done) = 0;
};

// nullptr removes them; the caller keeps ownership.
void SetTikEntryQuestions(TikEntryQuestions* questions);
TikEntryQuestions* GetTikEntryQuestions();

} // namespace kem
