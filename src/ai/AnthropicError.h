#pragma once

#include "platform/Error.h"

namespace tavorn {

using namespace Qt::StringLiterals;

// A failure of Anthropic's making: a Spanish sentence for the user, or
// Anthropic's refusal of the key (the caller then forgets it).
class AnthropicError : public Error
{
public:
    // A failure told by its sentence.
    explicit AnthropicError(QString text) : AnthropicError(std::move(text), false) { }
    static AnthropicError unauthorized()
    {
        return AnthropicError(u"Anthropic no acepta esa clave. Comprueba que la has copiado entera."_s, true);
    }

    bool isUnauthorized() const { return m_unauthorized; }

private:
    AnthropicError(QString text, bool unauthorized) : Error(std::move(text)), m_unauthorized(unauthorized) { }

    bool m_unauthorized;
};

} // namespace tavorn
