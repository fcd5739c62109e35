#include "ai/AnthropicKeySteps.h"

#include "ai/AIState.h"
#include "ai/MonthlyCapField.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/Error.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The step's number in an accent circle.
class StepNumber final : public QWidget
{
public:
    StepNumber(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Theme::color(Theme::accent);
        painter.setPen(QPen(accent, 1.5));
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        painter.setFont(Theme::font(11, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

QWidget *step(int number, const QString &title, const QString &detail, QWidget *controls, QWidget *parent)
{
    auto *step = new QWidget(parent);
    auto *row = Box::row(step, 12);
    row->addWidget(new StepNumber(number, step), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *heading = themedLabel(title, 0, QFont::DemiBold, Theme::textStrong, step);
    column->addWidget(heading);
    auto *text = themedLabel(detail, 0, QFont::Normal, Theme::textMuted, step);
    text->setWordWrap(true);
    column->addWidget(text);
    controls->setParent(step);
    column->addWidget(controls);
    row->addLayout(column, 1);
    return step;
}

QCoro::Task<void> checkKey(AppState &state, QString key, QPointer<AnthropicKeySteps> steps,
                           std::function<void(std::optional<QString>)> done)
{
    std::optional<QString> error;
    try {
        co_await state.ai().connectAnthropic(key);
    } catch (const std::exception &failure) {
        error = messageOf(failure);
    }
    if (steps)
        done(error);
}

} // namespace

bool AnthropicKeySteps::canConnect(const QString &key, bool working)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    return !working && std::any_of(key.begin(), key.end(), [&](QChar c) { return !blank(c); });
}

AnthropicKeySteps::AnthropicKeySteps(AppState &state, std::function<void()> onConnected, QWidget *parent)
    : QWidget(parent), m_state(state), m_onConnected(std::move(onConnected))
{
    setObjectName(u"anthropicKeySteps"_s);
    const AnthropicAPI &api = state.ai().anthropicAPI();
    auto *column = Box::column(this, 16);

    auto *console = new StyledButton(QuietButtonStyle(), u"Abrir la consola"_s);
    console->setObjectName(u"openConsole"_s);
    console->setToolTip(u"Abre %1 en el navegador"_s.arg(api.console.host()));
    connect(console, &StyledButton::clicked, this,
            [this] { m_state.openURL(m_state.ai().anthropicAPI().consoleKeys()); });
    auto *consoleRow = new QWidget;
    auto *consoleLayout = Box::row(consoleRow);
    consoleLayout->addWidget(console);
    consoleLayout->addStretch(1);
    column->addWidget(step(1, u"Crea una cuenta en la consola de Anthropic"_s,
                           u"Es distinta de tu cuenta de Claude. Añade un método de pago: solo pagas lo que uso."_s,
                           consoleRow, this));

    auto *keyBlock = new QWidget;
    auto *keyColumn = Box::column(keyBlock, 6);
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(8);
    // A password field: the key never shows and cannot be copied out of it.
    m_key = new QLineEdit(keyBlock);
    m_key->setObjectName(u"anthropicKey"_s);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(api.keyPrefix + u"…"_s);
    m_key->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(m_key, &QLineEdit::returnPressed, this, &AnthropicKeySteps::connectKey);
    connect(m_key, &QLineEdit::textChanged, this, &AnthropicKeySteps::refreshControls);
    keyRow->addWidget(m_key, 1);
    m_connect = new StyledButton(AccentButtonStyle(), u"Conectar"_s, keyBlock);
    m_connect->setObjectName(u"connectKey"_s);
    m_connect->setToolTip(u"Comprueba la clave con Anthropic y la guarda en el llavero del escritorio"_s);
    connect(m_connect, &StyledButton::clicked, this, &AnthropicKeySteps::connectKey);
    keyRow->addWidget(m_connect);
    keyColumn->addLayout(keyRow);
    m_errorLine = themedLabel(QString(), 12, QFont::Normal, Theme::accent, keyBlock);
    m_errorLine->setObjectName(u"keyError"_s);
    m_errorLine->setTextFormat(Qt::PlainText);
    m_errorLine->setWordWrap(true);
    keyColumn->addWidget(m_errorLine);
    column->addWidget(
        step(2, u"Crea una clave y pégala aquí"_s, u"La guardo en el llavero del escritorio."_s, keyBlock, this));

    auto *capRow = new QWidget;
    auto *capLayout = Box::row(capRow);
    capLayout->addWidget(new MonthlyCapField(state, capRow), 1);
    column->addWidget(step(3, u"Pon tu tope de gasto"_s, u"Al llegar, me paro y te aviso."_s, capRow, this));
    refreshControls();
}

void AnthropicKeySteps::connectKey()
{
    const QString key = m_key->text();
    m_working = true;
    m_error.reset();
    refreshControls();
    startStateTask(m_state, checkKey(m_state, key, this, [this](std::optional<QString> error) { finish(error); }));
}

void AnthropicKeySteps::finish(const std::optional<QString> &error)
{
    m_working = false;
    m_error = error;
    if (!error)
        m_key->clear();
    refreshControls();
    if (!error && m_onConnected)
        m_onConnected();
}

void AnthropicKeySteps::refreshControls()
{
    m_connect->setText(m_working ? u"Comprobando…"_s : u"Conectar"_s);
    m_connect->setEnabled(canConnect(m_key->text(), m_working));
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

} // namespace tavorn
