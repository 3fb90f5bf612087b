#pragma once
// The progress bars of a window (its controls Prg1 and Prg2) as the chain
// builders and the cards drive them, and the provider that hands the chain
// builders the bars of the main window's active child window.
#include <QPointer>

#include "shared/chains.h"

class QMdiArea;
class QWidget;

namespace kem {

class ProgressBar;

class WindowProgress : public ChainProgress {
public:
    // The bars of the window: its children named Prg1 and Prg2. Bar 2 falls
    // back on Prg1 when the window has no Prg2.
    void setWindow(QWidget* window);
    bool hasBar() const { return !prg1_.isNull(); }
    ProgressBar* bar(int bar) const;

    void setVisible(bool visible) override;
    void setRange(int bar, std::int32_t minimum, std::int32_t maximum, std::int32_t value) override;
    void setValue(int bar, std::int32_t value) override;

private:
    QPointer<ProgressBar> prg1_, prg2_;
};

// From now on ActiveWindowProgress() gives the bars of the active child
// window of the area (nullptr when that window has no Prg1); nullptr stops it.
void ProvideActiveChildProgress(QMdiArea* area);

} // namespace kem
