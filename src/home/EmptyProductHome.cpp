#include "home/EmptyProductHome.h"

#include "app/AppState.h"
#include "pages/KindChooser.h"
#include "start/ProjectState.h"
#include "start/StartChoice.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

EmptyProductHome::EmptyProductHome(AppState &state, const Product &product, QWidget *parent)
    : QScrollArea(parent), m_state(state), m_product(product)
{
    setObjectName(u"emptyHome"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centre = Box::row(content);
    auto *stackHolder = new QWidget(content);
    stackHolder->setMaximumWidth(720 + 64);
    stackHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stack = Box::column(stackHolder, 24, {32, 32, 32, 32});
    // Centred by stretches rather than an alignment: an aligned item is
    // asked its height for the whole width, too little for its wrapped text
    // and the kinds' grid at its own narrower width.
    centre->addStretch(0);
    centre->addWidget(stackHolder, 1);
    centre->addStretch(0);

    QLabel *name = themedLabel(product.name, 0, QFont::Normal, Theme::textStrong, stackHolder);
    name->setObjectName(u"productName"_s);
    name->setWordWrap(true);
    followTheme(name, [name] {
        QFont font = Theme::font(26, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        name->setFont(font);
    });
    stack->addWidget(name);
    if (!withoutPM()) {
        // The engine sheet may report the skip after this home has gone:
        // the setting is written whatever happened to it.
        QPointer home(this);
        auto skip = [&state, id = product.id, home] {
            state.defaults().setValue(ProjectState::withoutPMKey(id), true);
            if (home)
                home->skipChoice();
        };
        m_choice = new StartChoice(state, product, skip, stackHolder);
        stack->addWidget(m_choice);
    }

    auto *write = new QVBoxLayout;
    write->setSpacing(10);
    write->addWidget(themedLabel(u"Escribe directamente"_s, 13, QFont::DemiBold, Theme::textStrong, stackHolder));
    write->addWidget(new KindChooser(state, std::nullopt, stackHolder));
    stack->addLayout(write);
    stack->addStretch(1);
    setWidget(content);
}

bool EmptyProductHome::withoutPM() const
{
    return m_state.defaults().boolean(ProjectState::withoutPMKey(m_product.id), false);
}

void EmptyProductHome::skipChoice()
{
    m_state.defaults().setValue(ProjectState::withoutPMKey(m_product.id), true);
    if (m_choice) {
        m_choice->hide();
        m_choice->deleteLater();
        m_choice = nullptr;
    }
}

} // namespace tavorn
