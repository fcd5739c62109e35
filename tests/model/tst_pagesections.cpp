/*
 * Checks how the text under a level-2 Markdown heading is cut out of a page, and how the hyphen
 * items in such a section become a list. Headings match regardless of letter case and surrounding
 * spaces, but accents must agree; an absent section gives empty text.
 */
#include "TavornTest.h"

#include "model/PageSections.h"

using namespace Qt::StringLiterals;
using namespace tavorn;

class PageSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void section_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::newRow("to the next level-2 heading")
            << u"intro\n## Notas\n\n uno \n\n## Otra\ndos"_s << u"Notas"_s << u"uno"_s;
        QTest::newRow("lower case, spaces around the name") << u"##   notas \t\nuno"_s << u"Notas"_s << u"uno"_s;
        QTest::newRow("no-break space after the name") << u"## Notas\u00A0\nuno"_s << u"Notas"_s << u"uno"_s;
        QTest::newRow("diacritics count") << u"## Que hemos aprendido\n- a"_s << u"Qué hemos aprendido"_s << QString();
        QTest::newRow("deeper headings stay inside")
            << u"## Lo que ha leído Tavorn\n### Frases que importan\n«hola»\n## Fin"_s << u"Lo que ha leído Tavorn"_s
            << u"### Frases que importan\n«hola»"_s;
        // Heading and query differ in case, and both matching parts are trimmed and joined by a
        // line break, with the section between them left out.
        QTest::newRow("repeats are joined") << u"## A\nuno\n## B\nx\n## a\ndos"_s << u"A"_s << u"uno\ndos"_s;
        QTest::newRow("not headings: #, ###, indented, ##word")
            << u"## A\n# uno\n### dos\n ## tres\n##cuatro"_s << u"A"_s << u"# uno\n### dos\n ## tres\n##cuatro"_s;
        QTest::newRow("lines before the first heading") << u"suelto\n## A\n"_s << u"A"_s << QString();
        QTest::newRow("absent") << u"## A\nuno"_s << u"B"_s << QString();
    }
    void section()
    {
        QFETCH(QString, content);
        QFETCH(QString, heading);
        // Compares the result with this row's "text" column.
        QTEST(PageSections::section(content, heading), "text");
    }

    void bulletsTakeOnlyHyphenItems()
    {
        const QString content = u"## Lo que creías al empezar\n- a\n  - b\n-c\n* d\n1. e\n- \n"_s;
        // An indented item counts and loses its indentation; "-c" lacks the space, and "- " has no
        // text. The extra parentheses keep the macro from splitting at the comma.
        QCOMPARE(PageSections::bullets(content, u"Lo que creías al empezar"_s), (QStringList{u"a"_s, u"b"_s}));
    }
};

TAVORN_TEST_MAIN(PageSectionsTest)
#include "tst_pagesections.moc"
