#pragma once
// The background picture of the main window: the product title and the
// publisher's details, shown while no work window is open.
#include <QWidget>

class QLabel;

namespace kem {

class frmPicRashi : public QWidget {
    Q_OBJECT
public:
    explicit frmPicRashi(QWidget* parent = nullptr);

    // The publisher's details again (after the data root is known).
    void loadPublisher();
    void setBackColour(const QColor& colour);
    // The place on the screen's size, not the main window's.
    QPoint placement() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
};

} // namespace kem
