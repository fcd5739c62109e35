/*
 * Fills the general connection flow with GitHub's actions and shows the device code under it.
 * ConnectSection gets a function that calls parameters(), which reads the selected product, login
 * and token as they are at that moment and wraps later work in actions bound to that product. A
 * picked repository, a typed one and an unlink all end in setGitHubRepo, the last with no
 * repository. The sign-in exists only with a client id, and its deviceCodeChanged signal drives
 * the row with the code.
 */
#include "services/connections/GitHubSection.h"

#include "app/AppState.h"
#include "github/GitHubError.h"
#include "github/GitHubFeature.h"
#include "pm/PMState.h"
#include "services/connections/ConnectSection.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/GitHubSignIn.h"
#include "services/connections/ReleaseWatchRow.h"
#include "services/connections/SectionActions.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Spinner.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

using SectionActions::nothing;

namespace {

// The path replaces the one the base address has. It must start with a slash, as a relative path
// after a host makes the QUrl invalid.
QUrl onWeb(QUrl web, const QString &path)
{
    web.setPath(path);
    return web;
}

// An empty `repo` unlinks. The product's id is captured by value, so a pick still goes to the
// product the list was made for if the selection changes meanwhile.
ConnectFlowParameters::Action repoLink(AppState &state, std::optional<QUuid> productID, std::optional<QString> repo)
{
    return [&state, productID, repo] { return productID ? state.github().setGitHubRepo(repo, *productID) : nothing(); };
}

// The full name serves as both id and label of the choice.
ConnectFlowChoice repoChoice(AppState &state, std::optional<QUuid> productID, const GitHubRepo &repo)
{
    return {repo.fullName, repo.fullName, std::nullopt, repo.isPrivate, repoLink(state, productID, repo.fullName)};
}

QCoro::Task<QList<ConnectFlowChoice>> repoChoices(AppState &state, std::optional<QUuid> productID)
{
    return SectionActions::choices(state.github().gitHubRepos(), [&state, productID](const GitHubRepo &repo) {
        return repoChoice(state, productID, repo);
    });
}

QCoro::Task<void> linkTyped(AppState &state, std::optional<QUuid> productID, QString typed)
{
    if (!productID)
        co_return;
    const std::optional<QString> repo = GitHubFeature::repoName(typed, state.github().endpoints().webHost());
    // Throwing is what tells the flow that nothing was linked; a plain return would pass for
    // success.
    if (!repo)
        throw GitHubError(u"Escribe el repositorio como dueño/nombre o pega su dirección."_s);
    co_await state.github().setGitHubRepo(repo, *productID);
}

} // namespace

std::optional<ConnectFlowParameters::MissingHint> GitHubSection::missingHint(const std::optional<QString> &token,
                                                                             const QUrl &web)
{
    // With no token, or one with another prefix, there is no hint.
    if (!token || !token->startsWith(u"github_pat_"_s))
        return std::nullopt;
    return ConnectFlowParameters::MissingHint{
        u"¿No sale un repositorio? Tu token solo ve los que elegiste al crearlo."_s, u"Añádelo al token"_s,
        onWeb(web, u"/settings/personal-access-tokens"_s)};
}

ConnectFlowParameters GitHubSection::parameters(AppState &state, GitHubSignIn *signIn)
{
    const std::optional<Product> product = state.selectedProduct();
    const std::optional<QUuid> productID = product ? std::optional(product->id) : std::nullopt;
    const QUrl web = state.github().endpoints().web;
    const std::optional<QString> login = state.connections().gitHubLogin();
    ConnectFlowParameters p;
    p.service = Service::github;
    p.account = login ? std::optional(u'@' + *login) : std::nullopt;
    p.accountOptional = !state.pm().pmDocumentAfterGitHub();
    p.tokenURL = onWeb(web, u"/settings/personal-access-tokens/new"_s);
    p.tokenHint = u"Solo lectura en «Contents» y «Pull requests»."_s;
    // Without a sign-in the action stays unset. The QPointer covers parameters kept longer than
    // the sign-in: the action then does nothing.
    if (signIn) {
        p.oneClick = [signIn = QPointer(signIn)] { return signIn ? signIn->deviceFlow() : nothing(); };
    }
    p.connectAccount = [&state](QString token) { return state.github().connectGitHub(token); };
    p.disconnectAccount = [&state] { state.connections().disconnectGitHub(); };
    p.thing = u"el repositorio"_s;
    p.load = [&state, productID] { return repoChoices(state, productID); };
    p.manual = [&state, productID](QString typed) { return linkTyped(state, productID, typed); };
    p.manualPlaceholder = u"o escribe dueño/repositorio"_s;
    if (product) {
        p.connected = product->githubRepo;
        if (product->githubRepo)
            p.connectedLink = onWeb(web, u'/' + *product->githubRepo);
        // Each call makes a new row and gives it no parent, so the caller has to place it.
        p.connectedExtra = [&state, id = product->id] { return new ReleaseWatchRow(state, id); };
    }
    p.disconnectProduct = repoLink(state, productID, std::nullopt);
    p.missingHint = missingHint(state.connections().gitHubToken(), web);
    return p;
}

// The initialisers run in the order the members are declared: the section's lambda copies
// m_signIn, which must be set by then, and m_code needs m_codeRow as its parent. Through the
// QPointer the lambda passes null once the sign-in is deleted.
GitHubSection::GitHubSection(AppState &state, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_signIn(GitHubFeature::gitHubClientID().isEmpty()
                   ? nullptr
                   : new GitHubSignIn(state, GitHubFeature::gitHubClientID(), this)),
      m_section(new ConnectSection(
          state, [signIn = QPointer(m_signIn)](AppState &state) { return parameters(state, signIn.data()); }, this)),
      m_codeRow(new QWidget(this)),
      m_code(new QLabel(m_codeRow))
{
    setObjectName(u"gitHubSection"_s);
    auto *column = Box::column(this, 12);
    column->addWidget(m_section);

    auto *row = Box::row(m_codeRow, 12);
    row->addWidget(themedLabel(u"Escribe en GitHub:"_s, 0, QFont::Normal, Theme::textMuted, m_codeRow));
    m_code->setObjectName(u"gitHubUserCode"_s);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    followTheme(m_code, [this] {
        QFont font = Theme::font(20, QFont::DemiBold);
        // Replaces only the family of the theme's font; its size and weight stay.
        font.setFamilies({u"DejaVu Sans Mono"_s, u"monospace"_s});
        font.setStyleHint(QFont::Monospace);
        m_code->setFont(font);
        setLabelColor(m_code, Theme::text);
    });
    row->addWidget(m_code);
    row->addWidget(new Spinner(16, m_codeRow));
    row->addStretch(1);
    column->addWidget(m_codeRow);
    if (m_signIn)
        connect(m_signIn, &GitHubSignIn::deviceCodeChanged, this, &GitHubSection::showDeviceCode);
    // No signal has come yet, so this first call is what hides the row. It also covers a section
    // without a sign-in, which has no signal to wait for.
    showDeviceCode();
}

void GitHubSection::showDeviceCode()
{
    const bool waiting = m_signIn && m_signIn->deviceCode();
    m_code->setText(waiting ? m_signIn->deviceCode()->userCode : QString());
    m_codeRow->setVisible(waiting);
}

} // namespace tavorn
