/*
 * Builds a warning box titled 提示 that shows its text unformatted, opens it window-modally and lets
 * it delete itself once closed.
 */
#include "app/windows/PlainMessage.h"

#include <QMessageBox>

QMessageBox* ShowPlainMessage(QWidget* parent, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"), text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("PlainMessage"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}
