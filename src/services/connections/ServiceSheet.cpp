/*
 * Lays out the connection sheet from top to bottom: header, connecting section, engine line and
 * footer. The constructor builds everything once and keeps only the service; the connecting itself
 * is left to the widget that ServiceSections::make() returns. The button in the footer just
 * dismisses the sheet, so nothing waits for it to be saved.
 */
#include "services/connections/ServiceSheet.h"

#include "services/connections/ServiceSections.h"
#include "start/EngineLine.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WholeHeight.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

ServiceSheet::ServiceSheet(AppState &state, Service service, QWidget *parent) : QWidget(parent), m_service(service)
{
    setObjectName(u"serviceSheet"_s);
    // 520 wide whatever its texts; the sheet's dialog takes the height the
    // content needs at that width.
    setFixedWidth(520);
    // The margins of 24 on both sides leave 472 of the 520 for the content. In the header the icon
    // takes 34 and the gap 12, so the texts wrap at 426.
    auto *layout = Box::column(this, 20, {24, 24, 24, 24});

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new ServiceIcon(service, 34, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *name
        = themedLabel(service.name(), Theme::baseSize(Theme::TextStyle::title3), QFont::Bold, Theme::textStrong, this);
    name->setObjectName(u"serviceName"_s);
    // Plain text is set on each label here, so that QLabel doesn't guess at rich text and
    // characters such as "<" show as written.
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    QLabel *purpose = themedLabel(service.purpose(), 0, QFont::Normal, Theme::textMuted, this);
    purpose->setObjectName(u"purpose"_s);
    purpose->setTextFormat(Qt::PlainText);
    purpose->setWordWrap(true);
    texts->addWidget(purpose);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    QWidget *section = ServiceSections::make(state, service, this);
    // This replaces any object name the section gave itself while it was being built; look it up
    // as "section" inside the sheet.
    section->setObjectName(u"section"_s);
    layout->addWidget(section);

    // What the AI thinks with, over what the service lets Tavorn read.
    layout->addWidget(new EngineLine(state, this));

    auto *footer = new QHBoxLayout;
    QLabel *note = themedLabel(privacyNote(service), 11, QFont::Normal, Theme::textFaint, this);
    note->setObjectName(u"privacyNote"_s);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    footer->addWidget(note, 1, Qt::AlignBottom);
    footer->addSpacing(12);
    auto *done = new QPushButton(u"Listo"_s, this);
    done->setObjectName(u"done"_s);
    // As the dialog's default button it also answers the Enter key.
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { dismissSheet(this); });
    footer->addWidget(done, 0, Qt::AlignBottom);
    layout->addLayout(footer);
    // Comes last, once the layout holds all its content.
    keepWholeHeight(this);
}

// Static and free of the sheet's state, so the constructor can call it for the footer. Design
// services get their own wording because comments are written there; for the rest the note says
// that Tavorn only reads.
QString ServiceSheet::privacyNote(Service service)
{
    if (service.isDesign())
        return u"Tavorn lee tus archivos y solo escribe los comentarios que dejes. Los archivos los ven todos tus "
               u"ordenadores; el permiso, en el llavero de cada ordenador."_s;
    return u"Tavorn solo lee. Lo que conectas al producto lo ven todos tus ordenadores; los permisos, en el "
           u"llavero de cada ordenador."_s;
}

} // namespace tavorn
