#pragma once
// The questions of an entry into a business file, answered by the test as
// the entry asks them, and kept as the entry put them.
//     RecordedEntryQuestions questions;
//     questions.answers = {true};  // wait again once, then give up
//     OpenTikFiles();
//     questions.asked[0].kind == TikEntryQuestion::Kind::Maintained
#include <functional>

#include <QList>

#include "shared/tikentryquestions.h"

namespace kem::test {

class RecordedEntryQuestions final : public TikEntryQuestions {
public:
    RecordedEntryQuestions() : before_(GetTikEntryQuestions()) { SetTikEntryQuestions(this); }
    ~RecordedEntryQuestions() override {
        if (GetTikEntryQuestions() == this) SetTikEntryQuestions(before_);
    }
    RecordedEntryQuestions(const RecordedEntryQuestions&) = delete;
    RecordedEntryQuestions& operator=(const RecordedEntryQuestions&) = delete;

    bool Ask(const TikEntryQuestion& question) override {
        asked.append(question);
        if (whileAsked) whileAsked(question);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void TellRecovered(const QString&, const SwapRecovery& done) override { told.append(done); }

    QList<TikEntryQuestion> asked;
    QList<bool> answers;  // taken in turn; false once they are used up
    std::function<void(const TikEntryQuestion&)> whileAsked;
    QList<SwapRecovery> told;

private:
    TikEntryQuestions* before_;
};

} // namespace kem::test
