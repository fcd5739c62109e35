#include "agents/CopyField.h"

#include "platform/Clipboard.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// At most `lines` lines of `width` pixels, cut in the middle with an
// ellipsis when longer, broken anywhere: the values have no blanks to wrap at.
QString shownText(const QString &value, const QFontMetrics &metrics, int width, int lines)
{
    width = qMax(metrics.averageCharWidth() * 4, width);
    const QString cut = metrics.horizontalAdvance(value) > width * lines
        ? metrics.elidedText(value, Qt::ElideMiddle, width * lines - metrics.averageCharWidth() * lines)
        : value;
    QStringList rows;
    QString current;
    for (const QChar c : cut) {
        if (!current.isEmpty() && metrics.horizontalAdvance(current + c) > width) {
            rows.append(current);
            current.clear();
        }
        current += c;
    }
    if (!current.isEmpty())
        rows.append(current);
    return rows.mid(0, lines).join(u'\n');
}

} // namespace

CopyField::CopyField(const QString &value, const QString &key, int lines, bool secret, QWidget *parent)
    : QWidget(parent), m_value(value), m_key(key), m_lines(lines), m_secret(secret)
{
    auto *row = Box::row(this, 8);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its lines are cut to the width it gets; it never asks for more.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_text->setMinimumWidth(0);
    followTheme(m_text, [this] {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(Theme::s(11));
        m_text->setFont(mono);
        m_text->setStyleSheet(
            u"QLabel { background: %1; border: 1px solid %2; border-radius: 6px; padding: 10px; color: %3; }"_s.arg(
                Theme::color(Theme::window).name(), Theme::color(Theme::border).name(),
                Theme::color(Theme::textBody).name()));
        layoutText();
    });
    row->addWidget(m_text, 1, Qt::AlignTop);

    m_button = new StyledButton(HoverButtonStyle(), QString(), this);
    m_button->setSymbol(u"doc.on.doc"_s);
    m_button->setFixedSize(30, 30);
    m_button->setToolTip(u"Copiar"_s);
    connect(m_button, &StyledButton::clicked, this, &CopyField::copy);
    row->addWidget(m_button, 0, Qt::AlignTop);
}

QString CopyField::shownValue() const
{
    return m_text->text();
}

void CopyField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutText();
}

void CopyField::layoutText()
{
    const QFontMetrics metrics(m_text->font());
    // The box beside the button, less its padding and border on each side.
    const int box = width() - 8 - 30;
    const int inner = box - 2 * 11;
    m_text->setText(shownText(m_value, metrics, inner, m_lines));
    // The label measures its lines a few pixels wider than the font adds
    // them up: what it asks beyond the box comes off each line.
    if (const int over = m_text->sizeHint().width() - box; over > 0)
        m_text->setText(shownText(m_value, metrics, inner - over, m_lines));
}

void CopyField::setCopiedKey(const QString &copiedKey)
{
    m_button->setSymbol(copiedKey == m_key ? u"checkmark"_s : u"doc.on.doc"_s);
}

void CopyField::copy()
{
    if (m_secret)
        Clipboard::copySecret(m_value);
    else
        Clipboard::copy(m_value);
    Q_EMIT copied(m_key);
}

} // namespace tavorn
