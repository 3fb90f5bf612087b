#include "shell/ChildProgress.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/Controls.h"

namespace kem {

void WindowProgress::setWindow(QWidget* window) {
    prg1_ = window ? window->findChild<ProgressBar*>(QStringLiteral("Prg1")) : nullptr;
    prg2_ = window ? window->findChild<ProgressBar*>(QStringLiteral("Prg2")) : nullptr;
}

ProgressBar* WindowProgress::bar(int bar) const {
    if (bar == 2 && prg2_) return prg2_;
    return prg1_;
}

void WindowProgress::setVisible(bool visible) {
    if (prg1_) prg1_->setVisible(visible);
    if (prg2_) prg2_->setVisible(visible);
}

void WindowProgress::setRange(int b, std::int32_t minimum, std::int32_t maximum, std::int32_t value) {
    ProgressBar* p = bar(b);
    if (!p) return;
    p->setMin(minimum);
    p->setMax(maximum);
    p->setValue(value);
    p->setVisible(true);
}

void WindowProgress::setValue(int b, std::int32_t value) {
    if (ProgressBar* p = bar(b)) p->setValue(value);
}

void ProvideActiveChildProgress(QMdiArea* area) {
    if (!area) {
        SetActiveWindowProgressProvider(nullptr);
        return;
    }
    auto progress = std::make_shared<WindowProgress>();
    QPointer<QMdiArea> guard(area);
    SetActiveWindowProgressProvider([progress, guard]() -> ChainProgress* {
        QMdiSubWindow* sub = guard ? guard->activeSubWindow() : nullptr;
        progress->setWindow(sub ? sub->widget() : nullptr);
        return progress->hasBar() ? progress.get() : nullptr;
    });
}

} // namespace kem
