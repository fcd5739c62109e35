#pragma once

// The documenting sheet on a signed-in session of the local backend, with
// the other AI's side played through the backend: accesses made and used,
// pages written as another device.

#include "BlockingWait.h"
#include "McpCall.h"
#include "SessionFixture.h"
#include "agents/DocumentWithAIModel.h"
#include "agents/DocumentWithAISheet.h"
#include "agents/MCPAccess.h"
#include "ui/style/StyledButton.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace tavorn::test {

using namespace Qt::StringLiterals;

struct DocumentSheetFixture
{
    SessionFixture session;
    std::unique_ptr<DocumentWithAISheet> sheet;

    explicit DocumentSheetFixture(SessionFixture::Options options = {}) : session(options)
    {
        // Server times (last use, edits) are real ones.
        session.clock.setNow(QDateTime::currentDateTimeUtc());
        if (options.withClient && options.signedIn) {
            session.start();
            session.state->stopSyncTriggers();
            if (options.withProduct)
                session.state->setSelectedProductID(session.product.id);
        }
    }

    DocumentWithAIModel &model() const { return sheet->model(); }
    AppState &state() const { return *session.state; }

    void open()
    {
        sheet = std::make_unique<DocumentWithAISheet>(state(), session.defaults, true);
        sheet->resize(sheet->size());
        blockingWait(sheet->start());
        settle();
    }

    // Lets the sheet redraw (it does so once a turn of the event loop).
    static void settle() { QCoreApplication::processEvents(); }

    // An access of the account, as another screen or tool made it.
    NewAccessToken makeAccess(const QString &name, bool writable, bool used)
    {
        const NewAccessToken made = blockingWait(state().mcp().createAccessToken(name, writable));
        if (used)
            use(made.token);
        return made;
    }

    // The other AI calls the endpoint with the token.
    void use(const QString &token)
    {
        devbackend::test::McpCall call(session.server.backend, token);
        QCOMPARE(call.rpc(u"tools/list"_s).status, 200);
    }

    // The other AI (another device) writes a page.
    QUuid writePage(const QString &title, const std::optional<QString> &area, PageKind kind = PageKind::doc)
    {
        LocalPage page = SignedInBackend::newPage(session.product.id, title, u"Texto."_s, std::nullopt, 1, kind);
        page.area = area;
        session.server.writePage(page);
        return page.id;
    }

    qsizetype tokenLoads() const { return session.server.requests(u"GET"_s, u"/rest/v1/access_tokens"_s).size(); }

    // One pass of the watch, as the timer makes it.
    void pass()
    {
        blockingWait(model().poll());
        settle();
    }

    void choose(const QString &raw)
    {
        for (StyledButton *segment : sheet->agentSegments()) {
            if (segment->property("agent").toString() == raw)
                segment->click();
        }
        settle();
    }

    void create()
    {
        sheet->createButton()->click();
        QTRY_VERIFY(!model().working());
        settle();
    }
};

} // namespace tavorn::test
