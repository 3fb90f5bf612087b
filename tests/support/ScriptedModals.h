#pragma once
// Test fixture: modal windows that do not block. Every window a program
// routine shows modally goes through RunModal (masterdata/FormSupport.h);
// while a ScriptedModals lives, RunModal shows the window and hands it to the
// next queued step instead of waiting. A step drives the window through its
// controls (find them by objectName) and closes it; a window still open after
// its step is rejected. A window shown with no step queued fails the test
// and is rejected.
//
//   test::ScriptedModals modals;
//   modals.expect("frmSisma", [](QDialog* d) {
//       d->findChild<QLineEdit*>("txtSisma")->setText("42");
//       ...
//   });
//
// Non-modal windows are shown as usual; a test drives them directly.
#include <deque>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "masterdata/FormSupport.h"
#include "support/TempDrive.h"

namespace kem::test {

class ScriptedModals {
public:
    using Step = std::function<void(QDialog*)>;

    ScriptedModals() {
        SetModalRunner([this](QDialog* d) { return run(d); });
    }
    ~ScriptedModals() {
        SetModalRunner({});
        EXPECT_TRUE(steps_.empty()) << "windows expected but never shown: " << steps_.size();
    }
    ScriptedModals(const ScriptedModals&) = delete;
    ScriptedModals& operator=(const ScriptedModals&) = delete;

    // The next modal window must be `name`; the step drives it.
    void expect(const QString& name, Step step) { steps_.emplace_back(name, std::move(step)); }

    // The object names of the modal windows shown, in order.
    QStringList shown;

private:
    int run(QDialog* d) {
        shown.append(d->objectName());
        ExpectNoMaintenanceLock(QStringLiteral("the window ") + d->objectName());
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected modal window " << d->objectName().toStdString();
            d->reject();
            d->hide();
            return QDialog::Rejected;
        }
        auto [name, step] = std::move(steps_.front());
        steps_.pop_front();
        EXPECT_EQ(d->objectName(), name);
        step(d);
        if (d->isVisible()) {
            d->reject();
            d->hide();
        }
        return d->result();
    }

    std::deque<std::pair<QString, Step>> steps_;
};

} // namespace kem::test
