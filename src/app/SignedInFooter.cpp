/*
 * Builds one row with the account's address, a dot and a sign-out link, and keeps the address in
 * step with the state. The constructor lays the row out and calls refresh() once; after that
 * emailChanged calls it. A click on the link starts the state's sign-out task.
 */
#include "app/SignedInFooter.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// One line, shortened in the middle when it does not fit, so both the
// start and the domain of a long address stay readable.
class MiddleElidedLabel final : public QWidget
{
public:
    explicit MiddleElidedLabel(QWidget *parent = nullptr) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        m_text = text;
        setToolTip(text);
        // The text decides sizeHint(), so the layout has to ask again; update() alone would
        // repaint at the old width.
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_text) + 1, metrics.height()};
    }
    // The layout may squeeze the label down to 40 pixels; paintEvent() then elides the text
    // instead of the row demanding its full width.
    QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Theme::color(Theme::textFaint));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

} // namespace

SignedInFooter::SignedInFooter(AppState &state, bool centered, QWidget *parent) : QWidget(parent), m_state(state)
{
    auto *row = Box::row(this, 4, {0, centered ? 8 : 0, 0, 0});
    auto *signedInAs = new MiddleElidedLabel;
    signedInAs->setObjectName(u"signedInAs"_s);
    m_signedInAs = signedInAs;
    m_separator = themedLabel(u"·"_s, 12, QFont::Normal, Theme::textFaint);
    auto *signOut = new StyledButton(LinkButtonStyle(), u"Cerrar sesión"_s);
    signOut->setObjectName(u"signOut"_s);
    signOut->setToolTip(u"Sal de esta cuenta para entrar con otra"_s);
    connect(signOut, &QAbstractButton::clicked, this,
            [this] { startDetached(&m_state, m_state.signOut(false), logFailure(u"no se pudo cerrar la sesión"_s)); });
    followTheme(this, [signedInAs, signOut] {
        signedInAs->setFont(Theme::font(12));
        signOut->setFont(Theme::font(12));
        QPalette palette = signOut->palette();
        // Both text roles get the faint colour, so the link has it whichever of the two its style
        // paints with.
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textFaint));
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        signOut->setPalette(palette);
    });
    // Stretches on both sides centre the row; the trailing one alone keeps it at the left.
    if (centered)
        row->addStretch();
    row->addWidget(signedInAs);
    row->addWidget(m_separator);
    row->addWidget(signOut);
    row->addStretch();
    connect(&m_state, &AppState::emailChanged, this, &SignedInFooter::refresh);
    // The signal reports only later changes, so an address already known needs this first call.
    refresh();
}

void SignedInFooter::refresh()
{
    const QString email = m_state.email();
    // The cast holds because the constructor stores nothing but a MiddleElidedLabel here; the
    // class is local to this source, so the member is a plain QWidget.
    static_cast<MiddleElidedLabel *>(m_signedInAs)->setText(u"Has entrado como "_s + email);
    m_signedInAs->setVisible(!email.isEmpty());
    m_separator->setVisible(!email.isEmpty());
}

} // namespace tavorn
