#pragma once

#include "BackendFixture.h"
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "design/DesignState.h"
#include "services/connections/ConnectionsState.h"

namespace tavorn::test {

// Signed in to the local backend with a product "Alfa" (`productID`), and
// Figma played by the stand-in: one accepted token, and under `fileKey` a
// file of two frames.
struct FigmaFixture
{
    static inline const QString fileKey = u"AbC123defG"_s;
    static inline const QString pastedLink = u"https://www.figma.com/design/AbC123defG/Pantallas?node-id=0-1"_s;

    BackendFixture f;
    FigmaServices figma;
    QUuid productID;

    FigmaFixture()
    {
        f.state->design().setEndpoints(figma.endpoints());
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        productID = f.store().products().last().id;
        figma.figma().setFile(fileKey, FigmaServices::file(2));
    }

    // Connects this machine's Figma account with the accepted token.
    void connect() { blockingWait(f.state->connections().connectFigma(FigmaServices::token)); }
};

} // namespace tavorn::test
