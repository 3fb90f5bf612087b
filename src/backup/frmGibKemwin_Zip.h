#pragma once
// Backups of business files and tax years into zip archives, the copy of a
// fresh archive to a folder of the user's choice, and restores from such an
// archive. A child window of the main window; the data files of the current
// business file and year stay closed while it is open.
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace kem {

class WrittenFile;

class BusyAnimation;
class PathLabel;
class VsGrid;

class frmGibKemwin_Zip : public QWidget {
    Q_OBJECT
public:
    explicit frmGibKemwin_Zip(QWidget* parent = nullptr);

    // Opens the window as a child window of the main window.
    static frmGibKemwin_Zip* Show(QWidget* parent = nullptr);

    // Kind 1..4 of the backup list, row 0..4 of the restore list.
    void RunBackup(int kind);
    void RunRestore(int row);

    // The texts of both lists and the hidden progress labels (activation).
    void Form_Activate();

    VsGrid* vsZipVelk = nullptr;
    VsGrid* vsUnzipVelk = nullptr;
    QCheckBox* chkRavshnati = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblZipfile = nullptr;
    PathLabel* ZipFile = nullptr;
    QLabel* lblItemList = nullptr;
    PathLabel* ItemList = nullptr;
    QGroupBox* fraAnimation = nullptr;
    BusyAnimation* Anm1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool RefusedWithoutTik(bool restore);
    // Before a run closes the data files of the business file: its other
    // windows close, each asking what it asks; false (the user told) when
    // one stays open, and the run does not start.
    bool LeaveTikWindows();
    void ListRestoredTik();
    // The progress labels: the archive's and the file's, each with its caption.
    std::array<QLabel*, 4> zipLabels() const;
    void HideZipLabels();
    void ShowZipLabels();
    void EnableZipLists();
    void DisableZipLists();
    void ChooseRestoreArchive();
    void ChooseCopyFolder(const QString& archive);
    void StartCopyAnimation();
    void StopCopyAnimation();
    // `built`: the archive as this run wrote it, which alone is copied.
    void CopyArchive(const QString& archive, const QString& fileName, const WrittenFile& built);
    // Empties temp of its files (and a file named temp); creates it.
    bool PrepareTemp();
    void progress(const QString& hostPath);
    void highlight(VsGrid* grid, int& lastRow);

    // The run under way: while one works the window does not close.
    enum class Run { None, Backup, Restore };
    class RunningScope;

    bool animating_ = false;
    int zipLastRow_ = -1, unzipLastRow_ = -1;
    bool filesClosed_ = false;
    Run running_ = Run::None;
};

} // namespace kem
