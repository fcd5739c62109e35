#pragma once

#include "model/ColorPair.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

namespace tavorn {

// A field without the platform's chrome, over whatever its card draws, in
// the theme's colours at size 13.
inline void makeBareField(GrowingTextField *field, ColorPair text)
{
    field->setFrameShape(QFrame::NoFrame);
    field->setAcceptDrops(false);
    field->document()->setDocumentMargin(0);
    followTheme(field, [field, text] {
        field->setFont(Theme::font(13));
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::color(text));
        palette.setColor(QPalette::PlaceholderText, Theme::color(Theme::textFaint));
        field->setPalette(palette);
    });
}

} // namespace tavorn
