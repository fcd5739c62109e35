#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QUuid>

namespace tavorn {

class AppState;

// Images stored in the backend for the selected product's pages. Owned by
// AppState and reached as `state.pageImages()`.
class PageImages final
{
public:
    static constexpr qsizetype maxImageBytes = 5 * 1024 * 1024;
    static const QString imageTooLarge;

    explicit PageImages(AppState &state);

    QCoro::Task<QUrl> uploadImage(QByteArray data, QString fileExtension, QString contentType, QUuid pageID);

private:
    AppState &m_state;
};

} // namespace tavorn
