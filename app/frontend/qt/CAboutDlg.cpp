#include "CAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CQortexDoc.h"
#include "ktToolImages.h"
#include "ktVersion.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    const QString product = QString::fromUtf8(kAppTitle);
    setWindowTitle(product + QString::fromUtf8(" のﾊﾞｰｼﾞｮﾝ情報"));
    setModal(true);
    icon_ = new QLabel(this);
    icon_->setPixmap(ktProgramIcon());
    product_ = new QLabel(product + QString::fromUtf8(" ﾊﾞｰｼﾞｮﾝ ") + QString::fromUtf8(kProductVersion), this);
    close_ = new QPushButton(QString::fromUtf8("閉じる"), this);
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(close_);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addSpacing(8);
    layout->addWidget(product_, 1, Qt::AlignTop);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
