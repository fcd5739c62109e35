/*
 * Puts text on the system clipboard, plain or with an extra MIME entry that marks it as secret,
 * clearing the old content first.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tavorn::Clipboard {

void copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void copySecret(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Text and mark go in one object, so they are set together.
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(secretHintType), QByteArray(secretHintValue));
    clipboard->setMimeData(data); // the clipboard owns it
}

} // namespace tavorn::Clipboard
