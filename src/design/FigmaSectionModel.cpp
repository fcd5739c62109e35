#include "design/FigmaSectionModel.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "design/FigmaClient.h"
#include "platform/Error.h"
#include "services/connections/ConnectionsState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

FigmaSectionModel::FigmaSectionModel(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{ }

void FigmaSectionModel::setToken(const QString &token)
{
    if (token == m_token)
        return;
    m_token = token;
    Q_EMIT changed();
}

void FigmaSectionModel::setLink(const QString &link)
{
    if (link == m_link)
        return;
    m_link = link;
    Q_EMIT changed();
}

bool FigmaSectionModel::accountDone() const
{
    return m_state.connections().figmaLogin().has_value();
}

bool FigmaSectionModel::filesDone() const
{
    const std::optional<Product> product = m_state.selectedProduct();
    return product && !product->figmaFiles.isEmpty();
}

bool FigmaSectionModel::filesEnabled() const
{
    return accountDone();
}

bool FigmaSectionModel::canAdd() const
{
    QString trimmed = m_link;
    trimmed.remove(u' ').remove(u'\t');
    return !trimmed.isEmpty() && !m_working;
}

QString FigmaSectionModel::linkPlaceholder() const
{
    return u"Pega el enlace del archivo ("_s + m_state.design().endpoints().webDomain() + u"/design/…)"_s;
}

bool FigmaSectionModel::begin()
{
    if (m_working)
        return false;
    m_working = true;
    m_error.reset();
    Q_EMIT changed();
    return true;
}

void FigmaSectionModel::end(std::optional<QString> error)
{
    m_working = false;
    m_error = std::move(error);
    Q_EMIT changed();
}

QCoro::Task<void> FigmaSectionModel::connect()
{
    if (!begin())
        co_return;
    QPointer self(this);
    AppState &state = m_state;
    const QString token = m_token;
    std::optional<QString> failure;
    try {
        co_await state.connections().connectFigma(token);
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self)
        co_return;
    if (!failure)
        m_token.clear();
    end(failure);
}

QCoro::Task<void> FigmaSectionModel::add()
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product || !begin())
        co_return;
    QPointer self(this);
    AppState &state = m_state;
    const QString link = m_link;
    std::optional<QString> failure;
    try {
        co_await state.connections().addFigmaFile(link, product->id);
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self)
        co_return;
    if (failure) {
        end(failure);
        co_return;
    }
    m_link.clear();
    end(std::nullopt);
    if (const std::optional<QString> key = FigmaClient::fileKey(link, state.design().endpoints()))
        openFile(*key);
}

QCoro::Task<void> FigmaSectionModel::remove(QString key)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product || !begin())
        co_return;
    QPointer self(this);
    AppState &state = m_state;
    std::optional<QString> failure;
    try {
        co_await state.connections().removeFigmaFile(key, product->id);
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (self)
        end(failure);
}

void FigmaSectionModel::openFile(const QString &key)
{
    AppState &state = m_state;
    state.setConnecting(std::nullopt);
    state.show(AppScreen::design(key));
}

} // namespace tavorn
