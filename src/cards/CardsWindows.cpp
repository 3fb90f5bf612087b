#include "cards/CardsWindows.h"

#include "shared/windowregistry.h"

namespace kem {

void RegisterCardsWindows() {
}

} // namespace kem
