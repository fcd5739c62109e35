/*
 * Builds a row whose whole width is one button that opens a page, with an optional second button
 * that calls the given remove action. The status icon, code and title are children laid out inside
 * the open button and let the mouse through to it. The remove button exists only when an action
 * was passed, and hoveringChanged() shows it while the pointer is over the row.
 */
#include "pages/RelatedRow.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "editor/EditorWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tavorn {

QString RelatedRow::openHelp(const PageSummary &page)
{
    return page.title + u" · "_s + page.status.label().toLower() + u": clic para abrirla"_s;
}

RelatedRow::RelatedRow(AppState &state, const PageSummary &page, std::function<void()> onRemove, QWidget *parent)
    : DetailsHoverRow(6, parent), m_open(new StyledButton(LinkButtonStyle(), {}, this))
{
    setFixedHeight(28);
    auto *row = Box::row(this, 8, {6, 0, 6, 0});

    m_open->setToolTip(plainToolTip(openHelp(page)));
    m_open->setAccessibleName(page.title);
    m_open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *label = Box::row(m_open, 8);
    auto *status = new StatusIcon(page.status, 12, m_open);
    // Without this the icon would receive the presses made on it instead of the button underneath;
    // the code and title labels need the same.
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(status, 0, Qt::AlignVCenter);
    // A page without a code gets no label, and the title follows the icon directly.
    if (const auto code = page.code()) {
        auto *codeLabel = makeLabel(*code, LabelLook::caption(), m_open);
        followTheme(codeLabel, [codeLabel] {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(Theme::s(11));
            codeLabel->setFont(mono);
        });
        codeLabel->setObjectName(u"code"_s);
        codeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(codeLabel, 0, Qt::AlignVCenter);
    }
    auto *title = EditorWidgets::elidedLabel(Theme::text, 13, m_open);
    title->setFullText(page.title);
    title->setObjectName(u"title"_s);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(title, 1, Qt::AlignVCenter);
    row->addWidget(m_open, 1);
    // The click comes long after the constructor returned, so the id is copied rather than keeping
    // the reference to the page.
    const QUuid id = page.id;
    // The timer's context is the state and not the row: the page still opens when the row is
    // deleted before the timer fires.
    connect(m_open, &StyledButton::clicked, this, [&state, id] {
        // Opening a page replaces the editor screen this row lives in.
        QTimer::singleShot(0, &state, [&state, id] { startStateTask(state, state.open(id)); });
    });

    // An empty function leaves m_remove null, which hoveringChanged() and callers of
    // removeButton() have to expect.
    if (onRemove) {
        m_remove = new StyledButton(LinkButtonStyle(), {}, this);
        m_remove->setSymbol(u"xmark"_s);
        m_remove->setSymbolSize(9);
        m_remove->setFixedSize(18, 18);
        m_remove->setToolTip(u"Quitar la relación"_s);
        m_remove->setAccessibleName(u"Quitar la relación con "_s + page.title);
        EditorWidgets::tint(m_remove, Theme::textFaint);
        keepRoomWhenHidden(m_remove);
        m_remove->hide();
        row->addWidget(m_remove, 0, Qt::AlignVCenter);
        connect(m_remove, &StyledButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    }
}

void RelatedRow::hoveringChanged()
{
    if (m_remove)
        m_remove->setVisible(isHovering());
}

} // namespace tavorn
