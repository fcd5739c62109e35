#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace tavorn {

bool installQtTranslations(QCoreApplication &application)
{
    // Every text of Tavorn is Spanish (Spain), whatever the session's locale.
    auto *translator = new QTranslator(&application);
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    if (!translator->load(spanish, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        qWarning("Tavorn: no se encontraron las traducciones de Qt (qtbase_es)");
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tavorn
