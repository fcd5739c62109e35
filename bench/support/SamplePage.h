#pragma once

// The page the editor benchmarks open: sections of mixed Spanish Markdown
// (headings, emphasis, code, links, lists, tasks, a quote, a table, a code
// block, an image and a rule) repeated until the text holds `bytes` bytes of
// UTF-8.

#include <QString>

namespace tavorn::bench {

using namespace Qt::StringLiterals;

inline QString samplePage(int bytes)
{
    const QString section = uR"(## Sección %1

Un párrafo con **negrita**, *cursiva*, `código` y un [enlace](https://ejemplo.es/%1) que sigue
y sigue un poco más para ocupar una línea larga de texto normal.

- Primer punto
- Segundo punto con ~~tachado~~
  - Un punto dentro
- [ ] Tarea pendiente
- [x] Tarea hecha

1. Uno
2. Dos

> Una cita que alguien dijo.

| Columna | Otra | Tercera |
| --- | :-: | --- |
| a | b | c |
| **d** | e | f |

```swift
let x = %1
print("hola")
```

![captura](https://ejemplo.es/imagen-%1.png)

---

)"_s;
    QString text;
    qsizetype size = 0;
    for (int i = 0; size < bytes; ++i) {
        const QString part = section.arg(i);
        size += part.toUtf8().size();
        text += part;
    }
    return text;
}

// A page of about 2 KB: a heading numbered `n`, a paragraph and an open
// question, as the benchmarks of many pages fill their stores with.
inline QString shortPage(int n)
{
    QString text = u"# Página %1\n\n## Contexto\n\n"_s.arg(n);
    while (text.size() < 1900)
        text += u"Los usuarios necesitan exportar sus datos sin perder el formato; "
                "medimos cuántos lo intentan cada semana. "_s;
    text += u"\n\n## Preguntas abiertas\n\n- [ ] ¿Qué formato piden más?\n"_s;
    return text;
}

} // namespace tavorn::bench
