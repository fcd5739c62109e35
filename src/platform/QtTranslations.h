#pragma once

class QCoreApplication;

namespace tavorn {

// Qt's own texts (file dialogs, the context menu of every text field, the
// buttons of standard dialogs) in Spanish, from the translations Qt ships
// (qtbase_es, Debian's qt6-translations-l10n), and the few texts those
// lack from Tavorn itself. Install before the first window. False when
// qtbase_es is not installed: most of Qt's texts then stay English and
// nothing else changes.
bool installQtTranslations(QCoreApplication &application);

} // namespace tavorn
