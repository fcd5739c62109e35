// The Markdown editor on pages of mixed Markdown of 20 KB, 200 KB and 1 MB:
// styling the whole page (the parse alone, and with the document's formats
// applied), and the work after one typed character in the middle of it.
// With BENCH_PLAIN set it also times a plain QTextEdit (Qt's own document
// layout) for comparison.
#include "support/Figures.h"
#include "support/SamplePage.h"

#include "editor/text/MarkdownStyler.h"
#include "editor/text/MarkdownTextEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::median;

namespace {

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void sendKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QList<std::pair<const char *, int>> sizes{{"20kb", 20'000}, {"200kb", 200'000}, {"1mb", 1'000'000}};
    for (const auto &[name, bytes] : sizes) {
        const QString text = bench::samplePage(bytes);
        const int runs = bytes >= 1'000'000 ? 5 : 9;

        const MarkdownStyler styler(StyleMetrics::current(), ImageLookup::none(), 700);
        QList<double> parse;
        for (int i = 0; i < runs; ++i)
            parse.append(milliseconds([&] { (void)styler.styleText(text, std::nullopt); }));
        std::printf("editor_parse_%s: %.1f ms\n", name, median(parse));

        MarkdownTextEdit view;
        view.resize(800, 900);
        view.show();
        view.styling().setImages(ImageLookup::none(), [](const QUrl &, QObject *, std::function<void()>) {});
        std::printf("editor_open_%s: %.1f ms\n", name, milliseconds([&] { view.setText(text); }));

        QList<double> full;
        for (int i = 0; i < runs; ++i)
            full.append(milliseconds([&] { view.styling().restyleAll(); }));
        std::printf("editor_full_style_%s: %.1f ms\n", name, median(full));

        view.setFocus();
        QApplication::setActiveWindow(&view);
        QCoreApplication::processEvents();
        // In the middle of a paragraph line of the middle section.
        const int middle = int(text.indexOf(u"que sigue", text.size() / 2));
        view.setSelection({middle, 0});
        QCoreApplication::processEvents();
        QList<double> keys;
        for (int i = 0; i < 31; ++i) {
            keys.append(milliseconds([&] { sendKey(&view, Qt::Key_A, u"a"_s); }));
            keys.append(milliseconds([&] { sendKey(&view, Qt::Key_Backspace, QString()); }));
        }
        std::printf("editor_keystroke_%s: %.2f ms\n", name, median(keys));

        if (qEnvironmentVariableIsSet("BENCH_PLAIN")) {
            QTextEdit plain;
            plain.resize(800, 900);
            plain.show();
            plain.setPlainText(text);
            plain.setFocus();
            QApplication::setActiveWindow(&plain);
            QTextCursor c(plain.document());
            c.setPosition(middle);
            plain.setTextCursor(c);
            QCoreApplication::processEvents();
            QList<double> plainKeys;
            for (int i = 0; i < 31; ++i) {
                plainKeys.append(milliseconds([&] { sendKey(&plain, Qt::Key_A, u"a"_s); }));
                plainKeys.append(milliseconds([&] { sendKey(&plain, Qt::Key_Backspace, QString()); }));
            }
            std::printf("plain_keystroke_%s: %.2f ms\n", name, median(plainKeys));
        }
    }

    // One line of 300,000 characters of openers that never close, styled as
    // the paragraph being edited, against ordinary text of that length. The
    // budget is the styler test's: four times the ordinary line, plus 50 ms.
    const MarkdownStyler styler(StyleMetrics::current(), ImageLookup::none(), 700);
    constexpr int lineLength = 300'000;
    const auto styleLine = [&](const QString &line) {
        QList<double> times;
        for (int i = 0; i < 5; ++i)
            times.append(milliseconds([&] { (void)styler.styleText(line, MarkdownStyler::Range{0, lineLength}); }));
        return median(times);
    };
    const double ordinary = styleLine(
        u"Una línea corriente con **negrita** y *cursiva*. "_s.repeated(lineLength / 50 + 1).left(lineLength));
    std::printf("editor_style_ordinary_line_300k: %.1f ms\n", ordinary);
    std::printf("editor_style_linear_budget_300k: %.1f ms\n", 4 * ordinary + 50);
    for (const auto &[name, unit] : QList<std::pair<const char *, QString>>{
             {"emphasis", u"*a "_s}, {"strong", u"**a "_s}, {"links", u"[a](b"_s}}) {
        const QString line = unit.repeated(lineLength / unit.size() + 1).left(lineLength);
        std::printf("editor_style_%s_openers_line_300k: %.1f ms\n", name, styleLine(line));
    }
    return 0;
}
