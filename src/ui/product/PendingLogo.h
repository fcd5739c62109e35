#pragma once

#include <QImage>

namespace tavorn {

// A change of a product's logo waiting for "Guardar": keep the stored logo,
// remove it, or upload a new image.
class PendingLogo final
{
public:
    enum class Case { noChange, remove, image };

    PendingLogo() = default;
    static PendingLogo noChange() { return {}; }
    static PendingLogo remove() { return PendingLogo(Case::remove, {}); }
    static PendingLogo image(const QImage &image) { return PendingLogo(Case::image, image); }

    Case type() const { return m_case; }
    bool isNoChange() const { return m_case == Case::noChange; }
    // Null unless a new image.
    const QImage &newImage() const { return m_image; }

    // A logo is shown for a new image, or for no change over a stored logo.
    bool showsLogo(bool hasSavedLogo) const { return m_case == Case::image || (isNoChange() && hasSavedLogo); }

    friend bool operator==(const PendingLogo &a, const PendingLogo &b)
    {
        return a.m_case == b.m_case && a.m_image.cacheKey() == b.m_image.cacheKey();
    }

private:
    PendingLogo(Case value, QImage image) : m_case(value), m_image(std::move(image)) { }

    Case m_case = Case::noChange;
    QImage m_image;
};

} // namespace tavorn
