#pragma once

#include "StateFixture.h"
#include "design/DesignState.h"

#include <QImage>
#include <QTemporaryDir>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// A product with a spec S-7 and, when asked, linked Figma files whose frames
// are named as given, loaded into the design state with a picture each.
struct SpecFixture
{
    StateFixture f;
    Product product = f.openWithProduct(u"Alfa"_s);
    LocalPage spec;
    QTemporaryDir pictures;

    explicit SpecFixture(std::optional<int> number = 7)
    {
        spec = f.addPage(product.id, PageKind::spec, u"Pago con tarjeta"_s);
        spec.number = number;
        f.state.store()->put(spec);
    }

    AppState &state() { return f.state; }
    QString code() const { return spec.summary().code().value_or(QString()); }

    // Links files (key → its name) without loading them.
    void link(const QList<FigmaFileRef> &files)
    {
        product.figmaFiles = files;
        f.state.store()->setProducts({product});
    }

    // Loads a linked file holding frames with these names, ids "1:1", "1:2"…,
    // each with a small picture on disk.
    void load(const QString &key, const QStringList &frameNames, QColor colour = QColor(0x4C, 0xB7, 0x82))
    {
        FigmaFile file;
        file.key = key;
        file.name = key;
        file.version = u"1"_s;
        file.lastModified = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        FigmaPage page{u"0:1"_s, u"Página 1"_s, {}};
        DesignFileState state;
        for (qsizetype i = 0; i < frameNames.size(); ++i) {
            const QString id = u"1:%1"_s.arg(i + 1);
            page.frames.append(FigmaFrame{id, frameNames[i], 390, 844});
            QImage image(39, 84, QImage::Format_RGB32);
            image.fill(colour.lighter(100 + int(i) * 25));
            const QString path = pictures.filePath(key + u"-"_s + QString::number(i) + u".png"_s);
            image.save(path);
            state.images.insert(id, QUrl::fromLocalFile(path));
        }
        file.pages = {page};
        state.file = file;
        DesignState::FilesByKey files = f.state.design().design();
        files.insert(key, state);
        f.state.design().setDesign(files);
    }
};

} // namespace tavorn::test
