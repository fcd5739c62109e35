/*
 * Opens a popover that asks for an area name and creates the area by adding a blank spec page to
 * it. One function, newAreaName, decides what counts as a name, both for enabling the create
 * button and for the creation itself. Each opening builds new controls, and the members then point
 * to the latest ones.
 */
#include "ui/window/NewAreaButton.h"

#include "app/AppState.h"
#include "platform/Text.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Popover.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SectionPlusButton.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Counted in graphemes rather than QChars, so a letter with a combining accent counts as one and
// is not split.
constexpr qsizetype areaNameLength = 60;

} // namespace

std::optional<QString> newAreaName(const QString &typed)
{
    // Trimming comes first, so surrounding blanks use up none of the length and a name of blanks
    // alone gives no value.
    const QString trimmed = Text::trimBlanks(typed);
    if (trimmed.isEmpty())
        return std::nullopt;
    return Text::leftGraphemes(trimmed, areaNameLength);
}

NewAreaButton::NewAreaButton(AppState &state, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_plus(new SectionPlusButton(
          u"Nueva área: agrupa specs, decisiones y guías (Pagos, Exportación…)"_s, [this] { open(); }, this))
{
    auto *layout = Box::row(this);
    layout->addWidget(m_plus);
}

NewAreaButton::~NewAreaButton()
{
    delete m_popover;
}

bool NewAreaButton::isOpen() const
{
    return m_popover && m_popover->isVisible();
}

void NewAreaButton::open()
{
    // Every opening starts with an empty name.
    if (m_popover)
        m_popover->deleteLater();
    m_popover = new Popover(260, 14, 10, this);
    QVBoxLayout *column = m_popover->column();
    column->addWidget(themedLabel(u"Nueva área"_s, 13, QFont::DemiBold, Theme::textStrong, m_popover));

    m_name = new QLineEdit(m_popover);
    m_name->setPlaceholderText(u"Pagos, Exportación…"_s);
    column->addWidget(m_name);

    auto *hint = themedLabel(u"Se crea con una spec en blanco dentro. Luego puedes mover páginas a ella "
                             "desde su clic derecho."_s,
                             11, QFont::Normal, Theme::textFaint, m_popover);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new StyledButton(QuietButtonStyle(), u"Cancelar"_s, m_popover);
    m_create = new StyledButton(AccentButtonStyle(), u"Crear"_s, m_popover);
    // The field starts empty and textChanged fires only on a change, so the disabled state has to
    // be set here.
    m_create->setEnabled(false);
    row->addWidget(cancel);
    row->addWidget(m_create);
    column->addLayout(row);

    connect(m_name, &QLineEdit::textChanged, m_create,
            [button = m_create](const QString &text) { button->setEnabled(newAreaName(text).has_value()); });
    // Return does not pass through the button, so it reaches create() even while the button is
    // disabled; create() therefore checks the name again.
    connect(m_name, &QLineEdit::returnPressed, this, &NewAreaButton::create);
    connect(m_create, &QAbstractButton::clicked, this, &NewAreaButton::create);
    connect(cancel, &QAbstractButton::clicked, this, &NewAreaButton::close);

    m_popover->present(m_plus, Popover::Edge::trailing);
    m_name->setFocus();
}

void NewAreaButton::close()
{
    if (m_popover)
        m_popover->close();
}

void NewAreaButton::create()
{
    // The field exists only once the popover has been opened.
    if (!m_name)
        return;
    // The name is taken out as a value before the popover closes, so the steps below do not depend
    // on the field.
    const std::optional<QString> area = newAreaName(m_name->text());
    if (!area)
        return;
    close();
    // The order matters: the open page is cleared and the area's screen shown before createPage,
    // which is given no area and relies on what is on screen.
    m_state.setSelectedPageID(std::nullopt);
    m_state.show(AppState::Screen::area(*area));
    // With the area's screen shown and no page open, the new spec lands in it.
    m_state.createPage(PageKind::spec, std::nullopt, std::nullopt, QString());
}

} // namespace tavorn
