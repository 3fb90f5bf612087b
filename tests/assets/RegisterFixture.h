#pragma once
// The asset register window on a register written by the test: cells edited
// through the grid's editor, moves through the grid, keys sent as the grid
// sends them.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "AssetFixture.h"
#include "assets/PhatRegister.h"
#include "assets/frmKlitaPhat.h"
#include "platform/VsGrid.h"

namespace kem::test {

class RegisterTest : public AssetTest {
protected:
    ~RegisterTest() override {
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w;
        }
    }
    // Opens the files of the mode and the window on them.
    frmKlitaPhat* open(int mode = 0) {
        gPhatMode = mode;
        OpenFileRnp();
        OpenPhatFiles();
        w = new frmKlitaPhat;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        g = w->grid();
        return w;
    }
    // Types text into a cell through the editor.
    void edit(int row, int col, const QString& text) {
        g->Select(row, col);
        g->EditCell();
        ASSERT_TRUE(g->IsEditing()) << row << "," << col;
        g->setEditText(text);
        g->FinishEditing();
    }
    void key(int code, int shift = 0) { emit g->KeyDown(code, shift); }
    // Grid row of asset n.
    static int rowOf(int n) { return kPhatFixedRows + n - 1; }
    RecRnp rnp(int n, int kind = 0) const { return readRecord<RecRnp>(RnpPath(kind), 1024, n); }
    RecPht pht(int n, int kind = 0) const { return readRecord<RecPht>(PhtPath(kind, gShnatMasNum), 512, n); }
    QString label(const char* name) const { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QLineEdit* box(const QString& name) const { return w->findChild<QLineEdit*>(name); }

    frmKlitaPhat* w = nullptr;
    VsGrid* g = nullptr;
};

} // namespace kem::test
