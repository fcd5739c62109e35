/*
 * Turns the selected product's Figma files and a spec's code into what the tab draws: cards for
 * the citing frames, or one of two empty states whose texts quote the code.
 */
#include "sketches/SpecFigmaTabModel.h"

#include "app/AppState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

SpecFigmaTabModel SpecFigmaTabModel::of(const AppState &state, const QString &code)
{
    SpecFigmaTabModel model;
    const std::optional<Product> product = state.selectedProduct();
    // No product and a product without files end alike, before frames are looked for.
    if (!product || product->figmaFiles.isEmpty()) {
        model.content = Content::noFigma;
        model.title = u"Sin Figma"_s;
        model.detail = u"Conecta un archivo de Figma y pon «"_s + code + u"» en el nombre de sus marcos."_s;
        return model;
    }
    const DesignState::FilesByKey files = state.design().design();
    for (const DesignState::FrameCitation &citation : state.design().designFrames(code)) {
        Card card{citation, std::nullopt, u"Ver «"_s + citation.frame.name + u"» en grande y comentarlo"_s};
        // The picture takes two lookups, by file key and then by frame id; a miss in either leaves
        // the card without an image instead of dropping it.
        if (const auto file = files.constFind(citation.file.key); file != files.cend()) {
            if (const auto image = file->images.constFind(citation.frame.id); image != file->images.cend())
                card.image = *image;
        }
        model.cards.append(std::move(card));
    }
    if (model.cards.isEmpty()) {
        model.content = Content::noFrame;
        model.title = u"Ningún marco de esta spec"_s;
        model.detail = u"Pon «"_s + code + u"» en el nombre de un marco de Figma y saldrá aquí."_s;
        return model;
    }
    model.content = Content::frames;
    return model;
}

} // namespace tavorn
