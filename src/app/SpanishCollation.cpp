#include "app/SpanishCollation.h"

#include "platform/AppLocale.h"

#include <QCollator>

namespace tavorn::SpanishCollation {

int compare(const QString &a, const QString &b)
{
    // One per thread: building a collator is costly and it is not shareable.
    thread_local const QCollator collator{AppLocale::qt()};
    return collator.compare(a, b);
}

} // namespace tavorn::SpanishCollation
