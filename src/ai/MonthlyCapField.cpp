/*
 * Edits the monthly cap held in the AI state, which stays the only stored copy. The text is filled
 * from that state, and a finished edit goes through MonthlyCap::read back into it, or shows the
 * error label and leaves the stored cap as it was.
 */
#include "ai/MonthlyCapField.h"

#include "ai/AIState.h"
#include "ai/MonthlyCap.h"
#include "app/AppState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace tavorn {

MonthlyCapField::MonthlyCapField(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"monthlyCapField"_s);
    auto *row = Box::row(this, 6);
    m_field = new QLineEdit(this);
    m_field->setObjectName(u"monthlyCap"_s);
    m_field->setPlaceholderText(u"5"_s);
    m_field->setFixedWidth(70);
    m_field->setText(MonthlyCap::show(state.ai().monthlyCap()));
    connect(m_field, &QLineEdit::editingFinished, this, &MonthlyCapField::commit);
    row->addWidget(m_field);
    row->addWidget(themedLabel(u"$ al mes"_s, 0, QFont::Normal, Theme::textFaint, this));
    m_error = themedLabel(MonthlyCap::notANumber, 12, QFont::Normal, Theme::accent, this);
    m_error->setObjectName(u"monthlyCapError"_s);
    m_error->setWordWrap(true);
    m_error->hide();
    row->addWidget(m_error, 1);
}

void MonthlyCapField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing starts again from the stored cap, so a refused text and its message do not
    // survive hiding.
    m_field->setText(MonthlyCap::show(m_state.ai().monthlyCap()));
    m_error->hide();
}

void MonthlyCapField::commit()
{
    const auto cap = MonthlyCap::read(m_field->text());
    m_error->setVisible(!cap);
    // editingFinished also comes when focus leaves, so an unchanged number is not stored again.
    if (cap && *cap != m_state.ai().monthlyCap())
        m_state.ai().setMonthlyCap(*cap);
}

} // namespace tavorn
