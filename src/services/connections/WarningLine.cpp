/*
 * Shows an optional error message in red beside a warning symbol, and takes itself off the form
 * when there is none.
 */
#include "services/connections/WarningLine.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/WrappedText.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

WarningLine::WarningLine(QWidget *parent) : QWidget(parent), m_text(new WrappedText(this))
{
    auto *row = Box::row(this, 6);
    row->addWidget(new SymbolView(u"exclamationmark.triangle.fill"_s, 12, Theme::red, this), 0, Qt::AlignTop);
    m_text->setColor(Theme::red);
    row->addWidget(m_text, 1);
    followTheme(this, [this] { m_text->setTextFont(Theme::font(Theme::TextStyle::callout)); });
    hide();
}

QString WarningLine::text() const
{
    return m_text->text();
}

void WarningLine::setMessage(const std::optional<QString> &message)
{
    // Without a message the old text is cleared too, so text() doesn't return a past failure.
    // Visibility follows the optional and not its content: a present but empty string still shows
    // the symbol.
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

} // namespace tavorn
