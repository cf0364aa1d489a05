/*
 * Builds the about box: a standard information icon beside the program's name, its version taken
 * from the QUORLINE_VERSION build macro and a wrapped sentence on its purpose, above a single OK
 * button that accepts the dialog.
 */
#include "frmRight.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmRight::frmRight(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmRight");
    setWindowTitle(QStringLiteral("バージョン情報"));

    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("クオーライン"));
    name->setObjectName("programName");
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(QStringLiteral("Quorline　バージョン %1").arg(QStringLiteral(QUORLINE_VERSION)));
    version->setObjectName("programVersion");
    auto* purpose = new QLabel(QStringLiteral("スキャンした図面や写真の図面をなぞり、実寸の点・線分・円弧・円に"
                                              "変換して DXF ファイルに出力します。"));
    purpose->setWordWrap(true);
    // Without a minimum width the wrapped label could be laid out very narrow and tall.
    purpose->setMinimumWidth(320);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(purpose);
    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(text);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    // A fixed-size constraint pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
