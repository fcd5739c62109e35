#include "services/connections/ConnectFlowModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "platform/DetachedTask.h"
#include "platform/Error.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The end of a link: the sheet closes and the service's screen shows; for
// GitHub, Home while the product manager is at work on the product.
void finish(AppState &state, Service service)
{
    state.sheets().setConnecting(std::nullopt);
    if (service != Service::github) {
        state.show(AppScreen::service(service));
        return;
    }
    const std::optional<PMJob> &job = state.ai().pmJob();
    state.show(job && job->running ? AppScreen::home() : AppScreen::service(service));
}

// A link takes the screen only while the session and the product it was
// made for last. It ends so also when its flow has gone meanwhile (GitHub's
// section replaces it once linked): the sheet still closes.
CancellationToken linkScope(const AppState &state)
{
    return CancellationToken::either(state.sessionScope(), state.productScope());
}

} // namespace

ConnectFlowModel::ConnectFlowModel(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{ }

void ConnectFlowModel::setFlow(const std::function<void(ConnectFlowState &)> &change)
{
    change(m_flow);
    Q_EMIT changed();
}

void ConnectFlowModel::setParameters(ConnectFlowParameters parameters)
{
    const bool reloads = !m_hasParameters || parameters.account != m_parameters.account;
    m_hasParameters = true;
    m_parameters = std::move(parameters);
    Q_EMIT changed();
    if (reloads)
        startDetached(this, reload(), logFailure(u"la lista de la conexión"_s));
}

void ConnectFlowModel::setToken(const QString &token)
{
    if (token != m_flow.token)
        setFlow([&](ConnectFlowState &flow) { flow.token = token; });
}

void ConnectFlowModel::setManualText(const QString &text)
{
    if (text != m_flow.manualText)
        setFlow([&](ConnectFlowState &flow) { flow.manualText = text; });
}

QCoro::Task<void> ConnectFlowModel::reload()
{
    const quint64 generation = ++m_generation;
    if (!m_parameters.account || !m_parameters.load) {
        // A load still running belongs to an earlier account: its answer
        // will be dropped, so it leaves nothing loading.
        setFlow([](ConnectFlowState &flow) {
            flow.choices.clear();
            flow.loading = false;
        });
        co_return;
    }
    const auto load = m_parameters.load;
    setFlow([](ConnectFlowState &flow) { flow.loading = true; });
    QPointer<ConnectFlowModel> self(this);
    // The list is the signed-in person's: one that comes after the sign-out
    // is shown to nobody.
    const CancellationToken session = m_state.sessionScope();
    std::optional<QList<ConnectFlowChoice>> choices;
    std::optional<QString> failure;
    try {
        choices = co_await load();
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self || session.isCancelled() || generation != m_generation)
        co_return;
    setFlow([&](ConnectFlowState &flow) {
        if (choices)
            flow.choices = std::move(*choices);
        else
            flow.error = failure;
        flow.loading = false;
    });
}

QCoro::Task<bool> ConnectFlowModel::run(ConnectFlowParameters::Action action)
{
    setFlow([](ConnectFlowState &flow) {
        flow.working = true;
        flow.error.reset();
    });
    QPointer<ConnectFlowModel> self(this);
    std::optional<QString> failure;
    try {
        if (action)
            co_await action();
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (self) {
        setFlow([&](ConnectFlowState &flow) {
            if (failure)
                flow.error = failure;
            flow.working = false;
        });
    }
    co_return !failure;
}

QCoro::Task<void> ConnectFlowModel::saveToken()
{
    const QString token = m_flow.token;
    ConnectFlowParameters::TextAction connect = m_parameters.connectAccount;
    QPointer<ConnectFlowModel> self(this);
    // Named before it is awaited: g++ 12 destroys the captures of a
    // temporary built inside a co_await expression twice.
    QCoro::Task<bool> running = run([connect, token]() -> QCoro::Task<void> {
        if (connect)
            co_await connect(token);
    });
    const bool saved = co_await running;
    if (saved && self)
        setToken(QString());
}

QCoro::Task<void> ConnectFlowModel::signInWithOneClick()
{
    QCoro::Task<bool> running = run(m_parameters.oneClick);
    co_await running;
}

QCoro::Task<void> ConnectFlowModel::pick(int index)
{
    if (index < 0 || index >= m_flow.choices.size())
        co_return;
    AppState &state = m_state;
    const Service service = m_parameters.service;
    QPointer<ConnectFlowModel> self(this);
    const CancellationToken scope = linkScope(state);
    QCoro::Task<bool> running = run(m_flow.choices[index].choose);
    const bool linked = co_await running;
    if (!linked || scope.isCancelled())
        co_return;
    if (self)
        setFlow([](ConnectFlowState &flow) { flow.changing = false; });
    finish(state, service);
}

QCoro::Task<void> ConnectFlowModel::connectManual()
{
    const QString text = m_flow.manualText;
    ConnectFlowParameters::TextAction manual = m_parameters.manual;
    AppState &state = m_state;
    const Service service = m_parameters.service;
    QPointer<ConnectFlowModel> self(this);
    const CancellationToken scope = linkScope(state);
    QCoro::Task<bool> running = run([manual, text]() -> QCoro::Task<void> {
        if (manual)
            co_await manual(text);
    });
    const bool linked = co_await running;
    if (!linked || scope.isCancelled())
        co_return;
    if (self) {
        setFlow([](ConnectFlowState &flow) {
            flow.manualText.clear();
            flow.changing = false;
        });
    }
    finish(state, service);
}

QCoro::Task<void> ConnectFlowModel::disconnectProduct()
{
    QCoro::Task<bool> running = run(m_parameters.disconnectProduct);
    co_await running;
}

void ConnectFlowModel::useAnotherAccount()
{
    disconnectAccount();
    setFlow([](ConnectFlowState &flow) { flow.choices.clear(); });
}

void ConnectFlowModel::disconnectAccount()
{
    if (const auto forget = m_parameters.disconnectAccount)
        forget();
}

void ConnectFlowModel::change()
{
    setFlow([](ConnectFlowState &flow) { flow.changing = true; });
}

} // namespace tavorn
