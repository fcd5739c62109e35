#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QRandomGenerator>
#include <QTest>
#include <QtGlobal>

#include <cstdio>

namespace tavorn::test {

// A small mutation fuzzer for decoders and parsers run as ordinary tests:
// every input of a fixed corpus, then random inputs made from it (bytes
// changed, inserted, removed, repeated, parts of two inputs joined) for a
// few seconds. `check(input)` holds the property: it must return for any
// input without crashing or hanging; a QFAIL in it ends the run.
//
// TAVORN_FUZZ_SECONDS sets the time of the random part (0: corpus only);
// TAVORN_FUZZ_SEED replays a run (every run prints its seed).
class Fuzzer
{
public:
    explicit Fuzzer(QList<QByteArray> corpus, QList<QByteArray> dictionary = {})
        : m_corpus(std::move(corpus)), m_dictionary(std::move(dictionary))
    {
        bool ok = false;
        const quint64 seed = qEnvironmentVariable("TAVORN_FUZZ_SEED").toULongLong(&ok);
        m_seed = ok ? seed : QRandomGenerator::system()->generate64();
        m_random.seed(m_seed);
    }

    template <typename Check> int run(Check check, double seconds = 2)
    {
        bool ok = false;
        const double configured = qEnvironmentVariable("TAVORN_FUZZ_SECONDS").toDouble(&ok);
        if (ok)
            seconds = configured;
        std::printf("fuzz seed %llu (TAVORN_FUZZ_SEED replays it)\n", static_cast<unsigned long long>(m_seed));
        std::fflush(stdout);
        int inputs = 0;
        for (const QByteArray &input : std::as_const(m_corpus)) {
            check(input);
            ++inputs;
        }
        const QDeadlineTimer deadline(qint64(seconds * 1000));
        while (!deadline.hasExpired() && !QTest::currentTestFailed()) {
            check(mutated());
            ++inputs;
        }
        return inputs;
    }

    QByteArray mutated()
    {
        QByteArray input = m_corpus.isEmpty() ? QByteArray() : m_corpus[below(m_corpus.size())];
        const int steps = 1 + below(6);
        for (int i = 0; i < steps; ++i)
            mutate(input);
        return input;
    }

private:
    int below(qsizetype bound) { return bound <= 0 ? 0 : int(m_random.bounded(quint32(bound))); }

    void mutate(QByteArray &input)
    {
        const int at = below(input.size() + 1);
        switch (below(7)) {
        case 0: // change one byte
            if (!input.isEmpty())
                input[qMin<qsizetype>(at, input.size() - 1)] = char(m_random.bounded(256));
            break;
        case 1: // insert random bytes
            for (int n = 1 + below(4); n > 0; --n)
                input.insert(at, char(m_random.bounded(256)));
            break;
        case 2: // remove a run
            input.remove(at, 1 + below(8));
            break;
        case 3: // insert a word of the dictionary
            if (!m_dictionary.isEmpty())
                input.insert(at, m_dictionary[below(m_dictionary.size())]);
            break;
        case 4: // repeat a run
            if (!input.isEmpty()) {
                const QByteArray run = input.mid(at, 1 + below(16));
                for (int n = below(8); n > 0; --n)
                    input.insert(at, run);
            }
            break;
        case 5: // join with the tail of another input
            if (!m_corpus.isEmpty()) {
                const QByteArray &other = m_corpus[below(m_corpus.size())];
                input = input.left(at) + other.mid(below(other.size() + 1));
            }
            break;
        default: // cut
            input.truncate(at);
            break;
        }
    }

    QList<QByteArray> m_corpus;
    QList<QByteArray> m_dictionary;
    quint64 m_seed = 0;
    QRandomGenerator64 m_random;
};

} // namespace tavorn::test
