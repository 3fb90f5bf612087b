#pragma once
// How other folders print saved documents through the document printing
// window frmHadpasatMismach: the issuing window after a save, the automatic
// document runs and ReprintMismach. Those folders are built before the
// printing window's and cannot link it, so they fill a request and call
// PrintMismachim; the printing window registers the handler at start-up
// (RegisterDocPrintWindows), as windows register themselves in
// windowregistry.h. Header only: nothing here needs linking.
#include <functional>
#include <utility>

#include <QString>

namespace kem {

// The boxes of frmHadpasatMismach that a caller writes before it presses the
// window's confirm. An empty text leaves the box as the window holds it (its
// set-up, or what the previous use left).
struct MismachPrintRequest {
    QString txtFromNumber, txtToNumber;        // the document numbers
    QString txtOtek;                           // copies of each document
    // Written by the automatic document runs.
    QString mskFromDate, mskToDate;            // "dd/mm/yyyy"
    QString txtFromNumberCust, txtToNumberCust;
    QString txtFromHatach, txtToHatach;
    QString txtFromKvuza, txtToKvuza;
};

// Before the call the caller has selected and opened the kind (gMismachKind
// and its files), set gFirstMismachNumber, gMismachCopies and gHadpasaMode 1,
// set gJustIssued for the document it has just saved, and loaded the kind's
// remark lines (LoadMismachRemarks); it clears gJustIssued after the call.
// The window is loaded hidden when it is not loaded; the print run shows the
// job in the print preview.
using MismachPrintHandler = std::function<void(const MismachPrintRequest&)>;

inline MismachPrintHandler& MismachPrintHandlerSlot() {
    static MismachPrintHandler handler;
    return handler;
}
inline void SetMismachPrintHandler(MismachPrintHandler handler) { MismachPrintHandlerSlot() = std::move(handler); }

// Runs the registered handler; false when no printing window is registered.
inline bool PrintMismachim(const MismachPrintRequest& request) {
    if (!MismachPrintHandlerSlot()) return false;
    MismachPrintHandlerSlot()(request);
    return true;
}

} // namespace kem
