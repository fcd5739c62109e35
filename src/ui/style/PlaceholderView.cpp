/*
 * Lays out an optional title bar above a muted, wrapped sentence centred in the space that
 * remains. Title and text are also kept as members, so they can be read even when no bar shows the
 * title.
 */
#include "ui/style/PlaceholderView.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

PlaceholderView::PlaceholderView(const QString &title, const QString &text, bool withHeader, QWidget *parent)
    : QWidget(parent), m_title(title), m_text(text)
{
    auto *layout = Box::column(this, 0);
    if (withHeader)
        layout->addWidget(new ScreenBar(title, nullptr, nullptr, this));

    auto *body = new QLabel(text, this);
    body->setObjectName(u"placeholderText"_s);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    // Font and colour are set together in the callback, so both are renewed whenever it runs.
    followTheme(body, [body] {
        body->setFont(Theme::font(13));
        QPalette palette = body->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
        body->setPalette(palette);
    });
    // This stretch and its equal below the label share the spare height, which centres the text.
    layout->addStretch(1);
    body->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(body);
    layout->addStretch(1);
}

} // namespace tavorn
