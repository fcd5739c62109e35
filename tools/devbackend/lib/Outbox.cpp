/*
 * Tries the text file first and the in-memory list second, so a mail still reaches latestTo() when
 * the file can't be opened.
 */
#include "Outbox.h"

#include "platform/Dates.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

void Outbox::send(Mail mail)
{
    QFile file(m_filePath);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        // Set before this mail's text is written, on each send that opens the file.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString text = u"----- %1\nPara: %2\nAsunto: %3\n\n%4\n"_s.arg(IsoDate::formatUtc(mail.sentAt), mail.to,
                                                                             mail.subject, mail.body);
        file.write(text.toUtf8());
    }
    m_mails.append(std::move(mail));
}

const Mail *Outbox::latestTo(const QString &address) const
{
    // Searches from the newest end. The returned pointer refers into m_mails, so don't keep it
    // across a later send().
    for (auto it = m_mails.crbegin(); it != m_mails.crend(); ++it) {
        if (it->to.compare(address, Qt::CaseInsensitive) == 0)
            return &*it;
    }
    return nullptr;
}

} // namespace tavorn::devbackend
