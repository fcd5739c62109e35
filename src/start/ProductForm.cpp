#include "start/ProductForm.h"

#include "app/AppState.h"
#include "model/Slug.h"
#include "platform/DetachedTask.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

ProductForm::ProductForm(AppState &state, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), m_state(state), m_onDone(std::move(onDone))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    m_name = new QLineEdit;
    m_name->setObjectName(u"productName"_s);
    m_name->setPlaceholderText(u"Nombre del producto"_s);
    m_name->setAccessibleName(u"Nombre del producto"_s);
    m_create = new StyledButton(QuietButtonStyle(true), u"Crear"_s);
    m_create->setObjectName(u"createProduct"_s);
    m_create->setToolTip(u"Crear el producto en blanco"_s);
    rowLayout->addWidget(m_name, 1);
    rowLayout->addWidget(m_create);
    layout->addWidget(row);
    connect(m_name, &QLineEdit::textChanged, this, &ProductForm::refresh);
    const auto submit = [this] { startDetached(this, create(), logFailure(u"el producto no se pudo crear"_s)); };
    connect(m_name, &QLineEdit::returnPressed, this, submit);
    connect(m_create, &QAbstractButton::clicked, this, submit);

    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(u"productError"_s);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setFont(Theme::font(Theme::TextStyle::callout));
    layout->addWidget(m_errorLabel);

    m_savingRow = new QWidget;
    auto *savingLayout = new QHBoxLayout(m_savingRow);
    savingLayout->setContentsMargins(0, 0, 0, 0);
    savingLayout->addWidget(new Spinner(14));
    savingLayout->addWidget(themedLabel(u"Creando…"_s, 0, QFont::Normal, Theme::textMuted));
    savingLayout->addStretch();
    layout->addWidget(m_savingRow);
    refresh();
}

QString ProductForm::provisionalSlug(const QString &name)
{
    const QString slug = Slug::make(name).left(30);
    const QString tail = Uuid::lower(QUuid::createUuid()).left(6);
    return slug.size() > 2 ? slug + u'-' + tail : u"producto-"_s + tail;
}

QString ProductForm::trimmedName() const
{
    return Text::trimBlanks(m_name->text());
}

void ProductForm::refresh()
{
    m_create->setEnabled(!trimmedName().isEmpty() && !m_saving);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    setLabelColor(m_errorLabel, Theme::red);
    m_savingRow->setVisible(m_saving);
}

QCoro::Task<void> ProductForm::create()
{
    QPointer<ProductForm> self(this);
    const QString name = trimmedName();
    if (m_saving || name.isEmpty())
        co_return;
    m_saving = true;
    m_error.reset();
    refresh();
    AppState *state = &m_state;
    std::optional<QString> failure;
    try {
        co_await state->createProduct(name, provisionalSlug(name), QString());
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self)
        co_return;
    m_saving = false;
    m_error = failure;
    refresh();
    if (!failure && m_onDone)
        m_onDone();
}

} // namespace tavorn
