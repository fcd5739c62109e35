/*
 * Holds the token and the link being typed and runs the form's actions: connecting an account,
 * adding a file and removing one. Each action passes begin(), which admits one at a time, awaits a
 * ConnectionsState call through failureOf() and reports its outcome with endAttempt().
 */
#include "design/FigmaSectionModel.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "design/DesignState.h"
#include "design/FigmaClient.h"
#include "services/connections/ConnectionsState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

FigmaSectionModel::FigmaSectionModel(AppState &state, QObject *parent) : ConnectFormModel(parent), m_state(state)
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
    // Spaces and tabs are dropped only to judge whether anything was typed; add() passes the link
    // on as it stands.
    QString trimmed = m_link;
    trimmed.remove(u' ').remove(u'\t');
    return !trimmed.isEmpty() && !working();
}

QString FigmaSectionModel::linkPlaceholder() const
{
    return u"Pega el enlace del archivo ("_s + m_state.design().endpoints().webDomain() + u"/design/…)"_s;
}

// After true the caller owes an endAttempt(), unless the model was deleted meanwhile.
bool FigmaSectionModel::begin()
{
    if (working())
        return false;
    startAttempt();
    return true;
}

QCoro::Task<void> FigmaSectionModel::connect()
{
    if (!begin())
        co_return;
    QPointer self(this);
    const std::optional<QString> failure = co_await failureOf(m_state.connections().connectFigma(m_token));
    // The model can be deleted during the await, so no member may be touched before this check.
    if (!self)
        co_return;
    // A token that failed stays in the field to be corrected.
    if (!failure)
        m_token.clear();
    endAttempt(failure);
}

QCoro::Task<void> FigmaSectionModel::add()
{
    const std::optional<Product> product = m_state.selectedProduct();
    // The product is checked first: begin() must not start an attempt that this early return would
    // leave open.
    if (!product || !begin())
        co_return;
    QPointer self(this);
    AppState &state = m_state;
    // Copied because the field can be edited during the await, and m_link is emptied before
    // fileKey() needs the text.
    const QString link = m_link;
    const std::optional<QString> failure = co_await failureOf(state.connections().addFigmaFile(link, product->id));
    if (!self)
        co_return;
    if (failure) {
        endAttempt(failure);
        co_return;
    }
    m_link.clear();
    endAttempt(std::nullopt);
    if (const std::optional<QString> key = FigmaClient::fileKey(link, state.design().endpoints()))
        openFile(*key);
}

QCoro::Task<void> FigmaSectionModel::remove(QString key)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product || !begin())
        co_return;
    QPointer self(this);
    const std::optional<QString> failure = co_await failureOf(m_state.connections().removeFigmaFile(key, product->id));
    if (self)
        endAttempt(failure);
}

void FigmaSectionModel::openFile(const QString &key)
{
    AppState &state = m_state;
    state.sheets().setConnecting(std::nullopt);
    state.show(AppScreen::design(key));
}

} // namespace tavorn
