#pragma once
// The print styles table: 44 of the 150 styles in four groups that open and
// close, each row drawn in its own style; per row a list of actions (font,
// colour, bold off, underline) and a restore from the default table; buttons
// for one font name or size for all styles and for restoring or making the
// default table. A child window of the main window; stores when it closes.
#include <vector>

#include "settings/SettingsForm.h"
#include "platform/Dialogs.h"
#include "settings/printstyles.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kem {

class VsGrid;

class frmFonts : public SettingsChildWindow {
    Q_OBJECT
public:
    explicit frmFonts(QWidget* parent = nullptr);
    ~frmFonts() override;

    // Opens the window as a child window of the main window.
    static frmFonts* Open();

    VsGrid* grid() const { return vsFonts; }
    // The style a row's sample shows (titles too), as the user chose it.
    const PrintStyle& sample(int row) const { return rows_[std::size_t(row)].sample; }
    bool groupOpen(int titleRow) const { return rows_[std::size_t(titleRow)].open; }

    // Handlers, public for callers that act as the user would.
    void GridClick();
    void cboShonotClick(int index);
    void cmdChangeAllFontnameClick();
    void cmdChangeAllFontsizeClick();
    void cmdCopyFromDefaultClick();
    void cmdCopyToDefaultClick();

protected:
    void unload() override;
    bool event(QEvent* e) override;

private:
    struct Row {
        int style = 0;          // 0 a group title
        PrintStyle sample;
        int first = 0, last = 0; // title rows: the group's style rows
        bool open = false;
    };

    void fillGrid();
    void showSample(int row);
    void storeRow(int row);
    void fitRows();
    void setGroupOpen(int titleRow, bool open);
    bool ask(const QStringList& lines, bool beep);
    // The question and the font dialog of the change-all buttons; the row
    // under the cursor is stored first.
    bool chooseForAll(const QString& line1, const QString& line2, const QString& line3, FontChoice& f);
    void tell(const QString& text);

    VsGrid* vsFonts;
    QComboBox* cboShonot;
    QLabel* lblNumberFont;
    QPushButton* cmdChangeAllFontname;
    QPushButton* cmdChangeAllFontsize;
    QPushButton* cmdCopyFromDefault;
    QPushButton* cmdCopyToDefault;
    std::vector<Row> rows_;
    int mCurRow = 0;
    RecHgdrWin gRecHgdrTemplate{};
    bool templateRead_ = false;
};

} // namespace kem
