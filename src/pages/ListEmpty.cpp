#include "pages/ListEmpty.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tavorn {

namespace {

// Below this width the centred text would break into a column of words.
constexpr int narrowest = 320;

} // namespace

ListEmpty::ListEmpty(const QString &title, const QString &detail, QWidget *icon, QWidget *action, QWidget *parent)
    : QWidget(parent), m_title(title), m_detail(detail)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = Box::column(this, 14, {24, 24, 24, 24});
    column->addStretch(1);
    if (icon) {
        icon->setParent(this);
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    // Full width, centred text: a wrapping label given only its own hint
    // would break every line.
    column->addWidget(
        makeLabel(title, LabelLook(15, Theme::textStrong, QFont::DemiBold).wrapped().aligned(Qt::AlignHCenter), this));
    column->addWidget(makeLabel(detail, LabelLook(13, Theme::textMuted).wrapped().aligned(Qt::AlignHCenter), this));
    if (action) {
        action->setParent(this);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QSize ListEmpty::minimumSizeHint() const
{
    const int width = std::max(QWidget::minimumSizeHint().width(), narrowest);
    return {width, heightForWidth(width)};
}

} // namespace tavorn
