/*
 * Holds one program-wide pointer to the registered questions; a later registration replaces the
 * earlier.
 */
#include "shared/tikentryquestions.h"

namespace kem {
namespace {
TikEntryQuestions* gQuestions = nullptr;
}

void SetTikEntryQuestions(TikEntryQuestions* questions) { gQuestions = questions; }
TikEntryQuestions* GetTikEntryQuestions() { return gQuestions; }

} // namespace kem
