#pragma once
// "רישום סכומי רווח/הפסד הון וסכומי מלאי פתיחה ומלאי סגירה": the capital
// gains and losses and the opening and closing stock of the year, eight
// amounts of record 1 of <tik><yyyy>.rhn, each tied to its form-6111 code.
// Modal; closing stores the amounts.
#include <QDialog>

namespace kem {

class VsGrid;

class frmRH : public QDialog {
    Q_OBJECT
public:
    explicit frmRH(QWidget* parent = nullptr);
    static void ShowRH(QWidget* parent = nullptr);
    VsGrid* grid() const { return vsRH; }

public:
    void done(int result) override;

protected:

private:
    void build();
    void load();
    void store();

    VsGrid* vsRH;
    bool stored_ = false;
};

} // namespace kem
