/*
 * Shows the pages that a name cites as a row of small outlined buttons. The constructor asks the
 * production state for them once and keeps the list, so the row does not follow later changes. A
 * click passes only the page's id to selectLater.
 */
#include "design/SpecChips.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "editor/EditorWidgets.h"
#include "services/production/ProductionState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/KindIcon.h"
#include "ui/style/PointingHand.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// One chip: a kind glyph and "code title" inside a thin outline, no fill.
class SpecChip final : public QAbstractButton
{
public:
    SpecChip(const PageSummary &page, QWidget *parent) : QAbstractButton(parent)
    {
        setFixedHeight(20);
        setFocusPolicy(Qt::NoFocus);
        auto *row = Box::row(this, 4, {6, 0, 6, 0});
        auto *icon = new KindIcon(page.kind, 10, this);
        // The glyph and the text let the mouse through, so a press anywhere on the chip reaches
        // the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        QLabel *text = makeLabel(SpecChips::chipText(page), {11, Theme::textBody}, this);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text);
        setToolTip(SpecChips::chipHelp(page));
        setAccessibleName(SpecChips::chipText(page));
        pointingHand(this, true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor outline = Theme::color(Theme::borderStrong);
        if (isDown())
            outline = Theme::color(Theme::textFaint);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel in on each side puts the 1 pixel pen inside the widget: a width of 80 gives
        // a line centred on 0.5 and 79.5, covering 0 to 80.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
};

} // namespace

SpecChips::SpecChips(AppState &state, const QString &name, QWidget *parent)
    : QWidget(parent), m_pages(state.production().citedPages(name))
{
    auto *row = Box::row(this, 6);
    for (const PageSummary &page : std::as_const(m_pages)) {
        auto *chip = new SpecChip(page, this);
        const QUuid id = page.id;
        // The id is copied but the state is held by reference, so the state must outlive the
        // chips.
        connect(chip, &QAbstractButton::clicked, this, [&state, id] { selectLater(state, id); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    setVisible(!m_pages.isEmpty());
}

QString SpecChips::chipText(const PageSummary &page)
{
    // The code is optional; an empty string stands in for one that is absent.
    return page.code().value_or(QString()) + u' ' + page.title;
}

QString SpecChips::chipHelp(const PageSummary &page)
{
    return u"Abrir %1 en Tavorn"_s.arg(page.code().value_or(QString()));
}

} // namespace tavorn
