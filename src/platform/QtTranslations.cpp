#include "platform/QtTranslations.h"

#include "platform/AppLocale.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Texts of Qt 6 that Debian's qtbase_es does not translate yet: the type
// names Qt's file dialog shows for a folder and a drive (its "Type"
// column, its details). Asked before qtbase_es; empty for anything else,
// which lets the question go on to it.
class MissingQtTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0)
            return u"Carpeta"_s;
        if (qstrcmp(sourceText, "Drive") == 0)
            return u"Unidad"_s;
        return {};
    }
};

} // namespace

bool installQtTranslations(QCoreApplication &application)
{
    // Every text of Tavorn is Spanish (Spain), whatever the session's locale.
    auto *translator = new QTranslator(&application);
    const bool found
        = translator->load(AppLocale::qt(), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // Installed last, asked first.
    QCoreApplication::installTranslator(new MissingQtTexts(&application));
    if (!found)
        qCWarning(platformLog, "Tavorn: no se encontraron las traducciones de Qt (qtbase_es)");
    return found;
}

} // namespace tavorn
