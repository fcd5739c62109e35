#pragma once

#include "ScreenFaults.h"
#include "TavornTest.h"
#include "platform/UserDefaults.h"
#include "ui/style/Appearance.h"
#include "ui/style/ThemeApplier.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// Pictures of a view in both appearances, for a person to look at. Each
// appearance is a row of the test's data table, so the view is built afresh
// in it, as a person who chose it sees the view:
//
//     void picture_data() { appearanceRows(); }
//     void picture()
//     {
//         const PictureAppearance appearance; // the row's appearance
//         KindListView view(…);
//         QVERIFY(appearance.save(view, u"kindlist"_s)); // kindlist-dark.png, kindlist-light.png
//     }
//
// A table with more columns adds its own "appearance" column (a QString
// holding the raw value).
inline void appearanceRows()
{
    QTest::addColumn<QString>("appearance");
    for (const Appearance appearance : Appearance::allCases())
        QTest::newRow(qPrintable(appearance.rawValue())) << appearance.rawValue();
}

// An appearance set in UserDefaults::standard() with the application's theme
// following it (palette, style and font, as the running application has them)
// for as long as it lives; the setting is put back afterwards.
class PictureAppearance final
{
public:
    // The "appearance" column of the current data row.
    PictureAppearance() : PictureAppearance(fetched()) { }

    explicit PictureAppearance(Appearance appearance)
        : m_appearance(appearance), m_previous(UserDefaults::standard().value(Appearance::key()))
    {
        UserDefaults::standard().setValue(Appearance::key(), appearance.rawValue());
    }

    ~PictureAppearance()
    {
        if (m_previous.isValid())
            UserDefaults::standard().setValue(Appearance::key(), m_previous);
        else
            UserDefaults::standard().remove(Appearance::key());
    }

    PictureAppearance(const PictureAppearance &) = delete;
    PictureAppearance &operator=(const PictureAppearance &) = delete;

    Appearance appearance() const { return m_appearance; }

    // Where the picture `stem` of this appearance goes: <stem>-dark.png or
    // <stem>-light.png under outputDir().
    QString path(const QString &stem) const
    {
        return QDir(outputDir()).filePath(stem + u'-' + m_appearance.rawValue() + u".png"_s);
    }

    // Writes the picture, and returns false, saying why, when it shows a
    // fault a person would see (screenFaults, bodyIsBackground). A window is
    // checked as well at the smallest size it allows and at a large one, and
    // left at its own size.
    [[nodiscard]] bool save(QWidget &widget, const QString &stem) const
    {
        if (QLayout *layout = widget.window()->layout())
            layout->activate(); // a window never shown lays out here
        const QImage image = widget.grab().toImage();
        QStringList faults = screenFaults(widget);
        if (widget.isWindow())
            faults += faultsAtOtherSizes(widget);
        return report(stem, faults) & save(image, stem);
    }
    [[nodiscard]] bool save(const QImage &image, const QString &stem) const
    {
        const bool empty = bodyIsBackground(image);
        const bool written = image.save(path(stem));
        if (empty)
            qWarning().noquote() << path(stem) << u"holds nothing but background below its header"_s;
        return written && !empty;
    }

    // The smallest size `window` allows and a large one. The smallest is the
    // minimum size Qt keeps it at, but no lower than its height for that
    // width where its height follows its width: Qt 6.4 keeps such a window
    // at its layout's minimum (each wrapped text on one line), a height no
    // layout gives it.
    static QList<QSize> otherSizes(const QWidget &window)
    {
        QList<QSize> sizes;
        QSize smallest = window.minimumSize();
        if (!smallest.isEmpty() && window.hasHeightForWidth())
            smallest.setHeight(std::max(smallest.height(), window.heightForWidth(smallest.width())));
        if (!smallest.isEmpty())
            sizes.append(smallest.boundedTo(window.maximumSize()));
        sizes.append(QSize(1440, 960).boundedTo(window.maximumSize()).expandedTo(window.minimumSize()));
        return sizes;
    }

    // Lays `window` out as it is now: at a new size, or with a message just
    // added. A change can take more than one turn of the event loop to
    // settle: a scroll area sizes its content by the height the content
    // needs, and learns of a new one only after the content's own sections
    // have reflowed, and a view that rearranges its sections for the new
    // width (the production screen's lower part) reflows them once more.
    // Until no widget has moved for two turns, at most 24 turns.
    static void settle(QWidget &window)
    {
        const auto geometries = [&window] {
            QList<QRect> all;
            for (const QWidget *widget : window.findChildren<QWidget *>())
                all.append(widget->geometry());
            return all;
        };
        QList<QRect> before;
        int still = 0;
        for (int turn = 0; turn < 24 && still < 2; ++turn) {
            QCoreApplication::processEvents();
            (void)window.grab(); // lays it out at that size
            QList<QRect> now = geometries();
            still = now == before ? still + 1 : 0;
            before = std::move(now);
        }
    }

private:
    static QStringList faultsAtOtherSizes(QWidget &window)
    {
        const QSize own = window.size();
        QStringList faults;
        for (const QSize size : otherSizes(window)) {
            if (size == own)
                continue;
            window.resize(size);
            settle(window);
            const QString at = u"at %1×%2: "_s.arg(window.width()).arg(window.height());
            for (const QString &fault : screenFaults(window))
                faults.append(at + fault);
        }
        window.resize(own);
        settle(window);
        return faults;
    }

    bool report(const QString &stem, const QStringList &faults) const
    {
        for (const QString &fault : faults)
            qWarning().noquote() << path(stem) << fault;
        return faults.isEmpty();
    }

    static Appearance fetched()
    {
        QFETCH(QString, appearance);
        const std::optional<Appearance> known = Appearance::fromRawValue(appearance);
        if (!known)
            qFatal("no appearance %s", qPrintable(appearance));
        return *known;
    }

    Appearance m_appearance;
    QVariant m_previous;
    // Made before the constructor sets the appearance, it follows the change.
    ThemeApplier m_theme;
};

} // namespace tavorn::test
