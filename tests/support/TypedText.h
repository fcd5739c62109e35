#pragma once

#include <QLineEdit>
#include <QTest>

namespace tavorn::test {

// Types into a line edit in place of its text (nothing typed leaves it
// empty) and commits it with Return, as a person finishing an edit does.
inline void typeAndCommit(QLineEdit *field, const QString &typed)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace tavorn::test
