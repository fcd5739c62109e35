// Links written from outside data keep to the editor's rule for what it
// follows.
#include "TavornTest.h"

#include "editor/MarkdownLink.h"

using namespace Qt::StringLiterals;
using namespace tavorn;

// Expects "[label](target)" for web, mail and page addresses. For other targets make() gives back
// the cleaned label alone, so the reader still sees the text but gets nothing to follow.
class MarkdownLinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void make_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("written");
        QTest::newRow("https") << u"#12"_s << u"https://github.com/o/r/pull/12"_s
                               << u"[#12](https://github.com/o/r/pull/12)"_s;
        QTest::newRow("http") << u"web"_s << u"http://example.com"_s << u"[web](http://example.com)"_s;
        QTest::newRow("mailto") << u"Ana"_s << u"mailto:ana@example.com"_s << u"[Ana](mailto:ana@example.com)"_s;
        QTest::newRow("page link") << u"S-1 Entrar"_s << u"tavorn://page/00000000-0000-0000-0000-000000000001"_s
                                   << u"[S-1 Entrar](tavorn://page/00000000-0000-0000-0000-000000000001)"_s;
        // Brackets and line breaks are dropped with nothing put in their place, so "[beta]\nya"
        // becomes "betaya". Left in, they could end the label early or split the link.
        QTest::newRow("label brackets and breaks")
            << u"S-1 Entrar [beta]\nya"_s << u"https://a.example"_s << u"[S-1 Entrar betaya](https://a.example)"_s;
        QTest::newRow("javascript") << u"v1"_s << u"javascript:alert(1)"_s << u"v1"_s;
        QTest::newRow("file") << u"v1"_s << u"file:///etc/passwd"_s << u"v1"_s;
        // The app's own scheme is not enough by itself: the host must be "page".
        QTest::newRow("other tavorn host") << u"x"_s << u"tavorn://ia"_s << u"x"_s;
        // A ")" would close the Markdown target early and leave "y)" behind as text.
        QTest::newRow("closing parenthesis") << u"x"_s << u"https://a.example/x)y"_s << u"x"_s;
        QTest::newRow("white space") << u"x"_s << u"https://a.example/x y"_s << u"x"_s;
        QTest::newRow("no host") << u"x"_s << u"https:///path"_s << u"x"_s;
        // The label is cleaned even when no link comes of it.
        QTest::newRow("empty") << u"[x]"_s << QString() << u"x"_s;
    }

    void make()
    {
        QFETCH(QString, label);
        QFETCH(QString, target);
        QFETCH(QString, written);
        QCOMPARE(MarkdownLink::make(label, target), written);
    }
};

TAVORN_TEST_MAIN(MarkdownLinkTest)
#include "tst_markdownlink.moc"
