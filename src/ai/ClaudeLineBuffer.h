#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tavorn::ClaudeCode {

// Turns the chunks a program writes into whole lines: a line is handed on
// only once its newline has arrived, so a line split over two reads is read
// once, and bytes after the last newline wait for more. Scanning starts where
// the last one stopped, so a long line arriving in many chunks costs its
// length once.
class LineBuffer
{
public:
    // Calls `line(QByteArrayView)` for each completed line, newline left out.
    template <typename Handler> void append(QByteArrayView chunk, Handler &&line)
    {
        m_buffer.append(chunk);
        qsizetype start = 0;
        for (qsizetype end; (end = m_buffer.indexOf('\n', m_scanned)) >= 0;) {
            line(QByteArrayView(m_buffer).sliced(start, end - start));
            start = end + 1;
            m_scanned = start;
        }
        m_buffer.remove(0, start);
        m_scanned = m_buffer.size();
    }

    // The bytes after the last newline.
    QByteArrayView pending() const { return m_buffer; }

private:
    QByteArray m_buffer;
    qsizetype m_scanned = 0;
};

} // namespace tavorn::ClaudeCode
