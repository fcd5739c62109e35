/*
 * Renders inline Markdown into rich-text labels and routes the links clicked in them.
 * markdownLabel() creates a label and passes it to showMarkdown(), which connects the label's link
 * signal to followLink(); from there a link opens a page, goes to the app's own link handler or
 * opens as a URL.
 */
#include "workshop/WorkshopLook.h"

#include "app/AppState.h"
#include "app/PageLinkTarget.h"
#include "app/StateTask.h"
#include "pm/InlineMarkdown.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QFontDatabase>
#include <QLabel>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavorn::WorkshopLook {

QFont mono(double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(Theme::s(size));
    return font;
}

void followLink(AppState &state, const QString &link)
{
    if (!InlineMarkdown::isClickable(link))
        return;
    const QUrl url(link);
    // The page target is tried first, so a link that resolves to a page opens it whatever its
    // scheme.
    if (const std::optional<QUuid> pageID = pageLinkTarget(state, link))
        startStateTask(state, state.open(*pageID));
    else if (url.scheme().toLower() == u"tavorn")
        startStateTask(state, state.handle(link));
    else
        state.openURL(url);
}

QLabel *markdownLabel(AppState &state, const QString &markdown, QWidget *parent)
{
    auto *label = new QLabel(parent);
    showMarkdown(state, label, markdown);
    return label;
}

void showMarkdown(AppState &state, QLabel *label, const QString &markdown)
{
    label->setTextFormat(Qt::RichText);
    label->setText(InlineMarkdown::toHtml(markdown));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // If this were on, QLabel would open links itself and not emit linkActivated, so followLink()
    // would never run.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, [&state](const QString &link) { followLink(state, link); });
}

} // namespace tavorn::WorkshopLook
