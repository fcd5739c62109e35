/*
 * Builds the icon, title and subtitle row at the top of a service's screen, as a plain widget
 * owned by `parent`.
 */
#include "services/connections/ServiceScreenHeader.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

QWidget *serviceScreenHeader(Service service, QWidget *subtitle, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = Box::row(header, 14);
    row->addWidget(new ServiceIcon(service, 44, header));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = screenTitle(service.name(), header);
    title->setObjectName(u"title"_s);
    texts->addWidget(title);
    // From here the header deletes the subtitle along with itself. The pointer is used unchecked,
    // so the caller must pass a real widget.
    subtitle->setParent(header);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return header;
}

} // namespace tavorn
