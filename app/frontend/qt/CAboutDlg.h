// The About box: the program icon, the product name with the version of this build, and a
// button that closes it. A plain modal dialog with no behaviour of its own.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
  public:
    explicit CAboutDlg(QWidget* parent);

    QLabel* Icon() const { return icon_; }
    QLabel* Product() const { return product_; }
    QPushButton* CloseButton() const { return close_; }

  private:
    QLabel* icon_;
    QLabel* product_;
    QPushButton* close_;
};
